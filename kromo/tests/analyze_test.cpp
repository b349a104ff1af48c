// Colour analysis on synthetic pictures with known colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "frames.h"
#include "internal.h"

namespace {

using namespace kromo_test;

// Colours come back with 16 bits a channel, so the shift by 8 compares only the high byte with the
// 8-bit colour: 65280 counts as 255.
void expect_near8(const pixeli& p, Rgb8 c, int tolerance) {
  EXPECT_NEAR(p.R >> 8, c.r, tolerance);
  EXPECT_NEAR(p.G >> 8, c.g, tolerance);
  EXPECT_NEAR(p.B >> 8, c.b, tolerance);
}

TEST(Analysis, FindsTheBackingTheDarkerGreenAndTheRedSubject) {
  const std::vector<pixeli> f = green_scene(480, 270, 6);
  std::vector<double> work = work_buffer();
  pixeli bg[2];
  pixeli fg[1];
  // ASSERT rather than EXPECT: after a refused call bg and fg would be uninitialised and the
  // comparisons below would mean nothing.
  ASSERT_EQ(krom_analyze(f.data(), 480, 270, 2, 1, bg, fg, work.data(), kWorkSize), 0);
  expect_near8(bg[0], kGreen, 2);
  expect_near8(bg[1], kDarkGreen, 2);
  expect_near8(fg[0], kRed, 2);
  EXPECT_EQ(bg[0].spare, 0);
  // The packed B, G, R form gives the same colours.
  std::vector<unsigned char> packed = to_bgr8(f);
  pixeli bg8[2];
  pixeli fg8[1];
  ASSERT_EQ(krom_analyze_BGR8bit(packed.data(), 480, 270, 2, 1, bg8, fg8, work.data(), kWorkSize), 0);
  // The byte comparison takes in the spare field too, so both entry points have to fill every
  // member of pixeli alike, not just reach the same colour.
  EXPECT_EQ(memcmp(bg, bg8, sizeof bg), 0);
  EXPECT_EQ(memcmp(fg, fg8, sizeof fg), 0);
}

TEST(Analysis, WorkBufferBoundary) {
  const std::vector<pixeli> f = green_scene(480, 270, 6);
  std::vector<double> work = work_buffer();
  pixeli bg[2];
  pixeli fg[1];
  // The pattern makes a write by the refused call visible: outputs must stay untouched when the
  // analysis returns -1.
  memset(bg, 0xCD, sizeof bg);
  memset(fg, 0xCD, sizeof fg);
  // One less than kWorkSize is refused and kWorkSize itself is accepted further down, which pins
  // the limit from both sides.
  EXPECT_EQ(krom_analyze(f.data(), 480, 270, 2, 1, bg, fg, work.data(), kWorkSize - 1), -1);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bg);
  for (size_t i = 0; i < sizeof bg; ++i) ASSERT_EQ(b[i], 0xCD);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(fg)[0], 0xCD);
  // The work area is state the library holds outside its arguments. Its base must be null again
  // after a refusal as well as after a success, or it would go on pointing into a buffer the
  // caller may have freed.
  EXPECT_EQ(kromo::work_area().base, nullptr);
  EXPECT_EQ(krom_analyze(f.data(), 480, 270, 2, 1, bg, fg, work.data(), kWorkSize), 0);
  EXPECT_EQ(kromo::work_area().base, nullptr);
}

