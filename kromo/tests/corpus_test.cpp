// Whole-record corpus: every operation of the library on fixed synthetic
// frames and sample lists, each case reduced to one digest over the return
// values and the complete records (set-up, stored form, outputs) after every
// step. The digests were recorded from the library as it was before its speed
// work; any change of a single bit of any record shows here.
//
// KROMO_CORPUS_PRINT=1 prints the table of digests the library gives now.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frames.h"
#include "internal.h"
#include "keying.h"

namespace {

using namespace kromo_test;

// FNV-1a over bytes, 64 bits.
class Digest {
 public:
  // The hash carries on from call to call with no length or separator mixed in. The digest
  // therefore depends on the order of the bytes fed in, but not on how they are split into calls.
  void bytes(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= b[i];
      h_ *= 0x100000001b3ull;
    }
  }
  // The integer is hashed as it lies in memory, so the recorded digests hold for one byte order.
  void value(int32_t v) { bytes(&v, sizeof v); }
  // Hashes the object itself and then the stored form derived from it, so a change in
  // P_Param_QVSW_Get shows up even when the set-up is unchanged. The cast is there to call the
  // getter on a const reference.
  void setup(const PBSetup& s) {
    bytes(&s, sizeof s);
    P_Data_QVSW stored;
    // Zeroed first so that bytes the getter does not write, padding included, hash the same on
    // every run.
    memset(&stored, 0, sizeof stored);
    const_cast<PBSetup&>(s).P_Param_QVSW_Get(&stored);
    bytes(&stored, sizeof stored);
  }
  void pixels(const pixeli* p, size_t n) { bytes(p, n * sizeof(pixeli)); }
  uint64_t result() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

using Frame = std::vector<pixeli>;

constexpr Rgb8 kBlue = {30, 50, 200};
constexpr Rgb8 kSkin = {200, 150, 120};
constexpr Rgb8 kGrey = {128, 128, 128};

// Skin fills the middle third from a quarter of the height down to the bottom edge, with a red
// block in the top left corner. At 120 by 68 the skin covers x 40 to 80 and y 17 to 68.
Frame blue_scene(int w, int h) {
  return make_frame(w, h, kBlue, {{w / 3, h / 4, w * 2 / 3, h, kSkin}, {0, 0, w / 5, h / 5, kRed}}, 12, 11);
}

Frame many_clusters(int w, int h) {
  std::vector<Block> blocks;
  const Rgb8 colours[] = {{210, 40, 40}, {220, 200, 40}, {30, 50, 200}, {200, 150, 120}, {90, 90, 90},
                          {250, 250, 250}, {10, 10, 10}, {140, 60, 200}, {60, 160, 160}, {30, 120, 40}};
  // Ten blocks in five columns and two rows. At 160 by 90, block 7 starts from cell (64, 45) and
  // spans x 66 to 90 and y 48 to 75; the next column starts at x 98, so green stays visible
  // between blocks.
  for (int i = 0; i < 10; ++i) {
    const int x = (i % 5) * w / 5;
    const int y = (i / 5) * h / 2;
    blocks.push_back({x + 2, y + 3, x + w / 6, y + h / 3, colours[i]});
  }
  return make_frame(w, h, kGreen, blocks, 40, 3);
}

// Full 16-bit channels (not multiples of 256), as a 16-bit source gives them.
Frame deep_frame(int w, int h, Rgb8 backing, uint32_t seed) {
  Frame f = make_frame(w, h, backing, {{w / 4, h / 4, w / 2, h / 2, kRed}}, 6, seed);
  // A second noise stream with its own seed. It is drawn in the order R, G, B for each pixel, and
  // changing that order would change the frame and the digests that depend on it.
  Noise n{seed * 7u};
  for (pixeli& p : f) {
    p.R = static_cast<uint16_t>(p.R | (n.next(127) + 128));
    p.G = static_cast<uint16_t>(p.G | (n.next(127) + 128));
    p.B = static_cast<uint16_t>(p.B | (n.next(127) + 128));
  }
  return f;
}

// A frame is a flat vector without dimensions, so width and height must repeat the size used
// inside make. The name becomes part of the case names under which digests are looked up.
struct Picture {
  const char* name;
  Frame (*make)();
  int width;
  int height;
};

// The classification cases pick entries 0 and 3 by index, so new pictures belong at the end;
// inserting one earlier would make those cases run on another frame.
const Picture kPictures[] = {
    {"green480", [] { return green_scene(480, 270, 8); }, 480, 270},
    {"green96", [] { return green_scene(96, 54, 8); }, 96, 54},
    {"green_odd", [] { return green_scene(33, 17, 20, 7); }, 33, 17},
    {"blue120", [] { return blue_scene(120, 68); }, 120, 68},
    {"clusters160", [] { return many_clusters(160, 90); }, 160, 90},
    {"grey64", [] { return make_frame(64, 36, kGrey, {{10, 10, 30, 30, kRed}}, 4, 5); }, 64, 36},
    {"dark48", [] { return make_frame(48, 27, {10, 12, 9}, {}, 3, 9); }, 48, 27},
    {"deep_green80", [] { return deep_frame(80, 45, kGreen, 13); }, 80, 45},
    {"deep_blue40", [] { return deep_frame(40, 30, kBlue, 17); }, 40, 30},
    {"one_pixel", [] { return make_frame(1, 1, kGreen, {}, 0); }, 1, 1},
    {"tiny3x2", [] { return make_frame(3, 2, kGreen, {{1, 0, 2, 1, kRed}}, 0); }, 3, 2},
};

// Automatic set-up on both input paths, with widen factors and steps.
struct AutoCase {
  float widenBg;
  float widenFg;
  int step;
};
const AutoCase kAutoCases[] = {{0.0f, 0.0f, 1}, {0.3f, 0.7f, 1}, {1.0f, 1.0f, 2}, {0.05f, 0.0f, 3}};

void auto_pixel(const Picture& pic, Digest& d) {
  const Frame f = pic.make();
  std::vector<double> work = work_buffer();
  for (const AutoCase& c : kAutoCases) {
    // A step larger than the picture is left out: tiny3x2 skips the row with step 3, and one_pixel
    // runs just the two rows with step 1.
    if (c.step > pic.width || c.step > pic.height) continue;
    // AutoCompute gets writable pixels, so each run starts from its own copy and cannot affect the
    // next one.
    Frame image = f;
    Frame scratch(f.size());
    PBSetup s;
    d.value(s.P_Op_AutoCompute(c.widenBg, c.widenFg, pic.width, pic.height, image.data(), c.step, scratch.data(),
                               work.data(), kWorkSize));
    d.setup(s);
    d.pixels(scratch.data(), scratch.size());
    // The set-up is hashed before and after translation, so a difference can be traced to the
    // automatic fit or to the derived planes.
    d.value(s.P_Op_Translate_Begin());
    d.setup(s);
  }
}

void auto_bgr8(const Picture& pic, Digest& d) {
  std::vector<unsigned char> packed = to_bgr8(pic.make());
  std::vector<double> work = work_buffer();
  for (const AutoCase& c : kAutoCases) {
    // This entry point takes no step, so the rows that run are the two with step 1: widen factors
    // (0, 0) and (0.3, 0.7).
    if (c.step != 1 && c.widenBg != 0.3f) continue;
    PBSetup s;
    d.value(s.P_Op_AutoCompute_BGR8bit(c.widenBg, c.widenFg, pic.width, pic.height, packed.data(), work.data(),
                                       kWorkSize));
    d.setup(s);
  }
}

void analysis(const Picture& pic, Digest& d) {
  const Frame f = pic.make();
  std::vector<double> work = work_buffer();
  const int counts[][2] = {{1, 0}, {3, 2}, {5, 1}, {0, 4}};
  for (const auto& c : counts) {
    // Sized for the largest counts in the table, 5 and 4, and zeroed so that the entries beyond
    // the requested count hash as zero when the whole arrays are digested.
    pixeli bg[5] = {};
    pixeli fg[4] = {};
    d.value(krom_analyze(f.data(), pic.width, pic.height, c[0], c[1], bg, fg, work.data(), kWorkSize));
    d.pixels(bg, 5);
    d.pixels(fg, 4);
  }
}

void histograms(const Picture& pic, Digest& d) {
  const Frame f = pic.make();
  std::vector<double> work = work_buffer();
  pixeli bg[1] = {};
  pixeli fg[1] = {};
  krom_analyze(f.data(), pic.width, pic.height, 1, 1, bg, fg, work.data(), kWorkSize);
  const bool uses[][2] = {{true, true}, {true, false}, {false, true}};
  const float widens[][2] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {-0.4f, 2.0f}};
  // Three use combinations times three widen pairs, on both input forms, make 18 histogram runs
  // per picture.
  for (const auto& u : uses) {
    for (const auto& w : widens) {
      Frame image = f;
      PBSetup s;
      // The histogram step edits the coefficients in place, so both input forms begin with a new
      // set-up and the same backing selection.
      kromo_select_bg(&bg[0], &s.coef);
      d.value(histogram_proc(&bg[0], image.data(), pic.width, pic.height, &s.coef, u[0], u[1], w[0], w[1]) ? 1 : 0);
      d.setup(s);
      std::vector<unsigned char> packed = to_bgr8(f);
      PBSetup t;
      kromo_select_bg(&bg[0], &t.coef);
      d.value(histogram_proc_BGR8bit(&bg[0], packed.data(), pic.width, pic.height, &t.coef, u[0], u[1], w[0], w[1])
                  ? 1
                  : 0);
      d.setup(t);
    }
  }
}

