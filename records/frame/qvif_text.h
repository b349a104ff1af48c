// Texts inside records (names, file names, version strings) are fixed-size
// char fields that a peer need not terminate: read and write them only
// within the field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qvif {

// The text of a record field, up to its first NUL or its end.
template <size_t N>
std::string recordText(const char (&field)[N]) {
    const void* end = std::memchr(field, '\0', N);
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : N;
    return std::string(field, length);
}

// Writes at most N - 1 characters and zeroes the rest of the field, so that
// the field is always NUL-terminated and carries no stale bytes.
template <size_t N>
void setRecordText(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    text.copy(field, length);
}

}  // namespace qvif
