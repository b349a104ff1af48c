// The shape model: 66 directions, 128 faces, classification and repair.
#include <cstring>

#include "internal.h"

namespace {

using kromo::Vec3;

// Integer points with |a| + |b| + |c| = 4; the direction is the point / 4, normalised.
constexpr int8_t kDirectionPoints[kKromoDirections][3] = {
    {4, 0, 0},   {0, 4, 0},   {0, 0, 4},   {-4, 0, 0},  {0, -4, 0},  {0, 0, -4},  {2, 2, 0},   {0, 2, -2},
    {-2, 2, 0},  {0, 2, 2},   {2, 0, -2},  {-2, 0, -2}, {-2, 0, 2},  {2, 0, 2},   {2, -2, 0},  {0, -2, -2},
    {-2, -2, 0}, {0, -2, 2},  {1, 3, 0},   {3, 1, 0},   {0, 3, -1},  {0, 1, -3},  {-1, 3, 0},  {-3, 1, 0},
    {0, 3, 1},   {0, 1, 3},   {3, 0, -1},  {1, 0, -3},  {-1, 0, -3}, {-3, 0, -1}, {-3, 0, 1},  {-1, 0, 3},
    {1, 0, 3},   {3, 0, 1},   {3, -1, 0},  {1, -3, 0},  {0, -1, -3}, {0, -3, -1}, {-3, -1, 0}, {-1, -3, 0},
    {0, -1, 3},  {0, -3, 1},  {1, 1, -2},  {1, 2, -1},  {2, 1, -1},  {-2, 1, -1}, {-1, 2, -1}, {-1, 1, -2},
    {-1, 1, 2},  {-1, 2, 1},  {-2, 1, 1},  {2, 1, 1},   {1, 2, 1},   {1, 1, 2},   {2, -1, -1}, {1, -2, -1},
    {1, -1, -2}, {-1, -1, -2}, {-1, -2, -1}, {-2, -1, -1}, {-2, -1, 1}, {-1, -2, 1}, {-1, -1, 2}, {1, -1, 2},
    {1, -2, 1},  {2, -1, 1},
};

// The row number is the vertex number used by the face table and by every radius array, so rows
// cannot be reordered on their own. Row 6, {2, 2, 0}, becomes (0.5, 0.5, 0) and, normalised, about
// (0.707, 0.707, 0).
constexpr uint8_t kFaceVertices[kKromoFaces][3] = {
    {39, 37, 4},  {37, 35, 4},  {1, 20, 22},  {1, 18, 20},  {41, 39, 4},  {35, 41, 4},  {1, 22, 24},  {1, 24, 18},
    {38, 59, 16}, {36, 56, 15}, {7, 21, 47},  {6, 19, 44},  {40, 62, 17}, {34, 65, 14}, {8, 23, 50},  {9, 25, 53},
    {57, 36, 15}, {54, 34, 14}, {8, 45, 23},  {7, 42, 21},  {60, 38, 16}, {63, 40, 17}, {9, 48, 25},  {6, 51, 19},
    {11, 57, 59}, {10, 54, 56}, {45, 47, 11}, {42, 44, 10}, {12, 60, 62}, {13, 63, 65}, {48, 50, 12}, {51, 53, 13},
    {16, 58, 39}, {15, 55, 37}, {20, 7, 46},  {18, 6, 43},  {17, 61, 41}, {14, 64, 35}, {22, 8, 49},  {24, 9, 52},
    {3, 29, 38},  {5, 27, 36},  {21, 5, 28},  {19, 0, 26},  {2, 31, 40},  {0, 33, 34},  {23, 3, 30},  {25, 2, 32},
    {11, 28, 57}, {10, 26, 54}, {45, 11, 29}, {42, 10, 27}, {12, 30, 60}, {13, 32, 63}, {48, 12, 31}, {51, 13, 33},
    {57, 15, 58}, {54, 14, 55}, {8, 46, 45},  {7, 43, 42},  {60, 16, 61}, {63, 17, 64}, {9, 49, 48},  {6, 52, 51},
    {58, 15, 37}, {55, 14, 35}, {22, 46, 8},  {20, 43, 7},  {61, 16, 39}, {64, 17, 41}, {24, 49, 9},  {18, 52, 6},
    {29, 11, 59}, {27, 10, 56}, {47, 28, 11}, {44, 26, 10}, {31, 12, 62}, {33, 13, 65}, {50, 30, 12}, {53, 32, 13},
    {28, 5, 36},  {26, 0, 34},  {23, 29, 3},  {21, 27, 5},  {30, 3, 38},  {32, 2, 40},  {25, 31, 2},  {19, 33, 0},
    {59, 58, 16}, {56, 55, 15}, {46, 7, 47},  {43, 6, 44},  {62, 61, 17}, {65, 64, 14}, {49, 8, 50},  {52, 9, 53},
    {58, 37, 39}, {55, 35, 37}, {22, 20, 46}, {20, 18, 43}, {61, 39, 41}, {64, 41, 35}, {24, 22, 49}, {18, 24, 52},
    {29, 59, 38}, {27, 56, 36}, {47, 21, 28}, {44, 19, 26}, {31, 62, 40}, {33, 65, 34}, {50, 23, 30}, {53, 25, 32},
    {28, 36, 57}, {26, 34, 54}, {23, 45, 29}, {21, 42, 27}, {30, 38, 60}, {32, 40, 63}, {25, 48, 31}, {19, 51, 33},
    {59, 57, 58}, {56, 54, 55}, {46, 47, 45}, {43, 44, 42}, {62, 60, 61}, {65, 63, 64}, {49, 50, 48}, {52, 53, 51},
};

// Backing channels far outside the colour range are held at this distance, so
// that the classification's sums stay within an int.
constexpr int32_t kMaxBackingOffset = 1 << 24;
// From here on every float is a whole number.
constexpr float kWholeFloats = 8388608.0f;

// The cross product of two unit vectors has the sine of their angle as its length, so below this
// limit two directions count as one.
constexpr float kContribEpsilon = 0.0001f;
constexpr float kContribEpsilonFine = 0.00001f;
// Closer to the backing than this, a colour has no usable direction.
constexpr float kMinContribDistance = 1.0f;

kromo::AxisTables g_tables;
bool g_tables_built = false;

void build_tables() {
  for (int i = 0; i < kKromoDirections; ++i) {
    const float x = static_cast<float>(kDirectionPoints[i][0]) / 4.0f;
    const float y = static_cast<float>(kDirectionPoints[i][1]) / 4.0f;
    const float z = static_cast<float>(kDirectionPoints[i][2]) / 4.0f;
    const float len = kromo::length({x, y, z});
    g_tables.direction[i][0] = x / len;
    g_tables.direction[i][1] = y / len;
    g_tables.direction[i][2] = z / len;
  }
  for (int f = 0; f < kKromoFaces; ++f) {
    for (int j = 0; j < 3; ++j) g_tables.face[f][j] = kFaceVertices[f][j];
  }
  // Set last, once both tables are filled, since axis_tables trusts this flag alone.
  g_tables_built = true;
}

// Second-level subdivision: each coordinate given with the sum of the other two.
template <typename T>
int subdivision_offset(T y, T ys, T q, T qs, T p, T ps) {
  // a picks one of four triangles within the octant and b one of four within that. In both, 0, 1
  // and 2 lie towards the y, q and p corners and 3 is the centre. Comparing a coordinate with the
  // sum of the other two asks whether it exceeds half the total; the factors of 3 move that limit
  // to a quarter or three quarters, which avoids any division.
  int a;
  int b;
  if (y > ys) {
    a = 0;
    if (y > 3 * ys) b = 0;
    else if (3 * q > qs) b = 1;
    else if (ps < 3 * p) b = 2;
    else b = 3;
  } else if (q > qs) {
    a = 1;
    if (3 * y > ys) b = 0;
    else if (q > 3 * qs) b = 1;
    else if (ps < 3 * p) b = 2;
    else b = 3;
  } else if (ps >= p) {
    // No coordinate exceeds half the total, a tie at p included. In this inverted middle triangle
    // the tests ask which coordinate is below a quarter of the total.
    a = 3;
    if (ys > 3 * y) b = 0;
    else if (qs > 3 * q) b = 1;
    else if (ps > 3 * p) b = 2;
    else b = 3;
  } else {
    a = 2;
    if (3 * y > ys) b = 0;
    else if (3 * q > qs) b = 1;
    else if (3 * ps < p) b = 2;
    else b = 3;
  }
  // Eight octants, four triangles and four sub-triangles give the 128 faces: the octant fills
  // 0..7, a steps by 8 and b by 32.
  return 8 * a + 32 * b;
}

// True for octants with an even number of positive offsets. There p and q trade places, which
// makes the computed number agree with the vertex order in kFaceVertices.
constexpr bool kMirrored[8] = {true, false, false, true, false, true, true, false};

template <typename T>
int classify(T dR, T dG, T dB) {
  const T zero = 0;
  // A zero offset counts as not positive, so a colour equal to the backing still gets a valid
  // face, 120. Offsets (100, 10, 5) give octant 7 with p = 100, y = 10, q = 5, then a = 2 and b =
  // 2, so 7 + 16 + 64 = 87, whose vertices 19, 33 and 0 surround the red axis.
  const int octant = (dR > zero ? 1 : 0) + (dG > zero ? 2 : 0) + (dB > zero ? 4 : 0);
  const T x = dR < zero ? -dR : dR;
  const T y = dG < zero ? -dG : dG;
  const T z = dB < zero ? -dB : dB;
  const T p = kMirrored[octant] ? z : x;
  const T q = kMirrored[octant] ? x : z;
  return octant + subdivision_offset<T>(y, p + q, q, p + y, p, q + y);
}

// The shape's surface point in one direction: the backing colour moved by radius along the
// vertex's unit vector.
Vec3 scaled_point(Vec3 backing, float radius, int vertex) {
  const Vec3 d = kromo::direction_of(vertex);
  return {backing.x + radius * d.x, backing.y + radius * d.y, backing.z + radius * d.z};
}

// The colour channel minus the backing channel truncated toward zero.
int offset_from_backing(uint16_t channel, float backing) {
  // Truncation happens before the subtraction, so channel 90 against backing 100.9 gives -10, not
  // -10.9.
  int32_t b = kromo::truncate_to_int(backing);
  if (b > kMaxBackingOffset) b = kMaxBackingOffset;
  if (b < -kMaxBackingOffset) b = -kMaxBackingOffset;
  return channel - b;
}

// Restores inner <= middle <= outer in one direction, moving the shapes other
// than the one at the level.
void repair_direction(int level, fixcoef* k, int i) {
  float* in = k->inner_radius;
  float* mid = k->mid_radius;
  float* out = k->outer_radius;
  // Radii 5000, 3000, 2000 become 5000 throughout at level 0, 3000 throughout at level 1 and 2000
  // throughout at level 2.
  switch (level) {
    case 0:
      // The middle has to be settled first, because the outer radius is then compared with the
      // raised value.
      if (mid[i] < in[i]) mid[i] = in[i];
      if (out[i] < mid[i]) out[i] = mid[i];
      return;
    case 1:
      if (in[i] > mid[i]) in[i] = mid[i];
      if (out[i] < mid[i]) out[i] = mid[i];
      return;
    case 2:
      // Works inwards: the middle is lowered first so that the inner radius is held to its final
      // value.
      if (mid[i] > out[i]) mid[i] = out[i];
      if (in[i] > mid[i]) in[i] = mid[i];
      return;
    default:
      return;
  }
}

float* shape_of(fixcoef* k, int level) {
  if (level == 0) return k->inner_radius;
  if (level == 1) return k->mid_radius;
  return k->outer_radius;
}

}  // namespace

