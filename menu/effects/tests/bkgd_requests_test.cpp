// Every menu position of both pages: the request it sends, byte for byte.
#include "BackgroundFixture.h"

namespace {

using namespace bkgd_test;

// ---- the background page ----

// Group 5 pattern 0 enables the border, colour, "Modify" and "3D Modify"
// menus; the position cases bring their own group.
QvifBkgd shownBkgd(int menu) {
    // A position menu is enabled only by a pattern group of its own kind, so the menu under test
    // picks the group.
    QvifBkgd r = bkgdWith(QvifBkgd::k3D1, 0);
    if (menu == kWipePosition) r = bkgdWith(QvifBkgd::kWipe1, 4);
    if (menu == kSqPosition) r = bkgdWith(QvifBkgd::kSq1, 4);
    // Four different values with mixed signs, so that swapped axes, or wipe taken for SQ, would
    // show in the bytes.
    r.wipePosition = {100, -200};
    r.sqPosition = {-300, 400};
    return r;
}

template <class Fill>
std::vector<uint8_t> bkgd(Fill fill) {
    // The case sets just the mask and the field it expects. The rest stays at the constructor's
    // values, so an extra field set by the app breaks the comparison.
    QvifBkgd r;
    fill(r);
    return bytesOf(r);
}
template <class Fill>
std::vector<uint8_t> key(Fill fill) {
    // Built by the plain constructor, not by setKeyDefaults, because the copied record starts that
    // way too.
    QvifKey r;
    fill(r);
    return bytesOf(r);
}

const uint16_t B = QvifBkgd::wireKind;
const uint16_t K = QvifKey::wireKind;

// Each row gives the menu, the position in it, the action and its amount, then the expected bytes
// and record kind. Amounts are steps from the shown record: a width of 50 turned by 3 is sent as
// 53. Colours and positions go out whole, so turning x by 5 sends {105, -200}. A null builder
// means that no request is expected, whereas the "Lacks" rows expect a record with no field
// flagged. The trim value 7 is not in the list and is sent as 0.
const RequestCase kBackgroundCases[] = {
    {"BorderOn", kBorder, 0, Action::Turn, 1, [] { return bkgd([](QvifBkgd& r) { r.maskB = 1, r.border = 1; }); }, B},
    {"BorderWidth", kBorder, 1, Action::Turn, 3,
     [] { return bkgd([](QvifBkgd& r) { r.maskB = 2, r.borderWidth = 53; }); }, B},
    {"BorderSoft", kBorder, 2, Action::Turn, 2,
     [] { return bkgd([](QvifBkgd& r) { r.maskB = 4, r.borderSoft = 2; }); }, B},
    {"BorderLacksPosition3", kBorder, 3, Action::Call, 0, [] { return bytesOf(QvifBkgd{}); }, B},
    {"BorderColorHue", kBorderColor, 0, Action::Turn, 7,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 2, r.borderColor = {7, 0, 1000}; }); }, B},
    {"BorderColorLum", kBorderColor, 2, Action::Turn, -5,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 2, r.borderColor = {0, 0, 995}; }); }, B},
    {"WipeX", kWipePosition, 0, Action::Turn, 5,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 4, r.wipePosition = {105, -200}; }); }, B},
    {"WipeY", kWipePosition, 1, Action::Turn, -5,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 4, r.wipePosition = {100, -205}; }); }, B},
    {"WipeNothingAtPosition2", kWipePosition, 2, Action::Call, 0, nullptr, B},
    {"WipeCopyToKey", kWipePosition, 3, Action::Press, 0,
     [] { return key([](QvifKey& r) { r.maskA = 1u << 5, r.wipePosition = {100, -200}; }); }, K},
    {"SqX", kSqPosition, 0, Action::Turn, 1,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 8, r.sqPosition = {-299, 400}; }); }, B},
    {"SqY", kSqPosition, 1, Action::Turn, 2,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 8, r.sqPosition = {-300, 402}; }); }, B},
    {"SqNothingAtPosition2", kSqPosition, 2, Action::Call, 0, nullptr, B},
    {"SqCopyToKey", kSqPosition, 3, Action::Press, 0,
     [] { return key([](QvifKey& r) { r.maskA = 1u << 6, r.sqPosition = {-300, 400}; }); }, K},
    {"Trim", kModify, 0, Action::Turn, 2, [] { return bkgd([](QvifBkgd& r) { r.maskA = 0x10, r.trim = 2; }); }, B},
    {"TrimOutsideTheListSendsOff", kModify, 0, Action::SetAndCall, 7,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 0x10, r.trim = 0; }); }, B},
    {"AutoAspect", kModify, 1, Action::Turn, 1,
     [] { return bkgd([](QvifBkgd& r) { r.maskA = 0x20, r.autoAspect = 1; }); }, B},
    {"ModifyLacksPosition2", kModify, 2, Action::Call, 0, [] { return bytesOf(QvifBkgd{}); }, B},
    {"ModifyLacksPosition3", kModify, 3, Action::Call, 0, [] { return bytesOf(QvifBkgd{}); }, B},
    {"Light", k3DModify, 0, Action::Turn, 1, [] { return bkgd([](QvifBkgd& r) { r.maskC = 1, r.light3D = 1; }); }, B},
    {"Size", k3DModify, 1, Action::Turn, -10,
     [] { return bkgd([](QvifBkgd& r) { r.maskC = 2, r.size3D = 990; }); }, B},
    {"Radius", k3DModify, 2, Action::Turn, 3,
     [] { return bkgd([](QvifBkgd& r) { r.maskC = 4, r.radius3D = 503; }); }, B},
    {"Angle", k3DModify, 3, Action::Turn, -4,
     [] { return bkgd([](QvifBkgd& r) { r.maskC = 8, r.angle3D = -4; }); }, B},
};

