// Shape editing: nudges, plane fits, the median pre-pass and the
// differential checks between region, list and median operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frames.h"
#include "internal.h"
#include "keying.h"

namespace {

using namespace kromo_test;

// Two fixtures feed the tests. The nudge and plane-fit tests start from three concentric spheres
// around kBacking and call the shape functions directly on a fixcoef, while the later ones start
// from a PBSetup with a picked backing and go through its P_Op_ methods. The differential tests
// run two equal setups down different paths, one through the library's own averaging or median
// pass and one on samples reduced by the test, and then compare raw bytes. Both setups must
// therefore be prepared identically, and seeded noise keeps the lists repeatable.
constexpr pixeli kBacking = {12000, 48000, 15000, 0};

// Builds a shape set whose radii are the same in each direction, with slot 0 as inner, 1 as mid
// and 2 as outer. The memset comes first because tests compare whole structures with memcmp,
// padding included. Radii are cut to whole numbers on the way in.
fixcoef sphere_setup(float inner, float mid, float outer) {
  fixcoef k;
  memset(&k, 0, sizeof k);
  gen_axtable();
  k.backing_color[0] = kBacking.R;
  k.backing_color[1] = kBacking.G;
  k.backing_color[2] = kBacking.B;
  makesphereshape(static_cast<int>(inner), 0, &k);
  makesphereshape(static_cast<int>(mid), 1, &k);
  makesphereshape(static_cast<int>(outer), 2, &k);
  return k;
}

// The colour at distance `dist` along the sum of two directions.
pixeli between(int a, int b, float dist) {
  // Adding the two directions and dividing by the length of the sum gives a line halfway between
  // them, so for two corners of one face both weights come out near 0.5. Opposite directions would
  // give length 0 and a division by zero. The channels are rounded and then narrowed to 16 bits,
  // so a distance that takes a channel outside 0..65535 would wrap.
  const kromo::Vec3 da = kromo::direction_of(a);
  const kromo::Vec3 db = kromo::direction_of(b);
  const kromo::Vec3 s = {da.x + db.x, da.y + db.y, da.z + db.z};
  const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  return {static_cast<uint16_t>(std::lround(kBacking.R + s.x / len * dist)),
          static_cast<uint16_t>(std::lround(kBacking.G + s.y / len * dist)),
          static_cast<uint16_t>(std::lround(kBacking.B + s.z / len * dist)), 0};
}

TEST(Nudges, MultiplyTheFaceRadiiByTheWeightedFactor) {
  fixcoef k = sphere_setup(10000, 20000, 30000);
  pixeli c = between(39, 37, 8000);
  int v[3];
  float w[3];
  // Face and weights are read before the nudge, so that the expected radii can be worked out
  // independently of ldnt_in.
  ASSERT_EQ(getcontrib(&c, v, w, &k), 1);
  ldnt_in(c, &k);
  int halves = 0;
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(k.inner_radius[v[j]], 10000.0f * (1.0f + -0.0654f * w[j]));
    // Halfway between two corners the weights are about 0.5, 0.5 and 0, so two radii become 10000
    // * (1 - 0.0654 * 0.5) = 9673 and the third stays near 10000. The tolerance of 1 is there
    // because the colour was rounded to whole channel values, which moves the weights slightly.
    if (std::fabs(w[j] - 0.5f) < 1e-3f) {
      ++halves;
      EXPECT_NEAR(k.inner_radius[v[j]], 9673.0f, 1.0f);
    } else {
      EXPECT_NEAR(k.inner_radius[v[j]], 10000.0f, 1.0f);
    }
  }
  EXPECT_EQ(halves, 2);
  // A direction outside the face must keep its radius to the bit.
  EXPECT_EQ(k.inner_radius[5], 10000.0f);
  pixeli down = {kBacking.R, 20000, kBacking.B, 0};  // pure negative G: weights (0, 0, 1) at direction 4
  ljut_out(down, &k);
  EXPECT_EQ(k.outer_radius[4], 30000.0f * 1.07f);
  EXPECT_EQ(k.outer_radius[39], 30000.0f);
  const fixcoef before = k;
  // A colour equal to the backing has no direction and so no weights; the nudge must then leave
  // every byte alone.
  pixeli centre = kBacking;
  ljut_mid(centre, &k);
  EXPECT_EQ(memcmp(&before, &k, sizeof k), 0);
}

