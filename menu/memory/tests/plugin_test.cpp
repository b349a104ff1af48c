// The page "Plug-in": its slot menus, their requests, the list of the ten
// slots and the texts the engine reports.
#include "PluginFixture.h"

namespace {

using namespace plugin_test;

TEST_F(Plugins, SlotsWithAFileGetAMenuInTheOrderTheyFirstReport) {
    QvtkPage& page = plugin();
    EXPECT_TRUE(page.submenus().empty());
    // Slot 4 reports first and slot 1 joins a report later, so index 0 belongs to slot 4 and index
    // 1 to slot 1. An index into submenus() is therefore no slot number; the tests below that need
    // one slot fill it alone and take index 0.
    harness.deliver(report({{4, slotEntry("Four", PluginEntry::kReady)}}));
    harness.deliver(report({{4, slotEntry("Four", PluginEntry::kReady)}, {1, slotEntry("One", PluginEntry::kReady)}}));
    // With every slot empty the page still holds two menus, only blank. When the files return,
    // each slot fills the menu it had before and no new one is added.
    harness.deliver(report({}));
    ASSERT_EQ(page.submenus().size(), 2u);
    // An empty slot later keeps its menu, under the name now reported.
    EXPECT_STREQ(page.submenus()[0]->name(), "");
    EXPECT_EQ(page.submenus()[0]->get(kVersion)->shownValue(), "");
    harness.deliver(report({{4, slotEntry("Four", PluginEntry::kReady)}, {1, slotEntry("One", PluginEntry::kReady)}}));
    EXPECT_STREQ(page.submenus()[0]->name(), "Four");
    EXPECT_STREQ(page.submenus()[1]->name(), "One");
    EXPECT_EQ(probe::text(*page.submenus()[1], kVersion), "1.0");
}

TEST_F(Plugins, ASlotWithoutAFileGetsNoMenuAndTheRowNoFile) {
    QvtkPage& page = plugin();
    harness.deliver(report({{0, slotEntry("Zero", PluginEntry::kReady)}}));
    EXPECT_EQ(page.submenus().size(), 1u);
    const QvtkDrawing d = shownDrawing();
    // The text of slot n stands at y = 180 - 20 * n: slot 0 at 180, the empty slot 1 at 160, slot
    // 9 at 0.
    EXPECT_GE(findString(d, "Zero", 60, 180), 0);
    EXPECT_GE(findString(d, "(No File)", 60, 160), 0);
    EXPECT_EQ(countStrings(d, "(No File)"), 9);
}

// Names and versions are shown within their bounds and as they are: a
// percent sign is no format.
TEST_F(Plugins, NamesAndVersionsAreShownAsTheyAreWithinTheirBounds) {
    QvtkPage& page = plugin();
    PluginEntry full = slotEntry("", PluginEntry::kReady);
    // The copy fills the whole field and leaves no room for a terminator, so the page must stop at
    // the field's size: of thirteen letters twelve are shown, and of "12345" the first four.
    std::memcpy(full.pluginName, "ABCDEFGHIJKLM", sizeof full.pluginName);
    std::memcpy(full.pluginVersion, "12345", sizeof full.pluginVersion);
    // Used as a format, this name would read arguments that do not exist and "%%" would shrink to
    // one sign. Both the menu name and the list row must keep all eight characters.
    harness.deliver(report({{0, slotEntry("%s%n%d%%", PluginEntry::kReady, 1, "%d")}, {1, full}}));
    ASSERT_EQ(page.submenus().size(), 2u);
    EXPECT_STREQ(page.submenus()[0]->name(), "%s%n%d%%");
    EXPECT_EQ(probe::text(*page.submenus()[0], kVersion), "%d");
    EXPECT_STREQ(page.submenus()[1]->name(), "ABCDEFGHIJKL");
    EXPECT_EQ(probe::text(*page.submenus()[1], kVersion), "1234");
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findString(d, "%s%n%d%%", 60, 180), 0);
    EXPECT_GE(findString(d, "%d", 320, 180), 0);
    EXPECT_GE(findString(d, "ABCDEFGHIJKL", 60, 160), 0);
    EXPECT_GE(findString(d, "1234", 320, 160), 0);
}

