// The numeric pads: the keys of each mode, the engine's replies that move a
// recall on, and the lamps they leave.
#include "MemoryFixture.h"

namespace {

using namespace memory_test;

int lamp(int key) { return QvtkMemory::instance().lamp(key); }

class Pads : public MemoryApp {
protected:
    void SetUp() override {
        MemoryApp::SetUp();
        for (int key = 0; key <= 18; ++key) QvtkMemory::instance().numpadLedCtl(key, 0);
    }
    // Registers stored in the engine (0-based), then the pad page opened.
    void openPad(int menuId, const char* memory, std::initializer_list<int> stored) {
        for (int k : stored) console(std::string("memory store ") + memory + " " + std::to_string(k + 1) + " R");
        ASSERT_TRUE(harness.openMenu(menuId));
    }
    void openShotPad(std::initializer_list<int> stored) { openPad(kShotPadMenuId, "shot", stored); }
    void openEventPad(std::initializer_list<int> stored) { openPad(kEventPadMenuId, "event", stored); }
    std::vector<qv::SentRecord> key(int code) {
        return sentBy([&] { ASSERT_TRUE(harness.padKey(code)); });
    }
    std::vector<qv::SentRecord> second(int code) {
        return sentBy([&] { ASSERT_TRUE(harness.padAction(code)); });
    }
    template <class Record = QvifShotMemory>
    static int commandOf(const std::vector<qv::SentRecord>& sent) {
        for (const qv::SentRecord& s : sent) {
            if (!s.is<Record>()) continue;
            const Record r = s.as<Record>();
            if (r.command.mask & CommandBlock::kCommand) return r.command.command;
        }
        return -1;
    }
    // A reply the engine did not make: the result and state given.
    void shotReply(int16_t result, uint16_t state) {
        QvifShotMemory r = harness.stored<QvifShotMemory>();
        r.command.mask = CommandBlock::kResult | CommandBlock::kState;
        r.command.result = result;
        r.command.state = state;
        harness.deliver(r);
    }
};

// One step of a recall on the shot pad: a console line (a key, a notice, a
// change on the engine's side), the command it sends, and the lamps of
// register key 1, key 11 and key 14 once the engine has answered.
struct RecallStep {
    const char* line;
    int command;  // -1: none
    int lamp1, lamp11, lamp14;
};
struct RecallCase {
    const char* name;
    const char* setup;
    std::vector<RecallStep> steps;
};
void PrintTo(const RecallCase& c, std::ostream* os) { *os << c.name; }

const RecallCase kRecalls[] = {
    // MEM PVW mode PGM: recall (3) gives state 1, padState 2; the same key
    // steps on (5) to state 3, padState 3; key 11 ends it (6), padState 4.
    {"PgmRecall", "set QvifShotMemory.memPvwMode 1",
     {{"pad 1", kShotRecallPgm, 5, 3, 0}, {"pad 1", kShotNextStep, 6, 3, 0}, {"pad 11", kShotEndRecall, 3, 0, 0}}},
    // Recall into MEM-PVW (4): state 2, padState 5; the key steps on to 6.
    {"MemPvwRecall", "set QvifShotMemory.memPvwMode 0",
     {{"pad 1", kShotRecallMemPvw, 5, 3, 0}, {"pad 1", kShotNextStep, 6, 3, 0}}},
    // Sent in PGM mode, answered after the mode went to MEM-PVW: padState 8,
    // where key 14 steps on.
    {"PgmRecallAnsweredInMemPvw", "cmdresult QvifShotMemory 0 2",
     {{"pad 1", kShotRecallPgm, 2, 0, 0}, {"set QvifShotMemory.memPvwMode 0", -1, 2, 0, 0}, {"tick 2", -1, 5, 3, 5},
      {"pad 14", kShotNextStep, 5, 3, 5}, {"tick 2", -1, 6, 3, 6}}},
    // A progress notice with state 0 finishes the running recall: 2 -> 4.
    {"ProgressEndsIt", "set QvifShotMemory.memPvwMode 1",
     {{"pad 1", kShotRecallPgm, 5, 3, 0}, {"memory notice shot 0", -1, 3, 0, 0}}},
    // Only the key that started the recall moves it on.
    {"OtherKeyDoesNothing", "set QvifShotMemory.memPvwMode 1",
     {{"pad 1", kShotRecallPgm, 5, 3, 0}, {"pad 2", -1, 5, 3, 0}}},
};

class ShotRecall : public Pads, public testing::WithParamInterface<RecallCase> {};

TEST_P(ShotRecall, StepsAndLamps) {
    const RecallCase& c = GetParam();
    console(c.setup);
    openShotPad({0, 1});
    key(16);
    ASSERT_EQ(lamp(16), 3);
    for (const RecallStep& s : c.steps) {
        const auto sent = sentBy([&] { ASSERT_TRUE(harness.console(s.line)) << harness.consoleOutput(); });
        EXPECT_EQ(commandOf(sent), s.command) << s.line;
        EXPECT_EQ(lamp(1), s.lamp1) << s.line;
        EXPECT_EQ(lamp(11), s.lamp11) << s.line;
        EXPECT_EQ(lamp(14), s.lamp14) << s.line;
    }
}
INSTANTIATE_TEST_SUITE_P(Table, ShotRecall, testing::ValuesIn(kRecalls), CaseName());

TEST_F(Pads, AReplyThatDoesNotFitShowsErrorAndFreesThePad) {
    console("cmdresult QvifShotMemory 0 100000");
    openShotPad({0});
    key(16);
    EXPECT_EQ(commandOf(key(1)), kShotRecallPgm);
    shotReply(0, 3);
    EXPECT_EQ(probe::dialogText(shot()), "Error!!");
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    // Free again, and the recall did not start: the same key starts it anew.
    EXPECT_EQ(commandOf(key(1)), kShotRecallPgm);
}

TEST_F(Pads, StoreOnAnEmptyRegisterNamesIt) {
    openShotPad({4});
    const auto sent = second(3);
    ASSERT_EQ(sent.size(), 1u);
    const QvifShotMemory r = sent[0].as<QvifShotMemory>();
    EXPECT_EQ(r.mask, QvifShotMemory::kPadPage | QvifShotMemory::kPadIndex | QvifShotMemory::kRegName);
    EXPECT_EQ(r.padIndex, 2);
    EXPECT_STREQ(r.regName, "SHOT003");
    EXPECT_EQ(r.command.command, kShotStore);
    EXPECT_EQ(harness.stored<QvifShotMemory>().status[2], 1);
    EXPECT_EQ(lamp(3), 2);
    // On a stored register in store mode nothing happens.
    EXPECT_TRUE(second(5).empty());
}

TEST_F(Pads, RegisterHundredIsPageNineKeyZero) {
    openShotPad({});
    key(13);
    auto sent = key(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifShotMemory>().padPage, 9);
    sent = second(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].as<QvifShotMemory>().regName, "SHOT100");
    EXPECT_EQ(sent[0].as<QvifShotMemory>().padPage, 9);
    EXPECT_EQ(sent[0].as<QvifShotMemory>().padIndex, 9);
    EXPECT_EQ(harness.stored<QvifShotMemory>().status[99], 1);
}

