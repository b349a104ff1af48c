// What the engine or a damaged stored set-up can hand the library: backing
// colours that are not a colour, widen factors that are not a number and a
// histogram count beyond its bins. Each case once hit undefined behaviour (the
// sanitizer builds report it); now it has a defined result.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "frames.h"
#include "internal.h"

namespace {

using namespace kromo_test;

// A NaN is unequal even to itself, so the tables below give an ordinary number as the expected
// outcome.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A backing channel as handed over, and the value the set-up keeps.
struct BackingValue {
  // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  float given;
  float kept;
};
void PrintTo(const BackingValue& v, std::ostream* os) { *os << v.name; }
const BackingValue kBackingValues[] = {
    {"nan", kNaN, 0.0f},          {"plus_infinity", kInf, 65535.0f}, {"minus_infinity", -kInf, 0.0f},
    {"huge", 3.0e9f, 65535.0f},   {"just_above", 65535.5f, 65535.0f}, {"negative", -1.0e12f, 0.0f},
    {"slightly_negative", -0.5f, 0.0f}, {"in_range", 1234.5f, 1234.5f}, {"top", 65535.0f, 65535.0f},
};

// The three ways a backing colour enters a set-up.
enum class Path { Solid, Stored, Whole };

void set_backing(PBSetup& s, Path path, const float rgb[3]) {
  switch (path) {
    case Path::Solid:
      s.P_Solid_Backing_Color(rgb[0], rgb[1], rgb[2]);
      return;
    case Path::Stored: {
      P_Data_QVSW d;
      // The current record is read first and only the backing replaced, so the other stored
      // parameters go back as they were.
      s.P_Param_QVSW_Get(&d);
      memcpy(d.backing_color, rgb, sizeof d.backing_color);
      // The setter accepts an out-of-range backing and returns 0; the value is brought into range,
      // not refused. A failed assertion leaves only this helper, and the calling test runs on.
      ASSERT_EQ(s.P_Param_QVSW_Set(&d), 0);
      return;
    }
    case Path::Whole: {
      fixcoef k;
      s.P_Param_All_Get(&k);
      memcpy(k.backing_color, rgb, sizeof k.backing_color);
      s.P_Param_All_Set(&k);
      return;
    }
  }
}

using ListOp = int (PBSetup::*)(pixeli*, int, int);
using RegionOp = int (PBSetup::*)(const pixeli*, int, int);
// These operations take a pointer to non-const pixels and may change them; the region operations
// below take const ones. Hence two member pointer types and two tables.
const ListOp kListOps[] = {&PBSetup::P_Op_Clean_BG_Noise, &PBSetup::P_Op_Clean_FG_Noise,
                           &PBSetup::P_Op_Spill_Sponge,   &PBSetup::P_Op_Matte_Sponge,
                           &PBSetup::P_Op_Make_FG_Trans,  &PBSetup::P_Op_Restore_Detail};
const RegionOp kRegionOps[] = {&PBSetup::P_Op_Spill_Minus,  &PBSetup::P_Op_Spill_Plus,  &PBSetup::P_Op_Matte_Minus,
                               &PBSetup::P_Op_Matte_Plus,   &PBSetup::P_Op_Detail_Minus, &PBSetup::P_Op_Detail_Plus,
                               &PBSetup::P_Op_Fine_Tuning};

// A set-up with shapes around green, then every sample operation in turn.
std::unique_ptr<PBSetup> green_setup() {
  // The base for the comparisons: each call builds a new set-up from the same single sample, so
  // two results can differ only by what is done to them afterwards.
  auto s = std::make_unique<PBSetup>();
  const pixeli green = {40 << 8, 200 << 8, 60 << 8, 0};
  s->P_Op_Select_BG_Color(&green, 1, 1);
  return s;
}

void run_every_operation(PBSetup& s) {
  // The seed restarts at 3 on each call, so two set-ups see identical samples. The operations
  // build on each other's result, so their order has to be the same for both as well.
  uint32_t seed = 3;
  for (ListOp op : kListOps) {
    // A new list for every operation, since the one before may have written into its pixels.
    std::vector<pixeli> list = make_frame(6, 5, kRed, {}, 30, seed++);
    EXPECT_EQ((s.*op)(list.data(), 6, 5), 0);
  }
  for (RegionOp op : kRegionOps) {
    std::vector<pixeli> region = make_frame(3, 3, {150, 100, 90}, {}, 10, seed++);
    EXPECT_EQ((s.*op)(region.data(), 3, 3), 0);
  }
  s.P_Fine_Tuning_Med_poly_Trans(0.7f);
  s.P_Op_Translate_Begin();
}

// Each of the nine backing values is run through each of the three paths, 27 cases in all.
class BackingAtTheBoundary : public testing::TestWithParam<std::tuple<BackingValue, Path>> {};

TEST_P(BackingAtTheBoundary, IsKeptInRangeAndKeysAsThatColour) {
  const BackingValue& v = std::get<0>(GetParam());
  const Path path = std::get<1>(GetParam());
  // Green stays an ordinary colour while red and blue take the tested value, so a bad channel must
  // be corrected without disturbing a good one.
  const float given[3] = {v.given, 30000.0f, v.given};
  auto s = green_setup();
  set_backing(*s, path, given);
  // No kept value is negative, so -1 would reveal an output that was not written.
  float r = -1.0f;
  float g = -1.0f;
  float b = -1.0f;
  s->P_Solid_Backing_Color(&r, &g, &b);
  EXPECT_EQ(r, v.kept);
  EXPECT_EQ(g, 30000.0f);
  EXPECT_EQ(b, v.kept);

  // Keyed exactly as a set-up given the kept colour in the first place.
  const float kept[3] = {v.kept, 30000.0f, v.kept};
  auto reference = green_setup();
  set_backing(*reference, path, kept);
  // The library remembers tuning outside the PBSetup object. It is cleared before each run;
  // otherwise the second set-up would start with what the first one left behind.
  kromo::forget_tune_memory();
  run_every_operation(*s);
  kromo::forget_tune_memory();
  run_every_operation(*reference);
  // The whole object is compared byte by byte. This is stricter than the float checks above: a
  // channel kept as -0 would equal 0 there but differ here.
  EXPECT_EQ(memcmp(s.get(), reference.get(), sizeof(PBSetup)), 0);
}

std::string backing_case_name(const testing::TestParamInfo<std::tuple<BackingValue, Path>>& i) {
  // Indexed by the enumerator's value, so the order must follow Path: a NaN through Path::Stored
  // is named nan_stored.
  const char* paths[] = {"solid", "stored", "whole"};
  return std::string(std::get<0>(i.param).name) + "_" + paths[static_cast<int>(std::get<1>(i.param))];
}

INSTANTIATE_TEST_SUITE_P(Library, BackingAtTheBoundary,
                         testing::Combine(testing::ValuesIn(kBackingValues),
                                          testing::Values(Path::Solid, Path::Stored, Path::Whole)),
                         backing_case_name);

// The record itself can still hold anything (the engine writes through
// P_Param_All_Pointer): the face classification and the centre test stay
// defined, and a colour is never the centre of a backing that is no colour.
class RecordBacking : public testing::TestWithParam<float> {};

TEST_P(RecordBacking, ClassificationAndCentreTestStayDefined) {
  auto s = green_setup();
  // Writing through this pointer goes around the setters and their range correction, so the values
  // reach the record as they are.
  fixcoef* k = s->P_Param_All_Pointer();
  // Larger than the 65535 that can separate two real channel values. If the backing were quietly
  // brought into range, every colour would pass as the centre, so the expected 0 has to come from
  // the backing itself.
  k->grain_level16 = 70000.0f;
  for (float& c : k->backing_color) c = GetParam();
  const pixeli colours[] = {{0, 0, 0, 0}, {65535, 65535, 65535, 0}, {40 << 8, 200 << 8, 60 << 8, 0}};
  // Taken by value because both functions receive a pointer to a pixel that is not const.
  for (pixeli c : colours) {
    const int face = getsegment(&c, k);
    // A face number has to lie in 0 to kKromoFaces - 1, even when the direction from the backing
    // to the colour is no number at all.
    EXPECT_GE(face, 0);
    EXPECT_LT(face, kKromoFaces);
    EXPECT_EQ(iscenter(&c, k), 0);
    std::vector<pixeli> list(4, c);
    EXPECT_EQ(s->P_Op_Spill_Sponge(list.data(), 2, 2), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Library, RecordBacking, testing::Values(kNaN, kInf, -kInf, 3.0e9f, -3.0e9f, 1.0e30f));

TEST(RecordBacking, CentreTestKeepsItsResultForRealColours) {
  auto s = green_setup();
  fixcoef* k = s->P_Param_All_Pointer();
  k->grain_level16 = 4.0f;
  k->backing_color[0] = 1000.75f;
  // Green and blue repeat the sampled backing, so the red difference alone decides.
  pixeli c = {1004, 200 << 8, 60 << 8, 0};
  EXPECT_EQ(iscenter(&c, k), 1);  // 3.25 is truncated to 3
  // 1005 - 1000.75 is 4.25, truncated to 4. That is not below the level of 4, so the limit itself
  // is outside.
  c.R = 1005;
  EXPECT_EQ(iscenter(&c, k), 0);
  // Rounding down would turn -3.75 into -4 and put this colour outside; truncation towards zero
  // keeps it inside.
  c.R = 997;
  EXPECT_EQ(iscenter(&c, k), 1);  // -3.75 is truncated to -3
}

// Widen factors: not a number widens nothing; far out of range saturates.
struct WidenCase {
  const char* name;
  float given;
  // The ordinary factor that must give the same result. A factor of a million is already at the
  // limit, so larger ones and infinity change nothing more.
  float same_as;
};
void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.name; }
const WidenCase kWidenCases[] = {{"nan", kNaN, 0.0f},
                                 {"huge", 1.0e30f, 1.0e6f},
                                 {"minus_huge", -1.0e30f, -1.0e6f},
                                 {"plus_infinity", kInf, 1.0e6f}};

class WidenFactor : public testing::TestWithParam<WidenCase> {};

TEST_P(WidenFactor, HistogramStageGivesTheResultOfAnOrdinaryFactor) {
  const WidenCase& w = GetParam();
  std::vector<pixeli> frame = green_scene(64, 36, 8);
  pixeli backing = {40 << 8, 200 << 8, 60 << 8, 0};
  // Two separate set-ups with the same start, because the histogram step changes the shapes it is
  // given.
  auto a = green_setup();
  auto b = green_setup();
  const bool ra = histogram_proc(&backing, frame.data(), 64, 36, &a->coef, true, true, w.given, w.given);
  const bool rb = histogram_proc(&backing, frame.data(), 64, 36, &b->coef, true, true, w.same_as, w.same_as);
  EXPECT_EQ(ra, rb);
  // Equal return values would not be enough: both runs could report a change and still have grown
  // the shapes differently.
  EXPECT_EQ(memcmp(a.get(), b.get(), sizeof(PBSetup)), 0);
}

INSTANTIATE_TEST_SUITE_P(Library, WidenFactor, testing::ValuesIn(kWidenCases),
                         [](const testing::TestParamInfo<WidenCase>& i) { return std::string(i.param.name); });

TEST(WidenFactor, AutomaticSetUpTakesNotANumberAsNoWidening) {
  std::vector<pixeli> frame = green_scene(96, 54, 8);
  std::vector<pixeli> scratch(frame.size());
  std::vector<double> work = work_buffer();
  PBSetup a;
  PBSetup b;
  ASSERT_EQ(a.P_Op_AutoCompute(kNaN, kNaN, 96, 54, frame.data(), 1, scratch.data(), work.data(), kWorkSize), 0);
  ASSERT_EQ(b.P_Op_AutoCompute(0.0f, 0.0f, 96, 54, frame.data(), 1, scratch.data(), work.data(), kWorkSize), 0);
  EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
  std::vector<unsigned char> packed = to_bgr8(frame);
  PBSetup c;
  PBSetup d;
  // Only the first factor is a NaN. The 0.5 beside it must still have its usual effect, so one bad
  // factor does not cancel the other.
  ASSERT_EQ(c.P_Op_AutoCompute_BGR8bit(kNaN, 0.5f, 96, 54, packed.data(), work.data(), kWorkSize), 0);
  ASSERT_EQ(d.P_Op_AutoCompute_BGR8bit(0.0f, 0.5f, 96, 54, packed.data(), work.data(), kWorkSize), 0);
  EXPECT_EQ(memcmp(&c, &d, sizeof c), 0);
}

// The histogram utility never reaches past its 256 bins.
hgram ramp(int count) {
  // Built with a valid count that is overwritten afterwards, so the bad value meets the methods
  // and not the constructor. The bins are an uneven pattern of 0 to 100, starting 0, 37, 74, 10.
  hgram h(256);
  for (int i = 0; i < 256; ++i) h.bins[i] = (i * 37) % 101;
  h.count = count;
  return h;
}

class HistogramCount : public testing::TestWithParam<int> {};

TEST_P(HistogramCount, WorksOnTheBinsItHas) {
  const int given = GetParam();
  // The rule under test: a negative count works like 0, one above 256 like 256.
  const int bounded = given < 0 ? 0 : 256;
  hgram h = ramp(given);
  hgram ref = ramp(bounded);
  h.smooth();
  ref.smooth();
  EXPECT_EQ(memcmp(h.bins, ref.bins, sizeof h.bins), 0);
  // Both histograms start with the same markers, so an output that a scan leaves alone also
  // compares equal.
  int s1 = -9, e1 = -9, s2 = -9, e2 = -9, level = 50;
  EXPECT_EQ(h.find(s1, e1, level), ref.find(s2, e2, level));
  EXPECT_EQ(h.rev_find(s1, e1, level), ref.rev_find(s2, e2, level));
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(e1, e2);
  // The steps run on the bins already smoothed, one after another, so a difference made by any of
  // them carries through to the comparison below.
  h.reverse_entry();
  ref.reverse_entry();
  h.diff();
  ref.diff();
  EXPECT_EQ(memcmp(h.bins, ref.bins, sizeof h.bins), 0);
  // After these steps the count itself must agree with the reference too, so the out-of-range
  // value does not survive in the object.
  EXPECT_EQ(h.count, ref.count);
  int a[4];
  int b[4];
  h.get_info(a[0], a[1], a[2], a[3]);
  ref.get_info(b[0], b[1], b[2], b[3]);
  EXPECT_EQ(memcmp(a, b, sizeof a), 0);
}

INSTANTIATE_TEST_SUITE_P(Library, HistogramCount, testing::Values(257, 300, INT_MAX, -1, INT_MIN));

TEST(HistogramBins, SmoothingAndDifferencesOfExtremeCountsStayExactOrSaturate) {
  hgram h(3);
  h.bins[0] = INT_MAX;
  h.bins[1] = INT_MAX;
  h.bins[2] = INT_MAX;
  // The sum of even two such bins does not fit an int, while their average does. The outer bins
  // must keep INT_MAX as well, so they are not averaged with imaginary zeros beyond the ends.
  h.smooth();
  EXPECT_EQ(h.bins[0], INT_MAX);
  EXPECT_EQ(h.bins[1], INT_MAX);
  EXPECT_EQ(h.bins[2], INT_MAX);
  h.bins[0] = INT_MIN;
  h.bins[1] = INT_MAX;
  h.bins[2] = INT_MIN;
  // Three bins give two differences. INT_MAX - INT_MIN is 4,294,967,295 and stops at INT_MAX; the
  // second is the same amount downwards and stops at INT_MIN.
  h.diff();
  EXPECT_EQ(h.count, 2);
  EXPECT_EQ(h.bins[0], INT_MAX);
  EXPECT_EQ(h.bins[1], INT_MIN);
}

}  // namespace

namespace {

// hgram::find and hgram::rev_find: a bin starts a peak when above the level
// and ends it when below; a bin at the level does neither.
struct PeakScan {
  const char* name;
  std::vector<int> bins;  // the first bins; the rest zero
  int count;
  int level;
  int found;
  int start;
  int end;
  int revFound;
  int revStart;
  int revEnd;
};
std::ostream& operator<<(std::ostream& out, const PeakScan& scan) { return out << scan.name; }

class HistogramPeak : public testing::TestWithParam<PeakScan> {};

TEST_P(HistogramPeak, StartsAboveTheLevelAndEndsBelowIt) {
  const PeakScan& scan = GetParam();
  hgram h(scan.count);
  std::copy(scan.bins.begin(), scan.bins.end(), h.bins);
  int level = scan.level;
  // -7 is no bin number, so it shows which outputs a scan did not write. It is set again before
  // the reverse scan, so that no earlier result can pass for a new one.
  int start = -7;
  int end = -7;
  EXPECT_EQ(h.find(start, end, level), scan.found);
  EXPECT_EQ(start, scan.start);
  EXPECT_EQ(end, scan.end);
  start = end = -7;
  EXPECT_EQ(h.rev_find(start, end, level), scan.revFound);
  EXPECT_EQ(start, scan.revStart);
  EXPECT_EQ(end, scan.revEnd);
}

// The end is the first bin below the level, one past the peak: {0, 6, 4} at level 5 gives 1 and 2.
// From the top, the end is the first bin above the level and the start the bin below the peak,
// here 0 and 1. A scan that finds only one edge returns 0 but has written that edge. With two
// peaks, find takes the lower and rev_find the upper.
INSTANTIATE_TEST_SUITE_P(
    Library, HistogramPeak,
    testing::Values(PeakScan{"AboveThenBelow", {0, 6, 4}, 256, 5, 1, 1, 2, 1, 0, 1},
                    PeakScan{"AtTheLevelEndsNothing", {0, 6, 5, 5, 4}, 256, 5, 1, 1, 4, 1, 0, 1},
                    PeakScan{"AtTheLevelStartsNothing", {5, 5, 6, 5, 4}, 256, 5, 1, 2, 4, 0, -7, 2},
                    PeakScan{"OnlyAtTheLevel", {5, 5, 5}, 256, 5, 0, -7, -7, 0, -7, -7},
                    PeakScan{"NoEndWithinTheBinsInUse", {0, 7, 6, 6}, 4, 5, 0, 1, -7, 1, 0, 3},
                    PeakScan{"TwoPeaks", {0, 9, 0, 9, 0}, 256, 5, 1, 1, 2, 1, 2, 3}),
    [](const testing::TestParamInfo<PeakScan>& entry) { return std::string(entry.param.name); });

// The bins in use are n, for n from 0 to 256.
TEST(HistogramCount, FromZeroTo256BinsAsAsked) {
  for (int n : {0, 255, 256}) {
    alignas(hgram) unsigned char storage[sizeof(hgram)];
    // Memory filled with 3 beforehand shows which bins the constructor clears. The cast relies on
    // the bins being at the very start of hgram.
    std::fill(reinterpret_cast<int*>(storage), reinterpret_cast<int*>(storage) + 256, 3);
    const hgram* h = new (storage) hgram(n);
    EXPECT_EQ(h->count, n);
    // Exactly n zeros: for n = 255 the last bin must still hold its 3, and for n = 0 none is
    // cleared.
    EXPECT_EQ(std::count(h->bins, h->bins + 256, 0), n) << n;
  }
}

}  // namespace