TEST(PlaneFits, GrowingPutsTheSampleOnTheFacePlane) {
  fixcoef k = sphere_setup(2000, 20000, 30000);
  pixeli c = between(39, 4, 9000);
  // A ratio above 1 means the sample lies beyond the inner face plane. Without this the fit would
  // have nothing to do and the test would prove little.
  ASSERT_GT(plane_ratio(k, c, k.inner_radius), 1.5);
  jut_in(&c, 1, 1, &k);
  // 18 halvings of the growth factor: within a thousandth of the plane.
  EXPECT_NEAR(plane_ratio(k, c, k.inner_radius), 1.0, 1e-3);
  // Growing may raise radii but must not lower one, on the face or elsewhere.
  for (int i = 0; i < kKromoDirections; ++i) EXPECT_GE(k.inner_radius[i], 2000.0f);
}

TEST(PlaneFits, ShrinkingPutsTheSampleOnTheFacePlane) {
  fixcoef k = sphere_setup(1000, 20000, 30000);
  pixeli c = between(51, 53, 12000);
  // The reverse start: at 12000 the sample lies well inside the outer shape of 30000, so the plane
  // has to come in to meet it.
  ASSERT_LT(plane_ratio(k, c, k.outer_radius), 0.9);
  dnt_out(&c, 1, 1, &k);
  // 21 halvings of the divisor: within a hundredth of the plane.
  EXPECT_NEAR(plane_ratio(k, c, k.outer_radius), 1.0, 1e-2);
  for (int i = 0; i < kKromoDirections; ++i) EXPECT_LE(k.outer_radius[i], 30000.0f);
}

// jut_in only has work for samples beyond the inner plane, dnt_out only for samples inside the
// outer one. At 3000 against 5000 and at 40000 against 30000 both are already satisfied.
TEST(PlaneFits, SamplesOnTheWantedSideChangeNothing) {
  fixcoef k = sphere_setup(5000, 20000, 30000);
  const fixcoef before = k;
  pixeli inside = between(39, 4, 3000);
  pixeli outside = between(39, 4, 40000);
  jut_in(&inside, 1, 1, &k);
  dnt_out(&outside, 1, 1, &k);
  EXPECT_EQ(memcmp(&before, &k, sizeof k), 0);
}

TEST(PlaneFits, DominantWeightSetsTheRadiusFromTheDistance) {
  fixcoef k = sphere_setup(50000, 50000, 50000);
  pixeli c = {kBacking.R, 20000, kBacking.B, 0};
  // Face and weights are made up by hand rather than taken from getcontrib, to bring one weight
  // over the dominance limit.
  int v[3] = {39, 37, 4};
  float w[3] = {0.9995f, 0.0005f, 0.0f};
  float r[3] = {50000.0f, 50000.0f, 50000.0f};
  ASSERT_EQ(swell_plane(&c, v, w, r, &k), 1);
  // The sample is 48000 - 20000 = 28000 from the backing, so swelling sets 28280, just beyond it,
  // and pushing sets 27720, just short of it. The product is formed in double and then narrowed,
  // as an exact comparison needs. The other radii keep their 50000.
  EXPECT_EQ(r[0], static_cast<float>(28000.0f * 1.01));
  EXPECT_EQ(r[1], 50000.0f);
  float p[3] = {50000.0f, 50000.0f, 50000.0f};
  ASSERT_EQ(push_plane(&c, v, w, p, &k), 1);
  EXPECT_EQ(p[0], static_cast<float>(28000.0f * 0.99));
}

