// Record helpers and the histogram utility.
#include <cstring>

#include "internal.h"

namespace {

constexpr float kColorParamDefaults[12] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr int32_t kGarbageWipeDefaults[12] = {-1, -1, -1, -1, -1, -1, 999999, 999999, -1, -1, -1, -1};
constexpr uint32_t kReserved20Default = 5;

float blend(float s, float a, float t, float b) { return s * a + t * b; }

// The negated test sends a NaN to 0 along with zero and negatives, and both range checks come
// before the cast because converting an out-of-range float to uint16_t is undefined. The rest
// truncates, so 99.9 becomes 99.
uint16_t to_channel(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 65535.0f) return 65535;
  return static_cast<uint16_t>(v);
}

constexpr int kHgramBins = 256;

// The count is a public field: whatever it holds, the bins in use are 0..256.
int bins_in_use(hgram& h) {
  // The limit is written back to the field, so later steps such as the decrement in diff() start
  // from a valid count.
  if (h.count < 0) h.count = 0;
  if (h.count > kHgramBins) h.count = kHgramBins;
  return h.count;
}

// Weights 1, 2, 1 over four, summed in 64 bits so that full-range bins cannot overflow: 4, 8, 4
// gives 24 >> 2 = 6.
int smoothed(int64_t before, int64_t at, int64_t after) {
  return static_cast<int>((before + 2 * at + after) >> 2);
}

int saturated_difference(int a, int b) {
  const int64_t d = static_cast<int64_t>(a) - b;
  if (d > INT32_MAX) return INT32_MAX;
  if (d < INT32_MIN) return INT32_MIN;
  return static_cast<int>(d);
}

