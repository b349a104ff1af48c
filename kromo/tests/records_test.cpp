// The set-up record: defaults, the compact form, the accessors and the
// rejection of bad sample arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kromo/kromo.h"

namespace {

// Pins down how a PBSetup record behaves through construction, reset, whole and compact copies,
// accessor calls and rejected sample arguments, then checks the free helpers on fixcoef and the
// integer histogram. Each test builds its own records, so no state passes from one test to
// another. Many checks compare raw bytes with memcmp, so padding and fields without an accessor
// count as well. Records are often filled with a marker pattern or non-default values first, so
// that a missed write or an unwanted one shows up.
std::unique_ptr<PBSetup> fresh() { return std::make_unique<PBSetup>(); }

TEST(SetupRecord, FreshSetupHasTheDefaults) {
  auto s = fresh();
  const fixcoef& k = s->coef;
  // Bit 0x10 is the one that spill mode 0 sets in the SpillProcess cases below.
  EXPECT_EQ(k.flags, 0x10010u);
  EXPECT_EQ(k.reserved20, 5u);
  EXPECT_EQ(k.reserved16, 0u);
  for (uint16_t c : k.replace_color) EXPECT_EQ(c, 0x7fff);
  for (int i = 0; i < kKromoDirections; ++i) {
    EXPECT_EQ(k.inner_radius[i], 0.0f);
    EXPECT_EQ(k.mid_radius[i], 0.0f);
    EXPECT_EQ(k.outer_radius[i], 0.0f);
  }
  const float params[12] = {0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  const int32_t wipe[12] = {-1, -1, -1, -1, -1, -1, 999999, 999999, -1, -1, -1, -1};
  // A byte comparison is stricter than ==: a stored -0.0f would equal 0 as a float but fail here.
  EXPECT_EQ(memcmp(k.fg_color_params, params, sizeof params), 0);
  EXPECT_EQ(memcmp(k.bg_color_params, params, sizeof params), 0);
  EXPECT_EQ(memcmp(k.garbage_wipe, wipe, sizeof wipe), 0);
  EXPECT_EQ(k.name1[0], '\0');
  EXPECT_EQ(k.grain_type, 0);
  EXPECT_EQ(s->defocus, 0);
  // Everything no reset names is zero-filled, never left over from memory.
  for (float v : k.inner_plane[0]) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(k.reserved10596, 0u);
  P_Data_QVSW d;
  // The marker fill makes any checked field that the getter leaves unwritten show 0xAB bytes
  // instead of its default.
  memset(&d, 0xAB, sizeof d);
  ASSERT_EQ(s->P_Param_QVSW_Get(&d), 0);
  EXPECT_EQ(d.flags, 0x10010u);
  EXPECT_EQ(d.replace_color[1], 0x7fff);
  EXPECT_EQ(d.replace_spare, 0);
  EXPECT_EQ(d.outer_radius[65], 0.0f);
}

TEST(SetupRecord, ConstructionOverDirtyMemoryGivesTheSameBytes) {
  alignas(PBSetup) unsigned char raw[sizeof(PBSetup)];
  memset(raw, 0x5A, sizeof raw);
  PBSetup* dirty = new (raw) PBSetup();
  auto clean = fresh();
  // The comparison spans the whole object, so construction must settle padding and unnamed bytes
  // too, not just the members.
  EXPECT_EQ(memcmp(dirty, clean.get(), sizeof(PBSetup)), 0);
}

TEST(SetupRecord, CompactFormRoundTripKeepsFlagsUnchanged) {
  P_Data_QVSW in;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&in);
  // The pattern runs 3, 10, 17 and so on. As 7 is odd, the values repeat only after 256 bytes, so
  // swapped or shifted neighbouring fields differ.
  for (size_t i = 0; i < sizeof in; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  // The radii get finite values in rising order, inner to outer: direction 10 holds 10, 20 and 35,
  // direction 0 holds three zeros.
  for (int i = 0; i < kKromoDirections; ++i) {
    in.inner_radius[i] = static_cast<float>(i);
    in.mid_radius[i] = static_cast<float>(i) * 2.0f;
    in.outer_radius[i] = static_cast<float>(i) * 3.5f;
  }
  // Neither bit of the default 0x10010 is in this value, so a setter that merged in the defaults
  // instead of storing the flags would fail.
  in.flags = 0x2084;
  // A colour, so that it is taken as it is (see the boundary tests).
  in.backing_color[0] = 1234.5f;
  in.backing_color[1] = 40000.0f;
  in.backing_color[2] = 65535.0f;
  auto s = fresh();
  // These extras lie outside the compact form. Loading it keeps grain type and amount but resets
  // defocus and the name. The 0x4000 flag that a non-zero grain type raises is lost too, because
  // the flags are replaced as a whole.
  s->P_Grain_Type(2);
  s->P_Grain_Amount(0.25f);
  s->P_Defocus_Defocus(9);
  strcpy(s->coef.name1, "cam 1");
  ASSERT_EQ(s->P_Param_QVSW_Set(&in), 0);
  EXPECT_EQ(s->coef.flags, 0x2084u);
  EXPECT_EQ(s->coef.grain_type, 2);
  EXPECT_EQ(s->coef.grain_amount, 0.25f);
  EXPECT_EQ(s->defocus, 0);
  EXPECT_EQ(s->coef.name1[0], '\0');
  P_Data_QVSW out;
  ASSERT_EQ(s->P_Param_QVSW_Get(&out), 0);
  EXPECT_EQ(memcmp(&in, &out, sizeof in), 0);
}

TEST(SetupRecord, NullCompactRecordIsRejectedWithoutChange) {
  auto s = fresh();
  // A non-default value is needed here: a rejected call that still reset the record would go
  // unnoticed on a fresh one.
  s->coef.backing_color[0] = 123.0f;
  const PBSetup before = *s;
  EXPECT_EQ(s->P_Param_QVSW_Set(nullptr), 1);
  EXPECT_EQ(s->P_Param_QVSW_Get(nullptr), 1);
  EXPECT_EQ(memcmp(&before, s.get(), sizeof before), 0);
}

TEST(SetupRecord, WholeRecordCopiesLeaveTheExtras) {
  auto s = fresh();
  s->P_Defocus_Inward(4);
  fixcoef k;
  // The pattern is no meaningful set-up, yet it must come back byte for byte, so the whole-record
  // calls copy without checking or adjusting.
  memset(&k, 0x11, sizeof k);
  s->P_Param_All_Set(&k);
  EXPECT_EQ(memcmp(&s->coef, &k, sizeof k), 0);
  // The inward value lives in PBSetup outside coef, so replacing coef must not disturb it.
  EXPECT_EQ(s->P_Defocus_Inward(), 4);
  fixcoef out;
  s->P_Param_All_Get(&out);
  EXPECT_EQ(memcmp(&out, &k, sizeof k), 0);
  // The pointer is to the live record, not to a copy, so writes through it change the set-up.
  EXPECT_EQ(s->P_Param_All_Pointer(), &s->coef);
}

TEST(SetupRecord, InitKeepsGrainAndResetsTheRest) {
  auto s = fresh();
  s->P_Grain_Type(3);
  s->P_Grain_Amount(0.5f);
  // Direct assignment also drops the 0x4000 bit raised by P_Grain_Type(3). After P_Init the flags
  // are the plain default without that bit, although the grain type is still 3.
  s->coef.flags = 0x2000;
  s->coef.inner_radius[4] = 7.0f;
  s->P_Defocus_Shrink(2.5f);
  EXPECT_EQ(s->P_Init(), 0);
  EXPECT_EQ(s->coef.flags, 0x10010u);
  EXPECT_EQ(s->coef.inner_radius[4], 0.0f);
  EXPECT_EQ(s->P_Defocus_Shrink(), 0.0f);
  EXPECT_EQ(s->coef.grain_type, 3);
  EXPECT_EQ(s->coef.grain_amount, 0.5f);
}

TEST(Accessors, MedianAndMaskFlags) {
  auto s = fresh();
  // The argument counts as true or false: 5 sets the bit and reads back as 1.
  s->P_Param_Median_Sampling(5);
  EXPECT_EQ(s->coef.flags & 0x2000u, 0x2000u);
  EXPECT_EQ(s->P_Param_Median_Sampling(), 1);
  s->P_Param_Median_Sampling(0);
  EXPECT_EQ(s->P_Param_Median_Sampling(), 0);
  s->P_Ext_Mask_Flag(1);
  EXPECT_EQ(s->P_Ext_Mask_Flag(), 1);
  EXPECT_EQ(s->coef.flags & 0x4u, 0x4u);
  // Unlike the median setter, this one does not take every non-zero value as on: 2 leaves the flag
  // reading 0.
  s->P_Ext_Mask_Flag(2);
  EXPECT_EQ(s->P_Ext_Mask_Flag(), 0);
}

struct SpillCase {
  uint32_t before;
  int mode;
  uint32_t after;
};
// GoogleTest finds this overload through the argument's namespace and prints it for a failing
// parameter instead of a raw byte dump.
void PrintTo(const SpillCase& c, std::ostream* os) { *os << "mode " << c.mode << " flags " << c.before; }

class SpillProcess : public testing::TestWithParam<SpillCase> {};

TEST_P(SpillProcess, SetterBitsAndGetterInverse) {
  const SpillCase c = GetParam();
  auto s = fresh();
  s->coef.flags = c.before;
  s->P_Spill_Process(static_cast<spillproc>(c.mode));
  EXPECT_EQ(s->coef.flags, c.after);
  // The getter is the setter's inverse for modes 0 to 2 only. Mode 3 changes no bits, so there is
  // nothing to read back.
  if (c.mode >= 0 && c.mode <= 2) {
    EXPECT_EQ(s->P_Spill_Process(), c.mode);
  }
}

// Mode 0 raises 0x10 and leaves 0x2 alone, mode 1 swaps 0x10 for 0x2, and mode 2 clears both. The
// 0x10012 case shows that unrelated bits survive: only 0x10000 remains. Mode 3 is out of range and
// leaves 0x12 as it was.
INSTANTIATE_TEST_SUITE_P(Modes, SpillProcess,
                         testing::Values(SpillCase{0x0, 0, 0x10}, SpillCase{0x2, 0, 0x12}, SpillCase{0x10, 1, 0x2},
                                         SpillCase{0x12, 2, 0x0}, SpillCase{0x10012, 2, 0x10000},
                                         SpillCase{0x12, 3, 0x12}));

TEST(Accessors, GrainTypeAndAmount) {
  auto s = fresh();
  // Type 4 is refused: the type stays 0 and the flags keep their default.
  s->P_Grain_Type(4);
  EXPECT_EQ(s->P_Grain_Type(), 0);
  EXPECT_EQ(s->coef.flags, 0x10010u);
  s->P_Grain_Type(2);
  EXPECT_EQ(s->P_Grain_Type(), 2);
  // Bit 0x4000 follows the type: raised for a non-zero type, lowered again for 0.
  EXPECT_EQ(s->coef.flags & 0x4000u, 0x4000u);
  s->P_Grain_Type(0);
  EXPECT_EQ(s->P_Grain_Type(), 0);
  EXPECT_EQ(s->coef.flags & 0x4000u, 0u);
  // A return of 1 does not mean the value was refused: it is clamped into 0 to 1 and stored, so
  // 1.5 becomes 1 and -0.5 becomes 0. The limits themselves are in range and return 0.
  EXPECT_EQ(s->P_Grain_Amount(1.5f), 1);
  EXPECT_EQ(s->P_Grain_Amount(), 1.0f);
  EXPECT_EQ(s->P_Grain_Amount(-0.5f), 1);
  EXPECT_EQ(s->P_Grain_Amount(), 0.0f);
  EXPECT_EQ(s->P_Grain_Amount(0.25f), 0);
  EXPECT_EQ(s->P_Grain_Amount(), 0.25f);
  EXPECT_EQ(s->P_Grain_Amount(1.0f), 0);
  EXPECT_EQ(s->P_Grain_Amount(NAN), 0);  // neither below 0 nor above 1: nothing was clamped
}

TEST(Accessors, ColoursDefocusAndCrop) {
  auto s = fresh();
  s->P_Solid_Replace_Color(0x12, 0x34, 0x56);
  // The 8-bit value goes into the high byte, 0x12 to 0x1200, and the pointer overload shifts it
  // back down.
  EXPECT_EQ(s->coef.replace_color[0], 0x1200);
  EXPECT_EQ(s->coef.replace_color[1], 0x3400);
  EXPECT_EQ(s->coef.replace_color[2], 0x5600);
  unsigned char r = 0, g = 0, b = 0;
  s->P_Solid_Replace_Color(&r, &g, &b);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  const fixcoef before = s->coef;
  s->P_Solid_Backing_Color(1.5f, 2.5f, 3.5f);
  float fr, fg, fb;
  s->P_Solid_Backing_Color(&fr, &fg, &fb);
  EXPECT_EQ(fr, 1.5f);
  EXPECT_EQ(fg, 2.5f);
  EXPECT_EQ(fb, 3.5f);
  // The backing colour is three floats at the start of fixcoef, 12 bytes. Comparing from byte 12
  // on shows that its setter writes nothing else in the record.
  EXPECT_EQ(memcmp(reinterpret_cast<const char*>(&before) + 12, reinterpret_cast<const char*>(&s->coef) + 12,
                   sizeof before - 12),
            0);
  s->P_Defocus_Defocus(3);
  s->P_Defocus_Shrink(0.75f);
  s->P_Defocus_Inward(-2);
  EXPECT_EQ(s->P_Defocus_Defocus(), 3);
  EXPECT_EQ(s->P_Defocus_Shrink(), 0.75f);
  EXPECT_EQ(s->P_Defocus_Inward(), -2);
  int four[4] = {10, 20, 30, 40};
  s->P_Crop(four);
  // The getter hands out the record's own array, so the result stays tied to the set-up's
  // lifetime.
  EXPECT_EQ(s->P_Crop(), s->crop);
  EXPECT_EQ(s->crop[3], 40);
  s->fine_tune_color[0] = 1;
  s->fine_tune_color[1] = 2;
  s->fine_tune_color[2] = 3;
  pixeli out = {0, 0, 0, 77};
  s->P_Fine_Tuning_Color(&out);
  EXPECT_EQ(out.R, 1);
  EXPECT_EQ(out.B, 3);
  // The call fills the colour channels only; the caller's spare value is kept.
  EXPECT_EQ(out.spare, 77);
}

// Every sample operation, called through its own member.
using SampleOp = int (*)(PBSetup&, pixeli*, int, int);
// The name labels failures and also becomes the test's name suffix, so it must be unique and hold
// only letters, digits or underscores.
struct OpCase {
  const char* name;
  SampleOp op;
};
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Lambdas without captures convert to plain function pointers, which gives the member functions
// one shared signature. A new operation needs just one more entry to be covered.
const OpCase kOps[] = {
    {"SelectBg", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Select_BG_Color(p, w, h); }},
    {"CleanBg", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Clean_BG_Noise(p, w, h); }},
    {"CleanFg", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Clean_FG_Noise(p, w, h); }},
    {"SpillSponge", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Spill_Sponge(p, w, h); }},
    {"SpillMinus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Spill_Minus(p, w, h); }},
    {"SpillPlus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Spill_Plus(p, w, h); }},
    {"MatteMinus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Matte_Minus(p, w, h); }},
    {"MattePlus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Matte_Plus(p, w, h); }},
    {"DetailMinus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Detail_Minus(p, w, h); }},
    {"DetailPlus", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Detail_Plus(p, w, h); }},
    {"MatteSponge", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Matte_Sponge(p, w, h); }},
    {"MakeFgTrans", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Make_FG_Trans(p, w, h); }},
    {"RestoreDetail", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Restore_Detail(p, w, h); }},
    {"FineTuning", [](PBSetup& s, pixeli* p, int w, int h) { return s.P_Op_Fine_Tuning(p, w, h); }},
};