namespace kromo {

const AxisTables& axis_tables() {
  // Builds on first use, so callers do not depend on gen_axtable having run.
  if (!g_tables_built) build_tables();
  return g_tables;
}

// Here radii[j] belongs to vertices[j], unlike in getcoord, where radii is the full array indexed
// by vertex number. The normal keeps its raw length, since side_of divides two values that both
// scale with it.
FacePlane face_plane(const float radii[3], const int vertices[3], const fixcoef* k) {
  const Vec3 backing = backing_of(k);
  const Vec3 p0 = scaled_point(backing, radii[0], vertices[0]);
  const Vec3 p1 = scaled_point(backing, radii[1], vertices[1]);
  const Vec3 p2 = scaled_point(backing, radii[2], vertices[2]);
  const Vec3 n = cross(sub(p2, p0), sub(p1, p0));
  const float nb = dot(n, backing);
  return {n, nb, dot(n, p0) - nb};
}

// Follows the ray from the backing through the colour; lambda is where it meets the plane, with
// the colour at 1. For from_backing 300, a den of 200 gives 1.5, so the plane lies beyond the
// colour and the result is -1; a den of 400 gives 0.75 and the result is 1. A colour on the plane,
// or a plane behind the backing, also gives 1.
int side_of(const FacePlane& plane, const pixeli* colour) {
  const float den = dot(plane.normal, colour_of(colour)) - plane.normal_dot_backing;
  // The ray runs parallel to the plane and does not cross it, so the division is skipped.
  if (den == 0.0f) return 1;
  const float lambda = plane.from_backing / den;
  return lambda > 1.0f ? -1 : 1;
}

int check_face_side(float radii[3], int vertices[3], pixeli* colour, fixcoef* k) {
  return side_of(face_plane(radii, vertices, k), colour);
}

int FacePlaneCache::side(const float radii[3], int face, const int vertices[3], const pixeli* colour,
                         const fixcoef* k) {
  // An entry is checked against the radii only, not the vertices or the backing colour. One cache
  // must therefore serve a single backing colour, with the same vertices for a face on each call.
  Entry& e = entries_[face];
  uint32_t bits[3];
  // Radii are compared as bit patterns, so a NaN matches itself and does not force a rebuild on
  // each call.
  memcpy(bits, radii, sizeof bits);
  if (!e.valid || bits[0] != e.radii[0] || bits[1] != e.radii[1] || bits[2] != e.radii[2]) {
    memcpy(e.radii, bits, sizeof bits);
    e.plane = face_plane(radii, vertices, k);
    e.valid = true;
  }
  return side_of(e.plane, colour);
}

// Limits the repair to the listed directions, for callers that changed only a few; each entry must
// be in 0..65.
void repair_directions(int level, fixcoef* k, const int* directions, int n) {
  for (int i = 0; i < n; ++i) repair_direction(level, k, directions[i]);
}

}  // namespace kromo

