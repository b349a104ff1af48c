// PBSetup: one keyer's set-up, its sample operations and accessors.
#include <cstring>

#include "internal.h"

namespace {

constexpr uint16_t kReplaceDefault = 0x7fff;
constexpr uint32_t kInitFlags = kFlagInitialised | kFlagSpillProcessA;
constexpr float kTranslateFloor = 4096.0f;
// Lies outside the repair levels 0 to 2, so it can mark an operation that runs no repair.
constexpr int kRepairNone = -1;
constexpr float kMaxChannel = 65535.0f;

// Rules of the region operations: one averaged colour, then a repair level.
using ColourRule = int (*)(pixeli, fixcoef*);
using ListRule = int (*)(pixeli*, int, int, fixcoef*);

// Guards every averaging and list operation; region_average divides by the pixel count and relies
// on it being at least 1.
bool bad_samples(const pixeli* pixels, int width, int height) {
  return pixels == nullptr || width < 1 || height < 1;
}

// Channel sums in double, divided by the pixel count, truncated; spare 0.
pixeli region_average(const pixeli* pixels, int width, int height) {
  // Widened before multiplying, since width * height may not fit an int.
  const int64_t n = static_cast<int64_t>(width) * height;
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    r += pixels[i].R;
    g += pixels[i].G;
    b += pixels[i].B;
  }
  const double dn = static_cast<double>(n);
  // A mean of 16-bit channels cannot leave the 16-bit range, so the casts only drop the fraction:
  // 10 and 13 average 11.5 and give 11.
  return {static_cast<uint16_t>(r / dn), static_cast<uint16_t>(g / dn), static_cast<uint16_t>(b / dn), 0};
}

void repair(int level, fixcoef* k) {
  if (level != kRepairNone) remove_inconsistence(level, k);
}

// Shared path of the operations that act on one colour: check, average, apply the rule, then
// repair the order of the radii. A result of 1 means the samples were refused and the set-up is
// unchanged; the rule's own return value is ignored.
int region_op(fixcoef* k, const pixeli* pixels, int width, int height, ColourRule rule, int level) {
  if (bad_samples(pixels, width, height)) return 1;
  rule(region_average(pixels, width, height), k);
  repair(level, k);
  return 0;
}

// As region_op, but the rule receives the whole pixel block through a non-const pointer instead of
// an average.
int list_op(fixcoef* k, pixeli* pixels, int width, int height, ListRule rule, int level) {
  if (bad_samples(pixels, width, height)) return 1;
  rule(pixels, width, height, k);
  repair(level, k);
  return 0;
}

void set_flag(fixcoef& k, uint32_t bit, bool on) {
  if (on) {
    k.flags |= bit;
  } else {
    k.flags &= ~bit;
  }
}

// Everything the construction and P_Init reset, the grain settings aside.
void reset_setup(PBSetup& s) {
  // Must come first: it zeroes the replace colour and the flags, so the replace default is written
  // after it and callers put their flags in after the whole reset.
  initialize_data(&s.coef);
  for (uint16_t& c : s.coef.replace_color) c = kReplaceDefault;
  memset(s.fine_tune_color, 0, sizeof s.fine_tune_color);
  s.fine_tune_spare = 0;
  s.defocus = 0;
  s.defocus_shrink = 0.0f;
  s.defocus_inward = 0;
  memset(s.crop, 0, sizeof s.crop);
  s.coef.name1[0] = '\0';
  s.coef.name2[0] = '\0';
}

void raise_to_floor(float* radii) {
  for (int i = 0; i < kKromoDirections; ++i) {
    if (radii[i] < kTranslateFloor) radii[i] = kTranslateFloor;
  }
}

// A backing colour is a colour: a stored set-up or the engine may hand over
// anything, so channels are kept in 0..65535 and a value that is no number
// counts as 0. Every colour the library itself takes is already in range.
float backing_channel(float v) {
  // Written as a negated test so that a NaN, which fails every comparison, also becomes 0.
  if (!(v >= 0.0f)) return 0.0f;
  return v > kMaxChannel ? kMaxChannel : v;
}

void keep_backing_in_range(fixcoef& k) {
  for (float& c : k.backing_color) c = backing_channel(c);
}

void backing_from(fixcoef& k, const pixeli& c) {
  k.backing_color[0] = static_cast<float>(c.R);
  k.backing_color[1] = static_cast<float>(c.G);
  k.backing_color[2] = static_cast<float>(c.B);
}

}  // namespace