TEST_F(Plugins, TheListDrawsItsHeadAndTenNumberedRows) {
    plugin();
    const QvtkDrawing d = shownDrawing();
    EXPECT_GE(findRectangle(d, 0, 220, 400, -20), 0);
    EXPECT_GE(findRectangle(d, 0, 0, 400, 2), 0);
    EXPECT_EQ(colourAt(d, findRectangle(d, 0, 220, 400, -20)), grey(0.4));
    // The negative height lets a band reach from y down to y - 20. The band from 200 ends at 180,
    // the text line of slot 0, and the next grey one starts at 160, so every second row is shaded.
    for (double y : {200, 160, 120, 80, 40}) EXPECT_EQ(colourAt(d, findRectangle(d, 0, y, 400, -20)), grey(0.2)) << y;
    EXPECT_GE(findString(d, "Plug-in List", 10, 220), 0);
    EXPECT_GE(findString(d, "No.", 10, 200), 0);
    EXPECT_GE(findString(d, "Plug-in name", 60, 200), 0);
    EXPECT_GE(findString(d, "Version", 320, 200), 0);
    EXPECT_GE(findString(d, " 1", 10, 180), 0);
    EXPECT_GE(findString(d, "10", 10, 0), 0);
    EXPECT_EQ(colourAt(d, findString(d, "10", 10, 0)), grey(1));
    for (const QvtkPaintCall& c : d.calls) EXPECT_NE(c.op, QvtkPaintCall::Op::FontAligned);
}

// ---- requests ----

struct RequestCase {
    const char* name;
    int pos;
    bool pressed;  // F3, else an encoder step down
    // Changes a default record into the request wanted; a function that does nothing means the
    // plain default record, which only asks for a report.
    void (*expected)(QvifPlugin& r);
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

const RequestCase kRequests[] = {
    {"OpenMenuAsksAgain", kOpenMenu, true, [](QvifPlugin&) {}},
    {"EnableOff", kEnable, false, [](QvifPlugin& r) { r.entry[3].mask = 2, r.entry[3].enable = 0; }},
    {"DeleteAsksAgain", kDelete, true, [](QvifPlugin&) {}},
};

class PluginRequests : public Plugins, public testing::WithParamInterface<RequestCase> {};

TEST_P(PluginRequests, SlotThree) {
    const RequestCase& c = GetParam();
    QvtkPage& page = plugin();
    // A fatal failure inside a helper leaves only the helper. Without this macro the test would
    // run on and at(0) would throw on a page without menus.
    ASSERT_NO_FATAL_FAILURE(readySlots({3}));
    QvtkSubmenu& m = *page.submenus().at(0);
    // An ASSERT inside the lambda ends the lambda and not the test, so the count of requests is
    // checked again outside.
    const auto sent = sentBy([&] {
        if (c.pressed)
            ASSERT_TRUE(probe::press(page, m, c.pos));
        else
            ASSERT_TRUE(probe::change(page, m, c.pos, -1));
    });
    ASSERT_EQ(sent.size(), 1u);
    QvifPlugin want;
    c.expected(want);
    EXPECT_TRUE(sent[0].is<QvifPlugin>());
    // The whole record is compared, so a bit set for another slot or field fails the test as well.
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(EveryButton, PluginRequests, testing::ValuesIn(kRequests), CaseName());

TEST_F(Plugins, TheVersionPositionAsksAgain) {
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({3}));
    // valueChanged() is called on the menu itself, with no key or encoder before it.
    const auto sent = sentBy([&] { page.submenus().at(0)->valueChanged(kVersion); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifPlugin{}));
}

TEST_F(Plugins, OpenMenuOpensTheSlotsOwnMenu) {
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({6}));
    ASSERT_TRUE(probe::enabled(*page.submenus().at(0), kOpenMenu));
    ASSERT_TRUE(probe::press(page, *page.submenus().at(0), kOpenMenu));
    QvifConnection::instance().flush();
    harness.settle();
    // Slot n opens menu id 30 + n, so slot 6 gives 36.
    EXPECT_EQ(QvtkPluginApp::instance().lastOpenedMenu(), 36);
    // The engine shows the plug-in's page in place of menuapp's.
    const auto& shown = harness.engine().shownPluginMenu();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->menuId, 36);
    EXPECT_EQ(shown->name, "Plug6");
    EXPECT_FALSE(harness.engine().openPage());
    EXPECT_EQ(QvtkPage::shown(), nullptr);
    // Opening a page of menuapp's again leaves the plug-in's.
    ASSERT_TRUE(harness.openMenu(kPluginMenuId));
    EXPECT_FALSE(harness.engine().shownPluginMenu());
    EXPECT_EQ(QvtkPage::shown(), &page);
}