extern "C" {

void gen_axtable() {
  if (!g_tables_built) build_tables();
}

int getsegment(pixeli* colour, fixcoef* k) {
  const int dR = offset_from_backing(colour->R, k->backing_color[0]);
  const int dG = offset_from_backing(colour->G, k->backing_color[1]);
  const int dB = offset_from_backing(colour->B, k->backing_color[2]);
  return classify<int>(dR, dG, dB);
}

// Expresses the colour's direction as a mix of the three corner directions of its face. Returns 1
// with weights that sum to 1, or a negative code for the step that failed, in which case weights
// is not written. From -2 on, vertices has already been filled.
int getcontrib(pixeli* colour, int vertices[3], float weights[3], fixcoef* k) {
  const Vec3 d = kromo::sub(kromo::colour_of(colour), kromo::backing_of(k));
  const float len = kromo::length(d);
  if (len < kMinContribDistance) return -1;
  const int face = getsegment(colour, k);
  getgroup(face, vertices);
  const Vec3 u = {d.x / len, d.y / len, d.z / len};
  const Vec3 A = kromo::direction_of(vertices[0]);
  const Vec3 B = kromo::direction_of(vertices[1]);
  const Vec3 C = kromo::direction_of(vertices[2]);
  auto set = [weights](float w0, float w1, float w2) {
    weights[0] = w0;
    weights[1] = w1;
    weights[2] = w2;
    return 1;
  };
  // A colour lying along a corner takes that corner whole. The test for A must precede the steps
  // below, as the cross product of A and u vanishes there.
  if (kromo::length(kromo::cross(B, u)) < kContribEpsilon) return set(0.0f, 1.0f, 0.0f);
  if (kromo::length(kromo::cross(C, u)) < kContribEpsilon) return set(0.0f, 0.0f, 1.0f);
  if (kromo::length(kromo::cross(A, u)) < kContribEpsilon) return set(1.0f, 0.0f, 0.0f);
  // n is the normal of the plane through the backing, A and the colour's direction. That plane
  // cuts the edge from B to C at q, with t = 0 at B and t = 1 at C.
  const Vec3 n = kromo::cross(A, u);
  const Vec3 e = kromo::sub(B, C);
  const float den = kromo::dot(e, n);
  if (std::fabs(den) < kContribEpsilon) return -2;
  const float t = kromo::dot(B, n) / den;
  // The cut falls outside the edge, so the direction does not pass through this face.
  if (t > 1.0f || t < 0.0f) return -3;
  const Vec3 q = {B.x - t * e.x, B.y - t * e.y, B.z - t * e.z};
  // m lies in that same plane at right angles to u, so the point between A and q where the product
  // with m is zero is on the colour's ray.
  const Vec3 m = kromo::cross(u, n);
  if (kromo::length(m) < kContribEpsilonFine) return -4;
  const float den2 = kromo::dot(kromo::sub(A, q), m);
  if (std::fabs(den2) < kContribEpsilonFine) return -5;
  // s runs from 0 at A to 1 at q, and the share of q is split between B and C by t: s = 0.5 with t
  // = 0.5 gives 0.5, 0.25, 0.25.
  const float s = kromo::clamp_unit(kromo::dot(A, m) / den2);
  return set(1.0f - s, s * (1.0f - t), s * t);
}

int remove_inconsistence(int level, fixcoef* k) {
  for (int i = 0; i < kKromoDirections; ++i) repair_direction(level, k, i);
  return 0;
}

void makesmallestshape(fixcoef* k) {
  for (int i = 0; i < kKromoDirections; ++i) {
    k->inner_radius[i] = 1.0f;
    k->mid_radius[i] = 1.0f;
    k->outer_radius[i] = 1.0f;
  }
}

void makesphereshape(int radius, int level, fixcoef* k) {
  // Any level other than 0 or 1 selects the outer shape.
  float* shape = shape_of(k, level < 0 || level > 1 ? 2 : level);
  for (int i = 0; i < kKromoDirections; ++i) shape[i] = static_cast<float>(radius);
}

void setcentercolor(pixeli* in, pixelf* out) {
  out->R = static_cast<float>(in->R);
  out->G = static_cast<float>(in->G);
  out->B = static_cast<float>(in->B);
}

int iscenter(pixeli* colour, fixcoef* k) {
  // Each channel is tested on its own, so the region is a cube around the backing, not a ball. The
  // comparison is strict: with a level of 0 even the backing colour itself is not inside.
  const uint16_t ch[3] = {colour->R, colour->G, colour->B};
  for (int i = 0; i < 3; ++i) {
    // The distance truncated toward zero; one that is no number is never near.
    float diff = std::fabs(static_cast<float>(ch[i]) - k->backing_color[i]);
    // The limit keeps the cast within int32_t; larger distances are whole already, and a NaN fails
    // the test and stays as it is.
    if (diff < kWholeFloats) diff = static_cast<float>(static_cast<int32_t>(diff));
    if (!(diff < k->grain_level16)) return 0;
  }
  return 1;
}

int getsegmentbyaxis(int vertex, int faces[6]) {
  const kromo::AxisTables& t = kromo::axis_tables();
  int found = 0;
  // Faces come in ascending order. The six axis vertices touch only four faces, so callers must go
  // by the returned count, as the remaining slots are not written.
  for (int f = 0; f < kKromoFaces && found < 6; ++f) {
    if (t.face[f][0] == vertex || t.face[f][1] == vertex || t.face[f][2] == vertex) faces[found++] = f;
  }
  return found;
}

void getgroup(int face, int out[3]) {
  const kromo::AxisTables& t = kromo::axis_tables();
  // The table order is kept, and the weights from getcontrib refer to it. The face must be in
  // 0..127, as it is not checked.
  for (int j = 0; j < 3; ++j) out[j] = t.face[face][j];
}

void getcoord(float radii[66], int vertex, float out[3], const float centre[3]) {
  const Vec3 p = scaled_point({centre[0], centre[1], centre[2]}, radii[vertex], vertex);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

void gettripoint(float out[9], int face, float radii[66], const float centre[3]) {
  int v[3];
  getgroup(face, v);
  // Fills out with three x, y, z triples in the face's vertex order, the layout that getnormal
  // reads.
  for (int j = 0; j < 3; ++j) getcoord(radii, v[j], out + 3 * j, centre);
}

void getnormal(float out[3], const float points[9]) {
  const Vec3 p0 = {points[0], points[1], points[2]};
  const Vec3 p1 = {points[3], points[4], points[5]};
  const Vec3 p2 = {points[6], points[7], points[8]};
  // Same operand order as face_plane, so both normals point the same way; swapping the operands
  // would flip the sign. The length is not normalised.
  const Vec3 n = kromo::cross(kromo::sub(p2, p0), kromo::sub(p1, p0));
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

}  // extern "C"

int getsegment(pixelf* colour, fixcoef* k) {
  // Works on the exact differences, without the truncation and limit of the pixeli version:
  // channel 100 against backing 100.5 gives -0.5 here and 0 there.
  return classify<float>(colour->R - k->backing_color[0], colour->G - k->backing_color[1],
                         colour->B - k->backing_color[2]);
}

int iscenter(pixelf* colour, fixcoef* k) {
  const float ch[3] = {colour->R, colour->G, colour->B};
  for (int i = 0; i < 3; ++i) {
    // No truncation here: with a level of 9.5, a distance of 9.7 is outside, while the pixeli
    // version cuts it to 9 and accepts it.
    if (!(std::fabs(ch[i] - k->backing_color[i]) < k->grain_level16)) return 0;
  }
  return 1;
}

// The caller supplies each coordinate with the sum of the other two, and the octant as base: (7,
// 10, 105, 5, 110, 100, 15) gives 87.
int drawtritable(int base, int y, int ys, int q, int qs, int p, int ps) {
  return base + subdivision_offset<int>(y, ys, q, qs, p, ps);
}

// Takes no base, so the result is the offset within the octant, a multiple of 8 from 0 to 120, and
// the caller adds the octant.
int drawtritable(float y, float ys, float q, float qs, float p, float ps) {
  return subdivision_offset<float>(y, ys, q, qs, p, ps);
}
