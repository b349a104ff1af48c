// The plug-in start that the engine runs and the delete command with its
// confirmation, each result and the time-outs.
#include "PluginFixture.h"

namespace {

using namespace plugin_test;

// The page's dialog texts are compared whole, line breaks included, so a change of wording on the
// page must be made here too.
constexpr char kStarting[] = "Plug-in Application is starting\nPlease stand by.";
// The page's own time-out shows the same text as a start result of -1099, so a dialog alone does
// not tell which of the two happened.
constexpr char kStartTimedOut[] = "Starting Plug-in application\ntimeout error.\n(Plugin APP)(ErrNo=-01099)";
constexpr char kConfirm[] = "Delete Plug-in Application.\nOK?";
constexpr char kDeleting[] = "Deleting Plug-in Application.\nDo not turn off power until complete.";
// Also the text for an engine result of -2099; see the EngineTimeout row of kDeleteEnds.
constexpr char kDeleteTimedOut[] = "Deleting Plug-in application\ntimeout error.\n(ErrNo=-02099)";

// ---- the start ----

TEST_F(Plugins, TheStartSequenceShowsItsProgressUntilEverySlotIsReady) {
    QvtkPage& page = plugin();
    ASSERT_TRUE(harness.console("plugin 0 Alpha 1.2"));
    EXPECT_EQ(dialogText(page), kStarting);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kProgress);
    // Each "plugin progress" moves the start one state on: kStarting to kStartingKept, then to
    // kReady. The message must survive the first step, since both states count as starting.
    ASSERT_TRUE(harness.console("plugin progress"));
    EXPECT_EQ(harness.stored<QvifPlugin>().entry[0].startState, PluginEntry::kStartingKept);
    EXPECT_EQ(dialogText(page), kStarting);
    ASSERT_TRUE(harness.console("plugin progress"));
    EXPECT_EQ(harness.stored<QvifPlugin>().entry[0].startState, PluginEntry::kReady);
    // Slot 0 was the only slot starting, so its kReady closes the message without any press by the
    // operator.
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    EXPECT_TRUE(probe::enabled(*page.submenus().at(0), kOpenMenu));
    // The start happens once: a later start shows nothing.
    ASSERT_TRUE(harness.console("plugin 1 Beta 2.0"));
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// The states in which slots 3 and 7 leave their start, and the message the page then shows.
struct StartEnd {
    const char* name;
    int16_t slot3, slot7;
    const char* message;  // null: none
};

void PrintTo(const StartEnd& c, std::ostream* os) { *os << c.name; }

// Negative states are errors, and kNoFile is not one. -1000 and -1099 have texts of their own,
// while other codes go into the general text, zero-padded to six characters with the sign: -5
// gives -00005. In the last row both slots fail, and slot 7's -7 is shown rather than slot 3's
// -1000.
const StartEnd kStartEnds[] = {
    {"Ready", PluginEntry::kReady, PluginEntry::kReady, nullptr},
    {"NoFileIsNoError", PluginEntry::kReady, PluginEntry::kNoFile, nullptr},
    {"StartingError", -1000, PluginEntry::kReady, "Plug-in Application Starting Error\n(ErrNo=-01000)"},
    {"StartTimeout", PluginEntry::kReady, -1099, "Starting Plug-in application\ntimeout error.\n(Plugin APP)(ErrNo=-01099)"},
    {"OtherError", -5, PluginEntry::kReady, "I failed in the reading of data.\nError Code(-00005:10)"},
    {"TheHighestFailedSlotSpeaks", -1000, -7, "I failed in the reading of data.\nError Code(-00007:10)"},
};

class PluginStartEnds : public Plugins, public testing::WithParamInterface<StartEnd> {};

TEST_P(PluginStartEnds, WhenNoSlotIsStartingAnyMore) {
    const StartEnd& c = GetParam();
    QvtkPage& page = plugin();
    harness.deliver(report({{3, slotEntry("Three", PluginEntry::kStarting)}, {7, slotEntry("Seven", PluginEntry::kStarting)}}));
    // Slot 3 has ended but slot 7 is still starting, so even an error in slot 3 must wait. The
    // page judges the ends only once no slot is starting.
    harness.deliver(report({{3, slotEntry("Three", c.slot3)}, {7, slotEntry("Seven", PluginEntry::kStartingKept)}}));
    EXPECT_EQ(dialogText(page), kStarting);
    // This report leaves no slot starting, so now the message closes or gives way to the error.
    harness.deliver(report({{3, slotEntry("Three", c.slot3)}, {7, slotEntry("Seven", c.slot7)}}));
    if (!c.message) {
        EXPECT_EQ(probe::shownDialog(page), nullptr);
        return;
    }
    EXPECT_EQ(dialogText(page), c.message);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
}

INSTANTIATE_TEST_SUITE_P(Table, PluginStartEnds, testing::ValuesIn(kStartEnds), CaseName());

// Two slots starting: one message, and the first to time out stops both.
TEST_F(Plugins, TheFirstStartToTimeOutStopsThemAll) {
    QvtkPage& page = plugin();
    // Slot 2's time-out starts at its first 1001, a hundred seconds later.
    harness.deliver(report({{1, slotEntry("One", PluginEntry::kStarting)}, {2, slotEntry("Two", PluginEntry::kStartingKept)}}));
    // kStartingKept alone has not begun a count for slot 2. Its kStarting arrives at 100 seconds,
    // so a time-out of its own would fall at 400, while slot 1's falls at 300.
    seconds(100);
    harness.deliver(report({{1, slotEntry("One", PluginEntry::kStarting)}, {2, slotEntry("Two", PluginEntry::kStarting)}}));
    EXPECT_EQ(dialogText(page), kStarting);
    // 100 + 199 = 299 seconds after slot 1's start, one second short of its time-out.
    seconds(199);
    EXPECT_EQ(dialogText(page), kStarting);
    seconds(1);
    EXPECT_EQ(dialogText(page), kStartTimedOut);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    probe::answerDialog(page, QvtkDialog::kOk);
    // This runs to 600 seconds, past the 400 at which slot 2 would have timed out. No second error
    // may follow the one already answered.
    seconds(300);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// A slot's start is timed once: when it starts again after leaving the
// starting states (another slot kept starting meanwhile) or after the
// time-out, no new time-out is counted for it.
struct StartAgain {
    const char* name;
    int16_t between;  // slot 4's state between its two starts; 0: it times out
};

void PrintTo(const StartAgain& c, std::ostream* os) { *os << c.name; }

// The first three rows take slot 4 out of the starting states before its time-out, the last lets
// the time-out run down.
const StartAgain kStartsAgain[] = {
    {"AfterReady", PluginEntry::kReady},
    {"AfterNoFile", PluginEntry::kNoFile},
    {"AfterAnError", -1000},
    {"AfterItsTimeOut", 0},
};

class PluginStartsAgain : public Plugins, public testing::WithParamInterface<StartAgain> {};

TEST_P(PluginStartsAgain, IsNotTimedAgain) {
    const StartAgain& c = GetParam();
    QvtkPage& page = plugin();
    // Slot 6 stays in kStartingKept throughout. That keeps the start message up but begins no
    // count, so a time-out seen in this test can only be slot 4's.
    const auto starting = [](int16_t four) {
        return report({{4, slotEntry("Four", four)}, {6, slotEntry("Six", PluginEntry::kStartingKept)}});
    };
    harness.deliver(starting(PluginEntry::kStarting));
    // Zero is not delivered as a state here; it selects the branch in which the full 300 seconds
    // pass.
    if (c.between == 0) {
        seconds(300);
        EXPECT_EQ(dialogText(page), kStartTimedOut);
        probe::answerDialog(page, QvtkDialog::kOk);
    } else {
        // Slot 4 leaves its start with 200 seconds still to run, so the first count has to be
        // dropped and not merely used up.
        seconds(100);
        harness.deliver(starting(c.between));
        EXPECT_EQ(dialogText(page), kStarting);
    }
    harness.deliver(starting(PluginEntry::kStarting));
    // 600 seconds cover both ways to fail: the old count would end after 200 more seconds, a new
    // one after 300.
    seconds(600);
    // After the time-out was answered the start message does not come back, although both slots
    // report a start. In the other rows it is still up because of slot 6.
    if (c.between == 0) {
        EXPECT_EQ(probe::shownDialog(page), nullptr);
    } else {
        EXPECT_EQ(dialogText(page), kStarting);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PluginStartsAgain, testing::ValuesIn(kStartsAgain), CaseName());

// ---- deletes ----

struct DeleteEnd {
    const char* name;
    // The engine's answer to the delete; zero is success and anything else, positive or negative,
    // is a failure.
    int16_t result;
    const char* message;
    int style;
};

void PrintTo(const DeleteEnd& c, std::ostream* os) { *os << c.name; }

// Codes fill six characters, so -7 reads -00007 and 12 reads 000012. Only success gives a notice,
// the other rows give errors.
const DeleteEnd kDeleteEnds[] = {
    {"Success", 0, "Completed", QvtkDialog::kNotice},
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)", QvtkDialog::kError},
    {"DeletingError", -2000, "Plug-in Application Deleting Error\n(ErrNo=-02000)", QvtkDialog::kError},
    {"EngineTimeout", -2099, "Deleting Plug-in application\ntimeout error.\n(ErrNo=-02099)", QvtkDialog::kError},
    {"OtherError", -7, "I failed in deletion.\nError Code(-00007:10)", QvtkDialog::kError},
    {"PositiveError", 12, "I failed in deletion.\nError Code(000012:10)", QvtkDialog::kError},
};

class PluginDeletes : public Plugins, public testing::WithParamInterface<DeleteEnd> {};

TEST_P(PluginDeletes, EndWithTheEnginesResult) {
    const DeleteEnd& c = GetParam();
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({2, 5}));
    // The last number holds the answer back for three ticks, which lets the progress message be
    // checked before the result replaces it.
    ASSERT_TRUE(harness.console("cmdresult QvifPlugin " + std::to_string(c.result) + " 3"));
    // Submenus are counted by position, not by slot: with slots 2 and 5 ready, index 1 is slot 5,
    // as the expected request below confirms.
    QvtkSubmenu& m = *page.submenus().at(1);
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, m));
    EXPECT_EQ(dialogText(page), kConfirm);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kQuestion);
    const auto sent = sentBy([&] { probe::answerDialog(page, QvtkDialog::kOk); });
    ASSERT_EQ(sent.size(), 1u);
    // Only slot 5's delete command is filled in. Comparing all the bytes also proves that no other
    // slot and no other field goes out with it.
    QvifPlugin want;
    want.entry[5].deleteCommand.mask = 1;
    want.entry[5].deleteCommand.command = 1;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(dialogText(page), kDeleting);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kProgress);
    harness.tick(3);
    EXPECT_EQ(dialogText(page), c.message);
    EXPECT_EQ(probe::dialogStyle(page), c.style);
    // Success disables all four items of the deleted plug-in. After a failure the plug-in is still
    // there, so they must be usable again.
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(probe::enabled(m, pos), c.result != 0) << pos;
    // Slot 2's submenu must not be touched by what happened to slot 5.
    EXPECT_TRUE(probe::enabled(*page.submenus().at(0), kDelete));
    // Nothing follows: no time-out after an answer.
    probe::answerDialog(page, QvtkDialog::kOk);
    // One second more than the 300 that a delete may take.
    seconds(301);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PluginDeletes, testing::ValuesIn(kDeleteEnds), CaseName());