PBSetup::PBSetup() {
  // Zero-filled first so that the fields no reset names (coefficient area,
  // reserved words) never carry stale memory to the engine.
  memset(static_cast<void*>(this), 0, sizeof *this);
  // The direction and face tables are shared by all set-ups; the first constructor builds them and
  // later calls return at once.
  gen_axtable();
  reset_setup(*this);
  // reset_setup leaves the grain fields alone, so that P_Init keeps them; only construction gives
  // them their starting values.
  coef.grain_type = 0;
  coef.grain_amount = 0.0f;
  coef.flags |= kInitFlags;
}

int PBSetup::P_Init() {
  reset_setup(*this);
  // The reset has just cleared the flags, so after P_Init exactly the kInitFlags bits are set.
  coef.flags |= kInitFlags;
  return 0;
}

// Loads the exchange record over a fresh reset, so whatever the record does not carry returns to
// its default, apart from the grain settings. A null pointer is refused before anything changes.
int PBSetup::P_Param_QVSW_Set(const P_Data_QVSW* d) {
  if (d == nullptr) return 1;
  // Copied out before the reset, so a record that overlaps this object's own storage is still read
  // with its old contents.
  P_Data_QVSW in;
  memcpy(&in, d, sizeof in);
  reset_setup(*this);
  memcpy(coef.backing_color, in.backing_color, sizeof coef.backing_color);
  // Replaces the flags outright; the kInitFlags bits are set only if the record has them.
  coef.flags = in.flags;
  memcpy(coef.replace_color, in.replace_color, sizeof coef.replace_color);
  coef.replace_spare = in.replace_spare;
  memcpy(coef.inner_radius, in.inner_radius, sizeof coef.inner_radius);
  memcpy(coef.mid_radius, in.mid_radius, sizeof coef.mid_radius);
  memcpy(coef.outer_radius, in.outer_radius, sizeof coef.outer_radius);
  // Only the backing colour is brought into range; the radii are stored as given, without an order
  // repair.
  keep_backing_in_range(coef);
  return 0;
}

int PBSetup::P_Param_QVSW_Get(P_Data_QVSW* d) {
  if (d == nullptr) return 1;
  memcpy(d->backing_color, coef.backing_color, sizeof d->backing_color);
  d->flags = coef.flags;
  memcpy(d->replace_color, coef.replace_color, sizeof d->replace_color);
  d->replace_spare = coef.replace_spare;
  memcpy(d->inner_radius, coef.inner_radius, sizeof d->inner_radius);
  memcpy(d->mid_radius, coef.mid_radius, sizeof d->mid_radius);
  memcpy(d->outer_radius, coef.outer_radius, sizeof d->outer_radius);
  return 0;
}

int PBSetup::P_Param_All_Get(fixcoef* out) {
  copyKEYp(out, &coef);
  return 0;
}

// Overwrites the whole coefficient record, flags, names and grain included, but not the defocus,
// crop and fine-tune members, which live outside coef. The pointer must be valid, as there is no
// null check.
int PBSetup::P_Param_All_Set(const fixcoef* in) {
  copyKEYp(&coef, in);
  keep_backing_in_range(coef);
  return 0;
}

// Hands out the live record, not a copy: writes through it take effect at once and skip the range
// check on the backing colour. The pointer is good only as long as this object exists.
fixcoef* PBSetup::P_Param_All_Pointer() { return &coef; }

// Sample operations.

namespace {
// Adapts kromo_select_bg, which takes a pointer and returns nothing, to the ColourRule signature.
int select_bg_rule(pixeli c, fixcoef* k) {
  kromo_select_bg(&c, k);
  return 0;
}
}  // namespace

// Needs no repair here because kromo_select_bg ends with its own level 2 pass.
int PBSetup::P_Op_Select_BG_Color(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, select_bg_rule, kRepairNone);
}

// Level 0 keeps the inner radii that jut_in leaves and raises the middle and outer ones where they
// fall below.
int PBSetup::P_Op_Clean_BG_Noise(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, jut_in, 0);
}

// Level 2 keeps the outer radii and lowers the middle and inner ones where they stick out.
int PBSetup::P_Op_Clean_FG_Noise(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, dnt_out, 2);
}

int PBSetup::P_Op_Spill_Sponge(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, jut_out, kRepairNone);
}

int PBSetup::P_Op_Spill_Minus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ljut_out, kRepairNone);
}

int PBSetup::P_Op_Spill_Plus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ldnt_out, 2);
}

// Level 1 keeps the middle radii, lowering the inner and raising the outer ones to fit around
// them.
int PBSetup::P_Op_Matte_Minus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ljut_mid, 1);
}

int PBSetup::P_Op_Matte_Plus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ldnt_mid, 1);
}

int PBSetup::P_Op_Detail_Minus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ljut_in, 0);
}

int PBSetup::P_Op_Detail_Plus(const pixeli* pixels, int width, int height) {
  return region_op(&coef, pixels, width, height, ldnt_in, kRepairNone);
}

