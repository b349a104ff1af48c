// Automatic set-up on synthetic frames: keying results, the backing paths and
// the failure path.
#include <gtest/gtest.h>

#include <algorithm>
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
    // A failed assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The const_cast is needed because the set-up takes a non-const picture pointer.
    ASSERT_EQ(s.P_Op_AutoCompute(widen, 0.0f, 480, 270, const_cast<pixeli*>(f.data()), 1, scratch.data(), work.data(),
                                 kWorkSize),
              0);
  }

  std::vector<double> work = work_buffer();
};

// The subject covers x 160 to 319 and y 80 to 189. The tests repeat these bounds when they
// classify pixels, so they must change together.
std::vector<pixeli> scene_frame(const Scene& s) {
  return make_frame(480, 270, s.backing, {{160, 80, 320, 190, s.subject}}, s.noise, 7);
}

// Counts wrongly keyed pixels instead of asserting on each one, which keeps a bad result to a few
// messages. Positions are worked out from the index, so the frame has to be 480 wide.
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
  // The frame has 129600 pixels and the subject 160 x 110 = 17600, which leaves 112000 for the
  // backing. The bound shows that the background check had real work to do.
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
  // Both entry points must arrive at identical coefficients, byte for byte, and not merely at
  // similar ones.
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

// The scene's name becomes part of the test name, so it has to be unique and free of spaces.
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
  // autocompute_pixel returns 1 for success, unlike the PBSetup members, which return 0 for
  // success and 1 for failure.
  ASSERT_EQ(autocompute_pixel(const_cast<pixeli*>(f.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize),
            1);
  EXPECT_EQ(memcmp(&bg, &first, sizeof bg), 0);
  // Accepted before the analysis that reports a foreground colour.
  const pixeli empty = {0, 0, 0, 0};
  EXPECT_EQ(memcmp(&fg, &empty, sizeof fg), 0);
}

// Baseline for the branch tests: coefficients from the backing colour alone, with no histogram
// step. Clearing the structure first keeps indeterminate values out of later comparisons.
fixcoef shapes_for(const pixeli& backing) {
  fixcoef k;
  memset(&k, 0, sizeof k);
  kromo_select_bg(&backing, &k);
  return k;
}

// Compares three times the size of inner_radius, starting at that array, so the result also
// depends on the fields that follow it in fixcoef.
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
  // Both outputs hold the blue of the subject, although it fills only 32 x 32 = 1024 of the 4096
  // pixels.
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
  // Backing channels of about 10 to 14 are replaced by exact black, not reported as measured.
  EXPECT_EQ(bg.R, 0);
  EXPECT_EQ(bg.G, 0);
  EXPECT_EQ(bg.B, 0);
  EXPECT_TRUE(same_shapes(s.coef, shapes_for(bg)));
  EXPECT_EQ(s.coef.outer_radius[0], 32640.0f);
}

// A picture of one dull red: no analysis accepts it, and its colour is every
// background colour. r² + g² + b² just below 0.2 makes the backing black; at
// 0.200003 (no 8-bit colour reaches 0.2 itself) the colour is kept.
struct DarkBacking {
  Rgb8 colour;
  bool black;
};

class AutoSetupDarkBacking : public testing::TestWithParam<DarkBacking> {};

TEST_P(AutoSetupDarkBacking, BlackBelowTwoTenths) {
  const DarkBacking& c = GetParam();
  std::vector<pixeli> f = make_frame(16, 16, c.colour, {}, 0);
  std::vector<double> work = work_buffer();
  fixcoef k;
  memset(&k, 0, sizeof k);
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(f.data(), 16, 16, &bg, &fg, &k, 0, 0, work.data(), kWorkSize), 1);
  const pixeli want = c.black ? pixeli{0, 0, 0, 0} : f[0];
  EXPECT_EQ(memcmp(&bg, &want, sizeof bg), 0) << bg.R << " " << bg.G << " " << bg.B;
}

INSTANTIATE_TEST_SUITE_P(Library, AutoSetupDarkBacking,
                         testing::Values(DarkBacking{{84, 55, 55}, true},    // 0.199988
                                         DarkBacking{{85, 49, 59}, false},   // 0.200003
                                         DarkBacking{{80, 58, 58}, false}));  // 0.200323

TEST(AutoSetupPaths, RedBackingKeepsTheHistogramGreyDoesNot) {
  const std::vector<pixeli> red = make_frame(64, 64, {200, 40, 40}, {{16, 16, 48, 48, {128, 128, 128}}}, 3);
  std::vector<double> work = work_buffer();
  PBSetup s;
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(
      autocompute_pixel(const_cast<pixeli*>(red.data()), 64, 64, &bg, &fg, &s.coef, 0, 0, work.data(), kWorkSize), 1);
  EXPECT_NEAR(bg.R >> 8, 200, 2);
  // The shapes differ from the baseline, so the histogram step ran; the uniform grey frame below
  // keeps the baseline shapes.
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
    // v is the weighted sum of the backing's channels plus the offset in d[3]. Bin 128 needs 1024
    // - (v >> 6) between 1024 and 1031, so v may lie from -448 to 63: the backing has to land
    // close to zero.
    EXPECT_EQ((1024 - (v >> 6)) >> 3, 128);
  }
  pixeli grey = {30000, 30000, 30000, 0};
  float d[4];
  pix_backcolor_proc(&grey, d);
  // signbit also recognises negative zero, which a comparison with 0 would miss.
  EXPECT_TRUE(std::signbit(d[0]));
  EXPECT_EQ(d[1], 0.0f);
}