TEST_F(Plugins, ADeletedPluginLeavesItsSlotForGood) {
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({4}));
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(0)));
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(dialogText(page), "Completed");
    EXPECT_EQ(harness.stored<QvifPlugin>().entry[4].startState, PluginEntry::kNoFile);
    EXPECT_GE(findString(shownDrawing(), "(No File)", 60, 100), 0);
    // The submenu stays on the page after the delete; only its items are disabled.
    ASSERT_EQ(page.submenus().size(), 1u);
    // Even a report that the slot is ready again does not bring its items back.
    harness.deliver(report({{4, slotEntry("Again", PluginEntry::kReady)}}));
    for (int pos = 0; pos < 4; ++pos) EXPECT_FALSE(probe::enabled(*page.submenus()[0], pos)) << pos;
}

TEST_F(Plugins, ADeleteWithoutAnswerTimesOutAndALateAnswerIsIgnored) {
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({0}));
    // The delay keeps the answer away far longer than the time-out, and the test gives it by hand
    // later.
    ASSERT_TRUE(harness.console("cmdresult QvifPlugin 0 100000"));
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(0)));
    answer(page, QvtkDialog::kOk);
    // The limit is checked from both sides: progress at 299 seconds, the error at 300.
    seconds(299);
    EXPECT_EQ(dialogText(page), kDeleting);
    seconds(1);
    EXPECT_EQ(dialogText(page), kDeleteTimedOut);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    probe::answerDialog(page, QvtkDialog::kOk);
    // Success arrives after the page gave up. It must neither show "Completed" nor disable the
    // submenu.
    ASSERT_TRUE(harness.console("answer QvifPlugin 0"));
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    EXPECT_TRUE(probe::enabled(*page.submenus().at(0), kDelete));
}