int PBSetup::P_Op_Matte_Sponge(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, dnt_mid, 1);
}

int PBSetup::P_Op_Make_FG_Trans(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, jut_mid, 1);
}

int PBSetup::P_Op_Restore_Detail(pixeli* pixels, int width, int height) {
  return list_op(&coef, pixels, width, height, dnt_in, kRepairNone);
}

// Keeps the average in fine_tune_color for P_Fine_Tuning_Color to read back, besides passing it to
// the axis registration. Refused samples leave the previous colour in place.
int PBSetup::P_Op_Fine_Tuning(const pixeli* pixels, int width, int height) {
  if (bad_samples(pixels, width, height)) return 1;
  const pixeli avg = region_average(pixels, width, height);
  fine_tune_color[0] = avg.R;
  fine_tune_color[1] = avg.G;
  fine_tune_color[2] = avg.B;
  kromo_registtuneaxis(avg, &coef);
  return 0;
}

int PBSetup::P_Fine_Tuning_Small_poly_Detail(float x) {
  kromo_modify_low(kromo::clamp_unit(x), &coef, 1, 1.0f);
  return 0;
}

int PBSetup::P_Fine_Tuning_Med_poly_Trans(float x) {
  kromo_modify_high(kromo::clamp_unit(x), &coef, 1, 1.0f);
  return 0;
}

int PBSetup::P_Fine_Tuning_Large_poly_Spill(float x) {
  kromo_modify_color(kromo::clamp_unit(x), &coef, 1, 1.0f);
  return 0;
}

// Automatic set-up.

int PBSetup::P_Op_AutoCompute(float widenBg, float widenFg, int width, int height, pixeli* image, int step,
                              pixeli* scratch, double* work, long workSize) {
  if (height < 1 || width < 1 || image == nullptr || scratch == nullptr || work == nullptr || workSize < 1)
    return 1;
  // A step larger than either side would leave no columns or no rows to sample.
  if (step < 1 || step > width || height < step) return 1;
  // Whole steps only: width 10 with step 3 gives 3 columns, taken at 0, 3 and 6. The scratch
  // buffer must hold cols * rows pixels; its size is not passed in, so the caller has to ensure
  // this.
  const int cols = width / step;
  const int rows = height / step;
  int64_t out = 0;
  for (int y = 0; y < rows; ++y) {
    // The offset is computed in 64 bits because y * step * width may pass the int range on large
    // images.
    const pixeli* row = image + static_cast<int64_t>(y) * step * width;
    for (int x = 0; x < cols; ++x) scratch[out++] = row[static_cast<int64_t>(x) * step];
  }
  pixeli bg{};
  pixeli fg{};
  // The computation sees the packed samples with their reduced size, not the image. A negative
  // result means failure, and then the backing colour is not replaced by bg below.
  if (autocompute_pixel(scratch, cols, rows, &bg, &fg, &coef, kromo::clamp_unit(widenBg),
                        kromo::clamp_unit(widenFg), work, workSize) < 0)
    return 1;
  // Only bg is kept in the backing colour; fg is needed as an output argument and then dropped.
  backing_from(coef, bg);
  return 0;
}

// Same flow as P_Op_AutoCompute but without thinning: the full image goes straight to the
// computation, so there is no step and no scratch buffer.
int PBSetup::P_Op_AutoCompute_BGR8bit(float widenBg, float widenFg, int width, int height, unsigned char* image,
                                      double* work, long workSize) {
  if (height < 1 || width < 1 || image == nullptr || work == nullptr || workSize < 1) return 1;
  pixeli bg{};
  pixeli fg{};
  if (autocompute_pixel_BGR8bit(image, width, height, &bg, &fg, &coef, kromo::clamp_unit(widenBg),
                                kromo::clamp_unit(widenFg), work, workSize) < 0)
    return 1;
  backing_from(coef, bg);
  return 0;
}

// Translation.

int PBSetup::P_Op_Translate_Begin() {
  // The same floor on all three shapes preserves their order: 1, 2000, 30000 becomes 4096, 4096,
  // 30000. The raised radii stay in the set-up after translation.
  raise_to_floor(coef.inner_radius);
  raise_to_floor(coef.mid_radius);
  raise_to_floor(coef.outer_radius);
  // kromcoef_begin reports success as nonzero, while the methods here report it as 0, hence the
  // inversion.
  return kromcoef_begin(&coef) != 0 ? 0 : 1;
}

int PBSetup::P_Op_Translate_Finish() { return kromcoef_finish(&coef) != 0 ? 0 : 1; }

// Accessors.

void PBSetup::P_Param_Median_Sampling(int on) { set_flag(coef, kFlagMedian, on != 0); }