TEST_F(Pads, NoKeyWhileACommandIsPending) {
    console("cmdresult QvifShotMemory 0 100000");
    openShotPad({});
    ASSERT_EQ(second(1).size(), 1u);
    EXPECT_TRUE(second(2).empty());
    EXPECT_TRUE(key(13).empty());
    harness.tick(ticksForSteps(10));
    EXPECT_EQ(second(2).size(), 1u);
}

TEST_F(Pads, KeysWhileThePadIsClosedAreIgnoredAndOpeningLightsTheLamps) {
    openShotPad({6});
    ASSERT_TRUE(harness.openMenu(kShotMenuId));
    EXPECT_TRUE(sentBy([&] { harness.padAction(1); }).empty());
    QvtkMemory::instance().numpadLedCtl(7, 0);
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    EXPECT_EQ(lamp(7), 2);
    EXPECT_EQ(lamp(15), 1);
}

TEST_F(Pads, DeleteTheLastRecalledRegisterAndUndoIt) {
    openShotPad({0});
    key(16);
    key(1);
    key(11);
    key(17);
    EXPECT_EQ(lamp(17), 1);
    EXPECT_EQ(commandOf(second(1)), kShotDelete);
    EXPECT_EQ(harness.stored<QvifShotMemory>().status[0], 0);
    // After a delete key 11 lights for the undo, and the list has no highlight.
    EXPECT_EQ(lamp(11), 3);
    EXPECT_EQ(commandOf(key(11)), kShotUndoDelete);
    EXPECT_EQ(harness.stored<QvifShotMemory>().status[0], 1);
    EXPECT_EQ(lamp(11), 0);
    // Delete mode on an empty register does nothing.
    EXPECT_TRUE(second(5).empty());
}