// Each channel moves by a tenth of its difference from the backing: 25000 against 20000 gives
// 25500, and 30000 against 40000 gives 29000. The operation rewrites the caller's list, which is
// why the results are read from there.
TEST(SpillSponge, PushesTheListTenPercentAway) {
  PBSetup s;
  const pixeli backing = {20000, 40000, 30000, 0};
  s.P_Op_Select_BG_Color(&backing, 1, 1);
  std::vector<pixeli> list = {{25000, 30000, 30000, 0}, {10000, 65000, 0, 0}, {20000, 40000, 30010, 0}};
  ASSERT_EQ(s.P_Op_Spill_Sponge(list.data(), 3, 1), 0);
  EXPECT_EQ(list[0].R, 25500);
  EXPECT_EQ(list[0].G, 29000);
  EXPECT_EQ(list[0].B, 30000);
  EXPECT_EQ(list[1].R, 9000);
  EXPECT_EQ(list[1].G, 65535);  // 67500 clamped
  EXPECT_EQ(list[1].B, 0);      // -3000 clamped
  EXPECT_EQ(list[2].B, 30011);
}

TEST(Median, PicksTheMedianLumaAndStoresEachLuma) {
  pixeli nine[9];
  for (int i = 0; i < 9; ++i) nine[i] = pixeli{static_cast<uint16_t>((8 - i) * 1000), 0, 0, 0};
  pixeli out;
  eval_median_pixel(&out, nine);
  EXPECT_EQ(out.R, 4000);
  EXPECT_EQ(out.spare, static_cast<uint16_t>(4000 * 0.299));
  float f[9][4];
  for (int i = 0; i < 9; ++i) {
    // Multiplying by 5 modulo 9 visits 0 to 8 once each in mixed order (0, 5, 1, 6, ...), so the
    // median is 4.
    f[i][0] = static_cast<float>((i * 5) % 9);
    f[i][1] = f[i][2] = 0.0f;
  }
  float fo[4];
  eval_median_pixelf(fo, f);
  EXPECT_EQ(fo[0], 4.0f);
  EXPECT_EQ(fo[3], static_cast<float>(4.0 * 0.299));
}

// A colour of the given luma whose red channel tells it apart from the
// other colours of that luma.
pixeli colour_of_luma(uint16_t luma, int tag) {
  const uint16_t r = static_cast<uint16_t>(tag * 10);
  // One step of green adds 0.5864 to the luma, less than 1, so the truncated value cannot skip a
  // whole number and the upward search finds any luma between red's own share and the top of the
  // green range. Blue stays 0.
  for (uint32_t g = 0; g <= 65535; ++g) {
    const pixeli p{r, static_cast<uint16_t>(g), 0, 0};
    if (static_cast<int64_t>(r * 0.299 + g * 0.5864) == luma) return p;
  }
  // ADD_FAILURE records the failure without leaving the function, so a black pixel is returned and
  // the test runs on.
  ADD_FAILURE() << "no colour of luma " << luma << " with red " << r;
  return {};
}

// Equal lumas are ordered by position: the result is the pixel that is
// middle in (luma, position) order.
struct TieCase {
  const char* name;
  int rank[9];  // luma rank of each position
  int winner;   // position of the result
};

void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class MedianTies : public testing::TestWithParam<TieCase> {};

TEST_P(MedianTies, TheMiddleInLumaThenPositionOrderWins) {
  const TieCase& c = GetParam();
  pixeli nine[9];
  for (int i = 0; i < 9; ++i) nine[i] = colour_of_luma(static_cast<uint16_t>(5000 + 1000 * c.rank[i]), i);
  // The winner must come back as a whole pixel, with its truncated luma in the spare word; the red
  // tag alone would not show a mix of two inputs.
  pixeli expected = nine[c.winner];
  expected.spare = static_cast<uint16_t>(5000 + 1000 * c.rank[c.winner]);
  pixeli out;
  eval_median_pixel(&out, nine);
  EXPECT_EQ(out.R, expected.R) << "position " << out.R / 10 << " won";
  EXPECT_EQ(memcmp(&out, &expected, sizeof out), 0);
}

