// Every menu position of every input page: the request it sends, byte for
// byte, with the input's record channel.
#include "InputFixture.h"

namespace {

using namespace input_test;

// The page shown and the one request an action on it sends.
struct PageRequest {
    // Slot boards handed to board(0, ...) and board(1, ...) before the input is selected, so a
    // slot input such as IN-A1 or IN-B2 gets the page of its board.
    int boardA, boardB;
    // The menu's input number, not the channel in the record. kVideoChannel and kDviChannel
    // translate it: kSdiIn3 becomes video channel 2, and kInB1 becomes DVI channel 3.
    int channel;
    RequestCase request;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on a
// failure. Without it, the report would be a byte dump of the struct.
void PrintTo(const PageRequest& c, std::ostream* os) { *os << c.request.name; }

// Makes the last part of the test name. GoogleTest accepts letters, digits and underscores there
// and wants no duplicates within one instantiation; "YGain" may appear in two tables because each
// table is instantiated under its own prefix.
struct RequestName {
    std::string operator()(const testing::TestParamInfo<PageRequest>& c) const { return c.param.request.name; }
};

// One fixture runs all five tables. A row holds everything that differs between cases, so a new
// menu position needs a new row and no new test body.
class PageRequests : public InputApp, public testing::WithParamInterface<PageRequest> {
protected:
    // Brings the input into a state where the tested positions can be operated. Boards and system
    // setting come first, then the input is shown, and last the engine changes that input's
    // record. The values set here are also the starting points for the turns in the tables.
    void showEverythingEnabled(const PageRequest& c) {
        board(0, c.boardA);
        board(1, c.boardB);
        systemSets("phaseSystem", 1);
        showInput(c.channel);
        // Both conditions count: the input must have a DVI channel and the row must expect a DVI
        // record. Any other row goes on to the video settings below.
        if (kDviChannel[c.channel] != kNoInput && c.request.kind == D) {
            const std::string r = "QvifInputDvi@" + std::to_string(kDviChannel[c.channel]) + ".";
            engineSets(r + "mode", "1");
            engineSets(r + "nameType", "1");
            return;
        }
        // Scale 1 is needed for the edge crop, videoProcess 1 for the gain, pedestal and hue
        // positions, and nameType 1 opens the name. The rows build on these values: turning the
        // scale by 1 sends 2, and turning the name type by -1 sends 0.
        const std::string r = "QvifInputVideo@" + std::to_string(kVideoChannel[c.channel]) + ".";
        engineSets(r + "ucScale", "1");
        engineSets(r + "videoProcess", "1");
        engineSets(r + "nameType", "1");
    }
};

TEST_P(PageRequests, OneFieldForTheSelectedInput) {
    const PageRequest& c = GetParam();
    showEverythingEnabled(c);
    // The page is fetched after the setup, because the boards and the selected input decide which
    // page is shown.
    QvtkPage& page = shown();
    expectSent(sentBy([&] { act(page, c.request); }), c.request);
}

// Expected bytes of a video request: the fill marks the changed setting in a mask and writes its
// value. Rows that expect the value 0 set just the mask bit. They use |= on mask, which keeps any
// bits request() has put there, but assign processMask, upConverterMask and compositeMask
// outright.
template <class Fill>
std::vector<uint8_t> onVideo(int channel, Fill fill) {
    return request<QvifInputVideo>(channel, fill);
}
// The same for the DVI record. The channel counts in that record's own numbering, so IN-B1 is 3
// here although it is 10 as a video input.
template <class Fill>
std::vector<uint8_t> onDvi(int channel, Fill fill) {
    return request<QvifInputDvi>(channel, fill);
}

using V_ = QvifInputVideo;
using D_ = QvifInputDvi;

// SDI IN3 (video channel 2) on the SDI IN1-4 page.
const PageRequest kSdiIn1to4Cases[] = {
    {0, 0, kSdiIn3, {"FsOff", kFs, 0, Action::SetAndCall, 0, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 2; }); }, V}},
    {0, 0, kSdiIn3, {"FsOn", kFs, 0, Action::SetAndCall, 1, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 2, r.fs = 1; }); }, V}},
    {0, 0, kSdiIn3, {"FsModeDotByDot", kFs, 1, Action::Turn, 1, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 3, r.fsMode = 1; }); }, V}},
    {0, 0, kSdiIn3, {"FsModeOutsideTheListSendsNormal", kFs, 1, Action::SetAndCall, 7, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 3; }); }, V}},
    {0, 0, kSdiIn3, {"FsHasNoDelayForSdiIn3", kFs, 2, Action::Call, 0, [] { return askFor<V_>(2); }, V}},
    {0, 0, kSdiIn3, {"FsLacksPosition3", kFs, 3, Action::Call, 0, [] { return askFor<V_>(2); }, V}},
    {0, 0, kSdiIn3, {"FreezeField", kFreeze, 0, Action::Turn, 1, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 6, r.freezeSelect = 1; }); }, V}},
    {0, 0, kSdiIn3, {"Freeze", kFreeze, 1, Action::Press, 0, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 7, r.freeze = 1; }); }, V}},
    {0, 0, kSdiIn3, {"FreezeLacksPosition2", kFreeze, 2, Action::Call, 0, [] { return askFor<V_>(2); }, V}},
    {0, 0, kSdiIn3, {"NameTypeDefault", kName, 0, Action::Turn, -1, [] { return onVideo(2, [](V_& r) { r.mask |= 1u << 8; }); }, V}},
    {0, 0, kSdiIn3, {"VideoProcessOff", kUc1, 0, Action::Turn, -1, [] { return onVideo(2, [](V_& r) { r.processMask = 1; }); }, V}},
    {0, 0, kSdiIn3, {"YGain", kUc1, 1, Action::Turn, 5, [] { return onVideo(2, [](V_& r) { r.processMask = 2, r.yGain = 1005; }); }, V}},
    {0, 0, kSdiIn3, {"Ped", kUc1, 2, Action::Turn, -3, [] { return onVideo(2, [](V_& r) { r.processMask = 4, r.ped = -3; }); }, V}},
    {0, 0, kSdiIn3, {"VideoProcess1LacksPosition3", kUc1, 3, Action::Call, 0, [] { return askFor<V_>(2); }, V}},
    {0, 0, kSdiIn3, {"CGain", kUc2, 1, Action::Turn, -10, [] { return onVideo(2, [](V_& r) { r.processMask = 8, r.cGain = 990; }); }, V}},
    {0, 0, kSdiIn3, {"HueWrapsBelowZero", kUc2, 2, Action::Turn, -1, [] { return onVideo(2, [](V_& r) { r.processMask = 0x10, r.hue = 3599; }); }, V}},
    {0, 0, kSdiIn3, {"VideoProcess2LacksPosition0", kUc2, 0, Action::Call, 0, [] { return askFor<V_>(2); }, V}},
};