TEST_F(Plugins, CancelSendsNothing) {
    QvtkPage& page = plugin();
    ASSERT_NO_FATAL_FAILURE(readySlots({0}));
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(0)));
    const auto sent = sentBy([&] { probe::answerDialog(page, QvtkDialog::kCancel); });
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    // No request went out, so no time-out may have been started either.
    seconds(301);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// Mended: a Delete press on another slot ends the first confirmation, so
// one OK deletes only the plug-in the operator asked about last. (The first
// question can leave the screen unanswered when the start's message
// replaces it and the end of the start closes that.)
TEST_F(Plugins, ASecondDeletePressReplacesTheFirst) {
    QvtkPage& page = plugin();
    const auto one = slotEntry("One", PluginEntry::kReady), eight = slotEntry("Eight", PluginEntry::kReady);
    harness.deliver(report({{1, one}, {8, eight}}));
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(0)));
    // Slot 2's start message takes the place of the unanswered question for slot 1.
    harness.deliver(report({{1, one}, {8, eight}, {2, slotEntry("Late", PluginEntry::kStarting)}}));
    EXPECT_EQ(dialogText(page), kStarting);
    harness.deliver(report({{1, one}, {8, eight}, {2, slotEntry("Late", PluginEntry::kReady)}}));
    ASSERT_EQ(probe::shownDialog(page), nullptr);
    // Index 1 is slot 8, although slot 2 has become ready in between.
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(1)));
    const auto sent = sentBy([&] { probe::answerDialog(page, QvtkDialog::kOk); });
    // If the first confirmation were still waiting, this one OK would send a delete for slot 1 as
    // well.
    ASSERT_EQ(sent.size(), 1u);
    QvifPlugin want;
    want.entry[8].deleteCommand.mask = 1;
    want.entry[8].deleteCommand.command = 1;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