// Sample operations in the order of the keyer's sample modes.
using SampleOp = int (PBSetup::*)(pixeli*, int, int);
using RegionOp = int (PBSetup::*)(const pixeli*, int, int);

// Exactly one of the two pointers is set. The list operations take writable samples and the region
// operations take const ones, so a single member pointer type could not hold both.
struct Operation {
  SampleOp list;
  RegionOp region;
};
const Operation kOperations[] = {
    {nullptr, &PBSetup::P_Op_Select_BG_Color}, {&PBSetup::P_Op_Clean_BG_Noise, nullptr},
    {&PBSetup::P_Op_Clean_FG_Noise, nullptr},  {&PBSetup::P_Op_Spill_Sponge, nullptr},
    {nullptr, &PBSetup::P_Op_Spill_Minus},     {nullptr, &PBSetup::P_Op_Spill_Plus},
    {nullptr, &PBSetup::P_Op_Matte_Minus},     {nullptr, &PBSetup::P_Op_Matte_Plus},
    {nullptr, &PBSetup::P_Op_Detail_Minus},    {nullptr, &PBSetup::P_Op_Detail_Plus},
    {&PBSetup::P_Op_Matte_Sponge, nullptr},    {&PBSetup::P_Op_Make_FG_Trans, nullptr},
    {&PBSetup::P_Op_Restore_Detail, nullptr},  {nullptr, &PBSetup::P_Op_Fine_Tuning},
};