// SDI IN7 (video channel 6) on the SDI IN5-8 page.
const PageRequest kSdiIn5to8Cases[] = {
    {0, 0, kSdiIn7, {"FsDelay", kFs, 2, Action::Turn, 2, [] { return onVideo(6, [](V_& r) { r.mask |= 1u << 4, r.fsDelay = 2; }); }, V}},
    {0, 0, kSdiIn7, {"FsModeUpConvert", kFs, 1, Action::Turn, -1, [] { return onVideo(6, [](V_& r) { r.mask |= 1u << 3, r.fsMode = 2; }); }, V}},
    {0, 0, kSdiIn7, {"ScaleLetterBox", kUc1, 0, Action::Turn, 1, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 1, r.ucScale = 2; }); }, V}},
    {0, 0, kSdiIn7, {"MoveDetect4", kUc1, 1, Action::Turn, 1, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 2, r.ucMoveDetect = 4; }); }, V}},
    {0, 0, kSdiIn7, {"MoveDetectOutsideTheListSends1", kUc1, 1, Action::SetAndCall, 9, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 2, r.ucMoveDetect = 1; }); }, V}},
    {0, 0, kSdiIn7, {"Sharp1", kUc1, 2, Action::Turn, -2, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 4, r.ucSharp = 1; }); }, V}},
    {0, 0, kSdiIn7, {"Size", kUc1, 3, Action::Turn, 4, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 8, r.ucSize = 104; }); }, V}},
    {0, 0, kSdiIn7, {"EdgeCropLeft", kUc2, 0, Action::Turn, 2, [] { return onVideo(6, [](V_& r) { r.upConverterMask = 0x10, r.edgeCropPos = 2; }); }, V}},
    {0, 0, kSdiIn7, {"NoLimiterOnThisPage", kUc2, 2, Action::Call, 0, [] { return askFor<V_>(6); }, V}},
    {0, 0, kSdiIn7, {"YGain", kOwn, 1, Action::Turn, -1000, [] { return onVideo(6, [](V_& r) { r.processMask = 2; }); }, V}},
    {0, 0, kSdiIn7, {"Hue", kOwn2, 2, Action::Turn, 3, [] { return onVideo(6, [](V_& r) { r.processMask = 0x10, r.hue = 3; }); }, V}},
};

