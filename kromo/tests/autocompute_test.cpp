// Automatic set-up on synthetic frames: keying results, the backing paths and
// the failure path.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frames.h"
#include "keying.h"

namespace {

using namespace kromo_test;

struct Scene {
  const char* name;
  Rgb8 backing;
  Rgb8 subject;
  int noise;
};
void PrintTo(const Scene& c, std::ostream* os) { *os << c.name; }

class AutoSetup : public testing::TestWithParam<Scene> {
 protected:
  // Automatic set-up of the whole 480 x 270 frame, the background peak
  // widened by `widen`.
  void autoCompute(const std::vector<pixeli>& f, float widen, PBSetup& s) {
    std::vector<pixeli> scratch(f.size());
    ASSERT_EQ(s.P_Op_AutoCompute(widen, 0.0f, 480, 270, const_cast<pixeli*>(f.data()), 1, scratch.data(), work.data(),
                                 kWorkSize),
              0);
  }

  std::vector<double> work = work_buffer();
};

std::vector<pixeli> scene_frame(const Scene& s) {
  return make_frame(480, 270, s.backing, {{160, 80, 320, 190, s.subject}}, s.noise, 7);
}

void expect_keyed(PBSetup& s, const std::vector<pixeli>& f, Rgb8 backing) {
  int bgWrong = 0;
  int fgWrong = 0;
  int bgPixels = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const int x = static_cast<int>(i % 480);
    const int y = static_cast<int>(i / 480);
    const bool subject = x >= 160 && x < 320 && y >= 80 && y < 190;
    if (subject) fgWrong += keyed_as_foreground(&s.coef, f[i]) ? 0 : 1;
    else bgWrong += keyed_as_background(&s.coef, f[i]) ? 0 : 1;
    bgPixels += subject ? 0 : 1;
  }
  EXPECT_EQ(bgWrong, 0);
  EXPECT_GT(bgPixels, 100000);
  EXPECT_EQ(fgWrong, 0);
  EXPECT_NEAR(s.coef.backing_color[1] / 256.0f, backing.g, 12.0f);
}

TEST_P(AutoSetup, KeysBackingInsideAndSubjectOutside) {
  const Scene sc = GetParam();
  const std::vector<pixeli> f = scene_frame(sc);
  auto s = std::make_unique<PBSetup>();
  ASSERT_NO_FATAL_FAILURE(autoCompute(f, 0.0f, *s));
  expect_keyed(*s, f, sc.backing);
  std::vector<unsigned char> packed = to_bgr8(f);
  auto s8 = std::make_unique<PBSetup>();
  ASSERT_EQ(s8->P_Op_AutoCompute_BGR8bit(0.0f, 0.0f, 480, 270, packed.data(), work.data(), kWorkSize), 0);
  EXPECT_EQ(memcmp(&s->coef, &s8->coef, sizeof(fixcoef)), 0);
}

TEST_P(AutoSetup, WidenedBackgroundPeakTakesTheWholeBacking) {
  const Scene sc = GetParam();
  const std::vector<pixeli> f = scene_frame(sc);
  auto s = std::make_unique<PBSetup>();
  ASSERT_NO_FATAL_FAILURE(autoCompute(f, 0.5f, *s));
  int bgWrong = 0;
  int fgWrong = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const int x = static_cast<int>(i % 480);
    const int y = static_cast<int>(i / 480);
    if (x >= 160 && x < 320 && y >= 80 && y < 190) fgWrong += keyed_as_foreground(&s->coef, f[i]) ? 0 : 1;
    else bgWrong += keyed_as_background(&s->coef, f[i]) ? 0 : 1;
  }
  EXPECT_EQ(bgWrong, 0);
  EXPECT_EQ(fgWrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AutoSetup,
                         testing::Values(Scene{"GreenRed", {40, 200, 60}, {210, 40, 40}, 8},
                                         Scene{"BlueYellow", {30, 50, 200}, {220, 200, 40}, 8},
                                         Scene{"GreenSkin", {50, 180, 70}, {200, 150, 120}, 5}),
                         [](const testing::TestParamInfo<Scene>& i) { return std::string(i.param.name); });

