// Every menu position of every output page: the request it sends, byte for
// byte.
#include <functional>

#include "OutputFixture.h"

namespace {

using namespace output_test;

// One table row: `switcher`, `channel` and `report` fix the page and its starting values, and
// `request` holds the operation together with a lambda that builds the expected bytes. Since it is
// a lambda, the expected request is built only when the case runs.
struct OutputRequestCase {
    RequestCase request;
    Switcher switcher;
    // The constant selects the page, while the expected requests name the channel as a plain
    // number: 0 for kSdiOut1, 5 for kDviOut, 6 for kOutA1, 8 for kOutB1. Renumbering a constant
    // therefore makes its cases fail.
    int channel;
    void (*report)(QvifOutput&);  // what the shown report holds beyond reportOf
    bool confirm;                 // the list asks for F4 first
};

// Lets a failing case print its name instead of a dump of the struct's bytes.
void PrintTo(const OutputRequestCase& c, std::ostream* os) { *os << c.request.name; }

struct CaseNames {
    // The result becomes part of the test's name, so request names have to be unique within kCases
    // and limited to letters, digits and underscores.
    std::string operator()(const testing::TestParamInfo<OutputRequestCase>& c) const { return c.param.request.name; }
};

template <class Fill>
std::vector<uint8_t> output(int channel, Fill fill) {
    // Filling starts from requestOf(channel), the same record that stands alone as the expectation
    // for positions a page lacks. Fillers add to `mask` with |= so that the bits set by requestOf
    // survive.
    QvifOutput r = requestOf(channel);
    fill(r);
    return bytesOf(r);
}

const uint16_t O = QvifOutput::wireKind;
// The starting report for cases that need no change to what reportOf returns.
void asReported(QvifOutput&) {}

// Fields that a designated initialiser leaves out keep the Switcher defaults, so each constant
// differs from kPlain only in what it names.
const Switcher kPlain{};
const Switcher k3D{.mode3D = 1};
const Switcher kSdiBoardB{.slotB = kSdiOutBoard};
const Switcher kDaBoardA{.slotA = kDaOutBoard};
const Switcher kDaBoardA3D{.slotA = kDaOutBoard, .mode3D = 1};
const Switcher kAnalogBoardA{.slotA = kAnalogOutBoard};

// Turn counts steps from the reported item and stops at the end of the list: 20 steps from PGM end
// on the eleventh source, sent as 74. Sent values need not follow item order: one step from Full
// reaches Fullx90%, sent as 4, and two steps reach Fullx80%, sent as 3. In dviMask, 1 stands for
// the mode, 2 for the size, 4 for the scale and 8 for move detection. A mode change that makes
// size 5 unavailable therefore sends mask 3, with size 0, or size 1 in 3D mode, where the list has
// no Auto.
const OutputRequestCase kCases[] = {
    // SDI OUT1-5
    {{"SdiLimit", kOutput, 3, Action::Turn, 2,
      [] { return output(0, [](QvifOutput& r) { r.mask |= 1u << 4, r.sdiLimit = 2; }); }, O},
     kPlain, kSdiOut1, asReported, false},
    {{"OutputLacksPosition1", kOutput, 1, Action::Call, 0, [] { return bytesOf(requestOf(0)); }, O},
     kPlain, kSdiOut1, asReported, false},
    {{"SourcePvw", kAssign, 0, Action::Turn, 1,
      [] { return output(1, [](QvifOutput& r) { r.mask |= 1u << 1, r.assignSource = 65; }); }, O},
     kPlain, kSdiOut2, asReported, false},
    {{"SourceProcFg", kAssign, 0, Action::Turn, 20,
      [] { return output(1, [](QvifOutput& r) { r.mask |= 1u << 1, r.assignSource = 74; }); }, O},
     kPlain, kSdiOut2, asReported, false},
    {{"SourceOutsideTheListSendsZero", kAssign, 0, Action::SetAndCall, 30,
      [] { return output(0, [](QvifOutput& r) { r.mask |= 1u << 1; }); }, O},
     kPlain, kSdiOut1, asReported, false},
    {{"Mode2xHdIn3DMode", kAssign, 1, Action::Turn, 1,
      [] { return output(1, [](QvifOutput& r) { r.mask |= 1u << 2, r.assignMode = 2; }); }, O},
     k3D, kSdiOut2, asReported, false},
    {{"AssignLacksPosition2", kAssign, 2, Action::Call, 0, [] { return bytesOf(requestOf(1)); }, O},
     kPlain, kSdiOut2, asReported, false},
    // an SDI output board in slot B
    {{"ModeDownConvert", kAssign, 1, Action::Turn, 1,
      [] { return output(8, [](QvifOutput& r) { r.mask |= 1u << 2, r.assignMode = 1; }); }, O},
     kSdiBoardB, kOutB1, asReported, false},
    {{"DcScaleLetterBox", kThird, 0, Action::Turn, 2,
      [] { return output(8, [](QvifOutput& r) { r.downConverterMask = 1, r.dcScale = 2; }); }, O},
     kSdiBoardB, kOutB1, [](QvifOutput& r) { r.assignMode = 1; }, false},
    {{"DcDelay1F", kThird, 1, Action::Turn, 1,
      [] { return output(9, [](QvifOutput& r) { r.downConverterMask = 2, r.dcDelay = 1; }); }, O},
     kSdiBoardB, kOutB2, [](QvifOutput& r) { r.assignMode = 1; }, false},
    {{"DcSharp1SendsZero", kThird, 2, Action::Turn, -1,
      [] { return output(8, [](QvifOutput& r) { r.downConverterMask = 4; }); }, O},
     kSdiBoardB, kOutB1, [](QvifOutput& r) { r.assignMode = 1, r.dcSharp = 1; }, false},
    {{"DownConverterLacksPosition3", kThird, 3, Action::Call, 0, [] { return bytesOf(requestOf(8)); }, O},
     kSdiBoardB, kOutB1, asReported, false},
    // DVI OUT
    {{"MoveDetect5", kAssign, 1, Action::Turn, 2,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 8, r.moveDetect = 5; }); }, O},
     kPlain, kDviOut, asReported, false},
    {{"MoveDetectOutsideTheListSendsOne", kAssign, 1, Action::SetAndCall, 9,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 8, r.moveDetect = 1; }); }, O},
     kPlain, kDviOut, asReported, false},
    {{"DviOutHasNoMode", kThird, 0, Action::Call, 0, [] { return bytesOf(requestOf(5)); }, O},
     kPlain, kDviOut, asReported, false},
    {{"SizeUxga", kThird, 1, Action::Turn, 5,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 2, r.dviSize = 5; }); }, O},
     kPlain, kDviOut, asReported, true},
    {{"Size1080At50i", kThird, 1, Action::Turn, 12,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 2, r.dviSize = 12; }); }, O},
     kPlain, kDviOut, asReported, true},
    {{"ScaleFullx90SendsFour", kThird, 2, Action::Turn, 1,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 4, r.dviScale = 4; }); }, O},
     kPlain, kDviOut, asReported, false},
    {{"ScaleFullx80SendsThree", kThird, 2, Action::Turn, 2,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 4, r.dviScale = 3; }); }, O},
     kPlain, kDviOut, asReported, false},
    {{"ScaleFitV", kThird, 2, Action::Turn, -2,
      [] { return output(5, [](QvifOutput& r) { r.dviMask = 4, r.dviScale = 0; }); }, O},
     kPlain, kDviOut, asReported, false},
    // the DVI output of a D/A board: the mode takes an unavailable size along
    {{"AnalogFromUxgaTakesAuto", kThird, 0, Action::Turn, 1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 3, r.dviMode = 1, r.dviSize = 0; }); }, O},
     kDaBoardA, kOutA1, [](QvifOutput& r) { r.dviSize = 5; }, false},
    {{"AnalogFromUxgaIn3DModeTakesXga", kThird, 0, Action::Turn, 1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 3, r.dviMode = 1, r.dviSize = 1; }); }, O},
     kDaBoardA3D, kOutA1, [](QvifOutput& r) { r.dviSize = 5; }, false},
    {{"AnalogFromXgaSendsTheModeAlone", kThird, 0, Action::Turn, 1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 1, r.dviMode = 1; }); }, O},
     kDaBoardA, kOutA1, [](QvifOutput& r) { r.dviSize = 1; }, false},
    {{"DigitalFromSxgaSendsTheModeAlone", kThird, 0, Action::Turn, -1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 1; }); }, O},
     kDaBoardA, kOutA1, [](QvifOutput& r) { r.dviMode = 1, r.dviSize = 3; }, false},
    {{"DigitalFromAutoIn3DModeTakesXga", kThird, 0, Action::Turn, -1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 3, r.dviSize = 1; }); }, O},
     kDaBoardA3D, kOutA1, [](QvifOutput& r) { r.dviMode = 1; }, false},
    {{"ModeFromASizeBeyondTheTableTakesAuto", kThird, 0, Action::Turn, 1,
      [] { return output(6, [](QvifOutput& r) { r.dviMask = 3, r.dviMode = 1; }); }, O},
     kDaBoardA, kOutA1, [](QvifOutput& r) { r.dviSize = 200; }, false},
    // an analogue output
    {{"AnalogSource", kAssign, 0, Action::Turn, 3,
      [] { return output(7, [](QvifOutput& r) { r.mask |= 1u << 1, r.assignSource = 96; }); }, O},
     kAnalogBoardA, kOutA2, asReported, false},
    {{"AnalogAssignLacksPosition1", kAssign, 1, Action::Call, 0, [] { return bytesOf(requestOf(7)); }, O},
     kAnalogBoardA, kOutA2, asReported, false},
    {{"AnalogOutputLacksSdiLimit", kOutput, 3, Action::Call, 0, [] { return bytesOf(requestOf(7)); }, O},
     kAnalogBoardA, kOutA2, asReported, false},
};

