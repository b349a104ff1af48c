// The library's results bit for bit: digests of fixed computations, checked
// in, so that the x86 build and the ARM board's build cannot drift apart (or
// from what the engine was set up with) unnoticed. A changed digest after an
// intended change of results is updated here, in the same commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frames.h"
#include "keying.h"

namespace {

using namespace kromo_test;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// FNV-1a, 64 bits, over the bytes of the results.
class Digest {
 public:
  template <typename T>
  Digest& add(const T* data, size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count * sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * kPrime;
    return *this;
  }
  template <typename T>
  Digest& add(const T& value) {
    return add(&value, 1);
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  static constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::vector<pixeli> scene() { return green_scene(kWidth, kHeight, 6, 3); }

// Automatic set-up of the whole scene from its 16-bit pixels.
std::unique_ptr<PBSetup> auto_setup(float widenBg, float widenFg) {
  std::vector<pixeli> f = scene();
  std::vector<pixeli> scratch(f.size());
  std::vector<double> work = work_buffer();
  auto s = std::make_unique<PBSetup>();
  EXPECT_EQ(s->P_Op_AutoCompute(widenBg, widenFg, kWidth, kHeight, f.data(), 1, scratch.data(), work.data(), kWorkSize),
            0);
  return s;
}

TEST(Digests, ColourAnalysis) {
  const std::vector<pixeli> f = scene();
  std::vector<double> work = work_buffer();
  pixeli bg[5] = {};
  pixeli fg[2] = {};
  ASSERT_EQ(krom_analyze(f.data(), kWidth, kHeight, 5, 2, bg, fg, work.data(), kWorkSize), 0);
  EXPECT_EQ(Digest().add(bg, 5).add(fg, 2).hex(), "dc724713850a7339");
}

TEST(Digests, AutomaticSetUpFromSixteenBitPixels) {
  const auto s = auto_setup(0.2f, 0.1f);
  EXPECT_EQ(Digest().add(s->coef).hex(), "2f711f6dd8925719");
}

TEST(Digests, AutomaticSetUpFromPackedPixels) {
  std::vector<unsigned char> packed = to_bgr8(scene());
  std::vector<double> work = work_buffer();
  auto s = std::make_unique<PBSetup>();
  ASSERT_EQ(s->P_Op_AutoCompute_BGR8bit(0.2f, 0.1f, kWidth, kHeight, packed.data(), work.data(), kWorkSize), 0);
  // The same set-up as from the 16-bit pixels of the same picture.
  EXPECT_EQ(Digest().add(s->coef).hex(), "2f711f6dd8925719");
}

// A list of noisy samples around one colour.
std::vector<pixeli> samples(uint32_t seed, int r, int g, int b) {
  std::vector<pixeli> list(100);
  Noise noise{seed};
  for (pixeli& p : list)
    p = {static_cast<uint16_t>(r + noise.next(2500)), static_cast<uint16_t>(g + noise.next(2500)),
         static_cast<uint16_t>(b + noise.next(2500)), 0};
  return list;
}

// The operator's editing session: a backing picked, every sample operation,
// the fine tuning and the translation into keyer coefficients.
TEST(Digests, EditSequence) {
  auto s = std::make_unique<PBSetup>();
  const pixeli backing = {10000, 50000, 12000, 0};
  ASSERT_EQ(s->P_Op_Select_BG_Color(&backing, 1, 1), 0);
  std::vector<pixeli> green = samples(11, 11000, 47000, 13000);
  std::vector<pixeli> red = samples(12, 50000, 12000, 11000);
  std::vector<pixeli> skin = samples(13, 52000, 38000, 30000);
  s->P_Param_Median_Sampling(1);
  s->P_Op_Clean_BG_Noise(green.data(), 10, 10);
  s->P_Op_Clean_FG_Noise(red.data(), 10, 10);
  s->P_Param_Median_Sampling(0);
  s->P_Op_Spill_Sponge(green.data(), 10, 10);
  s->P_Op_Spill_Minus(green.data(), 10, 10);
  s->P_Op_Spill_Plus(skin.data(), 10, 10);
  s->P_Op_Matte_Minus(green.data(), 10, 10);
  s->P_Op_Matte_Plus(red.data(), 10, 10);
  s->P_Op_Detail_Minus(green.data(), 10, 10);
  s->P_Op_Detail_Plus(skin.data(), 10, 10);
  s->P_Op_Matte_Sponge(red.data(), 10, 10);
  s->P_Op_Make_FG_Trans(skin.data(), 10, 10);
  s->P_Op_Restore_Detail(skin.data(), 10, 10);
  s->P_Op_Fine_Tuning(&skin[0], 1, 1);
  s->P_Fine_Tuning_Small_poly_Detail(0.3f);
  s->P_Fine_Tuning_Med_poly_Trans(0.6f);
  s->P_Fine_Tuning_Large_poly_Spill(0.9f);
  Digest shapes;
  shapes.add(s->coef);
  ASSERT_EQ(s->P_Op_Translate_Begin(), 0);
  Digest translated;
  translated.add(s->coef);
  EXPECT_EQ(s->P_Op_Translate_Finish(), 0);
  EXPECT_EQ(shapes.hex(), "defb290302c6b58a");
  EXPECT_EQ(translated.hex(), "7af889011f013659");
}

// Face, centre and shape-side classification of a grid of colours against an
// automatic set-up.
TEST(Digests, ClassificationOverAColourGrid) {
  const auto s = auto_setup(0.0f, 0.0f);
  constexpr int kSteps = 24;
  constexpr int kStride = 65535 / (kSteps - 1);
  Digest faces;
  Digest centres;
  Digest sides;
  for (int r = 0; r < kSteps; ++r) {
    for (int g = 0; g < kSteps; ++g) {
      for (int b = 0; b < kSteps; ++b) {
        pixeli c = {static_cast<uint16_t>(r * kStride), static_cast<uint16_t>(g * kStride),
                    static_cast<uint16_t>(b * kStride), 0};
        pixelf cf = {float(c.R), float(c.G), float(c.B)};
        faces.add(getsegment(&c, &s->coef)).add(getsegment(&cf, &s->coef));
        centres.add(iscenter(&c, &s->coef)).add(iscenter(&cf, &s->coef));
        sides.add(side_of(&s->coef, c, s->coef.inner_radius))
            .add(side_of(&s->coef, c, s->coef.mid_radius))
            .add(side_of(&s->coef, c, s->coef.outer_radius));
      }
    }
  }
  EXPECT_EQ(faces.hex(), "f34e5a546e709e25");
  EXPECT_EQ(centres.hex(), "2d50ab0504cbe325");
  EXPECT_EQ(sides.hex(), "e1c8cfdbcfa3aff5");
}

}  // namespace
