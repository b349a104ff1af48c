// Reading a constant table at an index that came from outside (a report, a
// file, the operator). The caller checks the index and handles a value the
// table does not hold; should a check be missing, the read past the table
// ends the program with where it happened, in every build, instead of
// returning whatever lies beyond the table.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace qvtable {

// Where a read was written: the caller's file and line, taken as default
// arguments (the compilers' builtins, which both GCC and Clang have, where
// std::source_location is not in every standard library this builds with).
struct Where {
    const char* file;
    unsigned line;
};

[[noreturn]] inline void outOfRange(long long index, std::size_t size, const Where& at) {
    std::fprintf(stderr, "%s:%u: table read at index %lld of a table of %zu entries\n", at.file, at.line, index,
                 size);
    std::abort();
}

// A negative index turns into one far past any table.
template <std::size_t N, std::integral Index>
constexpr std::size_t checkedIndex(Index index, const Where& at) {
    if (static_cast<unsigned long long>(index) >= N) outOfRange(static_cast<long long>(index), N, at);
    return static_cast<std::size_t>(index);
}

template <class T, std::size_t N, std::integral Index>
constexpr const T& entry(const T (&table)[N], Index index,
                         const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return table[checkedIndex<N>(index, Where{file, line})];
}

template <class T, std::size_t N, std::integral Index>
constexpr const T& entry(const std::array<T, N>& table, Index index,
                         const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return table[checkedIndex<N>(index, Where{file, line})];
}

}  // namespace qvtable
