// Sample-driven shape editing: nudges at one colour's face, and plane fits that
// put every sample of a list on the wanted side of a shape.
#include <cmath>

#include "internal.h"

namespace {

// At weight 1 the two factors nearly cancel: 1.07 * 0.9346 is about 1.00002, so a grow followed by
// a shrink almost restores the radius.
constexpr float kShrinkFactor = -0.0654f;
constexpr float kGrowFactor = 0.07f;
constexpr double kSingleVertexWeight = 0.999;
constexpr double kSwellMargin = 1.01;
constexpr double kPushMargin = 0.99;
constexpr double kSpongePush = 1.1;
// Three times full scale; both fits start here and also treat it as the upper limit of their
// search value.
constexpr float kFitStart = 196605.0f;
constexpr int kSwellSteps = 18;
constexpr int kPushSteps = 21;
constexpr float kFullScale = 65535.0f;
constexpr int kMedianWidth = 3;

pixeli g_median[kromo::kListBufferSize];

enum ShapeLevel { kInner = 0, kMiddle = 1, kOuter = 2 };

float* shape_of(fixcoef* k, ShapeLevel level) {
  if (level == kInner) return k->inner_radius;
  if (level == kMiddle) return k->mid_radius;
  return k->outer_radius;
}

// Scales the three radii of the colour's face by its weights, so repeated nudges compound. Growing
// at weight 0.5 multiplies by 1.035, taking 20000 to 20700. A negative getcontrib result leaves
// the shape untouched.
int nudge(pixeli colour, fixcoef* k, ShapeLevel level, float factor) {
  int v[3];
  float w[3];
  if (getcontrib(&colour, v, w, k) < 0) return -1;
  float* shape = shape_of(k, level);
  for (int j = 0; j < 3; ++j) {
    const float f = 1.0f + factor * w[j];
    shape[v[j]] = shape[v[j]] * f;
  }
  return 1;
}

// The 19-exchange median-of-nine network.
constexpr int kMedianNetwork[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2}, {4, 5}, {7, 8}, {0, 3},
                                       {5, 8}, {4, 7}, {3, 6}, {1, 4}, {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};

// Index of the median by luma; equal lumas are ordered by position.
template <typename Luma>
int median_index(const Luma* luma) {
  int idx[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  auto less = [luma](int a, int b) { return luma[a] < luma[b] || (luma[a] == luma[b] && a < b); };
  for (const auto& e : kMedianNetwork) {
    // The order within a pair matters: the smaller entry goes to the first position, so {4, 2}
    // leaves the smaller at 4. Only position 4 is certain to hold its rank at the end; the other
    // eight are not fully sorted.
    if (less(idx[e[1]], idx[e[0]])) {
      const int t = idx[e[0]];
      idx[e[0]] = idx[e[1]];
      idx[e[1]] = t;
    }
  }
  return idx[4];
}

double luma_of(double r, double g, double b) { return r * 0.299 + g * 0.5864 + b * 0.1146; }

uint16_t clamp_luma(double l) {
  // Goes through 64 bits so that the range checks see the value before it is narrowed to 16.
  const int64_t v = static_cast<int64_t>(l);
  if (v < 0) return 0;
  if (v > 65535) return 65535;
  return static_cast<uint16_t>(v);
}

// The (width-2) x (height-2) medians of the interior positions, row by row.
int64_t median_pass(const pixeli* pixels, int width, int height) {
  int64_t out = 0;
  for (int y = 1; y < height - 1; ++y) {
    for (int x = 1; x < width - 1; ++x) {
      // A copy, because eval_median_pixel writes lumas into the nine it is given and the source
      // picture must keep its own values.
      pixeli nine[9];
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        const pixeli* row = pixels + static_cast<int64_t>(y + dy) * width;
        for (int dx = -1; dx <= 1; ++dx) nine[n++] = row[x + dx];
      }
      eval_median_pixel(&g_median[out++], nine);
    }
  }
  return out;
}

uint16_t pushed_channel(uint16_t channel, float backing) {
  // Moves the channel a tenth further from the backing: 30000 against 20000 becomes 31000. The
  // fraction is cut off.
  const double v = static_cast<double>(static_cast<float>(channel) - backing) * kSpongePush + backing;
  if (v > 65535.0) return 65535;
  if (!(v >= 0.0)) return 0;  // below zero, or no number (a backing colour that is none)
  return static_cast<uint16_t>(v);
}

void push_away(pixeli* samples, int64_t n, const fixcoef* k) {
  for (int64_t i = 0; i < n; ++i) {
    samples[i].R = pushed_channel(samples[i].R, k->backing_color[0]);
    samples[i].G = pushed_channel(samples[i].G, k->backing_color[1]);
    samples[i].B = pushed_channel(samples[i].B, k->backing_color[2]);
  }
}

bool same_colour(const pixeli& a, const pixeli& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// Runs the samples in order against one shape, so each sees the radii left by those before it.
// Returns 0 for rejected input as well, and does not call remove_inconsistence.
int list_edit(pixeli* pixels, int width, int height, fixcoef* k, ShapeLevel level, bool grow, bool pushFirst) {
  if (pixels == nullptr || width < 1 || height < 1) return 0;
  const int64_t n = static_cast<int64_t>(width) * height;
  pixeli* samples = pixels;
  int64_t count = n;
  // Pictures too small for a 3 x 3 neighbourhood or larger than the buffer are used unfiltered,
  // even with the flag set. A 100 x 100 picture just passes and yields 9604 medians.
  if ((k->flags & kFlagMedian) != 0 && width >= kMedianWidth && height >= kMedianWidth &&
      n <= kromo::kListBufferSize) {
    count = median_pass(pixels, width, height);
    samples = g_median;
  }
  // Without the median pass, samples is the caller's own array, so the pushed colours overwrite
  // it.
  if (pushFirst) push_away(samples, count, k);
  float* shape = shape_of(k, level);
  kromo::FacePlaneCache cache;
  int v[3];
  // A sample of the colour before it, whose edit changed nothing, meets the
  // same shape and changes nothing either: runs of one colour (a flat patch,
  // the backing grid's white half) cost one edit.
  bool lastChangedNothing = false;
  for (int64_t i = 0; i < count; ++i) {
    // The flag starts false, so the first sample never looks at index -1; a skipped sample leaves
    // it true, which lets a long run continue.
    if (lastChangedNothing && same_colour(samples[i], samples[i - 1])) continue;
    lastChangedNothing = kromo::edit_sample(&samples[i], k, shape, grow, cache, v).changed == 0;
  }
  return 0;
}

// The colour's distance from the backing colour, all in single precision.
float distance_single(const pixeli* colour, const fixcoef* k) {
  const kromo::Vec3 d = kromo::sub(kromo::colour_of(colour), kromo::backing_of(k));
  return std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
}

// With nearly all weight on one direction the plane search is replaced by setting that radius
// directly from the colour's distance: 10000 gives 10100 when swelling and 9900 when pushing. The
// other two radii stay as they are.
bool single_vertex(pixeli* colour, const float weights[3], float radii[3], fixcoef* k, double margin) {
  for (int j = 0; j < 3; ++j) {
    if (static_cast<double>(weights[j]) > kSingleVertexWeight) {
      radii[j] = static_cast<float>(static_cast<double>(distance_single(colour, k)) * margin);
      return true;
    }
  }
  return false;
}

float grown(float r, float f, float w) {
  const float t = f * w;
  return t > r ? t : r;
}

// The radius falls as j rises: weight 0.5 and j 4 give at most 32767.5. A weight that is zero,
// negative or no number keeps the old radius and avoids the division.
float shrunk(float r, float j, float w) {
  if (!(w > 0.0f)) return r;
  const float t = kFullScale / (w * j);
  return t < r ? t : r;
}

}  // namespace

namespace kromo {

pixeli* median_buffer() { return g_median; }

// Tests the side first, and only a sample still on the unwanted side goes on to the weights and
// the fit. The fit works on the copy r, so a failure at any stage leaves the shape unchanged.
SampleEdit edit_sample(pixeli* sample, fixcoef* k, float* shape, bool grow, FacePlaneCache& cache, int v[3]) {
  const int face = getsegment(sample, k);
  getgroup(face, v);
  float r[3] = {shape[v[0]], shape[v[1]], shape[v[2]]};
  const int side = cache.side(r, face, v, sample, k);
  if (grow ? side == -1 : side == 1) return {face, 0};
  float w[3];
  if (getcontrib(sample, v, w, k) < 0) return {face, 0};
  if ((grow ? swell_plane(sample, v, w, r, k) : push_plane(sample, v, w, r, k)) < 0) return {face, 0};
  unsigned changed = 0;
  for (int j = 0; j < 3; ++j) {
    // Accepts only moves in the wanted direction, since the single-vertex shortcut may return a
    // radius on the other side of the old one. Changes to the first and third radii give a mask of
    // 5.
    if (grow ? r[j] > shape[v[j]] : r[j] < shape[v[j]]) {
      shape[v[j]] = r[j];
      changed |= 1u << j;
    }
  }
  return {face, changed};
}

}  // namespace kromo

extern "C" {

int ldnt_in(pixeli colour, fixcoef* k) { return nudge(colour, k, kInner, kShrinkFactor); }
int ldnt_mid(pixeli colour, fixcoef* k) { return nudge(colour, k, kMiddle, kShrinkFactor); }
int ldnt_out(pixeli colour, fixcoef* k) { return nudge(colour, k, kOuter, kShrinkFactor); }
int ljut_in(pixeli colour, fixcoef* k) { return nudge(colour, k, kInner, kGrowFactor); }
int ljut_mid(pixeli colour, fixcoef* k) { return nudge(colour, k, kMiddle, kGrowFactor); }
int ljut_out(pixeli colour, fixcoef* k) { return nudge(colour, k, kOuter, kGrowFactor); }

int jut_in(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kInner, true, false);
}
int jut_mid(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kMiddle, true, false);
}
// The only list edit that pushes the samples away from the backing colour before fitting.
int jut_out(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kOuter, true, true);
}
int dnt_in(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kInner, false, false);
}
int dnt_mid(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kMiddle, false, false);
}
int dnt_out(pixeli* pixels, int width, int height, fixcoef* k) {
  return list_edit(pixels, width, height, k, kOuter, false, false);
}