// IN-A1 (video channel 8) with an SDI-IN board: the limiter is there.
const PageRequest kSlotSdiCases[] = {
    {kSdiInBoard, 0, kInA1, {"Limiter100", kUc2, 2, Action::Turn, 3, [] { return onVideo(8, [](V_& r) { r.upConverterMask = 0x20, r.limiter = 3; }); }, V}},
    {kSdiInBoard, 0, kInA1, {"FsModeNormalFromAuto", kFs, 1, Action::Turn, -3, [] { return onVideo(8, [](V_& r) { r.mask |= 1u << 3; }); }, V}},
    {kSdiInBoard, 0, kInA1, {"Freeze", kFreeze, 1, Action::Turn, 1, [] { return onVideo(8, [](V_& r) { r.mask |= 1u << 7, r.freeze = 1; }); }, V}},
};

// IN-B2 (video channel 11) with an analogue board; IN-A2 (9) with a
// composite board.
const PageRequest kBoardCases[] = {
    {0, kAnalogBoard, kInB2, {"AnalogueGain", kOwn, 0, Action::Turn, -30, [] { return onVideo(11, [](V_& r) { r.mask |= 1u << 5, r.gain = -30; }); }, V}},
    {0, kAnalogBoard, kInB2, {"AnalogueGainLacksPosition1", kOwn, 1, Action::Call, 0, [] { return askFor<V_>(11); }, V}},
    {0, kAnalogBoard, kInB2, {"AnalogueLimiter", kUc2, 2, Action::Turn, 1, [] { return onVideo(11, [](V_& r) { r.upConverterMask = 0x20, r.limiter = 1; }); }, V}},
    {kCompositeBoard, 0, kInA2, {"CompositeGain", kOwn, 0, Action::Turn, 5, [] { return onVideo(9, [](V_& r) { r.mask |= 1u << 5, r.gain = 5; }); }, V}},
    {kCompositeBoard, 0, kInA2, {"CompositeChroma", kOwn, 1, Action::Turn, -8, [] { return onVideo(9, [](V_& r) { r.compositeMask = 1, r.compositeChroma = -8; }); }, V}},
    {kCompositeBoard, 0, kInA2, {"CompositePed", kOwn, 2, Action::Turn, 100, [] { return onVideo(9, [](V_& r) { r.compositeMask = 2, r.compositePed = 100; }); }, V}},
    {kCompositeBoard, 0, kInA2, {"CompositeHue", kOwn, 3, Action::Turn, -31, [] { return onVideo(9, [](V_& r) { r.compositeMask = 4, r.compositeHue = -30; }); }, V}},
};