// The app's page events by local page: 2 is the shot pad; the app has no
// page above 3, and an event for one does nothing.
struct LocalPageCase {
    const char* name;
    uint8_t localPage;
    int command;  // of the shot pad; -1: nothing is sent
};
void PrintTo(const LocalPageCase& c, std::ostream* os) { *os << c.name; }
const LocalPageCase kLocalPages[] = {
    {"ShotPad", 2, kShotRecallPgm},
    {"PastTheLastPage", 4, -1},
    {"FarPastIt", 255, -1},
};

class LocalPage : public Pads, public testing::WithParamInterface<LocalPageCase> {};

TEST_P(LocalPage, OnlyTheAppsPagesTakeEvents) {
    openShotPad({0});
    key(16);
    QvifEvent e;
    e.kind = QvifEvent::kPadKey;
    e.pageId = GetParam().localPage;
    e.code = 1;
    const auto& onEvent = AppRegister::apps[0]->handler<QvifEvent>();
    ASSERT_NE(onEvent, nullptr);
    const auto sent = sentBy([&] { onEvent(e); });
    EXPECT_EQ(commandOf(sent), GetParam().command);
    EXPECT_EQ(sent.empty(), GetParam().command < 0) << sent.size() << " requests";
}
INSTANTIATE_TEST_SUITE_P(Table, LocalPage, testing::ValuesIn(kLocalPages), CaseName());

TEST_F(Pads, TheToggleKeyWorksInRecallModeOnly) {
    openShotPad({});
    EXPECT_TRUE(key(12).empty());
    key(16);
    const auto sent = key(12);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifShotMemory>().mask, QvifShotMemory::kPadToggle);
    EXPECT_EQ(harness.stored<QvifShotMemory>().padToggle, 1);
    EXPECT_EQ(lamp(12), 1);
}

struct PageViewCase {
    const char* name;
    std::vector<int> stored;
    int padPage;
    std::vector<std::pair<int, int>> lamps;  // key, value
};
void PrintTo(const PageViewCase& c, std::ostream* os) { *os << c.name; }
const PageViewCase kPageViews[] = {
    // Page p is lamp key (p + 1) mod 10; the pad's own page at 3.
    {"Page0Stored", {5}, 0, {{1, 3}, {2, 0}, {0, 0}}},
    {"Page9Stored", {95}, 0, {{1, 3}, {0, 2}, {9, 0}}},
    {"PadOnPage4", {12, 45}, 4, {{5, 3}, {2, 2}, {1, 0}}},
    // A page outside 0..9 counts as page 0.
    {"PageOutOfRange", {3}, 205, {{1, 3}, {6, 0}, {0, 0}}},
};

class PageView : public Pads, public testing::WithParamInterface<PageViewCase> {};

