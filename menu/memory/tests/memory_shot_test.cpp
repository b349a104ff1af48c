// The "Shot Memory" page: what each menu position sends, and what the shot
// memory reports show in the widgets.
#include "MemoryFixture.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace memory_test;

// Every row below expects this record kind, since each position of the page, even one without a
// field, sends a shot memory record.
constexpr uint16_t kShot = QvifShotMemory::wireKind;
using R = QvifShotMemory;

// Each row gives a menu, a position, the action and its value, then the bytes wanted. Register
// numbers count from 1 while the widget value counts from 0, so setting 4 on Page must send 5 and
// setting 9 on No must send 10. The path, mode and flag values go out unchanged. The two
// EmptyPosition rows make a call where no field lies behind the position and still expect one
// default-constructed record.
const RequestCase kShotRequests[] = {
    {"StoreBkgdOff", kStoreSelect, 0, Action::SetAndCall, 0, [] { return selectFlag(&R::storeSelect, 0, 0); }, kShot},
    {"RecallKeyOff", kRecallSelect, 1, Action::SetAndCall, 0, [] { return selectFlag(&R::recallSelect, 1, 0); }, kShot},
    {"XptPinP2On", kXptDisable, 3, Action::SetAndCall, 1, [] { return selectFlag(&R::xptDisable, 3, 1); }, kShot},
    {"XptPinP1On", kXptDisable, 2, Action::SetAndCall, 1, [] { return selectFlag(&R::xptDisable, 2, 1); }, kShot},
    {"Page5", kRegister, kPage, Action::SetAndCall, 4, [] { return field(R::kRegPage, &R::regPage, 5); }, kShot},
    {"No10", kRegister, kNo, Action::SetAndCall, 9, [] { return field(R::kRegNo, &R::regNo, 10); }, kShot},
    {"EffectCut", kPath, 0, Action::SetAndCall, 0, [] { return field(R::kPathEffect, &R::pathEffect, 0); }, kShot},
    {"PinPBusCut", kPath, 1, Action::SetAndCall, 0, [] { return field(R::kPathPinPBus, &R::pathPinPBus, 0); }, kShot},
    {"HuePathCcw", kPath, 2, Action::SetAndCall, 3, [] { return field(R::kHuePath, &R::huePath, 3); }, kShot},
    {"ModeMemPvw", kMemPvw, 0, Action::SetAndCall, 0, [] { return field(R::kMemPvwMode, &R::memPvwMode, 0); }, kShot},
    {"PathEmptyPosition", kPath, 3, Action::Call, 0, [] { return bytesOf(R{}); }, kShot},
    {"MemPvwEmptyPosition", kMemPvw, 2, Action::Call, 0, [] { return bytesOf(R{}); }, kShot},
};

class ShotRequests : public MemoryApp, public testing::WithParamInterface<RequestCase> {};

// The expected bytes cover the whole record, so a second field or mask bit set by mistake fails as
// surely as a wrong value.
TEST_P(ShotRequests, SendOneFieldUnderItsBit) {
    QvtkPage& page = shot();
    const RequestCase& c = GetParam();
    const auto sent = sentBy([&] { act(page, c); });
    expectSent(sent, c);
}
INSTANTIATE_TEST_SUITE_P(Table, ShotRequests, testing::ValuesIn(kShotRequests), CaseName());

// Checks both directions: a change on the widget must reach the engine's stored record and come
// back as text, 2 becoming "CW", and a value set in the engine must reach the widget without any
// operator action.
TEST_F(MemoryApp, AStoredFieldComesBackOnThePage) {
    QvtkPage& page = shot();
    change(page, kPath, 2, 2);
    EXPECT_EQ(harness.stored<QvifShotMemory>().huePath, 2);
    EXPECT_EQ(shown(page, kPath, 2), "CW");
    engineSets("QvifShotMemory.regPage", "7");
    EXPECT_EQ(shown(page, kRegister, kPage), "7");
    engineSets("QvifShotMemory.recallSelect.flag[2]", "0");
    EXPECT_EQ(shown(page, kRecallSelect, 2), "Off");
}

// ---- reports into widgets ----

