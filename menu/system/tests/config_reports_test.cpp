// What the page "Config" shows before and after the engine's reports, and
// the resend chain of the system record.
#include "ConfigFixture.h"

#include "SharedRecords.h"

namespace {

using namespace config_test;

// Checks the direction from engine to page: a record is delivered through the harness and the text
// of the affected widget is read back. The table covers one report per row, and ConfigReports
// first moves the widget to another item so that a report without effect cannot pass. Separate
// tests open the page without the connect reports, follow a system report to the three requests it
// triggers and the answers to them, and check page events and the keystone menus.
struct ReportCase {
    const char* name;
    // A plain function pointer, so the lambdas that fill it must not capture anything. The record
    // is built when the test runs.
    void (*deliver)(qv::Harness& harness);
    int menu;
    int pos;
    const char* shown;  // null: the widget keeps what it showed
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Starts from a default record and lets the caller change it. The fields a case leaves alone are
// therefore delivered with their defaults as well.
template <class Record, class Fill>
void report(qv::Harness& harness, Fill fill) {
    Record r;
    fill(r);
    harness.deliver(r);
}
#define CONFIG_REPORT(...) [](qv::Harness& h) { report<QvifConfig>(h, [](QvifConfig& r) { __VA_ARGS__; }); }
#define GPI_IN_REPORT(...) [](qv::Harness& h) { report<QvifGpiIn>(h, [](QvifGpiIn& r) { __VA_ARGS__; }); }
#define GPI_OUT_REPORT(...) [](qv::Harness& h) { report<QvifGpiOut>(h, [](QvifGpiOut& r) { __VA_ARGS__; }); }
// The target field picks which of the two coupling widgets the report sets: 0 goes to position 0,
// and the values 1 and 7 used in the table both go to position 1.
#define KEY_MEMORY_REPORT(...) [](qv::Harness& h) { report<QvifKeyMemory>(h, [](QvifKeyMemory& r) { __VA_ARGS__; }); }

// Reports are taken whole: none of these sets a mask bit.
const ReportCase kCases[] = {
    {"BusModePgmB", CONFIG_REPORT(r.busMode = 2), kOperate, 0, "PGM-B/PST-A"},
    {"BusModeOutsideTheList", CONFIG_REPORT(r.busMode = 9), kOperate, 0, "A/B"},
    {"KeyLinkPinP12", CONFIG_REPORT(r.keyLink = 4), kOperate, 1, "PinP1/2"},
    {"TimeUnitFrame", CONFIG_REPORT(r.timeUnit = 1), kOperate, 2, "Frame"},
    {"DelegationOn", CONFIG_REPORT(r.delegation = 1), kOperate, 3, "On"},
    {"FtbSourceCbgd2", CONFIG_REPORT(r.ftbSource = 5), kAssign, 0, "CBGD2"},
    {"ClnDsk", CONFIG_REPORT(r.clnSource = 1), kAssign, 1, "DSK"},
    {"BkgdLatency1FFix", CONFIG_REPORT(r.latencyBkgd = 1), kLatency, 0, "1F Fix"},
    {"KeyLatencyMinimum", CONFIG_REPORT(r.latencyKey = 0), kLatency, 1, "Minimum"},
    {"KeyLatency1FFix", CONFIG_REPORT(r.latencyKey = 1), kLatency, 1, "1F Fix"},
    {"LcdLight180", CONFIG_REPORT(r.lcdBacklight = 4), kLcdBl, 0, "180"},
    {"LcdLightOff", CONFIG_REPORT(r.lcdBacklight = 0), kLcdBl, 0, "Off"},
    {"LcdAdjust95ShowsTheFirstItem", CONFIG_REPORT(r.lcdAdjust = 95), kLcdBl, 1, "80%"},
    {"LcdAdjust130", CONFIG_REPORT(r.lcdAdjust = 130), kLcdBl, 1, "130%"},
    {"IlluminationOn", CONFIG_REPORT(r.illumination = 1), kButtonIllumination, 0, "On"},
    {"IlluminationAdjust150", CONFIG_REPORT(r.illuminationAdjust = 150), kButtonIllumination, 1, "150%"},
    {"WfmOverlay", CONFIG_REPORT(r.wfmStyle = 1), kWfm, 0, "Overlay"},
    {"WfmY", CONFIG_REPORT(r.wfmMode = 2), kWfm, 1, "Y"},
    {"BarTarget75", CONFIG_REPORT(r.vectorBarTarget = 0), kVector, 0, "75%"},
    {"UserButton3DskPvw", CONFIG_REPORT(r.userButtonFunction[2] = 5), kUserButton1, 2, "DSK PVW"},
    {"UserButton8Effdslv", CONFIG_REPORT(r.userButtonFunction[7] = 11), kUserButton2, 3, "EFFDSLV"},
    {"UserButtonIdWithoutItem", CONFIG_REPORT(r.userButtonFunction[0] = 50), kUserButton1, 0, "KEY PVW"},
    {"SystemMenuLocked", CONFIG_REPORT(r.systemMenuLock = 1), kSystemMenu, 0, "On"},
    {"ComPort3", CONFIG_REPORT(r.comPortMode = 2), kComport, 0, "3"},
    {"GpiInAux3", GPI_IN_REPORT(r.auxSelect = 0x62), kGpiInSet, 1, "AUX3"},
    {"GpiInAuxOutsideTheList", GPI_IN_REPORT(r.auxSelect = 7), kGpiInSet, 1, "AUX1"},
    {"GpiInEnabled", GPI_IN_REPORT(r.enable = 1), kGpiInSet, 0, "On"},
    {"GpiInPort5AuxXpt1", GPI_IN_REPORT(r.portFunction[4] = 20), kGpiIn2, 0, "AUX XPT1"},
    {"GpiInPort8AuxTlyDsbl", GPI_IN_REPORT(r.portFunction[7] = 46), kGpiIn2, 3, "AUX Tly DSBL"},
    {"GpiOutAuxTly4", GPI_OUT_REPORT(r.auxTallySelect = 0x63), kGpiOutSet, 1, "AUX4"},
    {"GpiOutEnabled", GPI_OUT_REPORT(r.enable = 1), kGpiOutSet, 0, "On"},
    {"GpiOutPort17RedTly1", GPI_OUT_REPORT(r.portFunction[16] = 17), kGpiOut5, 0, "RED Tly1"},
    {"GpiOutPort19EventMem", GPI_OUT_REPORT(r.portFunction[18] = 56), kGpiOut5, 2, "Event MEM"},
    {"GpiOutPort9FtbOn", GPI_OUT_REPORT(r.portFunction[8] = 7), kGpiOut3, 0, "FTB ON"},
    {"DskFillToSource", KEY_MEMORY_REPORT(r.target = 1, r.coupling = 2), kKeyMemory, 1, "Fill to Source"},
    {"DskFillToSourceLeavesKey", KEY_MEMORY_REPORT(r.target = 1, r.coupling = 2), kKeyMemory, 0, nullptr},
    {"KeySourceToFill", KEY_MEMORY_REPORT(r.target = 0, r.coupling = 1), kKeyMemory, 0, "Source to Fill"},
    {"AnyOtherTargetIsTheDsk", KEY_MEMORY_REPORT(r.target = 7, r.coupling = 2), kKeyMemory, 1, "Fill to Source"},
    {"CouplingOutsideTheListShowsIndependent", KEY_MEMORY_REPORT(r.target = 1, r.coupling = 200), kKeyMemory, 1,
     "Independent"},
    // Three items: coupling 3 is the first one past them.
    {"DskCouplingAt3ShowsIndependent", KEY_MEMORY_REPORT(r.target = 1, r.coupling = 3), kKeyMemory, 1, "Independent"},
    {"KeyCouplingAt3ShowsIndependent", KEY_MEMORY_REPORT(r.target = 0, r.coupling = 3), kKeyMemory, 0, "Independent"},
    {"KeyFillToSourceAt2", KEY_MEMORY_REPORT(r.target = 0, r.coupling = 2), kKeyMemory, 0, "Fill to Source"},
};

class ConfigReports : public Config, public testing::WithParamInterface<ReportCase> {};

// Rows with a value outside the list expect a fixed fallback text, for example bus mode 9 shows
// "A/B". A row with a null text expects the report to leave this widget untouched.
TEST_P(ConfigReports, SetTheirWidget) {
    const ReportCase& c = GetParam();
    QvtkPage& page = config();
    // Another item first, so that the report has to set it.
    QvtkWidget& w = *menu(page, c.menu).get(c.pos);
    // Item 0 becomes 1 and any other item becomes 0, so the value differs from the present one
    // whatever the page started with.
    w.setValue(w.intValue() == 0 ? 1 : 0);
    // Read after the change above, so the rows with a null text compare with the moved item and
    // not with the one the page opened on.
    const std::string before = shown(page, c.menu, c.pos);
    c.deliver(harness);
    EXPECT_EQ(shown(page, c.menu, c.pos), c.shown ? c.shown : before);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigReports, testing::ValuesIn(kCases), CaseName());

// ---- before the first report ----

class ConfigBeforeReports : public BeforeAnyReport {};

// Every widget of the page in display order, as built.
const std::vector<std::string> kInitial = {
    "PGM-A/PST-B", "Off", "Sec", "On",                           // Operate
    "Black", "Key",                                              // Assign
    "Minimum", "Minimum",                                        // Latency
    "On", "100%",                                                // LCD BL
    "On", "100%",                                                // Button Illumination
    "Parade", "YPbPr",                                           // WFM
    "100%",                                                      // Vector
    "KEY PVW", "PinP PVW", "DSK PVW", "PinP Trans",              // User Button1
    "AUX Trans", "EFFDSLV", "SHIFT", "None",                     // User Button2
    "On", "AUX1",                                                // GPI-In Setting
    "No Assign", "No Assign", "No Assign", "No Assign",          // GPI-In ports
    "No Assign", "No Assign", "No Assign", "No Assign",
    "On", "AUX1",                                                // GPI-Out Setting
    "No Assign", "No Assign", "No Assign", "No Assign",          // GPI-Out ports
    "No Assign", "No Assign", "No Assign", "No Assign",
    "No Assign", "No Assign", "No Assign", "No Assign",
    "No Assign", "No Assign", "No Assign", "No Assign",
    "No Assign", "No Assign", "No Assign",
    "1",                                                         // COM-Port
    "Off",                                                       // System Menu
    "Independent", "Independent",                                // Key Signal Coupling
};

TEST_F(ConfigBeforeReports, ThePageShowsItsInitialValues) {
    // The engine's connect reports stay back; only the page opens.
    ASSERT_TRUE(harness.deliverOnly(pageEvent(harness, kConfigMenuId, QvifEvent::kPageOpened)));
    // This fixture has no page accessor like config(), so the page is taken from the one on screen
    // and its name is checked before its widgets are read.
    const QvtkPage* page = QvtkPage::shown();
    ASSERT_NE(page, nullptr);
    ASSERT_STREQ(page->name(), "Config");
    std::vector<std::string> shown;
    for (const WidgetState& w : snapshot(*page)) shown.push_back(w.shown);
    // Comparing whole vectors also checks the number of widgets, 58, and their order. A widget
    // added to the page needs its entry in kInitial at the same place.
    EXPECT_EQ(shown, kInitial);
}

// ---- chains ----

TEST_F(Config, ASystemReportAsksForTheThreeRecordsAtOnce) {
    QvifSystem s;
    s.format = 5;
    // Requests sent earlier would otherwise be counted with the three expected here.
    harness.clearRequests();
    ASSERT_TRUE(harness.deliverOnly(s));
    const auto& sent = harness.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].is<QvifConfig>());
    // The request equals a default record byte for byte. It carries no change and serves to make
    // the engine send its own record.
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifConfig{}));
    EXPECT_TRUE(sent[1].is<QvifGpiIn>());
    EXPECT_EQ(sent[1].bytes, bytesOf(QvifGpiIn{}));
    EXPECT_TRUE(sent[2].is<QvifGpiOut>());
    EXPECT_EQ(sent[2].bytes, bytesOf(QvifGpiOut{}));
    // The first and last request share one batch, so the three leave together.
    EXPECT_EQ(sent[0].batch, sent[2].batch);
    // The report must also end up in the shared system record, not just start the requests.
    EXPECT_EQ(systemRecord().format, 5);
}