int apply(PBSetup& s, const Operation& op, pixeli* pixels, int w, int h) {
  return op.list != nullptr ? (s.*op.list)(pixels, w, h) : (s.*op.region)(pixels, w, h);
}

// Picks of the operator: a patch of the subject, of the backing, of spill.
struct Pick {
  Rgb8 colour;
  int noise;
  int width;
  int height;
};
// The sample counts range from 9 to 400 and include 99, 100 and 101. Shapes such as 2 by 50 and
// 101 by 1 also exercise uneven widths and heights.
const Pick kPicks[] = {{kRed, 20, 10, 10},       {kGreen, 15, 20, 20},  {{120, 190, 90}, 10, 7, 5},
                       {kSkin, 30, 3, 3},        {{90, 160, 150}, 6, 2, 50}, {{250, 250, 250}, 4, 4, 4},
                       {kDarkGreen, 12, 101, 1}, {{20, 60, 30}, 25, 11, 9}};

void sample_ops(Rgb8 backing, bool median, Digest& d) {
  PBSetup start;
  // Eight-bit channels move to the high byte, so 200 becomes 51200.
  const pixeli b = {static_cast<uint16_t>(backing.r << 8), static_cast<uint16_t>(backing.g << 8),
                    static_cast<uint16_t>(backing.b << 8), 0};
  d.value(start.P_Op_Select_BG_Color(&b, 1, 1));
  start.P_Param_Median_Sampling(median ? 1 : 0);
  d.setup(start);
  // Each operation alone from the same start, on every pick.
  for (const Operation& op : kOperations) {
    // The seed restarts for each operation, so all of them see the same eight lists and differ in
    // their digests through their own work alone.
    uint32_t seed = 21;
    for (const Pick& p : kPicks) {
      PBSetup s = start;
      Frame list = make_frame(p.width, p.height, p.colour, {}, p.noise, seed++);
      d.value(apply(s, op, list.data(), p.width, p.height));
      d.setup(s);
      // The list operations may alter or reorder the samples they are given, so the list is part
      // of the result.
      d.pixels(list.data(), list.size());
    }
  }
  // All of them in a row, twice: each edit starts from the previous one's shapes.
  PBSetup s = start;
  uint32_t seed = 40;
  for (int round = 0; round < 2; ++round) {
    // Starts at 1 to leave out the backing selection, which would replace the shapes built up by
    // the earlier edits.
    for (size_t i = 1; i < sizeof kOperations / sizeof kOperations[0]; ++i) {
      // The round shifts the choice of pick: operation 1 gets pick 1 in the first round and pick 2
      // in the second, so the rounds do not repeat the same input.
      const Pick& p = kPicks[(i + round) % (sizeof kPicks / sizeof kPicks[0])];
      Frame list = make_frame(p.width, p.height, p.colour, {}, p.noise, seed++);
      d.value(apply(s, kOperations[i], list.data(), p.width, p.height));
      d.setup(s);
      d.pixels(list.data(), list.size());
    }
  }
}