int PBSetup::P_Param_Median_Sampling() { return (coef.flags & kFlagMedian) != 0 ? 1 : 0; }

// Only the value 1 switches the flag on and any other clears it, unlike P_Param_Median_Sampling,
// where every nonzero value counts as on.
void PBSetup::P_Ext_Mask_Flag(int on) { set_flag(coef, kFlagExtMask, on == 1); }

int PBSetup::P_Ext_Mask_Flag() { return (coef.flags & kFlagExtMask) != 0 ? 1 : 0; }

// Two bits encode three modes, with A taking precedence over B. Mode 0 can therefore leave B as it
// was, mode 1 has to clear A for B to count, and mode 2 clears both.
void PBSetup::P_Spill_Process(spillproc mode) {
  switch (mode) {
    case SPILL_PROCESS_0:
      coef.flags |= kFlagSpillProcessA;
      return;
    case SPILL_PROCESS_1:
      coef.flags = (coef.flags & ~kFlagSpillProcessA) | kFlagSpillProcessB;
      return;
    case SPILL_PROCESS_2:
      coef.flags &= ~(kFlagSpillProcessA | kFlagSpillProcessB);
      return;
  }
}

// Reads back the mode the setter encoded.
int PBSetup::P_Spill_Process() {
  // A is tested first because mode 0 may leave B set from an earlier mode 1.
  if ((coef.flags & kFlagSpillProcessA) != 0) return SPILL_PROCESS_0;
  if ((coef.flags & kFlagSpillProcessB) != 0) return SPILL_PROCESS_1;
  return SPILL_PROCESS_2;
}

void PBSetup::P_Solid_Backing_Color(float r, float g, float b) {
  coef.backing_color[0] = backing_channel(r);
  coef.backing_color[1] = backing_channel(g);
  coef.backing_color[2] = backing_channel(b);
}

void PBSetup::P_Solid_Backing_Color(float* r, float* g, float* b) {
  *r = coef.backing_color[0];
  *g = coef.backing_color[1];
  *b = coef.backing_color[2];
}

// Widens by a shift, so 255 is stored as 65280 and not 65535; the matching getter shifts back and
// returns 255 again.
void PBSetup::P_Solid_Replace_Color(unsigned char r, unsigned char g, unsigned char b) {
  coef.replace_color[0] = static_cast<uint16_t>(r << 8);
  coef.replace_color[1] = static_cast<uint16_t>(g << 8);
  coef.replace_color[2] = static_cast<uint16_t>(b << 8);
}

// Drops the low byte: the default 0x7fff reads back as 127.
void PBSetup::P_Solid_Replace_Color(unsigned char* r, unsigned char* g, unsigned char* b) {
  *r = static_cast<unsigned char>(coef.replace_color[0] >> 8);
  *g = static_cast<unsigned char>(coef.replace_color[1] >> 8);
  *b = static_cast<unsigned char>(coef.replace_color[2] >> 8);
}

void PBSetup::P_Defocus_Defocus(int value) { defocus = value; }

int PBSetup::P_Defocus_Defocus() { return defocus; }

void PBSetup::P_Defocus_Shrink(float value) { defocus_shrink = value; }

float PBSetup::P_Defocus_Shrink() { return defocus_shrink; }

void PBSetup::P_Defocus_Inward(int value) { defocus_inward = value; }

int PBSetup::P_Defocus_Inward() { return defocus_inward; }

// Copies the full crop array, so the argument must point at that many ints.
void PBSetup::P_Crop(int* four) { memcpy(crop, four, sizeof crop); }

// Returns the member array itself, so a caller that writes to it changes the set-up.
int* PBSetup::P_Crop() { return crop; }

// A type outside 0..3 is ignored and the old one stays. The grain flag follows the type, with 0
// meaning off.
void PBSetup::P_Grain_Type(int t) {
  if (t < 0 || t > 3) return;
  coef.grain_type = t;
  set_flag(coef, kFlagGrain, t != 0);
}

int PBSetup::P_Grain_Type() { return coef.grain_type; }

// The amount is stored either way; a result of 1 tells the caller that the value lay outside 0..1.
int PBSetup::P_Grain_Amount(float a) {
  coef.grain_amount = kromo::clamp_unit(a);
  return a < 0.0f || a > 1.0f ? 1 : 0;
}

float PBSetup::P_Grain_Amount() { return coef.grain_amount; }

// Writes the three colour channels only; the spare member of out keeps its value.
void PBSetup::P_Fine_Tuning_Color(pixeli* out) {
  out->R = fine_tune_color[0];
  out->G = fine_tune_color[1];
  out->B = fine_tune_color[2];
}
