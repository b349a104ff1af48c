// The keying library's exported entry points, driven as the engine (or a
// damaged set-up read from a card) could drive them: records patched with
// fuzzed words, then sample operations, automatic set-ups, translations,
// sliders, accessors, the analysis and the histogram utility on fuzzed pixels
// and values. The sanitizers judge: no run may read out of bounds, overflow
// or convert a float out of range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "internal.h"

namespace {

// Sides are drawn as 1 + byte % 12, so a sample list holds between 1 and 144 pixels and is not
// empty.
constexpr int kMaxListSide = 12;
constexpr int kMaxFrameWidth = 24;
constexpr int kMaxFrameHeight = 16;
constexpr int kMaxPatches = 8;
// Size of the output arrays in analysis(). The requested counts there reach exactly this value, so
// raising one without the other would let the library write past the arrays.
constexpr int kMaxSlots = 6;
// Enough for records patched, a selection or set-up, edits, sliders and a
// translation in one input; more steps only made each input slower.
constexpr int kMaxSteps = 8;

// A backing selection, alone or in an automatic set-up, works through ten
// thousand synthetic colours whatever the input and sets the backing colour
// and all three shapes afresh: the first one of an input reaches every state
// a later one could, so later ones are read from the input and skipped.
class Selections {
 public:
  // Asking uses the allowance up, so call this only at the point where a selection is about to
  // run. An earlier or speculative call would keep the real one from ever happening for this
  // input.
  bool allow() {
    if (done_) return false;
    done_ = true;
    return true;
  }

