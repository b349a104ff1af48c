// Synthetic pictures for the tests and benchmarks: colour blocks with seeded
// integer noise, so that every machine sees the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "kromo/kromo.h"

namespace kromo_test {

inline constexpr long kWorkSize = 7782400;

struct Noise {
  uint32_t state;
  int next(int amplitude) {
    state = state * 1664525u + 1013904223u;
    if (amplitude == 0) return 0;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
  }
};

struct Rgb8 {
  int r;
  int g;
  int b;
};

struct Block {
  int x0;
  int y0;
  int x1;
  int y1;
  Rgb8 colour;
};

inline int clamp8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// 8-bit colours with noise, stored in 16-bit scale (shifted left by 8).
inline std::vector<pixeli> make_frame(int width, int height, Rgb8 backing, const std::vector<Block>& blocks,
                                      int noise, uint32_t seed = 1) {
  std::vector<pixeli> f(static_cast<size_t>(width) * static_cast<size_t>(height));
  Noise n{seed};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb8 c = backing;
      for (const Block& b : blocks) {
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) c = b.colour;
      }
      pixeli& p = f[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      p.R = static_cast<uint16_t>(clamp8(c.r + n.next(noise)) << 8);
      p.G = static_cast<uint16_t>(clamp8(c.g + n.next(noise)) << 8);
      p.B = static_cast<uint16_t>(clamp8(c.b + n.next(noise)) << 8);
      p.spare = 0;
    }
  }
  return f;
}

inline std::vector<unsigned char> to_bgr8(const std::vector<pixeli>& f) {
  std::vector<unsigned char> out;
  out.reserve(f.size() * 3);
  for (const pixeli& p : f) {
    out.push_back(static_cast<unsigned char>(p.B >> 8));
    out.push_back(static_cast<unsigned char>(p.G >> 8));
    out.push_back(static_cast<unsigned char>(p.R >> 8));
  }
  return out;
}

inline std::vector<double> work_buffer(long bytes = kWorkSize) {
  return std::vector<double>(static_cast<size_t>(bytes + 7) / 8);
}

// The green-screen scene of the analysis and set-up tests: a green backing,
// a darker green patch and a red foreground block in the middle.
inline constexpr Rgb8 kGreen = {40, 200, 60};
inline constexpr Rgb8 kDarkGreen = {30, 120, 40};
inline constexpr Rgb8 kRed = {210, 40, 40};

inline std::vector<pixeli> green_scene(int width, int height, int noise, uint32_t seed = 1) {
  return make_frame(width, height, kGreen,
                    {{0, 0, width / 4, height / 4, kDarkGreen},
                     {width * 3 / 8, height * 3 / 8, width * 5 / 8, height * 5 / 8, kRed}},
                    noise, seed);
}

}  // namespace kromo_test
