// System and fader initialisation: the questions, the command, the wait
// with its progress and time-out, and every result the engine can give.
#include "SystemFixture.h"

namespace {

using namespace sys_test;

constexpr const char* kAskWith = "Initialize System\nInclude Plug-in Application\nOK?";
constexpr const char* kAskWithout = "Initialize System\nWithout Plug-in Application\nOK?";
constexpr const char* kAskFader = "Initialize Fader\nOK?";
constexpr const char* kInitialising = "Initializing System\nDo not turn off until complete.";
constexpr const char* kFaderDone = "Fader Initialization Complete";
constexpr const char* kTimeOut = "Time Out Error\n(ErrNo=-01050)";

class Initialisation : public SystemApp {
protected:
    // The base set-up comes first because it prepares the app and the harness that opening the
    // page needs. Opening here also keeps the page's own request out of the captures in the tests.
    void SetUp() override {
        SystemApp::SetUp();
        page = &systemPage();
    }

    // The operator picks Mode A or Mode B in the Initial list.
    void chooseMode(int mode) {
        QvtkSubmenu& m = menuOf(*page, kInitial);
        m.get(0)->setValue(mode);
        m.valueChanged(0);
        QvifConnection::instance().flush();
        harness.settle();
    }
    void pressFaderInitial() {
        sentBy([&] { ASSERT_TRUE(probe::press(*page, menuOf(*page, kInitial), 1)); });
    }
    // F4 (OK) or F5 (cancel), through the engine as the panel sends them.
    std::vector<qv::SentRecord> answer(int reply) {
        return sentBy([&] { harness.functionKey(reply == QvtkDialog::kOk ? 4 : 5); });
    }
    // The engine answers the next initialisation command after `ticks`.
    void engineAnswers(int result, int ticks) {
        ASSERT_TRUE(harness.console("cmdresult QvifSystem " + std::to_string(result) + " " + std::to_string(ticks)))
            << harness.consoleOutput();
    }
    // The app's own timer, called as the frame calls it once a second.
    void seconds(int n) {
        runAppTimer(n);
    }
    void startSystemInitialisation(int mode) {
        chooseMode(mode);
        answer(QvtkDialog::kOk);
    }

    QvtkPage* page = nullptr;
};

TEST_F(Initialisation, ModeBAsksThenSendsCommand2AndWaits) {
    // 1000 ticks are far more than the test uses, so the progress message cannot be replaced by a
    // result before it is checked.
    engineAnswers(0, 1000);
    chooseMode(1);
    EXPECT_EQ(message(*page), kAskWithout);
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kQuestion);

    const auto sent = answer(QvtkDialog::kOk);
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem want;
    want.initCommand.mask = 1;
    // The command is the list position plus one: Mode B, position 1, sends 2 and Mode A, position
    // 0, sends 1. The outer mask stays 0; the command has a mask of its own.
    want.initCommand.command = 2;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(message(*page), kInitialising);
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kProgress);
}

TEST_F(Initialisation, ModeAIncludesThePlugIns) {
    engineAnswers(0, 1000);
    chooseMode(0);
    EXPECT_EQ(message(*page), kAskWith);
    const auto sent = answer(QvtkDialog::kOk);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifSystem>().initCommand.command, 1);
    EXPECT_EQ(sent[0].as<QvifSystem>().mask, 0u);
}

TEST_F(Initialisation, AChoiceOutsideTheListAsksAsModeA) {
    // Position 5 is neither mode. The question must still be one of the two texts, and it is the
    // one that includes the plug-ins.
    chooseMode(5);
    EXPECT_EQ(message(*page), kAskWith);
}

TEST_F(Initialisation, TheListShowsTheLastChoiceAfterEachReport) {
    chooseMode(1);
    answer(QvtkDialog::kCancel);
    // Puts the field back to Mode A without the callback, so the app does not hear of it. The
    // report then has to restore Mode B from the remembered choice, even though that choice was
    // cancelled.
    menuOf(*page, kInitial).get(0)->setValue(0);
    report(factory());
    EXPECT_EQ(shown(*page, kInitial, 0), "Mode B");
}

TEST_F(Initialisation, CancelSendsNothingAndCloses) {
    chooseMode(1);
    EXPECT_TRUE(answer(QvtkDialog::kCancel).empty());
    EXPECT_EQ(messageStyle(*page), 0);
    // Nothing is pending: a later result is not shown.
    report(reportWith([](QvifSystem& s) { s.initCommand.mask = 2, s.initCommand.result = -1020; }));
    EXPECT_EQ(messageStyle(*page), 0);
}

// The time-out leaves the wait running: a result that comes later is still
// shown.
TEST_F(Initialisation, NoResultFor300SecondsIsATimeOut) {
    engineAnswers(0, 1000000);
    startSystemInitialisation(1);
    // The limit is tested on both sides: after 299 calls the wait is still shown, and the 300th
    // brings the time-out.
    seconds(299);
    EXPECT_EQ(message(*page), kInitialising);
    seconds(1);
    EXPECT_EQ(message(*page), kTimeOut);
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kError);
    // Further seconds must not bring a second message or restart the count.
    seconds(500);
    EXPECT_EQ(message(*page), kTimeOut);

    report(reportWith([](QvifSystem& s) { s.initCommand.mask = 2, s.initCommand.result = -1030; }));
    EXPECT_EQ(message(*page), "Still Image Initializing Error\n(ErrNo=-01030)");
}

