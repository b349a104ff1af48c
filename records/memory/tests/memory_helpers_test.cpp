// The helpers of the memory records: command merges, the two memory
// orders, and frames shown as minutes, seconds and frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memory_records.h"
#include "qvif_text.h"
#include "record_table_check.h"

namespace {

// Fills in every member whatever the mask says, so a merge that ignored the mask would show up as
// a wrongly copied value.
CommandBlock source(uint32_t mask, uint16_t command, int16_t result, uint16_t state) {
    CommandBlock block;
    block.mask = mask;
    block.command = command;
    block.result = result;
    block.state = state;
    return block;
}

struct MergeCase {
    uint32_t sourceMask;
    uint32_t wantMask;
    uint16_t wantCommand;
    int16_t wantResult;
    uint16_t wantState;
};
// GoogleTest finds this overload by the argument's type and uses it to describe a failing case
// instead of dumping its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << "source mask " << c.sourceMask; }

class CommandMerge : public ::testing::TestWithParam<MergeCase> {};

// Into a block that holds command 9, result 5, state 4 and mask bit 2.
TEST_P(CommandMerge, CopiesTheFlaggedMembersAndSetsTheirBits) {
    const MergeCase& c = GetParam();
    // The values 3, -7 and 2 all differ from the 9, 5 and 4 already in the target, so each member
    // reveals whether it was copied.
    const CommandBlock src = source(c.sourceMask, 3, -7, 2);
    auto check = [&](const CommandBlock& block) {
        EXPECT_EQ(block.mask, c.wantMask);
        EXPECT_EQ(block.command, c.wantCommand);
        EXPECT_EQ(block.result, c.wantResult);
        EXPECT_EQ(block.state, c.wantState);
    };
    const CommandBlock before = source(CommandBlock::kState, 9, 5, 4);

    // The same expectation runs against four records, since each has its own entry point for the
    // merge. Every target starts from the same block, so one table of cases serves them all.
    QvifShotMemory shot;
    shot.command = before;
    shot.setCommand(src);
    check(shot.command);

    QvifEventMemory event;
    event.command = before;
    event.setCommand(src);
    check(event.command);

    QvifSdCard card;
    card.status = before;
    setSdCardStatus(card, src);
    check(card.status);

    QvifVideoMemory vmem;
    vmem.command[1] = before;
    setMemoryCommand(vmem, 1, src);
    check(vmem.command[1]);
    // The other three blocks were never written and must still equal a fresh block; a wrong index
    // would show here.
    for (unsigned m : {0u, 2u, 3u}) EXPECT_EQ(qvif::test::bytesOf(vmem.command[m]), qvif::test::bytesOf(CommandBlock{}));
}

// The target's bit 2 survives every merge, so the expected mask is 4 or'ed with the known source
// bits. Source mask 2, for instance, gives 4 | 2 = 6 and result -7, while command 9 and state 4
// stay.
INSTANTIATE_TEST_SUITE_P(Sources, CommandMerge,
                         ::testing::Values(MergeCase{0, 4, 9, 5, 4}, MergeCase{1, 5, 3, 5, 4},
                                           MergeCase{2, 6, 9, -7, 4}, MergeCase{4, 4, 9, 5, 2},
                                           MergeCase{7, 7, 3, -7, 2},
                                           // bits the block does not have are not copied into its mask
                                           MergeCase{0xfffffff8, 4, 9, 5, 4}));

TEST(ShotMemoryRequest, RenameCarriesTheRegisterTheNameAndTheCommand) {
    QvifShotMemory request;
    request.mask = QvifShotMemory::kRegPage | QvifShotMemory::kRegNo | QvifShotMemory::kRegName;
    request.regPage = 10;
    request.regNo = 10;
    qvif::setRecordText(request.regName, "FINAL");
    request.setCommand(commandOnly(kShotRename));
    const std::vector<uint8_t> bytes = qvif::test::bytesOf(request);
    // The three flags fill the lowest bits of the mask, which is stored low byte first.
    EXPECT_EQ(bytes[0], 0x07);
    EXPECT_EQ(bytes[0x04], 10);
    EXPECT_EQ(bytes[0x05], 10);
    // Comparing six characters, not five, includes the terminating NUL in the check.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x06]), 6), std::string("FINAL\0", 6));
    // The command block starts at 0x9c with its mask, where only the command bit is set; the
    // command itself follows four bytes later at 0xa0.
    EXPECT_EQ(bytes[0x9c], 1);
    EXPECT_EQ(bytes[0xa0], 1);
}

TEST(EventMemoryRequest, DurationTravelsWithItsEventIndex) {
    QvifEventMemory request;
    request.mask = QvifEventMemory::kEventDuration | QvifEventMemory::kEventIndex;
    request.eventDuration = 3661;
    request.eventIndex = 5;
    request.setCommand(commandOnly(kEventSetDuration));
    QvifEventMemory stored;
    // This value has no flag in the request, so it must outlive the merge although the request
    // carries a zero there.
    stored.totalDuration = 77;
    const auto applied = qvif::test::mergeRecord(stored, request);
    // One word per mask of the record: the main mask, the three select blocks, then the command
    // block. Bits 3 and 26 are the duration and its index, and the final 1 is the command bit.
    EXPECT_EQ(applied, (std::vector<uint32_t>{(1u << 3) | (1u << 26), 0, 0, 0, 1}));
    EXPECT_EQ(stored.eventDuration, 3661u);
    EXPECT_EQ(stored.eventIndex, 5);
    EXPECT_EQ(stored.totalDuration, 77u);
    EXPECT_EQ(stored.command.command, 21);
}

TEST(MemorySelectRequest, OneFlagTravelsUnderItsOwnBit) {
    QvifEventMemory request;
    request.recallSelect.mask = 1u << MemorySelect::kPinP1;
    request.recallSelect.flag[MemorySelect::kPinP1] = 1;
    // Set without its mask bit on purpose: the stored flag must stay 0, which proves that the mask
    // and not the value decides.
    request.recallSelect.flag[MemorySelect::kKey] = 1;
    QvifEventMemory stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, 0, 1u << 2, 0, 0}));
    EXPECT_EQ(stored.recallSelect.flag[MemorySelect::kPinP1], 1);
    EXPECT_EQ(stored.recallSelect.flag[MemorySelect::kKey], 0);
}

