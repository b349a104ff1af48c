// The "Event Memory" page: its requests, the durations at the frame rate of
// the video format, what the reports show and which drawing the page shows.
#include "MemoryFixture.h"
#include "qvif_system.h"

namespace {

using namespace memory_test;

// The values are the positions of the submenus on the page, so their order must follow the page's
// order.
enum EventMenu {
    kMark, kEventDuration, kTotalDuration, kTimeline, kPlay, kEStore, kERecall, kEXpt, kERegister, kEPath, kEMemPvw
};
// Positions inside both duration menus. The three numbers only change the entry; kSet is the item
// that sends the duration command.
enum DurationPos { kMinute, kSecond, kFrame, kSet };

using E = QvifEventMemory;
// The record kind expected for every request in the table below.
constexpr uint16_t kEvent = E::wireKind;

// Each row gives a case name, the menu and position, how the item is operated, the value set on it
// and the expected record. The value is the item's index, which is not always what is sent: Clip
// index 1 sends 2, and the last entry, "off", sends 0. Page and number send the index plus 1. The
// rows that ask again expect an empty record, since changing a duration number sends no data yet.
const RequestCase kEventRequests[] = {
    {"PauseOn", kMark, 0, Action::SetAndCall, 1, [] { return field(E::kPause, &E::pause, 1); }, kEvent},
    {"Clip2", kMark, 1, Action::SetAndCall, 1, [] { return field(E::kClip, &E::clip, 2); }, kEvent},
    {"ClipOff", kMark, 1, Action::SetAndCall, 2, [] { return field(E::kClip, &E::clip, 0); }, kEvent},
    {"Gpi19", kMark, 2, Action::SetAndCall, 18, [] { return field(E::kGpiOut, &E::gpiOut, 19); }, kEvent},
    {"GpiOff", kMark, 2, Action::SetAndCall, 19, [] { return field(E::kGpiOut, &E::gpiOut, 0); }, kEvent},
    {"MinuteAsksAgain", kEventDuration, kMinute, Action::SetAndCall, 3, [] { return bytesOf(E{}); }, kEvent},
    {"FrameAsksAgain", kTotalDuration, kFrame, Action::SetAndCall, 3, [] { return bytesOf(E{}); }, kEvent},
    {"ViewNormal", kTimeline, 0, Action::SetAndCall, 0, [] { return field(E::kTimelineView, &E::timelineView, 0); }, kEvent},
    {"PlayLoop", kPlay, 0, Action::SetAndCall, 1, [] { return field(E::kPlayMode, &E::playMode, 1); }, kEvent},
    {"StoreKeyOff", kEStore, 1, Action::SetAndCall, 0, [] { return selectFlag(&E::storeSelect, 1, 0); }, kEvent},
    {"RecallPinP2Off", kERecall, 3, Action::SetAndCall, 0, [] { return selectFlag(&E::recallSelect, 3, 0); }, kEvent},
    {"XptBkgdOn", kEXpt, 0, Action::SetAndCall, 1, [] { return selectFlag(&E::xptDisable, 0, 1); }, kEvent},
    {"Page2", kERegister, kPage, Action::SetAndCall, 1, [] { return field(E::kRegPage, &E::regPage, 2); }, kEvent},
    {"No7", kERegister, kNo, Action::SetAndCall, 6, [] { return field(E::kRegNo, &E::regNo, 7); }, kEvent},
    {"EffectCut", kEPath, 0, Action::SetAndCall, 0, [] { return field(E::kPathEffect, &E::pathEffect, 0); }, kEvent},
    {"PinPBusCut", kEPath, 1, Action::SetAndCall, 0, [] { return field(E::kPathPinPBus, &E::pathPinPBus, 0); }, kEvent},
    {"TransStep", kEPath, 2, Action::SetAndCall, 2, [] { return field(E::kTransPath, &E::transPath, 2); }, kEvent},
    {"HueStep", kEPath, 3, Action::SetAndCall, 4, [] { return field(E::kHuePath, &E::huePath, 4); }, kEvent},
    {"ModeMemPvw", kEMemPvw, 0, Action::SetAndCall, 0, [] { return field(E::kMemPvwMode, &E::memPvwMode, 0); }, kEvent},
};

class EventRequests : public MemoryApp, public testing::WithParamInterface<RequestCase> {};

TEST_P(EventRequests, SendOneFieldUnderItsBit) {
    // Opened outside sentBy, so that whatever the opening itself sends is not taken for the
    // request under test.
    QvtkPage& page = event();
    const auto sent = sentBy([&] { act(page, GetParam()); });
    expectSent(sent, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Table, EventRequests, testing::ValuesIn(kEventRequests), CaseName());

TEST_F(MemoryApp, EventRenameAndCopyCarryTheirCommands) {
    QvtkPage& page = event();
    // Index 9 is page 10, and the number stays at 1. Both commands below must name that register.
    menuOf(page, kERegister).get(kPage)->setValue(9);
    auto sent = rename(page, kERegister, "Finale");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(renameCommand<E>(10, 1, "Finale", kEventRename)));
    QvtkSubmenu& regi = menuOf(page, kERegister);
    // Index 99 stands for destination 100. The change only brings up the confirmation; the copy
    // command is checked after the answer. ASSERT_TRUE leaves just the lambda here, not the test.
    sentBy([&] { ASSERT_TRUE(probe::change(page, regi, kCopyTo, 99)); });
    sent = sentBy([&] { probe::answerConfirmation(page, true); });
    E copy = registerCommand<E>(E::kCopyTo, 10, 1, kEventCopy);
    copy.copyTo = 100;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(copy));
}