TEST_F(Initialisation, TheTimerRunsEverySecondOnTheFrame) {
    engineAnswers(0, 1000000);
    startSystemInitialisation(0);
    // Counting 34 ticks to a second, this is 10234 ticks or 301 seconds, one second over the limit
    // of 300. Unlike the test above, the frame itself calls the timer here, so its period counts
    // too.
    harness.tick(34 * 301);
    EXPECT_EQ(message(*page), kTimeOut);
}

TEST_F(Initialisation, AResultEndsTheCountdown) {
    engineAnswers(-1, 2);
    startSystemInitialisation(0);
    harness.tick(2);
    // Stops here if the result was not shown, since the check after 400 seconds would otherwise
    // say nothing about the countdown.
    ASSERT_EQ(message(*page), "Please wait for previous process\nto complete.\n(ErrNo=-00001)");
    seconds(400);
    EXPECT_NE(message(*page), kTimeOut);
}

TEST_F(Initialisation, TheEnginesProgressKeepsTheWait) {
    engineAnswers(0, 5);
    startSystemInitialisation(0);
    harness.tick(4);
    // The answer was set for 5 ticks and 4 have passed, so the engine reports 1. A positive value
    // means work in progress, and the app must not take it for a result.
    EXPECT_EQ(harness.stored<QvifSystem>().initCommand.result, 1) << "the engine counts the ticks left";
    EXPECT_EQ(message(*page), kInitialising);
    harness.tick(1);
    EXPECT_EQ(message(*page), "Completed\nQV-730 reboots in a few seconds.");
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kFinal);
}

TEST_F(Initialisation, AReportWithoutTheResultBitChangesNothing) {
    engineAnswers(0, 1000000);
    startSystemInitialisation(1);
    // The result counts when bit 1, value 2, is set. The mask here is 1 + 4 = 5, which lacks it,
    // so the error code -1000 has to be ignored.
    report(reportWith([](QvifSystem& s) { s.initCommand.mask = 1 | 4, s.initCommand.result = -1000; }));
    EXPECT_EQ(message(*page), kInitialising);
}

// One engine answer with the text and message style it must produce.
struct ResultCase {
    const char* name;
    int result;
    const char* text;
    int style;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

// Codes are shown with a sign and five digits, so -1 becomes -00001 and -32768 fills all five.
// Known codes have a text of their own, -1234 and -32768 fall back to the general error line, and
// the positive 7 leaves the progress message standing.
const ResultCase kResults[] = {
    {"Done", 0, "Completed\nQV-730 reboots in a few seconds.", QvtkDialog::kFinal},
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)", QvtkDialog::kError},
    {"PlugIns", -1000, "Plug-in Application Initializing Error\n(ErrNo=-01000)", QvtkDialog::kError},
    {"ShotMemory", -1010, "Shot Memory Initializing Error\n(ErrNo=-01010)", QvtkDialog::kError},
    {"EventMemory", -1020, "Event Memory Initializing Error\n(ErrNo=-01020)", QvtkDialog::kError},
    {"StillImage", -1030, "Still Image Initializing Error\n(ErrNo=-01030)", QvtkDialog::kError},
    {"Clip", -1040, "Clip Initializing Error\n(ErrNo=-01040)", QvtkDialog::kError},
    {"EngineTimeOut", -1050, "Time Out Error\n(ErrNo=-01050)", QvtkDialog::kError},
    {"OtherCode", -1234, "Error Code(-01234:21)", QvtkDialog::kError},
    {"LowestCode", -32768, "Error Code(-32768:21)", QvtkDialog::kError},
    {"StillWorking", 7, kInitialising, QvtkDialog::kProgress},
};

class InitialisationResult : public Initialisation, public testing::WithParamInterface<ResultCase> {};

TEST_P(InitialisationResult, IsShownFromTheEnginesAnswer) {
    const ResultCase& c = GetParam();
    // The result is a 16-bit field, which is why -32768 is the lowest code in the table.
    engineAnswers(int16_t(c.result), 1);
    startSystemInitialisation(1);
    harness.tick(1);
    EXPECT_EQ(message(*page), c.text);
    EXPECT_EQ(messageStyle(*page), c.style);

    // After a final result nothing waits any more: neither another result
    // nor the time-out is shown.
    if (c.result > 0) return;
    ASSERT_TRUE(harness.console("answer QvifSystem -1040")) << harness.consoleOutput();
    EXPECT_EQ(message(*page), c.text);
    // 300 seconds would be enough to bring up the time-out if the countdown were still running.
    seconds(300);
    EXPECT_EQ(message(*page), c.text);
}

