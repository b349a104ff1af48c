// Every menu position of the XPT and multi-view pages: the request it sends,
// byte for byte.
#include <cstring>

#include "MvFixture.h"

namespace {

using namespace mv_test;

// A request of one record kind: the mask word and what `fill` sets.
template <class Record>
std::vector<uint8_t> bytesWith(uint32_t mask, void (*fill)(Record&)) {
    // Fields that `fill` leaves alone keep the record's defaults, so a case with an empty `fill`
    // expects its mask bit and nothing else set. `fill` is a plain function pointer, so the
    // lambdas passed in must not capture.
    Record r;
    r.mask = mask;
    fill(r);
    return bytesOf(r);
}
// These wrappers fix the record type. A lambda converts to a function pointer only when the target
// type is known, so Record could not be deduced from the lambdas in the tables.
const auto xptBytes = [](uint32_t mask, void (*fill)(QvifXptAssign&)) { return bytesWith(mask, fill); };
const auto mvBytes = [](uint32_t mask, void (*fill)(QvifMultiView&)) { return bytesWith(mask, fill); };

// The kind is the last column of each case, and the test below picks the page and the report from
// it.
const uint16_t X = QvifXptAssign::wireKind;
const uint16_t M = QvifMultiView::wireKind;

// A turn counts steps from the reported item. From SDI IN1 at index 0, 13 steps reach "Black" (id
// 51) and 8 reach "DVI IN" (id 40). A turn of 40 stops at the last item, index 28, which is "None"
// (id 73). Buttons use mask bits 0 to 23, then shift is bit 24, shift lock 25 and timing 26. A
// call on a position that has no widget expects a default record.
const RequestCase kXptCases[] = {
    {"Xpt1Black", kXptAssign1, 0, Action::Turn, 13, [] { return xptBytes(1, [](QvifXptAssign& r) { r.xpt[0] = 51; }); },
     X},
    {"Xpt2DviIn", kXptAssign1, 1, Action::Turn, 8,
     [] { return xptBytes(1u << 1, [](QvifXptAssign& r) { r.xpt[1] = 40; }); }, X},
    {"Xpt21KeyOut", kXptAssign6, 0, Action::Turn, 27,
     [] { return xptBytes(1u << 20, [](QvifXptAssign& r) { r.xpt[20] = 66; }); }, X},
    {"Xpt24PastTheEndIsNoneNotLrmark", kXptAssign6, 3, Action::Turn, 40,
     [] { return xptBytes(1u << 23, [](QvifXptAssign& r) { r.xpt[23] = 73; }); }, X},
    {"Xpt10OutsideTheListSendsZero", kXptAssign1 + 2, 1, Action::SetAndCall, 40,
     [] { return xptBytes(1u << 9, [](QvifXptAssign&) {}); }, X},
    {"XptAssignLacksPosition4", kXptAssign1, 4, Action::Call, 0, [] { return bytesOf(QvifXptAssign{}); }, X},
    {"ShiftLeft", kXptSetting, 0, Action::Turn, 2,
     [] { return xptBytes(1u << 24, [](QvifXptAssign& r) { r.shift = 2; }); }, X},
    {"ShiftLock", kXptSetting, 1, Action::Turn, 1,
     [] { return xptBytes(1u << 25, [](QvifXptAssign& r) { r.shiftLock = 1; }); }, X},
    {"XptSettingLacksPosition2", kXptSetting, 2, Action::Call, 0, [] { return bytesOf(QvifXptAssign{}); }, X},
    {"TimingField1", kXptSwitch, 0, Action::Turn, 1,
     [] { return xptBytes(1u << 26, [](QvifXptAssign& r) { r.timing = 1; }); }, X},
    {"TimingField2", kXptSwitch, 0, Action::Turn, 2,
     [] { return xptBytes(1u << 26, [](QvifXptAssign& r) { r.timing = 2; }); }, X},
    {"XptSwitchLacksPosition1", kXptSwitch, 1, Action::Call, 0, [] { return bytesOf(QvifXptAssign{}); }, X},
};

// Split turns start from "9Split", value 5, so -1 gives 4 and 3 gives 8. In the luminance lists
// "Off" is last but has value 0, and the other items have their index plus one: one step down from
// "LUM75%" is "LUM50%", index 2, value 3. Marker works the same way, with 1 and 2 before "Off".
// The indexes outside the lists are the first ones past the end: 32 for a list of 32 signals, 21
// for the 21 marker sizes.
const RequestCase kMvCases[] = {
    {"Split6b", kSplit, 0, Action::Turn, -1, [] { return mvBytes(1u << 16, [](QvifMultiView& r) { r.split = 4; }); }, M},
    {"Split16", kSplit, 0, Action::Turn, 3, [] { return mvBytes(1u << 16, [](QvifMultiView& r) { r.split = 8; }); }, M},
    {"SplitLacksPosition1", kSplit, 1, Action::Call, 0, [] { return bytesOf(QvifMultiView{}); }, M},
    {"Pos1SdiIn2", kPattern1, 0, Action::Turn, 1,
     [] { return mvBytes(1u, [](QvifMultiView& r) { r.position[0] = 33; }); }, M},
    {"Pos7Clock", kPattern1 + 1, 2, Action::Turn, 31,
     [] { return mvBytes(1u << 6, [](QvifMultiView& r) { r.position[6] = 100; }); }, M},
    {"Pos16Pgm", kPattern4, 3, Action::Turn, 23,
     [] { return mvBytes(1u << 15, [](QvifMultiView& r) { r.position[15] = 64; }); }, M},
    {"Pos12OutsideTheListSendsZero", kPattern1 + 2, 3, Action::SetAndCall, 32,
     [] { return mvBytes(1u << 11, [](QvifMultiView&) {}); }, M},
    {"FrameLum50", kFrame, 0, Action::Turn, -1, [] { return mvBytes(1u << 17, [](QvifMultiView& r) { r.frame = 3; }); },
     M},
    {"CharacterOff", kFrame, 1, Action::Turn, 2, [] { return mvBytes(1u << 18, [](QvifMultiView&) {}); }, M},
    {"CharacterLum0", kFrame, 1, Action::Turn, -3,
     [] { return mvBytes(1u << 18, [](QvifMultiView& r) { r.character = 1; }); }, M},
    {"LabelOff", kFrame, 2, Action::Turn, -1, [] { return mvBytes(1u << 19, [](QvifMultiView&) {}); }, M},
    {"TallyOff", kFrame, 3, Action::Turn, 1, [] { return mvBytes(1u << 20, [](QvifMultiView&) {}); }, M},
    {"TallyRed", kFrame, 3, Action::Turn, -1, [] { return mvBytes(1u << 20, [](QvifMultiView& r) { r.tally = 1; }); },
     M},
    {"LevelMeter", kDisplay, 0, Action::Turn, 1,
     [] { return mvBytes(1u << 21, [](QvifMultiView& r) { r.levelMeter = 1; }); }, M},
    {"InputStatusOff", kDisplay, 1, Action::Turn, -1, [] { return mvBytes(1u << 22, [](QvifMultiView&) {}); }, M},
    {"Marker16To9", kDisplay, 2, Action::Turn, 1,
     [] { return mvBytes(1u << 23, [](QvifMultiView& r) { r.marker = 2; }); }, M},
    {"MarkerOffSendsZero", kDisplay, 2, Action::Turn, 2, [] { return mvBytes(1u << 23, [](QvifMultiView&) {}); }, M},
    {"MarkerSize100", kDisplay, 3, Action::Turn, 9,
     [] { return mvBytes(1u << 24, [](QvifMultiView& r) { r.markerSize = 100; }); }, M},
    {"MarkerSize80", kDisplay, 3, Action::Turn, -15,
     [] { return mvBytes(1u << 24, [](QvifMultiView& r) { r.markerSize = 80; }); }, M},
    {"MarkerSizeOutsideTheListSendsZero", kDisplay, 3, Action::SetAndCall, 21,
     [] { return mvBytes(1u << 24, [](QvifMultiView&) {}); }, M},
    {"Pgm3DPrllx", k3DMonitor, 0, Action::Turn, 5,
     [] { return mvBytes(1u << 25, [](QvifMultiView& r) { r.pgm3D = 5; }); }, M},
    {"Pvw3DGrid", k3DMonitor, 1, Action::Turn, 6,
     [] { return mvBytes(1u << 26, [](QvifMultiView& r) { r.pvw3D = 6; }); }, M},
    {"PvwOut3D", k3DMonitor, 2, Action::Turn, 1,
     [] { return mvBytes(1u << 27, [](QvifMultiView& r) { r.pvwOut3D = 1; }); }, M},
    {"Monitor3DLacksPosition3", k3DMonitor, 3, Action::Call, 0, [] { return bytesOf(QvifMultiView{}); }, M},
};

// Each case on the page of its record, after the engine's first report.
class Requests : public Mv, public testing::WithParamInterface<RequestCase> {};

// The report has to be delivered before the action, because the signal lists have no items until a
// record arrives and a change on an empty list sends nothing. Delivery stays outside sentBy, so
// that the capture surrounds the action alone.
TEST_P(Requests, OneFieldUnderItsBit) {
    const RequestCase& c = GetParam();
    QvtkPage& page = c.kind == X ? xpt() : multiView();
    if (c.kind == X)
        harness.deliver(xptReport());
    else
        harness.deliver(mvReport());
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(Xpt, Requests, testing::ValuesIn(kXptCases), CaseName());
INSTANTIATE_TEST_SUITE_P(MultiView, Requests, testing::ValuesIn(kMvCases), CaseName());

// In 3D mode the second input of a pair is not on offer: one step from
// SDI IN1 is SDI IN3.
TEST_F(Mv, In3DModeAPositionSkipsTheSecondInputOfAPair) {
    QvtkPage& page = multiView();
    // The mode must be known before the multi-view record is delivered, since the list is built
    // from it.
    harness.deliver(systemWith3D(1));
    harness.deliver(mvReport());
    // ASSERT_TRUE leaves only the lambda, not the test, so the size check that follows is what
    // guards sent[0]. SDI IN1 is id 32 and SDI IN2 is 33, so the expected 34 is SDI IN3.
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kPattern1), 0, 1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, mvBytes(1u, [](QvifMultiView& r) { r.position[0] = 34; }));
}

