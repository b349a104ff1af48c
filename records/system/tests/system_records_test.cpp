// The field tables of the configuration records against their
// definitions, and the requests the configuration menus build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "record_table_suites.h"
#include "system_records.h"

namespace {

using qvif::test::bit;
using qvif::test::bitRange;

using qvif::test::ExpectedMask;
using qvif::test::ExpectedLayout;


// The four mask words take 16 bytes and mark 3 * 32 + 4 = 100 entries. The remaining 2200 bytes
// give each entry 22.
ExpectedLayout functionListLayout(const qvif::RecordInfo* info) {
    return ExpectedLayout{info, 2216, {{0, ~0u}, {4, ~0u}, {8, ~0u}, {12, bitRange(0, 3)}}, {}};
}

// The second bit set on the word at 56 names bit 8, the one a merge refuses in
// CannotSetTheReportedCrosspointShift. The key memory record has a mask word at 8 with no bits in
// use. Read as offset and length, the last pair of the configuration and GPI records ends at the
// record's size: 69 + 3 = 72, 14 + 2 = 16 and 25 + 3 = 28.
INSTANTIATE_TEST_SUITE_P(
    System, RecordTable,
    ::testing::Values(ExpectedLayout{&kQvifConfigInfo,
                                 72,
                                 {{0, bitRange(0, 18)}, {28, bitRange(0, 5)}, {56, bitRange(0, 8), bit(8)}},
                                 {{13, 1}, {17, 1}, {27, 1}, {35, 1}, {42, 2}, {69, 3}}},
                      ExpectedLayout{&kQvifGpiInInfo, 16, {{0, bitRange(0, 9)}}, {{14, 2}}},
                      ExpectedLayout{&kQvifGpiOutInfo, 28, {{0, bitRange(0, 20)}}, {{25, 3}}},
                      ExpectedLayout{&kQvifKeyMemoryInfo, 12, {{0, bitRange(0, 1)}, {8, 0}}, {{6, 2}}},
                      functionListLayout(&kQvifUserButtonFunctionListInfo),
                      functionListLayout(&kQvifGpiInFunctionListInfo),
                      functionListLayout(&kQvifGpiOutFunctionListInfo)),
    qvif::test::recordName);

// Compares all sizeof(Record) bytes, so the gaps between fields must be zero as well. The request
// tests below rely on that when they compare a whole record with a mostly zero byte vector.
template <class Record>
void expectStartsZero() {
    EXPECT_EQ(qvif::test::defaultInitialisedBytes<Record>(), std::vector<uint8_t>(sizeof(Record), 0));
}

TEST(SystemRecords, EveryRecordStartsAllZero) {
    expectStartsZero<QvifConfig>();
    expectStartsZero<QvifGpiIn>();
    expectStartsZero<QvifGpiOut>();
    expectStartsZero<QvifKeyMemory>();
    expectStartsZero<FunctionList>();
    expectStartsZero<QvifGpiOutFunctionList>();
}

TEST(ConfigRequest, AssigningAUserButtonCarriesThatButtonsBitAlone) {
    // "SHIFT" (id 8) on user button 6.
    QvifConfig request;
    // Buttons count from 1 but bits and array indices from 0, so button 6 is index 5. Its bit is
    // 0x20 in the mask word at byte 56, and its function id lies at 60 + 5 = 65.
    request.userButtonMask = QvifConfig::userButtonBit(5);
    request.userButtonFunction[5] = 8;
    const std::vector<uint8_t> bytes = qvif::test::bytesOf(request);
    std::vector<uint8_t> expected(72, 0);
    expected[56] = 0x20;
    expected[65] = 8;
    EXPECT_EQ(bytes, expected);

    // The neighbours hold values while the request has zeros in their place, so a merge that
    // copied the whole array on one bit would wipe them.
    QvifConfig stored;
    stored.userButtonFunction[4] = 3;
    stored.userButtonFunction[6] = 4;
    const auto applied = qvif::test::mergeRecord(stored, request);
    // The result has one element for each mask word of the record, here those at 0, 28 and 56,
    // with the bits that were applied.
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, 0, 0x20}));
    EXPECT_EQ(stored.userButtonFunction[4], 3);
    EXPECT_EQ(stored.userButtonFunction[5], 8);
    EXPECT_EQ(stored.userButtonFunction[6], 4);
}

// One mask bit covers the three axes, so a request has to fill in all of them. The limits of 36000
// either way do not fit a signed 16-bit field. The size is set without its bit, and the stored
// 10000 must survive.
TEST(ConfigRequest, RotationTravelsWithAllThreeAxes) {
    QvifConfig request;
    request.keystoneMask = QvifConfig::kKeystoneRotation;
    request.keystoneRotation[0] = -36000;
    request.keystoneRotation[1] = 1;
    request.keystoneRotation[2] = 36000;
    request.keystoneSize = 99;
    QvifConfig stored;
    stored.keystoneSize = 10000;
    qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.keystoneRotation[0], -36000);
    EXPECT_EQ(stored.keystoneRotation[1], 1);
    EXPECT_EQ(stored.keystoneRotation[2], 36000);
    EXPECT_EQ(stored.keystoneSize, 10000);
}

