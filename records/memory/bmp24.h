// The 24-bit BMP pictures of the card and the thumbnail files: a 14-byte
// file header and a 40-byte info header, little-endian, then rows of
// blue-green-red pixels padded to four bytes, the bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bmp24 {

inline constexpr size_t kHeaderSize = 54;
inline constexpr int32_t kMaxSide = 8192;

constexpr uint32_t rowBytes(int32_t width) { return (uint32_t(width) * 3 + 3) & ~3u; }

struct Info {
    int32_t width = 0;
    int32_t height = 0;      // rows in the file, bottom first
    uint32_t pixelOffset = 0;
};

// The headers of a width x height picture.
std::vector<uint8_t> header(int32_t width, int32_t height);
// A 24-bit uncompressed picture of sides 1 to kMaxSide stored bottom row
// first, whose headers fit in `head`; none for anything else.
std::optional<Info> parse(std::span<const uint8_t> head);

}  // namespace bmp24