TEST_F(Config, TheEnginesAnswersToTheChainReachThePage) {
    QvtkPage& page = config();
    // This changes what the engine holds. The two default reports further down then put the page
    // back, so engine and page disagree until the chain runs.
    ASSERT_NO_FATAL_FAILURE(engineSets("QvifConfig.busMode", "2"));
    ASSERT_NO_FATAL_FAILURE(engineSets("QvifGpiOut.portFunction[18]", "56"));
    report<QvifConfig>(harness, [](QvifConfig&) {});
    report<QvifGpiOut>(harness, [](QvifGpiOut&) {});
    // Confirms that the page has lost the engine's value. Without this check the final
    // expectations could pass with no request sent at all.
    EXPECT_EQ(shown(page, kOperate, 0), "A/B");
    // The system report makes the page request the records, and the engine answers with the values
    // set above.
    harness.deliver(QvifSystem{});
    EXPECT_EQ(shown(page, kOperate, 0), "PGM-B/PST-A");
    EXPECT_EQ(shown(page, kGpiOut5, 2), "Event MEM");
}

TEST_F(Config, AGpiOutReportSetsNineteenPorts) {
    QvtkPage& page = config();
    QvifGpiOut r;
    // Each port gets its own id, port index 0 id 1 and port index 18 id 19, so a swapped or
    // shifted port shows a wrong name.
    for (size_t p = 0; p < QvifGpiOut::kPorts; ++p) r.portFunction[p] = uint8_t(p + 1);
    harness.deliver(r);
    FunctionList list;
    gpiOutDefaultFunctions(list);
    // Four ports share a menu: index 18 is position 2 of the fifth group, since 18 / 4 = 4 and 18
    // % 4 = 2.
    for (size_t p = 0; p < QvifGpiOut::kPorts; ++p)
        EXPECT_EQ(shown(page, kGpiOut1 + int(p / 4), int(p % 4)), functionName(list.entries[p + 1])) << p;
    // Nineteen ports fill four groups of four and three boxes of the fifth, so its last position
    // stays empty.
    EXPECT_EQ(menu(page, kGpiOut5).get(3), nullptr);
}