QvifShotMemory shotReport() {
    QvifShotMemory r;
    // Starts from the defaults so that a test sets only the fields it checks.
    setShotMemoryDefaults(r);
    return r;
}

// The values set here differ from what the widgets show before any report, for example 10 against
// "1" and Cut against Dissolve, so a widget that ignored the report would fail.
TEST_F(MemoryApp, AReportShowsEveryField) {
    QvtkPage& page = shot();
    QvifShotMemory r = shotReport();
    r.regPage = 10;
    r.regNo = 3;
    r.copyTo = 100;
    std::strcpy(r.regName, "Opening");
    r.pathEffect = 0;
    r.pathPinPBus = 0;
    r.huePath = 1;
    r.memPvwMode = 0;
    r.storeSelect.flag[1] = 0;
    r.xptDisable.flag[3] = 1;
    harness.deliver(r);
    EXPECT_EQ(shown(page, kRegister, kPage), "10");
    EXPECT_EQ(shown(page, kRegister, kNo), "3");
    EXPECT_EQ(shown(page, kRegister, kName), "Opening");
    EXPECT_EQ(shown(page, kRegister, kCopyTo), "100");
    EXPECT_EQ(shown(page, kPath, 0), "Cut");
    EXPECT_EQ(shown(page, kPath, 1), "Cut");
    EXPECT_EQ(shown(page, kPath, 2), "Long");
    EXPECT_EQ(shown(page, kMemPvw, 0), "MEM-PVW");
    // Flag 0 was left at its default, which shows that clearing flag 1 did not touch its
    // neighbour. The xptDisable pair below does the same.
    EXPECT_EQ(shown(page, kStoreSelect, 0), "On");
    EXPECT_EQ(shown(page, kStoreSelect, 1), "Off");
    EXPECT_EQ(shown(page, kXptDisable, 3), "On");
    EXPECT_EQ(shown(page, kXptDisable, 0), "Off");
}

TEST_F(MemoryApp, ANameWithoutItsEndIsCutAtSixteenCharacters) {
    QvtkPage& page = shot();
    QvifShotMemory r = shotReport();
    // Fills the whole array and leaves no terminating zero, so the page has to stop by length and
    // not by searching for the end of the text.
    std::memset(r.regName, 'N', sizeof r.regName);
    harness.deliver(r);
    EXPECT_EQ(shown(page, kRegister, kName), std::string(16, 'N'));
}

struct StatusCase {
    const char* name;
    int stored;  // register stored, -1 none
    bool nameEnabled;
};
// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
// Indexes 0 and 99 are the two ends of the status list, so a scan that starts late or stops early
// is caught.
const StatusCase kStatusCases[] = {
    {"NoneStored", -1, false},
    {"FirstStored", 0, true},
    {"LastStored", 99, true},
};

class NameRule : public MemoryApp, public testing::WithParamInterface<StatusCase> {};

TEST_P(NameRule, NameIsEnabledWhileARegisterIsStored) {
    QvtkPage& page = shot();
    QvifShotMemory r = shotReport();
    // With -1 no status entry is set, and Name must then be disabled.
    if (GetParam().stored >= 0) r.status[GetParam().stored] = 1;
    harness.deliver(r);
    EXPECT_EQ(enabled(page, kRegister, kName), GetParam().nameEnabled);
    EXPECT_TRUE(enabled(page, kRegister, kPage));
}
INSTANTIATE_TEST_SUITE_P(Table, NameRule, testing::ValuesIn(kStatusCases), CaseName());

