// The DVI page: its enable rules, the measured signal, and the auto-adjust
// with its progress, every result the engine gives and the app's own
// time-out.
#include "InputFixture.h"

namespace {

using namespace input_test;

// ---- enable rules and status ----

struct DviRuleCase {
    const char* name;
    int boardA;
    int channel;
    int mode, freeze;
    bool modeEnabled, scaleEnabled, autoEnabled, phaseEnabled;
};

const DviRuleCase kDviRuleCases[] = {
    {"DviInDigital", kNoBoard, kDviIn, 0, 0, false, true, false, false},
    {"DviInAnalog", kNoBoard, kDviIn, 1, 0, false, true, true, true},
    {"DviBoardDigital", kDviBoard, kInA1, 0, 0, true, true, false, false},
    {"DviBoardAnalog", kDviBoard, kInA2, 1, 0, true, true, true, true},
    {"DvidBoardAnalog", kDvidBoard, kInA1, 1, 0, false, true, true, true},
    {"FrozenDviBoard", kDviBoard, kInA1, 1, 1, false, false, false, false},
    {"FrozenDviIn", kNoBoard, kDviIn, 1, 2, false, false, false, false},
};

void PrintTo(const DviRuleCase& c, std::ostream* os) { *os << c.name; }

class DviRules : public InputApp, public testing::WithParamInterface<DviRuleCase> {};

TEST_P(DviRules, FollowTheBoardModeAndFreeze) {
    const DviRuleCase& c = GetParam();
    board(0, c.boardA);
    showInput(c.channel);
    QvifInputDvi r = dviDefaults(kDviChannel[c.channel]);
    r.mode = uint8_t(c.mode);
    r.freeze = uint8_t(c.freeze);
    harness.deliver(r);
    EXPECT_EQ(probe::enabled(menu(kDviInput), 0), c.modeEnabled);
    EXPECT_EQ(probe::enabled(menu(kDviInput), 1), c.scaleEnabled);
    EXPECT_EQ(probe::enabled(menu(kDviInput), 3), c.autoEnabled);
    for (int pos = 0; pos < 3; ++pos) EXPECT_EQ(probe::enabled(menu(kDviPhase), pos), c.phaseEnabled) << pos;
}

INSTANTIATE_TEST_SUITE_P(Table, DviRules, testing::ValuesIn(kDviRuleCases), CaseName());

struct StatusCase {
    const char* name;
    int mode;
    int16_t width, height, dotClock, hFrequency, vFrequency;
    std::vector<std::string> labels;
};

const StatusCase kStatusCases[] = {
    {"Digital", 0, 1920, 1080, 1485, 675, 600, {"1920x1080", "148.5MHz", "67.5kHz", "60.0Hz"}},
    {"AnalogShowsNoSizeOrClock", 1, 1024, 768, 650, 483, 599, {"", "", "48.3kHz", "59.9Hz"}},
    {"NothingMeasured", 0, 0, 0, 0, 0, 0, {"0x0", "0.0MHz", "0.0kHz", "0.0Hz"}},
    {"NegativeValues", 2, -1, -2, -15, -1, 32767, {"-1x-2", "-1.5MHz", "-0.1kHz", "3276.7Hz"}},
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class DviStatus : public InputApp, public testing::WithParamInterface<StatusCase> {};

TEST_P(DviStatus, ShowsTheMeasuredSignal) {
    const StatusCase& c = GetParam();
    showInput(kDviIn);
    QvifInputDvi r = dviDefaults(0);
    r.mode = uint8_t(c.mode);
    r.width = c.width;
    r.height = c.height;
    r.dotClock = c.dotClock;
    r.hFrequency = c.hFrequency;
    r.vFrequency = c.vFrequency;
    harness.deliver(r);
    std::vector<std::string> labels;
    for (int pos = 0; pos < 4; ++pos) labels.push_back(*probe::text(menu(kDviStatus), pos));
    EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(Table, DviStatus, testing::ValuesIn(kStatusCases), CaseName());

TEST_F(InputApp, DviValuesFollowTheReport) {
    board(1, kDviBoard);
    showInput(kInB2);
    QvifInputDvi r = dviDefaults(4);
    r.freezeSelect = 1;
    r.freeze = 1;
    r.nameType = 1;
    std::strcpy(r.name, "PC");
    r.mode = 1;
    r.scale = 1;
    r.phase = -16;
    r.hPosition = 100;
    r.vPosition = -100;
    harness.deliver(r);
    EXPECT_STREQ(shown().name(), "Input(DVI) / IN-B2(PC)");
    EXPECT_EQ(snapshot(shown()),
              (std::vector<WidgetState>{{"IN-B2", true},
                                        {"Field", true},
                                        {"On", true},
                                        {"User", true},
                                        {"PC", true},
                                        {"Analog", false},
                                        {"Fit-H", false},
                                        {"Black", false},
                                        {"-16", false},
                                        {"100", false},
                                        {"-100", false},
                                        {"", true},
                                        {"", true},
                                        {"0.0kHz", true},
                                        {"0.0Hz", true}}));
}

// ---- auto-adjust ----

// DVI IN in Analog mode, so that "Auto" can be chosen.
class AutoAdjust : public InputApp {
protected:
    void SetUp() override {
        // A message of an earlier case would keep the operator out.
        if (QvtkDialog* d = QvtkDialog::shownUnbound()) d->close();
        InputApp::SetUp();
        showInput(kDviIn);
        engineSets("QvifInputDvi.mode", "1");
    }
    // "Auto" turned to the item and confirmed with F4. While a message
    // keeps the operator out (the progress of the last one), the item is
    // chosen as the toolkit would.
    std::vector<qv::SentRecord> start(int item) {
        QvtkSubmenu& dviInput = menu(kDviInput);
        return sentBy([&] {
            const int steps = item - probe::value(dviInput, 3).value_or(0);
            if (steps == 0 || style() != 0) {
                dviInput.get(3)->setValue(item);
                return dviInput.valueChanged(3);
            }
            ASSERT_TRUE(probe::change(shown(), dviInput, 3, steps));
            probe::answerConfirmation(shown(), true);
        });
    }
    // The engine's answer to the next commands. A result the app does not
    // know (1) leaves it waiting without keeping the engine busy.
    static constexpr int kNoEnd = 1;
    void answers(int result, int ticks = 0) {
        ASSERT_TRUE(harness.console("cmdresult QvifInputDvi " + std::to_string(result) + " " + std::to_string(ticks)));
    }
    // Calls of the app's one-second timer.
    static void seconds(int n) {
        runAppTimer(n);
    }
    // Sets a stored field of DVI IN without reporting it.
    void storeQuietly(uint8_t QvifInputDvi::* field, uint8_t value) {
        QvifInputDvi r = harness.stored<QvifInputDvi>(0);
        r.*field = value;
        std::memcpy(harness.engine().stored(D, 0).data(), &r, sizeof r);
    }
    std::string dialog() { return probe::dialogText(shown()); }
    int style() { return probe::dialogStyle(shown()); }
};

struct StartCase {
    const char* name;
    int item;
    uint16_t command;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class AutoAdjustStart : public AutoAdjust, public testing::WithParamInterface<StartCase> {};

TEST_P(AutoAdjustStart, SendsTheCommandAndShowsProgress) {
    const StartCase& c = GetParam();
    answers(0, 5);
    const std::vector<qv::SentRecord> sent = start(c.item);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, request<QvifInputDvi>(0, [&](QvifInputDvi& r) {
        r.autoAdjust.mask = 1;
        r.autoAdjust.command = c.command;
    }));
    EXPECT_EQ(dialog(), "Processing....");
    EXPECT_EQ(style(), 5);
    EXPECT_EQ(probe::value(menu(kDviInput), 3), c.item);
}

INSTANTIATE_TEST_SUITE_P(EveryItem, AutoAdjustStart,
                         testing::Values(StartCase{"Black", 0, 1}, StartCase{"White", 1, 2},
                                         StartCase{"Init", 2, 3}),
                         CaseName());

struct ResultCase {
    const char* name;
    int result;
    const char* text;  // null: the progress dialog stays
    int style;
    bool rulesDrawn;  // the "DVI Input" enable rule for the result's report
};

const ResultCase kResultCases[] = {
    {"Completed", 0, "Completed", 2, false},
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)", 4, true},
    {"InvalidChannel", -1000, "Invalid Channel\n(ErrNo=-01000)", 4, true},
    {"InvalidMode", -1100, "Invalid Mode\n(ErrNo=-01100)", 4, true},
    {"EngineTimeOut", -1200, "Time Out Error\n(ErrNo=-01200)", 4, true},
    {"UnknownResultChangesNothing", -5, nullptr, 5, false},
    {"StillRunning", 1, nullptr, 5, false},
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class AutoAdjustResults : public AutoAdjust, public testing::WithParamInterface<ResultCase> {};

// The result comes in a report of its own, after the input was frozen on
// the engine's side: whether "DVI Input" follows the freeze shows whether
// its enable rule was drawn for that report. The status and phase always are.
TEST_P(AutoAdjustResults, EndTheWaitWithTheirMessage) {
    const ResultCase& c = GetParam();
    answers(c.result, 2);
    start(1);
    storeQuietly(&QvifInputDvi::freeze, 1);
    harness.tick(2);
    EXPECT_EQ(dialog(), c.text ? c.text : "Processing....");
    EXPECT_EQ(style(), c.style);
    EXPECT_EQ(probe::enabled(menu(kDviInput), 1), !c.rulesDrawn);
    EXPECT_FALSE(probe::enabled(menu(kDviPhase), 0));
    // A wait that ended leaves no time-out behind; one that did not, does.
    if (c.text) {
        ASSERT_TRUE(harness.functionKey(4));
    }
    seconds(120);
    if (c.text) {
        EXPECT_EQ(style(), 0);
    } else {
        EXPECT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AutoAdjustResults, testing::ValuesIn(kResultCases), CaseName());

TEST_F(AutoAdjust, TheDefaultAnswerCompletesInTheRequestsOwnReport) {
    start(0);
    EXPECT_EQ(dialog(), "Completed");
    EXPECT_EQ(style(), 2);
    ASSERT_TRUE(harness.functionKey(4));
    EXPECT_EQ(style(), 0);
}

TEST_F(AutoAdjust, AResultWhileNotWaitingShowsNothing) {
    ASSERT_TRUE(harness.console("answer QvifInputDvi -1000"));
    EXPECT_EQ(style(), 0);
    ASSERT_TRUE(harness.console("answer QvifInputDvi 0"));
    EXPECT_EQ(style(), 0);
}

// 120 seconds without a result: the time-out once; a result after it is
// still shown.
TEST_F(AutoAdjust, TimesOutAfter120Seconds) {
    answers(kNoEnd);
    start(2);
    seconds(119);
    EXPECT_EQ(dialog(), "Processing....");
    seconds(1);
    EXPECT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
    EXPECT_EQ(style(), 4);
    ASSERT_TRUE(harness.functionKey(4));
    seconds(200);
    EXPECT_EQ(style(), 0) << "shown once";
    ASSERT_TRUE(harness.console("answer QvifInputDvi 0"));
    EXPECT_EQ(dialog(), "Completed");
}

// The same on the frame's 30 ms ticks: a second is 33 or 34 of them.
TEST_F(AutoAdjust, TheTimeOutCountsOnTheAppTimer) {
    answers(kNoEnd);
    start(0);
    harness.tick(3950);
    EXPECT_EQ(dialog(), "Processing....");
    harness.tick(100);
    EXPECT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
}

TEST_F(AutoAdjust, ChoosingAutoAgainRestartsTheWait) {
    answers(kNoEnd);
    start(0);
    seconds(100);
    start(1);
    seconds(100);
    EXPECT_EQ(dialog(), "Processing....");
    seconds(20);
    ASSERT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
    ASSERT_TRUE(harness.functionKey(4));
    const std::vector<qv::SentRecord> sent = start(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifInputDvi>().autoAdjust.command, 3);
    seconds(119);
    EXPECT_EQ(dialog(), "Processing....");
    seconds(1);
    EXPECT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
}

// The result of the old channel is dropped once another is selected: the
// wait ends in the time-out.
TEST_F(AutoAdjust, AnotherChannelsSelectionEndsInTheTimeOut) {
    answers(0, 3);
    start(0);
    // Chosen as the toolkit would: the progress keeps the operator out.
    QvtkSubmenu& select = menu(kDviSelect);
    sentBy([&] {
        select.get(0)->setValue(kSdiIn1);
        select.valueChanged(0);
    });
    ASSERT_EQ(localIdOfIn(), kSdiIn1);
    harness.tick(3);
    EXPECT_EQ(harness.stored<QvifInputDvi>(0).autoAdjust.result, 0);
    EXPECT_EQ(dialog(), "Processing....");
    seconds(120);
    EXPECT_EQ(dialog(), "Time Out Error\n(ErrNo=-01200)");
}

// The engine refuses from its own state: a Digital input, and a second
// command while the first is still under way.
TEST_F(AutoAdjust, TheEngineRefusesADigitalInput) {
    storeQuietly(&QvifInputDvi::mode, 0);
    start(0);
    EXPECT_EQ(dialog(), "Invalid Mode\n(ErrNo=-01100)");
}

TEST_F(AutoAdjust, TheEngineRefusesASecondCommandWhileBusy) {
    answers(0, 5);
    start(0);
    start(1);
    EXPECT_EQ(dialog(), "Please wait for previous process\nto complete.\n(ErrNo=-00001)");
    harness.tick(5);
    EXPECT_EQ(dialog(), "Please wait for previous process\nto complete.\n(ErrNo=-00001)") << "no longer waiting";
}

TEST_F(AutoAdjust, TheAnswerOkClosesTheMessage) {
    answers(-1000);
    start(0);
    ASSERT_EQ(style(), 4);
    ASSERT_TRUE(harness.functionKey(4));
    EXPECT_EQ(style(), 0);
}

}  // namespace