class OutputRequests : public Output, public testing::WithParamInterface<OutputRequestCase> {};

TEST_P(OutputRequests, ChannelAndOneField) {
    const OutputRequestCase& c = GetParam();
    QvifOutput report = reportOf(c.channel);
    // The report is adjusted before the page is shown because the lists and the starting item of a
    // Turn come from it. DcSharp1SendsZero, for instance, needs dcSharp 1 so that one step back
    // gives 0.
    c.report(report);
    // A fatal assertion inside a helper leaves only that helper; the wrapper ends this test too,
    // so nothing acts on a page that failed to appear.
    ASSERT_NO_FATAL_FAILURE(showOutput(c.switcher, c.channel, report));
    QvtkPage& p = shown();
    // The answer to the confirmation belongs inside the recorded call, since a confirmed list
    // sends its request only at that point.
    const std::vector<qv::SentRecord> sent = sentBy([&] {
        act(p, c.request);
        if (c.confirm) probe::answerConfirmation(p, true);
    });
    expectSent(sent, c.request);
}

// Each row of kCases becomes a test of its own, so one failing position does not hide the others.
INSTANTIATE_TEST_SUITE_P(EveryPosition, OutputRequests, testing::ValuesIn(kCases), CaseNames());

// A list with confirmation sends nothing until F4, and nothing after F5.
TEST_F(Output, SizeWaitsForConfirmation) {
    // DVI OUT starts on "Auto", which the last check relies on: a refused choice has to bring that
    // text back.
    ASSERT_NO_FATAL_FAILURE(showOutput({}, kDviOut));
    QvtkPage& p = shown();
    // ASSERT_TRUE returns from the lambda alone, which is possible because the lambda returns
    // nothing.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(probe::change(p, menu(kThird), 1, 2)); }).empty());
    EXPECT_TRUE(sentBy([&] { probe::answerConfirmation(p, false); }).empty());
    EXPECT_EQ(probe::text(menu(kThird), 1), "Auto");
}