struct StateCase {
    const char* name;
    uint16_t state;
    // Whether the report's mask carries the state bit.
    bool withStateBit;
    bool pathEnabled;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
// States 1 to 3 disable the path widgets, while 0 and 4 leave them usable. Step2WithoutBit expects
// the same result as RecallStep2: the state counts even when its mask bit is clear.
const StateCase kStateCases[] = {
    {"Idle", 0, true, true},          {"RecallStep1", 1, true, false}, {"RecallStep2", 2, true, false},
    {"Step2WithoutBit", 2, false, false}, {"RecallStep3", 3, true, false}, {"Editing", 4, true, true},
};

class RecallRule : public MemoryApp, public testing::WithParamInterface<StateCase> {};

TEST_P(RecallRule, PathAndMemPvwWaitWhileARecallRuns) {
    QvtkPage& page = shot();
    QvifShotMemory r = shotReport();
    r.command.mask = GetParam().withStateBit ? CommandBlock::kState : 0;
    r.command.state = GetParam().state;
    harness.deliver(r);
    const bool want = GetParam().pathEnabled;
    for (int pos = 0; pos < 3; ++pos) EXPECT_EQ(enabled(page, kPath, pos), want) << pos;
    EXPECT_EQ(enabled(page, kMemPvw, 0), want);
    // Copy To stays enabled in every state, so the rule must not spread to the whole page.
    EXPECT_TRUE(enabled(page, kRegister, kCopyTo));
}
INSTANTIATE_TEST_SUITE_P(Table, RecallRule, testing::ValuesIn(kStateCases), CaseName());

class ShotBeforeAnyReport : public BeforeAnyReport {};

TEST_F(ShotBeforeAnyReport, TheWidgetsShowTheDefaults) {
    QvtkPage& page = openLocal(0);
    std::vector<std::string> shownValues;
    for (const WidgetState& w : snapshot(page)) shownValues.push_back(w.shown);
    // The values come in page order: eight store and recall flags, four xptDisable flags, then
    // page, number, the empty name, copy-to, the three path settings and the preview mode.
    EXPECT_EQ(shownValues, (std::vector<std::string>{"On", "On", "On", "On", "On", "On", "On", "On", "Off", "Off",
                                                     "Off", "Off", "1", "1", "", "1", "Dissolve", "Dissolve", "Short",
                                                     "PGM"}));
}

// ---- start-up and the system record ----

TEST_F(MemoryApp, InitRegistersTheFourPagesAndItsVersion) {
    std::vector<std::pair<std::string, int>> pages;
    // Keeps only the four menu ids of interest but preserves their order, so the comparison also
    // fixes the order of registration.
    for (const qvengine::Page& p : harness.pages())
        if (p.menuId == 14 || p.menuId == 15 || p.menuId == 40 || p.menuId == 41) pages.emplace_back(p.name, p.menuId);
    EXPECT_EQ(pages, (std::vector<std::pair<std::string, int>>{{"SHOT", 14}, {"EVENT", 15}, {"SHOT MEM", 40},
                                                                {"EVENT MEM", 41}}));
    ASSERT_TRUE(harness.console("versions"));
    EXPECT_NE(harness.consoleOutput().find("9 Memory       2.01.00"), std::string::npos) << harness.consoleOutput();
    // The page's own name is the long form, unlike the short "SHOT MEM" it is registered under.
    EXPECT_EQ(shot().name(), std::string("Shot Memory"));
    EXPECT_EQ(event().name(), std::string("Event Memory"));
}

TEST_F(MemoryApp, ASystemReportAsksForTheEventMemoryAlone) {
    // Begins with the engine's stored record so that the format is the only field the test sets.
    QvifSystem system = harness.stored<QvifSystem>();
    system.format = 1;
    const auto sent = sentBy([&] { harness.deliver(system); });
    // Exactly one request may follow, and it is a default-constructed event memory record. A shot
    // memory request in addition would fail here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, QvifEventMemory::wireKind);
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifEventMemory{}));
    EXPECT_EQ(systemRecord().format, 1);
}

// Checks only that each kind is accepted, not what is done with it afterwards.
TEST_F(MemoryApp, TakesTheRecordsItShowsOrPassesOn) {
    EXPECT_TRUE(handledBy<QvifKey>(0));
    EXPECT_TRUE(handledBy<QvifBkgd>(0));
    EXPECT_TRUE(handledBy<QvifTime>(0));
    EXPECT_TRUE(handledBy<QvifConfig>(0));
    EXPECT_TRUE(handledBy<QvifBus>(0));
    EXPECT_TRUE(handledBy<QvifXptAssign>(0));
    EXPECT_TRUE(handledBy<QvifShotMemory>(0));
    EXPECT_TRUE(handledBy<QvifSystem>(0));
}

}  // namespace
