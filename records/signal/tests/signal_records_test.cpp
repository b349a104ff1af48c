/*
 * Checks the signal records byte by byte, together with the two signal lists. The layout and
 * default tables feed parameterized suites declared in record_table_suites.h, while the other
 * tests build records by hand. The request tests merge a partly flagged record into a stored one
 * and check that only flagged fields the system may set get across. The list tests pin ids, names
 * and positions, including the results for unknown ids, and the last test covers text that fills
 * or exceeds its fixed field.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qvif_text.h"
#include "record_table_suites.h"
#include "signal_records.h"

namespace {

using qvif::test::bytesOf;
using qvif::test::constant;
using qvif::test::constructed;
using qvif::test::DefaultCase;
using qvif::test::filled;
using qvif::test::ExpectedLayout;

// A mask row gives the word's offset, its used bits and, where present, the bits that only the
// engine reports; a padding row gives offset and byte count. In the crosspoint record, 27 mask
// bits flag the 27 bytes from offset 4 to 30, which leaves one padding byte at 0x1f. The multiview
// record has 28 such bytes and ends exactly at 32, so it has no padding row.
INSTANTIATE_TEST_SUITE_P(
    Signal, RecordTable,
    ::testing::Values(
        ExpectedLayout{&kQvifInputVideoInfo,
                   76,
                   {{0x00, 0x3ff}, {0x18, 0xf}, {0x24, 0x3f}, {0x30, 0x1f}, {0x40, 0x7}},
                   {{0x09, 1}, {0x17, 1}, {0x22, 2}, {0x2b, 1}, {0x35, 1}, {0x3e, 2}, {0x4a, 2}},
                   4,
                   12},
        ExpectedLayout{&kQvifInputDviInfo, 48, {{0x00, 0xffff, 0x1f00}, {0x24, 0x7, 0x6}}, {{0x13, 1}, {0x2e, 2}}, 4, 5},
        ExpectedLayout{&kQvifOutputInfo, 28, {{0x00, 0x1f}, {0x0c, 0x7}, {0x14, 0xf}}, {{0x09, 3}, {0x13, 1}}, 4, 10},
        ExpectedLayout{&kQvifXptAssignInfo, 32, {{0x00, 0x7ffffff}}, {{0x1f, 1}}},
        ExpectedLayout{&kQvifMultiViewInfo, 32, {{0x00, 0xfffffff}}, {}}),
    qvif::test::recordName);

TEST(SignalRecords, CatalogueListsEveryRecordOfTheSubsystem) {
    const qvif::Kind kinds[] = {qvif::Kind::InputVideo, qvif::Kind::InputDvi, qvif::Kind::Output,
                                qvif::Kind::XptAssign, qvif::Kind::MultiView};
    // Must stay an ASSERT: the loop below indexes both arrays and would run past the shorter one.
    // The order has to match too, not just the set of kinds.
    ASSERT_EQ(std::size(kSignalRecords), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(kSignalRecords[i]->kind, qvif::kindNumber(kinds[i]));
}

// Each row is offset, width in bytes and expected value, so {0x2c, 2, 100} means a 16-bit 100 at
// offset 0x2c. The mask rows repeat the full words of the layout table above, so a bit added to a
// record with filled defaults usually has to be changed in both places.
INSTANTIATE_TEST_SUITE_P(
    Signal, RecordDefaults,
    ::testing::Values(constructed<QvifInputVideo>("QvifInputVideo", {}),
                      constructed<QvifInputDvi>("QvifInputDvi", {}), constructed<QvifOutput>("QvifOutput", {}),
                      constructed<QvifXptAssign>("QvifXptAssign", {}),
                      constructed<QvifMultiView>("QvifMultiView", {}),
                      filled<QvifInputVideo>("setInputVideoDefaults", setInputVideoDefaults,
                                             {{0x00, 4, 0x3ff},
                                              {0x06, 1, 1},
                                              {0x07, 1, 3},
                                              {0x18, 4, 0xf},
                                              {0x24, 4, 0x3f},
                                              {0x29, 1, 3},
                                              {0x2a, 1, 3},
                                              {0x2c, 2, 100},
                                              {0x30, 4, 0x1f},
                                              {0x36, 2, 1000},
                                              {0x3a, 2, 1000},
                                              {0x40, 4, 0x7}}),
                      constant<QvifInputDvi>("kInputDviDefaults", kInputDviDefaults,
                                             {{0x00, 4, 0xffff}, {0x05, 1, 1}, {0x12, 1, 2}, {0x24, 4, 7}, {0x2a, 2, 1}})),
    qvif::test::defaultCaseName);

struct SignalEntry {
    int id;
    const char* name;
};

// Checks lookups in both directions. Because indexOf must return the very position an id was read
// from, an id listed twice fails as well. A size mismatch ends this helper before the loop, but
// not the test that called it.
void expectTable(const SignalTable& table, const std::vector<SignalEntry>& expected) {
    ASSERT_EQ(table.size(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table.idAt(int(i)), expected[i].id) << i;
        EXPECT_STREQ(table.nameAt(int(i)), expected[i].name) << i;
        EXPECT_EQ(table.indexOf(expected[i].id), int(i)) << expected[i].name;
    }
}

// Position is not derived from the id: Black (51) stands at position 13, ahead of CBGD1 (49), and
// Lrmark (70) comes last at position 29.
TEST(SignalTables, CrosspointSignalsInListOrder) {
    expectTable(xptSignalTable, {{32, "SDI IN1"}, {33, "SDI IN2"}, {34, "SDI IN3"}, {35, "SDI IN4"}, {36, "SDI IN5"},
                                 {37, "SDI IN6"}, {38, "SDI IN7"}, {39, "SDI IN8"}, {40, "DVI IN"},  {41, "IN-A1"},
                                 {42, "IN-A2"},   {43, "IN-B1"},   {44, "IN-B2"},   {51, "Black"},   {49, "CBGD1"},
                                 {50, "CBGD2"},   {48, "CBAR"},    {56, "Still1V"}, {57, "Still1K"}, {58, "Still2V"},
                                 {59, "Still2K"}, {60, "Clip1V"},  {61, "Clip1K"},  {62, "Clip2V"},  {63, "Clip2K"},
                                 {69, "MEM-PVW"}, {67, "CLN"},     {66, "KeyOut"},  {73, "None"},    {70, "Lrmark"}});
}

// Shares 25 ids with the crosspoint list but leaves out Black, CBAR, CLN, None and Lrmark, and
// adds PGM, PVW, the AUX buses and Clock.
TEST(SignalTables, MultiViewSignalsInListOrder) {
    expectTable(mvSignalTable, {{32, "SDI IN1"}, {33, "SDI IN2"}, {34, "SDI IN3"}, {35, "SDI IN4"}, {36, "SDI IN5"},
                                {37, "SDI IN6"}, {38, "SDI IN7"}, {39, "SDI IN8"}, {40, "DVI IN"},  {41, "IN-A1"},
                                {42, "IN-A2"},   {43, "IN-B1"},   {44, "IN-B2"},   {49, "CBGD1"},   {50, "CBGD2"},
                                {56, "Still1V"}, {57, "Still1K"}, {58, "Still2V"}, {59, "Still2K"}, {60, "Clip1V"},
                                {61, "Clip1K"},  {62, "Clip2V"},  {63, "Clip2K"},  {64, "PGM"},     {65, "PVW"},
                                {69, "MEM-PVW"}, {66, "KeyOut"},  {96, "AUX1"},    {97, "AUX2"},    {98, "AUX3"},
                                {99, "AUX4"},    {100, "Clock"}});
}

TEST(SignalTables, LookupsOfUnknownIdsAndPositionsFindNothing) {
    // Several of these ids border the listed runs, such as 31 and 45 around 32..44, to catch range
    // checks that are off by one.
    for (int id : {0, 31, 45, 52, 68, 71, 74, 95, 101, 255, -1, 1 << 20}) {
        EXPECT_EQ(xptSignalTable.indexOf(id), -1) << id;
        EXPECT_EQ(mvSignalTable.indexOf(id), -1) << id;
        // The name of an unknown id is an empty string and not null; EXPECT_STREQ tells the two
        // apart.
        EXPECT_STREQ(mvSignalTable.nameOf(id), "") << id;
    }
    // Each of these ids is in the other list, so this fails if the two tables are mixed up.
    EXPECT_EQ(xptSignalTable.indexOf(kSignalPgm), -1);
    EXPECT_EQ(mvSignalTable.indexOf(kSignalLrmark), -1);
    // The crosspoint list has 30 entries, so 30 is the first position past its end. Since -1 is
    // also what indexOf returns for an unknown id, passing that result on to nameAt gives an empty
    // name.
    for (int index : {-1, 30, 1000}) {
        EXPECT_STREQ(xptSignalTable.nameAt(index), "") << index;
        EXPECT_EQ(xptSignalTable.idAt(index), -1) << index;
    }
    EXPECT_STREQ(xptSignalTable.nameOf(kSignalKeyOut), "KeyOut");
}

TEST(XptAssignRequest, KeyOutOnXpt21IsBit20WithItsElementAlone) {
    QvifXptAssign request;
    request.mask = 1u << 20;
    request.xpt[20] = kSignalKeyOut;
    std::vector<uint8_t> expected(32, 0);
    // The mask is stored low byte first, so bit 20 is bit 4 of byte 2.
    expected[2] = 0x10;  // bit 20 of the mask
    expected[4 + 20] = 66;
    EXPECT_EQ(bytesOf(request), expected);

    QvifXptAssign stored;
    for (auto& x : stored.xpt) x = kSignalBlack;
    QvifXptAssign full = request;
    // Every element now differs from the stored Black, but the copied mask still flags only bit
    // 20, so a CLN in the result would mean an unflagged element was merged. Element 20 is set
    // again afterwards because this loop overwrites it.
    for (auto& x : full.xpt) x = kSignalCln;
    full.xpt[20] = kSignalKeyOut;
    qvif::test::mergeRecord(stored, full);
    for (size_t k = 0; k < QvifXptAssign::kButtons; ++k)
        EXPECT_EQ(stored.xpt[k], k == 20 ? kSignalKeyOut : kSignalBlack) << k;
}

TEST(MultiViewRequest, Position16IsBit15) {
    QvifMultiView request;
    request.mask = 1u << 15;
    for (auto& p : request.position) p = kSignalPgm;
    QvifMultiView stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    // One applied word is expected for the record's single mask word; the braces hold that one
    // element, not a vector size.
    EXPECT_EQ(applied, std::vector<uint32_t>{1u << 15});
    for (size_t k = 0; k < QvifMultiView::kPositions; ++k) EXPECT_EQ(stored.position[k], k == 15 ? kSignalPgm : 0) << k;
}

TEST(InputDviRequest, MeasuredValuesAndResultsComeFromTheEngineOnly) {
    QvifInputDvi request;
    // Flags the channel (bit 0) and the engine's measured values (bits 8 to 12), giving 0x1f01.
    // Only bit 0 may come back as applied.
    request.mask = 1u << 0 | 0x1f00;
    request.channel = 4;  // IN-B2
    request.width = 1920;
    request.vFrequency = 600;
    request.autoAdjust.mask = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState;
    request.autoAdjust.command = QvifInputDvi::kAdjustWhite;
    request.autoAdjust.result = QvifInputDvi::kAdjustTimeOut;
    QvifInputDvi stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    QvifInputDvi expected;
    expected.channel = 4;
    expected.autoAdjust.command = QvifInputDvi::kAdjustWhite;
    // The whole record is compared, mask words included: expected leaves them at 0, so merging
    // must not copy the request's masks into the stored record.
    EXPECT_EQ(bytesOf(stored), bytesOf(expected));
    EXPECT_EQ(applied, (std::vector<uint32_t>{1, CommandBlock::kCommand}));
}

TEST(InputNames, AreReadAndWrittenWithinTheField) {
    QvifInputVideo record;
    qvif::setRecordText(record.name, "Camera 12");
    // The 8-byte field keeps seven characters and a terminator, so "Camera 12" is cut after the
    // space, which stays.
    EXPECT_EQ(qvif::recordText(record.name), "Camera ");
    EXPECT_EQ(record.name[7], '\0');
    EXPECT_EQ(record.reserved1, 0);

    QvifInputDvi report;
    std::memset(report.name, 'Z', sizeof report.name);  // a peer that does not terminate it
    report.mode = 1;
    // With no terminator in the field, reading has to stop at its eighth byte.
    EXPECT_EQ(qvif::recordText(report.name), "ZZZZZZZZ");
}

}  // namespace