void backing_selection(Digest& d) {
  const pixeli colours[] = {{0, 65535, 0, 0},          {10240, 51200, 15360, 0}, {7680, 12800, 51200, 0},
                            {32768, 32768, 32768, 0},  {65535, 0, 0, 0},         {3000, 4000, 2000, 0},
                            {61000, 62000, 30000, 0},  {40000, 45000, 20000, 0}, {12345, 54321, 33333, 0},
                            {0, 0, 0, 0},              {65535, 65535, 65535, 0}, {20000, 30000, 60000, 0}};
  for (const pixeli& c : colours) {
    PBSetup s;
    d.value(s.P_Op_Select_BG_Color(&c, 1, 1));
    d.setup(s);
    // The sample buffer belongs to the library, not to the set-up, so it is hashed here before the
    // next selection can overwrite it.
    d.pixels(kromo::sample_buffer(), kromo::kListBufferSize);
  }
}

// Common starting point for the translation, tuning and stored form cases. The edits build on one
// another, so their order and seeds are part of what those digests fix.
PBSetup edited_green() {
  PBSetup s;
  const pixeli b = {40 << 8, 200 << 8, 60 << 8, 0};
  s.P_Op_Select_BG_Color(&b, 1, 1);
  Frame fg = make_frame(12, 12, kRed, {}, 25, 3);
  s.P_Op_Clean_FG_Noise(fg.data(), 12, 12);
  Frame bgl = make_frame(12, 12, kGreen, {}, 18, 4);
  s.P_Op_Clean_BG_Noise(bgl.data(), 12, 12);
  Frame spill = make_frame(5, 5, {150, 200, 140}, {}, 5, 5);
  s.P_Op_Matte_Plus(spill.data(), 5, 5);
  return s;
}