class BackgroundRequests : public Background, public testing::WithParamInterface<RequestCase> {};

TEST_P(BackgroundRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    QvtkPage& page = background();
    // Delivered after the page is open and before the action, so the menu is enabled and its
    // widgets hold the values from which the expected bytes are counted.
    harness.deliver(shownBkgd(c.menu));
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, BackgroundRequests, testing::ValuesIn(kBackgroundCases),
                         CaseName());

// ---- the colour background page ----

template <class Fill>
std::vector<uint8_t> cbgd(int index, uint32_t mask, Fill fill) {
    // The mask is the full value, with the index bit already in it: 0x11 is bit 0 for the index
    // plus bit 4 for the wash colour.
    QvifCbgd r;
    r.mask = mask;
    r.index = uint8_t(index);
    fill(r);
    return bytesOf(r);
}

const uint16_t C = QvifCbgd::wireKind;
// Added to a CbgdMenu value, this reaches the same menu of CBGD2: kCbgd2 + kWash is 5 + 2 = 7.
constexpr int kCbgd2 = kCbgdMenus;

// Steps start from the defaults, except that wash and move are both set to 1 first. So wash turned
// by -1 is sent as 0, move turned by 1 as 2, and a speed of 10 turned by -3 as 7. Luminance is not
// held at 1000: 50 more gives 1050. A wash colour outside the list is sent as 0. For a position
// without a widget the request still goes out, carrying the index bit alone.
const RequestCase kColorBackgroundCases[] = {
    {"Cbgd1MainHue", kMain, 0, Action::Turn, 5,
     [] { return cbgd(0, 0x3, [](QvifCbgd& r) { r.main = {1205, 1000, 1000}; }); }, C},
    {"Cbgd2MainSat", kCbgd2 + kMain, 1, Action::Turn, -10,
     [] { return cbgd(1, 0x3, [](QvifCbgd& r) { r.main = {1200, 990, 1000}; }); }, C},
    {"Cbgd1SubLum", kSub, 2, Action::Turn, -1,
     [] { return cbgd(0, 0x5, [](QvifCbgd& r) { r.sub = {0, 0, 999}; }); }, C},
    {"Cbgd2WashOff", kCbgd2 + kWash, 0, Action::Turn, -1, [] { return cbgd(1, 0x9, [](QvifCbgd&) {}); }, C},
    {"Cbgd1WashColor", kWash, 1, Action::Turn, 1,
     [] { return cbgd(0, 0x11, [](QvifCbgd& r) { r.washColor = 1; }); }, C},
    {"WashColorOutsideTheListSendsDual", kWash, 1, Action::SetAndCall, 5,
     [] { return cbgd(0, 0x11, [](QvifCbgd&) {}); }, C},
    {"Cbgd1RSat", kWash, 2, Action::Turn, -3, [] { return cbgd(0, 0x21, [](QvifCbgd& r) { r.rSat = 997; }); }, C},
    {"Cbgd1RLum", kWash, 3, Action::Turn, -1, [] { return cbgd(0, 0x41, [](QvifCbgd& r) { r.rLum = 999; }); }, C},
    {"Cbgd2RLumAbove1000", kCbgd2 + kWash, 3, Action::Turn, 50,
     [] { return cbgd(1, 0x41, [](QvifCbgd& r) { r.rLum = 1050; }); }, C},
    {"Cbgd1WavePattern", kWave, 0, Action::Turn, 1,
     [] { return cbgd(0, 0x81, [](QvifCbgd& r) { r.wavePattern = 1; }); }, C},
    {"Cbgd2WaveCycle", kCbgd2 + kWave, 1, Action::Turn, 4,
     [] { return cbgd(1, 0x101, [](QvifCbgd& r) { r.waveCycle = 4; }); }, C},
    {"Cbgd1WavePhase", kWave, 2, Action::Turn, -7,
     [] { return cbgd(0, 0x201, [](QvifCbgd& r) { r.wavePhase = -7; }); }, C},
    {"Cbgd1WaveAngle", kWave, 3, Action::Turn, 9,
     [] { return cbgd(0, 0x401, [](QvifCbgd& r) { r.waveAngle = 9; }); }, C},
    {"Cbgd1Move", kMove, 0, Action::Turn, 1, [] { return cbgd(0, 0x801, [](QvifCbgd& r) { r.move = 2; }); }, C},
    {"Cbgd2MoveSpeed", kCbgd2 + kMove, 1, Action::Turn, -3,
     [] { return cbgd(1, 0x1001, [](QvifCbgd& r) { r.moveSpeed = 7; }); }, C},
    {"Cbgd1MoveLacksPosition2", kMove, 2, Action::Call, 0, [] { return cbgd(0, 0x1, [](QvifCbgd&) {}); }, C},
    {"Cbgd2MoveLacksPosition3", kCbgd2 + kMove, 3, Action::Call, 0, [] { return cbgd(1, 0x1, [](QvifCbgd&) {}); },
     C},
};