TEST_P(PageView, LampsShowThePagesHoldingRegisters) {
    for (int k : GetParam().stored) console("memory store shot " + std::to_string(k + 1) + " R");
    console("set QvifShotMemory.padPage " + std::to_string(GetParam().padPage));
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    key(13);
    for (const auto& [k, value] : GetParam().lamps) EXPECT_EQ(lamp(k), value) << "key " << k;
    EXPECT_EQ(lamp(13), 3);
}
INSTANTIATE_TEST_SUITE_P(Table, PageView, testing::ValuesIn(kPageViews), CaseName());

// The engine's own store of a register on another page changes only that
// register's status: the open pad stays on its page and key, and the
// record's name field, which names the register it addresses (1), stays as
// it was.
TEST_F(Pads, ARegisterStoredOnAnotherPageLeavesThePadWhereItIs) {
    console("set QvifShotMemory.padPage 4");
    console("set QvifShotMemory.padIndex 7");
    const QvifShotMemory before = harness.stored<QvifShotMemory>();
    ASSERT_TRUE(harness.openMenu(kShotPadMenuId));
    key(13);
    console("memory store shot 25 R");
    const QvifShotMemory after = harness.stored<QvifShotMemory>();
    EXPECT_EQ(after.padPage, 4);
    EXPECT_EQ(after.padIndex, 7);
    EXPECT_EQ(std::string(after.regName, strnlen(after.regName, sizeof after.regName)),
              std::string(before.regName, strnlen(before.regName, sizeof before.regName)));
    EXPECT_EQ(after.status[24], 1);
    EXPECT_EQ(lamp(5), 3);  // the pad's own page, 4
    EXPECT_EQ(lamp(3), 2);  // page 2 now holds a register
}

// ---- the event pad ----

class EventPad : public Pads {
protected:
    // EDIT mode on three events of 30, 60 and 90 frames.
    void editing(uint32_t currentTime = 0) {
        console("memory timeline 30 60 90");
        openEventPad({});
        ASSERT_EQ(commandOf<QvifEventMemory>(key(18)), kEventEnterEdit);
        console("set QvifEventMemory.currentEvent 2");
        console("set QvifEventMemory.currentTime " + std::to_string(currentTime));
    }
};

TEST_F(EventPad, Key18EntersEditAndTheReplyLightsTheEditLamps) {
    editing();
    EXPECT_EQ(harness.stored<QvifEventMemory>().editMode, 1);
    EXPECT_EQ(lamp(18), 3);
    EXPECT_EQ(lamp(14), 3);
    EXPECT_EQ(lamp(15), 0);
    EXPECT_EQ(lamp(16), 0);
}

TEST_F(EventPad, Key18WithoutEventsLeavesKey14Dark) {
    openEventPad({});
    key(18);
    EXPECT_EQ(lamp(18), 3);
    EXPECT_EQ(lamp(14), 0);
}

struct EditCase {
    const char* name;
    int key;
    uint32_t currentTime;
    int command;  // -1: refused
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
const EditCase kEditCases[] = {
    {"Key6AtZero", 6, 0, 16},
    {"Key6AtSecondStart", 6, 30, 16},
    {"Key6AtThirdStart", 6, 90, 16},
    {"Key6InsideAnEvent", 6, 45, -1},
    {"Key6PastTheEnd", 6, 200, -1},
    {"Key8InsideAnEvent", 8, 10, -1},
    {"Key8AtStart", 8, 30, 12},
    {"Key1Anywhere", 1, 45, 17},
    {"Key0", 0, 45, 19},
    {"Key11Undo", 11, 45, kEventUndo},
    {"Key14Recall", 14, 45, kEventRecallPgm},
    {"Key12Ignored", 12, 0, -1},
    {"Key13Ignored", 13, 0, -1},
};

class EditKeys : public EventPad, public testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, SendTheirCommandWithTheCurrentEvent) {
    editing(GetParam().currentTime);
    const auto sent = key(GetParam().key);
    EXPECT_EQ(commandOf<QvifEventMemory>(sent), GetParam().command);
    if (GetParam().command < 0) return;
    const QvifEventMemory r = sent.at(0).as<QvifEventMemory>();
    EXPECT_EQ(r.mask, QvifEventMemory::kEventIndex);
    EXPECT_EQ(r.eventIndex, 2);
}
INSTANTIATE_TEST_SUITE_P(Table, EditKeys, testing::ValuesIn(kEditCases), CaseName());

