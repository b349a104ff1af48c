// Every menu position of both pages: the request it sends, byte for byte.
#include "KeyFixture.h"

namespace {

using namespace key_test;

// Record can't be deduced from the arguments and has to be named by the caller; Fill is deduced.
// Fields that fill leaves alone keep the record's initial values, so a comparison also catches
// fields sent by mistake.
template <class Record, class Fill>
std::vector<uint8_t> record(Fill fill) {
    Record r;
    fill(r);
    return bytesOf(r);
}
// This wrapper and the next spare the rows the template argument. They take plain function
// pointers, to which a lambda converts if it captures nothing.
std::vector<uint8_t> key(void (*fill)(QvifKey&)) { return record<QvifKey>(fill); }
std::vector<uint8_t> chroma(void (*fill)(QvifChromaKey&)) { return record<QvifChromaKey>(fill); }

// The wire kinds for the last column of the case tables. Most rows of the Key page expect K, but
// the two copy buttons expect B.
const uint16_t K = QvifKey::wireKind;
const uint16_t B = QvifBkgd::wireKind;
const uint16_t C = QvifChromaKey::wireKind;

// ---- the Key page ----

// A report under which every widget of the menu is enabled, with values the
// cases change from.
QvifKey shownKey(int menu) {
    // Lum is the key type that enables the Lum Key widget, which the LumKeyChromaOnIsValue1 row
    // turns.
    QvifKey r = keyWith(QvifKey::kLum);
    // The position menus and 3D Modify depend on the key pattern in use, so the group and pattern
    // are chosen to suit the menu under test. Other menus keep the pattern of the base record.
    if (menu == kWipePosition) r.keyPatternGroup = 0, r.keyPattern = 4;
    if (menu == kSqPosition) r.keyPatternGroup = 2, r.keyPattern = 4;
    if (menu == kFlyingKey) r.keyPatternGroup = 3, r.keyPattern = 7;
    if (menu == k3DModify) r.keyPatternGroup = 5, r.keyPattern = 0;
    // A type with a direction, so that the EdgeDirection row finds its widget enabled. It is also
    // the value that the EdgeType row counts from: 2 turned by 2 sends 4.
    r.edgeType = 2;
    // The manual mask enables the mask invert and the four mask edges together.
    r.maskMode = 1;
    r.clip = 500;
    r.fillMatte = {100, 200, 300};
    r.edgeColor = {3000, 0, 500};
    // The three positions differ from one another, so a request filled from the wrong one can't
    // match. They also give the turns something to count from: wipe x at 100 turned by 5 sends
    // 105, with y repeated as -200.
    r.wipePosition = {100, -200};
    r.sqPosition = {-300, 400};
    r.flyingPosition = {50, 60};
    r.flyingSize = 2000;
    // Both pairs are in order and far enough apart that a turn of 10 on edge 0, from -1000 to
    // -990, pushes no other edge.
    r.maskAdjust = {{-1000, 1000, -500, 500}};
    return r;
}

// Values are sent, not list positions, and the two can differ. The Pvw list begins with Auto, so
// one step gives Off with value 0 and two steps give On with value 1; a value outside the list
// falls back to 0. A position is sent as a pair under one mask bit, even if just one axis moved.
// The copy buttons send the key's position in a QvifBkgd record, where the wipe has bit 4 instead
// of 0x20. Calling a position without a widget gives a plain QvifKey with nothing marked as
// changed.
const RequestCase kKeyCases[] = {
    {"KeyType", kKey, 0, Action::Turn, 2, [] { return key([](QvifKey& r) { r.maskB = 1, r.keyType = 2; }); }, K},
    {"LumKeyChromaOnIsValue1", kKey, 1, Action::Turn, -1,
     [] { return key([](QvifKey& r) { r.maskB = 2, r.lumKeyChroma = 1; }); }, K},
    {"FillMatte", kKey, 2, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskB = 4, r.fill = 1; }); }, K},
    {"PvwOffIsValue0", kKey, 3, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskB = 8, r.pvw = 0; }); },
     K},
    {"PvwOnIsValue1", kKey, 3, Action::Turn, 2, [] { return key([](QvifKey& r) { r.maskB = 8, r.pvw = 1; }); }, K},
    {"PvwOutsideTheListSends0", kKey, 3, Action::SetAndCall, 7,
     [] { return key([](QvifKey& r) { r.maskB = 8, r.pvw = 0; }); }, K},
    {"Clip", kAdjust, 0, Action::Turn, 3, [] { return key([](QvifKey& r) { r.maskC = 1, r.clip = 503; }); }, K},
    {"Gain", kAdjust, 1, Action::Turn, -10, [] { return key([](QvifKey& r) { r.maskC = 2, r.gain = 990; }); }, K},
    {"Density", kAdjust, 2, Action::Turn, -1,
     [] { return key([](QvifKey& r) { r.maskC = 4, r.density = 999; }); }, K},
    {"Invert", kAdjust, 3, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskC = 8, r.invert = 1; }); }, K},
    {"FillMatteHue", kFillMatte, 0, Action::Turn, 5,
     [] { return key([](QvifKey& r) { r.maskA = 1, r.fillMatte = {105, 200, 300}; }); }, K},
    {"FillMatteLum", kFillMatte, 2, Action::Turn, -1,
     [] { return key([](QvifKey& r) { r.maskA = 1, r.fillMatte = {100, 200, 299}; }); }, K},
    {"EdgeType", kEdge1, 0, Action::Turn, 2, [] { return key([](QvifKey& r) { r.maskD = 1, r.edgeType = 4; }); },
     K},
    {"EdgeWidth", kEdge1, 1, Action::Turn, 2, [] { return key([](QvifKey& r) { r.maskD = 2, r.edgeWidth = 4; }); },
     K},
    {"EdgeDirection", kEdge1, 2, Action::Turn, 3,
     [] { return key([](QvifKey& r) { r.maskD = 4, r.edgeDirection = 3; }); }, K},
    {"EdgeDensity", kEdge1, 3, Action::Turn, -2,
     [] { return key([](QvifKey& r) { r.maskD = 8, r.edgeDensity = 1; }); }, K},
    {"EdgeFill", kEdge2, 0, Action::Turn, 6, [] { return key([](QvifKey& r) { r.maskD = 0x10, r.edgeFill = 6; }); },
     K},
    {"Edge2LacksPosition1", kEdge2, 1, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
    {"EdgeColorSat", kEdgeColor, 1, Action::Turn, 4,
     [] { return key([](QvifKey& r) { r.maskA = 2, r.edgeColor = {3000, 4, 500}; }); }, K},
    {"KeyoutPattern", kTransition, 0, Action::Turn, 1,
     [] { return key([](QvifKey& r) { r.maskA = 0x10, r.keyoutPattern = 1; }); }, K},
    {"TransitionLacksPosition3", kTransition, 3, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
    {"WipeX", kWipePosition, 0, Action::Turn, 5,
     [] { return key([](QvifKey& r) { r.maskA = 0x20, r.wipePosition = {105, -200}; }); }, K},
    {"WipeY", kWipePosition, 1, Action::Turn, -5,
     [] { return key([](QvifKey& r) { r.maskA = 0x20, r.wipePosition = {100, -205}; }); }, K},
    {"WipeLacksPosition2", kWipePosition, 2, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
    {"WipeCopyToBkgd", kWipePosition, 3, Action::Press, 0,
     [] { return record<QvifBkgd>([](QvifBkgd& r) { r.maskA = 4, r.wipePosition = {100, -200}; }); }, B},
    {"SqX", kSqPosition, 0, Action::Turn, 1,
     [] { return key([](QvifKey& r) { r.maskA = 0x40, r.sqPosition = {-299, 400}; }); }, K},
    {"SqY", kSqPosition, 1, Action::Turn, 2,
     [] { return key([](QvifKey& r) { r.maskA = 0x40, r.sqPosition = {-300, 402}; }); }, K},
    {"SqCopyToBkgd", kSqPosition, 3, Action::Press, 0,
     [] { return record<QvifBkgd>([](QvifBkgd& r) { r.maskA = 8, r.sqPosition = {-300, 400}; }); }, B},
    {"FlyingX", kFlyingKey, 0, Action::Turn, -10,
     [] { return key([](QvifKey& r) { r.maskA = 0x80, r.flyingPosition = {40, 60}; }); }, K},
    {"FlyingY", kFlyingKey, 1, Action::Turn, 1,
     [] { return key([](QvifKey& r) { r.maskA = 0x80, r.flyingPosition = {50, 61}; }); }, K},
    {"FlyingSize", kFlyingKey, 2, Action::Turn, 3,
     [] { return key([](QvifKey& r) { r.maskA = 0x100, r.flyingSize = 2003; }); }, K},
    {"FlyingLacksPosition3", kFlyingKey, 3, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
    {"Light", k3DModify, 0, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskF = 1, r.light3D = 1; }); }, K},
    {"Size3D", k3DModify, 1, Action::Turn, -10, [] { return key([](QvifKey& r) { r.maskF = 2, r.size3D = 990; }); },
     K},
    {"Radius", k3DModify, 2, Action::Turn, 3, [] { return key([](QvifKey& r) { r.maskF = 4, r.radius3D = 503; }); },
     K},
    {"Angle", k3DModify, 3, Action::Turn, -4, [] { return key([](QvifKey& r) { r.maskF = 8, r.angle3D = -4; }); },
     K},
    {"MaskMode", kMask, 0, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskE = 1, r.maskMode = 2; }); }, K},
    {"MaskInvert", kMask, 1, Action::Turn, 1, [] { return key([](QvifKey& r) { r.maskE = 2, r.maskInvert = 1; }); },
     K},
    {"MaskLacksPosition2", kMask, 2, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
    {"MaskAdjustEdge0", kMaskAdjust, 0, Action::Turn, 10,
     [] { return key([](QvifKey& r) { r.maskA = 4, r.maskAdjust = {{-990, 1000, -500, 500}}; }); }, K},
    {"PriorityLacksPosition3", kPriority, 3, Action::Call, 0, [] { return bytesOf(QvifKey{}); }, K},
};