class SampleOperation : public testing::TestWithParam<OpCase> {};

TEST_P(SampleOperation, BadArgumentsReturnOneAndChangeNothing) {
  PBSetup s;
  const pixeli colour = {20000, 50000, 10000, 0};
  // Selecting a backing colour first moves the record off its defaults, so an operation that
  // resets it on bad input is caught.
  s.P_Op_Select_BG_Color(&colour, 1, 1);
  std::vector<pixeli> pixels(16, pixeli{30000, 20000, 40000, 0});
  const PBSetup before = s;
  const std::vector<pixeli> pixelsBefore = pixels;
  const OpCase c = GetParam();
  EXPECT_EQ(c.op(s, nullptr, 4, 4), 1);
  EXPECT_EQ(c.op(s, pixels.data(), 0, 4), 1);
  EXPECT_EQ(c.op(s, pixels.data(), 4, 0), 1);
  // Both sizes are negative on purpose: their product is 16, so a check on the pixel count alone
  // would let them through.
  EXPECT_EQ(c.op(s, pixels.data(), -4, -4), 1);
  EXPECT_EQ(memcmp(&before, &s, sizeof s), 0);
  EXPECT_EQ(memcmp(pixelsBefore.data(), pixels.data(), pixels.size() * sizeof(pixeli)), 0);
  // The same buffer with good sizes, 4 by 4 for 16 pixels, must succeed. This shows that the
  // earlier results of 1 came from the arguments.
  EXPECT_EQ(c.op(s, pixels.data(), 4, 4), 0);
}