TEST(VideoMemoryRequest, ResetClearsEveryMaskWordAndNothingElse) {
    QvifVideoMemory r;
    setVideoMemoryDefaults(r);
    // Copied before the reset, so the comparison covers every byte the reset should leave alone.
    QvifVideoMemory expected = r;
    resetVideoMemoryRequest(r);
    std::vector<uint8_t> want = qvif::test::bytesOf(expected);
    // One main mask, two clip blocks, four memory blocks, two further blocks and four command
    // blocks make 13. A new mask word in the record needs this number raised.
    ASSERT_EQ(kQvifVideoMemoryInfo.masks.size(), 13u);
    for (uint16_t m : kQvifVideoMemoryInfo.masks) qvif::writeMask(want, m, 0);
    EXPECT_EQ(qvif::test::bytesOf(r), want);
    EXPECT_TRUE(qvif::isResend(kQvifVideoMemoryInfo, qvif::test::bytesOf(r)));
}

TEST(VideoMemoryRequest, ClipSettingsMergeByTheirBits) {
    QvifVideoMemory r;
    r.clip[1].variable = 6;
    VideoClipSettings settings;
    // Mode and variable get values below but no bits here, and 0x30 adds bits that must not reach
    // the stored mask. The stored variable therefore stays 6 rather than becoming 3.
    settings.mask = VideoClipSettings::kReverse | VideoClipSettings::kFreeze | 0x30;
    settings.mode = 2;
    settings.reverse = 1;
    settings.variable = 3;
    settings.freeze = 1;
    setClipSettings(r, 1, settings);
    EXPECT_EQ(r.clip[1].mask, VideoClipSettings::kReverse | VideoClipSettings::kFreeze);
    EXPECT_EQ(r.clip[1].mode, 0);
    EXPECT_EQ(r.clip[1].reverse, 1);
    EXPECT_EQ(r.clip[1].variable, 6);
    EXPECT_EQ(r.clip[1].freeze, 1);
    EXPECT_EQ(qvif::test::bytesOf(r.clip[0]), qvif::test::bytesOf(VideoClipSettings{}));
}

TEST(VideoMemoryRequest, ClipOrMemoryOutOfRangeChangesNothing) {
    QvifVideoMemory r;
    setVideoMemoryDefaults(r);
    const std::vector<uint8_t> before = qvif::test::bytesOf(r);
    VideoClipSettings settings;
    settings.mask = VideoClipSettings::kAllBits;
    settings.mode = 2;
    setClipSettings(r, 2, settings);
    // ~0u is what an index of -1 becomes once converted to unsigned.
    setClipSettings(r, ~0u, settings);
    setMemoryCommand(r, 4, commandOnly(kVmemPlay));
    setMemoryCommand(r, 1000, commandOnly(kVmemPlay));
    EXPECT_EQ(qvif::test::bytesOf(r), before);
}

struct OrderCase {
    int select;
    int memory;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << "select " << c.select << " memory " << c.memory; }

class MemoryOrder : public ::testing::TestWithParam<OrderCase> {};

// Checking both directions on the same pair shows that the two mappings undo each other for the
// four memories.
TEST_P(MemoryOrder, SelectValueAndMemoryIndexMapBothWays) {
    EXPECT_EQ(memoryIndexOfSelect(GetParam().select), GetParam().memory);
    EXPECT_EQ(selectOfMemoryIndex(GetParam().memory), GetParam().select);
}

