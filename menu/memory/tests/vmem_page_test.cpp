// The page "Video Memory": the request each menu position sends, the
// commands and when they are refused, the widgets and enable rules the
// reports set, and the results of the memories' commands.
#include "VmemFixture.h"

#include "AppRegister.h"
#include "QvtkDialog.h"
#include "qvif_config.h"
#include "qvif_restore.h"
#include "qvif_system.h"

namespace {

using namespace vmem_test;
// A mask value with just bit k set. The shift is done on an unsigned 32-bit value, so k must lie
// in 0 to 31.
constexpr uint32_t bit(int k) { return 1u << k; }

// Compared as the whole dialog text, so one changed character fails both tests that use it.
constexpr char kLocked[] = "Recording operation is Locked.";

// Sets the mask and leaves the values at their defaults, so KeyEnableOff and ReviewOff use the
// result as it is, while the other rows fill in the value that belongs to the bit.
QvifVideoMemory field(uint32_t mask) {
    QvifVideoMemory r;
    r.mask = mask;
    return r;
}
// Writes the same command into the block of each listed memory and leaves the record's own mask
// alone: a command travels in its block. The codes in these tests are 1 Rec, 2 Play, 3 Stop, 6
// Lead, 7 Last and 8 Save. Each number in the list indexes r.command directly, so it must be a
// valid memory.
QvifVideoMemory command(std::initializer_list<int> memories, uint16_t cmd) {
    QvifVideoMemory r;
    for (int m : memories) {
        r.command[m].mask = CommandBlock::kCommand;
        r.command[m].command = cmd;
    }
    return r;
}
// The mask goes into the clip's block and also picks the member that takes the value. The
// comparisons are for equality, so pass one bit at a time: two bits joined would set the mask but
// store no value.
QvifVideoMemory clip(int c, uint32_t mask, uint8_t value) {
    QvifVideoMemory r;
    r.clip[c].mask = mask;
    if (mask == VideoClipSettings::kMode) r.clip[c].mode = value;
    if (mask == VideoClipSettings::kReverse) r.clip[c].reverse = value;
    if (mask == VideoClipSettings::kVariable) r.clip[c].variable = value;
    if (mask == VideoClipSettings::kFreeze) r.clip[c].freeze = value;
    return r;
}

constexpr uint16_t kKind = QvifVideoMemory::wireKind;

// From the engine's start: Still1 selected, every memory idle, Rec Lock on,
// quality Standard, a limit of 600 frames at format 0 (30 frames a second).
const RequestCase kRequests[] = {
    {"SelectClip1", kVMem, 0, Action::Turn, 2, [] { auto r = field(bit(0)); r.select = 2; return bytesOf(r); }, kKind},
    {"PlayStill1", kVMem, 2, Action::Call, 0, [] { return bytesOf(command({kMemoryStill1}, 2)); }, kKind},
    {"StopStill1", kVMem, 3, Action::Call, 0, [] { return bytesOf(command({kMemoryStill1}, 3)); }, kKind},
    {"RecLocked", kVMem, 1, Action::Press, 0, nullptr, kKind},
    {"Lead", kVMem2, 0, Action::Call, 0, [] { return bytesOf(command({kMemoryStill1}, 6)); }, kKind},
    {"Last", kVMem2, 1, Action::Call, 0, [] { return bytesOf(command({kMemoryStill1}, 7)); }, kKind},
    {"RecLockOffAsksAgain", kVMem3, 3, Action::Turn, -1, [] { return bytesOf(QvifVideoMemory{}); }, kKind},
    {"Preview", kRec1, 0, Action::Turn, 1, [] { auto r = field(bit(1)); r.preview = 1; return bytesOf(r); }, kKind},
    {"VSourceAux3", kRec1, 1, Action::Turn, 2, [] { auto r = field(bit(2)); r.videoSource = 3; return bytesOf(r); }, kKind},
    {"KeyEnableOff", kRec1, 2, Action::SetAndCall, 0, [] { return bytesOf(field(bit(3))); }, kKind},
    {"ReviewOff", kRec1, 3, Action::Turn, -1, [] { return bytesOf(field(bit(4))); }, kKind},
    {"Loop", kRec2, 0, Action::Turn, 1, [] { auto r = field(bit(5)); r.loop = 1; return bytesOf(r); }, kKind},
    // 20 s of a 600-frame limit is above 300: High brings the limit down with it.
    {"QualityHighCutsTheLimit", kRec2, 1, Action::Turn, -1,
     [] { auto r = field(bit(6) | bit(7)); r.quality = 1; r.recordLimit = 300; return bytesOf(r); }, kKind},
    {"LimitSeconds", kRec2, 2, Action::SetAndCall, 7, [] { auto r = field(bit(7)); r.recordLimit = 210; return bytesOf(r); }, kKind},
    {"LimitFrames", kRec2, 3, Action::SetAndCall, 0, [] { auto r = field(bit(7)); r.recordLimit = 600; return bytesOf(r); }, kKind},
    {"Clip1Mode", kClip1, 0, Action::Turn, 1, [] { return bytesOf(clip(0, VideoClipSettings::kMode, 2)); }, kKind},
    {"Clip1Reverse", kClip1, 1, Action::Turn, 1, [] { return bytesOf(clip(0, VideoClipSettings::kReverse, 1)); }, kKind},
    {"Clip2Variable", kClip2, 2, Action::Turn, 4, [] { return bytesOf(clip(1, VideoClipSettings::kVariable, 4)); }, kKind},
    {"Clip2Freeze", kClip2, 3, Action::Turn, 1, [] { return bytesOf(clip(1, VideoClipSettings::kFreeze, 1)); }, kKind},
    {"TransSyncClip1", kTrans, 0, Action::Turn, 3, [] { auto r = field(bit(8)); r.transSync[0] = 3; return bytesOf(r); }, kKind},
    {"TransSyncClip2", kTrans, 1, Action::Turn, 6, [] { auto r = field(bit(9)); r.transSync[1] = 6; return bytesOf(r); }, kKind},
    {"MemoryModeManual", kMemory, 0, Action::Turn, 1, [] { auto r = field(bit(10)); r.memoryMode = 1; return bytesOf(r); }, kKind},
    {"MemorySelectClip2", kMemory, 1, Action::SetAndCall, 3, [] { auto r = field(bit(11)); r.memorySelect = 3; return bytesOf(r); }, kKind},
    {"MemorySaveAll", kMemory, 3, Action::Call, 0, [] { return bytesOf(command({0, 1, 2, 3}, 8)); }, kKind},
    {"MemoryEmptyPosition", kMemory, 2, Action::Call, 0, [] { return bytesOf(QvifVideoMemory{}); }, kKind},
};

// The limit rows show the sum behind recordLimit: LimitSeconds sets 7 seconds with 0 frames at 30
// a second, which gives 210. LimitFrames sets the frames to 0 and keeps the 20 seconds, so 600
// goes out. RecLocked has no expected bytes, because the lock holds its request back.
class VideoMemoryRequests : public Vmem, public testing::WithParamInterface<RequestCase> {};

TEST_P(VideoMemoryRequests, OneRequestPerChange) {
    expectRequestOf(videoMemory(), GetParam());
}

// GoogleTest needs the names made for the rows to be unique within a table and free of spaces and
// punctuation, so keep that in mind when adding a row.
INSTANTIATE_TEST_SUITE_P(Table, VideoMemoryRequests, testing::ValuesIn(kRequests), CaseName());

TEST_F(Vmem, RecWithTheLockOnShowsTheNoticeAndSendsNothing) {
    QvtkPage& page = videoMemory();
    // An ASSERT inside a lambda leaves just the lambda. If the press fails, the failure is
    // recorded but the test runs on to the dialog checks.
    EXPECT_TRUE(sentBy([&] { ASSERT_TRUE(probe::press(page, menu(page, kVMem), 1)); }).empty());
    EXPECT_EQ(probe::dialogText(page), kLocked);
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kNotice);
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

TEST_F(Vmem, RecOfStill2WithTheLockOffSendsRecordInBlock3) {
    QvtkPage& page = videoMemory();
    // One step from Still1 selects Still2, and the next line turns Rec Lock off; without that the
    // press would bring up the lock notice instead of a request. What these two turns send is not
    // checked here.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kVMem), 0, 1)); });
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kVMem3), 3, -1)); });
    // A selected still has neither Play nor Stop, even while it is idle.
    EXPECT_FALSE(probe::enabled(menu(page, kVMem), 2));
    EXPECT_FALSE(probe::enabled(menu(page, kVMem), 3));
    const auto sent = videoMemoryRequestsBy([&] { ASSERT_TRUE(probe::press(page, menu(page, kVMem), 1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(command({3}, 1)));
}

// A command marks its memory pending; while the memory is busy with it,
// the next is refused; a result of 0 or below frees the memory again.
TEST_F(Vmem, APendingCommandOfABusyMemoryRefusesTheNext) {
    QvtkPage& page = videoMemory();
    harness.engine().setCommandHook(kKind, {0, 100000});  // the answers wait for the console
    // Select 2 is Clip1, whose command block and state have index 0, so the states set below
    // belong to the memory that receives the commands.
    engineSets("QvifVideoMemory.select", "2");
    // Calls valueChanged on the submenu directly, without the probe, and counts the requests. The
    // counts thus show whether the page itself refuses a command, apart from whether the button is
    // enabled.
    auto sends = [&](int m, int pos) { return videoMemoryRequestsBy([&] { menu(page, m).valueChanged(pos); }).size(); };
    EXPECT_EQ(sends(kVMem, 2), 1u);
    EXPECT_EQ(sends(kVMem, 2), 1u);  // pending, but the memory is still idle
    engineSets("QvifVideoMemory.command[0].state", "3");
    EXPECT_EQ(sends(kVMem, 2), 0u);
    EXPECT_EQ(sends(kVMem2, 0), 0u);
    EXPECT_EQ(sends(kVMem2, 1), 0u);
    EXPECT_EQ(sends(kVMem, 3), 0u);  // state 3 is neither idle, recording nor playing
    // In state 2 Stop gets through although a command is still pending, while Play remains
    // refused.
    engineSets("QvifVideoMemory.command[0].state", "2");
    EXPECT_EQ(sends(kVMem, 3), 1u);
    EXPECT_EQ(sends(kVMem, 2), 0u);
    ASSERT_TRUE(harness.console("answer QvifVideoMemory 1"));  // positive: still at work
    EXPECT_EQ(sends(kVMem, 2), 0u);
    ASSERT_TRUE(harness.console("answer QvifVideoMemory -3"));
    // Nothing since has set another state than 2, so the refusal ended through the negative result
    // and not through an idle state. This Play makes the memory pending again, which is why the
    // result 0 below has something to free.
    EXPECT_EQ(sends(kVMem, 2), 1u);
    ASSERT_TRUE(harness.console("answer QvifVideoMemory 0"));
    EXPECT_EQ(sends(kVMem, 2), 1u);
}

TEST_F(Vmem, RecIsRefusedWhileAnyMemoryRecords) {
    QvtkPage& page = videoMemory();
    // Rec Lock has to be off first, or the lock alone would stop the request and the check would
    // say nothing about the recording memory.
    sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kVMem3), 3, -1)); });
    // The recording memory is Clip2, at index 1. Once the next report has all four idle, the same
    // call sends its request.
    harness.deliver(videoMemoryReport({0, 1, 0, 0}));
    EXPECT_TRUE(sentBy([&] { menu(page, kVMem).valueChanged(1); }).empty());
    harness.deliver(videoMemoryReport({0, 0, 0, 0}));
    EXPECT_EQ(videoMemoryRequestsBy([&] { menu(page, kVMem).valueChanged(1); }).size(), 1u);
}