// ---- durations ----

class Durations : public MemoryApp {
protected:
    // The format decides the frames per second by which durations are split and put together.
    void format(int f) { engineSets("QvifSystem.format", std::to_string(f)); }
    std::vector<qv::SentRecord> setTo(QvtkPage& page, int menu, int m, int s, int f) {
        QvtkSubmenu& d = menuOf(page, menu);
        // The menu needs the focus before anything is entered: each change asks the engine again,
        // and a focused menu keeps its numbers when the answer has no bit for them. This is an
        // EXPECT because ASSERT works only in functions returning void.
        EXPECT_TRUE(probe::focus(page, d));
        const int values[] = {m, s, f};
        for (int pos : {kMinute, kSecond, kFrame}) {
            const auto asked = sentBy([&] {
                d.get(pos)->setValue(values[pos]);
                d.valueChanged(pos);
            });
            // One request for each changed number, the empty one of the "AsksAgain" rows.
            EXPECT_EQ(asked.size(), 1u);
        }
        // Only what "Set" sends is returned; the three requests before it are already consumed.
        return sentBy([&] { d.valueChanged(kSet); });
    }
};

// Each number field of both duration menus on format 0 (30 frames a
// second), the others as the page opened with them (one
// second): "Set" then sends the frames of the field's maximum with them.
struct DurationFieldCase {
    NumberFieldRange field;
    // What "Set" must send once the field stands at its maximum.
    uint32_t frames;
};
void PrintTo(const DurationFieldCase& c, std::ostream* os) { *os << c.field.name; }
// The page opens with 0 m 1 s 0 f. Minutes at 59 keep that second: 59 * 60 * 30 + 30 = 106230.
// Seconds at 59 replace it: 59 * 30 = 1770. Frames at 29 add to it: 30 + 29 = 59.
const DurationFieldCase kDurationFields[] = {
    {{"EventMinute", kEventDuration, kMinute, 0, 59, 0, "59", nullptr}, 59 * 60 * 30 + 30},
    {{"EventSecond", kEventDuration, kSecond, 0, 59, 0, "59", nullptr}, 59 * 30},
    {{"EventFrame", kEventDuration, kFrame, 0, 29, 0, "29", nullptr}, 30 + 29},
    {{"TotalMinute", kTotalDuration, kMinute, 0, 59, 0, "59", nullptr}, 59 * 60 * 30 + 30},
    {{"TotalSecond", kTotalDuration, kSecond, 0, 59, 0, "59", nullptr}, 59 * 30},
    {{"TotalFrame", kTotalDuration, kFrame, 0, 29, 0, "29", nullptr}, 30 + 29},
};

class DurationField : public Durations, public testing::WithParamInterface<DurationFieldCase> {};

TEST_P(DurationField, RangeAndStepsAtBothEndsAndSetSendsTheMaximum) {
    const DurationFieldCase& c = GetParam();
    // Set before the page opens, as the frame field's maximum of 29 follows from this rate.
    format(0);
    QvtkPage& page = event();
    QvtkSubmenu& d = menuOf(page, c.field.menu);
    // Has to come before "Set", since it leaves the field at the maximum that the expected frames
    // are computed from.
    expectNumberRange(page, d, c.field);
    const auto sent = sentBy([&] { ASSERT_TRUE(probe::press(page, d, kSet)); });
    ASSERT_EQ(sent.size(), 1u);
    const E r = sent[0].as<E>();
    EXPECT_EQ(c.field.menu == kEventDuration ? r.eventDuration : r.totalDuration, c.frames);
}
// The case name sits one level down, in the field member, so this suite brings its own naming
// function.
INSTANTIATE_TEST_SUITE_P(Table, DurationField, testing::ValuesIn(kDurationFields),
                         [](const testing::TestParamInfo<DurationFieldCase>& c) { return c.param.field.name; });

