/*
 * Pins the layout, defaults and merge behaviour of the frame records to values written out by
 * hand, so a shifted offset, mask bit or default fails here. The RecordTable cases go through
 * expectRecordMatches, which compares a field table with the stated layout and then merges each
 * bit in turn. The QvifSystem merge tests send one request into a fresh record and look at both
 * the stored fields and the applied bits. The remaining tests cover lookups, the text helpers and
 * the kFrameRecords list. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "frame_records.h"
#include "record_table_suites.h"

namespace {

using qvif::test::bit;
using qvif::test::bitRange;

using qvif::test::ByteRange;
using qvif::test::ExpectedMask;
using qvif::test::ExpectedLayout;


// The third value of a mask entry lists the bits only the engine sets, 0 when left out. The last
// list is padding: 3 bytes from 0x15 run to 24, the end of QvifBus. A field placed in padding must
// take its bytes out of that list, or they count as claimed twice.
INSTANTIATE_TEST_SUITE_P(
    Frame, RecordTable,
    ::testing::Values(
        ExpectedLayout{&kQvifBusInfo, 24, {{0x00, bitRange(0, 1)}}, {{0x15, 3}}},
        ExpectedLayout{&kQvifSystemInfo,
                   180,
                   {{0x00, bitRange(0, 29), bit(9) | bitRange(14, 16) | bitRange(25, 29)},
                    {0x44, bitRange(0, 23)},
                    {0xa8, bitRange(0, 2), bitRange(1, 2)}},
                   {{0x09, 1}, {0x27, 1}, {0x42, 2}, {0xb2, 2}}}),
    qvif::test::recordName);

TEST(QvifSystemRecord, DefaultIsZeroWithTheFirstOf2011) {
    std::vector<uint8_t> expected(180, 0);
    expected[0x28] = 0xdb;  // 2011, little-endian
    expected[0x29] = 0x07;
    expected[0x2a] = 1;
    expected[0x2c] = 1;
    // All 180 bytes are compared, padding included, so a byte the constructor leaves alone shows
    // as the 0xa5 marker.
    EXPECT_EQ(qvif::test::defaultInitialisedBytes<QvifSystem>(), expected);
    EXPECT_EQ(qvif::test::bytesOf(QvifSystem{}), expected);
}

TEST(QvifSystemRecord, EachAncillaryElementHasItsOwnBit) {
    // The MV ancillary setting (element 3) travels under bit 13 alone.
    QvifSystem request;
    request.mask = bit(13);
    // Filled in but not flagged, so it must not reach the stored record.
    request.ancillary[2] = 1;
    request.ancillary[3] = 2;
    QvifSystem stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.ancillary[2], 0);
    EXPECT_EQ(stored.ancillary[3], 2);
    // One word per mask word, in table order: 0x00, 0x44, 0xa8.
    EXPECT_EQ(applied, (std::vector<uint32_t>{bit(13), 0, 0}));
}

TEST(QvifSystemRecord, VersionEntryTravelsUnderItsVersionMaskBit) {
    // What the system app's version report sends: entry 14, main mask 0.
    QvifSystem request;
    request.versionMask = bit(14);
    request.versions[14][0] = 2;
    request.versions[14][1] = 1;
    request.versions[13][0] = 9;
    QvifSystem stored;
    // The request does not flag format, so 6 must survive; a merge that copied the whole record
    // would overwrite it.
    stored.format = 6;
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, bit(14), 0}));
    EXPECT_EQ(stored.versions[14][0], 2);
    EXPECT_EQ(stored.versions[14][1], 1);
    EXPECT_EQ(stored.versions[13][0], 0);
    EXPECT_EQ(stored.format, 6);
}

TEST(QvifSystemRecord, RequestsCannotSetWhatOnlyTheEngineReports) {
    QvifSystem request;
    request.mask = bit(9) | bitRange(14, 16) | bitRange(25, 29);
    request.genlock = 1;
    request.alarm[1] = 1;
    request.slotBoardType[0] = 3;
    request.systemVersion[0] = 7;
    request.initCommand.mask = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState;
    request.initCommand.command = QvifSystem::kInitialiseWithoutPlugins;
    request.initCommand.result = -1;
    request.initCommand.state = 3;
    QvifSystem stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    // Of the three bits flagged in the third word, 1 and 2 are engine-only, so just the command
    // passes.
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, 0, CommandBlock::kCommand}));
    QvifSystem expected;
    expected.initCommand.command = QvifSystem::kInitialiseWithoutPlugins;
    // The whole record is compared, so none of the other requested values, nor the request's
    // initCommand mask, may show up in stored.
    EXPECT_EQ(qvif::test::bytesOf(stored), qvif::test::bytesOf(expected));
}

TEST(ComponentNames, ListSoftwareThenFpgaEntries) {
    const std::vector<std::string> expected = {
        "Main1", "Main2",  "BKGD",   "KEY",     "PinP",  "DSK",     "TIME",    "Plugin", "VMEM",
        "Memory", "XPT/MV", "Input", "Output",  "Config", "System", "BKGDPat", "XPTStat", "QvifLibrary",
        "",      "Main1",  "Main2",  "SDI",     "DVI",   "Control", "Panel",   ""};
    // Ends the test on a length mismatch, since the loop could otherwise index past
    // componentNames. Position matters: "Main1" is both entry 0 and entry 19.
    ASSERT_EQ(std::size(componentNames), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(componentNames[i], expected[i]) << i;
}

struct RateCase {
    int format;
    int framesPerSecond;
};

class FormatFrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FormatFrameRate, FollowsTheVideoFormat) {
    EXPECT_EQ(qvif::formatFrameRate(GetParam().format), GetParam().framesPerSecond);
}

// The values 255, -1 and the lowest int check the fallback of 60. splitFrames divides by this
// rate, so an unknown format must not give 0.
INSTANTIATE_TEST_SUITE_P(Formats, FormatFrameRate,
                         ::testing::Values(RateCase{0, 30}, RateCase{1, 25}, RateCase{2, 24}, RateCase{3, 24},
                                           RateCase{4, 60}, RateCase{5, 50}, RateCase{6, 30}, RateCase{7, 25},
                                           RateCase{8, 60}, RateCase{9, 60}, RateCase{255, 60},
                                           RateCase{-1, 60}, RateCase{-2147483647 - 1, 60}));

TEST(RecordText, StopsAtTheFieldEndWithoutTerminator) {
    char field[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ(qvif::recordText(field), "ABCDEFGH");
}

TEST(RecordText, StopsAtTheFirstNul) {
    char field[8] = {'a', 'b', '\0', 'c', 'd', '\0', '\0', '\0'};
    EXPECT_EQ(qvif::recordText(field), "ab");
}

TEST(RecordText, WritingTruncatesTerminatesAndClearsTheRest) {
    char field[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    qvif::setRecordText(field, "x");
    // The explicit length 8 keeps the embedded NULs in the comparison; a plain literal would end
    // after "x" and hide leftover letters.
    EXPECT_EQ(std::string(field, sizeof field), std::string("x\0\0\0\0\0\0\0", 8));
    // Nine characters for eight bytes: the first seven are kept and the last byte holds the NUL.
    qvif::setRecordText(field, "Camera-12");
    EXPECT_EQ(std::string(field, sizeof field), std::string("Camera-\0", 8));
    qvif::setRecordText(field, {});
    EXPECT_EQ(std::string(field, sizeof field), std::string(8, '\0'));
}

TEST(FrameRecords, NameEveryFrameKindOnceWithItsSize) {
    struct Expected {
        qvif::Kind kind;
        const char* name;
        uint16_t size;
    };
    const Expected expected[] = {
        {qvif::Kind::Event, "QvifEvent", 48},          {qvif::Kind::KeyEvent, "QvifKeyEvent", 4},
        {qvif::Kind::TimerEvent, "QvifTimerEvent", 4}, {qvif::Kind::ImeEvent, "QvifImeEvent", 48},
        {qvif::Kind::KeyScan, "QvifKeyScan", 8},       {qvif::Kind::UserButtonEvent, "QvifUserButtonEvent", 8},
        {qvif::Kind::GpiInEvent, "QvifGpiInEvent", 8}, {qvif::Kind::Bus, "QvifBus", 24},
        {qvif::Kind::System, "QvifSystem", 180},
    };
    // Equal counts, plus a hit for each of the nine distinct kinds, leave no room for an extra or
    // repeated entry.
    ASSERT_EQ(std::size(kFrameRecords), std::size(expected));
    for (const Expected& e : expected) {
        const auto* info = std::find_if(std::begin(kFrameRecords), std::end(kFrameRecords),
                                        [&](const qvif::RecordInfo* r) { return r->kind == qvif::kindNumber(e.kind); });
        // Has to end the test on a miss, because the checks below dereference info.
        ASSERT_NE(info, std::end(kFrameRecords)) << e.name;
        EXPECT_STREQ((*info)->name, e.name);
        EXPECT_EQ((*info)->size, e.size) << e.name;
        EXPECT_TRUE(qvif::checkLayout((*info)->size, (*info)->masks, (*info)->fields)) << e.name;
    }
    // Comparing addresses shows that the traits refer to the table itself, not to a copy.
    EXPECT_EQ(&qvif::RecordTraits<QvifImeEvent>::info, &kQvifImeEventInfo);
    EXPECT_EQ(&qvif::RecordTraits<QvifSystem>::info, &kQvifSystemInfo);
}

}  // namespace
