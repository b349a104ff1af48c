// Writes the seven pattern pictures that the pattern pages read at start-up,
// ./page1.bmp .. ./page7.bmp, into the folder given (default: here).
//
// Each is a 128 x 128, 24-bit bitmap holding a 3 x 3 atlas of thumbnails,
// one per keypad cell of its group: plain geometric pictures of the wipe
// shapes, in the group's colour. The cells lie where the pattern pages take
// them from: column c from x = 41.65 c, keypad row r (0 at the top) from
// y = 8 + 40 (2 - r) counted from the bottom row.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 128;
constexpr int kGroups = 7;
constexpr int kThumbs = 9;
constexpr int kHeaderSize = 54;
constexpr int kRowBytes = kSide * 3;
constexpr int kPixelBytes = kRowBytes * kSide;
constexpr double kCellWidth = 0.32539063 * kSide;
constexpr double kCellHeight = 40;
constexpr double kBottom = 8;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kGroupColours[kGroups] = {{230, 80, 60},  {240, 170, 40}, {90, 200, 90}, {60, 190, 200},
                                        {90, 120, 240}, {190, 90, 230}, {230, 90, 170}};
constexpr Rgb kBacking{30, 30, 40};

// Pattern p of the keypad: where key p + 1 sits (7 8 9 on top).
struct Cell {
    int column, row;
};
constexpr Cell kCells[kThumbs] = {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}};

// The shape of pattern p at (u, v) in 0..1 (v up); the 3D groups squeeze
// the shape into a perspective, the SQ groups shrink it.
bool inside(int group, int pattern, double u, double v) {
    if (group == 2 || group == 3) {
        u = (u - 0.5) * 1.4 + 0.5;
        v = (v - 0.5) * 1.4 + 0.5;
    }
    if (group >= 5) u = (u - 0.5) / (0.6 + 0.4 * v) + 0.5;
    if (group % 2 == 1) std::swap(u, v);
    const double du = u - 0.5, dv = v - 0.5;
    switch (pattern) {
        case 0: return u < 0.5;
        case 1: return v > 0.5;
        case 2: return u + v < 1;
        case 3: return std::fabs(du) < 0.25 && std::fabs(dv) < 0.25;
        case 4: return du * du + dv * dv < 0.09;
        case 5: return std::fabs(du) + std::fabs(dv) < 0.3;
        case 6: return std::fabs(du) < 0.15;
        case 7: return std::fabs(du) < 0.1 || std::fabs(dv) < 0.1;
        default: return u < 0.5 && v < 0.5;
    }
}

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> picture(int group) {
    std::vector<uint8_t> out(kHeaderSize + kPixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, kHeaderSize);
    put32(out, 14, 40);
    put32(out, 18, kSide);
    put32(out, 22, kSide);
    put16(out, 26, 1);
    put16(out, 28, 24);
    put32(out, 34, kPixelBytes);
    put32(out, 38, 2835);
    put32(out, 42, 2835);
    for (int y = 0; y < kSide; ++y)      // bottom row first
        for (int x = 0; x < kSide; ++x) {
            Rgb px = kBacking;
            for (int p = 0; p < kThumbs; ++p) {
                const double left = kCellWidth * kCells[p].column;
                const double bottom = kBottom + kCellHeight * (2 - kCells[p].row);
                const double u = (x + 0.5 - left) / kCellWidth, v = (y + 0.5 - bottom) / kCellHeight;
                if (u < 0.06 || u > 0.94 || v < 0.06 || v > 0.94) continue;
                if (inside(group, p, u, v)) px = kGroupColours[group];
                else px = {70, 70, 80};
            }
            uint8_t* at = &out[size_t(kHeaderSize + y * kRowBytes + x * 3)];
            at[0] = px.b;
            at[1] = px.g;
            at[2] = px.r;
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    for (int group = 0; group < kGroups; ++group) {
        const std::string name = folder + "/page" + std::to_string(group + 1) + ".bmp";
        const std::vector<uint8_t> bytes = picture(group);
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "pattern-pictures: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