// IN-B1 (DVI channel 3) with a DVI-IN board.
const PageRequest kDviCases[] = {
    {0, kDviBoard, kInB1, {"DviFreezeField", kDviFreeze, 0, Action::Turn, 1, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 2, r.freezeSelect = 1; }); }, D}},
    {0, kDviBoard, kInB1, {"DviFreeze", kDviFreeze, 1, Action::Turn, 1, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 3, r.freeze = 1; }); }, D}},
    {0, kDviBoard, kInB1, {"DviNameTypeDefault", kDviName, 0, Action::Turn, -1, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 4; }); }, D}},
    {0, kDviBoard, kInB1, {"DviModeDigital", kDviInput, 0, Action::Turn, -1, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 6; }); }, D}},
    {0, kDviBoard, kInB1, {"DviScaleFitV", kDviInput, 1, Action::Turn, -2, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 7; }); }, D}},
    {0, kDviBoard, kInB1, {"DviInputLacksPosition2", kDviInput, 2, Action::Call, 0, [] { return askFor<D_>(3); }, D}},
    {0, kDviBoard, kInB1, {"ChkPhs", kDviPhase, 0, Action::Turn, -20, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 13, r.phase = -16; }); }, D}},
    {0, kDviBoard, kInB1, {"HPos", kDviPhase, 1, Action::Turn, 7, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 14, r.hPosition = 7; }); }, D}},
    {0, kDviBoard, kInB1, {"VPos", kDviPhase, 2, Action::Turn, -7, [] { return onDvi(3, [](D_& r) { r.mask |= 1u << 15, r.vPosition = -7; }); }, D}},
    {0, kDviBoard, kInB1, {"DviPhaseLacksPosition3", kDviPhase, 3, Action::Call, 0, [] { return askFor<D_>(3); }, D}},
    {0, kDviBoard, kInB1, {"StatusSendsNothing", kDviStatus, 0, Action::Call, 0, nullptr, D}},
    {0, kNoBoard, kDviIn, {"DviInScale", kDviInput, 1, Action::Turn, -1, [] { return onDvi(0, [](D_& r) { r.mask |= 1u << 7, r.scale = 1; }); }, D}},
};

// Gains start at 1000, so turning Y by 5 sends 1005 and C by -10 sends 990. Hue starts at 0 and is
// cyclic: one step down gives 3599. Calling a position that the page lacks must change nothing, so
// those rows expect the plain request for the channel's record. This page has no up-converters,
// hence kUc1 and kUc2 address its video processing menus.
INSTANTIATE_TEST_SUITE_P(SdiIn1to4, PageRequests, testing::ValuesIn(kSdiIn1to4Cases), RequestName());
// The turns count from the reported values: FS mode from 3 (Auto) by -1 to 2, move detect from 3
// by 1 to 4, size from 100 by 4 to 104. A Y gain turned by -1000 arrives at 0, so its row sets
// nothing but the mask.
INSTANTIATE_TEST_SUITE_P(SdiIn5to8, PageRequests, testing::ValuesIn(kSdiIn5to8Cases), RequestName());
// Turning the mode by -3 leads from Auto (3) to Normal (0). Freeze is turned here and pressed in
// the SDI IN1-4 table; both ways must give the same kind of request.
INSTANTIATE_TEST_SUITE_P(SlotSdi, PageRequests, testing::ValuesIn(kSlotSdiCases), RequestName());
// Gain uses bit 5 of the main mask on both boards, whereas chroma, pedestal and hue have their own
// compositeMask. The hue is turned by -31 but -30 is expected: unlike the SDI hue it stops at its
// lower end instead of wrapping.
INSTANTIATE_TEST_SUITE_P(AnalogueAndComposite, PageRequests, testing::ValuesIn(kBoardCases), RequestName());
// The phase stops at -16 although it is turned by -20. Scale starts at 2, so -2 sends 0 and -1
// sends 1. The status row has a null request function because no record is expected from it. The
// last row repeats the scale for DVI IN, which is DVI channel 0 and needs no board.
INSTANTIATE_TEST_SUITE_P(Dvi, PageRequests, testing::ValuesIn(kDviCases), RequestName());

// ---- names ----