class KeyRequests : public Key, public testing::WithParamInterface<RequestCase> {};

TEST_P(KeyRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    QvtkPage& page = keyPage();
    // The report depends on the row's menu, because no single key pattern would suit all the
    // position menus. It comes after the page is opened and before the action, so the turn starts
    // from its values.
    harness.deliver(shownKey(c.menu));
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, KeyRequests, testing::ValuesIn(kKeyCases), CaseName());

// ---- the Chroma Key page ----

void fineTuningZero(QvifChromaKey& r) {
    // Adds the bits of spill, trans and detail (0x10, 0x20 and 0x40) to those already set. The
    // mode rows assign mask = 8 first and end up with 0x78; with a plain assignment here the mode
    // bit would be lost.
    r.mask |= 0x70;
    r.spill = r.trans = r.detail = 0;
}
void command(QvifChromaKey& r, uint16_t code) {
    // The operation block has a mask of its own, so a command alone leaves the record's main mask
    // clear, as in the Undo row.
    r.operation.mask = CommandBlock::kCommand;
    r.operation.command = code;
}

// The three buttons send commands: 1 for auto compute, 2 for reset and 3 for undo. The first two
// also zero the fine tuning offsets, undo does not. One step of phase counts 5, so -1 takes it
// from 10 to 5. The mode starts at 12: one step up reaches 13, Fine Tuning, which sends the mode
// alone, while two steps down reach 10 and zero the offsets too. A mode outside the list is sent
// as 0, and that also zeroes them.
const RequestCase kChromaKeyCases[] = {
    {"AutoCompute", kAutoCompute, 0, Action::Press, 0,
     [] { return chroma([](QvifChromaKey& r) { fineTuningZero(r), command(r, 1); }); }, C},
    {"Reset", kAutoCompute, 3, Action::Press, 0,
     [] { return chroma([](QvifChromaKey& r) { fineTuningZero(r), command(r, 2); }); }, C},
    {"AutoComputeLacksPosition1", kAutoCompute, 1, Action::Call, 0, [] { return bytesOf(QvifChromaKey{}); }, C},
    {"Narrow", kChromaAdjust, 0, Action::Turn, 3, [] { return chroma([](QvifChromaKey& r) { r.mask = 1, r.narrow = 3; }); },
     C},
    {"PhaseStepsBy5", kChromaAdjust, 1, Action::Turn, -1,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 2, r.phase = 5; }); }, C},
    {"AdjustLacksPosition2", kChromaAdjust, 2, Action::Call, 0, [] { return bytesOf(QvifChromaKey{}); }, C},
    {"View", kSample, 0, Action::Turn, 2, [] { return chroma([](QvifChromaKey& r) { r.mask = 4, r.view = 2; }); }, C},
    {"ModeFineTuningSendsOnlyTheMode", kSample, 1, Action::Turn, 1,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 8, r.sampleMode = 13; }); }, C},
    {"OtherModesZeroTheOffsets", kSample, 1, Action::Turn, -2,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 8, r.sampleMode = 10, fineTuningZero(r); }); }, C},
    {"ModeOutsideTheListSendsSelectBgColor", kSample, 1, Action::SetAndCall, 40,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 8, r.sampleMode = 0, fineTuningZero(r); }); }, C},
    {"Undo", kSample, 3, Action::Press, 0, [] { return chroma([](QvifChromaKey& r) { command(r, 3); }); }, C},
    {"SampleLacksPosition2", kSample, 2, Action::Call, 0, [] { return bytesOf(QvifChromaKey{}); }, C},
    {"Spill", kFineTuning, 0, Action::Turn, -7,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 0x10, r.spill = 93; }); }, C},
    {"Trans", kFineTuning, 1, Action::Turn, 2, [] { return chroma([](QvifChromaKey& r) { r.mask = 0x20, r.trans = -198; }); },
     C},
    {"Detail", kFineTuning, 2, Action::Turn, 1,
     [] { return chroma([](QvifChromaKey& r) { r.mask = 0x40, r.detail = 1; }); }, C},
    {"FineTuningLacksPosition3", kFineTuning, 3, Action::Call, 0, [] { return bytesOf(QvifChromaKey{}); }, C},
};