INSTANTIATE_TEST_SUITE_P(AllModes, SampleOperation, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<OpCase>& i) { return std::string(i.param.name); });

TEST(RecordHelpers, WeightedAverageBlendsAndTakesTheRestFromTheFirst) {
  fixcoef a;
  fixcoef b;
  fixcoef out;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  // The output starts as 0x33 bytes so that the areas weightave leaves alone can be recognised at
  // the end.
  memset(&out, 0x33, sizeof out);
  initialize_data(&a);
  initialize_data(&b);
  a.backing_color[1] = 100.0f;
  b.backing_color[1] = 200.0f;
  a.outer_radius[7] = 1000.0f;
  b.outer_radius[7] = 3000.0f;
  a.replace_color[0] = 1001;
  b.replace_color[0] = 2000;
  a.garbage_wipe[0] = 10;
  b.garbage_wipe[0] = 15;
  a.flags = 0x2000;
  a.reserved20 = 9;
  strcpy(a.name1, "left");
  strcpy(b.name1, "right");
  a.grain_type = 1;
  b.grain_type = 2;
  // The weight belongs to the second record: 100 * 0.75 + 200 * 0.25 = 125, and 1000 * 0.75 + 3000
  // * 0.25 = 1500.
  weightave(&out, &a, &b, 0.25f);
  EXPECT_EQ(out.backing_color[1], 125.0f);
  EXPECT_EQ(out.outer_radius[7], 1500.0f);
  EXPECT_EQ(out.replace_color[0], 1250);  // 1250.75 truncated
  EXPECT_EQ(out.garbage_wipe[0], 11);     // 11.25 truncated
  EXPECT_EQ(out.garbage_wipe[6], 999999);
  // The flags are an exception: the first record holds 0x2000, but the result holds 0.
  EXPECT_EQ(out.flags, 0u);
  EXPECT_EQ(out.reserved20, 9u);
  EXPECT_STREQ(out.name1, "left");
  EXPECT_EQ(out.grain_type, 1);
  unsigned char probe[4];
  memcpy(probe, &out.inner_plane[5][2], 4);
  EXPECT_EQ(probe[0], 0x33);  // the coefficient area is not written
}

