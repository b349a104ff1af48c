// Every menu position of the page "Config" and of the keystone menus: the
// request it sends, byte for byte, and whether it leaves at once.
#include "ConfigFixture.h"

namespace {

using namespace config_test;

// Checks the direction from page to engine: each row operates one menu position and states the
// exact record that must go out, or that nothing does. ConfigRequests finds the menu, performs the
// row's action, notes whether a request has already left, and then flushes the connection so that
// a queued one leaves too. The last tests check single bytes of two requests and follow a change
// through the engine and back into the widget.
enum class Action { Turn, TurnConfirm, TurnCancel, Press, Call, SetAndCall };

// The keystone menus, which no page shows.
constexpr int kKeystone = -1, kKeystonePosition = -2, kKeystoneRotation = -3;

// A row holds everything for one run: an optional engine value to start from, the position and
// action, and the request to compare with.
struct RequestCase {
    const char* name;
    // Written as record, dot, field, one blank and the value, for example "QvifConfig.latencyKey
    // 1". The test splits it at the first blank.
    const char* engine;  // a stored field the engine sets first ("" none)
    int menu;
    int pos;
    Action action;
    int amount;  // encoder steps, or the value set before the call
    std::vector<uint8_t> (*expected)();  // null: nothing is sent
    uint16_t kind;
    bool flushed;  // leaves before the callback returns
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Fills a default record and returns its bytes. The comparison thus covers the whole record, and a
// stray value in a field the row does not name fails the test.
template <class Record, class Fill>
std::vector<uint8_t> rec(Fill fill) {
    Record r;
    fill(r);
    return bytesOf(r);
}
// The generic parameter lets a row pass a lambda taking auto& r, and the record type is fixed here
// instead of in the row.
auto cfg = [](auto fill) { return rec<QvifConfig>(fill); };
auto gin = [](auto fill) { return rec<QvifGpiIn>(fill); };
auto gout = [](auto fill) { return rec<QvifGpiOut>(fill); };
auto keyMem = [](auto fill) { return rec<QvifKeyMemory>(fill); };
// The request expected from a menu position without a widget: a record is still sent, but with
// nothing set in it.
template <class Record>
std::vector<uint8_t> empty() {
    return bytesOf(Record{});
}

const uint16_t C = QvifConfig::wireKind;
const uint16_t I = QvifGpiIn::wireKind;
const uint16_t O = QvifGpiOut::wireKind;
const uint16_t M = QvifKeyMemory::wireKind;
constexpr auto T = Action::Turn;
constexpr auto TC = Action::TurnConfirm;
constexpr auto P = Action::Press;
constexpr auto S = Action::SetAndCall;
constexpr auto X = Action::Call;

const RequestCase kCases[] = {
    {"BusMode", "", kOperate, 0, T, 2, [] { return cfg([](auto& r) { r.mask = 1, r.busMode = 2; }); }, C, false},
    {"KeyLink", "", kOperate, 1, T, 4, [] { return cfg([](auto& r) { r.mask = 2, r.keyLink = 4; }); }, C, false},
    {"TimeUnit", "", kOperate, 2, T, 1, [] { return cfg([](auto& r) { r.mask = 4, r.timeUnit = 1; }); }, C, false},
    {"Delegation", "", kOperate, 3, P, 0, [] { return cfg([](auto& r) { r.mask = 8, r.delegation = 1; }); }, C, false},
    {"FtbSourceBlack", "", kAssign, 0, T, 7, [] { return cfg([](auto& r) { r.mask = 0x10, r.ftbSource = 7; }); }, C, false},
    {"Cln", "", kAssign, 1, T, 1, [] { return cfg([](auto& r) { r.mask = 0x20, r.clnSource = 1; }); }, C, false},
    {"AssignLacksPosition2", "", kAssign, 2, X, 0, empty<QvifConfig>, C, false},
    {"BkgdLatency1FFix", "", kLatency, 0, T, -1, [] { return cfg([](auto& r) { r.mask = 0x40, r.latencyBkgd = 1; }); }, C, false},
    {"KeyLatency1FFix", "", kLatency, 1, T, -1, [] { return cfg([](auto& r) { r.mask = 0x80, r.latencyKey = 1; }); }, C, false},
    {"KeyLatencyMinimum", "QvifConfig.latencyKey 1", kLatency, 1, T, 1,
     [] { return cfg([](auto& r) { r.mask = 0x80, r.latencyKey = 0; }); }, C, false},
    {"LatencyOutsideTheListSendsZero", "QvifConfig.latencyBkgd 1", kLatency, 0, S, 5,
     [] { return cfg([](auto& r) { r.mask = 0x40, r.latencyBkgd = 0; }); }, C, false},
    {"LcdLight60Confirmed", "", kLcdBl, 0, TC, 1, [] { return cfg([](auto& r) { r.mask = 0x100, r.lcdBacklight = 2; }); }, C, false},
    {"LcdLightCancelled", "", kLcdBl, 0, Action::TurnCancel, 1, nullptr, C, false},
    {"LcdLightUnconfirmed", "", kLcdBl, 0, T, 1, nullptr, C, false},
    {"LcdAdjust110", "", kLcdBl, 1, T, 3, [] { return cfg([](auto& r) { r.mask = 0x200, r.lcdAdjust = 110; }); }, C, false},
    {"Illumination", "", kButtonIllumination, 0, P, 0,
     [] { return cfg([](auto& r) { r.mask = 0x400, r.illumination = 1; }); }, C, false},
    {"IlluminationAdjust150", "", kButtonIllumination, 1, T, 7,
     [] { return cfg([](auto& r) { r.mask = 0x800, r.illuminationAdjust = 150; }); }, C, false},
    {"WfmStyle", "", kWfm, 0, T, 1, [] { return cfg([](auto& r) { r.mask = 0x4000, r.wfmStyle = 1; }); }, C, false},
    {"WfmMode", "", kWfm, 1, T, 2, [] { return cfg([](auto& r) { r.mask = 0x8000, r.wfmMode = 2; }); }, C, false},
    {"BarTarget", "", kVector, 0, T, 1, [] { return cfg([](auto& r) { r.mask = 0x10000, r.vectorBarTarget = 1; }); }, C, false},
    {"VectorLacksPosition1", "", kVector, 1, X, 0, empty<QvifConfig>, C, false},
    // "None" (id 0) is the last of the twelve user-button items.
    {"UserButton1KeyPvw", "", kUserButton1, 0, T, -11,
     [] { return cfg([](auto& r) { r.userButtonMask = 1, r.userButtonFunction[0] = 1; }); }, C, false},
    {"UserButton6Shift", "", kUserButton2, 1, T, -4,
     [] { return cfg([](auto& r) { r.userButtonMask = 0x20, r.userButtonFunction[5] = 8; }); }, C, false},
    {"UserButton8Effdslv", "", kUserButton2, 3, T, -1,
     [] { return cfg([](auto& r) { r.userButtonMask = 0x80, r.userButtonFunction[7] = 11; }); }, C, false},
    {"UserButton4None", "QvifConfig.userButtonFunction[3] 2", kUserButton1, 3, T, 20,
     [] { return cfg([](auto& r) { r.userButtonMask = 8, r.userButtonFunction[3] = 0; }); }, C, false},
    {"GpiInEnable", "", kGpiInSet, 0, P, 0, [] { return gin([](auto& r) { r.mask = 0x200, r.enable = 1; }); }, I, false},
    {"GpiInAux4", "", kGpiInSet, 1, T, 3, [] { return gin([](auto& r) { r.mask = 0x100, r.auxSelect = 0x63; }); }, I, false},
    {"GpiInSetLacksPosition2", "", kGpiInSet, 2, X, 0, empty<QvifGpiIn>, I, false},
    {"GpiInPort1Auto", "", kGpiIn1, 0, T, -46, [] { return gin([](auto& r) { r.mask = 1, r.portFunction[0] = 1; }); }, I, false},
    {"GpiInPort8AuxTlyDsbl", "", kGpiIn2, 3, T, -1,
     [] { return gin([](auto& r) { r.mask = 0x80, r.portFunction[7] = 46; }); }, I, false},
    {"GpiOutEnable", "", kGpiOutSet, 0, P, 0, [] { return gout([](auto& r) { r.mask = 1u << 20, r.enable = 1; }); }, O, false},
    {"GpiOutAuxTly2", "", kGpiOutSet, 1, T, 1,
     [] { return gout([](auto& r) { r.mask = 1u << 19, r.auxTallySelect = 0x61; }); }, O, false},
    {"GpiOutSetLacksPosition3", "", kGpiOutSet, 3, X, 0, empty<QvifGpiOut>, O, false},
    {"GpiOutPort1Auto", "", kGpiOut1, 0, T, -56, [] { return gout([](auto& r) { r.mask = 1, r.portFunction[0] = 1; }); }, O, false},
    {"GpiOutPort19EventMem", "", kGpiOut5, 2, T, -1,
     [] { return gout([](auto& r) { r.mask = 0x40000, r.portFunction[18] = 56; }); }, O, false},
    {"GpiOutPort19NoAssign", "QvifGpiOut.portFunction[18] 5", kGpiOut5, 2, T, 60,
     [] { return gout([](auto& r) { r.mask = 0x40000, r.portFunction[18] = 0; }); }, O, false},
    {"GpiOutPort5OfGroup5Empty", "", kGpiOut5, 3, X, 0, empty<QvifGpiOut>, O, false},
    {"ComPort3Confirmed", "", kComport, 0, TC, 2, [] { return cfg([](auto& r) { r.mask = 1u << 17, r.comPortMode = 2; }); }, C, false},
    {"ComPortUnconfirmed", "", kComport, 0, T, 2, nullptr, C, false},
    {"ComPortLacksPosition1", "", kComport, 1, X, 0, empty<QvifConfig>, C, false},
    {"SystemMenuLock", "", kSystemMenu, 0, P, 0, [] { return cfg([](auto& r) { r.mask = 1u << 18, r.systemMenuLock = 1; }); }, C, false},
    {"DskFillToSource", "", kKeyMemory, 1, TC, 2,
     [] { return keyMem([](auto& r) { r.mask = 3, r.target = 1, r.coupling = 2, r.mask2 = 0; }); }, M, true},
    {"KeySourceToFill", "", kKeyMemory, 0, TC, 1,
     [] { return keyMem([](auto& r) { r.mask = 3, r.target = 0, r.coupling = 1; }); }, M, true},
    {"KeyCouplingCancelled", "", kKeyMemory, 0, Action::TurnCancel, 1, nullptr, M, true},
    {"CouplingOutsideTheListSendsIndependent", "", kKeyMemory, 1, S, 7,
     [] { return keyMem([](auto& r) { r.mask = 3, r.target = 1, r.coupling = 0; }); }, M, true},
    {"KeyCouplingAt3SendsIndependent", "", kKeyMemory, 0, S, 3,
     [] { return keyMem([](auto& r) { r.mask = 3, r.target = 0, r.coupling = 0; }); }, M, true},
    {"KeyMemoryLacksPosition2", "", kKeyMemory, 2, X, 0, empty<QvifKeyMemory>, M, true},
    {"KeystoneOn", "", kKeystone, 0, S, 1, [] { return cfg([](auto& r) { r.keystoneMask = 1, r.keystone = 1; }); }, C, false},
    {"KeystoneInputIn7", "", kKeystone, 1, S, 3,
     [] { return cfg([](auto& r) { r.keystoneMask = 2, r.keystoneInput = 3; }); }, C, false},
    {"KeystoneChannelR", "", kKeystone, 2, S, 1,
     [] { return cfg([](auto& r) { r.keystoneMask = 4, r.keystoneChannel = 1; }); }, C, false},
    {"KeystoneLacksPosition3", "", kKeystone, 3, X, 0, empty<QvifConfig>, C, false},
    {"KeystoneX", "", kKeystonePosition, 0, S, 1234,
     [] { return cfg([](auto& r) { r.keystoneMask = 8, r.keystonePosition = {1234, 0}; }); }, C, false},
    {"KeystoneY", "", kKeystonePosition, 1, S, -5000,
     [] { return cfg([](auto& r) { r.keystoneMask = 8, r.keystonePosition = {0, -5000}; }); }, C, false},
    {"KeystoneSize", "", kKeystonePosition, 2, S, 12000,
     [] { return cfg([](auto& r) { r.keystoneMask = 0x10, r.keystoneSize = 12000; }); }, C, false},
    {"KeystonePositionLacksPosition3", "", kKeystonePosition, 3, X, 0, empty<QvifConfig>, C, false},
    {"KeystoneRotationYWithTheOthers", "", kKeystoneRotation, 1, S, -36000,
     [] { return cfg([](auto& r) { r.keystoneMask = 0x20, r.keystoneRotation[1] = -36000; }); }, C, false},
    {"KeystoneRotationZ", "", kKeystoneRotation, 2, S, 4500,
     [] { return cfg([](auto& r) { r.keystoneMask = 0x20, r.keystoneRotation[2] = 4500; }); }, C, false},
    {"KeystoneRotationLacksPosition3", "", kKeystoneRotation, 3, X, 0, empty<QvifConfig>, C, false},
};

class ConfigRequests : public Config, public testing::WithParamInterface<RequestCase> {
protected:
    QvtkSubmenu& target(QvtkPage& page, const RequestCase& c) {
        // Negative menu numbers stand for the keystone menus: -1, -2 and -3 become 0, 1 and 2.
        // They are not among the page's submenus, so indexing the page with them would fail.
        if (c.menu < 0) return configKeystoneMenu(-c.menu - 1);
        return menu(page, c.menu);
    }
    // Returns void because the ASSERT macros return from the function they stand in without a
    // value.
    void act(QvtkPage& page, const RequestCase& c) {
        QvtkSubmenu& m = target(page, c);
        switch (c.action) {
            case Action::Turn: ASSERT_TRUE(probe::change(page, m, c.pos, c.amount)); break;
            case Action::TurnConfirm:
                ASSERT_TRUE(probe::change(page, m, c.pos, c.amount));
                // The change has to be waiting for the operator's answer at this point. The answer
                // then releases it.
                ASSERT_TRUE(probe::confirmPending(m));
                probe::answerConfirmation(page, true);
                break;
            case Action::TurnCancel:
                ASSERT_TRUE(probe::change(page, m, c.pos, c.amount));
                // The dialog is answered with no, and the rows using this action expect no
                // request.
                probe::answerConfirmation(page, false);
                break;
            case Action::Press: ASSERT_TRUE(probe::press(page, m, c.pos)); break;
            case Action::SetAndCall:
                // Sets the value without the encoder. This reaches the keystone menus, which are
                // on no page, and allows values outside the list, such as coupling 7. The callback
                // is called by hand because the rows test what it sends.
                m.get(c.pos)->setValue(c.amount);
                m.valueChanged(c.pos);
                break;
            // Used for positions without a widget. There is nothing to set a value on, so the
            // callback runs alone.
            case Action::Call: m.valueChanged(c.pos); break;
        }
    }
};

TEST_P(ConfigRequests, OneFieldPerChange) {
    const RequestCase& c = GetParam();
    QvtkPage& page = config();
    // An empty string means the row starts from the engine's present values.
    if (*c.engine) {
        const std::string line = c.engine;
        // For "QvifConfig.latencyBkgd 1" this gives the field "QvifConfig.latencyBkgd" and the
        // value "1".
        const size_t blank = line.find(' ');
        ASSERT_NO_FATAL_FAILURE(engineSets(line.substr(0, blank), line.substr(blank + 1)));
    }
    // Must come after the page is opened and the engine value is set, so that requests from those
    // steps are not counted as the row's own.
    harness.clearRequests();
    act(page, c);
    // Has to be read before the flush below. After it, a queued request could no longer be told
    // from one that left during the action. The key coupling rows expect true here, the other rows
    // that send something false.
    const bool leftAtOnce = !harness.requests().empty();
    QvifConnection::instance().flush();
    harness.settle();
    const auto& sent = harness.requests();
    // Checked after the flush, so a request that was merely queued by an unconfirmed or cancelled
    // change would also be found.
    if (!c.expected) {
        EXPECT_TRUE(sent.empty()) << sent.size() << " requests";
        return;
    }
    // One change must give one request. The assertion also guards the element access that follows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, c.kind);
    EXPECT_EQ(sent[0].bytes, c.expected());
    EXPECT_EQ(leftAtOnce, c.flushed);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, ConfigRequests, testing::ValuesIn(kCases), CaseName());

// The keystone's number fields, turned with the fine encoder as the
// toolkit would deliver it, since no page shows them. The position menu
// shows x and y with the toolkit's two decimals; the engine's copy of the
// fields that travel in arrays is read from the stored record.
const NumberFieldRange kNumberFields[] = {
    {"PositionX", kKeystonePosition, 0, -5000, 5000, 2, "50.00", nullptr},
    {"PositionY", kKeystonePosition, 1, -5000, 5000, 2, "50.00", nullptr},
    {"Size", kKeystonePosition, 2, 0, 12000, 2, "120.00", "QvifConfig.keystoneSize"},
    {"RotationX", kKeystoneRotation, 0, -36000, 36000, 2, "360.00", nullptr},
    {"RotationY", kKeystoneRotation, 1, -36000, 36000, 2, "360.00", nullptr},
    {"RotationZ", kKeystoneRotation, 2, -36000, 36000, 2, "360.00", nullptr},
};

class NumberField : public Config, public testing::WithParamInterface<NumberFieldRange> {};

TEST_P(NumberField, RangeAndStepsAtBothEnds) {
    const NumberFieldRange& c = GetParam();
    QvtkSubmenu& m = configKeystoneMenu(-c.menu - 1);
    expectNumberRange(m, c, [&](int steps) { m.get(c.pos)->dispatchEvent(QvifEncoderEvent{1, steps}); });
    const QvifConfig stored = harness.stored<QvifConfig>();
    const int32_t inEngine[] = {stored.keystonePosition.x, stored.keystonePosition.y, stored.keystoneSize,
                                stored.keystoneRotation[0], stored.keystoneRotation[1], stored.keystoneRotation[2]};
    EXPECT_EQ(inEngine[(c.menu == kKeystoneRotation ? 3 : 0) + c.pos], c.max);
}

INSTANTIATE_TEST_SUITE_P(Keystone, NumberField, testing::ValuesIn(kNumberFields), CaseName());

// The bytes of the wire, as the engine's manual gives them.
TEST_F(Config, UserButtonSixShiftOnTheWire) {
    QvtkPage& page = config();
    // Position 1 of the second group is button 6, and four steps back from "None" select id 8.
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kUserButton2), 1, -4)); });
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& b = sent[0].bytes;
    ASSERT_EQ(b.size(), 72u);
    // The OR of four bytes is zero only if each of them is, so the words at 0 and 28 must be
    // entirely clear.
    for (size_t at : {0u, 28u}) EXPECT_EQ(b[at] | b[at + 1] | b[at + 2] | b[at + 3], 0) << at;
    // Button 6 has bit 5 of the user-button mask: 1 << 5 is 0x20.
    EXPECT_EQ(b[56], 0x20);
    // The function of button 6 has index 5 in an array starting at byte 60, hence byte 65.
    EXPECT_EQ(b[65], 8);
}