 private:
  bool done_ = false;
};

// Takes any 32-bit pattern as a float, so NaN, infinities, denormals and huge values all reach the
// library. The bits 0x7FC00000, for instance, arrive as a NaN. The copy through memcpy avoids
// reading an integer through a float pointer, which is undefined.
float fuzzed_float(FuzzInput& in) {
  const uint32_t bits = static_cast<uint32_t>(in.u16()) | static_cast<uint32_t>(in.u16()) << 16;
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

// The full signed range, including negatives: the pattern 0xFFFFFFFF becomes -1.
int32_t fuzzed_int(FuzzInput& in) {
  const uint32_t bits = static_cast<uint32_t>(in.u16()) | static_cast<uint32_t>(in.u16()) << 16;
  int32_t v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

// Braced initialisers are evaluated left to right, so the four reads fill R, G, B and spare in a
// fixed order whatever the compiler. The spare field is fuzzed as well.
pixeli fuzzed_pixel(FuzzInput& in) { return {in.u16(), in.u16(), in.u16(), in.u16()}; }

// Colours near one fuzzed colour, so that lists look like a picked patch.
std::vector<pixeli> fuzzed_pixels(FuzzInput& in, int n) {
  std::vector<pixeli> out(static_cast<size_t>(n));
  const pixeli base = fuzzed_pixel(in);
  const uint8_t spread = in.byte();
  for (pixeli& p : out) {
    p = base;
    // A spread of zero gives a list of identical pixels and uses no more input. It also keeps the
    // remainders below from dividing by zero.
    if (spread == 0) continue;
    // Offsets go in steps of 64, a quarter of one 8-bit level, up to 254 * 64 = 16256. The cast
    // wraps past 65535: 65000 + 16256 = 81256 is stored as 15720, so a list near the top of the
    // range also holds dark values.
    p.R = static_cast<uint16_t>(p.R + (in.byte() % spread) * 64);
    p.G = static_cast<uint16_t>(p.G + (in.byte() % spread) * 64);
    p.B = static_cast<uint16_t>(p.B + (in.byte() % spread) * 64);
  }
  return out;
}

// Overwrites fuzzed 32-bit words anywhere in a record.
template <typename Record>
void patch(FuzzInput& in, Record& r) {
  const int n = in.byte() % (kMaxPatches + 1);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&r);
  for (int i = 0; i < n; ++i) {
    // The offset is a whole number of 32-bit words and at most sizeof(Record) - 4, so the copy
    // stays inside the record. For fixcoef, with 2712 words, a draw of 5000 gives word 2288, byte
    // 9152, which lies in outer_plane.
    const size_t at = (in.u16() % (sizeof(Record) / 4)) * 4;
    const int32_t v = fuzzed_int(in);
    memcpy(bytes + at, &v, sizeof v);
  }
}

using ListOp = int (PBSetup::*)(pixeli*, int, int);
using RegionOp = int (PBSetup::*)(const pixeli*, int, int);
// The operations sit in two tables because those taking a writable list and those taking a const
// one have different member pointer types.
const ListOp kListOps[] = {&PBSetup::P_Op_Clean_BG_Noise, &PBSetup::P_Op_Clean_FG_Noise,
                           &PBSetup::P_Op_Spill_Sponge,   &PBSetup::P_Op_Matte_Sponge,
                           &PBSetup::P_Op_Make_FG_Trans,  &PBSetup::P_Op_Restore_Detail};
const RegionOp kRegionOps[] = {&PBSetup::P_Op_Select_BG_Color, &PBSetup::P_Op_Spill_Minus,
                               &PBSetup::P_Op_Spill_Plus,      &PBSetup::P_Op_Matte_Minus,
                               &PBSetup::P_Op_Matte_Plus,      &PBSetup::P_Op_Detail_Minus,
                               &PBSetup::P_Op_Detail_Plus,     &PBSetup::P_Op_Fine_Tuning};
using Slider = int (PBSetup::*)(float);
const Slider kSliders[] = {&PBSetup::P_Fine_Tuning_Small_poly_Detail, &PBSetup::P_Fine_Tuning_Med_poly_Trans,
                           &PBSetup::P_Fine_Tuning_Large_poly_Spill};

// One buffer for the whole process, so its contents carry over from call to call and from input to
// input. The extra element makes up for the rounding down of the division, so that at least
// kMinWorkSize bytes exist.
std::vector<double>& work() {
  static std::vector<double> w(static_cast<size_t>(kromo::kMinWorkSize) / sizeof(double) + 1);
  return w;
}

void sample_operation(FuzzInput& in, PBSetup& s, Selections& selections) {
  const uint8_t which = in.byte();
  const int w = 1 + in.byte() % kMaxListSide;
  const int h = 1 + in.byte() % kMaxListSide;
  std::vector<pixeli> list = fuzzed_pixels(in, w * h);
  constexpr size_t nList = sizeof kListOps / sizeof kListOps[0];
  constexpr size_t nRegion = sizeof kRegionOps / sizeof kRegionOps[0];
  // One number runs over both tables, 6 + 8 = 14 operations. A byte of 20 gives 20 % 14 = 6, which
  // is past the list operations and so picks region entry 0, the backing selection.
  if (which % (nList + nRegion) < nList) {
    (s.*kListOps[which % (nList + nRegion)])(list.data(), w, h);
    return;
  }
  const RegionOp op = kRegionOps[which % (nList + nRegion) - nList];
  // The comparison has to come before allow(), or any other region operation would use up the one
  // selection.
  if (op == &PBSetup::P_Op_Select_BG_Color && !selections.allow()) return;
  (s.*op)(list.data(), w, h);
}

void auto_setup(FuzzInput& in, PBSetup& s, bool packed, Selections& selections) {
  const float widenBg = fuzzed_float(in);
  const float widenFg = fuzzed_float(in);
  const int w = 1 + in.byte() % kMaxFrameWidth;
  const int h = 1 + in.byte() % kMaxFrameHeight;
  const int step = in.byte() % 4;
  std::vector<pixeli> frame = fuzzed_pixels(in, w * h);
  // Everything this step needs has been read by now, so a skipped set-up consumes the same bytes
  // as one that runs and later steps decode alike.
  if (!selections.allow()) return;
  if (packed) {
    std::vector<unsigned char> bgr(static_cast<size_t>(3 * w * h));
    for (size_t i = 0; i < frame.size(); ++i) {
      // Packed pixels are three bytes, blue first, without row padding. Each byte is the high half
      // of the 16-bit channel, undoing the shift by 8.
      bgr[3 * i] = static_cast<unsigned char>(frame[i].B >> 8);
      bgr[3 * i + 1] = static_cast<unsigned char>(frame[i].G >> 8);
      bgr[3 * i + 2] = static_cast<unsigned char>(frame[i].R >> 8);
    }
    s.P_Op_AutoCompute_BGR8bit(widenBg, widenFg, w, h, bgr.data(), work().data(), kromo::kMinWorkSize);
    return;
  }
  std::vector<pixeli> scratch(frame.size());
  s.P_Op_AutoCompute(widenBg, widenFg, w, h, frame.data(), step, scratch.data(), work().data(),
                     kromo::kMinWorkSize);
}

// Works straight on the record inside s, with a backing colour that need not match the one stored
// there. The two low bits of use give all four combinations of the background and foreground
// switches.
void histogram_stage(FuzzInput& in, PBSetup& s) {
  pixeli backing = fuzzed_pixel(in);
  const uint8_t use = in.byte();
  const float widenBg = fuzzed_float(in);
  const float widenFg = fuzzed_float(in);
  const int w = 1 + in.byte() % kMaxFrameWidth;
  const int h = 1 + in.byte() % kMaxFrameHeight;
  std::vector<pixeli> frame = fuzzed_pixels(in, w * h);
  histogram_proc(&backing, frame.data(), w, h, &s.coef, (use & 1) != 0, (use & 2) != 0, widenBg, widenFg);
}

void analysis(FuzzInput& in) {
  // The remainder is 0 to 7, so the counts run from -1 to 6: negative and zero requests are tried,
  // and 6 just fits the arrays.
  const int nBg = static_cast<int>(in.byte() % (kMaxSlots + 2)) - 1;
  const int nFg = static_cast<int>(in.byte() % (kMaxSlots + 2)) - 1;
  const int w = 1 + in.byte() % kMaxFrameWidth;
  const int h = 1 + in.byte() % kMaxFrameHeight;
  std::vector<pixeli> frame = fuzzed_pixels(in, w * h);
  pixeli bg[kMaxSlots];
  pixeli fg[kMaxSlots];
  krom_analyze(frame.data(), w, h, nBg, nFg, bg, fg, work().data(), kromo::kMinWorkSize);
}

void histogram_utility(FuzzInput& in) {
  hgram g(fuzzed_int(in));
  // One bin in sixteen on average takes an arbitrary 32-bit value, negatives included; the rest
  // stay between 0 and 255.
  for (int& b : g.bins) b = in.byte() < 16 ? fuzzed_int(in) : in.byte();
  g.count = in.byte() < 64 ? fuzzed_int(in) : g.count;
  int start = 0;
  int end = 0;
  int level = fuzzed_int(in);
  int lowest = 0;
  int highest = 0;
  g.smooth();
  // The three arguments are references, so whatever this call leaves in them is what rev_find
  // starts from, and start and end go on into get_info.
  g.find(start, end, level);
  g.rev_find(start, end, level);
  g.diff();
  g.reverse_entry();
  g.get_info(start, end, lowest, highest);
}

void colour_queries(FuzzInput& in, PBSetup& s) {
  pixeli c = fuzzed_pixel(in);
  pixelf f = {fuzzed_float(in), fuzzed_float(in), fuzzed_float(in)};
  int v[3];
  float w[3];
  iscenter(&c, &s.coef);
  iscenter(&f, &s.coef);
  getsegment(&f, &s.coef);
  // v and w are not initialised here, so the edits may only use them after a non-negative result.
  if (getcontrib(&c, v, w, &s.coef) >= 0) {
    float r[3] = {fuzzed_float(in), fuzzed_float(in), fuzzed_float(in)};
    if ((in.byte() & 1) != 0) swell_plane(&c, v, w, r, &s.coef);
    else push_plane(&c, v, w, r, &s.coef);
  }
}

void accessors(FuzzInput& in, PBSetup& s) {
  s.P_Param_Median_Sampling(in.byte() & 1);
  s.P_Ext_Mask_Flag(in.byte() & 1);
  s.P_Spill_Process(static_cast<spillproc>(in.byte() % 3));
  // The remainder keeps the sign of the dividend, so types from -4 to 4 are tried; -7 gives -2.
  s.P_Grain_Type(fuzzed_int(in) % 5);
  s.P_Grain_Amount(fuzzed_float(in));
  s.P_Defocus_Shrink(fuzzed_float(in));
  // Reading into an array first fixes the order of the three bytes. As direct call arguments they
  // could be evaluated in any order.
  const unsigned char rgb[3] = {in.byte(), in.byte(), in.byte()};
  s.P_Solid_Replace_Color(rgb[0], rgb[1], rgb[2]);
}

void blend(FuzzInput& in, PBSetup& s) {
  fixcoef other;
  // The second record starts as a copy of the current state, so the two differ only where the
  // patches fell and the blend still gets mostly plausible data.
  s.P_Param_All_Get(&other);
  patch(in, other);
  fixcoef out;
  memset(&out, 0, sizeof out);
  weightave(&out, &s.coef, &other, fuzzed_float(in));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  PBSetup s;
  Selections selections;
  kromo::forget_tune_memory();
  // The end of the input is tested between steps only, so a step that has begun runs through even
  // if its bytes run out.
  for (int steps = 0; steps < kMaxSteps && !in.done(); ++steps) {
    switch (in.byte() % 16) {
      case 0: {
        fixcoef k;
        s.P_Param_All_Get(&k);
        patch(in, k);
        s.P_Param_All_Set(&k);
        break;
      }
      case 1: {
        P_Data_QVSW d;
        s.P_Param_QVSW_Get(&d);
        patch(in, d);
        s.P_Param_QVSW_Set(&d);
        break;
      }
      case 2: {
        // Three separate statements fix the order of the reads, which function arguments would
        // leave to the compiler; a saved input then replays alike under any build.
        const float r = fuzzed_float(in);
        const float g = fuzzed_float(in);
        const float b = fuzzed_float(in);
        s.P_Solid_Backing_Color(r, g, b);
        break;
      }
      case 3:
      case 4:
        sample_operation(in, s, selections);
        break;
      case 5:
        auto_setup(in, s, false, selections);
        break;
      case 6:
        auto_setup(in, s, true, selections);
        break;
      case 7:
        s.P_Op_Translate_Begin();
        s.P_Op_Translate_Finish();
        break;
      case 8:
        (s.*kSliders[in.byte() % 3])(fuzzed_float(in));
        break;
      case 9:
        accessors(in, s);
        break;
      case 10:
        histogram_utility(in);
        break;
      case 11:
        histogram_stage(in, s);
        break;
      case 12:
        analysis(in);
        break;
      case 13:
        colour_queries(in, s);
        break;
      case 14:
        blend(in, s);
        break;
      default:
        s.P_Init();
        break;
    }
  }
  return 0;
}