class ChromaKeyRequests : public Key, public testing::WithParamInterface<RequestCase> {};

TEST_P(ChromaKeyRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    // Needed before any action, since the page's widgets are disabled for other key types.
    engineShowsKeyType(QvifKey::kChroma);
    QvtkPage& page = chromaKeyPage();
    // "Restore Detail" for the mode cases, "Fine Tuning" for the offsets.
    QvifChromaKey shown = chromaKeyWith(c.menu == kSample ? 12 : 13);
    // Not zero, so that a turn of -1 has room to go down by a whole step of 5.
    shown.phase = 10;
    // Spill and trans are given values other than zero, so a request that merely repeated the
    // shown offsets would fail the rows that expect zeros. They are also the starting points of
    // the turns: 100 - 7 gives 93, and -200 + 2 gives -198.
    shown.spill = 100;
    shown.trans = -200;
    harness.deliver(shown);
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, ChromaKeyRequests, testing::ValuesIn(kChromaKeyCases), CaseName());

// The requests of the menus leave when the callback returns, not before.
TEST_F(Key, MenuRequestsWaitForTheLoop) {
    QvtkPage& page = keyPage();
    harness.deliver(shownKey(kAdjust));
    // Clears what opening the page and the report may have sent, so the empty list below speaks
    // for the change alone.
    harness.clearRequests();
    ASSERT_TRUE(probe::change(page, menu(page, kAdjust), 2, -1));
    EXPECT_TRUE(harness.requests().empty());
    // Stands in for the loop, which would flush once the callback has returned. Checking the list
    // before and after shows that the change was queued and not dropped.
    QvifConnection::instance().flush();
    EXPECT_EQ(harness.requestsOf<QvifKey>().size(), 1u);
}