TEST(AutoSetupPaths, SaturatedGreenIsAcceptedFirstAsItsClusterColour) {
  const std::vector<pixeli> f = make_frame(64, 64, {20, 220, 30}, {{20, 20, 40, 40, {200, 30, 30}}}, 3);
  std::vector<double> work = work_buffer();
  pixeli first;
  ASSERT_EQ(krom_analyze(f.data(), 64, 64, 1, 0, &first, nullptr, work.data(), kWorkSize), 0);
  PBSetup s;
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(const_cast<pixeli*>(f.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize),
            1);
  EXPECT_EQ(memcmp(&bg, &first, sizeof bg), 0);
  // Accepted before the analysis that reports a foreground colour.
  const pixeli empty = {0, 0, 0, 0};
  EXPECT_EQ(memcmp(&fg, &empty, sizeof fg), 0);
}

fixcoef shapes_for(const pixeli& backing) {
  fixcoef k;
  memset(&k, 0, sizeof k);
  kromo_select_bg(&backing, &k);
  return k;
}

bool same_shapes(const fixcoef& a, const fixcoef& b) {
  return memcmp(a.inner_radius, b.inner_radius, 3 * sizeof a.inner_radius) == 0;
}

TEST(AutoSetupPaths, PaleBackingWithBlueSubjectTakesTheSubject) {
  const std::vector<pixeli> f = make_frame(64, 64, {140, 120, 120}, {{16, 16, 48, 48, {10, 10, 240}}}, 2);
  std::vector<double> work = work_buffer();
  PBSetup s;
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(const_cast<pixeli*>(f.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize),
            1);
  EXPECT_EQ(memcmp(&bg, &fg, sizeof bg), 0);
  EXPECT_NEAR(bg.B >> 8, 240, 2);
  EXPECT_FALSE(same_shapes(s.coef, shapes_for(bg)));  // histogram step on
}

TEST(AutoSetupPaths, DarkPictureGivesBlackWithoutHistogram) {
  const std::vector<pixeli> f = make_frame(64, 64, {12, 10, 14}, {{16, 16, 48, 48, {90, 20, 20}}}, 2);
  std::vector<double> work = work_buffer();
  PBSetup s;
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(const_cast<pixeli*>(f.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize),
            1);
  EXPECT_EQ(bg.R, 0);
  EXPECT_EQ(bg.G, 0);
  EXPECT_EQ(bg.B, 0);
  EXPECT_TRUE(same_shapes(s.coef, shapes_for(bg)));
  EXPECT_EQ(s.coef.outer_radius[0], 32640.0f);
}