// With a work buffer just large enough there is no room to mark the colour
// table's entries in use: the table is then cleared and scanned whole, with the
// same result.
TEST(Analysis, SmallestBufferThatFitsGivesTheSameClusters) {
  const int w = 500;
  const int h = 270;
  const std::vector<pixeli> f = green_scene(w, h, 10, 5);
  const long roomy = kWorkSize + 4 * 1024 * 1024;
  std::vector<double> work = work_buffer(roomy);
  pixeli bg[3];
  pixeli fg[2];
  ASSERT_EQ(krom_analyze(f.data(), w, h, 3, 2, bg, fg, work.data(), roomy), 0);
  // The search below keeps one rule: size lo is refused and size hi is accepted. The two
  // assertions around this point establish it, because the larger picture no longer fits in
  // kWorkSize.
  long lo = kWorkSize;  // fails
  long hi = roomy;      // fits
  ASSERT_EQ(krom_analyze(f.data(), w, h, 3, 2, bg, fg, work.data(), lo), -1);
  // Bisection down to neighbouring sizes. The gap starts at 4 x 1024 x 1024, which is 2 to the
  // power 22, so 22 analyses leave hi as the smallest size accepted, given that acceptance does
  // not flip back as the size grows.
  while (hi - lo > 1) {
    const long mid = lo + (hi - lo) / 2;
    // The probes write to their own arrays so that bg and fg keep the roomy result for the
    // comparison at the end.
    pixeli b[3];
    pixeli g[2];
    (krom_analyze(f.data(), w, h, 3, 2, b, g, work.data(), mid) == 0 ? hi : lo) = mid;
  }
  pixeli tightBg[3];
  pixeli tightFg[2];
  // Every byte is set, so a table that the tight run forgot to clear would hold rubbish counts and
  // change the clusters.
  memset(work.data(), 0x77, work.size() * sizeof(double));  // no zeros left over from the roomy run
  ASSERT_EQ(krom_analyze(f.data(), w, h, 3, 2, tightBg, tightFg, work.data(), hi), 0);
  EXPECT_EQ(memcmp(bg, tightBg, sizeof bg), 0);
  EXPECT_EQ(memcmp(fg, tightFg, sizeof fg), 0);
}

TEST(Analysis, NoisyPictureStillFitsTheMinimumBuffer) {
  // Heavy noise makes many clusters: the worst case for the work area.
  const std::vector<pixeli> f = make_frame(480, 270, kGreen, {}, 60, 99);
  std::vector<double> work = work_buffer();
  pixeli bg[5];
  pixeli fg[1];
  // Only the return value matters here: the clusters found in such noise are not predicted.
  EXPECT_EQ(krom_analyze(f.data(), 480, 270, 5, 1, bg, fg, work.data(), kWorkSize), 0);
}

TEST(Analysis, TooLargeForTheBufferFails) {
  // Twice the width and twice the height of the 480 x 270 pictures, so four times the pixels for
  // the same work buffer.
  const std::vector<pixeli> f = green_scene(960, 540, 0);
  std::vector<double> work = work_buffer();
  pixeli bg[1];
  EXPECT_EQ(krom_analyze(f.data(), 960, 540, 1, 0, bg, nullptr, work.data(), kWorkSize), -1);
  EXPECT_EQ(kromo::work_area().base, nullptr);
}

TEST(Analysis, HugeSampleAreaIsCheckedBeforeAnyPixelIsRead) {
  // A 65535 x 65535 area with a one-pixel image: the sizes alone must reject it.
  const pixeli one = {0, 0, 0, 0};
  std::vector<double> work = work_buffer();
  pixeli bg[1];
  // 65535 x 65535 is 4,294,836,225, beyond a signed 32-bit int. A product that wrapped could look
  // small enough, and the analysis would then read far past the single pixel.
  EXPECT_EQ(krom_analyze(&one, 65535, 65535, 1, 0, bg, nullptr, work.data(), kWorkSize), -1);
  unsigned char packed[3] = {0, 0, 0};
  EXPECT_EQ(krom_analyze_BGR8bit(packed, 65535, 65535, 1, 0, bg, nullptr, work.data(), kWorkSize), -1);
  // 46341 is the first side whose square, 2,147,488,281, exceeds the 2,147,483,647 of a 32-bit
  // int. The claimed work size is the largest long, so a caller cannot get such an area accepted
  // by naming a bigger buffer.
  EXPECT_EQ(krom_analyze(&one, 46341, 46341, 1, 0, bg, nullptr, work.data(), std::numeric_limits<long>::max()), -1);
}