TEST_F(Durations, SetSendsTheEventDurationWithTheCurrentEvent) {
    // Format 1 runs at 25 frames a second, so 1 m 2 s 3 f is 62 * 25 + 3 = 1553 frames.
    format(1);
    engineSets("QvifEventMemory.currentEvent", "4");
    QvtkPage& page = event();
    const auto sent = setTo(page, kEventDuration, 1, 2, 3);
    E want;
    // The duration belongs to one event, so the current event's index must travel with it under
    // its own bit.
    want.mask = E::kEventDuration | E::kEventIndex;
    want.eventDuration = 1553;
    want.eventIndex = 4;
    want.command.mask = CommandBlock::kCommand;
    want.command.command = kEventSetDuration;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

TEST_F(Durations, SetSendsTheTotalDurationAlone) {
    format(5);
    QvtkPage& page = event();
    const auto sent = setTo(page, kTotalDuration, 2, 0, 49);
    E want;
    // The total belongs to the whole timeline, so no event index goes with it. Format 5 runs at 50
    // frames a second: 120 * 50 + 49 = 6049.
    want.mask = E::kTotalDuration;
    want.totalDuration = 50 * 120 + 49;
    want.command.mask = CommandBlock::kCommand;
    want.command.command = kEventSetTotalDuration;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytesOf(want));
}