// Only a ready plug-in has a menu to open; a menu id without one opens nothing.
TEST_F(Plugins, AMenuOfNoReadyPluginOpensNothing) {
    plugin();
    ASSERT_TRUE(harness.console("plugin 4 Four 1.0"));  // starting, not ready
    // 34 is the starting slot 4 and 35 the empty slot 5; 29 and 40 lie just outside the ids 30 to
    // 39 of the ten slots.
    for (int menuId : {34, 35, 29, 40}) {
        EXPECT_FALSE(harness.openMenu(menuId)) << menuId;
        EXPECT_FALSE(harness.engine().shownPluginMenu()) << menuId;
    }
    EXPECT_EQ(harness.engine().openPage()->menuId, kPluginMenuId);
}

// The enable state at the first ready report decides, for good.
TEST_F(Plugins, OpenMenuStaysOffForAPluginDisabledWhenItBecameReady) {
    QvtkPage& page = plugin();
    harness.deliver(report({{2, slotEntry("Two", PluginEntry::kStarting, 0)}}));
    // This is the first ready report and it says disabled. The later report with enable 1 still
    // reaches the "Enable" item, but "Open Menu" keeps the decision made here.
    harness.deliver(report({{2, slotEntry("Two", PluginEntry::kReady, 0)}}));
    QvtkSubmenu& m = *page.submenus().at(0);
    EXPECT_FALSE(probe::enabled(m, kOpenMenu));
    harness.deliver(report({{2, slotEntry("Two", PluginEntry::kReady, 1)}}));
    EXPECT_FALSE(probe::enabled(m, kOpenMenu));
    EXPECT_EQ(probe::value(m, kEnable), 1);
    // The direct call goes past the disabled position, so the menu has to refuse by itself. The
    // check rules out only 32, the id of slot 2.
    m.valueChanged(kOpenMenu);
    EXPECT_NE(QvtkPluginApp::instance().lastOpenedMenu(), 32);
}

// Until a report flags the start state, "Open Menu" waits.
TEST_F(Plugins, OpenMenuNeedsAFlaggedReadyReport) {
    QvtkPage& page = plugin();
    QvifPlugin r = report({{5, slotEntry("Five", PluginEntry::kReady)}});
    // The state field already says ready, but without its mask bit it does not count. The same
    // record with the bit set enables the position.
    r.entry[5].startMask = 0;
    harness.deliver(r);
    EXPECT_FALSE(probe::enabled(*page.submenus().at(0), kOpenMenu));
    r.entry[5].startMask = PluginEntry::kStartState;
    harness.deliver(r);
    EXPECT_TRUE(probe::enabled(*page.submenus().at(0), kOpenMenu));
    // The mask bit is still set from the step before, so this state counts and takes the position
    // away again.
    r.entry[5].startState = PluginEntry::kStarting;
    harness.deliver(r);
    EXPECT_FALSE(probe::enabled(*page.submenus().at(0), kOpenMenu));
}

TEST_F(Plugins, PageEventsOfOtherPagesAreDropped) {
    QvtkPage& page = plugin();
    // Two slots give the focus somewhere to go; with one menu an unchanged focus would prove
    // nothing.
    ASSERT_NO_FATAL_FAILURE(readySlots({0, 1}));
    const QvtkSubmenu* before = probe::focusedMenu(page);
    QvifEvent e = pageEvent(harness, kPluginMenuId, QvifEvent::kFunctionKey, 1);
    // The cast keeps the id in one byte: 255 would become 0, which is still a different page.
    e.pageId = uint8_t(e.pageId + 1);
    harness.deliver(e);
    EXPECT_EQ(probe::focusedMenu(page), before);
}

}  // namespace