TEST(AutoSetupMember, FailedAnalysisLeavesTheSetUpUnchanged) {
  const std::vector<pixeli> f = green_scene(64, 64, 4);
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(f.size());
  PBSetup s;
  const PBSetup before = s;
  // Even a 64 x 64 frame is refused with one less than kWorkSize, so a small picture does not
  // lower the minimum.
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
  // Each pixel's R is its index. Step 2 keeps columns 0, 2 and 4 of rows 0 and 2; row 2 starts at
  // index 12, which gives 12, 14 and 16.
  const uint16_t expected[6] = {0, 2, 4, 12, 14, 16};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(scratch[static_cast<size_t>(i)].R, expected[i]);
  // The slot after the six samples still holds the filler value.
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
  // Only the sum over the directions is compared, so a single direction need not grow.
  for (int i = 0; i < kKromoDirections; ++i) {
    sumNarrow += narrow.coef.inner_radius[i];
    sumWide += wide.coef.inner_radius[i];
  }
  EXPECT_GT(sumWide, sumNarrow);
}

}  // namespace

namespace {

// A picture built bin by bin along the chroma direction of a green backing:
// a foreground peak from bin 60, a background peak up to bin 140, joined by
// low shoulders with a gap of empty bins between them. After the first
// attempt's four smoothings the two peaks, scanned at their level, end and
// begin at one bin (a gap of one) or at neighbouring bins (a gap of two).
struct PeakJoin {
  const char* name;
  int shoulder;  // count of each shoulder bin; the peaks hold 512 a bin
  int gap;       // empty bins from bin 100
  int end;       // of the foreground peak
  int bottom;    // of the background peak
  bool foreground;  // the foreground peak is applied
};
std::ostream& operator<<(std::ostream& out, const PeakJoin& j) { return out << j.name; }

constexpr pixeli kGreenBacking = {10000, 50000, 12000, 0};

int bin_along(const pixeli& c, const float d[4]) {
  const int v = static_cast<int>((c.R * d[0] + c.G * d[1]) + c.B * d[2] + d[3]);
  return (1024 - (v >> 6)) >> 3;
}

// A colour of the given bin: the backing moved along the chroma direction.
pixeli colour_of_bin(int bin, const float d[4]) {
  const float middle = (128.0f - static_cast<float>(bin)) * 512.0f;
  for (float t = middle - 1024.0f; t < middle + 1024.0f; t += 32.0f) {
    const pixeli c = {static_cast<uint16_t>(kGreenBacking.R + t * d[0]), static_cast<uint16_t>(kGreenBacking.G + t * d[1]),
                      static_cast<uint16_t>(kGreenBacking.B + t * d[2]), 0};
    if (bin_along(c, d) == bin) return c;
  }
  ADD_FAILURE() << "no colour for bin " << bin;
  return kGreenBacking;
}

std::vector<int> join_counts(const PeakJoin& j) {
  std::vector<int> counts(256, 0);
  for (int b = 60; b <= 140; ++b) counts[static_cast<size_t>(b)] = b < 90 || b > 110 ? 512 : j.shoulder;
  for (int b = 100; b < 100 + j.gap; ++b) counts[static_cast<size_t>(b)] = 0;
  return counts;
}

// Which peaks the histogram step applies to a picture of these bin counts,
// starting from a point inner shape and a wide outer shape.
struct PeaksApplied {
  bool background;  // the inner shape grew
  bool foreground;  // the outer shape shrank
};

PeaksApplied run_histogram(const std::vector<int>& counts) {
  pixeli backing = kGreenBacking;
  float d[4];
  pix_backcolor_proc(&backing, d);
  std::vector<pixeli> picture;
  for (int b = 0; b < 256; ++b) {
    const size_t n = static_cast<size_t>(counts[static_cast<size_t>(b)]);
    if (n > 0) picture.insert(picture.end(), n, colour_of_bin(b, d));
  }
  fixcoef k;
  memset(&k, 0, sizeof k);
  k.backing_color[0] = backing.R;
  k.backing_color[1] = backing.G;
  k.backing_color[2] = backing.B;
  makesphereshape(1, 0, &k);
  makesphereshape(130560, 1, &k);
  makesphereshape(130560, 2, &k);
  const fixcoef before = k;
  const bool any = histogram_proc(&backing, picture.data(), static_cast<int>(picture.size()), 1, &k, true, true, 0, 0);
  const PeaksApplied applied = {memcmp(k.inner_radius, before.inner_radius, sizeof k.inner_radius) != 0,
                                memcmp(k.outer_radius, before.outer_radius, sizeof k.outer_radius) != 0};
  EXPECT_EQ(any, applied.background || applied.foreground);
  return applied;
}

class HistogramPeaksMeet : public testing::TestWithParam<PeakJoin> {};

TEST_P(HistogramPeaksMeet, ForegroundOnlyWhenTheBackgroundPeakStartsAboveItsEnd) {
  const PeakJoin& j = GetParam();
  const std::vector<int> counts = join_counts(j);
  // The fixture: the peaks as the library's own histogram class finds them.
  hgram h(256);
  std::copy(counts.begin(), counts.end(), h.bins);
  for (int pass = 0; pass < 4; ++pass) h.smooth();
  int level = (*std::max_element(h.bins, h.bins + 256) >> 2) >> 1;
  int start = -1, end = -1, bottom = -1, top = -1;
  ASSERT_EQ(h.find(start, end, level), 1);
  ASSERT_EQ(h.rev_find(bottom, top, level), 1);
  ASSERT_EQ(end, j.end);
  ASSERT_EQ(bottom, j.bottom);
  ASSERT_GE(end - start, 10);
  ASSERT_GE(top - bottom, 5);

  const PeaksApplied applied = run_histogram(counts);
  EXPECT_TRUE(applied.background);
  EXPECT_EQ(applied.foreground, j.foreground);
}

INSTANTIATE_TEST_SUITE_P(Library, HistogramPeaksMeet,
                         testing::Values(PeakJoin{"AtOneBin", 86, 1, 100, 100, false},
                                         PeakJoin{"AtNeighbouringBins", 96, 2, 100, 101, true},
                                         // Three smoothings would part these peaks: the first
                                         // attempt already holds, so they stay joined.
                                         PeakJoin{"AtOneBinPartedByFewerSmoothings", 164, 3, 101, 101, false}),
                         [](const testing::TestParamInfo<PeakJoin>& i) { return std::string(i.param.name); });

// Two blocks of bins, a foreground block low and a background block
// high, whose peak (as the library's histogram class finds it after the
// attempt's smoothings, at the level that decides) is exactly the minimum
// width: 10 bins for the foreground, 5 for the background. A peak of exactly
// that width is accepted; refused, the later levels and attempts lose it.
struct PeakWidth {
  const char* name;
  int fgLow, fgBins, fgCount;
  int bgLow, bgBins, bgCount;
  int smoothings;  // of the attempt that decides: 4 in the first, 1 in the last
  int shift;       // of the level: a quarter of the highest bin, shifted down
  bool fromTop;    // the background peak, else the foreground one
  int low, high;   // the peak found there
  PeaksApplied applied;
};
std::ostream& operator<<(std::ostream& out, const PeakWidth& w) { return out << w.name; }

class HistogramPeakWidth : public testing::TestWithParam<PeakWidth> {};

TEST_P(HistogramPeakWidth, PeakOfExactlyTheMinimumWidthIsAccepted) {
  const PeakWidth& w = GetParam();
  std::vector<int> counts(256, 0);
  for (int b = w.fgLow; b < w.fgLow + w.fgBins; ++b) counts[static_cast<size_t>(b)] = w.fgCount;
  for (int b = w.bgLow; b < w.bgLow + w.bgBins; ++b) counts[static_cast<size_t>(b)] = w.bgCount;
  hgram h(256);
  std::copy(counts.begin(), counts.end(), h.bins);
  for (int pass = 0; pass < w.smoothings; ++pass) h.smooth();
  int level = (*std::max_element(h.bins, h.bins + 256) >> 2) >> w.shift;
  int low = -1, high = -1;
  ASSERT_EQ(w.fromTop ? h.rev_find(low, high, level) : h.find(low, high, level), 1);
  ASSERT_EQ(low, w.low);
  ASSERT_EQ(high, w.high);
  ASSERT_EQ(high - low, w.fromTop ? 5 : 10);
  const PeaksApplied applied = run_histogram(counts);
  EXPECT_EQ(applied.background, w.applied.background);
  EXPECT_EQ(applied.foreground, w.applied.foreground);
}

INSTANTIATE_TEST_SUITE_P(
    Library, HistogramPeakWidth,
    testing::Values(PeakWidth{"ForegroundOfTenInTheFirstAttempt", 60, 4, 1024, 70, 3, 512, 4, 3, false, 57, 67,
                              {true, true}},
                    PeakWidth{"BackgroundOfFiveInTheThirdAttempt", 60, 10, 512, 75, 2, 128, 2, 4, true, 72, 77,
                              {true, true}}),
    [](const testing::TestParamInfo<PeakWidth>& i) { return std::string(i.param.name); });

}  // namespace