INSTANTIATE_TEST_SUITE_P(EveryResult, InitialisationResult, testing::ValuesIn(kResults), CaseName());

// ---- the fader ----

TEST_F(Initialisation, FaderOkSendsTheTriggerAndShowsCompletion) {
    pressFaderInitial();
    EXPECT_EQ(message(*page), kAskFader);
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kQuestion);
    const auto sent = answer(QvtkDialog::kOk);
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem want;
    // The trigger is bit 19 with the value 1, and the whole record is compared, so no other field
    // may be filled in.
    want.mask = bit(19);
    want.faderInitial = 1;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(message(*page), kFaderDone);
    EXPECT_EQ(messageStyle(*page), QvtkDialog::kNotice);

    // The first OK closes the completion notice and must not send the trigger again. The second
    // finds no message open and must do nothing either.
    EXPECT_TRUE(answer(QvtkDialog::kOk).empty());
    EXPECT_EQ(messageStyle(*page), 0);
    EXPECT_TRUE(answer(QvtkDialog::kOk).empty());
}

TEST_F(Initialisation, FaderCancelSendsNothing) {
    pressFaderInitial();
    EXPECT_TRUE(answer(QvtkDialog::kCancel).empty());
    EXPECT_EQ(messageStyle(*page), 0);
}

// ---- a question ends when another message replaces it ----

TEST_F(Initialisation, AnErrorInPlaceOfTheQuestionStartsNothing) {
    chooseMode(1);
    // An address ending in 0 is refused, and its error takes the place of the open question. The
    // OK that follows then belongs to the error and must not start the initialisation the operator
    // was asked about.
    enter(*page, kNetwork1, "10.0.0.0");
    ASSERT_EQ(message(*page), "IP Setting Error\nIP Address");
    EXPECT_TRUE(answer(QvtkDialog::kOk).empty());
    EXPECT_EQ(messageStyle(*page), 0);
}

TEST_F(Initialisation, AnInvalidDateInPlaceOfTheFaderQuestionStartsNothing) {
    pressFaderInitial();
    QvtkSubmenu& date = menuOf(*page, kDate);
    sentBy([&] {
        // Day 31, then month 2, then position 3, which is Set. February never has 31 days, so the
        // date is refused whatever year the field shows.
        date.get(2)->setValue(31);
        date.valueChanged(2);
        date.get(1)->setValue(2);
        date.valueChanged(1);
        date.valueChanged(3);
    });
    ASSERT_EQ(message(*page), "Invalid Date");
    EXPECT_TRUE(answer(QvtkDialog::kOk).empty());
}

TEST_F(Initialisation, AnErrorDuringTheWaitKeepsWaitingForTheResult) {
    engineAnswers(-1010, 3);
    startSystemInitialisation(1);
    // The refused subnet mask covers the progress message, but the wait goes on behind it. The
    // result after 3 ticks must therefore still be shown, in place of the address error.
    enter(*page, kNetwork2, "0.0.0.0");
    ASSERT_EQ(message(*page), "IP Setting Error\nSubnet Mask");
    harness.tick(3);
    EXPECT_EQ(message(*page), "Shot Memory Initializing Error\n(ErrNo=-01010)");
}

// ---- the result waits for the confirmation ----

// A result report in each state of the dialog: what it shows, and how many
// requests OK then sends. Only the wait after OK examines the result.
struct WaitCase {
    const char* name;
    int ask;  // 0 Mode A, 1 Mode B, -1 the fader
    bool confirmed;
    int result;
    const char* shown;
    size_t okSends;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase kWaits[] = {
    {"DoneWhileAskingModeA", 0, false, 0, kAskWith, 1},
    {"ErrorWhileAskingModeB", 1, false, -1020, kAskWithout, 1},
    {"DoneWhileAskingFader", -1, false, 0, kAskFader, 1},
    {"ErrorAfterTheFaderCompleted", -1, true, -1020, kFaderDone, 0},
    {"ErrorWhileWaiting", 1, true, -1020, "Event Memory Initializing Error\n(ErrNo=-01020)", 0},
    {"ProgressWhileWaiting", 0, true, 5, kInitialising, 0},
};

class InitialisationWait : public Initialisation, public testing::WithParamInterface<WaitCase> {};

TEST_P(InitialisationWait, TheResultCountsOnlyAfterOk) {
    const WaitCase& c = GetParam();
    engineAnswers(0, 1000000);
    if (c.ask < 0)
        pressFaderInitial();
    else
        chooseMode(c.ask);
    if (c.confirmed) answer(QvtkDialog::kOk);
    report(reportWith([&](QvifSystem& s) { s.initCommand.mask = 2, s.initCommand.result = int16_t(c.result); }));
    EXPECT_EQ(message(*page), c.shown);
    EXPECT_EQ(answer(QvtkDialog::kOk).size(), c.okSends);
}
INSTANTIATE_TEST_SUITE_P(Table, InitialisationWait, testing::ValuesIn(kWaits), CaseName());

}  // namespace
