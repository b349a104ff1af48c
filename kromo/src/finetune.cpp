// Fine tuning: three sliders that move one registered colour's face of the
// inner, middle or outer shape relative to where it was at registration.
#include "internal.h"

namespace {

constexpr float kSliderRange = 65535.0f;
constexpr float kMinRadius = 1.0f;

kromo::TuneMemory g_tune = {false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

int modify(float x, fixcoef* k, int enable, float* shape, const float* saved, int level) {
  // Before any colour was registered there is no face to move.
  if (enable != 1 || !g_tune.registered) return 0;
  const float f = ((x - 0.5f) + (x - 0.5f)) * kSliderRange;
  for (int j = 0; j < 3; ++j) shape[g_tune.vertices[j]] = saved[j] + f * g_tune.weights[j];
  for (int j = 0; j < 3; ++j) {
    float& r = shape[g_tune.vertices[j]];
    if (!(r > kMinRadius)) r = kMinRadius;
  }
  remove_inconsistence(level, k);
  return 0;
}

}  // namespace

namespace kromo {
const TuneMemory& tune_memory() { return g_tune; }
void forget_tune_memory() { g_tune = TuneMemory{false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; }
}  // namespace kromo

extern "C" {

int kromo_registtuneaxis(pixeli colour, fixcoef* k) {
  int v[3];
  float w[3];
  const int r = getcontrib(&colour, v, w, k);
  if (r < 0) return r;
  g_tune.registered = true;
  for (int j = 0; j < 3; ++j) {
    g_tune.vertices[j] = v[j];
    g_tune.weights[j] = w[j];
    g_tune.inner[j] = k->inner_radius[v[j]];
    g_tune.mid[j] = k->mid_radius[v[j]];
    g_tune.outer[j] = k->outer_radius[v[j]];
  }
  return 1;
}

int kromo_modify_low(float x, fixcoef* k, int enable, float spare) {
  (void)spare;
  return modify(x, k, enable, k->inner_radius, g_tune.inner, 0);
}

int kromo_modify_high(float x, fixcoef* k, int enable, float spare) {
  (void)spare;
  return modify(x, k, enable, k->mid_radius, g_tune.mid, 1);
}

int kromo_modify_color(float x, fixcoef* k, int enable, float spare) {
  (void)spare;
  return modify(x, k, enable, k->outer_radius, g_tune.outer, 2);
}

}  // extern "C"
