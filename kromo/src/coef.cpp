// Translation of the three shapes into per-face plane coefficients.
#include "internal.h"

namespace {

constexpr float kGrain16 = 65535.0f;
constexpr float kGrain8 = 255.0f;

struct PlaneSet {
  float (*plane)[4];
  float* offset;
  float* normal_dot;
};

// Builds each face's plane from its three corners, each being the backing colour moved along a
// direction by that direction's radius. The normal is the raw cross product, not scaled to unit
// length, so its size grows with the face and results are not plain distances. Three zero radii
// give a zero normal.
void write_planes(const float* radii, const PlaneSet& out, const fixcoef* k) {
  const kromo::AxisTables& t = kromo::axis_tables();
  const float bR = k->backing_color[0];
  const float bG = k->backing_color[1];
  const float bB = k->backing_color[2];
  for (int f = 0; f < kKromoFaces; ++f) {
    kromo::Vec3 p[3];
    for (int j = 0; j < 3; ++j) {
      const int v = t.face[f][j];
      const float r = radii[v];
      p[j] = {bR + r * t.direction[v][0], bG + r * t.direction[v][1], bB + r * t.direction[v][2]};
    }
    const kromo::Vec3 a = kromo::sub(p[2], p[0]);
    const kromo::Vec3 b = kromo::sub(p[1], p[0]);
    const kromo::Vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float d = (p[0].x * -n.x - p[0].y * n.y) - p[0].z * n.z;
    out.plane[f][0] = n.x;
    out.plane[f][1] = n.y;
    out.plane[f][2] = n.z;
    out.plane[f][3] = d;
    // As d is minus the first corner's product with the normal, this is that product less the
    // backing colour's: with 10 and 4, d is -10, the offset 6 and normal_dot 4.
    out.offset[f] = -(((n.x * bR + d) + n.y * bG) + n.z * bB);
    out.normal_dot[f] = (n.x * bR + n.y * bG) + n.z * bB;
  }
}

}  // namespace

extern "C" {

int kromcoef_begin(fixcoef* k) {
  const bool grain = k->grain_type != 0;
  // An amount of 0.5 gives 32768.5 and 128.5, truncated to 32768 and 128 in the integer fields;
  // without grain all four are 1.
  k->grain_level16 = grain ? k->grain_amount * kGrain16 + 1.0f : 1.0f;
  k->grain_level8 = grain ? k->grain_amount * kGrain8 + 1.0f : 1.0f;
  k->grain_level16_int = kromo::truncate_to_int(k->grain_level16);
  k->grain_level8_int = kromo::truncate_to_int(k->grain_level8);
  k->coef_state = 0;
  k->reserved10584[0] = 0.0f;
  k->reserved10584[1] = 0.0f;
  for (int i = 0; i < 3; ++i) k->backing_copy[i] = k->backing_color[i];

  // The first flag implies the second; the outer flag alone leaves the inner planes on their own
  // radii.
  const bool allMiddle = (k->flags & kFlagAllFromMiddle) != 0;
  const bool outerMiddle = allMiddle || (k->flags & kFlagOuterFromMiddle) != 0;
  write_planes(allMiddle ? k->mid_radius : k->inner_radius, {k->inner_plane, k->inner_offset, k->inner_normal_dot}, k);
  write_planes(k->mid_radius, {k->mid_plane, k->mid_offset, k->mid_normal_dot}, k);
  write_planes(outerMiddle ? k->mid_radius : k->outer_radius, {k->outer_plane, k->outer_offset, k->outer_normal_dot},
               k);
  return 1;
}

int kromcoef_finish(fixcoef* k) {
  k->coef_state = 0;
  return 1;
}

}  // extern "C"