TEST_F(Config, APageEventForAnotherPageChangesNothing) {
    QvtkPage& page = config();
    const QvtkSubmenu* before = probe::focusedMenu(page);
    QvifEvent e = pageEvent(harness, kConfigMenuId, QvifEvent::kFunctionKey, 1);
    // Only the page id differs from the event sent afterwards. The cast keeps the sum within the
    // byte if it wraps.
    e.pageId = uint8_t(e.pageId + 1);
    harness.deliver(e);
    EXPECT_EQ(probe::focusedMenu(page), before);
    // The same key addressed to this page does move the focus, which shows that the first event
    // was ignored because of its page id.
    harness.deliver(pageEvent(harness, kConfigMenuId, QvifEvent::kFunctionKey, 1));
    EXPECT_NE(probe::focusedMenu(page), before);
}

TEST_F(Config, TheKeystoneMenusAreOnNoPage) {
    QvtkPage& page = config();
    EXPECT_EQ(page.submenus().size(), kConfigMenus);
    for (int k = 0; k < 3; ++k) {
        // Both directions are checked: the menu knows no page, and the page does not list the
        // menu.
        EXPECT_EQ(configKeystoneMenu(k).page(), nullptr);
        for (const QvtkSubmenu* m : page.submenus()) EXPECT_NE(m, &configKeystoneMenu(k));
    }
    EXPECT_STREQ(configKeystoneMenu(0).name(), "Keystone");
    EXPECT_STREQ(configKeystoneMenu(1).name(), "Keystone\n  Position");
    EXPECT_STREQ(configKeystoneMenu(2).name(), "Keystone\n  Rotation");
}

}  // namespace
