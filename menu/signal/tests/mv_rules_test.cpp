// The MV app's start and system chain, the signal lists each report
// rebuilds, what the reports show and enable, and the 3D monitor widgets
// that keep the operator's choice.
#include <algorithm>

#include "MvFixture.h"
#include "PageIds.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_time.h"

namespace {

using namespace mv_test;

// Returns a copy of the first page with this menu id, or nullopt, so the caller can assert that
// the page exists before reading it.
std::optional<qvengine::Page> pageOf(const qv::Harness& h, int menuId) {
    for (const qvengine::Page& p : h.pages())
        if (p.menuId == menuId) return p;
    return std::nullopt;
}

TEST_F(Mv, RegistersBothPagesAndReportsItsVersion) {
    // The MV app is the only app of this binary: table index 0.
    const auto xptPage = pageOf(harness, kXptMenuId);
    const auto mvPage = pageOf(harness, kMvMenuId);
    ASSERT_TRUE(xptPage && mvPage);
    EXPECT_EQ(xptPage->name, "XPT");
    // The second argument is the page's local id within the app: 0 for XPT and 1 for MV.
    EXPECT_EQ(xptPage->pageId, toGlobalId(0, 0));
    EXPECT_EQ(mvPage->name, "MV");
    EXPECT_EQ(mvPage->pageId, toGlobalId(0, 1));

    const QvifSystem version = versionRequest(10);
    // Guards the index below. The version request is expected to be the very first one recorded.
    ASSERT_FALSE(harness.requests().empty());
    EXPECT_EQ(harness.requests()[0].bytes, bytesOf(version));
    EXPECT_STREQ(xpt().name(), "XPT");
    EXPECT_STREQ(multiView().name(), "Multi View Display");
}

// A system report asks for both records again with empty masks, at once.
TEST_F(Mv, ASystemReportAsksForBothRecords) {
    // Drops the requests made during start, so the count of two covers the system report alone.
    harness.clearRequests();
    ASSERT_TRUE(harness.deliverOnly(systemWith3D(0)));
    const auto& sent = harness.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifXptAssign{}));
    EXPECT_EQ(sent[1].bytes, bytesOf(QvifMultiView{}));
    // Sharing one batch shows that the two requests left together. The order matters too: the
    // crosspoint record is asked for first.
    EXPECT_EQ(sent[0].batch, sent[1].batch);
}

TEST_F(Mv, BothPagesShowTheStatusDrawingOfEveryForwardedRecord) {
    // Both pages must hold the same drawing object. That is why checking the forwarded records
    // through the XPT page is enough for both.
    EXPECT_EQ(xpt().ownerDraw(), multiView().ownerDraw());
    expectStatusHearsOf(xpt(), QvifKey{}, QvifBkgd{}, QvifTime{}, QvifSystem{}, QvifConfig{}, QvifBus{},
                        QvifUserButtonFunctionList{}, xptReport());
}

// The page opened last gets the keys. Key 2 moves from the first multi-view menu to the second,
// and key 1 moves back from "XPT Switch" to "XPT Setting", so both directions and both pages are
// covered.
TEST_F(Mv, EventsReachThePageOfTheirLocalId) {
    QvtkPage& page = multiView();
    ASSERT_TRUE(probe::focus(page, menu(page, kSplit)));
    ASSERT_TRUE(harness.functionKey(2));
    EXPECT_EQ(probe::focusedMenu(page), &menu(page, kPattern1));
    QvtkPage& x = xpt();
    ASSERT_TRUE(probe::focus(x, menu(x, kXptSwitch)));
    ASSERT_TRUE(harness.functionKey(1));
    EXPECT_EQ(probe::focusedMenu(x), &menu(x, kXptSetting));
}

// ---- the crosspoint lists ----

const std::vector<std::string> kXptSignals = {
    "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8", "DVI IN",  "IN-A1",
    "IN-A2",   "IN-B1",   "IN-B2",   "Black",   "CBGD1",   "CBGD2",   "CBAR",    "Still1V", "Still1K", "Still2V",
    "Still2K", "Clip1V",  "Clip1K",  "Clip2V",  "Clip2K",  "MEM-PVW", "CLN",     "KeyOut",  "None"};