// A long reported duration goes back whole: its remembered minutes are far
// beyond what the field shows, and adding its parts up again overflowed an int.
TEST_F(Durations, SetSendsALongReportedDurationBackWhole) {
    format(2);
    QvtkPage& page = event();
    // At 24 frames a second the largest 32-bit value splits into 2982616 minutes, 10 seconds and
    // 15 frames. Put together again, that passes the int limit of 2147483647 and fits only an
    // unsigned 32-bit number.
    engineSets("QvifEventMemory.eventDuration", "4294967295");
    QvtkSubmenu& d = menuOf(page, kEventDuration);
    // No field is touched before "Set", so the remembered parts are used and not numbers limited
    // to the fields' ranges.
    const auto sent = sentBy([&] { d.valueChanged(kSet); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<E>().eventDuration, 4294967295u);
}

struct SplitCase {
    const char* name;
    int format;
    uint32_t frames;
    const char* minute;
    const char* second;
    const char* frame;
    // The frame field's maximum after the report, one less than the frames per second.
    int lastFrame;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
// For example, 2279 frames at 30 a second are 75 seconds and 29 frames, shown as 1, 15 and 29.
// Format 9 shows that a number without a rate of its own counts as 60.
const SplitCase kSplits[] = {
    {"Format4At60", 4, 3661, "1", "1", "1", 59},
    {"Format0At30", 0, 30 * 75 + 29, "1", "15", "29", 29},
    {"Format2At24", 2, 24 * 59, "0", "59", "0", 23},
    {"Format7At25", 7, 0, "0", "0", "0", 24},
    {"OtherFormatAt60", 9, 61, "0", "1", "1", 59},
};

class DurationSplit : public Durations, public testing::WithParamInterface<SplitCase> {};

TEST_P(DurationSplit, TheReportShowsMinutesSecondsAndFrames) {
    const SplitCase& c = GetParam();
    format(c.format);
    QvtkPage& page = event();
    // Sent with the page already open, so the split comes from the report and not from the
    // opening.
    engineSets("QvifEventMemory.eventDuration", std::to_string(c.frames));
    EXPECT_EQ(shown(page, kEventDuration, kMinute), c.minute);
    EXPECT_EQ(shown(page, kEventDuration, kSecond), c.second);
    EXPECT_EQ(shown(page, kEventDuration, kFrame), c.frame);
    // Only the number field type offers maximum(), hence the cast; a null result means the item is
    // of another type.
    const auto* frame = dynamic_cast<const QvtkNumberField*>(menuOf(page, kEventDuration).get(kFrame));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->maximum(), c.lastFrame);
}
INSTANTIATE_TEST_SUITE_P(Table, DurationSplit, testing::ValuesIn(kSplits), CaseName());

TEST_F(Durations, TheFocusedMenuKeepsTheEnteredNumbersUntilItsBitComesBack) {
    QvtkPage& page = event();
    // The total duration gets the focus and the event duration does not, so the same reports can
    // be compared on both.
    ASSERT_TRUE(probe::focus(page, menuOf(page, kTotalDuration)));
    QvtkSubmenu& d = menuOf(page, kTotalDuration);
    d.get(kSecond)->setValue(42);
    sentBy([&] { d.valueChanged(kSecond); });
    // The empty request's answer carries no data bit: the entry stays.
    EXPECT_EQ(shown(page, kTotalDuration, kSecond), "42");
    // This report carries the other duration's bit. The focused menu must ignore it, while the
    // unfocused one shows 90 / 30 = 3 seconds.
    engineSets("QvifEventMemory.eventDuration", "90");
    EXPECT_EQ(shown(page, kTotalDuration, kSecond), "42");
    EXPECT_EQ(shown(page, kEventDuration, kSecond), "3");
    // With its own bit set, even the focused menu gives up the entry: 60 frames are 2 seconds.
    engineSets("QvifEventMemory.totalDuration", "60");
    EXPECT_EQ(shown(page, kTotalDuration, kSecond), "2");
}

TEST_F(Durations, ADurationCommandTimesOutLikeTheOthers) {
    // The engine's reply is held back far longer than the test runs, so the wait has to end by the
    // timeout.
    console("cmdresult QvifEventMemory 0 100000");
    QvtkPage& page = event();
    setTo(page, kEventDuration, 0, 1, 0);
    // Stops three ticks short of the limit, to show that the dialog does not come early; the next
    // three ticks reach it.
    harness.tick(ticksForSteps(10) - 3);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    harness.tick(3);
    EXPECT_EQ(dialogText(page), "Time Out Error");
}

TEST_F(Durations, TheRecallStateDisablesThemOnlyWithItsBit) {
    QvtkPage& page = event();
    E r = harness.stored<E>();
    // The state is in the record but its bit is not set. The duration menus look at the bit and
    // stay enabled, whereas the path menu follows the state alone and is disabled.
    r.command.mask = 0;
    r.command.state = 2;
    harness.deliver(r);
    EXPECT_TRUE(enabled(page, kEventDuration, kSet));
    EXPECT_FALSE(enabled(page, kEPath, 2));
    r.command.mask = CommandBlock::kState;
    harness.deliver(r);
    EXPECT_FALSE(enabled(page, kEventDuration, kSet));
    EXPECT_FALSE(enabled(page, kTotalDuration, kMinute));
    // State 4 ends the lock that state 2 set, and both kinds of menu are enabled again.
    r.command.state = 4;
    harness.deliver(r);
    EXPECT_TRUE(enabled(page, kTotalDuration, kMinute));
    EXPECT_TRUE(enabled(page, kEPath, 2));
}

class DurationsBeforeAnyReport : public BeforeAnyReport {};

TEST_F(DurationsBeforeAnyReport, SetConvertsAtTheSystemFormatsRate) {
    QvtkPage& page = openLocal(pageIdOf(harness, kEventMenuId).value_or(0));
    // Written straight into the local record after the page has opened, without any report. The
    // page must therefore read the format when "Set" is pressed.
    systemRecord().format = 1;
    QvtkSubmenu& d = *page.submenus().at(kEventDuration);
    d.valueChanged(kSet);
    // Requests are queued, and sentBy is not used here, so they have to be flushed before they can
    // be looked up.
    QvifConnection::instance().flush();
    const auto sent = harness.requestsOf<E>();
    ASSERT_EQ(sent.size(), 1u);
    // One second at format 1 is 25 frames; a rate fixed at 30 would give 30.
    EXPECT_EQ(sent[0].eventDuration, 25u);  // the initial 0 m 1 s 0 f
}

// ---- reports ----

TEST_F(MemoryApp, AnEventReportShowsItsFields) {
    QvtkPage& page = event();
    E r;
    // Fills the remaining fields first, so that the report is a complete record and not only the
    // values set below.
    setEventMemoryDefaults(r);
    r.pause = 1;
    r.clip = 1;
    r.gpiOut = 7;
    r.timelineView = 0;
    r.playMode = 1;
    r.transPath = 1;
    // "Step" is 4 for the hue path but 2 for the trans path, so the two lists cannot share one
    // numbering.
    r.huePath = 4;
    r.regPage = 4;
    r.status[50] = 1;
    std::strcpy(r.regName, "Show");
    harness.deliver(r);
    EXPECT_EQ(shown(page, kMark, 0), "On");
    EXPECT_EQ(shown(page, kMark, 1), "Clip1");
    EXPECT_EQ(shown(page, kMark, 2), "GPI-O7");
    EXPECT_EQ(shown(page, kTimeline, 0), "Normal");
    EXPECT_EQ(shown(page, kPlay, 0), "Loop");
    EXPECT_EQ(shown(page, kEPath, 2), "Spline");
    EXPECT_EQ(shown(page, kEPath, 3), "Step");
    EXPECT_EQ(shown(page, kERegister, kPage), "4");
    EXPECT_EQ(shown(page, kERegister, kName), "Show");
    EXPECT_TRUE(enabled(page, kERegister, kName));
}

struct DrawingCase {
    const char* name;
    uint8_t editMode;
    uint8_t view;
    int style;  // of the drawing shown; 0: the register list
};
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }
// The view counts only in EDIT mode: outside it both views keep the register list, inside it view
// 0 gives style 1 and view 1 gives style 2.
const DrawingCase kDrawings[] = {
    {"ListOutsideEdit", 0, 1, 0},
    {"ListOutsideEditNormal", 0, 0, 0},
    {"NormalTimeline", 1, 0, 1},
    {"WideTimeline", 1, 1, 2},
};

