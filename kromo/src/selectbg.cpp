// Backing colour selection: the inner shape collapses onto the backing colour
// and the outer shape is shrunk off synthetic colours of far-away hues.
#include <cstring>

#include "internal.h"

namespace {

constexpr float kScale = 65535.0f;
constexpr float kPointRadius = 1.0f;
constexpr float kOpenRadius = 130560.0f;
constexpr float kSphereRadius = 32640.0f;
constexpr float kMinSaturation = 0.1f;
constexpr float kPaleSaturation = 0.6f;
constexpr float kDarkValue = 0.07f;
constexpr float kBrightValue = 0.93f;
constexpr float kGreySaturation = 0.00001f;
constexpr float kRowStep = 1337.449f;
constexpr float kColumnStep = 661.9697f;
constexpr float kRedOffset = 6553.5f;
constexpr int kRows = 50;
constexpr int kColumns = 100;
constexpr int kGridSize = kRows * kColumns;
constexpr uint16_t kWhite = 65535;

pixeli g_samples[kromo::kListBufferSize];
static_assert(2 * kGridSize == kromo::kListBufferSize);

// The pass over the grid depends on the backing colour alone (the shape it
// edits is set afresh first), so the outer shape it leaves is kept for the
// last few colours: a backing that comes again costs a copy instead of ten
// thousand shape edits. kromo::sample_buffer() shows the grid of the last
// selection either way.
struct GridOutcome {
  bool used;
  uint16_t R;
  uint16_t G;
  uint16_t B;
  float outer[kKromoDirections];
};
constexpr int kGridOutcomes = 8;
GridOutcome g_outcomes[kGridOutcomes];
int g_nextOutcome = 0;

GridOutcome* remembered_outcome(const pixeli& c) {
  for (GridOutcome& o : g_outcomes) {
    if (o.used && o.R == c.R && o.G == c.G && o.B == c.B) return &o;
  }
  return nullptr;
}

void remember_outcome(const pixeli& c, const fixcoef& k) {
  GridOutcome& o = g_outcomes[g_nextOutcome];
  g_nextOutcome = (g_nextOutcome + 1) % kGridOutcomes;
  o.used = true;
  o.R = c.R;
  o.G = c.G;
  o.B = c.B;
  memcpy(o.outer, k.outer_radius, sizeof o.outer);
}

// Rows from the middle up, then from the middle down; likewise the columns.
int middle_out(int i, int n) { return i < n / 2 ? n / 2 + i : n - 1 - i; }

uint16_t trunc_channel(float v) { return static_cast<uint16_t>(v); }

void fill_grids() {
  int e = 0;
  for (int i = 0; i < kRows; ++i) {
    const float pa = static_cast<float>(middle_out(i, kRows)) * kRowStep;
    for (int j = 0; j < kColumns; ++j, ++e) {
      const float oc = static_cast<float>(middle_out(j, kColumns)) * kColumnStep;
      const float redf = oc - kRedOffset;
      const uint16_t red = redf < 0.0f ? 0 : trunc_channel(redf);
      if (pa >= oc) {
        g_samples[e] = {red, trunc_channel(oc), trunc_channel(pa), 0};
        g_samples[kGridSize + e] = {red, trunc_channel(pa), trunc_channel(oc), 0};
      } else {
        g_samples[e] = {kWhite, kWhite, kWhite, 0};
        g_samples[kGridSize + e] = {kWhite, kWhite, kWhite, 0};
      }
    }
  }
}

uint16_t to_channel(float v) { return static_cast<uint16_t>(v * kScale); }

// Turns a grid colour (given as its hue, saturation and value) by the backing hue.
void rotate_hue(pixeli& c, const kromo::Hsv& hsv, float backingHue) {
  const float v = hsv.v;
  if (v <= 0.0f || hsv.s == 0.0f || hsv.s < kGreySaturation) {
    c.R = c.G = c.B = to_channel(v);
    return;
  }
  float h = backingHue + hsv.h;
  while (h >= 6.0f) h -= 6.0f;
  while (h < 0.0f) h += 6.0f;
  const float s = hsv.s > 1.0f ? 1.0f : hsv.s;
  int i = static_cast<int>(h);
  if (i > 5) i = 5;
  const float f = h - static_cast<float>(i);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  const float sextant[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  c.R = to_channel(sextant[i][0]);
  c.G = to_channel(sextant[i][1]);
  c.B = to_channel(sextant[i][2]);
}

// The grid's colours before they are turned, as hue, saturation and value,
// worked out once; the turned grid is built again only for another hue.
kromo::Hsv g_gridHsv[kromo::kListBufferSize];
bool g_gridHsvBuilt = false;
bool g_gridBuilt = false;
uint32_t g_gridHue = 0;

void build_grid(float backingHue) {
  uint32_t hue;
  memcpy(&hue, &backingHue, sizeof hue);
  if (g_gridBuilt && hue == g_gridHue) return;
  if (!g_gridHsvBuilt) {
    fill_grids();
    for (int e = 0; e < kromo::kListBufferSize; ++e) {
      g_gridHsv[e] = kromo::hsv_of(g_samples[e].R, g_samples[e].G, g_samples[e].B);
    }
    g_gridHsvBuilt = true;
  }
  for (int e = 0; e < kromo::kListBufferSize; ++e) rotate_hue(g_samples[e], g_gridHsv[e], backingHue);
  g_gridBuilt = true;
  g_gridHue = hue;
}

bool sphere_backing(const kromo::Hsv& b) {
  return b.v <= 0.0f || b.s == 0.0f || b.s < kMinSaturation ||
         (b.s < kPaleSaturation && (b.v < kDarkValue || b.v > kBrightValue));
}

}  // namespace

namespace kromo {

pixeli* sample_buffer() { return g_samples; }

Hsv hsv_of(uint16_t r16, uint16_t g16, uint16_t b16) {
  const float r = static_cast<float>(r16) / kScale;
  const float g = static_cast<float>(g16) / kScale;
  const float b = static_cast<float>(b16) / kScale;
  const float v = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const float delta = v - mn;
  Hsv out = {0.0f, 0.0f, v};
  if (!(v > 0.0f)) return out;
  out.s = delta / v;
  if (out.s == 0.0f) return out;
  const float rc = (v - r) / delta;
  const float gc = (v - g) / delta;
  const float bc = (v - b) / delta;
  if (r == v) out.h = bc - gc;
  else if (g == v) out.h = 2.0f + rc - bc;
  else out.h = 4.0f + gc - rc;
  if (out.h < 0.0f) out.h += 6.0f;
  return out;
}

}  // namespace kromo

extern "C" void kromo_select_bg(const pixeli* colour, fixcoef* k) {
  k->backing_color[0] = static_cast<float>(colour->R);
  k->backing_color[1] = static_cast<float>(colour->G);
  k->backing_color[2] = static_cast<float>(colour->B);
  for (int i = 0; i < kKromoDirections; ++i) {
    k->inner_radius[i] = kPointRadius;
    k->mid_radius[i] = kOpenRadius;
    k->outer_radius[i] = kOpenRadius;
  }
  const kromo::Hsv b = kromo::hsv_of(colour->R, colour->G, colour->B);
  if (sphere_backing(b)) {
    for (int i = 0; i < kKromoDirections; ++i) {
      k->mid_radius[i] = kSphereRadius;
      k->outer_radius[i] = kSphereRadius;
    }
  } else {
    build_grid(b.h);
    if (const GridOutcome* o = remembered_outcome(*colour)) {
      memcpy(k->outer_radius, o->outer, sizeof o->outer);
    } else {
      dnt_out(g_samples, kromo::kListBufferSize, 1, k);
      remember_outcome(*colour, *k);
    }
  }
  remove_inconsistence(2, k);
}