TEST_F(Mv, EveryCrosspointListOffers29SignalsWithoutLrmark) {
    QvtkPage& page = xpt();
    // 3D mode is switched on deliberately: the crosspoint lists must keep all 29 signals,
    // including the second inputs that the multi-view lists drop in this mode.
    harness.deliver(systemWith3D(1));
    for (int m = kXptAssign1; m <= kXptAssign6; ++m)
        for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(itemsOf(menu(page, m), pos), kXptSignals) << m << " " << pos;
}

// Before anything was assigned the engine reports its start state: the
// pages show the crosspoint and multi-view default signals and settings.
TEST_F(Mv, TheEnginesStartStateShowsTheDefaultSignals) {
    const std::vector<std::string> xptShown = {
        "Black", "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7",
        "SDI IN8", "DVI IN", "IN-A1", "None", "IN-A2", "IN-B1", "IN-B2", "CBAR",
        "CBGD1", "Still1V", "Still2V", "None", "KeyOut", "CLN", "None", "None"};
    const std::vector<std::string> mvShown = {"PGM",     "PVW",     "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4",
                                              "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8", "DVI IN",  "Still1V",
                                              "Still2V", "Clip1V",  "Clip2V",  "AUX1"};
    QvtkPage& page = xpt();
    // No crosspoint or multi-view record is delivered by hand here. The command sets the system
    // record in the engine, and the values compared below are those the engine reports itself.
    ASSERT_TRUE(harness.console("set QvifSystem.mode3D 0"));
    for (int e = 0; e < 24; ++e) EXPECT_EQ(probe::text(menu(page, kXptAssign1 + e / 4), e % 4), xptShown[size_t(e)]) << e;
    QvtkPage& mv = multiView();
    // Position 10, for example, is position 2 of the third pattern menu and shows "DVI IN".
    for (int p = 0; p < 16; ++p) EXPECT_EQ(probe::text(menu(mv, kPattern1 + p / 4), p % 4), mvShown[size_t(p)]) << p;
    EXPECT_EQ(probe::text(menu(mv, kSplit), 0), "9Split");
    EXPECT_EQ(probe::text(menu(mv, kFrame), 0), "LUM75%");
    EXPECT_EQ(probe::text(menu(mv, kFrame), 3), "Red+Green");
    EXPECT_EQ(probe::text(menu(mv, kDisplay), 3), "95%");
}

// `element` counts from 0, so it is one less than the button number in the case name.
struct XptShownCase {
    const char* name;
    int element;
    int id;
    std::string shown;
};

// An id that is not in the crosspoint list falls back to the first item, SDI IN1. That holds for
// an id no list knows, such as 200, and also for 64, which is "PGM" in the multi-view lists.
const XptShownCase kXptShownCases[] = {
    {"Xpt1Black", 0, 51, "Black"},
    {"Xpt12None", 11, 73, "None"},
    {"Xpt21KeyOut", 20, 66, "KeyOut"},
    {"Xpt24Clip2K", 23, 63, "Clip2K"},
    {"LrmarkShowsSdiIn1", 5, 70, "SDI IN1"},
    {"UnknownShowsSdiIn1", 7, 200, "SDI IN1"},
    {"PgmIsNoCrosspointSignal", 9, 64, "SDI IN1"},
};

void PrintTo(const XptShownCase& c, std::ostream* os) { *os << c.name; }

class XptShown : public Mv, public testing::WithParamInterface<XptShownCase> {};

TEST_P(XptShown, EachButtonShowsItsSignal) {
    const XptShownCase& c = GetParam();
    QvtkPage& page = xpt();
    QvifXptAssign r = xptReport();
    // The other buttons get "Still2V", which differs from the fallback SDI IN1. Checking all 24
    // then shows that one button's value, known or not, does not change its neighbours.
    for (uint8_t& x : r.xpt) x = 58;
    r.xpt[c.element] = uint8_t(c.id);
    harness.deliver(r);
    for (int e = 0; e < 24; ++e)
        EXPECT_EQ(probe::text(menu(page, kXptAssign1 + e / 4), e % 4), e == c.element ? c.shown : "Still2V") << e;
}