// The winner is the fifth in order. In ThreeLevelsOfThree the low lumas sit at positions 1, 3 and
// 6 and the middle ones at 2, 5 and 8, so the order runs 1, 3, 6, 2, 5 and position 5 wins.
const TieCase kTies[] = {
    {"AllEqual", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 4},
    {"ThreeLevelsOfThree", {2, 0, 1, 0, 2, 1, 0, 2, 1}, 5},
    {"FourLowThenTheFirstOfTheMiddle", {1, 1, 1, 1, 0, 0, 0, 0, 2}, 0},
    {"FiveEqualAtTheTopTakeTheirFirst", {0, 1, 0, 1, 0, 1, 1, 0, 1}, 1},
    {"FiveEqualAtTheBottomTakeTheirLast", {1, 0, 0, 1, 0, 1, 0, 0, 1}, 7},
};
INSTANTIATE_TEST_SUITE_P(Cases, MedianTies, testing::ValuesIn(kTies),
                         [](const testing::TestParamInfo<TieCase>& c) { return c.param.name; });

// Distinct lumas in every order: the result is the whole pixel of median
// luma, its luma in the spare word.
TEST(Median, NetworkFindsTheMedianOfEveryPermutation) {
  // The array must start sorted, since next_permutation stops after the last order; from here it
  // runs through all 362880.
  int perm[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const pixeli median{4007, 4, 40, static_cast<uint16_t>(4007 * 0.299 + 4 * 0.5864 + 40 * 0.1146)};
  do {
    pixeli nine[9];
    for (int i = 0; i < 9; ++i)
      nine[i] = pixeli{static_cast<uint16_t>(perm[i] * 1000 + 7), static_cast<uint16_t>(perm[i]),
                       static_cast<uint16_t>(perm[i] * 10), 0};
    pixeli out;
    eval_median_pixel(&out, nine);
    ASSERT_EQ(memcmp(&out, &median, sizeof out), 0) << "order " << perm[0] << perm[1] << perm[2] << perm[3]
                                                    << perm[4] << perm[5] << perm[6] << perm[7] << perm[8];
  } while (std::next_permutation(perm, perm + 9));
}

PBSetup noisy_setup() {
  PBSetup s;
  const pixeli backing = {10000, 50000, 12000, 0};
  s.P_Op_Select_BG_Color(&backing, 1, 1);
  return s;
}

// The same seed gives the same list. The draws sit in a braced list, which C++ evaluates left to
// right, so red, green and blue take theirs in a fixed order.
std::vector<pixeli> noisy_list(int n, uint32_t seed, int centreR, int centreG) {
  std::vector<pixeli> l(static_cast<size_t>(n));
  Noise rnd{seed};
  for (pixeli& p : l) {
    p = pixeli{static_cast<uint16_t>(centreR + rnd.next(3000)), static_cast<uint16_t>(centreG + rnd.next(3000)),
               static_cast<uint16_t>(14000 + rnd.next(3000)), 0};
  }
  return l;
}

// Three shapes: 3 x 3, which is filtered; 2 x 50, too narrow; and 101 x 100, whose 10100 samples
// are over the limit. In the last two the flag must make no difference.
TEST(Median, GatingBySizeAndFlag) {
  for (int dims : {0, 1, 2}) {
    const int w = dims == 0 ? 3 : (dims == 1 ? 2 : 101);
    const int h = dims == 0 ? 3 : (dims == 1 ? 50 : 100);
    const std::vector<pixeli> list = noisy_list(w * h, 5, 14000, 44000);
    PBSetup flagged = noisy_setup();
    PBSetup plain = noisy_setup();
    flagged.P_Param_Median_Sampling(1);
    std::vector<pixeli> a = list;
    std::vector<pixeli> b = list;
    flagged.P_Op_Clean_BG_Noise(a.data(), w, h);
    if (dims == 0) {
      // The one median of the 3 x 3 list, as a list of one without the flag.
      pixeli nine[9];
      memcpy(nine, list.data(), sizeof nine);
      pixeli m;
      eval_median_pixel(&m, nine);
      plain.P_Op_Clean_BG_Noise(&m, 1, 1);
      EXPECT_EQ(memcmp(kromo::median_buffer(), &m, sizeof m), 0);
    } else {
      plain.P_Op_Clean_BG_Noise(b.data(), w, h);
    }
    // The length covers three arrays counted from inner_radius, so what is compared depends on the
    // field order in fixcoef.
    EXPECT_EQ(memcmp(flagged.coef.inner_radius, plain.coef.inner_radius, 3 * sizeof plain.coef.inner_radius), 0)
        << w << "x" << h;
  }
}

// The medians of every interior position, row by row.
std::vector<pixeli> medians_of(const std::vector<pixeli>& list, int w, int h) {
  // Border positions have no full neighbourhood and are left out: 6 x 5 gives 4 * 3 = 12 medians,
  // and a side below 3 gives none. The window is filled row by row because position decides
  // between equal lumas.
  std::vector<pixeli> medians;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      pixeli nine[9];
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) nine[n++] = list[static_cast<size_t>((y + dy) * w + x + dx)];
      }
      eval_median_pixel(&medians.emplace_back(), nine);
    }
  }
  return medians;
}