// One call of the analysis. The four flags tell whether a real buffer or a null pointer is handed
// over for the image, the two outputs and the work area.
struct BadArgs {
  int width;
  int height;
  int nBg;
  int nFg;
  bool image;
  bool bgOut;
  bool fgOut;
  bool work;
};
// GoogleTest finds this overload through the argument's namespace and prints a failing case with
// it; without it the report would show the raw bytes of the struct.
void PrintTo(const BadArgs& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " bg " << c.nBg << " fg " << c.nFg << " buffers " << c.image << c.bgOut
      << c.fgOut << c.work;
}

class AnalysisArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(AnalysisArguments, AreRejected) {
  const BadArgs a = GetParam();
  const std::vector<pixeli> f = green_scene(16, 16, 0);
  std::vector<double> work = work_buffer();
  pixeli bg[2];
  pixeli fg[2];
  // The work size passed is kWorkSize in each case, even when the work pointer is null, so a short
  // buffer is not the reason for the refusal.
  EXPECT_EQ(krom_analyze(a.image ? f.data() : nullptr, a.width, a.height, a.nBg, a.nFg, a.bgOut ? bg : nullptr,
                         a.fgOut ? fg : nullptr, a.work ? work.data() : nullptr, kWorkSize),
            -1);
}

// Apart from the tested fault the arguments are usable. An output pointer is null only where at
// least one colour is asked for it: zero foreground colours with a null pointer is a valid call,
// as the tests below use it.
INSTANTIATE_TEST_SUITE_P(Cases, AnalysisArguments,
                         testing::Values(BadArgs{16, 16, 0, 0, true, true, true, true},
                                         BadArgs{16, 16, -1, -3, true, true, true, true},
                                         BadArgs{0, 16, 1, 0, true, true, true, true},
                                         BadArgs{16, 0, 1, 0, true, true, true, true},
                                         BadArgs{16, 16, 1, 0, false, true, true, true},
                                         BadArgs{16, 16, 1, 0, true, false, true, true},
                                         BadArgs{16, 16, 0, 1, true, true, false, true},
                                         BadArgs{16, 16, 1, 1, true, true, true, false}));

// The result is the colour of a quantised cluster, not the mean of the pixels: red and blue go in
// as 0 and come out as 2304, which is 9 x 256, while green keeps its 65280.
TEST(Analysis, UniformGreenGivesTheQuantisedClusterColour) {
  std::vector<pixeli> f(64, pixeli{0, 65280, 0, 0});
  std::vector<double> work = work_buffer();
  pixeli bg;
  ASSERT_EQ(krom_analyze(f.data(), 8, 8, 1, 0, &bg, nullptr, work.data(), kWorkSize), 0);
  EXPECT_EQ(bg.R, 2304);
  EXPECT_EQ(bg.G, 65280);
  EXPECT_EQ(bg.B, 2304);
}

// No channel here exceeds 255, so the picture is taken as 8-bit and the colours are returned on
// that same scale: 200 stays 200 and does not become 51200.
TEST(Analysis, EightBitPictureIsNotShifted) {
  std::vector<pixeli> f(64, pixeli{20, 200, 30, 0});
  std::vector<double> work = work_buffer();
  pixeli bg[2];
  ASSERT_EQ(krom_analyze(f.data(), 8, 8, 2, 0, bg, nullptr, work.data(), kWorkSize), 0);
  EXPECT_EQ(bg[0].R, 20);
  EXPECT_EQ(bg[0].G, 200);
  EXPECT_EQ(bg[0].B, 30);
}

// One channel of one pixel at 256 makes the whole picture 16-bit.
TEST(Analysis, SixteenBitFromAChannelOf256) {
  for (const int top : {255, 256}) {
    std::vector<pixeli> f(64, pixeli{20, 200, 30, 0});
    // The deciding value sits in the last channel of the last pixel, so a scan that stops early or
    // skips blue would miss it.
    f[63].B = static_cast<uint16_t>(top);
    std::vector<double> work = work_buffer();
    pixeli bg[2];
    ASSERT_EQ(krom_analyze(f.data(), 8, 8, 2, 0, bg, nullptr, work.data(), kWorkSize), 0);
    SCOPED_TRACE(top);
    if (top == 255) {
      EXPECT_EQ(bg[0].G, 200);
    } else {
      // Read as 16-bit, the green of 200 is nearly black.
      EXPECT_LT(bg[0].G, 256);
      // Below 256 alone would also hold for an unshifted 200; together the two checks show that
      // the picture was read on the other scale.
      EXPECT_NE(bg[0].G, 200);
    }
  }
}

