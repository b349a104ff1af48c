// The Chroma Key page's operations: the wait for the engine's result behind
// the progress dialog, the time-out, and the joystick on the sample area,
// with the engine's keyer answering as it does for the operator.
#include "ChromaKeyer.h"
#include "KeyFixture.h"

namespace {

using namespace key_test;

constexpr char kProcessing[] = "Processing....";
constexpr char kTimeOut[] = "Time Out Error\n(ErrNo=-10001)";

// The code comes in already formatted, as a sign and five digits: -1 is "-00001". The text must
// match the dialog to the character, line breaks included.
std::string operationError(const char* code) {
    return std::string("Please wait for previous process\nto complete.\n(ErrNo=") + code + ")";
}

// Starts each test on an open chroma key page, with that key type active and no requests recorded.
class Chroma : public Key {
protected:
    void SetUp() override {
        Key::SetUp();
        // Set before the page opens, because with another key type the page samples and moves
        // nothing.
        engineShowsKeyType(QvifKey::kChroma);
        page = &chromaKeyPage();
        // Opening the page sends a request of its own for the cursor, which would otherwise be
        // counted in the tests.
        harness.clearRequests();
    }
    // Sets the result the engine will answer the next operations with, and after how many ticks.
    // It has to be called before the operation starts. A huge tick count serves as an answer that
    // never comes in time.
    void forceResult(int result, int ticks = 0) {
        ASSERT_TRUE(harness.console("cmdresult QvifChromaKey " + std::to_string(result) + " " + std::to_string(ticks)))
            << harness.consoleOutput();
    }
    void pressAutoCompute() {
        ASSERT_TRUE(probe::press(*page, menu(*page, kAutoCompute), 0));
        // The flush comes first so that a request still queued in the connection is out before the
        // harness settles.
        QvifConnection::instance().flush();
        harness.settle();
    }
    void press(int menuIndex, int pos) {
        ASSERT_TRUE(probe::press(*page, menu(*page, menuIndex), pos));
        QvifConnection::instance().flush();
        harness.settle();
    }
    std::string dialogText() const { return probe::dialogText(*page); }
    int dialogStyle() const { return probe::dialogStyle(*page); }