struct MedianGate {
  int width;
  int height;
  bool median;  // the pre-pass runs
};
std::ostream& operator<<(std::ostream& out, const MedianGate& gate) {
  return out << gate.width << "x" << gate.height;
}

class MedianPrePass : public testing::TestWithParam<MedianGate> {};

// 100 x 100 is exactly 10000 samples and still filtered, 73 x 137 is 10001 and not. 10000 x 1 is
// within the count but has only one row.
TEST_P(MedianPrePass, RunsForListsOfThreeByThreeUpToTenThousandSamples) {
  const MedianGate& gate = GetParam();
  const std::vector<pixeli> list = noisy_list(gate.width * gate.height, 9, 14000, 44000);
  PBSetup flagged = noisy_setup();
  flagged.P_Param_Median_Sampling(1);
  std::vector<pixeli> a = list;
  flagged.P_Op_Clean_BG_Noise(a.data(), gate.width, gate.height);
  std::vector<pixeli> samples = gate.median ? medians_of(list, gate.width, gate.height) : list;
  PBSetup plain = noisy_setup();
  // The setup without the flag receives its samples as a single row.
  plain.P_Op_Clean_BG_Noise(samples.data(), static_cast<int>(samples.size()), 1);
  EXPECT_EQ(memcmp(flagged.coef.inner_radius, plain.coef.inner_radius, 3 * sizeof plain.coef.inner_radius), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MedianPrePass,
                         testing::Values(MedianGate{3, 3, true}, MedianGate{2, 3, false}, MedianGate{3, 2, false},
                                         MedianGate{100, 100, true}, MedianGate{73, 137, false},
                                         MedianGate{10000, 1, false}));

// Region operation against the same operation on a 1 x 1 list of the truncated average.
// An operation of the setup under test, by its name.
template <class Op>
struct NamedOp {
  // The name labels the case in test output, where a pointer to member would print as bytes.
  const char* name;
  Op op;
};
template <class Op>
void PrintTo(const NamedOp<Op>& c, std::ostream* os) {
  *os << c.name;
}

using RegionOp = int (PBSetup::*)(const pixeli*, int, int);
using RegionCase = NamedOp<RegionOp>;
class RegionDifferential : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionDifferential, EqualsTheOperationOnTheTruncatedAverage) {
  const std::vector<pixeli> region = noisy_list(7 * 5, 11, 22000, 38000);
  // Sums are kept in double, which holds 35 sixteen-bit values exactly; the cast then drops the
  // fraction.
  double sum[3] = {0, 0, 0};
  for (const pixeli& p : region) {
    sum[0] += p.R;
    sum[1] += p.G;
    sum[2] += p.B;
  }
  const pixeli avg = {static_cast<uint16_t>(sum[0] / 35), static_cast<uint16_t>(sum[1] / 35),
                      static_cast<uint16_t>(sum[2] / 35), 0};
  PBSetup a = noisy_setup();
  PBSetup b = noisy_setup();
  (a.*GetParam().op)(region.data(), 7, 5);
  (b.*GetParam().op)(&avg, 1, 1);
  // The whole setup is compared, not just coef, so state kept outside the coefficients has to
  // agree too.
  EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, RegionDifferential,
                         testing::Values(RegionCase{"SpillMinus", &PBSetup::P_Op_Spill_Minus},
                                         RegionCase{"SpillPlus", &PBSetup::P_Op_Spill_Plus},
                                         RegionCase{"MatteMinus", &PBSetup::P_Op_Matte_Minus},
                                         RegionCase{"MattePlus", &PBSetup::P_Op_Matte_Plus},
                                         RegionCase{"DetailMinus", &PBSetup::P_Op_Detail_Minus},
                                         RegionCase{"DetailPlus", &PBSetup::P_Op_Detail_Plus},
                                         RegionCase{"SelectBGColor", &PBSetup::P_Op_Select_BG_Color},
                                         RegionCase{"FineTuning", &PBSetup::P_Op_Fine_Tuning}),
                         [](const auto& p) { return std::string(p.param.name); });

