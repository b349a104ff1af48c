// Network addresses with their checks, the MAC address, the clock with its
// capture rule, and the version pages.
#include "SystemFixture.h"

namespace {

using namespace sys_test;

// ---- network addresses ----

struct AddressCase {
    const char* name;
    int menu;
    const char* entered;
    std::vector<uint8_t> sent;  // empty: refused
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

const AddressCase kAddressCases[] = {
    {"IpAccepted", kNetwork1, "10.1.2.3", {10, 1, 2, 3}},
    {"IpPartAbove255", kNetwork1, "192.168.1.300", {}},
    {"IpLastPartZero", kNetwork1, "10.0.0.0", {}},
    {"IpLastPart255", kNetwork1, "10.0.0.255", {}},
    {"IpFirstPartAbove223", kNetwork1, "224.0.0.1", {}},
    {"IpFirstPartZero", kNetwork1, "0.1.2.3", {}},
    {"IpLoopback", kNetwork1, "127.0.0.1", {}},
    {"IpOtherLoopbackAccepted", kNetwork1, "127.0.0.2", {127, 0, 0, 2}},
    {"IpFifthPartIgnored", kNetwork1, "1.2.3.4.5", {1, 2, 3, 4}},
    {"IpThreeParts", kNetwork1, "1.2.3", {}},
    {"IpEmptyPart", kNetwork1, "1..2.3.4", {}},
    {"IpNegativePart", kNetwork1, "1.-2.3.4", {}},
    {"IpTrailingLetters", kNetwork1, "1.2.3.4x", {}},
    {"IpHugeNumber", kNetwork1, "1.99999999999999999999.3.4", {}},
    {"IpEmpty", kNetwork1, "", {}},
    {"MaskZero", kNetwork2, "0.0.0.0", {}},
    {"MaskLastBitAccepted", kNetwork2, "0.0.0.1", {0, 0, 0, 1}},
    {"MaskLoopback", kNetwork2, "127.0.0.1", {}},
    {"MaskAllOnesAccepted", kNetwork2, "255.255.255.255", {255, 255, 255, 255}},
    {"GatewayAccepted", kNetwork3, "192.168.10.254", {192, 168, 10, 254}},
    {"GatewayLoopback", kNetwork3, "127.0.0.1", {}},
    {"GatewayBroadcastPart", kNetwork3, "192.168.0.255", {}},
};

// This table and the two below it are indexed by the same number, 0 for the address, 1 for the
// mask and 2 for the gateway. Keep their order the same.
constexpr const char* kRefusals[] = {"IP Setting Error\nIP Address", "IP Setting Error\nSubnet Mask",
                                     "IP Setting Error\nDefult Gateway"};
// Mask bits that tell the engine which of the three addresses a request sets.
constexpr int kAddressBits[] = {20, 21, 22};
// The addresses the engine reported last.
const char* const kReported[] = {"172.16.5.9", "255.255.0.0", "172.16.0.1"};

class NetworkEntry : public SystemApp, public testing::WithParamInterface<AddressCase> {};

// Checks both outcomes of an entry. A refused one sends nothing, puts the reported address back
// and shows the error; an accepted one sends a single request with just that address and shows no
// message.
TEST_P(NetworkEntry, IsCheckedBeforeItIsSent) {
    const AddressCase& c = GetParam();
    QvtkPage& page = systemPage();
    // Gives the three fields known addresses first, so that a refused entry can be seen to return
    // to them. The bytes must match the texts in the table of reported addresses.
    report(reportWith([](QvifSystem& s) {
        const uint8_t ip[4] = {172, 16, 5, 9}, mask[4] = {255, 255, 0, 0}, gateway[4] = {172, 16, 0, 1};
        std::copy(ip, ip + 4, s.ipAddress);
        std::copy(mask, mask + 4, s.subnetMask);
        std::copy(gateway, gateway + 4, s.defaultGateway);
    }));
    // Turns the menu into the table index, so the three network menus must have consecutive
    // numbers in this order. The subnet mask page, for example, gives 1.
    const int which = c.menu - kNetwork1;
    const auto sent = sentBy([&] { enter(page, c.menu, c.entered); });
    if (c.sent.empty()) {
        EXPECT_TRUE(sent.empty()) << sent.size() << " requests";
        EXPECT_EQ(shown(page, c.menu, 0), kReported[which]);
        EXPECT_EQ(message(page), kRefusals[which]);
        EXPECT_EQ(messageStyle(page), QvtkDialog::kError);
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem want;
    want.mask = bit(kAddressBits[which]);
    // A reference to the four bytes of the chosen field, so the copy below writes into the
    // expected record itself and not into a temporary. Accepted rows must therefore list exactly
    // four bytes.
    uint8_t(&address)[4] = which == 0 ? want.ipAddress : which == 1 ? want.subnetMask : want.defaultGateway;
    std::copy(c.sent.begin(), c.sent.end(), address);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
    EXPECT_EQ(messageStyle(page), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkEntry, testing::ValuesIn(kAddressCases), CaseName());

TEST_F(SystemApp, AnAcceptedAddressComesBackFromTheEngine) {
    QvtkPage& page = systemPage();
    // The whole way round: the entry goes to the engine, is stored there, and the field then shows
    // what came back.
    sentBy([&] { enter(page, kNetwork1, "10.20.30.40"); });
    const QvifSystem stored = harness.stored<QvifSystem>();
    EXPECT_EQ(std::vector<int>(stored.ipAddress, stored.ipAddress + 4), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(shown(page, kNetwork1, 0), "10.20.30.40");
    // The gateway is changed on the engine's side, with no entry on the page, and the field has to
    // follow.
    engineSets("QvifSystem.defaultGateway", "10 20 30 1");
    EXPECT_EQ(shown(page, kNetwork3, 0), "10.20.30.1");
}

TEST_F(SystemApp, TheAddressFieldsTakeTheKeyboardsAddressMode) {
    QvtkPage& page = systemPage();
    for (int menu : {kNetwork1, kNetwork2, kNetwork3}) {
        const auto* field = dynamic_cast<const QvtkStringField*>(menuOf(page, menu).get(0));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->minLength(), 7);
        EXPECT_EQ(field->maxLength(), 15);
        EXPECT_EQ(field->size(), 2);
        EXPECT_EQ(field->inputMode(), QvtkStringField::kModeAddress);
    }
}

// ---- the MAC address ----

TEST_F(SystemApp, TheMacAddressIsShownInCapitalHex) {
    QvtkPage& page = systemPage();
    // The sample covers a zero byte, a byte that needs both digits and bytes from 0x80 up. Each
    // must come out as exactly two capital digits, which would fail if the upper ones were widened
    // as signed values.
    EXPECT_EQ(shown(page, kNetwork4, 0), "00-1B-7F-80-AB-FF");
    EXPECT_EQ(menuOf(page, kNetwork4).get(0)->size(), 4);
}

class WithoutNetworkDevice : public SystemApp {
protected:
    // Replaces the fixture's query with one that finds no interface, so the label is tested
    // without an address.
    hwaddr::Query interfaceQuery() const override { return noInterface; }
};

TEST_F(WithoutNetworkDevice, TheMacLabelStaysEmpty) {
    EXPECT_EQ(shown(systemPage(), kNetwork4, 0), "");
}

// Runs without the fixture and calls the real query, so the result comes from the system the test
// runs on. The name must not exist there.
TEST(HardwareAddress, AnInterfaceThatDoesNotExistGivesNothing) {
    EXPECT_FALSE(hwaddr::queryInterface("qvnone0"));
    // A name longer than the kernel's interface names is cut, not overrun.
    EXPECT_FALSE(hwaddr::queryInterface("a-name-far-longer-than-sixteen-characters"));
}

// ---- the clock ----

class Clock : public SystemApp {
protected:
    // The engine gets its clock before the page is opened, because the date and time fields are
    // filled from the first report after opening and then left alone.
    void SetUp() override {
        SystemApp::SetUp();
        engineSets("QvifSystem.date", "2024 5 17");
        engineSets("QvifSystem.time", "10 20 30");
        page = &systemPage();
    }
    // Reads the first three positions of a clock page: year, month, day or hours, minutes,
    // seconds.
    std::vector<std::string> fieldsOf(int menu) {
        return {shown(*page, menu, 0), shown(*page, menu, 1), shown(*page, menu, 2)};
    }
    // Turns one field as the operator would, value first and then the callback. The capture's
    // result is dropped, so requests sent while dialling are not checked here.
    void dial(int menu, int pos, int value) {
        sentBy([&] {
            menuOf(*page, menu).get(pos)->setValue(value);
            menuOf(*page, menu).valueChanged(pos);
        });
    }

    QvtkPage* page = nullptr;
};

TEST_F(Clock, TheFieldsFollowTheFirstReportAfterOpening) {
    EXPECT_EQ(fieldsOf(kDate), (std::vector<std::string>{"2024", "5", "17"}));
    EXPECT_EQ(fieldsOf(kTime), (std::vector<std::string>{"10", "20", "30"}));
    // The clock goes on; the fields stay as they are.
    engineSets("QvifSystem.time", "10 20 31");
    EXPECT_EQ(fieldsOf(kTime), (std::vector<std::string>{"10", "20", "30"}));
    // Opened again, the page shows the clock as it is now.
    QvifEvent closed = pageEvent(harness, kSystemMenuId, QvifEvent::kPageClosed);
    harness.deliver(closed);
    harness.deliver(pageEvent(harness, kSystemMenuId, QvifEvent::kPageOpened));
    EXPECT_EQ(fieldsOf(kTime), (std::vector<std::string>{"10", "20", "31"}));
}

// The operator's entry stands even when the page was just opened and the
// report it asked for arrives after the entry.
TEST_F(Clock, AnEntryIsNotOverwrittenByTheNextReport) {
    // Delivers the opening event on its own, so that the entry below is made while the report is
    // still on its way. The flush and settle afterwards let that report arrive.
    ASSERT_TRUE(harness.deliverOnly(pageEvent(harness, kSystemMenuId, QvifEvent::kPageOpened)));
    menuOf(*page, kDate).get(0)->setValue(2030);
    menuOf(*page, kDate).valueChanged(0);
    QvifConnection::instance().flush();
    harness.settle();
    // The dialled year stays, and month and day keep the values from the first opening. The late
    // report must not bring 2024 back.
    EXPECT_EQ(fieldsOf(kDate), (std::vector<std::string>{"2030", "5", "17"}));
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::press(*page, menuOf(*page, kDate), 3)); });
    ASSERT_EQ(sent.size(), 1u);
    const QvifSystem set = sent[0].as<QvifSystem>();
    // Set sends the whole date under one bit, not just the year that was changed.
    EXPECT_EQ(set.mask, bit(23));
    EXPECT_EQ(std::vector<int>(set.date, set.date + 3), (std::vector<int>{2030, 5, 17}));
}

TEST_F(Clock, TimeSetSendsTheDialledTimeOnly) {
    // Hours and seconds are dialled and the minutes are not, so 20 stays from the opening. The
    // engine's clock then moves to 11:00:00 and must not reach the fields, giving 23:20:59.
    dial(kTime, 0, 23);
    dial(kTime, 2, 59);
    engineSets("QvifSystem.time", "11 0 0");
    EXPECT_EQ(fieldsOf(kTime), (std::vector<std::string>{"23", "20", "59"}));
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::press(*page, menuOf(*page, kTime), 3)); });
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem want;
    // The time has its own bit, separate from the date's bit 23. Comparing the whole record shows
    // that the date is not sent along.
    want.mask = bit(24);
    want.time[0] = 23, want.time[1] = 20, want.time[2] = 59;
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