    // Null until SetUp has run. The fixture only borrows the page.
    QvtkPage* page = nullptr;
};

// ---- the wait for a result ----

enum class Start { AutoCompute, Sample };

struct ResultCase {
    const char* name;
    Start start;
    int result;
    // For an error this holds just the formatted code; the test builds the full message around it.
    const char* text;  // the dialog afterwards; empty: none
    // 5 is the progress dialog, 4 a message and 0 no dialog.
    int style;
};

// Only 1 completes an operation and each negative value is an error. 0 and 2 do neither, so the
// progress dialog stays. -32768 is the longest code and fills all five digits.
const ResultCase kResultCases[] = {
    {"AutoComputeCompleteCloses", Start::AutoCompute, 1, "", 0},
    {"AutoComputeBusyShowsTheError", Start::AutoCompute, -1, "-00001", 4},
    {"AutoComputeAnyNegativeShowsTheError", Start::AutoCompute, -123, "-00123", 4},
    {"AutoComputeZeroWaitsOn", Start::AutoCompute, 0, kProcessing, 5},
    {"AutoComputeTwoWaitsOn", Start::AutoCompute, 2, kProcessing, 5},
    {"SampleCompleteCloses", Start::Sample, 1, "", 0},
    {"SampleBusyShowsTheError", Start::Sample, -1, "-00001", 4},
    {"SampleLowestResult", Start::Sample, -32768, "-32768", 4},
    {"SampleZeroWaitsOn", Start::Sample, 0, kProcessing, 5},
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class OperationResults : public Chroma, public testing::WithParamInterface<ResultCase> {};

TEST_P(OperationResults, EndTheWaitOrNot) {
    const ResultCase& c = GetParam();
    // Forced first, because the engine may answer as soon as the operation starts.
    forceResult(c.result);
    if (c.start == Start::AutoCompute) {
        pressAutoCompute();
    } else {
        ASSERT_TRUE(harness.joystickButton());
    }
    const QvifChromaKey stored = harness.stored<QvifChromaKey>();
    // Auto compute is stored as command 1 and the joystick's sample as command 4. This and the
    // result show that the engine really took part before the dialog is judged.
    EXPECT_EQ(stored.operation.command, c.start == Start::AutoCompute ? 1 : 4);
    EXPECT_EQ(stored.operation.result, c.result);
    // Style 4 rows are expanded to the whole error message; the others already hold the complete
    // text.
    const std::string want = c.style == 4 ? operationError(c.text) : c.text;
    EXPECT_EQ(dialogText(), want);
    EXPECT_EQ(dialogStyle(), c.style);
}

INSTANTIATE_TEST_SUITE_P(Table, OperationResults, testing::ValuesIn(kResultCases), CaseName());

// A result that keeps the wait going is followed by the one that ends it.
TEST_F(Chroma, ALaterResultEndsTheWait) {
    // 0 does not end the wait, so the operation is still open when the later answer arrives.
    forceResult(0);
    pressAutoCompute();
    ASSERT_EQ(dialogText(), kProcessing);
    ASSERT_TRUE(harness.console("answer QvifChromaKey 1"));
    EXPECT_EQ(dialogStyle(), 0);
    // Idle again: a result without an operation waiting shows nothing.
    ASSERT_TRUE(harness.console("answer QvifChromaKey -1"));
    EXPECT_EQ(dialogStyle(), 0);
}

TEST_F(Chroma, NoAnswerFor300PeriodsIsATimeOut) {
    // The answer is put off so far that the time-out comes first.
    forceResult(1, 1000000);
    pressAutoCompute();
    // Stops one period short, so the next single period proves that the limit is exactly 300.
    timerPeriods(299);
    EXPECT_EQ(dialogText(), kProcessing);
    timerPeriods(1);
    EXPECT_EQ(dialogText(), kTimeOut);
    EXPECT_EQ(dialogStyle(), 4);
    // The time-out message must neither vanish nor change when the timer goes on running.
    timerPeriods(50);
    EXPECT_EQ(dialogText(), kTimeOut);
    // Still pending: the late result closes the message.
    ASSERT_TRUE(harness.console("answer QvifChromaKey 1"));
    EXPECT_EQ(dialogStyle(), 0);
}

TEST_F(Chroma, ALateErrorReplacesTheTimeOut) {
    forceResult(1, 1000000);
    // Uses the sample start, so the time-out is covered for both ways of starting a wait.
    ASSERT_TRUE(harness.joystickButton());
    timerPeriods(300);
    ASSERT_EQ(dialogText(), kTimeOut);
    ASSERT_TRUE(harness.console("answer QvifChromaKey -7"));
    EXPECT_EQ(dialogText(), operationError("-00007"));
}

// The frame's 30 ms ticks make the app's one-second periods.
TEST_F(Chroma, TheTimeOutCountsTheAppsTimer) {
    forceResult(1, 1000000);
    pressAutoCompute();
    // Stays 6 seconds short of the 300, and the step after it goes 6 seconds past, so the test
    // does not depend on where in a second the app's timer began.
    harness.tick(9800);  // 294 seconds
    EXPECT_EQ(dialogText(), kProcessing);
    harness.tick(400);   // 306 seconds
    EXPECT_EQ(dialogText(), kTimeOut);
}

// A start while another waits shows the dialog again and counts afresh.
TEST_F(Chroma, ASecondStartRearmsTheCount) {
    forceResult(0);
    pressAutoCompute();
    // 200 periods used up before the second start. If the count went on, it would run out 100
    // periods into the 299 that follow.
    timerPeriods(200);
    ASSERT_TRUE(harness.joystickButton());
    timerPeriods(299);
    EXPECT_EQ(dialogText(), kProcessing);
    timerPeriods(1);
    EXPECT_EQ(dialogText(), kTimeOut);
}

TEST_F(Chroma, ResetAndUndoNeverWait) {
    // With an error forced, any wait begun by these buttons would bring up a message at once.
    forceResult(-1);
    press(kAutoCompute, 3);
    EXPECT_EQ(dialogStyle(), 0);
    press(kSample, 3);
    EXPECT_EQ(dialogStyle(), 0);
    EXPECT_EQ(harness.stored<QvifChromaKey>().operation.command, 3);
    // Longer than the 300 periods of the time-out, so a wait started without a dialog would show
    // itself too.
    timerPeriods(400);
    EXPECT_EQ(dialogStyle(), 0);
}

TEST_F(Chroma, TheErrorIsAnsweredWithF4) {
    forceResult(-1);
    pressAutoCompute();
    ASSERT_EQ(dialogStyle(), 4);
    // F4 closes the message by itself, with no further result from the engine.
    ASSERT_TRUE(harness.functionKey(4));
    EXPECT_EQ(dialogStyle(), 0);
}

// Without a forced result the engine's keyer carries the operation out.
TEST_F(Chroma, TheKeyerAnswersAutoCompute) {
    pressAutoCompute();
    EXPECT_EQ(harness.stored<QvifChromaKey>().operation.result, 1);
    EXPECT_EQ(dialogStyle(), 0);
    qvengine::ChromaKeyer& keyer = harness.engine().chromaKeyer();
    const auto backing = keyer.backing();
    const auto frame = keyer.frameBacking();
    // Each of the three components may differ by 12 steps of 256, that is 3072, since the computed
    // backing only has to come close to the frame's.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(backing[i], frame[i], 12 << 8) << i;
}

// ---- the joystick on the sample area ----

enum class Stick { Move, Twist, Reset, ResetFromF1, TwistFromEncoder1, Opened, Closed };

struct AreaCase {
    const char* name;
    // The sample area before the move: place across and down, then width and height.
    uint16_t from[4];
    Stick stick;
    // Move uses both as dx and dy, a twist only a.
    int a, b;
    std::optional<std::array<uint16_t, 4>> sent;  // none: nothing sent
};

// Each value is held in 0 to 65535 on its own. A twist of -350 takes 300 by 400 to 0 by 50, so the
// shape may change at the limit. A reset sets both sizes to 1000 and leaves the place.
const AreaCase kAreaCases[] = {
    {"MoveGoesDownForAPositiveDy", {100, 200, 300, 400}, Stick::Move, 10, 20,
     std::array<uint16_t, 4>{110, 220, 300, 400}},
    {"MoveStopsAtZero", {100, 200, 300, 400}, Stick::Move, -200, -300, std::array<uint16_t, 4>{0, 0, 300, 400}},
    {"MoveStopsAt65535", {65530, 65000, 300, 400}, Stick::Move, 10, 1000,
     std::array<uint16_t, 4>{65535, 65535, 300, 400}},
    {"TwistGrows", {100, 200, 300, 400}, Stick::Twist, 5, 0, std::array<uint16_t, 4>{100, 200, 305, 405}},
    {"TwistShrinksToZeroAndNoFurther", {100, 200, 300, 400}, Stick::Twist, -350, 0,
     std::array<uint16_t, 4>{100, 200, 0, 50}},
    {"ResetKeepsThePlace", {100, 200, 300, 400}, Stick::Reset, 0, 0, std::array<uint16_t, 4>{100, 200, 1000, 1000}},
    {"ResetFromAnotherSource", {100, 200, 300, 400}, Stick::ResetFromF1, 0, 0, std::nullopt},
    {"EncoderOneIsNoTwist", {100, 200, 300, 400}, Stick::TwistFromEncoder1, 3, 0, std::nullopt},
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class SampleArea : public Chroma, public testing::WithParamInterface<AreaCase> {
protected:
    void steer(const AreaCase& c) {
        switch (c.stick) {
            case Stick::Move: ASSERT_TRUE(harness.joystickMove(c.a, c.b)); break;
            case Stick::Twist: ASSERT_TRUE(harness.joystickTwist(c.a)); break;
            case Stick::Reset: ASSERT_TRUE(harness.joystickReset()); break;
            case Stick::ResetFromF1:
                // The same kind of event as the joystick's reset but with source code 0, which the
                // page must ignore.
                harness.deliver(pageEvent(harness, kChromaKeyMenuId, QvifEvent::kReset, 0));
                break;
            case Stick::TwistFromEncoder1: ASSERT_TRUE(harness.encoder(1, c.a)); break;
            case Stick::Opened:
            case Stick::Closed: break;
        }
    }
};

TEST_P(SampleArea, FollowsTheJoystick) {
    const AreaCase& c = GetParam();
    // Puts the starting area into the engine, whose report is what the page moves from.
    engineSets("QvifChromaKey.sampleArea", std::to_string(c.from[0]) + " " + std::to_string(c.from[1]) + " " +
                                               std::to_string(c.from[2]) + " " + std::to_string(c.from[3]));
    // Drops what was sent so far, so that exactly the joystick's request is counted.
    harness.clearRequests();
    steer(c);
    const std::vector<QvifChromaKey> sent = harness.requestsOf<QvifChromaKey>();
    if (!c.sent) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifChromaKey want;
    // Bit 7 marks the sample area. The record always carries all four values, also when only the
    // place or only the size changed.
    want.mask = 1u << 7;
    std::copy(c.sent->begin(), c.sent->end(), want.sampleArea);
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(Table, SampleArea, testing::ValuesIn(kAreaCases), CaseName());

// The joystick button samples: the offsets back at zero, command 4, and the
// wait; the request leaves at once.
TEST_F(Chroma, TheButtonSamples) {
    // A result of 0 keeps the wait open, so the progress dialog can still be seen at the end.
    forceResult(0);
    ASSERT_TRUE(harness.joystickButton());
    const std::vector<qv::SentRecord>& sent = harness.requests();
    // Counts records of all types: the sample must go out as a single request.
    ASSERT_EQ(sent.size(), 1u);
    QvifChromaKey want;
    // Three mask bits together. Apart from the operation, the fields they mark stay at the zeros
    // of a new record, which is how the offsets are put back.
    want.mask = 0x70;
    want.operation.mask = CommandBlock::kCommand;
    want.operation.command = 4;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(dialogText(), kProcessing);
}

// The engine hears when the page opens and closes.
TEST_F(Chroma, TheCursorFollowsThePage) {
    // Going to another page closes this one, which must store 0 before the reopening stores 1.
    keyPage();
    EXPECT_EQ(harness.stored<QvifChromaKey>().cursor, 0);
    chromaKeyPage();
    EXPECT_EQ(harness.stored<QvifChromaKey>().cursor, 1);
    const std::vector<QvifChromaKey> sent = harness.requestsOf<QvifChromaKey>();
    ASSERT_FALSE(sent.empty());
    QvifChromaKey want;
    // Bit 8 marks the cursor, and the byte comparison proves that nothing else travels with it.
    want.mask = 1u << 8;
    want.cursor = 1;
    EXPECT_EQ(bytesOf(sent.back()), bytesOf(want));
}

// With another key type the page moves and samples nothing, but its close
// still takes the cursor away.
TEST_F(Chroma, OtherKeyTypesSendOnlyTheClose) {
    engineShowsKeyType(QvifKey::kLinear);
    // Leaves and opens the page again, so that it starts under the new key type. Clearing the
    // requests afterwards drops those of the change.
    keyPage();
    chromaKeyPage();
    harness.clearRequests();
    ASSERT_TRUE(harness.joystickMove(10, 10));
    ASSERT_TRUE(harness.joystickTwist(3));
    ASSERT_TRUE(harness.joystickReset());
    ASSERT_TRUE(harness.joystickButton());
    // Covers all four joystick actions at once, as none of them may send a chroma key request.
    EXPECT_TRUE(harness.requestsOf<QvifChromaKey>().empty());
    EXPECT_EQ(dialogStyle(), 0);
    keyPage();
    expectOnlyTheCursorOff(harness);
}

// The area moves from the last report; the widget of the page does not show it.
TEST_F(Chroma, MovesAddUpThroughTheReports) {
    // The second move has to start from the 100, 50 reported after the first. Starting from an old
    // area would end at 100, 50 again and not at 200, 100.
    ASSERT_TRUE(harness.joystickMove(100, 50));
    ASSERT_TRUE(harness.joystickMove(100, 50));
    const QvifChromaKey stored = harness.stored<QvifChromaKey>();
    EXPECT_EQ(stored.sampleArea[0], 200);
    EXPECT_EQ(stored.sampleArea[1], 100);
    // Moving leaves the width as it was.
    EXPECT_EQ(stored.sampleArea[2], 1000);
}

}  // namespace