// The mean of 0, 1, 1, 1 is 0.75, which truncates to 0 where rounding would give 1.
TEST(RegionAverage, TruncatesTheMean) {
  const pixeli px[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  PBSetup s;
  s.P_Op_Fine_Tuning(px, 2, 2);
  EXPECT_EQ(s.fine_tune_color[0], 0);
}

// Median-flagged list operations against the plain operation on the medians.
using ListOp = int (PBSetup::*)(pixeli*, int, int);
using ListCase = NamedOp<ListOp>;
class MedianDifferential : public testing::TestWithParam<ListCase> {};

TEST_P(MedianDifferential, EqualsThePlainOperationOnTheMedians) {
  const std::vector<pixeli> list = noisy_list(6 * 5, 3, 30000, 30000);
  std::vector<pixeli> medians = medians_of(list, 6, 5);
  PBSetup a = noisy_setup();
  PBSetup b = noisy_setup();
  a.P_Param_Median_Sampling(1);
  // List operations may rewrite their input, so the flagged setup works on a copy.
  std::vector<pixeli> la = list;
  (a.*GetParam().op)(la.data(), 6, 5);
  (b.*GetParam().op)(medians.data(), static_cast<int>(medians.size()), 1);
  // Set only after the operation, so that b has worked without the pre-pass but carries the same
  // flag as a when the bytes are compared.
  b.P_Param_Median_Sampling(1);
  EXPECT_EQ(memcmp(&a.coef, &b.coef, sizeof a.coef), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, MedianDifferential,
                         testing::Values(ListCase{"CleanBGNoise", &PBSetup::P_Op_Clean_BG_Noise},
                                         ListCase{"CleanFGNoise", &PBSetup::P_Op_Clean_FG_Noise},
                                         ListCase{"SpillSponge", &PBSetup::P_Op_Spill_Sponge},
                                         ListCase{"MatteSponge", &PBSetup::P_Op_Matte_Sponge},
                                         ListCase{"MakeFGTrans", &PBSetup::P_Op_Make_FG_Trans},
                                         ListCase{"RestoreDetail", &PBSetup::P_Op_Restore_Detail}),
                         [](const auto& p) { return std::string(p.param.name); });

// The operations are stacked on one setup on purpose: each starts from the shapes the previous one
// left, and inner <= mid <= outer must still hold in every direction at the end.
TEST(ListOperations, KeepTheShapeOrder) {
  PBSetup s = noisy_setup();
  std::vector<pixeli> l = noisy_list(400, 21, 20000, 35000);
  s.P_Op_Make_FG_Trans(l.data(), 20, 20);
  s.P_Op_Clean_BG_Noise(l.data(), 20, 20);
  std::vector<pixeli> red = noisy_list(400, 22, 50000, 10000);
  s.P_Op_Clean_FG_Noise(red.data(), 20, 20);
  s.P_Op_Matte_Sponge(red.data(), 20, 20);
  for (int i = 0; i < kKromoDirections; ++i) {
    EXPECT_LE(s.coef.inner_radius[i], s.coef.mid_radius[i]);
    EXPECT_LE(s.coef.mid_radius[i], s.coef.outer_radius[i]);
  }
  // Checked against the list as the operations left it, after the matte sponge has run last.
  for (const pixeli& p : red) EXPECT_TRUE(keyed_as_foreground(&s.coef, p));
}

}  // namespace