struct NameCase {
    const char* name;
    // The board goes into slot 1, so it matters for IN-B1 and IN-B2; SDI and DVI IN rows leave it
    // at 0.
    int boardB, channel;
    const char* text;
    // V or D. It selects the name menu that is operated as well as the record type that is
    // expected.
    uint16_t kind;
    // Channel in the numbering of that record type: IN-B1 is 10 as a video input, IN-B2 is 4 as a
    // DVI input.
    int recordChannel;
    const char* sent;  // what the record carries
};

// The name field has eight bytes, seven characters and the terminating zero. "CAMERA5" just fits;
// "CAMERA 55" is cut after its seventh character, which leaves "CAMERA " with the blank kept.
const NameCase kNameCases[] = {
    {"VideoName", 0, kSdiIn5, "CAM 5", V, 4, "CAM 5"},
    {"VideoNameOfSeven", 0, kSdiIn5, "CAMERA5", V, 4, "CAMERA5"},
    {"VideoNameLongerThanSevenIsCut", 0, kSdiIn5, "CAMERA 55", V, 4, "CAMERA "},
    {"EmptyVideoName", kAnalogBoard, kInB1, "", V, 10, ""},
    {"DviName", kDviBoard, kInB2, "PC 2", D, 4, "PC 2"},
    {"DviNameLongerThanSevenIsCut", 0, kDviIn, "LAPTOP 12", D, 0, "LAPTOP "},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameRequests : public InputApp, public testing::WithParamInterface<NameCase> {};

TEST_P(NameRequests, CarryAtMostSevenCharactersAndTheirEnd) {
    const NameCase& c = GetParam();
    board(1, c.boardB);
    showInput(c.channel);
    // The casts give both arms of the conditional the same type.
    QvtkSubmenu& name = menu(c.kind == V ? int(kName) : int(kDviName));
    // The text is set on the widget at position 1 and the menu is then told of the change by hand,
    // so the cut to seven characters is tested without key input.
    const std::vector<qv::SentRecord> sent = sentBy([&] {
        name.get(1)->setValue(c.text);
        name.valueChanged(1);
    });
    // Stops here if nothing was sent, since the lines below index the first record.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, c.kind);
    // Zeroed first and filled with at most seven characters, so the last byte stays 0. As all
    // eight bytes are compared, the bytes behind a short name must be zero too.
    char want[8] = {};
    std::strncpy(want, c.sent, 7);
    if (c.kind == V) {
        // Name is bit 9 of the video mask but bit 5 of the DVI mask, so the two branches can't
        // share one fill.
        EXPECT_EQ(sent[0].bytes, onVideo(c.recordChannel, [&](V_& r) {
            r.mask |= 1u << 9;
            std::memcpy(r.name, want, 8);
        }));
    } else {
        EXPECT_EQ(sent[0].bytes, onDvi(c.recordChannel, [&](D_& r) {
            r.mask |= 1u << 5;
            std::memcpy(r.name, want, 8);
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameRequests, testing::ValuesIn(kNameCases), CaseName());

// The video menus send nothing for DVI IN and the DVI menus nothing for an
// SDI input: the other record carries no such input.
TEST_F(InputApp, MenusOfTheOtherRecordSendNothing) {
    // Both pages are kept by reference, so menus of a page can still be called after another input
    // has been selected.
    showInput(kDviIn);
    QvtkPage& dvi = shown();
    inputPage();
    select(kSdiIn2);
    QvtkPage& sdi = shown();
    // If both inputs shared a page, the calls below would prove nothing about the other record.
    ASSERT_NE(&dvi, &sdi);
    EXPECT_TRUE(sentBy([&] { dvi.submenus()[kDviPhase]->valueChanged(0); }).empty());
    EXPECT_TRUE(sentBy([&] { dvi.submenus()[kDviFreeze]->valueChanged(3); }).empty());
    // Now the other way round: DVI IN is selected while the menus of the SDI page are called.
    select(kDviIn);
    EXPECT_TRUE(sentBy([&] { sdi.submenus()[kFreeze]->valueChanged(1); }).empty());
    EXPECT_TRUE(sentBy([&] { sdi.submenus()[kFs]->valueChanged(3); }).empty());
}

}  // namespace