INSTANTIATE_TEST_SUITE_P(Table, XptShown, testing::ValuesIn(kXptShownCases), CaseName());

struct XptSettingCase {
    const char* name;
    int shift, shiftLock, timing;
    std::string shiftShown, lockShown, timingShown;
};

// The item order follows the values: shift 0, 1, 2 is "Off", "Right", "Left". Values past the end,
// such as shift 7 and timing 9, show the first item.
const XptSettingCase kXptSettingCases[] = {
    {"Defaults", 0, 0, 0, "Off", "Off", "Any"},
    {"RightLockedField1", 1, 1, 1, "Right", "On", "Field1"},
    {"LeftField2", 2, 0, 2, "Left", "Off", "Field2"},
    {"UnknownShowTheFirst", 7, 0, 9, "Off", "Off", "Any"},
};

void PrintTo(const XptSettingCase& c, std::ostream* os) { *os << c.name; }

class XptSettings : public Mv, public testing::WithParamInterface<XptSettingCase> {};

// Three fields of one record land in two menus: shift and shift lock at positions 0 and 1 of "XPT
// Setting", timing at position 0 of "XPT Switch".
TEST_P(XptSettings, ShiftLockAndTimingByValue) {
    const XptSettingCase& c = GetParam();
    QvtkPage& page = xpt();
    QvifXptAssign r = xptReport();
    r.shift = uint8_t(c.shift);
    r.shiftLock = uint8_t(c.shiftLock);
    r.timing = uint8_t(c.timing);
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kXptSetting), 0), c.shiftShown);
    EXPECT_EQ(probe::text(menu(page, kXptSetting), 1), c.lockShown);
    EXPECT_EQ(probe::text(menu(page, kXptSwitch), 0), c.timingShown);
}

INSTANTIATE_TEST_SUITE_P(Table, XptSettings, testing::ValuesIn(kXptSettingCases), CaseName());

// ---- the multi-view lists ----

const std::vector<std::string> kMvSignals = {
    "SDI IN1", "SDI IN2", "SDI IN3", "SDI IN4", "SDI IN5", "SDI IN6", "SDI IN7", "SDI IN8",
    "DVI IN",  "IN-A1",   "IN-A2",   "IN-B1",   "IN-B2",   "CBGD1",   "CBGD2",   "Still1V",
    "Still1K", "Still2V", "Still2K", "Clip1V",  "Clip1K",  "Clip2V",  "Clip2K",  "PGM",
    "PVW",     "MEM-PVW", "KeyOut",  "AUX1",    "AUX2",    "AUX3",    "AUX4",    "Clock"};

// Filtering keeps the order of the full list, and the order counts because the tests compare whole
// vectors. Six names drop out, so 32 signals become 26.
std::vector<std::string> mvSignalsIn3D() {
    std::vector<std::string> out;
    for (const std::string& s : kMvSignals)
        if (s != "SDI IN2" && s != "SDI IN4" && s != "SDI IN6" && s != "SDI IN8" && s != "IN-A2" && s != "IN-B2")
            out.push_back(s);
    return out;
}

struct MvListCase {
    const char* name;
    int mode3D;
    int id;
    std::vector<std::string> items;
    std::string shown;
};

// The same id can show differently by mode: 35 is "SDI IN4" in 2D, but in 3D it is not on offer
// and falls back to SDI IN1. Of the IN-B pair, 43 stays and 44 falls back. A mode value of 2 must
// give the full list, so the 3D rule tests for exactly 1, not for nonzero.
const MvListCase kMvListCases[] = {
    {"SdiIn4", 0, 35, kMvSignals, "SDI IN4"},
    {"Clock", 0, 100, kMvSignals, "Clock"},
    {"In3DModeSdiIn4ShowsSdiIn1", 1, 35, mvSignalsIn3D(), "SDI IN1"},
    {"In3DModeInB2ShowsSdiIn1", 1, 44, mvSignalsIn3D(), "SDI IN1"},
    {"In3DModeInB1", 1, 43, mvSignalsIn3D(), "IN-B1"},
    {"CbarIsNoMultiViewSignal", 0, 48, kMvSignals, "SDI IN1"},
    {"Mode3DOtherThanOneIsNot3D", 2, 33, kMvSignals, "SDI IN2"},
};