class PageDrawing : public MemoryApp, public testing::WithParamInterface<DrawingCase> {};

TEST_P(PageDrawing, EditModeAndViewChooseIt) {
    QvtkPage& page = event();
    // Remembered before the report, while the page still shows the list, so that the same object
    // can be recognised afterwards.
    QvtkOwnerDraw* list = page.ownerDraw();
    E r = harness.stored<E>();
    r.editMode = GetParam().editMode;
    r.timelineView = GetParam().view;
    harness.deliver(r);
    // The list is recognised by its address, so its style does not matter and the checks below are
    // skipped.
    if (GetParam().style == 0) {
        EXPECT_EQ(page.ownerDraw(), list);
        return;
    }
    ASSERT_NE(page.ownerDraw(), list);
    EXPECT_EQ(page.ownerDraw()->style(), GetParam().style);
}
INSTANTIATE_TEST_SUITE_P(Table, PageDrawing, testing::ValuesIn(kDrawings), CaseName());

// ---- the event error texts ----

const ResultCase kEventResults[] = {
    {"Busy", -1, "Please wait for previous process\nto complete.\n(ErrNo=-00001)"},
    {"Copy", -1000, "Event Memory Copy Error\n(ErrNo=-01000)"},
    {"Rename", -1100, "Event Memory Renameing Error\n(ErrNo=-01100)"},
    {"Store", -1200, "Event Memory Storing Error\n(ErrNo=-01200)"},
    {"Delete", -1300, "Event Memory Deleting Error\n(ErrNo=-01300)"},
    {"Undo", -1400, "Cannot Undo\n(ErrNo=-01400)"},
    {"Recall", -1500, "Event Memory Recall Error\n(ErrNo=-01500)"},
    {"ShotConflictFallsBack", -1600, "Error Code(-01600:14)"},
    {"EventCopy", -2000, "Event Copy Error\n(ErrNo=-02000)"},
    {"Paste", -2100, "Event Paste Error\n(ErrNo=-02100)"},
    {"Insert", -2200, "Event Insertion Error\n(ErrNo=-02200)"},
    {"EventDelete", -2300, "Event Delete Error\n(ErrNo=-02300)"},
    {"Edit", -2400, "Event Memory Edit Error\n(ErrNo=-02400)"},
    {"Conflict", -2500, "System Conflict Error\nPlease stand by until complete.\n(ErrNo=-02500)"},
    {"NotCreated", -2700, "Event Not Created.\nRecall Event Memory or \nInsert events in EDIT mode.\n(ErrNo=-02700)"},
    {"Unknown", -2600, "Error Code(-02600:14)"},
};

class EventResults : public MemoryApp, public testing::WithParamInterface<ResultCase> {};

TEST_P(EventResults, ACommandShowsItsText) {
    QvtkPage& page = event();
    // Set before the rename, because it determines how the engine answers the next command.
    console("cmdresult QvifEventMemory " + std::to_string(GetParam().result));
    // One rename serves every row: the text depends on the result number and not on the command
    // that failed. A number without an event text, such as -1600, gives the plain "Error Code"
    // form.
    rename(page, kERegister, "X");
    EXPECT_EQ(dialogText(page), GetParam().text);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
}
INSTANTIATE_TEST_SUITE_P(Table, EventResults, testing::ValuesIn(kEventResults), CaseName());

}  // namespace
