// The shape model against exact references: integer cone containment for the
// faces, double-precision ray and triangle for the weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frames.h"
#include "internal.h"

namespace {

// The integer points behind the directions (the direction is the point, normalised).
constexpr int kPoints[66][3] = {
    {4, 0, 0},   {0, 4, 0},    {0, 0, 4},    {-4, 0, 0},   {0, -4, 0},   {0, 0, -4},  {2, 2, 0},   {0, 2, -2},
    {-2, 2, 0},  {0, 2, 2},    {2, 0, -2},   {-2, 0, -2},  {-2, 0, 2},   {2, 0, 2},   {2, -2, 0},  {0, -2, -2},
    {-2, -2, 0}, {0, -2, 2},   {1, 3, 0},    {3, 1, 0},    {0, 3, -1},   {0, 1, -3},  {-1, 3, 0},  {-3, 1, 0},
    {0, 3, 1},   {0, 1, 3},    {3, 0, -1},   {1, 0, -3},   {-1, 0, -3},  {-3, 0, -1}, {-3, 0, 1},  {-1, 0, 3},
    {1, 0, 3},   {3, 0, 1},    {3, -1, 0},   {1, -3, 0},   {0, -1, -3},  {0, -3, -1}, {-3, -1, 0}, {-1, -3, 0},
    {0, -1, 3},  {0, -3, 1},   {1, 1, -2},   {1, 2, -1},   {2, 1, -1},   {-2, 1, -1}, {-1, 2, -1}, {-1, 1, -2},
    {-1, 1, 2},  {-1, 2, 1},   {-2, 1, 1},   {2, 1, 1},    {1, 2, 1},    {1, 1, 2},   {2, -1, -1}, {1, -2, -1},
    {1, -1, -2}, {-1, -1, -2}, {-1, -2, -1}, {-2, -1, -1}, {-2, -1, 1},  {-1, -2, 1}, {-1, -1, 2}, {1, -1, 2},
    {1, -2, 1},  {2, -1, 1},
};

// Expands along the first row in integers, so the sign is exact and 0 means truly coplanar. With
// one row up to 32767 and the other two up to 4, the products stay far inside 64 bits.
int64_t det(const int64_t a[3], const int64_t b[3], const int64_t c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// d lies in the closed cone spanned by the face's three points.
bool in_cone(int face, const int64_t d[3]) {
  const kromo::AxisTables& t = kromo::axis_tables();
  int64_t p[3][3];
  for (int j = 0; j < 3; ++j) {
    for (int c = 0; c < 3; ++c) p[j][c] = kPoints[t.face[face][j]][c];
  }
  // By Cramer's rule, s0 / whole is the share of the first corner in d, and likewise for the
  // others. For d equal to p[0], s0 is whole and s1 and s2 are 0.
  const int64_t whole = det(p[0], p[1], p[2]);
  const int64_t s0 = det(d, p[1], p[2]);
  const int64_t s1 = det(p[0], d, p[2]);
  const int64_t s2 = det(p[0], p[1], d);
  // Only signs are compared, so no division can round. Zero is accepted, which means a colour on a
  // shared edge counts as inside both neighbouring faces.
  if (whole > 0) return s0 >= 0 && s1 >= 0 && s2 >= 0;
  return s0 <= 0 && s1 <= 0 && s2 <= 0;
}

fixcoef backing_at(float r, float g, float b) {
  fixcoef k;
  // Flags, radii and everything else are zero here, not the usual defaults, so a test that needs a
  // shape must set the radii itself.
  memset(&k, 0, sizeof k);
  k.backing_color[0] = r;
  k.backing_color[1] = g;
  k.backing_color[2] = b;
  return k;
}

class ShapeModel : public testing::Test {
 protected:
  // Builds the axis tables before each ShapeModel test. The Repair suite derives from GoogleTest's
  // own class and does not get this step.
  void SetUp() override { gen_axtable(); }
};

TEST_F(ShapeModel, DirectionsAreTheNormalisedPoints) {
  const kromo::AxisTables& t = kromo::axis_tables();
  // Direction 18 is the point (1, 3, 0), so its parts are 1 and 3 over the square root of 10. The
  // exact comparison pins the stored float bits.
  EXPECT_EQ(t.direction[18][0], 0.316227764f);
  EXPECT_EQ(t.direction[18][1], 0.948683262f);
  EXPECT_EQ(t.direction[18][2], 0.0f);
  // The true value, about 0.948683298, lies between these two neighbouring floats and the table
  // holds the lower one, though the upper is slightly nearer. Computing in double and rounding
  // once would therefore break the exact check above.
  EXPECT_EQ(std::nextafter(t.direction[18][1], 1.0f), 0.948683321f);
  for (int i = 0; i < 66; ++i) {
    const double len = std::sqrt(double(kPoints[i][0] * kPoints[i][0] + kPoints[i][1] * kPoints[i][1] +
                                        kPoints[i][2] * kPoints[i][2]));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.direction[i][c], kPoints[i][c] / len, 1e-7) << i;
  }
}

TEST_F(ShapeModel, FacesTileTheSphereWithPositiveOrientation) {
  const kromo::AxisTables& t = kromo::axis_tables();
  int64_t total = 0;
  for (int f = 0; f < 128; ++f) {
    int64_t p[3][3];
    for (int j = 0; j < 3; ++j) {
      for (int c = 0; c < 3; ++c) p[j][c] = kPoints[t.face[f][j]][c];
    }
    const int64_t d = det(p[0], p[1], p[2]);
    EXPECT_NE(d, 0) << f;
    // Each face adds 1 or -1, so the sum reaches 128 in size only if all the signs agree. Either
    // common sign passes.
    total += d > 0 ? 1 : -1;
  }
  // One orientation for all faces: the translation's normals all point inwards.
  EXPECT_EQ(std::abs(total), 128);
}

TEST_F(ShapeModel, EveryFaceCentroidIsClassifiedToItsFace) {
  const kromo::AxisTables& t = kromo::axis_tables();
  fixcoef k = backing_at(30000.0f, 30000.0f, 30000.0f);
  for (int f = 0; f < 128; ++f) {
    float sum[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j) {
      for (int c = 0; c < 3; ++c) sum[c] += t.direction[t.face[f][j]][c];
    }
    // Only the direction matters, so the corner sum is not divided by 3. Three unit vectors times
    // 8000 reach at most 24000, which keeps each channel between 6000 and 54000, within 16 bits.
    pixeli pi = {static_cast<uint16_t>(30000 + std::lround(sum[0] * 8000)),
                 static_cast<uint16_t>(30000 + std::lround(sum[1] * 8000)),
                 static_cast<uint16_t>(30000 + std::lround(sum[2] * 8000)), 0};
    pixelf pf = {30000.0f + sum[0] * 8000.0f, 30000.0f + sum[1] * 8000.0f, 30000.0f + sum[2] * 8000.0f};
    EXPECT_EQ(getsegment(&pi, &k), f);
    EXPECT_EQ(getsegment(&pf, &k), f);
  }
}

TEST_F(ShapeModel, ClassificationAgreesWithConeContainment) {
  fixcoef k = backing_at(32768.0f, 32768.0f, 32768.0f);
  kromo_test::Noise n{12345};
  for (int i = 0; i < 200000; ++i) {
    // Each third sample uses offsets from -6 to 6, which makes zeros, equal channels and face
    // borders frequent. The rest use the wide range, where 32768 plus or minus 32767 still fits in
    // 16 bits.
    const int amp = i % 3 == 0 ? 6 : 32767;
    // Braced initialisers run left to right, so the three draws have a fixed order and the
    // sequence is the same everywhere.
    const int64_t d[3] = {n.next(amp), n.next(amp), n.next(amp)};
    // The zero offset has no direction, and in_cone would accept it for every face, so it would
    // prove nothing.
    if (d[0] == 0 && d[1] == 0 && d[2] == 0) continue;
    pixeli c = {static_cast<uint16_t>(32768 + d[0]), static_cast<uint16_t>(32768 + d[1]),
                static_cast<uint16_t>(32768 + d[2]), 0};
    const int face = getsegment(&c, &k);
    ASSERT_TRUE(in_cone(face, d)) << d[0] << "," << d[1] << "," << d[2] << " -> " << face;
    pixelf cf = {static_cast<float>(c.R), static_cast<float>(c.G), static_cast<float>(c.B)};
    ASSERT_EQ(getsegment(&cf, &k), face);
  }
}

TEST_F(ShapeModel, BackingColourItselfFallsToTheMiddleFace) {
  fixcoef k = backing_at(30000.0f, 33000.0f, 31000.0f);
  pixeli same = {30000, 33000, 31000, 0};
  // 120 is 8 * 3 + 32 * 3 with the low three bits clear: a zero difference in a channel does not
  // set its bit.
  EXPECT_EQ(getsegment(&same, &k), 120);
  pixeli red = {30001, 33000, 31000, 0};
  // One step up in red is enough to set the lowest bit, so the remainder goes from 0 to 1.
  EXPECT_EQ(getsegment(&red, &k) % 8, 1);
}

TEST_F(ShapeModel, TriangleTableMatchesTheClassification) {
  // The first argument is a starting index added to the result. The float overload takes the same
  // six comparison values without it, so it gives 0.
  EXPECT_EQ(drawtritable(5, 10, 1, 0, 11, 1, 10), 5 + 0);
  EXPECT_EQ(drawtritable(10.0f, 1.0f, 0.0f, 11.0f, 1.0f, 10.0f), 0);
  // Middle triangle, centre: y = q = p.
  EXPECT_EQ(drawtritable(0, 1, 2, 1, 2, 1, 2), 8 * 3 + 32 * 3);
}

// Barycentric weights of the ray along d in the flat triangle of the face's unit directions.
void reference_weights(int face, const double d[3], double w[3]) {
  const kromo::AxisTables& t = kromo::axis_tables();
  double v[3][3];
  for (int j = 0; j < 3; ++j) {
    const int* p = kPoints[t.face[face][j]];
    // The corners must have unit length: the weights depend on where the flat triangle lies, and
    // the raw points differ in length, 4 for (4, 0, 0) but about 3.16 for (3, 1, 0).
    const double len = std::sqrt(double(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    for (int c = 0; c < 3; ++c) v[j][c] = p[c] / len;
  }
  // Solve a v0 + b v1 + c v2 = d (Cramer), then normalise the sum to 1.
  auto det3 = [](const double a[3], const double b[3], const double c[3]) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
  };
  const double whole = det3(v[0], v[1], v[2]);
  const double a = det3(d, v[1], v[2]) / whole;
  const double b = det3(v[0], d, v[2]) / whole;
  const double c = det3(v[0], v[1], d) / whole;
  // Dividing by the sum moves the solution onto the triangle's plane and cancels the length of d:
  // twice the offset doubles a, b, c and s alike.
  const double s = a + b + c;
  w[0] = a / s;
  w[1] = b / s;
  w[2] = c / s;
}

TEST_F(ShapeModel, WeightsAreTheRayTriangleBarycentrics) {
  fixcoef k = backing_at(32768.0f, 32768.0f, 32768.0f);
  kromo_test::Noise n{777};
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const int d[3] = {n.next(30000), n.next(30000), n.next(30000)};
    pixeli c = {static_cast<uint16_t>(32768 + d[0]), static_cast<uint16_t>(32768 + d[1]),
                static_cast<uint16_t>(32768 + d[2]), 0};
    int v[3];
    float w[3];
    // Weights are compared only when getcontrib reports 1. The count below keeps this skip from
    // hiding a general failure: more than 19000 of the 20000 samples must get through.
    if (getcontrib(&c, v, w, &k) != 1) continue;
    ++checked;
    const double dd[3] = {double(d[0]), double(d[1]), double(d[2])};
    double ref[3];
    reference_weights(getsegment(&c, &k), dd, ref);
    // The reference works in double on exact points, so the tolerance leaves room for the
    // single-precision weights.
    for (int j = 0; j < 3; ++j) ASSERT_NEAR(w[j], ref[j], 2e-3) << i;
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
  }
  EXPECT_GT(checked, 19000);
}

TEST_F(ShapeModel, WeightEdgeCases) {
  fixcoef k = backing_at(30000.0f, 30000.0f, 30000.0f);
  pixeli down = {30000, 10000, 30000, 0};
  int v[3];
  float w[3];
  // The offset (0, -20000, 0) runs exactly along direction 4, a corner of the face, so that corner
  // takes the whole weight and the other two get exactly 0.
  ASSERT_EQ(getcontrib(&down, v, w, &k), 1);
  EXPECT_EQ(v[0], 39);
  EXPECT_EQ(v[1], 37);
  EXPECT_EQ(v[2], 4);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  EXPECT_EQ(w[2], 1.0f);
  fixcoef half = backing_at(30000.5f, 30000.5f, 30000.5f);
  pixeli near = {30000, 30000, 30000, 0};
  // The colour is only half a step from the backing in each channel, about 0.87 in all, and is
  // refused with -1 instead of being given weights.
  EXPECT_EQ(getcontrib(&near, v, w, &half), -1);
}

struct RepairCase {
  int level;
  float in;
  float mid;
  float out;
  float eIn;
  float eMid;
  float eOut;
};
void PrintTo(const RepairCase& c, std::ostream* os) {
  *os << "level " << c.level << " " << c.in << "/" << c.mid << "/" << c.out;
}

class Repair : public testing::TestWithParam<RepairCase> {};

TEST_P(Repair, RestoresTheOrderKeepingOneShape) {
  const RepairCase c = GetParam();
  fixcoef k = backing_at(0, 0, 0);
  k.inner_radius[9] = c.in;
  k.mid_radius[9] = c.mid;
  k.outer_radius[9] = c.out;
  // The next direction is already in order and must stay untouched while direction 9 is repaired.
  k.inner_radius[10] = 1.0f;
  k.mid_radius[10] = 2.0f;
  k.outer_radius[10] = 3.0f;
  remove_inconsistence(c.level, &k);
  EXPECT_EQ(k.inner_radius[9], c.eIn);
  EXPECT_EQ(k.mid_radius[9], c.eMid);
  EXPECT_EQ(k.outer_radius[9], c.eOut);
  EXPECT_EQ(k.mid_radius[10], 2.0f);
}

// The level names the radius to keep. From 5, 3, 2, level 1 keeps the middle 3, lowering the inner
// and raising the outer to it; level 2 pulls all down to 2 and level 0 lifts all to 5. Levels 3
// and -1 do nothing, and radii already in order stay as they are.
INSTANTIATE_TEST_SUITE_P(Levels, Repair,
                         testing::Values(RepairCase{1, 5, 3, 2, 3, 3, 3}, RepairCase{2, 5, 3, 2, 2, 2, 2},
                                         RepairCase{0, 5, 3, 2, 5, 5, 5}, RepairCase{3, 5, 3, 2, 5, 3, 2},
                                         RepairCase{-1, 5, 3, 2, 5, 3, 2}, RepairCase{0, 1, 2, 3, 1, 2, 3}));

TEST_F(ShapeModel, RepairLeavesNanRadii) {
  fixcoef k = backing_at(0, 0, 0);
  // Comparisons with NaN are false, so the NaN does not spread to the middle radius. The outer one
  // is still raised from 2 to the middle 4.
  k.inner_radius[0] = NAN;
  k.mid_radius[0] = 4.0f;
  k.outer_radius[0] = 2.0f;
  remove_inconsistence(0, &k);
  EXPECT_EQ(k.mid_radius[0], 4.0f);
  EXPECT_EQ(k.outer_radius[0], 4.0f);
}

TEST_F(ShapeModel, FacesAroundADirection) {
  int faces[6];
  // The return value is the number of faces that share the direction, listed in rising order.
  // Direction 4 lies on an axis and has four; direction 6 has six, which fills the array.
  ASSERT_EQ(getsegmentbyaxis(4, faces), 4);
  EXPECT_EQ(faces[0], 0);
  EXPECT_EQ(faces[1], 1);
  EXPECT_EQ(faces[2], 4);
  EXPECT_EQ(faces[3], 5);
  ASSERT_EQ(getsegmentbyaxis(6, faces), 6);
  const int expected[6] = {11, 23, 35, 63, 71, 91};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(faces[i], expected[i]);
}

TEST_F(ShapeModel, SmallHelpers) {
  fixcoef k = backing_at(100.0f, 200.0f, 300.0f);
  makesmallestshape(&k);
  EXPECT_EQ(k.outer_radius[65], 1.0f);
  // Level 1 sets the middle radius and leaves the inner at the 1 that makesmallestshape gave it.
  makesphereshape(500, 1, &k);
  EXPECT_EQ(k.mid_radius[0], 500.0f);
  EXPECT_EQ(k.inner_radius[0], 1.0f);
  makesphereshape(700, 9, &k);
  EXPECT_EQ(k.outer_radius[3], 700.0f);
  float out[3];
  // Direction 0 points along red, so the outer radius 700 moves the backing red from 100 to 800
  // and leaves green at 200.
  getcoord(k.outer_radius, 0, out, k.backing_color);
  EXPECT_EQ(out[0], 800.0f);
  EXPECT_EQ(out[1], 200.0f);
  float pts[9];
  gettripoint(pts, 43, k.outer_radius, k.backing_color);  // 19, 0, 26
  // Each corner takes three floats, so index 3 is the red of the second corner, direction 0.
  EXPECT_EQ(pts[3], 800.0f);
  float n[3];
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  getnormal(n, tri);  // (P2 - P0) x (P1 - P0) = y x x
  EXPECT_EQ(n[2], -1.0f);
  k.grain_level16 = 3.0f;
  pixeli c = {102, 198, 300, 0};
  // The grain level is an exclusive limit on each channel: offsets of 2 and -2 pass under 3, but a
  // red offset of exactly 3 fails. The float colour with 2.5 and -2 passes although its
  // straight-line distance is about 3.2.
  EXPECT_EQ(iscenter(&c, &k), 1);
  c.R = 103;
  EXPECT_EQ(iscenter(&c, &k), 0);
  pixelf cf = {102.5f, 198.0f, 300.0f};
  EXPECT_EQ(iscenter(&cf, &k), 1);
  pixelf set;
  setcentercolor(&c, &set);
  EXPECT_EQ(set.R, 103.0f);
}

}  // namespace