// The request raises the bit for the shift, yet the merge leaves the field alone and reports no
// bit as applied.
TEST(ConfigRequest, CannotSetTheReportedCrosspointShift) {
    QvifConfig request;
    request.userButtonMask = bit(8);
    request.xptShift = 1;
    QvifConfig stored;
    const auto applied = qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.xptShift, 0);
    EXPECT_EQ(applied, (std::vector<uint32_t>{0, 0, 0}));
}

// The position, the rotation and the keystone field start non-zero and must return to zero, while
// the size becomes 10000 (0x2710). All six keystone bits end up set, so the result can be sent as
// a request that resets the whole block. The mask at byte 0 and the LCD value at byte 14 belong to
// another block and stay.
TEST(ConfigKeystone, DefaultBlockIsFullSizeAndLeavesTheOtherBlocks) {
    QvifConfig r;
    r.keystone = 1;
    r.keystonePosition = {200, -300};
    r.keystoneRotation[1] = 5;
    r.mask = 3;
    r.lcdAdjust = 120;
    setKeystoneDefaults(r);
    std::vector<uint8_t> expected(72, 0);
    expected[0] = 3;
    expected[14] = 120;
    expected[28] = 0x3f;
    expected[40] = 0x10;  // 10000, little-endian
    expected[41] = 0x27;
    EXPECT_EQ(qvif::test::bytesOf(r), expected);
}

// Port 19 is index 18. Bit 18 falls in the third byte of the little-endian mask as 0x04, and the
// function id lies at 4 + 18 = 22. Function 56 is "Event MEM" in the built-in GPI out list.
TEST(GpiOutRequest, PortNineteenTravelsUnderBitEighteen) {
    QvifGpiOut request;
    request.mask = QvifGpiOut::portBit(18);
    request.portFunction[18] = 56;
    const std::vector<uint8_t> bytes = qvif::test::bytesOf(request);
    std::vector<uint8_t> expected(28, 0);
    expected[2] = 0x04;  // 0x40000
    expected[22] = 56;
    EXPECT_EQ(bytes, expected);
}

// Port 2 and the AUX selection are filled in without their bits, so the stored 0 and kGpiAux1 must
// remain. Only port 1 and the enable flag, whose bits are set, come across.
TEST(GpiInRequest, EachPortIsAFieldOfItsOwn) {
    QvifGpiIn request;
    request.mask = QvifGpiIn::portBit(0) | QvifGpiIn::kEnable;
    request.portFunction[0] = 20;
    request.portFunction[1] = 21;
    request.enable = 1;
    request.auxSelect = kGpiAux3;
    QvifGpiIn stored;
    stored.auxSelect = kGpiAux1;
    qvif::test::mergeRecord(stored, request);
    EXPECT_EQ(stored.portFunction[0], 20);
    EXPECT_EQ(stored.portFunction[1], 0);
    EXPECT_EQ(stored.enable, 1);
    EXPECT_EQ(stored.auxSelect, kGpiAux1);
}

TEST(KeyMemoryRequest, FillToSourceForTheDownstreamKeyer) {
    QvifKeyMemory request;
    request.mask = QvifKeyMemory::kTarget | QvifKeyMemory::kCoupling;
    request.target = QvifKeyMemory::kDsk;
    request.coupling = QvifKeyMemory::kFillToSource;
    // The two mask bits add up to 3 in the first word, followed by the target at byte 4 and the
    // coupling at byte 5.
    EXPECT_EQ(qvif::test::bytesOf(request), (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST(SystemRecords, ListEveryKindOnce) {
    const qvif::Kind kinds[] = {qvif::Kind::Config,
                                qvif::Kind::GpiIn,
                                qvif::Kind::GpiOut,
                                qvif::Kind::KeyMemory,
                                qvif::Kind::UserButtonFunctionList,
                                qvif::Kind::GpiInFunctionList,
                                qvif::Kind::GpiOutFunctionList};
    // Equal sizes together with one match for each kind rule out both a duplicate and an extra
    // record.
    ASSERT_EQ(std::size(kSystemRecords), std::size(kinds));
    for (qvif::Kind kind : kinds)
        EXPECT_EQ(std::count_if(std::begin(kSystemRecords), std::end(kSystemRecords),
                                [&](const qvif::RecordInfo* r) { return r->kind == qvif::kindNumber(kind); }),
                  1)
            << qvif::kindNumber(kind);
    // The three function lists share one expected layout, which cannot tell them apart. These two
    // checks tie a list type to its own info record and kind number.
    EXPECT_EQ(&qvif::RecordTraits<QvifGpiOutFunctionList>::info, &kQvifGpiOutFunctionListInfo);
    EXPECT_EQ(QvifGpiInFunctionList::wireKind, qvif::kindNumber(qvif::Kind::GpiInFunctionList));
}

}  // namespace