void translation(Digest& d) {
  const uint32_t flags[] = {0, kFlagAllFromMiddle, kFlagOuterFromMiddle, kFlagAllFromMiddle | kFlagOuterFromMiddle};
  const int grains[][2] = {{0, 0}, {2, 37}, {3, 100}};
  for (uint32_t f : flags) {
    for (const auto& g : grains) {
      // Each of the 12 flag and grain combinations starts from a new set-up, because the flags are
      // only ever OR-ed in and would otherwise pile up.
      PBSetup s = edited_green();
      s.coef.flags |= f;
      s.P_Grain_Type(g[0]);
      // The table holds grain amounts in hundredths: 37 becomes 0.37 and 100 becomes 1.
      s.P_Grain_Amount(static_cast<float>(g[1]) / 100.0f);
      d.value(s.P_Op_Translate_Begin());
      d.setup(s);
      d.value(s.P_Op_Translate_Finish());
      d.setup(s);
    }
  }
  // Translation without a selected backing or fitted radii, where the minimum radius decides the
  // shapes.
  PBSetup fresh;
  d.value(fresh.P_Op_Translate_Begin());
  d.setup(fresh);
}

void fine_tuning(Digest& d) {
  // The tuning registration outlives the set-up, so it is cleared on entry to be independent of
  // earlier cases and again at the end so that nothing is left for later ones.
  kromo::forget_tune_memory();
  using Slider = int (PBSetup::*)(float);
  const Slider sliders[] = {&PBSetup::P_Fine_Tuning_Small_poly_Detail, &PBSetup::P_Fine_Tuning_Med_poly_Trans,
                            &PBSetup::P_Fine_Tuning_Large_poly_Spill};
  // -3 and 7 lie outside the slider's range and test the clamping. The row begins and ends at 0.5,
  // the position with no offset.
  const float positions[] = {0.5f, 0.0f, 0.25f, 0.8f, 1.0f, -3.0f, 7.0f, 0.5f};
  const Rgb8 picks[] = {{120, 190, 90}, kRed, kGreen, {40, 200, 60}, kSkin};
  PBSetup s = edited_green();
  uint32_t seed = 60;
  for (const Rgb8& pick : picks) {
    // The pick with r equal to 40 gets no noise, which makes its region a single flat colour; the
    // others vary by noise 9.
    Frame region = make_frame(4, 4, pick, {}, pick.r == 40 ? 0 : 9, seed++);
    d.value(s.P_Op_Fine_Tuning(region.data(), 4, 4));
    d.setup(s);
    for (Slider slider : sliders) {
      for (float x : positions) {
        d.value((s.*slider)(x));
        d.setup(s);
      }
    }
  }
  kromo::forget_tune_memory();
}

void stored_forms(Digest& d) {
  PBSetup s = edited_green();
  s.P_Solid_Replace_Color(1, 2, 3);
  s.P_Spill_Process(SPILL_PROCESS_1);
  P_Data_QVSW stored;
  // Sends the set-up through both forms, the QVSW record into t and the full coefficient record
  // into u. Hashing the receiving objects covers the getter and the setter together.
  d.value(s.P_Param_QVSW_Get(&stored));
  PBSetup t;
  d.value(t.P_Param_QVSW_Set(&stored));
  d.setup(t);
  fixcoef all;
  d.value(s.P_Param_All_Get(&all));
  PBSetup u;
  d.value(u.P_Param_All_Set(&all));
  d.setup(u);
  u.P_Solid_Backing_Color(1234.5f, 65535.0f, 0.0f);
  d.setup(u);
  d.value(u.P_Init());
  d.setup(u);
  // weightave writes only the blended fields.
  fixcoef mixed;
  // Without this the fields that weightave leaves alone would be hashed as whatever was on the
  // stack.
  memset(&mixed, 0, sizeof mixed);
  weightave(&mixed, &s.coef, &t.coef, 0.3f);
  d.bytes(&mixed, sizeof mixed);
}