TEST(Analysis, MissingSlotsRepeatTheLastFoundOrStayEmpty) {
  // One colour only: no background-like cluster and no foreground candidate.
  std::vector<pixeli> f(64, pixeli{20 << 8, 200 << 8, 30 << 8, 0});
  std::vector<double> work = work_buffer();
  pixeli bg[3];
  pixeli fg[2];
  // A non-zero fill, so the zeros expected below must have been written by the call.
  memset(fg, 0xEE, sizeof fg);
  // Finding fewer colours than asked for is still a success. Background slots are filled with
  // copies of the last one found, foreground slots with zeros.
  ASSERT_EQ(krom_analyze(f.data(), 8, 8, 3, 2, bg, fg, work.data(), kWorkSize), 0);
  EXPECT_EQ(memcmp(&bg[0], &bg[1], sizeof(pixeli)), 0);
  EXPECT_EQ(memcmp(&bg[0], &bg[2], sizeof(pixeli)), 0);
  const pixeli empty = {0, 0, 0, 0};
  EXPECT_EQ(memcmp(&fg[0], &empty, sizeof empty), 0);
  EXPECT_EQ(memcmp(&fg[1], &empty, sizeof empty), 0);
}

TEST(Analysis, BrightColourPixelsStayInsideTheHistogram) {
  // Luma 240..248 with colour: the top quantisation level.
  std::vector<pixeli> f(64, pixeli{230 << 8, 255 << 8, 200 << 8, 0});
  // 16 of the 64 pixels become red; the other 48 keep the bright colour, which is therefore the
  // larger cluster and comes out as the background.
  for (int i = 0; i < 16; ++i) f[static_cast<size_t>(i)] = pixeli{200 << 8, 40 << 8, 40 << 8, 0};
  std::vector<double> work = work_buffer();
  pixeli bg[2];
  pixeli fg[1];
  ASSERT_EQ(krom_analyze(f.data(), 8, 8, 2, 1, bg, fg, work.data(), kWorkSize), 0);
  EXPECT_NEAR(bg[0].G >> 8, 255, 1);
  EXPECT_NEAR(fg[0].R >> 8, 200, 1);
}

TEST(Analysis, GreyAndColourPixels) {
  // Y 7, U 0, V 0 after the formulas is grey; more chroma makes it a colour.
  unsigned char y[2], u[2], v[2];
  unsigned char bgr[6] = {7, 7, 7, 12, 7, 7};
  // The length is in bytes: 6 bytes are two packed pixels, giving two entries in each of y, u and
  // v.
  RGB2YUV444(bgr, y, u, v, 6);
  EXPECT_EQ(y[0], 7);
  EXPECT_EQ(u[0], 128);
  EXPECT_EQ(v[0], 128);
  // The second pixel has blue 12 against 7 for green and red, which must move U clearly off its
  // neutral 128.
  EXPECT_GT(u[1], 129);
}

TEST(Analysis, BackgroundLikeTest) {
  // Same Y as the node and 10 away in both U and V, so the first check accepts a close colour, not
  // only an equal one.
  ColorNode n{150, 40, 30, 1, 10, 0, 300, 0};
  YUVVal bg{150, 50, 40};
  RGBVal bgRgb{20, 220, 30};
  EXPECT_EQ(CheckColorIsEqual(n, bg, bgRgb, 0), 1);
  ColorNode red{80, 100, 230, 1, 10, 0, 301, 0};
  EXPECT_EQ(CheckColorIsEqual(red, bg, bgRgb, 0), 0);
  // Y, U and V equal the background's exactly and the node is still refused, so its other fields
  // decide: here the fourth value is 0 where the nodes above have 1.
  ColorNode grey{150, 50, 40, 0, 10, 0, 5, 0};
  EXPECT_EQ(CheckColorIsEqual(grey, bg, bgRgb, 0), 0);
}