void PrintTo(const MvListCase& c, std::ostream* os) { *os << c.name; }

class MvLists : public Mv, public testing::WithParamInterface<MvListCase> {};

TEST_P(MvLists, FollowThe3DModeOfTheSystemReport) {
    const MvListCase& c = GetParam();
    QvtkPage& page = multiView();
    QvifMultiView r = mvReport();
    for (uint8_t& p : r.position) p = uint8_t(c.id);
    // The system report has to come first: the multi-view lists are built when their record
    // arrives, using the mode known by then.
    harness.deliver(systemWith3D(c.mode3D));
    harness.deliver(r);
    // Checks the table itself, so a slip in the expected 3D list shows up here and not as 16 list
    // mismatches.
    EXPECT_EQ(c.mode3D == 1 ? 26u : 32u, c.items.size());
    for (int m = kPattern1; m <= kPattern4; ++m)
        for (int pos = 0; pos < 4; ++pos) {
            EXPECT_EQ(itemsOf(menu(page, m), pos), c.items) << m << " " << pos;
            EXPECT_EQ(probe::text(menu(page, m), pos), c.shown) << m << " " << pos;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, MvLists, testing::ValuesIn(kMvListCases), CaseName());

// 3D mode reaches the multi-view lists through the record the system report
// asks for.
TEST_F(Mv, A3DModeChangeRebuildsTheListsThroughTheResentRecord) {
    QvtkPage& page = multiView();
    // Mode 0 gives the baseline of 32 items. Without it, the 26 below would not prove that the
    // list was rebuilt by the change. No multi-view record is delivered by hand in this test.
    harness.deliver(systemWith3D(0));
    EXPECT_EQ(itemsOf(menu(page, kPattern1), 1).size(), 32u);
    harness.deliver(systemWith3D(1));
    EXPECT_EQ(itemsOf(menu(page, kPattern1), 1).size(), 26u);
}

// ---- what the multi-view report shows and enables ----

struct DisplayCase {
    const char* name;
    int split, frame, character, label, tally, levelMeter, inputStatus, marker, markerSize;
    std::vector<std::string> shown;  // Split, Frame, Character, Label, Tally, Level Meter, Input Status, Marker, Size
    bool markerSizeEnabled;
};

// For the frame, character, tally and marker, 0 means "Off" although "Off" is not the first item,
// so an unknown value shows "LUM 0%", "Red" or "4:3" and not "Off". Split values 0 to 8 are item
// indexes, and 9 or 12 show "4Split". The size is disabled for marker 0 alone: the unknown marker
// 5 leaves it enabled.
const DisplayCase kDisplayCases[] = {
    {"FirstItems", 0, 1, 1, 0, 1, 1, 0, 1, 80,
     {"4Split", "LUM 0%", "LUM 0%", "Off", "Red", "On", "Off", "4:3", "80%"}, true},
    {"LastItems", 8, 0, 0, 1, 0, 0, 1, 2, 100,
     {"16Split", "Off", "Off", "On", "Off", "Off", "On", "16:9", "100%"}, true},
    {"MarkerOffDisablesTheSize", 5, 4, 5, 1, 2, 0, 1, 0, 95,
     {"9Split", "LUM75%", "LUM100%", "On", "Red+Green", "Off", "On", "Off", "95%"}, false},
    {"Split12ShowsFourSplit", 12, 3, 2, 0, 2, 0, 0, 2, 90,
     {"4Split", "LUM50%", "LUM25%", "Off", "Red+Green", "Off", "Off", "16:9", "90%"}, true},
    {"UnknownValuesShowTheFirstItems", 9, 9, 6, 0, 3, 0, 0, 5, 120,
     {"4Split", "LUM 0%", "LUM 0%", "Off", "Red", "Off", "Off", "4:3", "80%"}, true},
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class MvDisplay : public Mv, public testing::WithParamInterface<DisplayCase> {};

// Every field is set from the case, so no result depends on the values mvReport() fills in for
// these settings.
TEST_P(MvDisplay, ByValueAndTheMarkerSizeRule) {
    const DisplayCase& c = GetParam();
    QvtkPage& page = multiView();
    QvifMultiView r = mvReport();
    r.split = uint8_t(c.split);
    r.frame = uint8_t(c.frame);
    r.character = uint8_t(c.character);
    r.label = uint8_t(c.label);
    r.tally = uint8_t(c.tally);
    r.levelMeter = uint8_t(c.levelMeter);
    r.inputStatus = uint8_t(c.inputStatus);
    r.marker = uint8_t(c.marker);
    r.markerSize = uint8_t(c.markerSize);
    harness.deliver(r);
    // The order must match the one given at DisplayCase::shown. Each text is dereferenced
    // unchecked, so every position listed here needs a widget with a text.
    const std::vector<std::string> shown = {
        *probe::text(menu(page, kSplit), 0),   *probe::text(menu(page, kFrame), 0),
        *probe::text(menu(page, kFrame), 1),   *probe::text(menu(page, kFrame), 2),
        *probe::text(menu(page, kFrame), 3),   *probe::text(menu(page, kDisplay), 0),
        *probe::text(menu(page, kDisplay), 1), *probe::text(menu(page, kDisplay), 2),
        *probe::text(menu(page, kDisplay), 3)};
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(probe::enabled(menu(page, kDisplay), 3), c.markerSizeEnabled);
    // The marker rule must touch "Marker Size" alone, so the other three positions of the menu
    // stay enabled in every case, even with the marker off.
    for (int pos = 0; pos < 3; ++pos) EXPECT_TRUE(probe::enabled(menu(page, kDisplay), pos)) << pos;
}

INSTANTIATE_TEST_SUITE_P(Table, MvDisplay, testing::ValuesIn(kDisplayCases), CaseName());

// Turning "Marker" to "Off" sends 0; the engine's report then disables
// "Marker Size", and turning it back on enables it again.
TEST_F(Mv, MarkerOffDisablesMarkerSizeWhenTheEngineReportsIt) {
    QvtkPage& page = multiView();
    // Marker 1 puts the list on "4:3", index 0. The two steps below then pass "16:9" and land on
    // "Off", index 2.
    engineSets("QvifMultiView.marker", "1");
    EXPECT_TRUE(probe::enabled(menu(page, kDisplay), 3));
    ASSERT_TRUE(probe::change(page, menu(page, kDisplay), 2, 2));
    // flush() sends the queued change and settle() lets the engine's answer come back. The size
    // follows that report, so checking earlier would still find it enabled.
    QvifConnection::instance().flush();
    harness.settle();
    EXPECT_EQ(harness.stored<QvifMultiView>().marker, 0);
    EXPECT_FALSE(probe::enabled(menu(page, kDisplay), 3));
    // Uses the other marker format, so that between them the two enabled checks cover values 1 and
    // 2.
    engineSets("QvifMultiView.marker", "2");
    EXPECT_TRUE(probe::enabled(menu(page, kDisplay), 3));
}

// The 3D monitor widgets show what the operator chose last, whatever the
// engine reports.
TEST_F(Mv, The3DMonitorKeepsTheOperatorsChoice) {
    QvtkPage& page = multiView();
    QvtkSubmenu& monitor = menu(page, k3DMonitor);
    // Two steps from "Off" pass "Lum" and reach "Red", value 2. Position 1 is left untouched on
    // purpose, to show that a widget the operator never changed ignores the reports too.
    ASSERT_TRUE(probe::change(page, monitor, 0, 2));
    ASSERT_TRUE(probe::change(page, monitor, 2, 1));
    QvifConnection::instance().flush();
    harness.settle();
    // Confirms that the choice reached the engine before the engine is given other values. The
    // checks below then show that the widgets ignore the reports, not that nothing was sent.
    EXPECT_EQ(harness.stored<QvifMultiView>().pgm3D, 2);
    // If the widgets followed these reports, they would show "Prllx", "Grid" and "Off".
    engineSets("QvifMultiView.pgm3D", "5");
    engineSets("QvifMultiView.pvw3D", "6");
    engineSets("QvifMultiView.pvwOut3D", "0");
    EXPECT_EQ(probe::text(monitor, 0), "Red");
    EXPECT_EQ(probe::text(monitor, 1), "Off");
    EXPECT_EQ(probe::text(monitor, 2), "On");
}

// Captions of every widget on both pages.
TEST_F(Mv, WidgetsHaveTheirCaptions) {
    QvtkPage& x = xpt();
    std::vector<std::string> menus;
    for (const QvtkSubmenu* m : x.submenus()) menus.push_back(m->name());
    EXPECT_EQ(menus, (std::vector<std::string>{"XPT Assign\n1/6", "XPT Assign\n2/6", "XPT Assign\n3/6",
                                               "XPT Assign\n4/6", "XPT Assign\n5/6", "XPT Assign\n6/6",
                                               "XPT Setting", "XPT Switch"}));
    // Captions count from 1 across the menus: position p of the n-th assign menu, counting n from
    // 0, is button 4n + p + 1, so the last position of the sixth menu is 4 * 5 + 3 + 1 = 24.
    EXPECT_STREQ(menu(x, kXptAssign1).get(0)->name(), "XPT1Signal");
    EXPECT_STREQ(menu(x, kXptAssign6).get(3)->name(), "XPT24Signal");
    EXPECT_STREQ(menu(x, kXptSetting).get(1)->name(), "Shift-Lock");
    EXPECT_EQ(itemsOf(menu(x, kXptSetting), 0), (std::vector<std::string>{"Off", "Right", "Left"}));
    EXPECT_EQ(itemsOf(menu(x, kXptSwitch), 0), (std::vector<std::string>{"Any", "Field1", "Field2"}));

    QvtkPage& m = multiView();
    menus.clear();
    for (const QvtkSubmenu* s : m.submenus()) menus.push_back(s->name());
    EXPECT_EQ(menus, (std::vector<std::string>{"MV Split", "MV Pattern\n1/4", "MV Pattern\n2/4", "MV Pattern\n3/4",
                                               "MV Pattern\n4/4", "MV Frame", "Display", "3D Monitor"}));
    EXPECT_STREQ(menu(m, kPattern1).get(0)->name(), "Pos1Signal");
    EXPECT_STREQ(menu(m, kPattern4).get(3)->name(), "Pos16Signal");
    EXPECT_EQ(itemsOf(menu(m, kSplit), 0),
              (std::vector<std::string>{"4Split", "5-aSplit", "5-bSplit", "6-aSplit", "6-bSplit", "9Split",
                                        "10-aSplit", "10-bSplit", "16Split"}));
    // "Off" comes last in this list, which is why turning the character up two steps from "LUM75%"
    // switches it off.
    EXPECT_EQ(itemsOf(menu(m, kFrame), 1),
              (std::vector<std::string>{"LUM 0%", "LUM25%", "LUM50%", "LUM75%", "LUM100%", "Off"}));
    // The sizes run from 80% to 100% in steps of one, which makes 21 items.
    EXPECT_EQ(itemsOf(menu(m, kDisplay), 3).size(), 21u);
    EXPECT_EQ(itemsOf(menu(m, k3DMonitor), 1),
              (std::vector<std::string>{"Off", "Lum", "Red", "Green", "Blue", "Prllx", "Grid"}));
    EXPECT_STREQ(menu(m, k3DMonitor).get(2)->name(), "PVW OUT");
    // The menu has widgets at positions 0 to 2 only. The caller must expect a null pointer for an
    // empty position.
    EXPECT_EQ(menu(m, k3DMonitor).get(3), nullptr);
}

// ---- before the first report ----

class MvBeforeAnyReport : public BeforeAnyReport {
protected:
    // Opens the page through its event alone, so the tests can look at the widgets before a record
    // has reached them. It throws because ASSERT macros need a function returning void, and
    // GoogleTest reports the exception as a failed test.
    QvtkPage& openPage(int menuId) {
        deliverAlone(pageEvent(harness, menuId, QvifEvent::kPageOpened));
        QvtkPage* page = QvtkPage::shown();
        if (!page) throw std::runtime_error("no page shown");
        return *page;
    }
};

using Shown = std::vector<std::vector<std::string>>;
// An empty text is also the marker for a list without items: the test below checks for an empty
// list wherever the expected text is empty.
const std::vector<std::string> kNoSignals = {"", "", "", ""};

TEST_F(MvBeforeAnyReport, WidgetsStartAsBuiltWithEmptySignalLists) {
    const Shown xptWant = {kNoSignals, kNoSignals, kNoSignals, kNoSignals, kNoSignals, kNoSignals,
                           {"Off", "Off"}, {"Any"}};
    // These are the values the widgets are built with, one row for each submenu in page order.
    // Only the positions listed in a row are compared, so a row of one entry says nothing about
    // the positions after it.
    const Shown mvWant = {{"9Split"},
                          kNoSignals,
                          kNoSignals,
                          kNoSignals,
                          kNoSignals,
                          {"LUM75%", "LUM75%", "On", "Red+Green"},
                          {"Off", "On", "Off", "95%"},
                          {"Off", "Off", "Off"}};
    for (const auto& [menuId, want] : {std::pair{kXptMenuId, xptWant}, std::pair{kMvMenuId, mvWant}}) {
        QvtkPage& page = openPage(menuId);
        // Must stop the test on a mismatch, because the loops below index submenus() by the size
        // of the expected table.
        ASSERT_EQ(page.submenus().size(), want.size());
        for (size_t m = 0; m < want.size(); ++m)
            for (size_t pos = 0; pos < want[m].size(); ++pos) {
                EXPECT_EQ(probe::text(*page.submenus()[m], int(pos)), want[m][pos]) << menuId << " " << m << " " << pos;
                if (want[m][pos].empty()) {
                    EXPECT_TRUE(itemsOf(*page.submenus()[m], int(pos)).empty());
                }
            }
    }
}

// A signal list with no items yet has no signal to send: a change on it
// sends nothing, rather than signal id 0. The lists with fixed items send
// as usual, and once the records arrive the signal lists do too.
TEST_F(MvBeforeAnyReport, ASignalListSendsNothingUntilTheFirstReport) {
    // Calls valueChanged() directly on the submenu for each element, then flushes, so anything the
    // callbacks queued is counted. Clearing first keeps requests from opening the page out of the
    // count.
    const auto changeEverySignalList = [&](QvtkPage& page, int firstMenu, int elements) {
        harness.clearRequests();
        for (int e = 0; e < elements; ++e) page.submenus().at(size_t(firstMenu + e / 4))->valueChanged(e % 4);
        QvifConnection::instance().flush();
        return harness.requests().size();
    };
    // Both page references are used again at the end of the test, so the XPT page object must stay
    // alive after the multi-view page is opened.
    QvtkPage& x = openPage(kXptMenuId);
    EXPECT_EQ(changeEverySignalList(x, kXptAssign1, int(QvifXptAssign::kButtons)), 0u);
    QvtkPage& m = openPage(kMvMenuId);
    EXPECT_EQ(changeEverySignalList(m, kPattern1, int(QvifMultiView::kPositions)), 0u);

    // The counterpart to the zero counts: the split list has its items from the start, so the same
    // direct call sends a request even now. This shows that the silence comes from the empty lists
    // and not from the missing report as such.
    harness.clearRequests();
    m.submenus()[kSplit]->valueChanged(0);
    QvifConnection::instance().flush();
    const std::vector<QvifMultiView> split = harness.requestsOf<QvifMultiView>();
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].mask, 1u << 16);
    // "9Split" is the item the widget is built with, at index 5, and it is sent although no report
    // has arrived.
    EXPECT_EQ(split[0].split, 5);

    // Lets the outstanding records arrive, which fills the signal lists. The same calls that sent
    // nothing before must now send one request for each element: 16 for the positions and 24 for
    // the buttons.
    harness.settle();
    EXPECT_EQ(itemsOf(*m.submenus()[kPattern4], 3).size(), 32u);
    EXPECT_EQ(changeEverySignalList(m, kPattern1, int(QvifMultiView::kPositions)), 16u);
    EXPECT_EQ(changeEverySignalList(x, kXptAssign1, int(QvifXptAssign::kButtons)), 24u);
}

}  // namespace
