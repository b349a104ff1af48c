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

inline bool keyed_as_background(fixcoef* k, pixeli c) {
  return side_of(k, c, k->inner_radius) == -1 || side_of(k, c, k->mid_radius) == -1;
}

inline bool keyed_as_foreground(fixcoef* k, pixeli c) { return side_of(k, c, k->outer_radius) == 1; }

}  // namespace kromo_test