TEST(RecordHelpers, WeightedAverageBoundsUnterminatedNames) {
  fixcoef a;
  fixcoef b;
  // Filling the record with 'x' leaves both names without a terminator. The copy must stop after
  // 255 characters and end the string itself.
  memset(&a, 'x', sizeof a);
  memset(&b, 0, sizeof b);
  fixcoef out;
  weightave(&out, &a, &b, 0.5f);
  EXPECT_EQ(strlen(out.name1), 255u);
  EXPECT_EQ(strlen(out.name2), 255u);
}

TEST(RecordHelpers, InitHelpersAndCopy) {
  fixcoef k;
  memset(&k, 0x7F, sizeof k);
  init_KEYp(&k);
  // init_KEYp clears the flags to 0, whereas a constructed PBSetup starts at 0x10010.
  EXPECT_EQ(k.flags, 0u);
  EXPECT_EQ(k.reserved20, 5u);
  EXPECT_EQ(k.mid_radius[3], 0.0f);
  EXPECT_NE(k.garbage_wipe[0], -1);  // not touched by init_KEYp
  init_garbwipe(&k);
  EXPECT_EQ(k.garbage_wipe[7], 999999);
  fixcoef copy;
  copyKEYp(&copy, &k);
  EXPECT_EQ(memcmp(&copy, &k, sizeof k), 0);
}