class ColorBackgroundRequests : public Background, public testing::WithParamInterface<RequestCase> {};

TEST_P(ColorBackgroundRequests, IndexAndOneField) {
    const RequestCase& c = GetParam();
    QvtkPage& page = colorBackground();
    // Wash on and move "Roll": every widget of both backgrounds enabled.
    for (int index = 0; index < 2; ++index) harness.deliver(cbgdWith(index, 1, 0, 1));
    expectSent(sentBy([&] { act(page, c); }), c);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, ColorBackgroundRequests, testing::ValuesIn(kColorBackgroundCases),
                         CaseName());

// The requests of the menus leave when the callback returns, not before.
TEST_F(Background, MenuRequestsWaitForTheLoop) {
    QvtkPage& page = background();
    harness.deliver(shownBkgd(kBorder));
    harness.clearRequests();
    // The change calls the menu callback without running the loop, so the request stays queued
    // until the flush below.
    ASSERT_TRUE(probe::change(page, *page.submenus()[kBorder], 1, 1));
    EXPECT_TRUE(harness.requests().empty());
    QvifConnection::instance().flush();
    EXPECT_EQ(harness.requestsOf<QvifBkgd>().size(), 1u);
}

// The engine applies the change and its report comes back into the widget.
TEST_F(Background, TheEnginesReportIsShown) {
    QvtkPage& page = background();
    // Fixes the starting width, so that turning the encoder by 4 must give 54 both in the engine's
    // record and in the widget.
    engineSets("QvifBkgd.borderWidth", "50");
    QvtkSubmenu& border = *page.submenus()[kBorder];
    ASSERT_TRUE(harness.functionKey(2));  // to "Border Color" and back
    ASSERT_TRUE(harness.functionKey(1));
    ASSERT_TRUE(harness.encoder(1, 1));   // "Width"
    ASSERT_TRUE(harness.encoder(2, 4));
    EXPECT_EQ(harness.stored<QvifBkgd>().borderWidth, 54);
    EXPECT_EQ(probe::value(border, 1), 54);
    // This change comes from the engine and not from the operator, and the widget must follow it
    // as well. Widths show tenths, so 120 reads "12.0".
    engineSets("QvifBkgd.borderWidth", "120");
    EXPECT_EQ(probe::text(border, 1), "12.0");
}

// "Copy To Key" starts from the key record's default constructor: the three
// layers keep their priorities and nothing else is flagged.
TEST_F(Background, CopyToKeyKeepsTheLayerPriorities) {
    QvtkPage& page = background();
    // An SQ group, because the button pressed below belongs to the SQ position menu.
    QvifBkgd r = bkgdWith(QvifBkgd::kSq2, 3);
    r.sqPosition = {-7, 8};
    harness.deliver(r);
    harness.clearRequests();
    ASSERT_TRUE(probe::press(page, *page.submenus()[kSqPosition], 3));
    // The press only queues the request; without the flush the list read next would be empty.
    QvifConnection::instance().flush();
    const std::vector<QvifKey> sent = harness.requestsOf<QvifKey>();
    ASSERT_EQ(sent.size(), 1u);
    // The priorities travel in the record although no mask bit flags them, so they are checked by
    // value.
    EXPECT_EQ(sent[0].priority[0], QvifKey::kLayerKey);
    EXPECT_EQ(sent[0].priority[1], QvifKey::kLayerPinP1);
    EXPECT_EQ(sent[0].priority[2], QvifKey::kLayerPinP2);
    // The SQ position is bit 6 in the key record but bit 3 in the background record, so the mask
    // cannot be copied across with the value.
    EXPECT_EQ(sent[0].maskA, 1u << 6);
    EXPECT_EQ(sent[0].sqPosition.x, -7);
    EXPECT_EQ(sent[0].sqPosition.y, 8);
    for (uint32_t mask : {sent[0].maskB, sent[0].maskC, sent[0].maskD, sent[0].maskE, sent[0].maskF, sent[0].maskG})
        EXPECT_EQ(mask, 0u);
}

}  // namespace