TEST_F(Config, GpiOutPort19OnTheWire) {
    QvtkPage& page = config();
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kGpiOut5), 2, -1)); });
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& b = sent[0].bytes;
    ASSERT_EQ(b.size(), 28u);
    // Puts the mask together with the lowest byte first. Port 19 has bit 18, which is 0x40000.
    EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 0x40000);
    // The port functions start at byte 4, so index 18 is byte 22. Id 56 is the item just before
    // "No Assign".
    EXPECT_EQ(b[22], 56);
}

// The engine takes the change and its report comes back into the widget.
TEST_F(Config, TheEnginesReportIsShown) {
    QvtkPage& page = config();
    ASSERT_TRUE(probe::change(page, menu(page, kAssign), 0, 6));
    // The change to the source is queued, so it needs the flush before the engine can store it and
    // report back.
    QvifConnection::instance().flush();
    harness.settle();
    EXPECT_EQ(harness.stored<QvifConfig>().ftbSource, 6);
    EXPECT_EQ(shown(page, kAssign, 0), "White");
    ASSERT_TRUE(probe::change(page, menu(page, kKeyMemory), 1, 2));
    // No flush follows, because key coupling requests leave before the callback returns.
    probe::answerConfirmation(page, true);
    EXPECT_EQ(harness.stored<QvifKeyMemory>(1).coupling, 2);
    // Each target has a record of its own in the engine. Changing the DSK, index 1, must leave the
    // key at index 0 as it was.
    EXPECT_EQ(harness.stored<QvifKeyMemory>(0).coupling, 0);
    EXPECT_EQ(shown(page, kKeyMemory, 1), "Fill to Source");
}

}  // namespace
