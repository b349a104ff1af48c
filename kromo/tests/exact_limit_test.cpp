// The library's comparisons at their exact limits, each from both sides:
// the weights' distance floor, the centre tolerance, the dominant weight of
// the plane fits, the hue window of the automatic set-up's backing and the
// distance that makes a foreground colour a near-pure blue or green backing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frames.h"
#include "internal.h"

namespace {

using namespace kromo_test;

fixcoef backing_only(float r, float g, float b) {
  fixcoef k;
  memset(&k, 0, sizeof k);
  gen_axtable();
  k.backing_color[0] = r;
  k.backing_color[1] = g;
  k.backing_color[2] = b;
  return k;
}

// A colour exactly 1.0 from the backing has weights; one a float step closer
// has none.
TEST(ExactLimits, WeightsFromADistanceOfExactlyOne) {
  int v[3];
  float w[3];
  pixeli c = {30001, 30000, 30000, 0};
  fixcoef at = backing_only(30000.0f, 30000.0f, 30000.0f);
  EXPECT_EQ(getcontrib(&c, v, w, &at), 1);
  fixcoef closer = backing_only(std::nextafter(30000.0f, 31000.0f), 30000.0f, 30000.0f);
  int untouched[3] = {-7, -7, -7};
  EXPECT_EQ(getcontrib(&c, untouched, w, &closer), -1);
  EXPECT_EQ(untouched[0], -7);
}

// Each channel strictly below the tolerance is centre; one channel at it is not.
TEST(ExactLimits, CentreStrictlyBelowTheTolerance) {
  fixcoef k = backing_only(1000.0f, 2000.0f, 3000.0f);
  k.grain_level16 = 4.0f;
  const int offsets[3][3] = {{4, 0, 0}, {0, -4, 0}, {0, 0, 4}};
  for (const auto& o : offsets) {
    pixeli at = {uint16_t(1000 + o[0]), uint16_t(2000 + o[1]), uint16_t(3000 + o[2]), 0};
    EXPECT_EQ(iscenter(&at, &k), 0) << o[0] << " " << o[1] << " " << o[2];
    pixelf atf = {1000.0f + float(o[0]), 2000.0f + float(o[1]), 3000.0f + float(o[2])};
    EXPECT_EQ(iscenter(&atf, &k), 0) << o[0] << " " << o[1] << " " << o[2];
    pixeli in = {uint16_t(1000 + o[0] * 3 / 4), uint16_t(2000 + o[1] * 3 / 4), uint16_t(3000 + o[2] * 3 / 4), 0};
    EXPECT_EQ(iscenter(&in, &k), 1);
    pixelf inf = {std::nextafter(atf.R, 1000.0f), std::nextafter(atf.G, 2000.0f), std::nextafter(atf.B, 3000.0f)};
    EXPECT_EQ(iscenter(&inf, &k), 1) << o[0] << " " << o[1] << " " << o[2];
  }
}

// A weight dominates above 0.999 compared in double precision: the float
// nearest 0.999 lies above it and dominates, the float below it does not.
// No float equals the double 0.999, so above and at it cannot differ.
struct DominantCase {
  const char* name;
  int slot;
  float weight;
  bool dominates;
};
void PrintTo(const DominantCase& c, std::ostream* os) { *os << c.name; }
const DominantCase kDominantCases[] = {
    {"first_at", 0, 0.999f, true},
    {"first_below", 0, std::nextafter(0.999f, 0.0f), false},
    {"second_at", 1, 0.999f, true},
    {"second_below", 1, std::nextafter(0.999f, 0.0f), false},
    {"third_at", 2, 0.999f, true},
    {"third_below", 2, std::nextafter(0.999f, 0.0f), false},
};

class DominantWeight : public testing::TestWithParam<DominantCase> {};

TEST_P(DominantWeight, SetsThatRadiusFromTheDistanceAlone) {
  const DominantCase& c = GetParam();
  fixcoef k = backing_only(12000.0f, 48000.0f, 15000.0f);
  makesphereshape(50000, 0, &k);
  makesphereshape(50000, 1, &k);
  makesphereshape(50000, 2, &k);
  pixeli colour = {12000, 20000, 15000, 0};  // 28000 below the backing
  int v[3] = {39, 37, 4};
  float w[3] = {0.0f, 0.0f, 0.0f};
  w[c.slot] = c.weight;
  w[(c.slot + 1) % 3] = 1.0f - c.weight;
  using Fit = int (*)(pixeli*, int*, float*, float*, fixcoef*);
  const Fit fits[2] = {swell_plane, push_plane};
  const double factors[2] = {1.01, 0.99};
  for (int f = 0; f < 2; ++f) {
    float r[3] = {50000.0f, 50000.0f, 50000.0f};
    const int result = fits[f](&colour, v, w, r, &k);
    const float dominant = static_cast<float>(28000.0f * factors[f]);
    if (c.dominates) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(r[c.slot], dominant) << "fit " << f;
      EXPECT_EQ(r[(c.slot + 1) % 3], 50000.0f) << "fit " << f;
    } else {
      EXPECT_NE(r[c.slot], dominant) << "fit " << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Library, DominantWeight, testing::ValuesIn(kDominantCases),
                         [](const testing::TestParamInfo<DominantCase>& i) { return i.param.name; });

// A picture of one colour whose cluster colour has r² + g² + b² below 0.2:
// accepted, that colour is the backing; refused, the set-up falls back to
// black. The hue must lie strictly within one sixth of blue (4) or green (2).
struct HueCase {
  const char* name;
  Rgb8 colour;
  float hueBelow;  // the cluster colour's hue lies in hueBelow - 0.1 .. hueBelow
  bool exact;      // ... and is exactly hueBelow
  bool accepted;
};
void PrintTo(const HueCase& c, std::ostream* os) { *os << c.name; }
const HueCase kHueCases[] = {
    {"cyan_one_sixth_from_both", {0, 60, 60}, 3.0f, true, false},
    {"just_green_of_cyan", {0, 60, 59}, 3.0f, false, true},
    {"just_blue_of_cyan", {0, 60, 62}, 3.1f, false, true},
    {"magenta_one_sixth_from_blue", {50, 0, 50}, 5.0f, true, false},
    {"just_blue_of_magenta", {50, 0, 52}, 5.0f, false, true},
    {"just_red_of_magenta", {55, 0, 52}, 5.1f, false, false},
};

class HueWindow : public testing::TestWithParam<HueCase> {};

TEST_P(HueWindow, BackingAcceptedOnlyStrictlyWithinOneSixth) {
  const HueCase& c = GetParam();
  std::vector<pixeli> f = make_frame(16, 16, c.colour, {}, 0);
  std::vector<double> work = work_buffer();
  pixeli cluster;
  ASSERT_EQ(krom_analyze(f.data(), 16, 16, 1, 0, &cluster, nullptr, work.data(), kWorkSize), 0);
  const kromo::Hsv hsv = kromo::hsv_of(cluster.R, cluster.G, cluster.B);
  ASSERT_GE(static_cast<double>(hsv.v), 0.15);
  ASSERT_GE(static_cast<double>(hsv.s), 0.15);
  if (c.exact) {
    ASSERT_EQ(hsv.h, c.hueBelow);
  }
  ASSERT_LE(hsv.h, c.hueBelow);
  ASSERT_GT(hsv.h, c.hueBelow - 0.1f);
  const double r = cluster.R / 65535.0, g = cluster.G / 65535.0, b = cluster.B / 65535.0;
  ASSERT_LT(r * r + g * g + b * b, 0.2);
  fixcoef k;
  memset(&k, 0, sizeof k);
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(f.data(), 16, 16, &bg, &fg, &k, 0, 0, work.data(), kWorkSize), 1);
  const pixeli want = c.accepted ? cluster : pixeli{0, 0, 0, 0};
  EXPECT_EQ(memcmp(&bg, &want, sizeof bg), 0) << bg.R << " " << bg.G << " " << bg.B << " hue " << hsv.h;
}

INSTANTIATE_TEST_SUITE_P(Library, HueWindow, testing::ValuesIn(kHueCases),
                         [](const testing::TestParamInfo<HueCase>& i) { return i.param.name; });

// A pale backing no analysis accepts (saturation below 0.15) with a subject
// whose cluster colour lies 0.64 from pure blue or green, or the nearest
// distances either side of it an 8-bit colour reaches: within 0.64 the subject
// becomes the backing, beyond it the first background colour stays.
struct NearPrimaryCase {
  const char* name;
  Rgb8 subject;
  bool towardsGreen;  // measured from green, else from blue
  float distance;     // of the cluster colour, in float as the set-up measures it
  bool taken;
};
void PrintTo(const NearPrimaryCase& c, std::ostream* os) { *os << c.name; }
const NearPrimaryCase kNearPrimaryCases[] = {
    {"blue_at_the_limit", {47, 153, 221}, false, 0.64f, true},
    {"blue_just_within", {63, 145, 213}, false, 0.63999927f, true},
    {"blue_just_beyond", {81, 139, 225}, false, 0.640000343f, false},
    {"green_at_the_limit", {47, 221, 153}, true, 0.64f, true},
    {"green_just_within", {63, 213, 145}, true, 0.63999927f, true},
    {"green_just_beyond", {81, 225, 139}, true, 0.640000343f, false},
};

float unit(uint16_t v) { return static_cast<float>(v) / 65535.0f; }

class NearPrimary : public testing::TestWithParam<NearPrimaryCase> {};

TEST_P(NearPrimary, SubjectBecomesTheBackingWithinTheLimit) {
  const NearPrimaryCase& c = GetParam();
  const Rgb8 pale = {140, 120, 120};
  std::vector<pixeli> f = make_frame(64, 64, pale, {{16, 16, 48, 48, c.subject}}, 0);
  std::vector<double> work = work_buffer();
  pixeli bgs[5];
  pixeli cluster;
  ASSERT_EQ(krom_analyze(f.data(), 64, 64, 5, 1, bgs, &cluster, work.data(), kWorkSize), 0);
  const pixeli subject = {static_cast<uint16_t>(c.subject.r << 8), static_cast<uint16_t>(c.subject.g << 8),
                          static_cast<uint16_t>(c.subject.b << 8), 0};
  ASSERT_EQ(memcmp(&cluster, &subject, sizeof cluster), 0) << cluster.R << " " << cluster.G << " " << cluster.B;
  const float r = unit(cluster.R);
  const float g = c.towardsGreen ? unit(cluster.B) : unit(cluster.G);
  const float rest = 1.0f - (c.towardsGreen ? unit(cluster.G) : unit(cluster.B));
  ASSERT_EQ(std::sqrt(r * r + g * g + rest * rest), c.distance);
  fixcoef k;
  memset(&k, 0, sizeof k);
  pixeli bg;
  pixeli fg;
  ASSERT_EQ(autocompute_pixel(f.data(), 64, 64, &bg, &fg, &k, 0, 0, work.data(), kWorkSize), 1);
  EXPECT_EQ(memcmp(&fg, &subject, sizeof fg), 0);
  const pixeli want = c.taken ? subject : bgs[0];
  EXPECT_EQ(memcmp(&bg, &want, sizeof bg), 0) << bg.R << " " << bg.G << " " << bg.B;
  EXPECT_EQ(bgs[0].R, pale.r << 8);
}

INSTANTIATE_TEST_SUITE_P(Library, NearPrimary, testing::ValuesIn(kNearPrimaryCases),
                         [](const testing::TestParamInfo<NearPrimaryCase>& i) { return i.param.name; });

}  // namespace
