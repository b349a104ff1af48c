// The numeric pads as state machines: for each pad state and key the
// command sent, and the lamps once the engine has answered, which show the
// next state.
#include "MemoryFixture.h"

namespace {

using namespace memory_test;

int lamp(int key) { return QvtkMemory::instance().lamp(key); }

class PadRules : public MemoryApp {
protected:
    void SetUp() override {
        MemoryApp::SetUp();
        for (int key = 0; key <= 18; ++key) QvtkMemory::instance().numpadLedCtl(key, 0);
    }
    // A console line, or "reply shot|event <result> <state>": a command
    // reply the engine did not make.
    void run(const std::string& line) {
        int result = 0;
        int state = 0;
        char kind[8] = {};
        if (std::sscanf(line.c_str(), "reply %7s %d %d", kind, &result, &state) == 3) {
            if (std::string(kind) == "shot") return reply<QvifShotMemory>(result, state);
            return reply<QvifEventMemory>(result, state);
        }
        console(line);
    }
    template <class Record>
    void reply(int result, int state) {
        Record r = harness.stored<Record>();
        r.mask = 0;
        r.command.mask = CommandBlock::kResult | CommandBlock::kState;
        r.command.result = int16_t(result);
        r.command.state = uint16_t(state);
        harness.deliver(r);
    }
    // The lines, then `key`: the command it sent (-1: none).
    template <class Record>
    int commandAfter(const std::vector<std::string>& lines, const std::string& key) {
        for (const std::string& line : lines) run(line);
        const auto sent = sentBy([&] { ASSERT_TRUE(harness.console(key)) << harness.consoleOutput(); });
        for (const qv::SentRecord& s : sent) {
            if (!s.is<Record>()) continue;
            const Record r = s.as<Record>();
            if (r.command.mask & CommandBlock::kCommand) return r.command.command;
        }
        return -1;
    }
    void expectLamps(std::initializer_list<int> keys, const std::vector<int>& want) {
        size_t k = 0;
        for (int key : keys) EXPECT_EQ(lamp(key), want.at(k++)) << "key " << key;
    }
};

// ---- the shot pad ----

// Ways to each pad state with registers 1 and 2 stored: MEM PVW mode 1 is
// "PGM", 0 "MEM-PVW"; the engine answers at once unless told otherwise.
const std::vector<std::string> kPgm = {"set QvifShotMemory.memPvwMode 1", "pad 16", "pad 1"};
const std::vector<std::string> kMemPvw = {"set QvifShotMemory.memPvwMode 0", "pad 16", "pad 1"};
// Sent in "PGM", answered once the record reports "MEM-PVW".
const std::vector<std::string> kPgmAnsweredInMemPvw = {
    "set QvifShotMemory.memPvwMode 1", "pad 16", "cmdresult QvifShotMemory 0 2", "pad 1",
    "set QvifShotMemory.memPvwMode 0", "tick 2", "cmdresult QvifShotMemory 0"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

enum ShotState { kS0, kS0Recall, kS1, kS2, kS3, kS4, kS5, kS6, kS7, kS8, kS9, kS0Delete, kS10, kS11 };
const std::vector<std::string> kShotPaths[] = {
    {},
    {"pad 16"},
    {"pad 16", "pad 13"},
    kPgm,
    kPgm + std::vector<std::string>{"pad 1"},
    kPgm + std::vector<std::string>{"pad 1", "pad 11"},
    kMemPvw,
    kMemPvw + std::vector<std::string>{"pad 1"},
    kMemPvw + std::vector<std::string>{"pad 1", "pad 11"},
    kPgmAnsweredInMemPvw,
    kPgmAnsweredInMemPvw + std::vector<std::string>{"pad 14"},
    {"pad 17"},
    {"pad 17", "pad2 1"},
    {"pad 17", "pad2 1", "pad 13"},
};

// One key in one state: the command it sends (-1 none) and the lamps after
// it of register keys 1 and 2, keys 11, 13, 14 and 12, and the mode (keys
// 15 to 17: 0 store, 1 recall, 2 delete).
struct ShotKeyCase {
    const char* name;
    ShotState state;
    const char* key;
    int command;
    int key1, key2, key11, key13, key14, key12;
    int mode;
};
void PrintTo(const ShotKeyCase& c, std::ostream* os) { *os << c.name; }

const ShotKeyCase kShotKeys[] = {
    // The states as reached, each with a key that changes nothing.
    {"Store0", kS0, "pad 14", -1, 2, 2, 0, 0, 0, 0, 0},
    {"State1PageView", kS1, "pad 14", -1, 3, 0, 0, 3, 0, 0, 1},
    {"State2", kS2, "pad 14", -1, 5, 2, 3, 0, 0, 0, 1},
    {"State3", kS3, "pad 14", -1, 6, 2, 3, 0, 0, 0, 1},
    {"State4", kS4, "pad 14", -1, 3, 2, 0, 0, 0, 0, 1},
    {"State5", kS5, "pad 14", -1, 5, 2, 3, 0, 0, 0, 1},
    {"State6", kS6, "pad 14", -1, 6, 2, 3, 0, 0, 0, 1},
    {"State10", kS10, "pad 14", -1, 0, 2, 3, 0, 0, 0, 2},
    {"State11PageView", kS11, "pad 14", -1, 3, 0, 3, 3, 0, 0, 2},
    // Key 14 steps on from 7, 8 and 9 only.
    {"Key14From7", kS7, "pad 14", kShotRecallPgm, 5, 2, 3, 0, 5, 0, 1},
    {"Key14From8", kS8, "pad 14", kShotNextStep, 6, 2, 3, 0, 6, 0, 1},
    {"Key14From9", kS9, "pad 14", kShotRecallPgm, 5, 2, 3, 0, 5, 0, 1},
    {"Key14From0", kS0Recall, "pad 14", -1, 2, 2, 0, 0, 0, 0, 1},
    {"Key14From4", kS4, "pad 14", -1, 3, 2, 0, 0, 0, 0, 1},
    {"Key15From7", kS7, "pad 15", -1, 2, 2, 0, 0, 0, 0, 0},
    // The register key that started the recall moves it on.
    {"SameKeyIn2", kS2, "pad 1", kShotNextStep, 6, 2, 3, 0, 0, 0, 1},
    {"SameKeyIn3", kS3, "pad 1", kShotRecallPgm, 5, 2, 3, 0, 0, 0, 1},
    {"SameKeyIn5", kS5, "pad 1", kShotNextStep, 6, 2, 3, 0, 0, 0, 1},
    {"SameKeyIn6", kS6, "pad 1", kShotRecallMemPvw, 5, 2, 3, 0, 0, 0, 1},
    {"SameKeyIn8", kS8, "pad 1", kShotNextStep, 6, 2, 3, 0, 6, 0, 1},
    {"SameKeyIn9", kS9, "pad 1", kShotRecallPgm, 5, 2, 3, 0, 5, 0, 1},
    {"OtherKeyIn2", kS2, "pad 2", -1, 5, 2, 3, 0, 0, 0, 1},
    {"NewRecallFrom4", kS4, "pad 2", kShotRecallPgm, 2, 5, 3, 0, 0, 0, 1},
    {"NewRecallFrom7", kS7, "pad 1", kShotRecallMemPvw, 5, 2, 3, 0, 0, 0, 1},
    {"EmptyRegisterIn0", kS0Recall, "pad 3", -1, 2, 2, 0, 0, 0, 0, 1},
    // Key 11 ends a running recall (PGM: 4, MEM-PVW: 7) and undoes a delete.
    {"Key11In2", kS2, "pad 11", kShotEndRecall, 3, 2, 0, 0, 0, 0, 1},
    {"Key11In6", kS6, "pad 11", kShotEndRecall, 3, 2, 0, 0, 3, 0, 1},
    {"Key11In8", kS8, "pad 11", kShotEndRecall, 3, 2, 0, 0, 3, 0, 1},
    {"Key11In4", kS4, "pad 11", -1, 3, 2, 0, 0, 0, 0, 1},
    {"Key11In10", kS10, "pad 11", kShotUndoDelete, 2, 2, 0, 0, 0, 0, 2},
    {"Key11In11", kS11, "pad 11", kShotUndoDelete, 2, 2, 0, 0, 0, 0, 2},
    // Key 12 toggles, but not while a recall steps.
    {"Key12In0", kS0Recall, "pad 12", -1, 2, 2, 0, 0, 0, 1, 1},
    {"Key12In4", kS4, "pad 12", -1, 3, 2, 0, 0, 0, 1, 1},
    {"Key12In7", kS7, "pad 12", -1, 3, 2, 0, 0, 3, 1, 1},
    {"Key12In2", kS2, "pad 12", -1, 5, 2, 3, 0, 0, 0, 1},
    {"Key12In3", kS3, "pad 12", -1, 6, 2, 3, 0, 0, 0, 1},
    {"Key12In5", kS5, "pad 12", -1, 5, 2, 3, 0, 0, 0, 1},
    {"Key12In6", kS6, "pad 12", -1, 6, 2, 3, 0, 0, 0, 1},
    {"Key12In8", kS8, "pad 12", -1, 5, 2, 3, 0, 5, 0, 1},
    {"Key12In9", kS9, "pad 12", -1, 6, 2, 3, 0, 6, 0, 1},
    {"Key12InStoreMode", kS0, "pad 12", -1, 2, 2, 0, 0, 0, 0, 0},
    // Key 13 to and from the page view.
    {"Key13From0", kS0, "pad 13", -1, 3, 0, 0, 3, 0, 0, 0},
    {"Key13From1", kS1, "pad 13", -1, 2, 2, 0, 0, 0, 0, 1},
    {"Key13From4", kS4, "pad 13", -1, 3, 0, 0, 3, 0, 0, 1},
    {"Key13From7", kS7, "pad 13", -1, 3, 0, 0, 3, 0, 0, 1},
    {"Key13From10", kS10, "pad 13", -1, 3, 0, 3, 3, 0, 0, 2},
    {"Key13From11", kS11, "pad 13", -1, 0, 2, 3, 0, 0, 0, 2},
    {"Key13In2ChangesNothing", kS2, "pad 13", -1, 5, 2, 3, 0, 0, 0, 1},
    // A digit in the page view picks the page (key 0: page 9, nothing
    // stored); from 11 the pad stays after the delete (10).
    {"PageFrom1", kS1, "pad 0", -1, 0, 0, 0, 0, 0, 0, 1},
    {"PageFrom11", kS11, "pad 0", -1, 0, 0, 3, 0, 0, 0, 2},
    {"PageFrom11BackToPage0", kS11, "pad 1", -1, 0, 2, 3, 0, 0, 0, 2},
    // The mode keys, refused while a recall runs.
    {"Key15While2", kS2, "pad 15", -1, 5, 2, 3, 0, 0, 0, 1},
    {"Key17While8", kS8, "pad 17", -1, 5, 2, 3, 0, 5, 0, 1},
    {"Key15From4", kS4, "pad 15", -1, 2, 2, 0, 0, 0, 0, 0},
    {"Key17From0", kS0Recall, "pad 17", -1, 2, 2, 0, 0, 0, 0, 2},
    {"Key16From10", kS10, "pad 16", -1, 0, 2, 0, 0, 0, 0, 1},
    {"Key16InRecallMode", kS4, "pad 16", -1, 3, 2, 0, 0, 0, 0, 1},
    // The second action: store on an empty register, delete a stored one.
    {"StoreOnStored", kS0, "pad2 1", -1, 2, 2, 0, 0, 0, 0, 0},
    {"DeleteIn0", kS0Delete, "pad2 2", kShotDelete, 2, 0, 3, 0, 0, 0, 2},
    {"DeleteIn10", kS10, "pad2 2", kShotDelete, 0, 0, 3, 0, 0, 0, 2},
    {"DeleteOfEmptyIn10", kS10, "pad2 1", -1, 0, 2, 3, 0, 0, 0, 2},
    {"DeleteIn11Refused", kS11, "pad2 2", -1, 3, 0, 3, 3, 0, 0, 2},
    {"SecondActionInRecallMode", kS0Recall, "pad2 3", -1, 2, 2, 0, 0, 0, 0, 1},
};

class ShotPadKeys : public PadRules, public testing::WithParamInterface<ShotKeyCase> {};

TEST_P(ShotPadKeys, CommandAndTheNextStatesLamps) {
    const ShotKeyCase& c = GetParam();
    console("memory store shot 1 R");
    console("memory store shot 2 R");
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    EXPECT_EQ(commandAfter<QvifShotMemory>(kShotPaths[c.state], c.key), c.command);
    expectLamps({1, 2, 11, 13, 14, 12, 15, 16, 17},
                {c.key1, c.key2, c.key11, c.key13, c.key14, c.key12, c.mode == 0 ? 1 : 0, c.mode == 1 ? 3 : 0,
                 c.mode == 2 ? 1 : 0});
}
INSTANTIATE_TEST_SUITE_P(Table, ShotPadKeys, testing::ValuesIn(kShotKeys), CaseName());

// The reported pad page is 0..9; any other counts as page 0, for the lamps
// and for the page a recall names. Register 2 is on page 0 (key 2), 91 on
// page 9 (key 1).
struct PageBoundCase {
    const char* name;
    int reported;
    int key1, key2;
    int recallKey;
    int recallPage;  // -1: the key's register is empty
};
void PrintTo(const PageBoundCase& c, std::ostream* os) { *os << c.name; }
const PageBoundCase kPageBounds[] = {
    {"Page0", 0, 0, 2, 2, 0},
    {"Page9", 9, 2, 0, 1, 9},
    {"Page9EmptyKey", 9, 2, 0, 2, -1},
    {"Page10CountsAs0", 10, 0, 2, 2, 0},
    {"Page10Key1Empty", 10, 0, 2, 1, -1},
};

class PageBound : public PadRules, public testing::WithParamInterface<PageBoundCase> {};

TEST_P(PageBound, LampsAndRecallOfTheReportedPage) {
    const PageBoundCase& c = GetParam();
    console("memory store shot 2 R");
    console("memory store shot 91 R");
    console("set QvifShotMemory.padPage " + std::to_string(c.reported));
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    console("pad 16");
    expectLamps({1, 2}, {c.key1, c.key2});
    const auto sent = sentBy([&] { ASSERT_TRUE(harness.padKey(c.recallKey)); });
    ASSERT_EQ(sent.empty(), c.recallPage < 0) << sent.size();
    if (c.recallPage >= 0) {
        EXPECT_EQ(sent[0].as<QvifShotMemory>().padPage, c.recallPage);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, PageBound, testing::ValuesIn(kPageBounds), CaseName());

// ---- the event pad ----

// Ways to each pad state with register 1 stored; "E" marks EDIT mode entered
// from that state (the events: 30, 60 and 90 frames, the current time 0).
const std::vector<std::string> kEPgm = {"set QvifEventMemory.memPvwMode 1", "pad 16", "pad 1"};
const std::vector<std::string> kEMemPvw = {"set QvifEventMemory.memPvwMode 0", "pad 16", "pad 1"};
// The recall's reply reports its last step at once.
const std::vector<std::string> kELastStep(const char* mode) {
    return {std::string("set QvifEventMemory.memPvwMode ") + mode, "pad 16", "cmdresult QvifEventMemory 0 100000",
            "pad 1", "reply event 0 3", "cmdresult QvifEventMemory 0"};
}
const std::vector<std::string> kEPgmAnsweredInMemPvw = {
    "set QvifEventMemory.memPvwMode 1", "pad 16", "cmdresult QvifEventMemory 0 2", "pad 1",
    "set QvifEventMemory.memPvwMode 0", "tick 2", "cmdresult QvifEventMemory 0"};
const std::vector<std::string> kEdit = {"pad 18"};

enum EventState { kE0, kE2, kE3, kE4, kE5, kE6, kE6AtOnce, kE7, kE8, kE9, kE10, kE11 };
const std::vector<std::string> kEventPaths[] = {
    {"pad 16"},
    kEPgm,
    kELastStep("1"),
    kEPgm + std::vector<std::string>{"pad 11"},
    kEMemPvw,
    kEMemPvw + std::vector<std::string>{"pad 1"},
    kELastStep("0"),
    kEMemPvw + std::vector<std::string>{"pad 11"},
    kEPgmAnsweredInMemPvw,
    kEPgmAnsweredInMemPvw + std::vector<std::string>{"pad 1"},
    {"pad 17", "pad2 1"},
    {"pad 17", "pad2 1", "pad 13"},
};

struct EventKeyCase {
    const char* name;
    EventState state;
    bool edit;
    const char* key;
    int command;
    int key1, key11, key14;  // the lamps after it
};
void PrintTo(const EventKeyCase& c, std::ostream* os) { *os << c.name; }

const EventKeyCase kEventKeys[] = {
    // The states as reached (key 12 outside a recall's steps only toggles).
    {"State0", kE0, false, "pad 15", -1, 2, 0, 0},
    {"State2", kE2, false, "pad 13", -1, 5, 3, 5},
    {"State3", kE3, false, "pad 13", -1, 6, 3, 6},
    {"State4", kE4, false, "pad 12", -1, 3, 0, 0},
    {"State5", kE5, false, "pad 13", -1, 5, 3, 0},
    {"State6", kE6, false, "pad 13", -1, 6, 3, 0},
    {"State6AtOnceInMemPvw", kE6AtOnce, false, "pad 13", -1, 6, 3, 0},
    {"State7", kE7, false, "pad 12", -1, 3, 0, 3},
    {"State8", kE8, false, "pad 13", -1, 5, 3, 5},
    {"State9", kE9, false, "pad 13", -1, 6, 3, 6},
    {"State10", kE10, false, "pad 12", -1, 0, 3, 0},
    // Key 14 outside EDIT mode: 3, 7, 9 recall again; 2, 8 step on.
    {"Key14From0", kE0, false, "pad 14", -1, 2, 0, 0},
    {"Key14From2", kE2, false, "pad 14", kEventNextStep, 6, 3, 6},
    {"Key14From3", kE3, false, "pad 14", kEventRecallPgm, 5, 3, 5},
    {"Key14From4", kE4, false, "pad 14", -1, 3, 0, 0},
    {"Key14From5", kE5, false, "pad 14", -1, 5, 3, 0},
    {"Key14From6", kE6, false, "pad 14", -1, 6, 3, 0},
    {"Key14From7", kE7, false, "pad 14", kEventRecallPgm, 5, 3, 5},
    {"Key14From8", kE8, false, "pad 14", kEventNextStep, 6, 3, 6},
    {"Key14From9", kE9, false, "pad 14", kEventRecallPgm, 5, 3, 5},
    {"Key14From10", kE10, false, "pad 14", -1, 0, 3, 0},
    {"Key14From11", kE11, false, "pad 14", -1, 3, 3, 0},
    // The same key in 6 recalls into MEM-PVW; key 11 undoes a delete.
    {"SameKeyIn6", kE6, false, "pad 1", kEventRecallMemPvw, 5, 3, 0},
    {"Key11In10", kE10, false, "pad 11", kEventUndo, 2, 0, 0},
    {"Key11In5", kE5, false, "pad 11", kEventEndRecall, 3, 0, 3},
    // Key 18 enters EDIT mode even while a recall runs.
    {"Key18In2", kE2, false, "pad 18", kEventEnterEdit, 0, 0, 5},
    {"Key18In11", kE11, false, "pad 18", kEventEnterEdit, 0, 0, 3},
    // EDIT mode: keys 0, 1, 2, 4 and 10 are refused in 2, 5 and 8; keys 3,
    // 5 to 9 and 11 also in 3, 6 and 9. Key 14 steps on in 2, 5 and 8 and
    // recalls otherwise; its reply moves the pad on as outside EDIT mode.
    {"Edit0Key1", kE0, true, "pad 1", 17, 0, 0, 3},
    {"Edit0Key5", kE0, true, "pad 5", 15, 0, 3, 3},
    {"Edit0Key14", kE0, true, "pad 14", kEventRecallPgm, 0, 0, 5},
    {"Edit2Key1", kE2, true, "pad 1", -1, 0, 0, 5},
    {"Edit2Key10", kE2, true, "pad 10", -1, 0, 0, 5},
    {"Edit2Key5", kE2, true, "pad 5", -1, 0, 0, 5},
    {"Edit2Key11", kE2, true, "pad 11", -1, 0, 0, 5},
    {"Edit2Key14", kE2, true, "pad 14", kEventNextStep, 0, 0, 6},
    {"Edit3Key1", kE3, true, "pad 1", 17, 0, 0, 6},
    {"Edit3Key10", kE3, true, "pad 10", 20, 0, 0, 6},
    {"Edit3Key4", kE3, true, "pad 4", 14, 0, 3, 6},
    {"Edit3Key5", kE3, true, "pad 5", -1, 0, 0, 6},
    {"Edit3Key6", kE3, true, "pad 6", -1, 0, 0, 6},
    {"Edit3Key11", kE3, true, "pad 11", -1, 0, 0, 6},
    {"Edit3Key14", kE3, true, "pad 14", kEventRecallPgm, 0, 0, 5},
    {"Edit4Key5", kE4, true, "pad 5", 15, 0, 3, 3},
    {"Edit5Key4", kE5, true, "pad 4", -1, 0, 0, 5},
    {"Edit5Key14", kE5, true, "pad 14", kEventNextStep, 0, 0, 6},
    {"Edit6Key2", kE6, true, "pad 2", 18, 0, 0, 6},
    {"Edit6Key9", kE6, true, "pad 9", -1, 0, 0, 6},
    {"Edit6Key14", kE6, true, "pad 14", kEventRecallPgm, 0, 0, 5},
    {"Edit7Key9", kE7, true, "pad 9", 13, 0, 3, 3},
    {"Edit8Key0", kE8, true, "pad 0", -1, 0, 0, 5},
    {"Edit8Key14", kE8, true, "pad 14", kEventNextStep, 0, 0, 6},
    {"Edit9Key0", kE9, true, "pad 0", 19, 0, 0, 6},
    {"Edit9Key7", kE9, true, "pad 7", -1, 0, 0, 6},
    {"Edit10Key8", kE10, true, "pad 8", 12, 0, 0, 3},
    // Second actions are not EDIT keys; 12, 13 and 18 do nothing.
    {"Edit0SecondAction", kE0, true, "pad2 2", -1, 0, 0, 3},
    {"Edit0Key13", kE0, true, "pad 13", -1, 0, 0, 3},
    {"Edit0Key18", kE0, true, "pad 18", -1, 0, 0, 3},
    // Leaving EDIT mode: the reply idles the pad.
    {"Edit2Key16", kE2, true, "pad 16", kEventLeaveEdit, 2, 0, 0},
    {"Edit8Key17", kE8, true, "pad 17", kEventLeaveEdit, 2, 0, 0},
};

class EventPadKeys : public PadRules, public testing::WithParamInterface<EventKeyCase> {};

TEST_P(EventPadKeys, CommandAndTheNextStatesLamps) {
    const EventKeyCase& c = GetParam();
    console("memory timeline 30 60 90");
    console("memory store event 1 R");
    ASSERT_TRUE(harness.openMenu(kEventPadMenuId));
    std::vector<std::string> lines = kEventPaths[c.state];
    if (c.edit) lines.push_back("pad 18");
    EXPECT_EQ(commandAfter<QvifEventMemory>(lines, c.key), c.command);
    const bool editAfter = (c.edit || c.command == kEventEnterEdit) && c.command != kEventLeaveEdit;
    expectLamps({1, 11, 14, 18}, {c.key1, c.key11, c.key14, editAfter ? 3 : 0});
}
INSTANTIATE_TEST_SUITE_P(Table, EventPadKeys, testing::ValuesIn(kEventKeys), CaseName());

// The undo lamp (key 11 in EDIT mode) after each EDIT command: lit by 13 to
// 16 and 21, put out by 9 and by entering EDIT mode, kept by the others.
struct UndoCase {
    const char* name;
    const char* key;
    int command;
    int lampAfterADarkOne;
    int lampAfterALitOne;
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
const UndoCase kUndos[] = {
    {"Key7Sends11", "pad 7", 11, 0, 3},  {"Key8Sends12", "pad 8", 12, 0, 3},
    {"Key9Sends13", "pad 9", 13, 3, 3},  {"Key4Sends14", "pad 4", 14, 3, 3},
    {"Key5Sends15", "pad 5", 15, 3, 3},  {"Key6Sends16", "pad 6", 16, 3, 3},
    {"Key1Sends17", "pad 1", 17, 0, 3},  {"Key2Sends18", "pad 2", 18, 0, 3},
    {"Key0Sends19", "pad 0", 19, 0, 3},  {"Key10Sends20", "pad 10", 20, 0, 3},
    {"Key11Sends9", "pad 11", kEventUndo, 0, 0},
};

class UndoLamp : public PadRules, public testing::WithParamInterface<UndoCase> {
protected:
    void SetUp() override {
        PadRules::SetUp();
        console("memory timeline 30 60 90");
        ASSERT_TRUE(harness.openMenu(kEventPadMenuId));
        ASSERT_EQ(commandAfter<QvifEventMemory>({}, "pad 18"), kEventEnterEdit);
    }
};

TEST_P(UndoLamp, AfterADarkAndALitOne) {
    const UndoCase& c = GetParam();
    EXPECT_EQ(commandAfter<QvifEventMemory>({}, c.key), c.command);
    EXPECT_EQ(lamp(11), c.lampAfterADarkOne);
    ASSERT_EQ(commandAfter<QvifEventMemory>({}, "pad 9"), 13);
    ASSERT_EQ(lamp(11), 3);
    EXPECT_EQ(commandAfter<QvifEventMemory>({}, c.key), c.command);
    EXPECT_EQ(lamp(11), c.lampAfterALitOne);
}
INSTANTIATE_TEST_SUITE_P(Table, UndoLamp, testing::ValuesIn(kUndos), CaseName());

TEST_F(UndoLamp, SetDurationLightsItAndEnteringEditPutsItOut) {
    QvtkPage& page = event();
    const auto sent = sentBy([&] { menuOf(page, 1).valueChanged(3); });  // event duration, Set
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().as<QvifEventMemory>().command.command, kEventSetDuration);
    ASSERT_TRUE(harness.openMenu(kEventPadMenuId));
    EXPECT_EQ(lamp(11), 3);
    ASSERT_EQ(commandAfter<QvifEventMemory>({}, "pad 16"), kEventLeaveEdit);
    ASSERT_EQ(commandAfter<QvifEventMemory>({}, "pad 18"), kEventEnterEdit);
    EXPECT_EQ(lamp(11), 0);
}

}  // namespace
