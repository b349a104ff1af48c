// Internals shared by the library's sources and its tests (hidden symbols).
#pragma once

#include <cmath>
#include <cstdint>

#include "kromo/kromo.h"

namespace kromo {

inline constexpr int kListBufferSize = 10000;
inline constexpr long kMinWorkSize = 7782400;

// Process-wide tables of the shape model.
struct AxisTables {
  float direction[kKromoDirections][3];
  int face[kKromoFaces][3];
};
const AxisTables& axis_tables();

int check_face_side(float radii[3], int vertices[3], pixeli* colour, fixcoef* k);

// Buffers of the list operations; tests read them to see what an operation fed
// to the shape editors.
pixeli* median_buffer();
pixeli* sample_buffer();

// Fine-tuning memory.
struct TuneMemory {
  bool registered;
  int vertices[3];
  float weights[3];
  float inner[3];
  float mid[3];
  float outer[3];
};
const TuneMemory& tune_memory();
void forget_tune_memory();

// Hue, saturation and value in sextant form of a 16-bit colour.
struct Hsv {
  float h;
  float s;
  float v;
};
Hsv hsv_of(uint16_t r, uint16_t g, uint16_t b);

// Work area over the caller's buffer: strict stack allocation.
struct WorkArea {
  unsigned char* base;
  int64_t used;
  int64_t size;
};
WorkArea& work_area();
void* work_alloc(int64_t size);
int work_free(int64_t size);

// Single-precision vector helpers; every product and sum rounded on its own.
struct Vec3 {
  float x;
  float y;
  float z;
};
inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float dot(Vec3 a, Vec3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The first square in double, the other two in single, the root rounded to single.
inline float length(Vec3 a) {
  double sum = static_cast<double>(a.x) * static_cast<double>(a.x);
  sum += static_cast<double>(a.y * a.y);
  sum += static_cast<double>(a.z * a.z);
  return static_cast<float>(std::sqrt(sum));
}
inline Vec3 direction_of(int i) {
  const float* d = axis_tables().direction[i];
  return {d[0], d[1], d[2]};
}
inline Vec3 backing_of(const fixcoef* k) {
  return {k->backing_color[0], k->backing_color[1], k->backing_color[2]};
}
inline Vec3 colour_of(const pixeli* c) {
  return {static_cast<float>(c->R), static_cast<float>(c->G), static_cast<float>(c->B)};
}

// Truncation toward zero that saturates out-of-range values and maps NaN to 0
// (a plain conversion of those is undefined).
inline int32_t truncate_to_int(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The plane of one face of a shape as the side test uses it.
struct FacePlane {
  Vec3 normal;
  float normal_dot_backing;
  float from_backing;  // normal . first point - normal_dot_backing
};
FacePlane face_plane(const float radii[3], const int vertices[3], const fixcoef* k);
// -1 when the colour lies beyond the plane as seen from the backing colour, else 1.
int side_of(const FacePlane& plane, const pixeli* colour);

// Face planes of one shape, kept while the backing colour stays as it is (the
// owner's loop changes only radii). An entry serves only the three radii it
// was made from, bit for bit.
class FacePlaneCache {
 public:
  int side(const float radii[3], int face, const int vertices[3], const pixeli* colour, const fixcoef* k);

 private:
  struct Entry {
    uint32_t radii[3];
    FacePlane plane;
    bool valid;
  };
  Entry entries_[kKromoFaces] = {};
};

// One sample's edit of a shape, the rule of the list editors: the sample's
// face, whose three directions (in vertices) are all the edit can change, and
// which of them it changed (bit j for vertices[j]).
struct SampleEdit {
  int face;
  unsigned changed;
};
SampleEdit edit_sample(pixeli* sample, fixcoef* k, float* shape, bool grow, FacePlaneCache& cache,
                       int vertices[3]);

// The repair of remove_inconsistence for the named directions only.
void repair_directions(int level, fixcoef* k, const int* directions, int n);

inline float clamp_unit(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

// Stable merge sort without extra memory (the library allocates nothing):
// in-place merges by rotation. less(a, b) is the strict order.
template <typename T>
void rotate_left(T* first, T* middle, T* last) {
  auto reverse = [](T* a, T* b) {
    while (a < b) {
      --b;
      T t = *a;
      *a = *b;
      *b = t;
      ++a;
    }
  };
  reverse(first, middle);
  reverse(middle, last);
  reverse(first, last);
}

template <typename T, typename Less>
void merge_in_place(T* first, T* middle, T* last, int64_t n1, int64_t n2, Less less) {
  if (n1 == 0 || n2 == 0) return;
  if (n1 + n2 == 2) {
    if (less(*middle, *first)) {
      T t = *first;
      *first = *middle;
      *middle = t;
    }
    return;
  }
  T* cut1;
  T* cut2;
  int64_t len11;
  int64_t len22;
  if (n1 > n2) {
    len11 = n1 / 2;
    cut1 = first + len11;
    // first element of [middle, last) not less than *cut1
    T* lo = middle;
    int64_t count = last - middle;
    while (count > 0) {
      int64_t half = count / 2;
      if (less(lo[half], *cut1)) {
        lo += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    cut2 = lo;
    len22 = cut2 - middle;
  } else {
    len22 = n2 / 2;
    cut2 = middle + len22;
    // first element of [first, middle) greater than *cut2
    T* lo = first;
    int64_t count = middle - first;
    while (count > 0) {
      int64_t half = count / 2;
      if (!less(*cut2, lo[half])) {
        lo += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    cut1 = lo;
    len11 = cut1 - first;
  }
  rotate_left(cut1, middle, cut2);
  T* newMiddle = cut1 + len22;
  merge_in_place(first, cut1, newMiddle, len11, len22, less);
  merge_in_place(newMiddle, cut2, last, n1 - len11, n2 - len22, less);
}

template <typename T, typename Less>
void stable_sort(T* a, int64_t n, Less less) {
  constexpr int64_t kRun = 16;
  for (int64_t start = 0; start < n; start += kRun) {
    int64_t end = start + kRun < n ? start + kRun : n;
    for (int64_t i = start + 1; i < end; ++i) {
      T v = a[i];
      int64_t j = i;
      while (j > start && less(v, a[j - 1])) {
        a[j] = a[j - 1];
        --j;
      }
      a[j] = v;
    }
  }
  for (int64_t width = kRun; width < n; width *= 2) {
    for (int64_t lo = 0; lo + width < n; lo += 2 * width) {
      int64_t mid = lo + width;
      int64_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      merge_in_place(a + lo, a + mid, a + hi, mid - lo, hi - mid, less);
    }
  }
}

}  // namespace kromo