void histogram_utility(Digest& d) {
  const int sizes[] = {256, 100, 2, 1, 0};
  // The sizes go down to 1 and 0, where smoothing and differencing have no neighbours to work
  // with.
  for (int n : sizes) {
    hgram h(n);
    Noise noise{static_cast<uint32_t>(n) + 1u};
    // The loop follows h.count, the histogram's own idea of its size. Bins 31 to 59 get 3000
    // extra, which gives the searches at level 1000 a clear peak to find.
    for (int i = 0; i < h.count; ++i) h.bins[i] = 500 + noise.next(400) + (i > 30 && i < 60 ? 3000 : 0);
    h.smooth();
    d.bytes(&h, sizeof h);
    // Unlikely start values, so that a search which leaves its outputs unset is visible in the
    // digest. Both searches share the variables, and what is hashed is their state after rev_find.
    int start = -7;
    int end = -7;
    int level = 1000;
    d.value(h.find(start, end, level));
    d.value(h.rev_find(start, end, level));
    d.value(start);
    d.value(end);
    h.diff();
    d.bytes(&h, sizeof h);
    // These calls change the bins in place, so get_info sees the smoothed, differenced and
    // reversed data; moving a call would change the digest.
    h.reverse_entry();
    int mn = 0;
    int mx = 0;
    int lo = 0;
    int hi = 0;
    h.get_info(mn, mx, lo, hi);
    const int info[] = {mn, mx, lo, hi};
    d.bytes(info, sizeof info);
    d.bytes(&h, sizeof h);
  }
}

// Face, centre and shape side of a grid of colours (16- and float-pixel
// forms) against an automatic set-up of the picture.
void classification(const Picture& pic, Digest& d) {
  Frame image = pic.make();
  Frame scratch(image.size());
  std::vector<double> work = work_buffer();
  PBSetup s;
  d.value(s.P_Op_AutoCompute(0.0f, 0.0f, pic.width, pic.height, image.data(), 1, scratch.data(), work.data(),
                             kWorkSize));
  constexpr int kSteps = 24;
  // 65535 / 23 is 2849, so the highest channel value is 23 * 2849 = 65527 and the casts to 16 bits
  // lose nothing. The grid has 13824 colours with seven values hashed for each.
  constexpr int kStride = 65535 / (kSteps - 1);
  for (int r = 0; r < kSteps; ++r) {
    for (int g = 0; g < kSteps; ++g) {
      for (int b = 0; b < kSteps; ++b) {
        pixeli c = {static_cast<uint16_t>(r * kStride), static_cast<uint16_t>(g * kStride),
                    static_cast<uint16_t>(b * kStride), 0};
        pixelf cf = {float(c.R), float(c.G), float(c.B)};
        d.value(getsegment(&c, &s.coef));
        d.value(getsegment(&cf, &s.coef));
        d.value(iscenter(&c, &s.coef));
        d.value(iscenter(&cf, &s.coef));
        for (const float* shape : {s.coef.inner_radius, s.coef.mid_radius, s.coef.outer_radius})
          d.value(side_of(&s.coef, c, shape));
      }
    }
  }
}

// The runner is a plain function pointer, so its lambdas cannot capture; the picture is passed in
// instead and is null for cases that do not use it.
struct CorpusCase {
  std::string name;
  void (*run)(const Picture*, Digest&);
  const Picture* picture;
  uint64_t expected;
};
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.name; }

// Recorded digests, one per case.
struct Recorded {
  const char* name;
  uint64_t digest;
};
// The rows have the same form as the lines printed under KROMO_CORPUS_PRINT, so that output can
// serve as the table's contents.
const Recorded kRecorded[] = {
#include "corpus_digests.inc"
};

uint64_t recorded(const std::string& name) {
  for (const Recorded& r : kRecorded) {
    if (name == r.name) return r.digest;
  }
  // Zero stands for a name without a row, which the corpus test reports as a missing digest.
  return 0;
}