// The engine applies the change and its report comes back into the widget;
// the request's own priorities (0, 1, 2) under a clear bit change nothing.
TEST_F(Key, TheEnginesReportIsShown) {
    QvtkPage& page = keyPage();
    // An order other than 0, 1, 2, so that it would be visible if the engine took over the
    // priorities of a request whose priority bit is clear.
    engineSets("QvifKey.priority", "2 0 1");
    engineSets("QvifKey.flyingSize", "1500");
    // Group 3 with pattern 7 is the pair that shownKey() uses for the Flying Key menu; it enables
    // the size widget turned below.
    engineSets("QvifKey.keyPatternGroup", "3");
    engineSets("QvifKey.keyPattern", "7");
    // ASSERT_TRUE returns from the function it stands in, so it ends the lambda and not the test.
    // The checks after it still run if the change is refused.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kFlyingKey), 2, -5)); });
    // Read from the engine's own record: 1500 - 5 gives 1495, which shows that the request was
    // applied there and not just shown in the widget.
    EXPECT_EQ(harness.stored<QvifKey>().flyingSize, 1495);
    EXPECT_EQ(harness.stored<QvifKey>().priority[0], 2);
    // The size is shown in tenths, so 1495 reads 149.5.
    EXPECT_EQ(probe::text(menu(page, kFlyingKey), 2), "149.5");
    // The first place holds 2, which the menu shows as PinP2; had the request's 0 been applied, it
    // would read Key.
    EXPECT_EQ(probe::text(menu(page, kPriority), 0), "PinP2");
}

}  // namespace