// Halving search for a common f, where each radius becomes the larger of its old value and f times
// its weight. Trials always start from the incoming radii, which are written only on success, so
// -1 leaves them intact.
int swell_plane(pixeli* colour, int vertices[3], float weights[3], float radii[3], fixcoef* k) {
  if (single_vertex(colour, weights, radii, k, kSwellMargin)) return 1;
  float f = kFitStart;
  float step = kFitStart;
  for (int i = 0; i < kSwellSteps; ++i) {
    float trial[3];
    for (int j = 0; j < 3; ++j) trial[j] = grown(radii[j], f, weights[j]);
    const int side = kromo::check_face_side(trial, vertices, colour, k);
    step = step * 0.5f;
    // Side 1 means f is still too small. If even the first trial reports it, f goes to 294907.5,
    // over the limit, and the fit fails. Eighteen halvings bring the last step to about 0.75.
    f = side >= 1 ? f + step : f - step;
    if (f > kFitStart || f < 0.0f) return -1;
  }
  for (int j = 0; j < 3; ++j) radii[j] = grown(radii[j], f, weights[j]);
  return 1;
}

// Mirrors swell_plane with an inverse scale: a larger d means smaller radii, so side 1 lowers d to
// let them grow back. The first trial uses the smallest radii, and if that does not give side 1
// the fit fails. The 21 halvings end at a step of about 0.09.
int push_plane(pixeli* colour, int vertices[3], float weights[3], float radii[3], fixcoef* k) {
  if (single_vertex(colour, weights, radii, k, kPushMargin)) return 1;
  float d = kFitStart;
  float step = kFitStart;
  for (int i = 0; i < kPushSteps; ++i) {
    float trial[3];
    for (int j = 0; j < 3; ++j) trial[j] = shrunk(radii[j], d, weights[j]);
    const int side = kromo::check_face_side(trial, vertices, colour, k);
    step = step * 0.5f;
    d = side > 0 ? d - step : d + step;
    if (d > kFitStart || d < 0.0f) return -1;
  }
  for (int j = 0; j < 3; ++j) radii[j] = shrunk(radii[j], d, weights[j]);
  return 1;
}

void eval_median_pixel(pixeli* out, pixeli nine[9]) {
  uint16_t luma[9];
  for (int i = 0; i < 9; ++i) {
    luma[i] = clamp_luma(luma_of(nine[i].R, nine[i].G, nine[i].B));
    // The luma also stays in the caller's nine pixels and travels to the output in spare.
    nine[i].spare = luma[i];
  }
  *out = nine[median_index(luma)];
}

// Unlike the integer version, lumas are neither clamped nor cut to whole numbers, so 100.2 and
// 100.9 stay distinct here but would tie there and be ordered by position. The fourth component of
// each input is overwritten.
void eval_median_pixelf(float out[4], float nine[9][4]) {
  float luma[9];
  for (int i = 0; i < 9; ++i) {
    luma[i] = static_cast<float>(luma_of(nine[i][0], nine[i][1], nine[i][2]));
    nine[i][3] = luma[i];
  }
  const int m = median_index(luma);
  for (int c = 0; c < 4; ++c) out[c] = nine[m][c];
}

}  // extern "C"
