// Where a colour falls against the three shapes of a set-up.
#pragma once

#include "internal.h"

namespace kromo_test {

// -1 strictly inside the shape at the colour's face, 1 on or outside it.
inline int side_of(fixcoef* k, pixeli c, const float* shape) {
  int v[3];
  getgroup(getsegment(&c, k), v);
  float r[3] = {shape[v[0]], shape[v[1]], shape[v[2]]};
  return kromo::check_face_side(r, v, &c, k);
}

// The backing colour itself is fully background (the keyer's ratio is 0 there);
// the side test has no plane crossing to compare for it.
inline bool keyed_as_background(fixcoef* k, pixeli c) {
  const kromo::Vec3 d = kromo::sub(kromo::colour_of(&c), kromo::backing_of(k));
  if (kromo::length(d) < 1.0f) return true;
  return side_of(k, c, k->inner_radius) == -1 || side_of(k, c, k->mid_radius) == -1;
}

inline bool keyed_as_foreground(fixcoef* k, pixeli c) { return side_of(k, c, k->outer_radius) == 1; }

// Distance of the colour from the backing colour over the distance at which its ray meets the face plane.
inline double plane_ratio(const fixcoef& k, pixeli c, const float* shape) {
  int v[3];
  fixcoef copy = k;
  getgroup(getsegment(&c, &copy), v);
  double p[3][3];
  for (int j = 0; j < 3; ++j) {
    const kromo::Vec3 d = kromo::direction_of(v[j]);
    p[j][0] = k.backing_color[0] + double(shape[v[j]]) * d.x;
    p[j][1] = k.backing_color[1] + double(shape[v[j]]) * d.y;
    p[j][2] = k.backing_color[2] + double(shape[v[j]]) * d.z;
  }
  double a[3], b[3], n[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p[2][i] - p[0][i];
    b[i] = p[1][i] - p[0][i];
  }
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  const double col[3] = {double(c.R) - k.backing_color[0], double(c.G) - k.backing_color[1],
                         double(c.B) - k.backing_color[2]};
  const double p0[3] = {p[0][0] - k.backing_color[0], p[0][1] - k.backing_color[1], p[0][2] - k.backing_color[2]};
  return (n[0] * col[0] + n[1] * col[1] + n[2] * col[2]) / (n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2]);
}

}  // namespace kromo_test