// A timeline the memory service cannot read leaves no event start behind:
// the keys that need one are refused and the timeline shows no event, until
// a report brings the events again.
TEST_F(EventPad, AFailedTimelineReadLeavesNoStaleEventStarts) {
    editing(30);
    console("memory timeline fail");
    EXPECT_EQ(commandOf<QvifEventMemory>(key(6)), -1);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(8)), -1);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(14)), -1);
    event();
    EXPECT_EQ(countStrings(shownDrawing(), "EVENT:00/00"), 2);
    ASSERT_TRUE(harness.openMenu(kEventPadMenuId));
    console("set QvifEventMemory.currentTime 30");
    EXPECT_EQ(commandOf<QvifEventMemory>(key(6)), 16);
}

TEST_F(EventPad, Key3SwitchesTheBarWithoutACommand) {
    editing();
    const auto sent = key(3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifEventMemory>().mask, QvifEventMemory::kBarFromCursor);
    EXPECT_EQ(harness.stored<QvifEventMemory>().barFromCursor, 1);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(1)), 17);  // no command was pending
}

TEST_F(EventPad, AnEditOperationLightsItsKeyForTwoTimerCalls) {
    editing(30);
    key(8);
    EXPECT_EQ(lamp(8), 3);
    EXPECT_EQ(lamp(11), 0);
    harness.tick(ticksForCalls(2));
    EXPECT_EQ(lamp(8), 0);
    // Insert (16) lights key 6 and the undo.
    key(6);
    EXPECT_EQ(lamp(6), 3);
    EXPECT_EQ(lamp(11), 3);
}

TEST_F(EventPad, LeavingEditSetsTheModeAndTheReplyIdlesThePad) {
    editing();
    EXPECT_EQ(commandOf<QvifEventMemory>(key(17)), kEventLeaveEdit);
    EXPECT_EQ(harness.stored<QvifEventMemory>().editMode, 0);
    EXPECT_EQ(lamp(17), 1);
    EXPECT_EQ(lamp(18), 0);
    EXPECT_EQ(lamp(14), 0);
}

TEST_F(EventPad, RecallInMemPvwModeStepsWithItsOwnNumbers) {
    console("set QvifEventMemory.memPvwMode 0");
    openEventPad({0});
    key(16);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(1)), kEventRecallMemPvw);
    EXPECT_EQ(lamp(1), 5);
    EXPECT_EQ(lamp(11), 3);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(1)), kEventNextStep);
    EXPECT_EQ(lamp(1), 6);
    EXPECT_EQ(commandOf<QvifEventMemory>(key(11)), kEventEndRecall);
    EXPECT_EQ(lamp(1), 3);
    // Store and delete on the event pad.
    key(15);
    const auto sent = second(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].as<QvifEventMemory>().regName, "EMEM002");
    EXPECT_EQ(sent[0].as<QvifEventMemory>().command.command, kEventStore);
}

TEST_F(EventPad, AnEventErrorFreesThePadAndKeepsItsState) {
    console("cmdresult QvifEventMemory -2300");
    openEventPad({});
    key(18);
    EXPECT_EQ(probe::dialogText(event()), "Event Delete Error\n(ErrNo=-02300)");
    ASSERT_TRUE(harness.openMenu(kEventPadMenuId));
    console("cmdresult QvifEventMemory 0");
    EXPECT_EQ(commandOf<QvifEventMemory>(key(18)), kEventEnterEdit);
}

}  // namespace
