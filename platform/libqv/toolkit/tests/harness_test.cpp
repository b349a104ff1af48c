// The toolkit on the in-process engine: the operator's keys come from the
// engine's console, the soft keyboard is a page of the test's own, and the
// screen is what the engine keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Harness.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkPage.h"
#include "QvtkWidget.h"
#include "qvif_events.h"
#include "test_menus.h"

namespace {

using qvtk::testing::RecordingMenu;

// Toolkit pages run here against an in-process engine, with keys going in through the harness and
// the resulting screen read back from it. Each setup connects, installs the callbacks, registers
// the pages, starts the engine and then opens a menu, in that order. Callbacks sort events by page
// id and pass them to static page objects that outlive a single case. A text entry goes out to a
// keyboard page played by onEvent, whose reply comes back to the field.
constexpr uint8_t kFieldPage = 1;
constexpr uint8_t kKeyboardPage = 2;
// Menu ids are what the harness opens, page ids are what events carry. registerPage ties the two
// together, here menu 99 to page 1.
constexpr int kFieldMenuId = 99;
constexpr int kKeyboardMenuId = 26;

struct Network {
    QvtkPage page{"System"};
    RecordingMenu menu{"Network1"};
    QvtkStringField address{"IP Address", 7, 15};
    Network() {
        address.setSize(2);
        menu.set(0, address);
        page.add(menu);
    }
};
// Built on first use and kept until the process ends, so the free callback can reach it in any
// case. What it recorded stays too, which is why SetUp clears the changed list.
Network& network() {
    static Network n;
    return n;
}

// What the keyboard page was opened with, and the text it answers.
struct Keyboard {
    std::vector<QvifEvent> opened;
    std::string answer = "10.0.0.1";
};
Keyboard keyboard;

std::vector<int> answers;
void onAnswer(int answer) { answers.push_back(answer); }

// Events of the field page go on to the toolkit. Of the keyboard page's events only the opening
// one matters: it is recorded, then answered at once with the prepared text.
void onEvent(const QvifEvent& e) {
    if (e.pageId == kFieldPage) network().page.dispatchEvent(e);
    if (e.pageId != kKeyboardPage || e.kind != QvifEvent::kKeyboardOpen) return;
    keyboard.opened.push_back(e);
    QvifImeEvent reply;
    // The reply repeats the mode and length limit of the request it answers.
    reply.mode = e.value;
    reply.maxLength = e.maxLength;
    std::strncpy(reply.text, keyboard.answer.c_str(), sizeof reply.text - 1);
    QvifConnection::instance().sendEvent(reply);
    QvifConnection::instance().flush();
}

class QvtkOnEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // What an earlier case (or an earlier run of this one) left behind.
        keyboard = {};
        answers.clear();
        network().menu.changed.clear();
        // A fatal failure here ends SetUp and keeps the case body from running on an engine that
        // is not connected.
        ASSERT_TRUE(h.connect());
        QvifConnection::instance().setCallback(onEvent);
        QvifConnection::instance().registerPage("SYSTEM", kFieldMenuId, kFieldPage);
        QvifConnection::instance().registerPage("SOFTKEY", kKeyboardMenuId, kKeyboardPage);
        h.start();
        ASSERT_TRUE(h.openMenu(kFieldMenuId));
    }
    qv::Harness h;
};

TEST_F(QvtkOnEngine, StringFieldRoundTripThroughTheKeyboardPage) {
    network().address.setValue("192.168.0.8");
    ASSERT_TRUE(h.functionKey(3));

    ASSERT_EQ(keyboard.opened.size(), 1u);
    EXPECT_EQ(keyboard.opened[0].value, QvtkStringField::kModeAddress);
    EXPECT_STREQ(keyboard.opened[0].text, "192.168.0.8");
    EXPECT_EQ(keyboard.opened[0].maxLength, 15);
    EXPECT_STREQ(network().address.stringValue(), "10.0.0.1");
    EXPECT_EQ(network().menu.changed, std::vector<int>{0});
    ASSERT_TRUE(h.openPage().has_value());
    // The reply must also bring the engine back from the keyboard's menu 26 to the field's menu
    // 99.
    EXPECT_EQ(h.openPage()->menuId, kFieldMenuId);
    EXPECT_NE(h.screenText().find("\"IP Address\" = \"10.0.0.1\""), std::string::npos);
}


TEST_F(QvtkOnEngine, DialogOnNoPageIsAnsweredFromThePageOnScreen) {
    QvtkDialog dialog("Message Dialog", 1);
    dialog.setCallback(onAnswer);
    dialog.show("Time Out Error\n(ErrNo=-10001)", QvtkDialog::kError);
    QvifConnection::instance().flush();  // as the return of the callback that showed it
    EXPECT_NE(h.screenText().find("Dialog error"), std::string::npos);
    EXPECT_NE(h.screenSvg().find("Time Out Error"), std::string::npos);
    // F5 reaches a dialog that belongs to no page through the page on screen, and answers 2.
    ASSERT_TRUE(h.functionKey(5));
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_FALSE(dialog.isShown());
    EXPECT_EQ(h.screenText().find("Dialog"), std::string::npos);
}

}  // namespace

namespace {

// A page of ten labels that one record fills in.
constexpr int kCountsMenuId = 98;
constexpr uint8_t kCountsPage = 3;
constexpr int kLabels = 10;

struct Counts {
    QvtkPage page{"Counts"};
    RecordingMenu menus[3] = {RecordingMenu{"A"}, RecordingMenu{"B"}, RecordingMenu{"C"}};
    std::vector<std::unique_ptr<QvtkLabel>> labels;
    Counts() {
        for (int i = 0; i < kLabels; ++i) {
            labels.push_back(std::make_unique<QvtkLabel>("Count", "0"));
            // Four labels to a menu: label 5 lands in menu 1 at position 1, and the last one,
            // label 9, in menu 2 at position 1.
            menus[i / 4].set(i % 4, *labels.back());
        }
        for (RecordingMenu& m : menus) page.add(m);
    }
};
Counts& counts() {
    static Counts c;
    return c;
}

void onCountsEvent(const QvifEvent& e) {
    if (e.pageId == kCountsPage) counts().page.dispatchEvent(e);
}
// One record rewrites all ten labels, which makes it a single callback with ten changes.
void onCountsBus(const QvifBus& bus) {
    for (auto& label : counts().labels) label->setValue(std::to_string(bus.rowShift[0]).c_str());
}

TEST(QvtkScreenOnEngine, ACallbackThatChangesTenWidgetsSendsOneScreen) {
    qv::Harness h;
    ASSERT_TRUE(h.connect());
    QvifConnection::instance().setCallback(onCountsEvent);
    QvifConnection::instance().setCallback(onCountsBus);
    QvifConnection::instance().registerPage("COUNTS", kCountsMenuId, kCountsPage);
    h.start();
    ASSERT_TRUE(h.openMenu(kCountsMenuId));
    // Counted after the menu is open, so screens sent while opening do not blur the comparison.
    const uint64_t before = h.engine().screenCount();
    QvifBus bus;
    bus.rowShift[0] = 7;
    h.deliver(bus);
    // Exactly one more screen: sending on each setValue would add up to ten.
    EXPECT_EQ(h.engine().screenCount(), before + 1);
    EXPECT_NE(h.screenText().find("\"Count\" = \"7\""), std::string::npos) << h.screenText();
    // No label may still read 0, so the one screen sent holds all ten changes and not just the
    // first.
    EXPECT_EQ(h.screenText().find("\"Count\" = \"0\""), std::string::npos) << h.screenText();
}

}  // namespace