// The requests leave when the callback returns, and nothing else goes with
// them.
TEST_F(Mv, RequestsWaitForTheLoop) {
    QvtkPage& page = xpt();
    harness.deliver(xptReport());
    // Opening the page and delivering the report may leave requests behind. Clearing them here
    // makes the empty check below speak for the change alone.
    harness.clearRequests();
    ASSERT_TRUE(probe::change(page, menu(page, kXptSwitch), 0, 1));
    EXPECT_TRUE(harness.requests().empty());
    QvifConnection::instance().flush();
    EXPECT_EQ(harness.requests().size(), 1u);
}

// Element 4n + p of the record is at position p of the n-th signal menu,
// under the bit of the same number: one step from SDI IN1 on each list.
// The engine holds the report too, so its answers to each change keep it.
template <class Record>
void storeAndDeliver(qv::Harness& harness, const Record& report) {
    // The stored copy gets an empty mask while the delivered report keeps its own. The bytes are
    // copied raw, so the engine's buffer for this kind must hold at least sizeof(Record).
    Record stored = report;
    stored.mask = 0;
    std::memcpy(harness.engine().stored(Record::wireKind).data(), &stored, sizeof stored);
    harness.deliver(report);
}

TEST_F(Mv, EachSignalListSendsItsOwnElementUnderItsOwnBit) {
    QvtkPage& x = xpt();
    storeAndDeliver(harness, xptReport());
    // Element 13, for example, is position 1 of the fourth assign menu and must send mask 1 << 13
    // with xpt[13] = 33. Each element is changed once, so each starts from the SDI IN1 of the
    // stored report. With the engine's own start state, button 1 would start from "Black" instead.
    for (int e = 0; e < int(QvifXptAssign::kButtons); ++e) {
        const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(x, menu(x, kXptAssign1 + e / 4), e % 4, 1)); });
        ASSERT_EQ(sent.size(), 1u) << e;
        // A fresh record for each element leaves the other buttons at their defaults, so a request
        // that also carried their current signals would fail the byte comparison.
        QvifXptAssign want;
        want.mask = 1u << e;
        want.xpt[e] = kSdiIn1 + 1;
        EXPECT_EQ(sent[0].bytes, bytesOf(want)) << e;
    }
    QvtkPage& m = multiView();
    // The multi-view record has its own store in the engine and needs the same preparation. Its 16
    // elements use bits 0 to 15 of their own mask.
    storeAndDeliver(harness, mvReport());
    for (int e = 0; e < int(QvifMultiView::kPositions); ++e) {
        const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(m, menu(m, kPattern1 + e / 4), e % 4, 1)); });
        ASSERT_EQ(sent.size(), 1u) << e;
        QvifMultiView want;
        want.mask = 1u << e;
        want.position[e] = kSdiIn1 + 1;
        EXPECT_EQ(sent[0].bytes, bytesOf(want)) << e;
    }
}

}  // namespace