TEST(Analysis, Comparators) {
  const uint8_t a[3] = {10, 20, 30};
  const uint8_t b[3] = {12, 25, 28};
  EXPECT_EQ(comparebyUV(a, b), 7);   // dU -5, dV 2: opposite signs
  EXPECT_EQ(comparebyYUV(a, b), 9);  // mixed signs
  // Each channel is 5 below a, so the differences share a sign and are summed with it: 5 + 5 + 5 =
  // 15, and -10 for U and V the other way round. With mixed signs the magnitudes are added: 2 + 5
  // + 2 = 9.
  const uint8_t c[3] = {5, 15, 25};
  EXPECT_EQ(comparebyYUV(a, c), 15);
  EXPECT_EQ(comparebyUV(c, a), -10);
  ColorNode x{0, 0, 0, 1, 5, 0, 0, -3};
  ColorNode y{0, 0, 0, 1, 9, 0, 0, 4};
  // Second minus first, 9 - 5, so sorting with it puts large counts first. Placement is first
  // minus second, -3 - 4, which sorts upwards.
  EXPECT_EQ(comparebyNodesCount(&x, &y), 4);
  EXPECT_EQ(comparebyNodesPlacement(&x, &y), -7);
}

TEST(Analysis, BackgroundClustersMergeAndSortByCount) {
  ColorNode nodes[4] = {{100, 60, 60, 1, 500, 0, 259, 0},
                        {100, 70, 60, 1, 300, 0, 260, 0},
                        {100, 200, 200, 1, 200, 0, 261, 0},
                        {100, 60, 61, 1, 20, 0, 262, 0}};
  ColorNode out[4];
  // The first two nodes merge. The fourth is one step in V from the first, yet its count of 20
  // appears neither in the 800 nor as a third result: it is left out.
  ASSERT_EQ(FoundBkColor(out, nodes, 4, 40, 51), 2);
  EXPECT_EQ(out[0].count, 800);
  EXPECT_EQ(out[0].U, 64);  // (60 x 500 + 70 x 300 + 400) / 800, rounded
  EXPECT_EQ(out[0].merge_distance, 10u);
  EXPECT_EQ(out[1].count, 200);
}

TEST(Analysis, ForegroundChoiceCopiesAndRepeatsWhenFew) {
  // The smaller count comes first, so the 50 at the front of the output shows that the choice goes
  // by count. The third slot repeats the last candidate.
  ColorNode cand[2] = {{100, 60, 200, 1, 5, 0, 259, 0}, {100, 60, 210, 1, 50, 0, 260, 0}};
  ColorNode out[3];
  int labels[4] = {259, 260, 260, 1};
  FoundFgColorN(cand, 2, out, nullptr, 3, labels, 2, 2, 10);
  EXPECT_EQ(out[0].count, 50);
  EXPECT_EQ(out[1].count, 5);
  EXPECT_EQ(out[2].count, 5);
}

}  // namespace

namespace {

TEST(StableSort, MatchesTheStandardStableSortWithManyTies) {
  kromo_test::Noise n{42};
  for (int size : {0, 1, 2, 15, 16, 17, 100, 1000, 5003}) {
    std::vector<ColorNode> a(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      // The label records the input position. It is unique, so among nodes of equal count it shows
      // whether their order was kept.
      a[static_cast<size_t>(i)] = ColorNode{0, 0, 0, 1, n.next(5), 0, static_cast<uint32_t>(i), 0};
    }
    std::vector<ColorNode> b = a;
    // Strictly greater, as a stable sort needs: equal counts compare false both ways and count as
    // ties.
    auto more = [](const ColorNode& x, const ColorNode& y) { return x.count > y.count; };
    kromo::stable_sort(a.data(), size, more);
    std::stable_sort(b.begin(), b.end(), more);
    for (int i = 0; i < size; ++i) {
      ASSERT_EQ(a[static_cast<size_t>(i)].label, b[static_cast<size_t>(i)].label) << size << " at " << i;
    }
  }
}

}  // namespace