// ---- enable rules ----

struct CommandRule {
    const char* name;
    // Index 0 is Clip1, 1 is Clip2, 2 is Still1 and 3 is Still2. State 0 is idle, 1 recording and
    // 2 playing.
    int16_t states[4];  // memory order
    uint8_t select;
    // The expected enable state of the buttons; leadLast stands for Lead and Last together, as
    // both follow the same rule.
    bool rec, play, stop, leadLast;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay in the same
// namespace as the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const CommandRule& c, std::ostream* os) { *os << c.name; }

// States 3 and 6 leave a clip's buttons as idle does, while 2 and 4 leave just Stop. Recording in
// another memory takes away Rec alone: in AnotherRecording Clip2 records and the selected idle
// Clip1 keeps Play, Stop, Lead and Last. The rows with a still selected have no Play, Stop, Lead
// or Last.
const CommandRule kCommandRules[] = {
    {"StillIdle", {0, 0, 0, 0}, kSelectStill1, true, false, false, false},
    {"ClipIdle", {0, 0, 0, 0}, kSelectClip1, true, true, true, true},
    {"ClipState3", {0, 3, 0, 0}, kSelectClip2, true, true, true, true},
    {"ClipState6", {6, 0, 0, 0}, kSelectClip1, true, true, true, true},
    {"ClipPlaying", {2, 0, 0, 0}, kSelectClip1, false, false, true, false},
    {"AnotherRecording", {0, 1, 0, 0}, kSelectClip1, false, true, true, true},
    {"StillRecording", {0, 0, 0, 1}, kSelectStill2, false, false, false, false},
    {"ClipState4", {0, 4, 0, 0}, kSelectClip2, false, false, true, false},
};

class CommandRules : public Vmem, public testing::WithParamInterface<CommandRule> {};

TEST_P(CommandRules, ButtonsFollowTheSelectedMemory) {
    const CommandRule& c = GetParam();
    QvtkPage& page = videoMemory();
    harness.deliver(videoMemoryReport({c.states[0], c.states[1], c.states[2], c.states[3]}, c.select));
    EXPECT_EQ(probe::enabled(menu(page, kVMem), 1), c.rec);
    EXPECT_EQ(probe::enabled(menu(page, kVMem), 2), c.play);
    EXPECT_EQ(probe::enabled(menu(page, kVMem), 3), c.stop);
    EXPECT_EQ(probe::enabled(menu(page, kVMem2), 0), c.leadLast);
    EXPECT_EQ(probe::enabled(menu(page, kVMem2), 1), c.leadLast);
    // The memory select follows none of these rules and stays enabled in each row, even while a
    // memory records.
    EXPECT_TRUE(probe::enabled(menu(page, kVMem), 0));
}

INSTANTIATE_TEST_SUITE_P(Table, CommandRules, testing::ValuesIn(kCommandRules), CaseName());

class VideoMemoryBeforeAnyReport : public BeforeAnyReport {};

TEST_F(VideoMemoryBeforeAnyReport, EveryWidgetShowsItsDefaultAndIsEnabled) {
    QvtkPage& page = openLocal(0);
    // One flat list that must follow the order in which snapshot walks the page, so a widget added
    // to the page needs its entry at the matching place. The Memory group has three entries
    // because its position 2 is empty.
    const std::vector<std::string> shown = {
        "Still1", "", "", "",                          // Video Memory1
        "", "",                                        // Video Memory2
        "00s00f", "00s00f", "Off", "On",               // Video Memory3
        "Off", "AUX1", "On", "On",                     // Rec1
        "Off", "Standard", "0", "0",                   // Rec2
        "Last", "Off", "x1", "Frame",                  // Clip1
        "Last", "Off", "x1", "Frame",                  // Clip2
        "Off", "Off",                                  // Trans Sync
        "Auto", "All", "",                             // Memory
    };
    std::vector<WidgetState> want;
    // All are expected enabled, Play of the selected Still1 too, although the StillIdle row
    // disables it: the enable rules take effect with a report, not before.
    for (const std::string& s : shown) want.push_back({s, true});
    EXPECT_EQ(snapshot(page), want);
}

struct MemoryRule {
    const char* name;
    // 0 is Auto and 1 is Manual.
    uint8_t mode;
    int16_t states[4];
    // modeOn is expected of position 0; selectOn is expected of both the memory select and Save,
    // which lock together.
    bool modeOn, selectOn;
};

void PrintTo(const MemoryRule& c, std::ostream* os) { *os << c.name; }

// The mode decides two of the cases. With all memories idle, Auto locks select and Save while
// Manual leaves them free, and state 5 locks the whole menu in Manual but not in Auto. State 3 in
// a single memory is enough to lock everything in Auto.
const MemoryRule kMemoryRules[] = {
    {"AutoAllIdleLocksSelectAndSave", 0, {0, 0, 0, 0}, true, false},
    {"AutoPlaying", 0, {2, 2, 2, 2}, true, true},
    {"AutoState3LocksAll", 0, {2, 3, 2, 2}, false, false},
    {"AutoState5IsFree", 0, {2, 5, 2, 2}, true, true},
    {"ManualIdle", 1, {0, 0, 0, 0}, true, true},
    {"ManualState5LocksAll", 1, {0, 5, 0, 0}, false, false},
    {"ManualRecording", 1, {1, 0, 0, 0}, false, false},
};

class MemoryRules : public Vmem, public testing::WithParamInterface<MemoryRule> {};

TEST_P(MemoryRules, TheMemoryMenuLocksWhileMemoriesWork) {
    const MemoryRule& c = GetParam();
    QvtkPage& page = videoMemory();
    auto r = videoMemoryReport({c.states[0], c.states[1], c.states[2], c.states[3]});
    r.memoryMode = c.mode;
    harness.deliver(r);
    EXPECT_EQ(probe::enabled(menu(page, kMemory), 0), c.modeOn);
    EXPECT_EQ(probe::enabled(menu(page, kMemory), 1), c.selectOn);
    EXPECT_EQ(probe::enabled(menu(page, kMemory), 3), c.selectOn);
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryRules, testing::ValuesIn(kMemoryRules), CaseName());

TEST_F(Vmem, MemorySaveOfAllNeedsEveryMemoryIdleOrPlaying) {
    QvtkPage& page = videoMemory();
    // Clip2 records, so Save of all is refused as a whole; no request goes out for the three
    // memories that could be saved.
    auto r = videoMemoryReport({2, 1, 0, 0});
    r.memoryMode = 1;
    harness.deliver(r);
    EXPECT_TRUE(sentBy([&] { menu(page, kMemory).valueChanged(3); }).empty());
    // A mix of idle and playing is accepted, and the four commands leave in one request rather
    // than in four.
    harness.deliver(videoMemoryReport({2, 0, 2, 0}));
    const auto sent = videoMemoryRequestsBy([&] { menu(page, kMemory).valueChanged(3); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(command({0, 1, 2, 3}, 8)));
}

TEST_F(Vmem, MemorySaveOfOneMemoryUsesTheReportedSelect) {
    QvtkPage& page = videoMemory();
    // Still2 is in state 3, yet Save of Clip2 goes through, because just the addressed memory has
    // to be free.
    auto r = videoMemoryReport({2, 2, 2, 3});
    r.memorySelect = kSelectClip2;
    harness.deliver(r);
    auto sent = videoMemoryRequestsBy([&] { menu(page, kMemory).valueChanged(3); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bytesOf(sent[0]), bytesOf(command({kMemoryClip2}, 8)));
    // The states are the same as before; the changed select alone now points Save at the busy
    // Still2, and it is refused.
    r.memorySelect = kSelectStill2;
    harness.deliver(r);
    EXPECT_TRUE(sentBy([&] { menu(page, kMemory).valueChanged(3); }).empty());
}

// The Memory "Save" waits 1320 seconds for the results of the memories it
// addressed; a result of 1 is progress, any other ends that memory's wait.
struct SaveWaitCase {
    const char* name;
    bool all;
    // Delivered in this order, each as a report of its own.
    std::vector<std::pair<int, int16_t>> results;  // memory, result
    bool timesOut;
};

void PrintTo(const SaveWaitCase& c, std::ostream* os) { *os << c.name; }

// The single rows save Clip2, so a result of Clip1 does not end their wait. With all four
// addressed, a missing result of Still2 is enough for the time-out. A failure counts as a result
// as much as a done does.
const SaveWaitCase kSaveWaits[] = {
    {"NoAnswer", false, {}, true},
    {"Done", false, {{kMemoryClip2, 0}}, false},
    {"ProgressOnly", false, {{kMemoryClip2, 1}}, true},
    {"AnotherMemorysResult", false, {{kMemoryClip1, 0}}, true},
    {"Failed", false, {{kMemoryClip2, -4030}}, false},
    {"AllButOneDone", true, {{kMemoryClip1, 0}, {kMemoryClip2, 0}, {kMemoryStill1, 0}}, true},
    {"AllDone", true, {{kMemoryClip1, 0}, {kMemoryClip2, 0}, {kMemoryStill1, 0}, {kMemoryStill2, 0}}, false},
};

class SaveWaits : public Vmem, public testing::WithParamInterface<SaveWaitCase> {};

TEST_P(SaveWaits, TheSaveTimesOutOnlyWithoutItsResults) {
    const SaveWaitCase& c = GetParam();
    QvtkPage& page = videoMemory();
    auto r = videoMemoryReport();
    r.memorySelect = c.all ? uint8_t(kSelectAll) : uint8_t(kSelectClip2);
    harness.deliver(r);
    // The results have to come from the row alone: one from the engine itself would end the wait
    // early and spoil the rows that expect a time-out.
    ASSERT_TRUE(harness.console("cmdresult QvifVideoMemory 0 1000000000"));
    ASSERT_EQ(videoMemoryRequestsBy([&] { menu(page, kMemory).valueChanged(3); }).size(), 1u);
    for (const auto& [memory, result] : c.results) harness.deliver(resultReport(memory, result));
    // The Failed row has put its error on the screen. It must be answered here, or the checks
    // below would take it for the time-out.
    if (probe::shownDialog(page)) answer(page, QvtkDialog::kOk);
    // 21 timer calls make one second, so the 1320 seconds are 27720 calls. After 27699 of them
    // nothing may show yet, and the 21 calls of the last second must bring the error.
    timerCalls(1319 * 21);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    timerCalls(21);
    if (!c.timesOut) {
        EXPECT_EQ(probe::shownDialog(page), nullptr);
        return;
    }
    EXPECT_EQ(probe::dialogText(page), "Time Out Error.");
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
    // A second full wait stays quiet, so the time-out is reported once and does not start over.
    timerCalls(1320 * 21);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveWaits, testing::ValuesIn(kSaveWaits), CaseName());

TEST_F(Vmem, ARefusedSaveWaitsForNothing) {
    QvtkPage& page = videoMemory();
    // Still2 is recording, which makes the page refuse its Save. The full 1320 seconds then pass
    // without an error, as no wait was started.
    auto r = videoMemoryReport({0, 0, 0, 1});
    r.memorySelect = kSelectStill2;
    harness.deliver(r);
    ASSERT_TRUE(harness.console("cmdresult QvifVideoMemory 0 1000000000"));
    EXPECT_TRUE(sentBy([&] { menu(page, kMemory).valueChanged(3); }).empty());
    timerCalls(1320 * 21);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// ---- times and limits ----

TEST_F(Vmem, TimesOfTheSelectedMemoryAtTheFormatsRate) {
    QvtkPage& page = videoMemory();
    // Format 1 counts 25 frames a second, and the texts below depend on it: 130 frames are 5
    // seconds and 5 frames, where 30 a second would give 04s10f.
    engineSets("QvifSystem.format", "1");
    auto r = videoMemoryReport({0, 0, 0, 0}, kSelectClip2);
    r.time[kMemoryClip2] = {VideoMemoryTime::kAllBits, 130, 26, 1};
    r.time[kMemoryStill1] = {VideoMemoryTime::kAllBits, 75, 5, 0};
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kVMem3), 0), "05s05f");
    EXPECT_EQ(probe::text(menu(page, kVMem3), 1), "01s01f");
    EXPECT_EQ(probe::text(menu(page, kVMem3), 2), "On");
    EXPECT_TRUE(probe::enabled(menu(page, kVMem3), 0));
    r.time[kMemoryClip2].key = 0;
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kVMem3), 2), "Off");
    // Still1 has its own 75 frames, which are 3 seconds exactly at this rate.
    r.select = kSelectStill1;
    harness.deliver(r);
    EXPECT_EQ(probe::text(menu(page, kVMem3), 0), "03s00f");
    // Still1's key was reported as 0, yet the text is On: for a still the field does not follow
    // the reported key.
    EXPECT_EQ(probe::text(menu(page, kVMem3), 2), "On");
    EXPECT_FALSE(probe::enabled(menu(page, kVMem3), 0));
    EXPECT_FALSE(probe::enabled(menu(page, kVMem3), 1));
    EXPECT_FALSE(probe::enabled(menu(page, kVMem3), 2));
    // Rec Lock belongs to no single memory and stays usable while the three fields above it are
    // disabled.
    EXPECT_TRUE(probe::enabled(menu(page, kVMem3), 3));
}