INSTANTIATE_TEST_SUITE_P(Memories, MemoryOrder,
                         ::testing::Values(OrderCase{kSelectStill1, kMemoryStill1}, OrderCase{kSelectStill2, kMemoryStill2},
                                           OrderCase{kSelectClip1, kMemoryClip1}, OrderCase{kSelectClip2, kMemoryClip2}));

TEST(MemoryOrder, ValuesNamingNoSingleMemoryGiveMinusOne) {
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int literal.
    for (int value : {-1, 4, 5, 255, -2147483647 - 1}) {
        EXPECT_EQ(memoryIndexOfSelect(value), -1) << value;
        EXPECT_EQ(selectOfMemoryIndex(value), -1) << value;
    }
}

TEST(VideoMemoryRequest, SelectedStillAddressesItsCommandBlock) {
    // Still1 is select value 0 and command block 2.
    QvifVideoMemory request;
    setMemoryCommand(request, unsigned(memoryIndexOfSelect(kSelectStill1)), commandOnly(kVmemRecord));
    const std::vector<uint8_t> bytes = qvif::test::bytesOf(request);
    // Command blocks are 12 bytes apart from 0x64, so block 2 starts at 0x64 + 2 * 12 = 0x7c and
    // its command lies at 0x80. The mask of block 0 must stay clear, since select value 0 is not
    // memory index 0.
    EXPECT_EQ(bytes[0x7c], 1);
    EXPECT_EQ(bytes[0x80], 1);
    EXPECT_EQ(bytes[0x64], 0);
}

struct TimeCase {
    int format;
    uint32_t frames;
    MinSecFrames shown;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << "format " << c.format << " frames " << c.frames; }

class DurationDisplay : public ::testing::TestWithParam<TimeCase> {};

// At 30 frames a second, 1831 frames are 1800 for the minute, 30 for the second and 1 left over;
// joining them must give 1831 again. Formats outside 0 to 7 are expected to count 60 a second, and
// minutes do not roll over into hours: 216000 frames show as 60 minutes.
TEST_P(DurationDisplay, SplitsAndJoinsAtTheFormatsRate) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(splitFrames(c.frames, c.format), c.shown);
    EXPECT_EQ(joinFrames(c.shown, c.format), c.frames);
}

// One minute, one second and one frame, and a frame short of a minute, in
// every format and in formats the switcher does not know.
INSTANTIATE_TEST_SUITE_P(
    Formats, DurationDisplay,
    ::testing::Values(TimeCase{0, 1831, {1, 1, 1}}, TimeCase{0, 1799, {0, 59, 29}},
                      TimeCase{1, 1526, {1, 1, 1}}, TimeCase{1, 1499, {0, 59, 24}},
                      TimeCase{2, 1465, {1, 1, 1}}, TimeCase{2, 1439, {0, 59, 23}},
                      TimeCase{3, 1465, {1, 1, 1}}, TimeCase{3, 1439, {0, 59, 23}},
                      TimeCase{4, 3661, {1, 1, 1}}, TimeCase{4, 3599, {0, 59, 59}},
                      TimeCase{5, 3051, {1, 1, 1}}, TimeCase{5, 2999, {0, 59, 49}},
                      TimeCase{6, 1831, {1, 1, 1}}, TimeCase{6, 30, {0, 1, 0}},
                      TimeCase{7, 1526, {1, 1, 1}}, TimeCase{7, 0, {0, 0, 0}},
                      TimeCase{8, 3661, {1, 1, 1}}, TimeCase{255, 216000, {60, 0, 0}},
                      TimeCase{-1, 3661, {1, 1, 1}}));

// The event's own duration is not counted: event 2 starts at 30 + 45 = 75. Entries left unfilled
// add nothing, so index 3 and index 1000 both give the total of 135.
TEST(Timeline, AnEventStartsAfterTheDurationsBeforeIt) {
    TimelineEntry timeline[kTimelineEntries];
    const uint32_t durations[] = {30, 45, 60};
    for (size_t i = 0; i < 3; ++i) {
        timeline[i].used = 1;
        timeline[i].duration = durations[i];
    }
    EXPECT_EQ(eventStartTime(timeline, 0), 0u);
    EXPECT_EQ(eventStartTime(timeline, 2), 75u);
    EXPECT_EQ(eventStartTime(timeline, 3), 135u);
    EXPECT_EQ(eventStartTime(timeline, 1000), 135u);
}

// Both neighbours of the range, idle and editing, must be rejected, as must the largest 16-bit
// value.
TEST(MemoryState, ARecallRunsInStatesOneToThree) {
    EXPECT_FALSE(isRecallRunning(kMemoryIdle));
    EXPECT_TRUE(isRecallRunning(1));
    EXPECT_TRUE(isRecallRunning(2));
    EXPECT_TRUE(isRecallRunning(3));
    EXPECT_FALSE(isRecallRunning(kMemoryEditing));
    EXPECT_FALSE(isRecallRunning(0xffff));
}

}  // namespace
