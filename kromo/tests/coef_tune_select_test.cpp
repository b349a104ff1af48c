// Translation to keyer coefficients, fine tuning and backing colour selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "internal.h"
#include "keying.h"

namespace {

using kromo_test::keyed_as_foreground;
using kromo_test::side_of;

// Radii that were never set are raised to the 4096 minimum, so the three shapes coincide. Their
// planes must then match bit for bit, which is why memcmp is used rather than a tolerance.
TEST(Translation, FreshSetupGetsTheFloorAndEqualPlaneSets) {
  auto s = std::make_unique<PBSetup>();
  s->P_Solid_Backing_Color(20000.0f, 40000.0f, 10000.0f);
  EXPECT_EQ(s->P_Op_Translate_Begin(), 0);
  for (int i = 0; i < kKromoDirections; ++i) {
    EXPECT_EQ(s->coef.inner_radius[i], 4096.0f);
    EXPECT_EQ(s->coef.mid_radius[i], 4096.0f);
    EXPECT_EQ(s->coef.outer_radius[i], 4096.0f);
  }
  const fixcoef& k = s->coef;
  EXPECT_EQ(memcmp(k.inner_plane, k.mid_plane, sizeof k.mid_plane), 0);
  EXPECT_EQ(memcmp(k.outer_plane, k.mid_plane, sizeof k.mid_plane), 0);
  // Directions 39, 37 and 4 are the corners of face 0. A corner point is the backing colour plus
  // 4096 times the unit direction, and all three must satisfy the face's plane equation.
  const int v[3] = {39, 37, 4};
  const float* n = k.inner_plane[0];
  for (int j : v) {
    const kromo::Vec3 d = kromo::direction_of(j);
    const double p[3] = {20000.0 + 4096.0 * d.x, 40000.0 + 4096.0 * d.y, 10000.0 + 4096.0 * d.z};
    const double value = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + n[3];
    // Dividing by the plane's constant term makes the tolerance relative, so the check does not
    // depend on how long the stored normal is.
    EXPECT_NEAR(value / std::fabs(n[3]), 0.0, 1e-5);
  }
  for (int f = 0; f < kKromoFaces; ++f) {
    // The sign convention that the side tests rely on: the offset is negative and the plane value
    // is positive at the backing colour, so the backing lies on the positive side of every outer
    // face.
    EXPECT_LT(k.outer_offset[f], 0.0f) << f;
    const float atBacking = (k.outer_plane[f][0] * 20000.0f + k.outer_plane[f][1] * 40000.0f) +
                            k.outer_plane[f][2] * 10000.0f + k.outer_plane[f][3];
    EXPECT_GT(atBacking, 0.0f) << f;
  }
  EXPECT_EQ(k.backing_copy[1], 40000.0f);
  EXPECT_EQ(k.coef_state, 0);
  EXPECT_EQ(s->P_Op_Translate_Finish(), 0);
}

TEST(Translation, RatioIsOneOnThePlane) {
  PBSetup s;
  const pixeli backing = {12000, 50000, 14000, 0};
  s.P_Op_Select_BG_Color(&backing, 1, 1);
  s.P_Op_Translate_Begin();
  const fixcoef& k = s.coef;
  // The outer shape point of direction 39 lies on face 0's outer plane.
  const kromo::Vec3 d = kromo::direction_of(39);
  const float r = k.outer_radius[39];
  const float c[3] = {12000.0f + r * d.x, 50000.0f + r * d.y, 14000.0f + r * d.z};
  // The dot product is taken in double so that the test's own rounding adds little to the error.
  // Subtracting outer_normal_dot and dividing by the offset gives the plane ratio, which is 1 for
  // a point on the plane.
  const double nc = double(k.outer_plane[0][0]) * c[0] + double(k.outer_plane[0][1]) * c[1] +
                    double(k.outer_plane[0][2]) * c[2];
  EXPECT_NEAR((nc - k.outer_normal_dot[0]) / k.outer_offset[0], 1.0, 1e-3);
}

TEST(Translation, FloorKeepsLargerRadii) {
  PBSetup s;
  // Just under the minimum of 4096, so this radius is raised, while the 5000 beside it must come
  // through unchanged. The limit applies to single radii, not to a whole shape.
  s.coef.inner_radius[3] = 4095.9f;
  s.coef.mid_radius[3] = 5000.0f;
  s.coef.outer_radius[3] = 5000.0f;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(s.coef.inner_radius[3], 4096.0f);
  EXPECT_EQ(s.coef.mid_radius[3], 5000.0f);
}

TEST(Translation, VariantsTakeThePlanesFromTheMiddleShape) {
  PBSetup s;
  s.P_Solid_Backing_Color(30000.0f, 30000.0f, 30000.0f);
  // Radii that differ between shapes and directions give different plane sets, so equality below
  // can come only from the flags.
  for (int i = 0; i < kKromoDirections; ++i) {
    s.coef.inner_radius[i] = 5000.0f + static_cast<float>(i);
    s.coef.mid_radius[i] = 9000.0f + static_cast<float>(i);
    s.coef.outer_radius[i] = 15000.0f;
  }
  // Bit 0x100 makes the outer planes and offsets copies of the middle ones and leaves the inner
  // set with its own values.
  s.coef.flags |= 0x100;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(memcmp(s.coef.outer_plane, s.coef.mid_plane, sizeof s.coef.mid_plane), 0);
  EXPECT_EQ(memcmp(s.coef.outer_offset, s.coef.mid_offset, sizeof s.coef.mid_offset), 0);
  EXPECT_NE(memcmp(s.coef.inner_plane, s.coef.mid_plane, sizeof s.coef.mid_plane), 0);
  // Bit 0x80 is added while 0x100 is still set. The inner set now follows the middle shape as
  // well, including its normal dots.
  s.coef.flags |= 0x80;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(memcmp(s.coef.inner_plane, s.coef.mid_plane, sizeof s.coef.mid_plane), 0);
  EXPECT_EQ(memcmp(s.coef.inner_normal_dot, s.coef.mid_normal_dot, sizeof s.coef.mid_normal_dot), 0);
  EXPECT_EQ(memcmp(s.coef.outer_plane, s.coef.mid_plane, sizeof s.coef.mid_plane), 0);
}

// One grain setting with the levels expected from it. The integer levels are the float levels with
// the fraction cut off, so 32768.5 becomes 32768.
struct GrainCase {
  int type;
  float amount;
  float level16;
  int level16Int;
  float level8;
  int level8Int;
};
// GoogleTest finds this overload by argument lookup and uses it to describe the parameter in place
// of a byte dump.
void PrintTo(const GrainCase& c, std::ostream* os) { *os << "type " << c.type << " amount " << c.amount; }

class Grain : public testing::TestWithParam<GrainCase> {};

TEST_P(Grain, LevelsFollowTypeAndAmount) {
  const GrainCase c = GetParam();
  PBSetup s;
  s.P_Grain_Type(c.type);
  s.P_Grain_Amount(c.amount);
  // A non-zero marker, so that the zero expected afterwards proves that translation writes this
  // field.
  s.coef.reserved10584[0] = 9.0f;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(s.coef.grain_level16, c.level16);
  EXPECT_EQ(s.coef.grain_level16_int, c.level16Int);
  EXPECT_EQ(s.coef.grain_level8, c.level8);
  EXPECT_EQ(s.coef.grain_level8_int, c.level8Int);
  EXPECT_EQ(s.coef.reserved10584[0], 0.0f);
}

// For types 1 and 2 the levels are 1 + amount * 65535 and 1 + amount * 255: amount 0.5 gives
// 32768.5 and 128.5, amount 1 gives 65536 and 256. Type 0 stays at 1 whatever the amount, and
// amount 0 gives 1 as well.
INSTANTIATE_TEST_SUITE_P(Cases, Grain,
                         testing::Values(GrainCase{2, 0.5f, 32768.5f, 32768, 128.5f, 128},
                                         GrainCase{0, 0.5f, 1.0f, 1, 1.0f, 1},
                                         GrainCase{1, 1.0f, 65536.0f, 65536, 256.0f, 256},
                                         GrainCase{3, 0.0f, 1.0f, 1, 1.0f, 1}));

// A record written whole by the engine may carry any grain amount; the
// integer levels saturate instead of wrapping.
TEST(Translation, OutOfRangeGrainLevelsSaturate) {
  PBSetup s;
  s.P_Grain_Type(1);
  // Written straight into the record, not through P_Grain_Amount. The 16-bit level is about
  // 6.6e10, beyond int32_t, while the 8-bit level of about 2.55e8 still fits and is merely
  // truncated.
  s.coef.grain_amount = 1.0e6f;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(s.coef.grain_level16_int, INT32_MAX);
  EXPECT_EQ(s.coef.grain_level8_int, static_cast<int32_t>(s.coef.grain_level8));
  s.coef.grain_amount = -1.0e6f;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(s.coef.grain_level16_int, INT32_MIN);
  // NaN has no integer value and converting it directly is undefined in C++, so both integer
  // levels are expected to be 0.
  s.coef.grain_amount = NAN;
  s.P_Op_Translate_Begin();
  EXPECT_EQ(s.coef.grain_level16_int, 0);
  EXPECT_EQ(s.coef.grain_level8_int, 0);
}

// Fine tuning

class FineTuning : public testing::Test {
 protected:
  void SetUp() override {
    // The registered tuning axis is kept outside PBSetup, so a new object alone would still see
    // the registration of an earlier test.
    kromo::forget_tune_memory();
    s = std::make_unique<PBSetup>();
    s->P_Solid_Backing_Color(30000.0f, 30000.0f, 30000.0f);
    for (int i = 0; i < kKromoDirections; ++i) {
      s->coef.inner_radius[i] = 20000.0f;
      s->coef.mid_radius[i] = 25000.0f;
      s->coef.outer_radius[i] = 30000.0f;
    }
  }
  std::unique_ptr<PBSetup> s;
};

TEST_F(FineTuning, SliderBeforeAnyRegistrationDoesNothing) {
  const PBSetup before = *s;
  s->P_Fine_Tuning_Small_poly_Detail(0.0f);
  s->P_Fine_Tuning_Med_poly_Trans(1.0f);
  s->P_Fine_Tuning_Large_poly_Spill(0.2f);
  EXPECT_EQ(memcmp(&before, s.get(), sizeof before), 0);
}

TEST_F(FineTuning, SingleVertexColourMovesOneRadius) {
  // The pick differs from the backing in G alone, so its whole weight falls on direction 4 and the
  // other radii must stay put.
  const pixeli down = {30000, 10000, 30000, 0};  // weights (0, 0, 1) at direction 4
  ASSERT_EQ(s->P_Op_Fine_Tuning(&down, 1, 1), 0);
  EXPECT_EQ(s->fine_tune_color[1], 10000);
  s->P_Fine_Tuning_Med_poly_Trans(1.0f);
  // The slider adds (2x - 1) * 65535 * weight to the radius held at registration. Position 1 gives
  // 25000 + 65535, and the outer radius of 30000 is pushed up to the same value so that it is not
  // below the middle one.
  EXPECT_EQ(s->coef.mid_radius[4], 25000.0f + 65535.0f);
  EXPECT_EQ(s->coef.outer_radius[4], 25000.0f + 65535.0f);
  EXPECT_EQ(s->coef.mid_radius[39], 25000.0f);
  // Position 0.5 means no offset. Getting 25000 back shows that the slider works from the
  // registered radius and does not accumulate on the current one.
  s->P_Fine_Tuning_Med_poly_Trans(0.5f);
  EXPECT_EQ(s->coef.mid_radius[4], 25000.0f);
  s->P_Fine_Tuning_Med_poly_Trans(7.0f);  // clamped to 1
  EXPECT_EQ(s->coef.mid_radius[4], 25000.0f + 65535.0f);
}

TEST_F(FineTuning, LowSliderFloorsAtOneAndHalfRestores) {
  int v[3];
  float w[3];
  // Between directions 39 and 37: two weights of one half.
  pixeli c = {static_cast<uint16_t>(30000 - 1000), static_cast<uint16_t>(30000 - 6000),
              static_cast<uint16_t>(30000 - 1000), 0};
  ASSERT_EQ(getcontrib(&c, v, w, &s->coef), 1);
  ASSERT_EQ(s->P_Op_Fine_Tuning(&c, 1, 1), 0);
  // Position 0 subtracts 65535 * weight. With a weight of one half that is 20000 - 32767.5, which
  // is negative, so the radius stops at 1.
  s->P_Fine_Tuning_Small_poly_Detail(0.0f);
  for (int j = 0; j < 3; ++j) {
    if (w[j] > 0.49f) {
      EXPECT_EQ(s->coef.inner_radius[v[j]], 1.0f);
    } else {
      EXPECT_EQ(s->coef.inner_radius[v[j]], 20000.0f - 65535.0f * w[j] > 1.0f ? 20000.0f - 65535.0f * w[j] : 1.0f);
    }
  }
  s->P_Fine_Tuning_Small_poly_Detail(0.5f);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(s->coef.inner_radius[v[j]], 20000.0f);
}

TEST_F(FineTuning, OuterBelowMiddlePullsTheOthersDown) {
  const pixeli down = {30000, 10000, 30000, 0};
  s->P_Op_Fine_Tuning(&down, 1, 1);
  s->P_Fine_Tuning_Large_poly_Spill(0.4f);  // 30000 - 13107
  // The expected value repeats the doubling as a float sum because EXPECT_EQ allows no rounding
  // difference. The result is about 16893, below both the middle 25000 and the inner 20000, so
  // those two are lowered to it.
  EXPECT_EQ(s->coef.outer_radius[4], 30000.0f + ((0.4f - 0.5f) + (0.4f - 0.5f)) * 65535.0f);
  EXPECT_EQ(s->coef.mid_radius[4], s->coef.outer_radius[4]);
  EXPECT_EQ(s->coef.inner_radius[4], s->coef.outer_radius[4]);
}

TEST_F(FineTuning, FailedRegistrationKeepsThePreviousOne) {
  const pixeli down = {30000, 10000, 30000, 0};
  s->P_Op_Fine_Tuning(&down, 1, 1);
  // A pick equal to the backing has no direction and cannot be registered. The operation still
  // returns 0 and stores the colour, but the sliders go on moving direction 4 from the earlier
  // pick.
  const pixeli centre = {30000, 30000, 30000, 0};
  EXPECT_EQ(kromo_registtuneaxis(centre, &s->coef), -1);
  EXPECT_EQ(s->P_Op_Fine_Tuning(&centre, 1, 1), 0);
  EXPECT_EQ(s->fine_tune_color[1], 30000);
  s->P_Fine_Tuning_Med_poly_Trans(1.0f);
  EXPECT_EQ(s->coef.mid_radius[4], 25000.0f + 65535.0f);
  const fixcoef before = s->coef;
  kromo_modify_high(0.0f, &s->coef, 0, 1.0f);  // not enabled
  EXPECT_EQ(memcmp(&before, &s->coef, sizeof before), 0);
}

// Backing colour selection

TEST(BackingSelection, GreyAndPaleColoursGetASphere) {
  const pixeli colours[] = {{30000, 30000, 30000, 0}, {0, 0, 0, 0}, {62258, 31129, 31129, 0}};  // last: s 0.5, v 0.95
  for (pixeli c : colours) {
    fixcoef k;
    memset(&k, 0, sizeof k);
    kromo_select_bg(&c, &k);
    for (int i = 0; i < kKromoDirections; ++i) {
      EXPECT_EQ(k.inner_radius[i], 1.0f);
      EXPECT_EQ(k.mid_radius[i], 32640.0f);
      EXPECT_EQ(k.outer_radius[i], 32640.0f);
    }
  }
}

// The sphere's limits on both sides, for green colours (G the largest, R = B
// the smallest): saturation below 0.1, or below 0.6 with value below 0.07 or
// above 0.93. Where single precision meets a limit exactly, the colour is at it.
struct SphereLimit {
  const char* name;
  pixeli colour;
  bool sphere;
};
std::ostream& operator<<(std::ostream& out, const SphereLimit& l) { return out << l.name; }

class BackingSphere : public testing::TestWithParam<SphereLimit> {};

TEST_P(BackingSphere, OnlyBelowTheLimits) {
  gen_axtable();
  pixeli c = GetParam().colour;
  fixcoef k;
  memset(&k, 0, sizeof k);
  kromo_select_bg(&c, &k);
  int sphereRadii = 0;
  // A fitted shape might have a radius of 32640 by chance, so a colour counts as a sphere only
  // when all directions have it.
  for (int i = 0; i < kKromoDirections; ++i) sphereRadii += k.outer_radius[i] == 32640.0f ? 1 : 0;
  EXPECT_EQ(sphereRadii == kKromoDirections, GetParam().sphere) << sphereRadii;
}

// Saturation is (G - R) / G and value is G / 65535. For example 2041 / 20420 is 0.09995 and gives
// a sphere, while 2042 / 20420 is 0.1 and does not; 4587 / 65535 is 0.06999 and 4588 / 65535 is
// 0.07001.
INSTANTIATE_TEST_SUITE_P(
    Limits, BackingSphere,
    testing::Values(SphereLimit{"SaturationJustBelowATenth", {18379, 20420, 18379, 0}, true},
                    SphereLimit{"SaturationATenth", {18378, 20420, 18378, 0}, false},
                    SphereLimit{"ValueJustBelow007", {2294, 4587, 2294, 0}, true},
                    SphereLimit{"ValueJustAbove007", {2294, 4588, 2294, 0}, false},
                    SphereLimit{"ValueJustBelow093", {30473, 60947, 30473, 0}, false},
                    SphereLimit{"ValueJustAbove093", {30474, 60948, 30474, 0}, true},
                    SphereLimit{"BrightSaturationJustBelow06", {24380, 60948, 24380, 0}, true},
                    SphereLimit{"BrightSaturation06", {24380, 60950, 24380, 0}, false}),
    [](const testing::TestParamInfo<SphereLimit>& i) { return std::string(i.param.name); });

TEST(BackingSelection, PureGreenShrinksTheOuterShapeOffTheGrid) {
  gen_axtable();
  fixcoef k;
  memset(&k, 0, sizeof k);
  const pixeli green = {0, 65535, 0, 0};
  kromo_select_bg(&green, &k);
  const pixeli* buf = kromo::sample_buffer();
  EXPECT_EQ(buf[0].R, 33436);
  EXPECT_EQ(buf[0].G, 26544);
  EXPECT_EQ(buf[0].B, 33098);
  EXPECT_EQ(buf[1].R, 65535);
  EXPECT_EQ(buf[1].G, 65535);
  EXPECT_EQ(buf[5000].R, 33098);
  EXPECT_EQ(buf[5000].G, 26544);
  EXPECT_EQ(buf[5000].B, 33436);
  bool shrunk = false;
  for (int i = 0; i < kKromoDirections; ++i) {
    EXPECT_EQ(k.mid_radius[i], k.outer_radius[i]);
    EXPECT_LE(k.inner_radius[i], 1.0f);
    // 130560 counts as the unshrunk radius here, so one direction below it is enough to show that
    // the fit pulled the outer shape in.
    shrunk = shrunk || k.outer_radius[i] < 130560.0f;
  }
  EXPECT_TRUE(shrunk);
  EXPECT_EQ(k.backing_color[1], 65535.0f);
}

TEST(BackingSelection, SyntheticColoursEndOnOrOutsideTheOuterShape) {
  const pixeli backings[] = {{8000, 52000, 12000, 0}, {6000, 9000, 50000, 0}, {20000, 45000, 30000, 0}};
  for (pixeli b : backings) {
    fixcoef k;
    memset(&k, 0, sizeof k);
    gen_axtable();
    kromo_select_bg(&b, &k);
    const pixeli* buf = kromo::sample_buffer();
    int inside = 0;
    for (int i = 0; i < kromo::kListBufferSize; ++i) {
      // Colours keyed as foreground are outside the outer shape and need no further check. The few
      // left over must lie almost on the plane, with a ratio above 0.97.
      if (keyed_as_foreground(&k, buf[i])) continue;
      ++inside;
      // The shrinking fit's last halving leaves a colour within a few percent of the plane.
      EXPECT_GT(kromo_test::plane_ratio(k, buf[i], k.outer_radius), 0.97) << i;
    }
    EXPECT_LT(inside, 10) << b.R << "," << b.G << "," << b.B;
    pixeli self = b;
    EXPECT_EQ(side_of(&k, self, k.outer_radius), 1);  // the backing colour itself is on no plane's far side
  }
}

}  // namespace
