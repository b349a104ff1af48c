// The page: shown state, focus, and what it leaves to the apps.
#include <gtest/gtest.h>

#include <cstring>

#include "QvtkPage.h"
#include "test_menus.h"
#include "toolkit_probe.h"

namespace {

using qvtk::testing::pageEvent;
using qvtk::testing::RecordingMenu;
namespace probe = qvtk::probe;

// Events sent through the probe drive a page, and the cases check which page is shown, which
// submenu has the focus and which widget changed. At most one page is shown at a time, and encoder
// turns and function keys take effect on its focused submenu. RecordingMenu notes the positions of
// changed widgets, so an empty list shows that an event had no effect there. Joystick, pad and
// keyboard events must pass through without moving focus, selection or values.
struct QvtkPages : ::testing::Test {
    QvtkPage page{"Key"};
    RecordingMenu first{"First"};
    RecordingMenu second{"Second"};
    RecordingMenu third{"Third"};
    QvtkNumberField number{"N", -100, 100};
    void SetUp() override {
        first.set(0, number);
        page.add(first);
        page.add(second);
        page.add(third);
    }
};

TEST_F(QvtkPages, OpenedAndClosedEventsMakeThePageShownAndHidden) {
    EXPECT_EQ(QvtkPage::shown(), nullptr);
    probe::openPage(page);
    EXPECT_TRUE(page.isShown());
    QvtkPage other("Other");
    // Opening another page hides the first without a close event for it. The late close that
    // follows must therefore not hide the new page.
    probe::openPage(other);
    EXPECT_FALSE(page.isShown());
    probe::closePage(page);  // not the shown one: nothing happens
    EXPECT_TRUE(other.isShown());
    probe::closePage(other);
    EXPECT_EQ(QvtkPage::shown(), nullptr);
}

TEST_F(QvtkPages, PageNotShownIgnoresTheOperator) {
    probe::turn(page, 2, 5);
    probe::functionKey(page, 2);
    EXPECT_EQ(number.intValue(), 0);
    // The focus exists before the page is ever shown and rests on the submenu added first.
    EXPECT_EQ(page.focused(), &first);
    QvifKeyEvent key;
    key.kind = QvifKeyEvent::kPressed;
    key.key = 100;
    page.dispatchKeyEvent(key);  // harmless
    EXPECT_TRUE(first.changed.empty());
}

// The round goes first, second, back to first, then F1 wraps to third and F2 wraps to first again.
TEST_F(QvtkPages, F1AndF2MoveTheFocusRoundTheSubmenus) {
    probe::openPage(page);
    EXPECT_TRUE(first.isFocused());
    probe::functionKey(page, 2);
    EXPECT_TRUE(second.isFocused());
    EXPECT_FALSE(first.isFocused());
    probe::functionKey(page, 1);
    probe::functionKey(page, 1);
    EXPECT_TRUE(third.isFocused());
    probe::functionKey(page, 2);
    EXPECT_EQ(probe::focusedMenu(page), &first);
}

TEST_F(QvtkPages, EncodersActOnTheFocusedSubmenuOnly) {
    QvtkNumberField other("O", 0, 10);
    // This field has position 0 in its submenu just as number has in first, so the position alone
    // cannot decide which one turns.
    second.set(0, other);
    probe::openPage(page);
    probe::functionKey(page, 2);
    probe::turn(page, 2, 4);
    EXPECT_EQ(other.intValue(), 4);
    EXPECT_EQ(number.intValue(), 0);
    EXPECT_EQ(second.changed, std::vector<int>{0});
    EXPECT_TRUE(first.changed.empty());
}

struct JoystickCase {
    uint8_t kind;
    int source;
};
void PrintTo(const JoystickCase& c, std::ostream* os) { *os << "kind " << int{c.kind} << " source " << c.source; }

class QvtkJoystick : public ::testing::TestWithParam<JoystickCase> {};

TEST_P(QvtkJoystick, PageLeavesTheJoystickToTheApp) {
    QvtkPage page("PinP1");
    RecordingMenu a("A"), b("B");
    QvtkNumberField n("Size", 0, 1000);
    QvtkCheckBox check("C");
    a.set(&n, &check);
    page.add(a);
    // A second submenu gives the focus somewhere to go, so an event wrongly taken as a function
    // key would show.
    page.add(b);
    probe::openPage(page);
    // With position 1 selected, a stray event could change the number, the check box or the
    // selection, and all three are checked below.
    probe::change(page, a, 1, 0);  // select the check box
    page.dispatchEvent(pageEvent(GetParam().kind, GetParam().source, 3));
    EXPECT_EQ(n.intValue(), 0);
    EXPECT_EQ(check.intValue(), 0);
    EXPECT_EQ(page.focused(), &a);
    EXPECT_EQ(a.selectedPosition(), 1);
    EXPECT_TRUE(a.changed.empty());
}

// The last three cases are kinds the page does handle from other sources, so it has to look at the
// source as well as the kind.
INSTANTIATE_TEST_SUITE_P(Kinds, QvtkJoystick,
                         ::testing::Values(JoystickCase{QvifEvent::kJoystickMove, 1},
                                           JoystickCase{QvifEvent::kJoystickMove, 0},
                                           JoystickCase{QvifEvent::kEncoder, QvifEvent::kSourceJoystick},
                                           JoystickCase{QvifEvent::kReset, QvifEvent::kSourceJoystick},
                                           JoystickCase{QvifEvent::kFunctionKey, QvifEvent::kSourceJoystick}));

TEST(QvtkPageEvents, PadKeysAndKeyboardEventsAreTheApps) {
    QvtkPage page("P");
    RecordingMenu a("A");
    QvtkCheckBox check("C");
    a.set(0, check);
    page.add(a);
    probe::openPage(page);
    page.dispatchEvent(pageEvent(QvifEvent::kPadKey, 1));
    page.dispatchEvent(pageEvent(QvifEvent::kPadAction, 1));
    page.dispatchEvent(pageEvent(QvifEvent::kKeyboardOpen, 0, 7));
    EXPECT_EQ(check.intValue(), 0);
    EXPECT_TRUE(a.changed.empty());
}

TEST(QvtkPageEvents, SubmenusAddedAfterStartUpJoinTheFocusRound) {
    QvtkPage page("Plug-in");
    probe::openPage(page);
    // With no submenus there is no round to step through, and the key must simply do nothing.
    probe::functionKey(page, 2);  // nothing to focus yet
    RecordingMenu plug("Plug");
    QvtkPushButton open("Open Menu");
    plug.set(0, open);
    page.add(plug);
    page.add(plug);  // twice is once
    EXPECT_EQ(page.submenus().size(), 1u);
    // The first submenu to join an empty page takes the focus at once, even when the page is
    // already on screen.
    EXPECT_TRUE(plug.isFocused());
    // F3 presses the button at position 0, and the single entry shows that adding the menu twice
    // did not double the report.
    probe::functionKey(page, 3);
    EXPECT_EQ(plug.changed, std::vector<int>{0});
}

// The constructor and setName are each tested by overwriting the caller's buffer afterwards.
TEST(QvtkPageEvents, SetNameCopiesTheTitle) {
    char title[16] = "Input(SDI)";
    QvtkPage page(title);
    std::strcpy(title, "changed");
    EXPECT_STREQ(page.name(), "Input(SDI)");
    page.setName(title);
    std::strcpy(title, "again");
    EXPECT_STREQ(page.name(), "changed");
}

}  // namespace