// Output changes leave when the callback returns and are never paired for
// 3D: one request for the selected output only.
TEST_F(Output, ChangesWaitForTheLoopAndAreNotPaired) {
    ASSERT_NO_FATAL_FAILURE(showOutput({.mode3D = 1}, kSdiOut2));
    // Showing the page may itself send requests; dropping them leaves only those caused by the
    // change.
    harness.clearRequests();
    ASSERT_TRUE(probe::change(shown(), menu(kOutput), 3, 1));
    // Nothing may have left yet. The flush below stands in for the return to the loop, after which
    // exactly one record is expected even though 3D mode is on.
    EXPECT_TRUE(harness.requests().empty());
    QvifConnection::instance().flush();
    const std::vector<QvifOutput> sent = harness.requestsOf<QvifOutput>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, kSdiOut2);
}

// The engine applies the change and its report comes back into the widget.
TEST_F(Output, TheEnginesReportIsShown) {
    ASSERT_NO_FATAL_FAILURE(showOutput({}, kSdiOut1));
    ASSERT_TRUE(probe::change(shown(), menu(kOutput), 3, 3));
    QvifConnection::instance().flush();
    // The engine has to work through the flushed request before its stored record can be compared.
    harness.settle();
    EXPECT_EQ(harness.stored<QvifOutput>(kSdiOut1).sdiLimit, 3);
    // The number after @ is the channel. Channel 0 is on show, so its value 99 appears as AUX4;
    // the later report for channel 1 carries 96 and must leave the shown text alone.
    engineSets("QvifOutput@0.assignSource", "99");
    EXPECT_EQ(probe::text(menu(kAssign), 0), "AUX4");
    engineSets("QvifOutput@1.assignSource", "96");
    EXPECT_EQ(probe::text(menu(kAssign), 0), "AUX4");
}

}  // namespace
