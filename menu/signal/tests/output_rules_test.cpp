// The lists each output report rebuilds and the enable rules, one table per
// rule.
#include "OutputFixture.h"

namespace {

using namespace output_test;

// ---- "Source" ----

struct SourceCase {
    const char* name;
    Switcher switcher;
    int channel;
    // The signal id as the report carries it, not a position in the list: 64 is PGM, 68 is MV and
    // 99 is AUX4 in the rows below.
    int assignSource;
    std::vector<std::string> items;
    std::string shown;
};

const std::vector<std::string> kStandard = {"PGM",  "PVW", "CLN",    "AUX1",    "AUX2",   "AUX3",
                                            "AUX4", "MV",  "KeyOut", "MEM-PVW", "Proc.FG"};
// What formats 6 and 7 with hi-resolution leave to an output other than DVI OUT: there is no MV,
// so a report of 68 has nothing to select.
const std::vector<std::string> kSdHiRes = {"PGM",  "PVW",    "CLN",     "AUX1",   "AUX2",
                                           "AUX3", "AUX4", "KeyOut", "MEM-PVW", "Porc.FG"};

// The rows vary format, hi-resolution and output one against the other. Hi-resolution alone
// (format 0) or format 6 alone keeps the standard list; both together give DVI OUT the single item
// MV and other outputs the list without it. A signal missing from the list shows the first item:
// 68 on SDI OUT1 shows PGM, 64 on DVI OUT shows MV.
const SourceCase kSourceCases[] = {
    {"StandardAux4", {}, kSdiOut1, 99, kStandard, "AUX4"},
    {"StandardMemPvw", {}, kDviOut, 69, kStandard, "MEM-PVW"},
    {"UnknownSignalShowsPgm", {}, kSdiOut2, 70, kStandard, "PGM"},
    {"Format6HiResDviOutOffersOnlyMv", {.format = 6, .hiResolution = 1}, kDviOut, 68, {"MV"}, "MV"},
    {"Format7HiResDviOutPgmShowsMv", {.format = 7, .hiResolution = 1}, kDviOut, 64, {"MV"}, "MV"},
    {"Format6HiResSdiOut1HasNoMv", {.format = 6, .hiResolution = 1}, kSdiOut1, 68, kSdHiRes, "PGM"},
    {"Format6HiResProcFg", {.format = 6, .hiResolution = 1}, kSdiOut1, 74, kSdHiRes, "Porc.FG"},
    {"Format6HiResOffIsStandard", {.format = 6}, kDviOut, 68, kStandard, "MV"},
    {"HdHiResIsStandard", {.format = 0, .hiResolution = 1}, kDviOut, 67, kStandard, "CLN"},
    {"SlotOutputHiRes", {.slotA = kAnalogOutBoard, .format = 7, .hiResolution = 1}, kOutA1, 66, kSdHiRes, "KeyOut"},
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class SourceLists : public Output, public testing::WithParamInterface<SourceCase> {};

TEST_P(SourceLists, FollowFormatHiResolutionAndOutput) {
    const SourceCase& c = GetParam();
    QvifOutput r = reportOf(c.channel);
    r.assignSource = uint8_t(c.assignSource);
    // A fatal assertion inside showOutput returns from that helper alone; the wrapper ends the
    // test here too, before the checks below read a page that was never shown.
    ASSERT_NO_FATAL_FAILURE(showOutput(c.switcher, c.channel, r));
    EXPECT_EQ(itemsOf(menu(kAssign), 0), c.items);
    EXPECT_EQ(probe::text(menu(kAssign), 0), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, SourceLists, testing::ValuesIn(kSourceCases), CaseName());

// ---- "Mode" and its enable rule ----

struct ModeCase {
    const char* name;
    Switcher switcher;
    int channel;
    // Mode as reported: 0 is Normal, 1 is Down Convert, 2 is 2xHD.
    int assignMode;
    std::vector<std::string> items;
    std::string shown;
    // Follows the format and not the reported mode: formats 2, 3, 6 and 7 disable the list in
    // these rows, while a mode the list lacks leaves it enabled.
    bool enabled;
};

// SDI OUT2 gains 2xHD in 3D mode, whereas the slot output A2 keeps its two items there. SDI OUT1
// with mode 1 reported has no Down Convert to show and falls back to Normal.
const ModeCase kModeCases[] = {
    {"SdiOut2", {}, kSdiOut2, 0, {"Normal"}, "Normal", true},
    {"SdiOut2In3DMode", {.mode3D = 1}, kSdiOut2, 2, {"Normal", "2xHD"}, "2xHD", true},
    {"SdiOut1ReportedDownConvertShowsNormal", {}, kSdiOut1, 1, {"Normal"}, "Normal", true},
    {"SlotBSdiBoard", {.slotB = kSdiOutBoard}, kOutB1, 1, {"Normal", "Down Convert"}, "Down Convert", true},
    {"SlotBoardIn3DModeHasNo2xHd", {.slotA = kSdiOutBoard, .mode3D = 1}, kOutA2, 0, {"Normal", "Down Convert"},
     "Normal", true},
    {"Board9", {.slotB = kSdiOutBoardB}, kOutB2, 0, {"Normal", "Down Convert"}, "Normal", true},
    {"DisabledIn1080At24psf", {.format = 2}, kSdiOut1, 0, {"Normal"}, "Normal", false},
    {"DisabledIn1080At23psf", {.slotA = kSdiOutBoard, .format = 3}, kOutA1, 0, {"Normal", "Down Convert"}, "Normal",
     false},
    {"DisabledIn480i", {.format = 6}, kSdiOut1, 0, {"Normal"}, "Normal", false},
    {"DisabledIn576i", {.format = 7}, kSdiOut1, 0, {"Normal"}, "Normal", false},
    {"EnabledIn720At50p", {.format = 5}, kSdiOut1, 0, {"Normal"}, "Normal", true},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeLists : public Output, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeLists, FollowOutputAnd3DMode) {
    const ModeCase& c = GetParam();
    QvifOutput r = reportOf(c.channel);
    r.assignMode = uint8_t(c.assignMode);
    ASSERT_NO_FATAL_FAILURE(showOutput(c.switcher, c.channel, r));
    EXPECT_EQ(itemsOf(menu(kAssign), 1), c.items);
    EXPECT_EQ(probe::text(menu(kAssign), 1), c.shown);
    EXPECT_EQ(probe::enabled(menu(kAssign), 1), c.enabled);
    // Disabling "Mode" must not take "Source" with it, so this holds in the rows with enabled
    // false as well.
    EXPECT_TRUE(probe::enabled(menu(kAssign), 0));
}

INSTANTIATE_TEST_SUITE_P(Table, ModeLists, testing::ValuesIn(kModeCases), CaseName());

// ---- the down converter and "SDI Limit" ----

struct DownConverterCase {
    const char* name;
    int format;
    int assignMode;
    // Empty for the formats that have no down conversion; the text of the delay list is then not
    // checked.
    std::vector<std::string> delays;
    bool converterEnabled;
    bool sdiLimitEnabled;
};

// Two rules meet here. The converter needs both mode 1 and a format that has delays, so mode 1 in
// format 2 leaves it disabled. "SDI Limit" depends on the mode alone: it is off whenever mode 1 is
// reported, even in format 2, and stays on for mode 0 in format 7, which has no delays either.
const DownConverterCase kDownConverterCases[] = {
    {"DownConvertIn1080At59i", 0, 1, {"90H", "1F"}, true, false},
    {"DownConvertIn720At59p", 4, 1, {"90H", "1F"}, true, false},
    {"DownConvertIn1080At50i", 1, 1, {"75H", "1F"}, true, false},
    {"DownConvertIn720At50p", 5, 1, {"75H", "1F"}, true, false},
    {"NormalIn720At50p", 5, 0, {"75H", "1F"}, false, true},
    {"DownConvertIn1080At24psf", 2, 1, {}, false, false},
    {"DownConvertIn1080At23psf", 3, 1, {}, false, false},
    {"DownConvertIn480i", 6, 1, {}, false, false},
    {"NormalIn576i", 7, 0, {}, false, true},
    {"TwoXHdReported", 0, 2, {"90H", "1F"}, false, true},
};

void PrintTo(const DownConverterCase& c, std::ostream* os) { *os << c.name; }

class DownConverter : public Output, public testing::WithParamInterface<DownConverterCase> {};

TEST_P(DownConverter, DelaysByFormatAndEnabledOnlyWhileDownConverting) {
    const DownConverterCase& c = GetParam();
    QvifOutput r = reportOf(kOutB1);
    r.assignMode = uint8_t(c.assignMode);
    // None of the three values is the initial one, so a list that ignored the report would fail.
    // The texts expected below follow from them: scale 1 is "Edge Crop", delay 1 is "1F", and
    // sharp 4 is "5" because that list counts from 1.
    r.dcScale = 1;
    r.dcDelay = 1;
    r.dcSharp = 4;
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotB = kSdiOutBoard, .format = c.format}, kOutB1, r));
    EXPECT_EQ(itemsOf(menu(kThird), 1), c.delays);
    for (int pos = 0; pos < 3; ++pos) EXPECT_EQ(probe::enabled(menu(kThird), pos), c.converterEnabled) << pos;
    EXPECT_EQ(probe::enabled(menu(kOutput), 3), c.sdiLimitEnabled);
    EXPECT_EQ(probe::text(menu(kThird), 0), "Edge Crop");
    EXPECT_EQ(probe::text(menu(kThird), 2), "5");
    if (!c.delays.empty()) {
        EXPECT_EQ(probe::text(menu(kThird), 1), "1F");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DownConverter, testing::ValuesIn(kDownConverterCases), CaseName());

// SDI OUT1-5 keep "SDI Limit" whatever the mode.
TEST_F(Output, SdiOutLimitIsAlwaysEnabled) {
    QvifOutput r = reportOf(kSdiOut1);
    // The mode that disables the limit on a slot output, as the DownConverter cases show; on SDI
    // OUT1 it must have no effect. Limit 2 is the third item, "104".
    r.assignMode = 1;
    r.sdiLimit = 2;
    ASSERT_NO_FATAL_FAILURE(showOutput({}, kSdiOut1, r));
    EXPECT_TRUE(probe::enabled(menu(kOutput), 3));
    EXPECT_EQ(probe::text(menu(kOutput), 3), "104");
}

// ---- DVI sizes ----

struct SizeCase {
    const char* name;
    Switcher switcher;
    int channel;
    int dviMode;
    // An index into kAllSizes, whatever part of the table the page offers: 6 is WUXGA and 12 is
    // 1080/50i.
    int dviSize;
    std::vector<std::string> items;
    std::string shown;
};

// The order is the numbering of the record, so moving an entry changes what the sizes in the cases
// mean.
const std::vector<std::string> kAllSizes = {"Auto",        "XGA",        "WXGA",    "SXGA",    "WSXGA+",
                                            "UXGA",        "WUXGA",      "1080/59.94i", "1080/59.94p",
                                            "720/59.94p",  "720/50p",    "1080/50p", "1080/50i"};
// Takes the half-open range from `from` up to but not including `to`: sizes(1, 4) is XGA, WXGA,
// SXGA.
std::vector<std::string> sizes(size_t from, size_t to) {
    return {kAllSizes.begin() + long(from), kAllSizes.begin() + long(to)};
}

// Digital DVI-I ends after entry 6, analog after entry 3, and 3D mode removes Auto at the front. A
// size outside the offered part shows the first item left: UXGA (5) in analog shows Auto, while
// Auto (0) on DVI OUT in 3D mode shows XGA. DVI OUT keeps the full table even when analog is
// reported.
const SizeCase kSizeCases[] = {
    {"DviOutOffersAll", {}, kDviOut, 0, 12, kAllSizes, "1080/50i"},
    {"DviOutAnalogReportedStillAll", {}, kDviOut, 1, 8, kAllSizes, "1080/59.94p"},
    {"DviOutIn3DModeHasNoAuto", {.mode3D = 1}, kDviOut, 0, 1, sizes(1, 13), "XGA"},
    {"DviOutIn3DModeAutoShowsXga", {.mode3D = 1}, kDviOut, 0, 0, sizes(1, 13), "XGA"},
    {"DviIDigital", {.slotA = kDaOutBoard}, kOutA1, 0, 6, sizes(0, 7), "WUXGA"},
    {"DviIDigitalVideoSizeShowsAuto", {.slotA = kDaOutBoard}, kOutA1, 0, 9, sizes(0, 7), "Auto"},
    {"DviIAnalog", {.slotA = kDaOutBoard}, kOutA1, 1, 3, sizes(0, 4), "SXGA"},
    {"DviIAnalogUxgaShowsAuto", {.slotA = kDaOutBoard}, kOutA1, 1, 5, sizes(0, 4), "Auto"},
    {"DviIAnalogIn3DMode", {.slotB = kDaOutBoard, .mode3D = 1}, kOutB1, 1, 2, sizes(1, 4), "WXGA"},
    {"SizeBeyondTheTableShowsTheFirst", {}, kDviOut, 0, 200, kAllSizes, "Auto"},
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DviSizes : public Output, public testing::WithParamInterface<SizeCase> {};

TEST_P(DviSizes, FollowPageModeAnd3DMode) {
    const SizeCase& c = GetParam();
    QvifOutput r = reportOf(c.channel);
    r.dviMode = uint8_t(c.dviMode);
    r.dviSize = uint8_t(c.dviSize);
    ASSERT_NO_FATAL_FAILURE(showOutput(c.switcher, c.channel, r));
    EXPECT_EQ(itemsOf(menu(kThird), 1), c.items);
    EXPECT_EQ(probe::text(menu(kThird), 1), c.shown);
    for (int pos = 0; pos < 3; ++pos) {
        // get() gives null where a page has no widget at that position, so the enabled state is
        // asked just for those that exist.
        if (menu(kThird).get(pos)) {
            EXPECT_TRUE(probe::enabled(menu(kThird), pos)) << pos;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DviSizes, testing::ValuesIn(kSizeCases), CaseName());

struct DviShownCase {
    const char* name;
    int dviMode, dviScale, moveDetect;
    std::string mode, scale, moveDetectShown;
};

// The scale values do not follow the order of the list: 3 is Fullx80% and 4 is Fullx90%, though
// 90% is offered first, so a lookup by position would fail here. "Move Detect" carries its own
// number, 1 to 5; 0 is below the range and shows "1".
const DviShownCase kDviShownCases[] = {
    {"Fullx80", 0, 3, 1, "Digital", "Fullx80%", "1"},
    {"Fullx90", 1, 4, 5, "Analog", "Fullx90%", "5"},
    {"FitH", 1, 1, 2, "Analog", "Fit-H", "2"},
    {"OutOfRangeShowTheFirst", 7, 9, 0, "Digital", "Fit-V", "1"},
};

void PrintTo(const DviShownCase& c, std::ostream* os) { *os << c.name; }

class DviShown : public Output, public testing::WithParamInterface<DviShownCase> {};

TEST_P(DviShown, ModeScaleAndMoveDetectByValue) {
    const DviShownCase& c = GetParam();
    QvifOutput r = reportOf(kOutA1);
    r.dviMode = uint8_t(c.dviMode);
    r.dviScale = uint8_t(c.dviScale);
    r.moveDetect = uint8_t(c.moveDetect);
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kDaOutBoard}, kOutA1, r));
    EXPECT_EQ(probe::text(menu(kThird), 0), c.mode);
    EXPECT_EQ(probe::text(menu(kThird), 2), c.scale);
    // On a DVI page position 1 of "Assign" is "Move Detect"; on an SDI page the same position
    // holds "Mode".
    EXPECT_EQ(probe::text(menu(kAssign), 1), c.moveDetectShown);
}

INSTANTIATE_TEST_SUITE_P(Table, DviShown, testing::ValuesIn(kDviShownCases), CaseName());

// ---- widgets ----

TEST_F(Output, WidgetsHaveTheirCaptionsAndFixedItems) {
    // A board in each slot lets the test go from a DVI page to an SDI page by choosing another
    // output, with no new system report in between.
    ASSERT_NO_FATAL_FAILURE(showOutput({.slotA = kDaOutBoard, .slotB = kSdiOutBoard}, kOutA1));
    EXPECT_STREQ(menu(kOutput).get(0)->name(), "Select");
    EXPECT_EQ(menu(kOutput).get(3), nullptr) << "no SDI Limit on a DVI page";
    EXPECT_STREQ(menu(kAssign).get(0)->name(), "Source");
    EXPECT_STREQ(menu(kAssign).get(1)->name(), "Move Detect");
    EXPECT_EQ(itemsOf(menu(kAssign), 1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_STREQ(menu(kThird).get(0)->name(), "Mode");
    EXPECT_EQ(itemsOf(menu(kThird), 0), (std::vector<std::string>{"Digital", "Analog"}));
    EXPECT_STREQ(menu(kThird).get(1)->name(), "Size");
    EXPECT_EQ(itemsOf(menu(kThird), 2),
              (std::vector<std::string>{"Fit-V", "Fit-H", "Full", "Fullx90%", "Fullx80%"}));
    EXPECT_EQ(menu(kThird).get(3), nullptr);

    // From here on menu() means the menus of OUT B1, so the same positions must answer with other
    // widgets.
    ASSERT_NO_FATAL_FAILURE(choose(kOutB1));
    EXPECT_STREQ(menu(kOutput).get(3)->name(), "SDI Limit");
    EXPECT_EQ(itemsOf(menu(kOutput), 3), (std::vector<std::string>{"Off", "108", "104", "100"}));
    EXPECT_STREQ(menu(kAssign).get(1)->name(), "Mode");
    EXPECT_EQ(itemsOf(menu(kThird), 0), (std::vector<std::string>{"Squeeze", "Edge Crop", "Letter Box"}));
    EXPECT_STREQ(menu(kThird).get(1)->name(), "Delay");
    EXPECT_EQ(itemsOf(menu(kThird), 2), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// ---- the engine's start state ----

struct StartCase {
    const char* name;
    Switcher switcher;
    int channel;
    std::string shown;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// These sources are the defaults of each output and not sent by the test, so no row carries a
// report value.
const StartCase kStartCases[] = {
    {"SdiOut2Pvw", {}, kSdiOut2, "PVW"},
    {"SdiOut3Aux1", {}, 2, "AUX1"},
    {"SdiOut5Aux3", {}, 4, "AUX3"},
    {"DviOutMv", {}, kDviOut, "MV"},
    {"OutA2Aux2", {.slotA = kAnalogOutBoard}, kOutA2, "AUX2"},
};

class StartSources : public Output, public testing::WithParamInterface<StartCase> {};

// An output the operator chooses before anything was assigned shows its
// default source, as the engine reports it.
TEST_P(StartSources, AnUntouchedOutputShowsItsDefaultSource) {
    const StartCase& c = GetParam();
    // The boards come first: OUT A2 is offered for choice only once its slot has an output board.
    boards(c.switcher);
    ASSERT_NO_FATAL_FAILURE(choose(c.channel));
    EXPECT_EQ(probe::text(menu(kAssign), 0), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, StartSources, testing::ValuesIn(kStartCases), CaseName());

}  // namespace