TEST(AutoSetupPaths, RedBackingKeepsTheHistogramGreyDoesNot) {
  const std::vector<pixeli> red = make_frame(64, 64, {200, 40, 40}, {{16, 16, 48, 48, {128, 128, 128}}}, 3);
  std::vector<double> work = work_buffer();
  PBSetup s;
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(
      autocompute_pixel(const_cast<pixeli*>(red.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize), 1);
  EXPECT_NEAR(bg.R >> 8, 200, 2);
  EXPECT_FALSE(same_shapes(s.coef, shapes_for(bg)));

  const std::vector<pixeli> grey(64 * 64, pixeli{150 << 8, 150 << 8, 150 << 8, 0});
  PBSetup g;
  ASSERT_EQ(
      autocompute_pixel(const_cast<pixeli*>(grey.data()), 64, 64, &bg, &fg, &g.coef, 0, 0, work.data(), kWorkSize), 1);
  EXPECT_EQ(bg.R, 150 << 8);
  EXPECT_TRUE(same_shapes(g.coef, shapes_for(bg)));
}

TEST(AutoSetupPaths, BackingLandsInBin128) {
  const pixeli backings[] = {{10000, 50000, 12000, 0}, {5000, 9000, 60000, 0}, {40000, 20000, 20000, 0}};
  for (pixeli b : backings) {
    float d[4];
    pix_backcolor_proc(&b, d);
    const int v = static_cast<int>((b.R * d[0] + b.G * d[1]) + b.B * d[2] + d[3]);
    EXPECT_EQ((1024 - (v >> 6)) >> 3, 128);
  }
  pixeli grey = {30000, 30000, 30000, 0};
  float d[4];
  pix_backcolor_proc(&grey, d);
  EXPECT_TRUE(std::signbit(d[0]));
  EXPECT_EQ(d[1], 0.0f);
}

TEST(AutoSetupMember, FailedAnalysisLeavesTheSetUpUnchanged) {
  const std::vector<pixeli> f = green_scene(64, 64, 4);
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(f.size());
  PBSetup s;
  const PBSetup before = s;
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 64, 64, const_cast<pixeli*>(f.data()), 1, scratch.data(), work.data(),
                               kWorkSize - 1),
            1);
  std::vector<unsigned char> packed = to_bgr8(f);
  EXPECT_EQ(s.P_Op_AutoCompute_BGR8bit(0, 0, 64, 64, packed.data(), work.data(), 1000), 1);
  EXPECT_EQ(memcmp(&before, &s, sizeof s), 0);
}

TEST(AutoSetupMember, SubSamplingAndBadArguments) {
  std::vector<pixeli> f(6 * 4);
  for (size_t i = 0; i < f.size(); ++i) f[i] = pixeli{static_cast<uint16_t>(i), 0, 0, 0};
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(f.size(), pixeli{9, 9, 9, 9});
  PBSetup s;
  const PBSetup before = s;
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 7, scratch.data(), work.data(), kWorkSize), 1);
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 5, scratch.data(), work.data(), kWorkSize), 1);  // height < step
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 0, scratch.data(), work.data(), kWorkSize), 1);
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 1, nullptr, work.data(), kWorkSize), 1);
  EXPECT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 1, scratch.data(), nullptr, kWorkSize), 1);
  EXPECT_EQ(memcmp(&before, &s, sizeof s), 0);
  ASSERT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 2, scratch.data(), work.data(), kWorkSize), 0);
  const uint16_t expected[6] = {0, 2, 4, 12, 14, 16};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(scratch[static_cast<size_t>(i)].R, expected[i]);
  EXPECT_EQ(scratch[6].R, 9);
  ASSERT_EQ(s.P_Op_AutoCompute(0, 0, 6, 4, f.data(), 1, scratch.data(), work.data(), kWorkSize), 0);
  EXPECT_EQ(memcmp(scratch.data(), f.data(), f.size() * sizeof(pixeli)), 0);
}

TEST(AutoSetupWidening, WiderPeaksGrowTheInnerShapeFurther) {
  const std::vector<pixeli> f = green_scene(96, 54, 10);
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(f.size());
  PBSetup narrow;
  PBSetup wide;
  ASSERT_EQ(narrow.P_Op_AutoCompute(0, 0, 96, 54, const_cast<pixeli*>(f.data()), 1, scratch.data(), work.data(),
                                    kWorkSize),
            0);
  ASSERT_EQ(
      wide.P_Op_AutoCompute(5.0f, 0, 96, 54, const_cast<pixeli*>(f.data()), 1, scratch.data(), work.data(), kWorkSize),
      0);
  float sumNarrow = 0;
  float sumWide = 0;
  for (int i = 0; i < kKromoDirections; ++i) {
    sumNarrow += narrow.coef.inner_radius[i];
    sumWide += wide.coef.inner_radius[i];
  }
  EXPECT_GT(sumWide, sumNarrow);
}

}  // namespace
