// What the video input pages show and enable for each report: the FS menu
// and its mode list, the up-converters, the video processing, the
// analogue and composite settings, "Copy From", and the widgets before the
// first report.
#include "InputFixture.h"
#include "fs_availability.h"

namespace {

using namespace input_test;

// The page of a page kind, by the input that shows it.
struct KindPage {
    int boardA;
    int channel;
};
// Indexed directly by the kind number that the tables below use, so the empty first entry only
// fills place 0 and the order must match the kPage constants. Kinds 3, 4 and 5 share the input
// kInA1 and differ by the board alone.
constexpr KindPage kPageOfKind[] = {{}, {0, kSdiIn1}, {0, kSdiIn5}, {kSdiInBoard, kInA1},
                                    {kAnalogBoard, kInA1}, {kDviBoard, kInA1}, {kCompositeBoard, kInA2}};

// Base of the table tests here: a case names the fields it varies, and the rest come from the
// input's defaults and the stored system record.
class InputRules : public InputApp {
protected:
    // Shows the kind's page with the system settings, then delivers the
    // report `fill` makes of the input's defaults.
    template <class Fill>
    void showReport(int kind, int format, int mode3D, int phaseSystem, Fill fill) {
        // The board goes in before the input is shown, because for a slot input the fitted board
        // decides which page appears.
        board(0, kPageOfKind[kind].boardA);
        showInput(kPageOfKind[kind].channel);
        // Starting from the stored record keeps the system fields that a case does not name; a
        // fresh record would reset them.
        QvifSystem s = harness.stored<QvifSystem>();
        s.format = uint8_t(format);
        s.mode3D = uint8_t(mode3D);
        s.phaseSystem = uint8_t(phaseSystem);
        // The system report goes first, so the input's report is then judged with the case's
        // format, 3D mode and phase system already in force.
        harness.deliver(s);
        // The board and page tables use input indices while the records use channels of their own,
        // hence the lookup; SDI IN5, for instance, has video channel 4.
        QvifInputVideo r = videoDefaults(kVideoChannel[kPageOfKind[kind].channel]);
        fill(r);
        harness.deliver(r);
    }
};

// ---- FS ----

struct FsCase {
    const char* name;
    int kind, format, mode3D, phaseSystem;
    // fs is what the record holds and fsShown what the check box displays. They differ when
    // something forces FS on: fs 0 with fsMode 1 is expected to show "On" and be locked.
    int fsMode, freeze, fs;
    const char* fsShown;
    bool fsEnabled, modeEnabled;
};

// In HD formats FS is forced on and locked by a non-zero fsMode, by a freeze or by phase system 0;
// the mode list is locked by a freeze, and in format 2 outside 3D. Formats 6 and 7 lock both
// widgets, except that the composite page keeps its check box open: its row with format 7, phase
// system 0, fsMode 2 and freeze 1 still expects an enabled "On".
const FsCase kFsCases[] = {
    {"NormalShowsTheRecordsFs", 2, 0, 0, 1, 0, 0, 0, "Off", true, true},
    {"NormalOn", 2, 0, 0, 1, 0, 0, 1, "On", true, true},
    {"PhaseSystem0HLocksItOn", 2, 0, 0, 0, 0, 0, 0, "On", false, true},
    {"DotByDotLocksItOn", 2, 0, 0, 1, 1, 0, 0, "On", false, true},
    {"FrozenLocksBoth", 2, 0, 0, 1, 0, 1, 0, "On", false, false},
    {"Format2ModeLockedOutside3D", 3, 2, 0, 1, 0, 0, 0, "Off", true, false},
    {"Format3ModeOpenIn3D", 3, 3, 1, 1, 0, 0, 0, "Off", true, true},
    {"SdFormatLocksBothOnSdi", 1, 6, 0, 1, 0, 0, 0, "Off", false, false},
    {"SdFormatLocksBothOnAnalogue", 4, 7, 0, 1, 0, 0, 0, "Off", false, false},
    {"SdFormatLocksBothOnDviBoardVideo", 2, 6, 1, 1, 0, 0, 1, "On", false, false},
    {"SdFormatLeavesCompositeFsOpen", 6, 6, 0, 1, 0, 0, 0, "Off", true, false},
    {"SdFormatCompositeOpenEvenWhenLocked", 6, 7, 0, 0, 2, 1, 0, "On", true, false},
    {"HdCompositeFollowsTheRule", 6, 0, 0, 1, 2, 0, 0, "On", false, true},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the struct's bytes. It must stay in the namespace of the type.
void PrintTo(const FsCase& c, std::ostream* os) { *os << c.name; }

class FsRule : public InputRules, public testing::WithParamInterface<FsCase> {};

TEST_P(FsRule, ShowsAndEnablesTheFsCheckBoxAndMode) {
    const FsCase& c = GetParam();
    showReport(c.kind, c.format, c.mode3D, c.phaseSystem, [&](QvifInputVideo& r) {
        r.fsMode = uint8_t(c.fsMode);
        r.freeze = uint8_t(c.freeze);
        r.fs = uint8_t(c.fs);
    });
    EXPECT_EQ(probe::text(menu(kFs), 0), c.fsShown);
    EXPECT_EQ(probe::enabled(menu(kFs), 0), c.fsEnabled);
    EXPECT_EQ(probe::enabled(menu(kFs), 1), c.modeEnabled);
}

INSTANTIATE_TEST_SUITE_P(Table, FsRule, testing::ValuesIn(kFsCases), CaseName());

// fsMode is a mode number, not a position in items. Modes 0 to 4 are Normal, Dot by Dot, Up
// Convert, Auto and 3DAdjust, and a list leaves out those the page or format does not offer.
struct ModeCase {
    const char* name;
    int kind, format, mode3D, fsMode;
    std::vector<std::string> items;
    std::string shown;
};

// With Normal, Up Convert and Auto on offer, fsMode 2 must show "Up Convert", although that item
// is at index 1. A mode that is not offered falls back to the first item: fsMode 3 on SDI IN1 to 4
// shows "Normal". An empty list shows an empty text.
const ModeCase kModeCases[] = {
    {"Sdi1to4Hd", 1, 0, 0, 1, {"Normal", "Dot by Dot"}, "Dot by Dot"},
    {"Sdi1to4AutoNotOfferedShowsTheFirst", 1, 0, 1, 3, {"Normal", "Dot by Dot", "3DAdjust"}, "Normal"},
    {"Sdi5to8All", 2, 1, 1, 4, {"Normal", "Dot by Dot", "Up Convert", "Auto", "3DAdjust"}, "3DAdjust"},
    {"Sdi5to8In720p", 2, 4, 0, 2, {"Normal", "Up Convert", "Auto"}, "Up Convert"},
    {"SlotSdiIn24psf", 3, 2, 1, 0, {"Normal", "3DAdjust"}, "Normal"},
    {"Analogue", 4, 0, 1, 2, {"Normal", "Dot by Dot", "Up Convert"}, "Up Convert"},
    {"CompositeHd", 6, 0, 0, 1, {"Dot by Dot", "Up Convert"}, "Dot by Dot"},
    {"Composite24psfHasNone", 6, 2, 0, 0, {}, ""},
    {"SdFormatHasNone", 2, 7, 0, 3, {}, ""},
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class FsModes : public InputRules, public testing::WithParamInterface<ModeCase> {};

TEST_P(FsModes, OfferTheAvailableModesInModeOrder) {
    const ModeCase& c = GetParam();
    showReport(c.kind, c.format, c.mode3D, 1, [&](QvifInputVideo& r) { r.fsMode = uint8_t(c.fsMode); });
    EXPECT_EQ(itemsOf(menu(kFs), 1), c.items);
    EXPECT_EQ(probe::text(menu(kFs), 1), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, FsModes, testing::ValuesIn(kModeCases), CaseName());

// The list starts from the kind's default mode: an SD format leaves it
// empty and disabled; the composite board in 720p starts from Up Convert.
TEST_F(InputRules, ModeListsItemValuesAreTheModes) {
    showReport(kPageComposite, 5, 0, 1, [](QvifInputVideo& r) { r.fsMode = 2; });
    QvtkPage& page = shown();
    EXPECT_EQ(itemsOf(menu(kFs), 1), (std::vector<std::string>{"Up Convert"}));
    const std::vector<qv::SentRecord> sent = sentBy([&] {
        // The list has a single item, so there is no other item to turn to; the value is set and
        // the change reported directly.
        menu(kFs).get(1)->setValue(0);
        menu(kFs).valueChanged(1);
    });
    // Asserted, not merely expected, because the next line indexes the vector.
    ASSERT_EQ(sent.size(), 1u);
    // Item 0 was chosen and mode 2 is sent: the request carries the mode behind the item, not the
    // item's index.
    EXPECT_EQ(sent[0].as<QvifInputVideo>().fsMode, 2);
    (void)page;
}

// "Delay" follows what "FS" shows, which a mode, a freeze or the 0H phase
// system turn on whatever the record's fs.
struct DelayCase {
    const char* name;
    int channel;
    int fsDelay, fs;
    bool present;
    std::string shown;
    bool enabled;
    // Rows that leave these out get an unforced FS: mode 0, no freeze and a phase system other
    // than 0. "Delay" then depends on the record's fs alone.
    int fsMode = 0, freeze = 0, phaseSystem = 1;
};

// A disabled "Delay" still shows its value: fsDelay 8 with FS off reads "8". A delay of 9 is
// beyond the list and shows "0". In the rows without the widget, the shown and enabled columns are
// not checked.
const DelayCase kDelayCases[] = {
    {"SdiIn7", kSdiIn7, 5, 1, true, "5", true},
    {"SdiIn8WithFsOff", kSdiIn8, 8, 0, true, "8", false},
    {"SdiIn7DotByDotWithFsOff", kSdiIn7, 3, 0, true, "3", true, 1},
    {"SdiIn7AutoWithFsOff", kSdiIn7, 1, 0, true, "1", true, 3},
    {"SdiIn8FrozenWithFsOff", kSdiIn8, 4, 0, true, "4", true, 0, 1},
    {"SdiIn7PhaseSystem0HWithFsOff", kSdiIn7, 2, 0, true, "2", true, 0, 0, 0},
    {"SdiIn8OutsideTheList", kSdiIn8, 9, 1, true, "0", true},
    {"SdiIn6HasNone", kSdiIn6, 5, 1, false, "", false},
    {"SdiIn1HasNone", kSdiIn1, 5, 1, false, "", false},
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class FsDelay : public InputRules, public testing::WithParamInterface<DelayCase> {};

TEST_P(FsDelay, IsPlacedForSdiIn7AndIn8Only) {
    const DelayCase& c = GetParam();
    engineSets("QvifSystem.phaseSystem", std::to_string(c.phaseSystem));
    showInput(c.channel);
    QvifInputVideo r = videoDefaults(kVideoChannel[c.channel]);
    r.fsMode = uint8_t(c.fsMode);
    r.freeze = uint8_t(c.freeze);
    r.fsDelay = uint8_t(c.fsDelay);
    r.fs = uint8_t(c.fs);
    harness.deliver(r);
    // A position without a widget gives a null pointer, so this tells a "Delay" that is not placed
    // from one that is merely disabled.
    ASSERT_EQ(menu(kFs).get(2) != nullptr, c.present);
    if (!c.present) return;
    EXPECT_EQ(probe::text(menu(kFs), 2), c.shown);
    EXPECT_EQ(probe::enabled(menu(kFs), 2), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, FsDelay, testing::ValuesIn(kDelayCases), CaseName());

// Showing SDI IN7 places "Delay"; SDI IN5 on the same page removes it.
TEST_F(InputRules, DelayLeavesWithTheChannel) {
    showInput(kSdiIn7);
    ASSERT_NE(menu(kFs).get(2), nullptr);
    // Both inputs use the same page, so the widget has to be taken out when the channel changes;
    // no new page is built without it.
    select(kSdiIn5);
    EXPECT_EQ(menu(kFs).get(2), nullptr);
}

// ---- number fields ----

// A field of the kind's page, with the fields of the input's stored record
// that enable it.
struct InputFieldCase {
    int kind;
    // Pairs of field name and value, kept as text because they are joined to the record's name for
    // engineSets.
    std::vector<std::pair<std::string, std::string>> stored;
    NumberFieldCase field;
};

void PrintTo(const InputFieldCase& c, std::ostream* os) {
    *os << "kind " << c.kind << " " << testing::PrintToString(c.field);
}

// Must stay above kInputFields: both are initialised at run time in order of definition, and the
// table copies this vector.
const std::vector<std::pair<std::string, std::string>> kProcessOn = {{"videoProcess", "1"}};

// A field can be turned only while it is enabled, so the rows store what unlocks it: an
// up-converting fsMode for "Size", videoProcess for the SDI gains, Analog mode for the DVI phase.
// On SDI IN1 to 4 the processing menus stand at kUc1 and kUc2, since that page has no
// up-converters.
const InputFieldCase kInputFields[] = {
    {kPageSdiIn5to8, {{"fsMode", "3"}}, {kUc1, 3, "Size", 100, 110, 0}},
    {kPageSdiIn5to8, kProcessOn, {kOwn, 1, "Y-Gain", 0, 2000, 1}},
    {kPageSdiIn5to8, kProcessOn, {kOwn, 2, "Ped", -200, 200, 1}},
    {kPageSdiIn5to8, kProcessOn, {kOwn2, 1, "C-Gain", 0, 2000, 1}},
    {kPageSdiIn5to8, kProcessOn, {kOwn2, 2, "Hue", 0, 3599, 1, 1, true}},
    {kPageSdiIn1to4, kProcessOn, {kUc1, 1, "Y-Gain", 0, 2000, 1}},
    {kPageSdiIn1to4, kProcessOn, {kUc2, 2, "Hue", 0, 3599, 1, 1, true}},
    {kPageAnalog, {}, {kOwn, 0, "Gain", -30, 30, 0}},
    {kPageComposite, {}, {kOwn, 0, "Gain", -30, 30, 0}},
    {kPageComposite, {}, {kOwn, 1, "Chroma", -8, 7, 0}},
    {kPageComposite, {}, {kOwn, 2, "Ped", -100, 100, 0}},
    {kPageComposite, {}, {kOwn, 3, "Hue", -30, 30, 0}},
    {kPageDvi, {{"mode", "1"}}, {kDviPhase, 0, "Chk Phs", -16, 15, 0}},
    {kPageDvi, {{"mode", "1"}}, {kDviPhase, 1, "H-Pos", -100, 100, 0}},
    {kPageDvi, {{"mode", "1"}}, {kDviPhase, 2, "V-Pos", -100, 100, 0}},
};

class InputNumberFields : public InputRules, public testing::WithParamInterface<InputFieldCase> {};

TEST_P(InputNumberFields, StopAtTheirBounds) {
    const InputFieldCase& c = GetParam();
    const KindPage& at = kPageOfKind[c.kind];
    engineSets("QvifSystem.phaseSystem", "1");
    board(0, at.boardA);
    showInput(at.channel);
    const std::string record = c.kind == kPageDvi ? "QvifInputDvi@" + std::to_string(kDviChannel[at.channel])
                                                  : "QvifInputVideo@" + std::to_string(kVideoChannel[at.channel]);
    for (const auto& [field, value] : c.stored) engineSets(record + "." + field, value);
    expectNumberField(shown(), c.field);
}

INSTANTIATE_TEST_SUITE_P(Table, InputNumberFields, testing::ValuesIn(kInputFields),
                         [](const testing::TestParamInfo<InputFieldCase>& c) {
                             // The field's own name generator expects the parameter info of a
                             // plain NumberFieldCase, so one is built from the inner field and the
                             // same index. The kind in front keeps equal labels on different pages
                             // apart, as with "Hue"; GoogleTest requires unique names.
                             return "Kind" + std::to_string(c.param.kind) + NumberFieldName()({c.param.field, c.index});
                         });

// ---- up-converters ----

struct UpConverterCase {
    const char* name;
    int kind, format, fsMode, ucScale;
    // uc1 stands for the four positions of the first up-converter menu, which switch together; the
    // other two are positions 0 and 2 of the second menu.
    bool uc1, edgeCrop, limiter;
};

// The first menu needs fsMode 2 or 3 and a format other than 2, 3, 6 and 7. Edge crop needs
// ucScale 1 as well, while the limiter follows the format alone. So format 1 with fsMode 3 and
// ucScale 0 gives true, false, true. The rows use kinds 3, 4 and 6 because the SDI IN5 page has no
// limiter.
const UpConverterCase kUpConverterCases[] = {
    {"UpConvertEdgeCrop", 3, 0, 2, 1, true, true, true},
    {"AutoEdgeCropIn720p", 4, 5, 3, 1, true, true, true},
    {"AutoSqueeze", 3, 1, 3, 0, true, false, true},
    {"NormalMode", 6, 0, 0, 1, false, false, true},
    {"DotByDot", 3, 4, 1, 1, false, false, true},
    {"Format2", 3, 2, 2, 1, false, false, false},
    {"Format3", 4, 3, 3, 1, false, false, false},
    {"Format6", 6, 6, 2, 1, false, false, false},
    {"Format7", 3, 7, 3, 1, false, false, false},
};

void PrintTo(const UpConverterCase& c, std::ostream* os) { *os << c.name; }

class UpConverterRules : public InputRules, public testing::WithParamInterface<UpConverterCase> {};

TEST_P(UpConverterRules, FollowTheModeFormatAndScale) {
    const UpConverterCase& c = GetParam();
    // 3D is on in every case, so the disabled rows for formats 2 and 3 also show that 3D does not
    // open the up-converters, unlike the FS mode list.
    showReport(c.kind, c.format, 1, 1, [&](QvifInputVideo& r) {
        r.fsMode = uint8_t(c.fsMode);
        r.ucScale = uint8_t(c.ucScale);
    });
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(probe::enabled(menu(kUc1), pos), c.uc1) << pos;
    EXPECT_EQ(probe::enabled(menu(kUc2), 0), c.edgeCrop);
    EXPECT_EQ(probe::enabled(menu(kUc2), 2), c.limiter);
}

INSTANTIATE_TEST_SUITE_P(Table, UpConverterRules, testing::ValuesIn(kUpConverterCases), CaseName());

TEST_F(InputRules, UpConverterValuesAndTheLevelsOffByOne) {
    showReport(kPageSlotSdi, 0, 0, 1, [](QvifInputVideo& r) {
        r.ucScale = 2;
        r.ucMoveDetect = 0;  // below the list: item "1"
        // These levels count from 1 while list items count from 0. Level 5 therefore shows "5",
        // the item at index 4, and level 0 must be held at the first item instead of indexing
        // before the list.
        r.ucSharp = 5;
        r.ucSize = 107;
        r.edgeCropPos = 1;
        r.limiter = 2;
    });
    EXPECT_EQ(probe::text(menu(kUc1), 0), "Letter Box");
    EXPECT_EQ(probe::text(menu(kUc1), 1), "1");
    EXPECT_EQ(probe::text(menu(kUc1), 2), "5");
    EXPECT_EQ(probe::text(menu(kUc1), 3), "107");
    EXPECT_EQ(probe::text(menu(kUc2), 0), "Right");
    EXPECT_EQ(probe::text(menu(kUc2), 2), "104");
}

TEST_F(InputRules, TheUpConvertersOfEachPage) {
    // A lambda, so that the menu is looked up again after each change of page.
    const auto limiterPlaced = [&] { return menu(kUc2).get(2) != nullptr; };
    showInput(kSdiIn1);
    // The same menu position holds video processing here and an up-converter on the SDI IN5 page,
    // so a position constant means something only together with a page.
    EXPECT_STREQ(menu(kUc1).name(), "Video\n  Process1");
    select(kSdiIn5);
    EXPECT_STREQ(menu(kUc1).name(), "Up\n  Converter1");
    EXPECT_FALSE(limiterPlaced());
    for (int boardA : {kSdiInBoard, kAnalogBoard, kCompositeBoard}) {
        board(0, boardA);
        // The previous pass ended on kInA1; going by way of SDI IN1 makes selecting it again a
        // real change, with the new board's page.
        select(kSdiIn1);
        select(kInA1);
        EXPECT_TRUE(limiterPlaced()) << "board " << boardA;
    }
}

// ---- video processing, analogue and composite settings ----

struct ProcessCase {
    const char* name;
    int kind, format, freeze, videoProcess;
    std::vector<bool> enabled;  // the last menus' positions, in order
};

// With processing off, the SDI pages keep just the first widget and "Copy From" enabled, and a
// freeze does not lock those. The last composite entry is "Hue", open in the rows with formats 0,
// 4 and 6. Freeze 2 locks the composite settings but not the analogue gain, which freeze 1 does
// lock.
const ProcessCase kProcessCases[] = {
    {"SdiProcessOn", 1, 0, 0, 1, {true, true, true, true, true, true}},
    {"SdiProcessOff", 2, 0, 1, 0, {true, false, false, false, false, true}},
    {"AnalogueGain", 4, 0, 0, 0, {true}},
    {"AnalogueFrozen", 4, 0, 1, 0, {false}},
    {"AnalogueFreeze2", 4, 0, 2, 0, {true}},
    {"Composite1080i5994", 6, 0, 0, 0, {true, true, true, true}},
    {"Composite720p5994", 6, 4, 0, 0, {true, true, true, true}},
    {"Composite480i", 6, 6, 0, 0, {true, true, true, true}},
    {"Composite576iHasNoHue", 6, 7, 0, 0, {true, true, true, false}},
    {"Composite1080i50HasNoHue", 6, 1, 0, 0, {true, true, true, false}},
    {"Composite24psfHasNoHue", 6, 2, 0, 0, {true, true, true, false}},
    {"CompositeFrozen", 6, 0, 2, 0, {false, false, false, false}},
};

void PrintTo(const ProcessCase& c, std::ostream* os) { *os << c.name; }

class ProcessRules : public InputRules, public testing::WithParamInterface<ProcessCase> {};

TEST_P(ProcessRules, FollowVideoProcessFreezeAndFormat) {
    const ProcessCase& c = GetParam();
    showReport(c.kind, c.format, 0, 1, [&](QvifInputVideo& r) {
        r.freeze = uint8_t(c.freeze);
        r.videoProcess = uint8_t(c.videoProcess);
    });
    std::vector<bool> enabled;
    const auto& menus = shown().submenus();
    // The SDI IN pages end in two processing menus; the analogue and composite pages end in one
    // settings menu. Counting from the end avoids depending on how many menus come before.
    const size_t first = c.kind <= kPageSdiIn5to8 ? menus.size() - 2 : menus.size() - 1;
    // Positions without a widget are skipped, so an index in the collected vector is not a menu
    // position. Comparing whole vectors also catches a widget too many or too few.
    for (size_t m = first; m < menus.size(); ++m)
        for (int pos = 0; pos < 4; ++pos)
            if (menus[m]->get(pos)) enabled.push_back(probe::enabled(*menus[m], pos));
    EXPECT_EQ(enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessRules, testing::ValuesIn(kProcessCases), CaseName());

TEST_F(InputRules, NameIsDisabledWhileTheTypeIsDefault) {
    showReport(kPageSdiIn5to8, 0, 0, 1, [](QvifInputVideo& r) { std::strcpy(r.name, "CAM"); });
    EXPECT_FALSE(probe::enabled(menu(kName), 1));
    // Disabling the field does not blank it: the name from the record stays visible.
    EXPECT_EQ(probe::text(menu(kName), 1), "CAM");
    // Channel 4 is the SDI IN5 input that showReport has just put on screen, so this second report
    // reaches the shown page.
    harness.deliver([] {
        QvifInputVideo r = videoDefaults(4);
        r.nameType = 1;
        return r;
    }());
    EXPECT_TRUE(probe::enabled(menu(kName), 1));
    EXPECT_EQ(probe::text(menu(kName), 0), "User");
}

// ---- "Copy From" ----

TEST_F(InputRules, CopyFromOffersTheOtherSdiInputs) {
    showInput(kSdiIn3);
    // This page lacks the two up-converter menus, so its processing menus stand two places earlier
    // than kOwn; the added 1 picks the second of them.
    EXPECT_EQ(itemsOf(menu(kOwn - 2 + 1), 3),
              (std::vector<std::string>{"SDI IN1", "SDI IN2", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8"}));
    select(kSdiIn8);
    // Leaving out the shown input shifts the items after it: SDI IN4 is item 2 for SDI IN3 but
    // item 3 here. An item's index therefore identifies a source only together with the shown
    // input.
    EXPECT_EQ(itemsOf(menu(kOwn2), 3),
              (std::vector<std::string>{"SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7"}));
}

// Each field gets a different value, so a copy that swaps or misses one is noticed. Base 300 gives
// 301, -300, 303 and 304.
QvifInputVideo processed(int channel, int16_t base) {
    QvifInputVideo r = videoDefaults(channel);
    r.videoProcess = 1;
    r.yGain = int16_t(base + 1);
    r.ped = int16_t(-base);
    r.cGain = int16_t(base + 3);
    r.hue = int16_t(base + 4);
    return r;
}

// The exact request a copy must send, addressed to the target's channel. The mask 0x1f has five
// bits set, as many as the fields copied, and the comparison by bytes also fails if the copy
// touches anything else in the record.
std::vector<uint8_t> copyOf(int target, const QvifInputVideo& from) {
    return request<QvifInputVideo>(target, [&](QvifInputVideo& r) {
        r.processMask = 0x1f;
        r.videoProcess = from.videoProcess;
        r.yGain = from.yGain;
        r.ped = from.ped;
        r.cGain = from.cGain;
        r.hue = from.hue;
    });
}

class CopyFrom : public InputRules {
protected:
    // "Copy From" of the shown SDI page turned to the input and confirmed.
    std::vector<qv::SentRecord> copyFrom(int source) {
        QvtkSubmenu& vp2 = *shown().submenus().back();
        const std::vector<std::string> items = itemsOf(vp2, 3);
        // Looked up by label because the index depends on which input is shown.
        const auto at = std::find(items.begin(), items.end(), kChannelNames[source]);
        EXPECT_NE(at, items.end());
        // Steps count from the current item and may be negative. On SDI IN3, "SDI IN5" is item 3:
        // three steps from item 0, or one step back if "SDI IN6" was chosen before.
        const int steps = int(at - items.begin()) - probe::value(vp2, 3).value_or(0);
        return sentBy([&] {
            // Zero steps would change nothing and so raise no confirmation; choosing the same
            // source again is reported to the page directly.
            if (steps == 0) {
                vp2.valueChanged(3);
                return;
            }
            ASSERT_TRUE(probe::change(shown(), vp2, 3, steps));
            probe::answerConfirmation(shown(), true);
        });
    }
};

// A source reported before: its processing is copied at once, unpaired.
TEST_F(CopyFrom, CopiesTheSourcesLastReport) {
    // In 3D mode a setting could go to a pair of inputs, so the single request expected below
    // shows that the copy goes to SDI IN3 alone.
    engineSets("QvifSystem.mode3D", "1");
    showInput(kSdiIn3);
    const QvifInputVideo source = processed(4, 300);
    harness.deliver(source);
    const std::vector<qv::SentRecord> sent = copyFrom(kSdiIn5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, copyOf(2, source));
    // 301 is the base 300 plus 1, read back from the engine's record for SDI IN3: the request was
    // not only sent but took effect.
    EXPECT_EQ(harness.stored<QvifInputVideo>(2).yGain, 301);
    EXPECT_EQ(probe::text(*shown().submenus().back(), 3), "SDI IN5");
}

// A source never reported: no zeros are sent; the source is asked for and
// copied when its report arrives.
TEST_F(CopyFrom, AsksForASourceNeverReportedAndCopiesItsReport) {
    // Stored without a report: the app has not heard of SDI IN6 yet.
    QvifInputVideo six = harness.stored<QvifInputVideo>(5);
    six.yGain = 1234;
    six.hue = 17;
    std::memcpy(harness.engine().stored(V, 5).data(), &six, sizeof six);
    showInput(kSdiIn3);
    // Drops what showing the page sent, so that the first request seen below comes from the copy.
    harness.clearRequests();
    QvtkSubmenu& vp2 = *shown().submenus().back();
    // Four steps from the first item pass SDI IN2, IN4 and IN5; SDI IN3 is the shown input and not
    // in the list.
    ASSERT_TRUE(probe::change(shown(), vp2, 3, 4));  // SDI IN6
    probe::answerConfirmation(shown(), true);
    // Sends what is queued without letting the engine's answer in yet, so the question can be
    // checked before the copy that follows from it.
    QvifConnection::instance().flush();
    ASSERT_GE(harness.requests().size(), 1u);
    EXPECT_EQ(harness.requests()[0].bytes, askFor<QvifInputVideo>(5));
    harness.settle();
    const std::vector<QvifInputVideo> sent = harness.requestsOf<QvifInputVideo>();
    // The question and then the copy. A copy sent before the report arrived would make a third
    // request or come first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(bytesOf(sent[1]), copyOf(2, harness.stored<QvifInputVideo>(5)));
    EXPECT_EQ(harness.stored<QvifInputVideo>(2).yGain, 1234);
    EXPECT_EQ(harness.stored<QvifInputVideo>(2).hue, 17);
}

// A copy from a source never reported waits for its report; a later copy
// from a source already reported ends that wait, so the late report does
// not overwrite the later choice.
TEST_F(CopyFrom, ANewCopyEndsTheOneWaiting) {
    QvifInputVideo six = harness.stored<QvifInputVideo>(5);
    six.yGain = 1234;
    std::memcpy(harness.engine().stored(V, 5).data(), &six, sizeof six);
    showInput(kSdiIn3);
    const QvifInputVideo five = processed(4, 300);
    harness.deliver(five);
    QvtkSubmenu& vp2 = *shown().submenus().back();
    ASSERT_TRUE(probe::change(shown(), vp2, 3, 4));  // SDI IN6, not reported yet
    probe::answerConfirmation(shown(), true);
    QvifConnection::instance().flush();  // its report still held back by the engine
    // This moves the list from "SDI IN6" one step back to "SDI IN5", whose report is already
    // known, while the answer for SDI IN6 is still outstanding.
    const std::vector<qv::SentRecord> sent = copyFrom(kSdiIn5);
    std::vector<std::vector<uint8_t>> copies;
    // Questions for a record carry an empty process mask; filtering on it leaves the copies. Had
    // the first wait survived, a second copy with yGain 1234 would be here.
    for (const QvifInputVideo& r : harness.requestsOf<QvifInputVideo>())
        if (r.processMask != 0) copies.push_back(bytesOf(r));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], copyOf(2, five));
    EXPECT_EQ(harness.stored<QvifInputVideo>(2).yGain, 301);
    EXPECT_EQ(probe::text(vp2, 3), "SDI IN5");
}

// Reports of other channels keep the cache; a report for channel 255 does
// not.
TEST_F(CopyFrom, EveryChannelsReportFillsTheCache) {
    showInput(kSdiIn6);
    const QvifInputVideo source = processed(2, 50);
    harness.deliver(source);
    // Its values differ from the source's: had this report replaced the cached one, the copy would
    // carry yGain 901 instead of 51.
    QvifInputVideo none = processed(kNoInput, 900);
    harness.deliver(none);
    const std::vector<qv::SentRecord> sent = copyFrom(kSdiIn3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, copyOf(5, source));
}

// ---- before the first report ----

class BeforeTheFirstReport : public BeforeAnyReport {
protected:
    void SetUp() override {
        // Cleared before the base class sets up, because the record outlives a test case and would
        // otherwise still hold an earlier case's system report.
        systemRecord() = QvifSystem{};
        BeforeAnyReport::SetUp();
    }
};

// The menus of each page in display order. (What the widgets show before
// a report depends on the reports of earlier cases in this process.)
TEST_F(BeforeTheFirstReport, EachPageHasItsMenus) {
    QvtkPage& page = openLocal(0);
    const std::vector<std::string> names = {"Input", "FS", "Freeze", "Name", "Video\n  Process1", "Video\n  Process2"};
    // Asserted first, since the loop indexes the page's menus by the length of the expected list.
    ASSERT_EQ(page.submenus().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(page.submenus()[i]->name(), names[i]);
    EXPECT_EQ(page.ownerDraw()->style(), 2);
}

// Nothing of the inputs is asked for before the system report: selecting
// is the first request.
TEST_F(BeforeTheFirstReport, NoInputRecordIsAskedForByInit) {
    // Without this check, an empty list would let the loop below pass having tested nothing.
    ASSERT_FALSE(fromInit.empty());  // the version report
    for (const qv::SentRecord& r : fromInit) EXPECT_TRUE(r.is<QvifSystem>());
}

}  // namespace