// Reads at most kKromoNameSize - 1 characters, so a source without a terminator is cut there and
// dst still ends in a zero. The two buffers must not overlap, because of memcpy.
void copy_name(char* dst, const char* src) {
  size_t n = strnlen(src, kKromoNameSize - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

extern "C" {

void init_fg_col(fixcoef* k) { memcpy(k->fg_color_params, kColorParamDefaults, sizeof k->fg_color_params); }

void init_bg_col(fixcoef* k) { memcpy(k->bg_color_params, kColorParamDefaults, sizeof k->bg_color_params); }

void init_garbwipe(fixcoef* k) { memcpy(k->garbage_wipe, kGarbageWipeDefaults, sizeof k->garbage_wipe); }

// Leaves the colour parameters, garbage wipe, names and grain fields alone; initialize_data adds
// the first two groups.
void init_KEYp(fixcoef* k) {
  memset(k->backing_color, 0, sizeof k->backing_color);
  k->flags = 0;
  k->reserved16 = 0;
  k->reserved20 = kReserved20Default;
  memset(k->replace_color, 0, sizeof k->replace_color);
  memset(k->inner_radius, 0, sizeof k->inner_radius);
  memset(k->mid_radius, 0, sizeof k->mid_radius);
  memset(k->outer_radius, 0, sizeof k->outer_radius);
  k->coef_state = 0;
}

int initialize_data(fixcoef* k) {
  init_KEYp(k);
  init_fg_col(k);
  init_bg_col(k);
  init_garbwipe(k);
  return 0;
}

// memmove keeps this valid when dst and src are the same record.
void copyKEYp(fixcoef* dst, const fixcoef* src) { memmove(dst, src, sizeof(fixcoef)); }

// t = 0 gives a and t = 1 gives b; t is not limited, so values outside that range extrapolate.
// Each element is computed from the same index of the inputs, which lets out be the same record as
// a or b.
void weightave(fixcoef* out, const fixcoef* a, const fixcoef* b, float t) {
  const float s = 1.0f - t;
  for (int i = 0; i < 3; ++i) out->backing_color[i] = blend(s, a->backing_color[i], t, b->backing_color[i]);
  for (int i = 0; i < kKromoDirections; ++i) {
    out->inner_radius[i] = blend(s, a->inner_radius[i], t, b->inner_radius[i]);
    out->mid_radius[i] = blend(s, a->mid_radius[i], t, b->mid_radius[i]);
    out->outer_radius[i] = blend(s, a->outer_radius[i], t, b->outer_radius[i]);
  }
  for (int i = 0; i < 12; ++i) {
    out->fg_color_params[i] = blend(s, a->fg_color_params[i], t, b->fg_color_params[i]);
    out->bg_color_params[i] = blend(s, a->bg_color_params[i], t, b->bg_color_params[i]);
    out->garbage_wipe[i] = kromo::truncate_to_int(
        blend(s, static_cast<float>(a->garbage_wipe[i]), t, static_cast<float>(b->garbage_wipe[i])));
  }
  out->grain_amount = blend(s, a->grain_amount, t, b->grain_amount);
  for (int i = 0; i < 3; ++i) {
    out->replace_color[i] = to_channel(blend(s, static_cast<float>(a->replace_color[i]), t,
                                             static_cast<float>(b->replace_color[i])));
  }
  // Flags are not blended: the result starts with none set, while the reserved words, names and
  // grain type come from a.
  out->flags = 0;
  out->reserved16 = a->reserved16;
  out->reserved20 = a->reserved20;
  // The names go through locals because out may be a, and copy_name must not copy a buffer onto
  // itself.
  char name1[kKromoNameSize];
  char name2[kKromoNameSize];
  copy_name(name1, a->name1);
  copy_name(name2, a->name2);
  copy_name(out->name1, name1);
  copy_name(out->name2, name2);
  out->grain_type = a->grain_type;
}

}  // extern "C"

// hgram

hgram::hgram(int n) {
  // A negative size means the full 256 bins here, whereas bins_in_use turns a negative count into
  // 0.
  if (n > kHgramBins || n < 0) n = kHgramBins;
  count = n;
  for (int i = 0; i < n; ++i) bins[i] = 0;
}

void hgram::smooth() {
  const int n = bins_in_use(*this);
  if (n < 2) return;
  // Results are collected apart so that each bin is smoothed from its neighbours' old values.
  int out[kHgramBins];
  const int last = n - 1;
  // The end bins stand in for their missing neighbour: 8 followed by 0 gives (8 + 16 + 0) >> 2 =
  // 6.
  out[0] = smoothed(bins[0], bins[0], bins[1]);
  for (int i = 1; i < last; ++i) out[i] = smoothed(bins[i - 1], bins[i], bins[i + 1]);
  out[last] = smoothed(bins[last - 1], bins[last], bins[last]);
  for (int i = 0; i < n; ++i) bins[i] = out[i];
}

void hgram::diff() {
  const int n = bins_in_use(*this);
  if (n < 1) return;
  // Going upwards reads bins[i + 1] before it is overwritten. {3, 7, 4} becomes {4, -3} and the
  // count drops from 3 to 2.
  for (int i = 0; i + 1 < n; ++i) bins[i] = saturated_difference(bins[i + 1], bins[i]);
  --count;
}

void hgram::reverse_entry() {
  for (int i = 0, j = bins_in_use(*this) - 1; i < j; ++i, --j) {
    int t = bins[i];
    bins[i] = bins[j];
    bins[j] = t;
  }
}

// Looks for the first bin above level, then the first later bin below it; bins equal to level
// neither open nor close the run. With level 5, {2, 6, 5, 4} gives start 1 and end 3, so end lies
// just past the run. If the run never drops, the result is 0 although start has been written.
int hgram::find(int& start, int& end, int& level) {
  const int n = bins_in_use(*this);
  int i = 0;
  while (i < n && !(bins[i] > level)) ++i;
  if (i >= n) return 0;
  start = i;
  for (++i; i < n; ++i) {
    if (bins[i] < level) {
      end = i;
      return 1;
    }
  }
  return 0;
}

// The mirror of find, scanning down: end is the last bin above level and start the first bin below
// it on the way down, so here start lies just outside the run.
int hgram::rev_find(int& start, int& end, int& level) {
  int i = bins_in_use(*this) - 1;
  while (i >= 0 && !(bins[i] > level)) --i;
  if (i < 0) return 0;
  end = i;
  for (--i; i >= 0; --i) {
    if (bins[i] < level) {
      start = i;
      return 1;
    }
  }
  return 0;
}

void hgram::get_info(int& min, int& max, int& lowest, int& highest) {
  const int n = bins_in_use(*this);
  min = 0;
  max = 0;
  // Starting from reversed limits leaves lowest above highest when two or more bins are all zero.
  // min and max start at 0, so min stays 0 unless a bin is negative: {0, 4, 0, -2, 0} gives -2, 4,
  // 1 and 3.
  lowest = n - 1;
  highest = 0;
  for (int i = 0; i < n; ++i) {
    if (bins[i] == 0) continue;
    if (bins[i] < min) min = bins[i];
    if (bins[i] > max) max = bins[i];
    if (i < lowest) lowest = i;
    if (i > highest) highest = i;
  }
}

void hgram::report() {}

void hgram::graph() {}