// Mended: a delete that an answer to another message ends also stops its
// time-out, so no false time-out error follows.
TEST_F(Plugins, ADeleteEndedByAnAnswerStopsItsTimeOut) {
    QvtkPage& page = plugin();
    harness.deliver(report({{0, slotEntry("Zero", PluginEntry::kReady)}}));
    ASSERT_TRUE(harness.console("cmdresult QvifPlugin 0 100000"));
    ASSERT_NO_FATAL_FAILURE(pressDelete(page, *page.submenus().at(0)));
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(dialogText(page), kDeleting);
    // The start of slot 1 replaces the delete's progress message while its answer is still held
    // back.
    harness.deliver(report({{0, slotEntry("Zero", PluginEntry::kReady)}, {1, slotEntry("One", PluginEntry::kStarting)}}));
    harness.deliver(report({{0, slotEntry("Zero", PluginEntry::kReady)}, {1, slotEntry("One", -1000)}}));
    EXPECT_EQ(dialogText(page), "Plug-in Application Starting Error\n(ErrNo=-01000)");
    // This OK answers slot 1's error, yet it also ends the delete of slot 0 that was running
    // behind it.
    answer(page, QvtkDialog::kOk);
    // The delete's own 300 seconds would have run out within this wait.
    seconds(301);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

}  // namespace