std::vector<CorpusCase> all_cases() {
  std::vector<CorpusCase> out;
  for (const Picture& p : kPictures) {
    out.push_back({std::string("auto_") + p.name, [](const Picture* q, Digest& d) { auto_pixel(*q, d); }, &p, 0});
    out.push_back({std::string("bgr8_") + p.name, [](const Picture* q, Digest& d) { auto_bgr8(*q, d); }, &p, 0});
    out.push_back({std::string("analysis_") + p.name, [](const Picture* q, Digest& d) { analysis(*q, d); }, &p, 0});
    // The histogram case does 18 full passes, so larger pictures are left out: 120 by 68 is 8160
    // pixels and stays, 160 by 90 is 14400 and does not.
    if (p.width * p.height <= 100 * 100)
      out.push_back({std::string("histogram_") + p.name, [](const Picture* q, Digest& d) { histograms(*q, d); }, &p, 0});
  }
  out.push_back({"ops_green", [](const Picture*, Digest& d) { sample_ops(kGreen, false, d); }, nullptr, 0});
  out.push_back({"ops_green_median", [](const Picture*, Digest& d) { sample_ops(kGreen, true, d); }, nullptr, 0});
  out.push_back({"ops_blue", [](const Picture*, Digest& d) { sample_ops(kBlue, false, d); }, nullptr, 0});
  out.push_back({"ops_grey_median", [](const Picture*, Digest& d) { sample_ops(kGrey, true, d); }, nullptr, 0});
  out.push_back({"backing_selection", [](const Picture*, Digest& d) { backing_selection(d); }, nullptr, 0});
  out.push_back({"translation", [](const Picture*, Digest& d) { translation(d); }, nullptr, 0});
  out.push_back({"fine_tuning", [](const Picture*, Digest& d) { fine_tuning(d); }, nullptr, 0});
  out.push_back({"stored_forms", [](const Picture*, Digest& d) { stored_forms(d); }, nullptr, 0});
  out.push_back({"histogram_utility", [](const Picture*, Digest& d) { histogram_utility(d); }, nullptr, 0});
  out.push_back({"classification_green480", [](const Picture*, Digest& d) { classification(kPictures[0], d); },
                 nullptr, 0});
  out.push_back({"classification_blue120", [](const Picture*, Digest& d) { classification(kPictures[3], d); },
                 nullptr, 0});
  // Filled in once the list is complete, so a new case needs just its name to match a row in the
  // table.
  for (CorpusCase& c : out) c.expected = recorded(c.name);
  return out;
}

class Corpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, RecordsMatchTheRecordedDigest) {
  const CorpusCase& c = GetParam();
  Digest d;
  c.run(c.picture, d);
  // Printing comes before the assertion, so a new case still shows its digest although it then
  // fails for want of a recorded one.
  if (getenv("KROMO_CORPUS_PRINT") != nullptr) {
    printf("    {\"%s\", 0x%016" PRIx64 "ull},\n", c.name.c_str(), d.result());
  }
  ASSERT_NE(c.expected, 0u) << "no recorded digest for " << c.name;
  EXPECT_EQ(d.result(), c.expected) << c.name;
}

// The library keeps what a backing selection worked out and the grid it
// turned: run twice in one process, every case meets those left by the cases
// before it and by its own first run, and must still give its digest.
TEST(CorpusAgain, EveryCaseRunTwiceGivesItsDigestBothTimes) {
  // The second round's first case runs straight after the last case of the first round, so even it
  // meets state left by others.
  for (int round = 0; round < 2; ++round) {
    for (const CorpusCase& c : all_cases()) {
      Digest d;
      c.run(c.picture, d);
      EXPECT_EQ(d.result(), c.expected) << c.name << ", round " << round + 1;
    }
  }
}

// The case name becomes the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Library, Corpus, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<CorpusCase>& i) { return i.param.name; });

}  // namespace