struct LimitCase {
    const char* name;
    uint8_t format, timeUnit, quality;
    int16_t limit;
    // With unit 0 the limit is split by the rate: 299 at 30 a second is 9 seconds and 29 frames,
    // the frames run up to the rate less one, and the seconds up to the full limit divided by the
    // rate, here 300 / 30 = 10. With unit 1 the frames field holds the whole limit, up to 600 at
    // Standard or 300 at High, and the seconds stay at 0.
    int secondsMax, framesMax, seconds, frames;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const LimitCase kLimits[] = {
    {"Seconds25Standard", 1, 0, 0, 600, 24, 24, 24, 0},
    {"Seconds30High", 0, 0, 1, 299, 10, 29, 9, 29},
    {"Seconds60", 4, 0, 0, 125, 10, 59, 2, 5},
    {"FramesHigh", 0, 1, 1, 250, 1, 300, 0, 250},
    {"FramesStandard", 5, 1, 0, 600, 1, 600, 0, 600},
};

// The record limit's settings as the engine reports them: the time unit of
// the configuration, the video format, the quality and the limit.
class RecordLimit : public Vmem {
protected:
    // The configuration must be read back after its unit is set, because that copy is both
    // delivered and stored in configRecord(); read earlier, it would still carry the old unit.
    void reported(uint8_t format, uint8_t timeUnit, uint8_t quality, int16_t limit) {
        engineSets("QvifConfig.timeUnit", std::to_string(timeUnit));
        QvifConfig config = harness.stored<QvifConfig>();
        harness.deliver(config);
        configRecord() = config;  // the config app keeps it; it is not linked here
        engineSets("QvifSystem.format", std::to_string(format));
        engineSets("QvifVideoMemory.quality", std::to_string(quality));
        engineSets("QvifVideoMemory.recordLimit", std::to_string(limit));
    }
};

class Limits : public RecordLimit, public testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, RangesFollowTheUnitTheRateAndTheQuality) {
    const LimitCase& c = GetParam();
    QvtkPage& page = videoMemory();
    reported(c.format, c.timeUnit, c.quality, c.limit);
    QvtkSubmenu& rec2 = menu(page, kRec2);
    // The cast gives null if another kind of widget sits at this position; the ASSERT below stops
    // the test before such a pointer is used.
    const auto* seconds = dynamic_cast<const QvtkNumberField*>(rec2.get(2));
    const auto* frames = dynamic_cast<const QvtkNumberField*>(rec2.get(3));
    ASSERT_TRUE(seconds && frames);
    EXPECT_EQ(seconds->maximum(), c.secondsMax);
    EXPECT_EQ(frames->maximum(), c.framesMax);
    EXPECT_EQ(seconds->intValue(), c.seconds);
    EXPECT_EQ(frames->intValue(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, Limits, testing::ValuesIn(kLimits), CaseName());

// The limit's two number fields turned by the operator from a reported
// limit to both ends; the engine ends with the limit of the maximum.
struct LimitFieldCase {
    NumberFieldRange field;
    uint8_t format, timeUnit, quality;
    int16_t limit;     // reported before the turns
    // The other field keeps its part of the reported limit. In FramesOfASecondAt30 the 300 frames
    // are 10 seconds, and turning the frames to 29 gives 10 * 30 + 29 = 329. In SecondsAt25High 12
    // seconds give 12 * 25 = 300.
    int16_t atMaximum; // the engine's limit once the field is at its maximum
};
void PrintTo(const LimitFieldCase& c, std::ostream* os) { *os << c.field.name; }
// The last entry of the range names the engine's field in the rows where the number shown is the
// limit itself. It is null where the field holds just the seconds or the frames of a second.
const LimitFieldCase kLimitFields[] = {
    {{"SecondsAt30", kRec2, 2, 0, 20, 0, "20", nullptr}, 0, 0, 0, 300, 600},
    {{"SecondsAt25High", kRec2, 2, 0, 12, 0, "12", nullptr}, 1, 0, 1, 100, 300},
    {{"FramesOfASecondAt30", kRec2, 3, 0, 29, 0, "29", nullptr}, 0, 0, 0, 300, 329},
    {{"FramesUnitStandard", kRec2, 3, 0, 600, 0, "600", "QvifVideoMemory.recordLimit"}, 0, 1, 0, 300, 600},
    {{"FramesUnitHigh", kRec2, 3, 0, 300, 0, "300", "QvifVideoMemory.recordLimit"}, 4, 1, 1, 100, 300},
};

class LimitField : public RecordLimit, public testing::WithParamInterface<LimitFieldCase> {};

TEST_P(LimitField, RangeAndStepsAtBothEnds) {
    const LimitFieldCase& c = GetParam();
    QvtkPage& page = videoMemory();
    reported(c.format, c.timeUnit, c.quality, c.limit);
    expectNumberRange(page, menu(page, kRec2), c.field);
    // Holds because the range check leaves the field at its maximum.
    EXPECT_EQ(harness.stored<QvifVideoMemory>().recordLimit, c.atMaximum);
}

// This row type has no name of its own, so the lambda takes the one inside its field member.
INSTANTIATE_TEST_SUITE_P(Table, LimitField, testing::ValuesIn(kLimitFields),
                         [](const testing::TestParamInfo<LimitFieldCase>& c) { return c.param.field.name; });

TEST_F(Vmem, AHighQualityLimitStopsAt300) {
    QvtkPage& page = videoMemory();
    auto r = videoMemoryReport();
    r.quality = 1;
    r.recordLimit = 300;
    harness.deliver(r);
    QvtkSubmenu& rec2 = menu(page, kRec2);
    // The request is built from both fields, so both are filled before valueChanged. 10 seconds
    // and 29 frames at 30 a second are 329, which the High quality cuts to 300; at Standard the
    // same 329 would stand.
    rec2.get(2)->setValue(10);
    rec2.get(3)->setValue(29);
    const auto sent = videoMemoryRequestsBy([&] { rec2.valueChanged(3); });
    ASSERT_EQ(sent.size(), 1u);
    // Cutting the limit does not touch the quality, so bit 6 stays out of the mask, unlike in the
    // row where the quality itself is turned.
    EXPECT_EQ(sent[0].mask, bit(7));
    EXPECT_EQ(sent[0].recordLimit, 300);
}

TEST_F(Vmem, APlayingClipLocksItsReverseAndVariable) {
    QvtkPage& page = videoMemory();
    harness.deliver(videoMemoryReport({0, 2, 0, 0}));
    // Positions 1 and 2 are Reverse and Variable. Clip1 is idle and keeps both, so the lock
    // applies to the playing clip alone; Clip2's Mode and Freeze stay free as well.
    for (int pos : {1, 2}) {
        EXPECT_TRUE(probe::enabled(menu(page, kClip1), pos));
        EXPECT_FALSE(probe::enabled(menu(page, kClip2), pos));
    }
    EXPECT_TRUE(probe::enabled(menu(page, kClip2), 0));
    EXPECT_TRUE(probe::enabled(menu(page, kClip2), 3));
    // From here on it is about the key enable in Rec1: with Clip1 selected, quality 2 disables it
    // and quality 0 frees it again.
    auto r = videoMemoryReport();
    r.quality = 2;
    r.select = kSelectClip1;
    harness.deliver(r);
    EXPECT_FALSE(probe::enabled(menu(page, kRec1), 2));
    r.quality = 0;
    harness.deliver(r);
    EXPECT_TRUE(probe::enabled(menu(page, kRec1), 2));
}

// ---- results ----

struct ResultCase {
    const char* name;
    int16_t result;
    // False means another menu is opened before the result arrives.
    bool pageOpen;
    const char* shown;  // null: nothing new
};

// Only a failure (above 1 as unsigned 16 bits) closes what dialog A showed.
bool closesTheDialog(int16_t result) { return uint16_t(result) > 1; }

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

// With the page closed, a busy card is not shown, but the backup error and unknown codes still
// are. The number is padded with zeros to six places including the sign: -5 gives -00005 and 7
// gives 000007.
const ResultCase kResults[] = {
    {"DoneShowsNothing", 0, true, nullptr},
    {"OneIsNoFailure", 1, true, nullptr},
    {"InternalBusy", -4010, true,
     "Cannot Clip Recording or Playback,\nduring access Internal Memory.\nPlease stand by until complete.\n(ErrNo=-04010)"},
    {"CardBusy", -4020, true,
     "Cannot Clip Recording or Playback,\nduring access SD Card.\nPlease stand by until complete.\n(ErrNo=-04020)"},
    {"CardBusyPageClosed", -4020, false, nullptr},
    {"BackupErrorPageClosed", -4030, false,
     "Auto Backup Error\nPlease backup to internal memory\nin manual mode.\n(ErrNo=-04030)"},
    {"UnknownCode", -5, true, "Error Code(-00005:13)"},
    {"UnknownPositive", 7, false, "Error Code(000007:13)"},
};

class CommandResults : public Vmem, public testing::WithParamInterface<ResultCase> {};

TEST_P(CommandResults, ShownInTheVideoMemoryDialog) {
    const ResultCase& c = GetParam();
    QvtkPage& page = videoMemory();
    if (!c.pageOpen) {
        // Opening another menu takes the operator off Video Memory; the page object remains and
        // its dialog can still be checked.
        ASSERT_TRUE(harness.openMenu(kSdCardMenuId));
    }
    // A notice shown before stays for done and progress; a failure closes it.
    page.dialog()->show("earlier", QvtkDialog::kNotice);
    harness.deliver(resultReport(kMemoryClip2, c.result));
    if (!c.shown) {
        // In CardBusyPageClosed the code is a failure, so the earlier notice is gone although no
        // new text replaces it. For 0 and 1 the notice must still be there, with its text
        // unchanged.
        EXPECT_EQ(page.dialog()->isShown(), !closesTheDialog(c.result));
        if (page.dialog()->isShown()) {
            EXPECT_STREQ(page.dialog()->text(), "earlier");
        }
        return;
    }
    EXPECT_TRUE(page.dialog()->isShown());
    EXPECT_STREQ(page.dialog()->text(), c.shown);
    EXPECT_EQ(page.dialog()->style(), QvtkDialog::kError);
    page.dialog()->answer(QvtkDialog::kOk);
    EXPECT_FALSE(page.dialog()->isShown());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandResults, testing::ValuesIn(kResults), CaseName());

// The Rec lock notice waits for the operator's answer while the memories
// report their progress and their done.
TEST_F(Vmem, TheRecLockNoticeOutlivesDoneAndProgress) {
    QvtkPage& page = videoMemory();
    ASSERT_TRUE(probe::press(page, menu(page, kVMem), 1));
    ASSERT_EQ(probe::dialogText(page), kLocked);
    for (int16_t result : {int16_t{0}, int16_t{1}}) {
        // Adds the result to the message of a failing check, so that the two passes can be told
        // apart.
        SCOPED_TRACE(result);
        harness.deliver(resultReport(kMemoryStill1, result));
        EXPECT_EQ(probe::dialogText(page), kLocked);
    }
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// Save "All": in one report Clip1 fails and Still1, later in memory order,
// is done; the failure stays on screen until the operator answers it.
TEST_F(Vmem, AFailureStaysThroughALaterMemorysDone) {
    QvtkPage& page = videoMemory();
    QvifVideoMemory r = resultReport(kMemoryClip1, -4030);
    // Marks the result as present in this block, and the OR keeps what the mask already holds.
    // Both results must be in one record, since two deliveries would not test the order within a
    // report.
    r.command[kMemoryStill1].mask |= CommandBlock::kResult;
    r.command[kMemoryStill1].result = 0;
    harness.deliver(r);
    EXPECT_EQ(probe::dialogText(page),
              "Auto Backup Error\nPlease backup to internal memory\nin manual mode.\n(ErrNo=-04030)");
    EXPECT_EQ(probe::dialogStyle(page), QvtkDialog::kError);
    answer(page, QvtkDialog::kOk);
    EXPECT_EQ(probe::shownDialog(page), nullptr);
}

// ---- the app ----

TEST_F(Vmem, TheSystemReportAsksForBothRecords) {
    // The engine's own stored record is delivered again unchanged, so the two requests follow from
    // the arrival of the report and not from a new value in it.
    QvifSystem s = harness.stored<QvifSystem>();
    const auto sent = sentBy([&] { harness.deliverOnly(s); });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, QvifVideoMemory::wireKind);
    // A default record with an empty mask sets nothing and works as the question for the whole
    // record, the same bytes that RecLockOffAsksAgain expects.
    EXPECT_EQ(sent[0].bytes, bytesOf(QvifVideoMemory{}));
    EXPECT_EQ(sent[1].kind, QvifSdCard::wireKind);
    EXPECT_EQ(sent[1].bytes, bytesOf(QvifSdCard{}));
}

TEST_F(Vmem, PagesAreRegisteredUnderTheirMenuIds) {
    // The first entry spells out std::pair because the braces after it take their type from it.
    for (auto [id, name] : {std::pair{kVideoMemoryMenuId, "VMEM"}, {kSdCardMenuId, "SD Card"},
                            {kFileListMenuId, "File List"}, {kStatusMenuId, "VmemKey"}}) {
        ASSERT_TRUE(pageIdOf(harness, id)) << name;
        bool found = false;
        // Id and name have to match on the same page; a right name under another id does not
        // count. The registered name is separate from the page's own name(), which is checked
        // after the loop.
        for (const qvengine::Page& p : harness.pages()) found |= p.menuId == id && p.name == name;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_STREQ(videoMemory().name(), "Video Memory");
}

class Restore : public testing::Test {
protected:
    // restoreMode outlives the test object, and TearDown runs even after a failed ASSERT, so the
    // next test starts from 0 in any case.
    void TearDown() override { restoreMode = 0; }
    // The mode must be set and the apps registered before start(), because the requests returned
    // here are those sent during the start.
    std::vector<qv::SentRecord> startedWith(int mode) {
        restoreMode = mode;
        initAppsOn(harness);
        harness.start();
        return harness.requests();
    }
    // GoogleTest builds a new fixture for each test, so the list holds the requests of one start.
    qv::Harness harness;
};

TEST_F(Restore, OneRestoreRequestAfterTheVersionOnlyWithModeOne) {
    const auto sent = startedWith(1);
    // Guards the two index accesses below.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, QvifSystem::wireKind);
    EXPECT_EQ(sent[1].kind, QvifRestore::wireKind);
    EXPECT_EQ(sent[1].bytes, bytesOf(kRestoreAtStart));
    // Counted over the whole list, since the check of the second request would not notice another
    // restore further on.
    int restores = 0;
    for (const qv::SentRecord& r : sent) restores += r.kind == QvifRestore::wireKind;
    EXPECT_EQ(restores, 1);
    const QvifSystem version = sent[0].as<QvifSystem>();
    // Bit 8 of the mask belongs to versions[8]; of that entry the first four bytes are compared.
    EXPECT_EQ(version.versionMask, bit(8));
    EXPECT_EQ(std::vector<uint8_t>(version.versions[8], version.versions[8] + 4), (std::vector<uint8_t>{2, 1, 1, 0}));
}

TEST_F(Restore, NoRestoreRequestWithModeZero) {
    for (const qv::SentRecord& r : startedWith(0)) EXPECT_NE(r.kind, QvifRestore::wireKind);
}

}  // namespace