// hgram

TEST(Histogram, ConstructionBounds) {
  // A bin count outside the range, above or below, becomes 256, while 0 is kept as a valid empty
  // histogram.
  hgram a(300);
  EXPECT_EQ(a.count, 256);
  hgram b(-1);
  EXPECT_EQ(b.count, 256);
  EXPECT_EQ(b.bins[255], 0);
  hgram c(0);
  EXPECT_EQ(c.count, 0);
}

TEST(Histogram, DiffAndSmooth) {
  hgram h(3);
  h.bins[0] = 1;
  h.bins[1] = 4;
  h.bins[2] = 9;
  // Each bin becomes the step to its right neighbour, 4 - 1 = 3 and 9 - 4 = 5, so one bin is lost.
  h.diff();
  EXPECT_EQ(h.count, 2);
  EXPECT_EQ(h.bins[0], 3);
  EXPECT_EQ(h.bins[1], 5);
  hgram s(3);
  s.bins[0] = 4;
  s.bins[1] = 0;
  s.bins[2] = 4;
  // The results fit weights 1, 2, 1 over 4 with the end bin standing in for its missing neighbour:
  // (4 + 8 + 0) / 4 = 3 and (4 + 0 + 4) / 4 = 2. The middle 2 needs the old neighbours; with the
  // new 3 on its left it would be 1.
  s.smooth();
  EXPECT_EQ(s.bins[0], 3);
  EXPECT_EQ(s.bins[1], 2);
  EXPECT_EQ(s.bins[2], 3);
}

