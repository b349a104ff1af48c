/*
 * Checks the effects records in three respects: byte layout, default values, and the merging of a
 * request into a stored record. The first two are value-parameterized suites, so the rows below
 * supply only the expected numbers. The single tests after them mostly build a request, pass it
 * with a stored record to mergeRecord and compare the outcome, the rule being that a field changes
 * only if its mask bit is set in the request. The tables spell offsets and masks as literals, so a
 * moved field or a renumbered bit appears as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects_records.h"
#include "record_table_suites.h"

namespace {

using qvif::test::bytesOf;
using qvif::test::constant;
using qvif::test::constructed;
using qvif::test::DefaultCase;
using qvif::test::filled;
using qvif::test::ExpectedLayout;

// A row gives the record's size, its mask words as offset and full set of bits, and its padding as
// offset and length. For QvifTime, 0x1fff is 13 bits, ten times plus three bus transitions, and
// {27, 1} is the pad byte that completes 28. The third number of a mask word holds the engine-only
// bits: 0x6 is the result and state of a command block. The closing 4, 2 of QvifPinP is the offset
// of its index and its number of layers. A spare field with a mask bit, such as spareA2, does not
// count as padding.
INSTANTIATE_TEST_SUITE_P(
    Effects, RecordTable,
    ::testing::Values(
        ExpectedLayout{&kQvifBkgdInfo,
                   60,
                   {{0, 0x7f}, {24, 0x7}, {36, 0xf}, {48, 0xf}},
                   {{23, 1}, {29, 1}, {34, 2}, {41, 1}, {53, 1}}},
        ExpectedLayout{&kQvifCbgdInfo, 36, {{0, 0x1fff}}, {{5, 1}, {25, 1}, {33, 1}}, 4, 2},
        ExpectedLayout{&kQvifDskInfo,
                   64,
                   {{0, 0x7}, {24, 0xf}, {32, 0xf}, {44, 0x1f}, {56, 0x3}},
                   {{43, 1}, {53, 3}, {62, 2}}},
        ExpectedLayout{&kQvifTimeInfo, 28, {{0, 0x1fff}}, {{27, 1}}},
        ExpectedLayout{&kQvifKeyInfo,
                   112,
                   {{0x00, 0x7ff}, {0x18, 0xf}, {0x20, 0xf}, {0x2c, 0x1f}, {0x38, 0x3}, {0x58, 0xf}, {0x64, 0xf}},
                   {{0x2b, 1}, {0x35, 3}, {0x3e, 2}, {0x43, 1}, {0x56, 2}, {0x5d, 1}, {0x69, 1}}},
        ExpectedLayout{&kQvifChromaKeyInfo, 40, {{0x00, 0x1ff}, {0x1c, 0x7, 0x6}}, {{0x05, 1}, {0x19, 3}, {0x26, 2}}},
        ExpectedLayout{&kQvifPinPInfo, 48, {{0x00, 0x1fff}, {0x24, 0x7}}, {{0x23, 1}, {0x29, 1}, {0x2e, 2}}, 4, 2}),
    qvif::test::recordName);

TEST(EffectsRecords, CatalogueListsEveryRecordOfTheSubsystem) {
    const qvif::Kind kinds[] = {qvif::Kind::Bkgd, qvif::Kind::Cbgd,      qvif::Kind::Dsk, qvif::Kind::Time,
                                qvif::Kind::Key,  qvif::Kind::ChromaKey, qvif::Kind::PinP};
    // The sizes must agree before the loop starts, since it indexes the catalogue by the length of
    // kinds; a shorter catalogue would be read past its end. The loop then also fixes the order of
    // the entries.
    ASSERT_EQ(std::size(kEffectsRecords), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(kEffectsRecords[i]->kind, qvif::kindNumber(kinds[i]));
}

// setChromaKeyDefaults keeps mask bits that are already set, so the record is cleared first;
// otherwise leftover bits would add to the expected masks 0x1ff and 7.
void chromaKeyDefaultsOverZero(QvifChromaKey& record) {
    record = QvifChromaKey{};
    setChromaKeyDefaults(record);
}

// Each triple is offset, width in bytes and value. In setPinPDefaults, borderColor starts at 0x0c
// and its third component lies 4 bytes on, hence 1000 at 0x10; the four trimming edges follow from
// 0x1a in steps of 2. The constructed rows cover a record as its member initialisers leave it,
// which for QvifPinP is all zero.
INSTANTIATE_TEST_SUITE_P(
    Effects, RecordDefaults,
    ::testing::Values(
        constructed<QvifBkgd>("QvifBkgd", {}), constructed<QvifCbgd>("QvifCbgd", {}),
        constructed<QvifDsk>("QvifDsk", {}), constructed<QvifTime>("QvifTime", {}),
        constructed<QvifKey>("QvifKey", {{0x52, 1, 0}, {0x53, 1, 1}, {0x54, 1, 2}}),
        constructed<QvifChromaKey>("QvifChromaKey", {}), constructed<QvifPinP>("QvifPinP", {}),
        filled<QvifBkgd>("setBkgdDefaults", setBkgdDefaults,
                         {{0, 4, 0x7f},
                          {10, 2, 1000},
                          {24, 4, 7},
                          {30, 2, 50},
                          {36, 4, 15},
                          {42, 2, 1000},
                          {44, 2, 500},
                          {48, 4, 15}}),
        constant<QvifCbgd>("kCbgdDefaults", kCbgdDefaults,
                           {{0, 4, 0x1fff},
                            {6, 2, 1200},
                            {8, 2, 1000},
                            {10, 2, 1000},
                            {16, 2, 1000},
                            {20, 2, 1000},
                            {22, 2, 1000},
                            {34, 2, 10}}),
        constant<QvifDsk>("kDskDefaults", kDskDefaults,
                          {{0, 4, 7},
                           {8, 2, 1000},
                           {16, 2, -2500},
                           {18, 2, 2500},
                           {20, 2, -2500},
                           {22, 2, 2500},
                           {24, 4, 15},
                           {28, 1, 1},
                           {32, 4, 15},
                           {38, 2, 1000},
                           {40, 2, 1000},
                           {44, 4, 31},
                           {49, 1, 2},
                           {51, 1, 3},
                           {56, 4, 3}}),
        filled<QvifKey>("setKeyDefaults", setKeyDefaults,
                        {{0x00, 4, 0x7ff},  {0x08, 2, 1000},  {0x10, 2, -2500}, {0x12, 2, 2500}, {0x14, 2, -2500},
                         {0x16, 2, 2500},   {0x18, 4, 0xf},   {0x1c, 1, 1},     {0x1f, 1, 2},    {0x20, 4, 0xf},
                         {0x26, 2, 1000},   {0x28, 2, 1000},  {0x2c, 4, 0x1f},  {0x31, 1, 2},    {0x33, 1, 3},
                         {0x38, 4, 0x3},    {0x50, 2, 1000},  {0x53, 1, 1},     {0x54, 1, 2},    {0x58, 4, 0xf},
                         {0x5e, 2, 1000},   {0x60, 2, 500},   {0x64, 4, 0xf}}),
        filled<QvifChromaKey>("setChromaKeyDefaults", chromaKeyDefaultsOverZero,
                              {{0x00, 4, 0x1ff}, {0x14, 2, 1000}, {0x16, 2, 1000}, {0x1c, 4, 7}}),
        filled<QvifPinP>("setPinPDefaults", setPinPDefaults,
                         {{0x00, 4, 0x1fff},
                          {0x08, 2, 1000},
                          {0x10, 2, 1000},
                          {0x16, 2, 2500},
                          {0x1a, 2, -4000},
                          {0x1c, 2, 4000},
                          {0x1e, 2, -4000},
                          {0x20, 2, 4000},
                          {0x24, 4, 7},
                          {0x2a, 2, 50}})),
    qvif::test::defaultCaseName);

TEST(ChromaKeyDefaults, KeepMaskBitsAlreadySetAndResetEveryField) {
    QvifChromaKey record;
    // This bit, like 0x8 in the operation mask below, lies outside the bits the defaults set, so
    // its survival can only come from the old value.
    record.mask = 0x80000000u;
    record.narrow = 3;
    record.sampleMode = QvifChromaKey::kSampleFineTuning;
    record.spill = -7;
    record.sampleArea[0] = 12;
    record.sampleArea[3] = 5;
    record.cursor = 1;
    record.operation.mask = 0x8;
    record.operation.command = uint16_t(ChromaKeyOperation::Sample);
    record.operation.result = QvifChromaKey::kOperationComplete;
    setChromaKeyDefaults(record);

    // A fresh record with the defaults, plus the two extra bits, is the whole expectation: any
    // field value left over from above breaks the byte comparison.
    QvifChromaKey expected;
    setChromaKeyDefaults(expected);
    expected.mask |= 0x80000000u;
    expected.operation.mask |= 0x8;
    EXPECT_EQ(bytesOf(record), bytesOf(expected));
}

TEST(KeyRequest, FlyingSizeAloneLeavesThePriorityOfTheStoredRecord) {
    QvifKey stored;
    setKeyDefaults(stored);
    stored.priority[0] = QvifKey::kLayerPinP2;
    stored.priority[2] = QvifKey::kLayerKey;
    QvifKey request;  // carries priority (0, 1, 2) with its bit clear
    request.maskA = 0x100;
    request.flyingSize = 2500;
    QvifKey expected = stored;
    expected.flyingSize = 2500;
    // The return value has one word per mask of the record, seven for QvifKey, holding the bits
    // that were applied; here only bit 8 of the first.
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(bytesOf(stored), bytesOf(expected));
    EXPECT_EQ(applied, (std::vector<uint32_t>{0x100, 0, 0, 0, 0, 0, 0}));
}

TEST(KeyRequest, PatternAndGroupTravelTogether) {
    QvifKey stored;
    QvifKey request;
    // One bit flags both the pattern and its group, so a request cannot change one and leave the
    // other: whatever the request holds in both is stored.
    request.maskA = 1u << 3;
    request.keyPattern = 4;
    request.keyPatternGroup = QvifBkgd::kSq2;
    qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.keyPattern, 4);
    EXPECT_EQ(stored.keyPatternGroup, QvifBkgd::kSq2);
    EXPECT_EQ(stored.keyoutPattern, 0);
}

TEST(TimeRequest, BusTransitionOfPinP2IsBit12) {
    QvifTime request;
    // Bus transition bits start at 10, so element 2 has bit 10 + 2 = 12, or 0x1000. All the other
    // elements are filled too, so a wrong bit would store a visible value.
    request.mask = 0x1000;
    for (auto& t : request.time) t = 99;
    for (auto& b : request.busTransition) b = 1;
    QvifTime stored;
    qvif::test::mergeRecord(stored, request);
    QvifTime expected;
    expected.busTransition[2] = 1;
    EXPECT_EQ(bytesOf(stored), bytesOf(expected));
}

TEST(TimeRequest, EachTimeEntryHasItsOwnBit) {
    for (int entry = 0; entry < int(QvifTime::kTimes); ++entry) {
        QvifTime request;
        request.mask = 1u << entry;
        // Every element gets a different value, so a copy from the wrong place shows up as well as
        // a wrong bit. For entry 3 the mask is 8, and only time[3] may become 103.
        for (int i = 0; i < int(QvifTime::kTimes); ++i) request.time[i] = int16_t(100 + i);
        QvifTime stored;
        qvif::test::mergeRecord(stored, request);
        for (int i = 0; i < int(QvifTime::kTimes); ++i)
            EXPECT_EQ(stored.time[i], i == entry ? 100 + i : 0) << "entry " << entry << " element " << i;
    }
}

TEST(DskRequest, EdgeDirectionIsBitTwoOfBlockD) {
    QvifDsk request;
    request.maskD = 4;
    request.edgeDirection = 6;  // 270 degrees
    // Set without its bit in maskD, so it must not reach the stored record.
    request.edgeWidth = 4;
    QvifDsk stored = kDskDefaults;
    qvif::test::mergeRecord(stored, request);
    QvifDsk expected = kDskDefaults;
    expected.edgeDirection = 6;
    EXPECT_EQ(bytesOf(stored), bytesOf(expected));
}

TEST(ChromaKeyRequest, TheEngineAloneAnswersTheOperation) {
    QvifChromaKey request;
    // The request claims a result as well as a command. The merge drops the result because that
    // field is engine-only, so of the bits 0x3 only 0x1 is applied and the stored result stays 0.
    request.operation.mask = CommandBlock::kCommand | CommandBlock::kResult;
    request.operation.command = uint16_t(ChromaKeyOperation::AutoCompute);
    request.operation.result = QvifChromaKey::kOperationComplete;
    QvifChromaKey stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.operation.command, uint16_t(ChromaKeyOperation::AutoCompute));
    EXPECT_EQ(stored.operation.result, 0);
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, CommandBlock::kCommand}));
}

}  // namespace
