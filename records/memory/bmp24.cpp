/*
 * Writes and reads the 54 header bytes one at a time, so the result does not depend on the host's
 * byte order or alignment. Both directions use the same offsets and must change together. For
 * sides from 1 to kMaxSide, parse accepts what header builds and returns the same sides.
 */
#include "bmp24.h"

namespace bmp24 {
namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xffff);
    put16(out, at + 2, v >> 16);
}
uint32_t get16(std::span<const uint8_t> in, size_t at) { return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8; }
uint32_t get32(std::span<const uint8_t> in, size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kBitsPerPixel = 24;

}  // namespace

std::vector<uint8_t> header(int32_t width, int32_t height) {
    std::vector<uint8_t> h(kHeaderSize, 0);
    // A 3 x 2 picture has rows of 9 bytes padded to 12, so 24 pixel bytes and a file size of 78.
    const uint32_t pixels = rowBytes(width) * uint32_t(height);
    h[0] = 'B';
    h[1] = 'M';
    put32(h, 2, uint32_t(kHeaderSize) + pixels);
    put32(h, 10, uint32_t(kHeaderSize));
    put32(h, 14, kInfoSize);
    put32(h, 18, uint32_t(width));
    put32(h, 22, uint32_t(height));
    put16(h, 26, 1);
    put16(h, 28, kBitsPerPixel);
    put32(h, 34, pixels);
    return h;
}

std::optional<Info> parse(std::span<const uint8_t> head) {
    // The size test comes first because get16 and get32 do not check bounds.
    if (head.size() < kHeaderSize || head[0] != 'B' || head[1] != 'M') return std::nullopt;
    if (get32(head, 14) < kInfoSize || get16(head, 28) != kBitsPerPixel || get32(head, 30) != 0) return std::nullopt;
    Info info;
    info.width = int32_t(get32(head, 18));
    info.height = int32_t(get32(head, 22));
    info.pixelOffset = get32(head, 10);
    // A top-down picture stores a negative height, so it is refused here.
    if (info.width < 1 || info.width > kMaxSide || info.height < 1 || info.height > kMaxSide) return std::nullopt;
    if (info.pixelOffset < kHeaderSize) return std::nullopt;
    return info;
}

}  // namespace bmp24