TEST(Histogram, TooFewBinsDoNothing) {
  hgram one(1);
  one.bins[0] = 8;
  // This bin lies beyond the count but within the storage, so it reveals a smooth that reads or
  // writes past the last used bin.
  one.bins[1] = 99;
  one.smooth();
  EXPECT_EQ(one.bins[0], 8);
  EXPECT_EQ(one.bins[1], 99);
  hgram none(0);
  // The count must stay at 0 rather than drop to -1.
  none.diff();
  EXPECT_EQ(none.count, 0);
}

TEST(Histogram, FindReverseAndInfo) {
  hgram h(10);
  const int v[10] = {0, 1, 5, 6, 7, 2, 0, 4, 8, 1};
  for (int i = 0; i < 10; ++i) h.bins[i] = v[i];
  int start = -1, end = -1, level = 3;
  // The first run above 3 covers bins 2 to 4; end is the first bin after it.
  EXPECT_EQ(h.find(start, end, level), 1);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  // Searching from the top finds bins 8 and 7. The roles are mirrored: end is the run's highest
  // bin and start the first bin below it.
  EXPECT_EQ(h.rev_find(start, end, level), 1);
  EXPECT_EQ(end, 8);
  EXPECT_EQ(start, 6);
  level = 8;
  // The largest bin is exactly 8, so no match means the comparison is strictly greater.
  EXPECT_EQ(h.find(start, end, level), 0);
  int mn, mx, lo, hi;
  h.get_info(mn, mx, lo, hi);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 8);
  // lo and hi are the first and last bins that are not zero. The zero at bin 6 in between does not
  // matter.
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 9);
  h.reverse_entry();
  EXPECT_EQ(h.bins[0], 1);
  EXPECT_EQ(h.bins[9], 0);
}

}  // namespace