// One date and whether Set may send it.
struct DateCase {
    const char* name;
    int year, month, day;
    bool valid;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// Covers the leap-year rule and the month lengths. 2100 divides by 100 but not by 400, so it has
// no February 29, while 2000 divides by 400 and has one. The 30-day months are tried with 31, and
// the 31-day months January and December with their last day.
const DateCase kDates[] = {
    {"Feb29In2100", 2100, 2, 29, false}, {"Feb29In2000", 2000, 2, 29, true}, {"Feb29In2024", 2024, 2, 29, true},
    {"Feb29In2023", 2023, 2, 29, false}, {"Feb28In2023", 2023, 2, 28, true}, {"April31", 2024, 4, 31, false},
    {"June30", 2024, 6, 30, true},       {"September31", 2024, 9, 31, false}, {"November31", 2024, 11, 31, false},
    {"December31", 2035, 12, 31, true},  {"January31", 2011, 1, 31, true},
};

class DateCheck : public Clock, public testing::WithParamInterface<DateCase> {};

// Dials all three fields and then presses Set. The check belongs to Set, so passing through an
// impossible date while dialling does no harm here: the outcome depends on the final three values.
TEST_P(DateCheck, SetRefusesADayTheMonthLacks) {
    const DateCase& c = GetParam();
    dial(kDate, 0, c.year);
    dial(kDate, 1, c.month);
    dial(kDate, 2, c.day);
    // Calls the callback of position 3 directly, which stands for pressing Set.
    const auto sent = sentBy([&] { menuOf(*page, kDate).valueChanged(3); });
    if (!c.valid) {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(message(*page), "Invalid Date");
        EXPECT_EQ(messageStyle(*page), QvtkDialog::kError);
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    QvifSystem want;
    want.mask = bit(23);
    want.date[0] = uint16_t(c.year), want.date[1] = uint16_t(c.month), want.date[2] = uint16_t(c.day);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

INSTANTIATE_TEST_SUITE_P(Table, DateCheck, testing::ValuesIn(kDates), CaseName());

// ---- versions ----

// The engine holds these versions and boards; every operator change on the
// version pages asks for them again.
class Versions : public SystemApp {
protected:
    // The values are put into the engine and not into a single report, because a change on these
    // pages asks for a new report, which would wipe out anything the engine does not hold.
    void SetUp() override {
        SystemApp::SetUp();
        engineSets("QvifSystem.systemVersion", "3 4 5 0");
        engineSets("QvifSystem.versions[0]", "2 1 0 0");
        // The software list has 18 entries, 0 to 17, so the FPGA list starts at 18. Its sixth
        // entry, Panel, is therefore 18 + 5 = 23.
        engineSets("QvifSystem.versions[18]", "1 7 12 0");
        engineSets("QvifSystem.versions[23]", "9 0 3 0");
        // Slot A is given a version although its board, type 6, shows none. That way the dashes on
        // the page cannot come from an empty version.
        engineSets("QvifSystem.slotVersion[0]", "1 2 3 0");
        engineSets("QvifSystem.slotVersion[1]", "4 5 6 0");
        engineSets("QvifSystem.slotBoardType[0]", "6");
        engineSets("QvifSystem.slotBoardType[1]", "8");
    }
};

TEST_F(Versions, MainVersionShowsTheSelectedSoftwareEntry) {
    QvtkPage& page = systemPage();
    // Of the four numbers the first three are shown, the second and third with two digits: 3 4 5 0
    // becomes 3.04.05.
    EXPECT_EQ(shown(page, kMainVersion, 0), "3.04.05");
    EXPECT_EQ(shown(page, kMainVersion, 1), "Soft");
    EXPECT_EQ(shown(page, kMainVersion, 2), "Main1");
    EXPECT_EQ(shown(page, kMainVersion, 3), "2.01.00");
    // The order matters as well as the names, since the position in this list is the index of the
    // version shown beside it.
    const std::vector<std::string> software = {"Main1", "Main2", "BKGD",   "KEY",     "PinP",    "DSK",
                                               "TIME",  "Plugin", "VMEM",  "Memory",  "XPT/MV",  "Input",
                                               "Output", "Config", "System", "BKGDPat", "XPTStat", "QvifLibrary"};
    EXPECT_EQ(itemsOf(menuOf(page, kMainVersion), 2), software);
}

TEST_F(Versions, SwitchingToFpgaSelectsItsFirstEntry) {
    QvtkPage& page = systemPage();
    // The last argument is a step and not a position: 1 moves from Soft to FPGA, and -1 further
    // down moves back.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menuOf(page, kMainVersion), 1, 1)); });
    EXPECT_EQ(itemsOf(menuOf(page, kMainVersion), 2),
              (std::vector<std::string>{"Main1", "Main2", "SDI", "DVI", "Control", "Panel"}));
    EXPECT_EQ(shown(page, kMainVersion, 1), "FPGA");
    EXPECT_EQ(shown(page, kMainVersion, 2), "Main1");
    // Entry 18, 1 7 12 0, padded to two digits per part. Both lists begin with Main1, so it is
    // this version and not the name that proves the FPGA entry was chosen.
    EXPECT_EQ(shown(page, kMainVersion, 3), "1.07.12");

    // Five steps from the first entry reach the sixth, Panel, and so version entry 23.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menuOf(page, kMainVersion), 2, 5)); });
    EXPECT_EQ(shown(page, kMainVersion, 2), "Panel");
    EXPECT_EQ(shown(page, kMainVersion, 3), "9.00.03");

    // Back to the software list: its first entry again.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menuOf(page, kMainVersion), 1, -1)); });
    EXPECT_EQ(shown(page, kMainVersion, 2), "Main1");
    EXPECT_EQ(shown(page, kMainVersion, 3), "2.01.00");
}

TEST_F(SystemApp, TheVersionEntriesOfTheAppsAreShownFromTheEngine) {
    QvtkPage& page = systemPage();
    // Fourteen steps from the first entry reach System, which is the version entry this app
    // reports at start-up. Nothing is put into the engine by this test, so the number shown is the
    // one already there.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menuOf(page, kMainVersion), 2, 14)); });
    EXPECT_EQ(shown(page, kMainVersion, 2), "System");
    EXPECT_EQ(shown(page, kMainVersion, 3), "2.01.00");
}

TEST_F(Versions, OptionVersionShowsTheBoardOfTheSelectedSlot) {
    QvtkPage& page = systemPage();
    EXPECT_EQ(shown(page, kOptionVersion, 0), "SLOT A");
    EXPECT_EQ(shown(page, kOptionVersion, 1), "Ana-OUT");
    // The output board in slot A shows dashes even though the engine holds 1 2 3 0 for it, while
    // the composite input board in slot B shows its version.
    EXPECT_EQ(shown(page, kOptionVersion, 2), "---");
    sentBy([&] { ASSERT_TRUE(probe::change(page, menuOf(page, kOptionVersion), 0, 1)); });
    EXPECT_EQ(shown(page, kOptionVersion, 0), "SLOT B");
    EXPECT_EQ(shown(page, kOptionVersion, 1), "Csit-IN");
    EXPECT_EQ(shown(page, kOptionVersion, 2), "4.05.06");
}

struct BoardCase {
    uint8_t type;
    const char* name;
};
void PrintTo(const BoardCase& c, std::ostream* os) { *os << "Type" << int{c.type} << " " << c.name; }
class BoardName : public SystemApp, public testing::WithParamInterface<BoardCase> {};

TEST_P(BoardName, ByTheReportedType) {
    QvtkPage& page = systemPage();
    // Sets the type of slot A, the slot selected when the page opens, so no selection is needed
    // before the name is read.
    report(reportWith([](QvifSystem& s) { s.slotBoardType[0] = GetParam().type; }));
    EXPECT_EQ(shown(page, kOptionVersion, 1), GetParam().name);
}

// Types 5 and 9 share one name. Numbers past the known range, tried with 10 and with 255, the
// largest a byte can hold, must read None like an empty slot.
INSTANTIATE_TEST_SUITE_P(Table, BoardName,
                         testing::Values(BoardCase{0, "None"}, BoardCase{1, "SDI-IN"}, BoardCase{2, "Ana-IN"},
                                         BoardCase{3, "DVI-IN"}, BoardCase{4, "DVID-IN"}, BoardCase{5, "SDI-OUT"},
                                         BoardCase{6, "Ana-OUT"}, BoardCase{7, "D/A-OUT"}, BoardCase{8, "Csit-IN"},
                                         BoardCase{9, "SDI-OUT"}, BoardCase{10, "None"}, BoardCase{255, "None"}));

}  // namespace
