// The field tables of the memory records against their definitions, and
// the layouts and defaults byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "memory_records.h"
#include "record_table_suites.h"

namespace {

using qvif::test::bit;
using qvif::test::bitRange;

using qvif::test::ByteRange;
using qvif::test::ExpectedMask;
using qvif::test::ExpectedLayout;


constexpr uint32_t kSelectBits = bitRange(0, 3);
// A command block has the same mask bits wherever it is embedded, so only the offset varies
// between records.
ExpectedMask commandBlockMask(uint16_t offset) { return {offset, bitRange(0, 2), bitRange(1, 2)}; }

// The blocks lie back to back: two of 8 bytes from 0x14, four of 12 from 0x24, two of 8 from 0x54
// and four of 12 from 0x64. That ends at 0x94, and the last four bytes bring the record to 152.
ExpectedLayout videoMemoryLayout() {
    ExpectedLayout layout{&kQvifVideoMemoryInfo, 152, {{0x00, bitRange(0, 13)}}, {{0x0b, 1}}};
    for (uint16_t c = 0; c < 2; ++c) layout.masks.push_back({uint16_t(0x14 + 8 * c), bitRange(0, 3)});
    for (uint16_t m = 0; m < 4; ++m) {
        layout.masks.push_back({uint16_t(0x24 + 12 * m), bitRange(0, 2), bitRange(0, 2)});
        // Nine bytes of each 12-byte block are in use; the padding of the first, 0x2d to 0x2f,
        // reaches up to the next block at 0x30.
        layout.padding.push_back({uint16_t(0x2d + 12 * m), 3});
    }
    for (uint16_t c = 0; c < 2; ++c) layout.masks.push_back({uint16_t(0x54 + 8 * c), bitRange(0, 1), bitRange(0, 1)});
    for (uint16_t m = 0; m < 4; ++m) {
        layout.masks.push_back(commandBlockMask(uint16_t(0x64 + 12 * m)));
        layout.padding.push_back({uint16_t(0x6e + 12 * m), 2});
    }
    layout.padding.push_back({0x94, 4});  // clipLength: outside every mask
    return layout;
}

// A 4-byte main mask without any bits, then ten entries of 52 bytes: 4 + 10 * 52 = 524.
ExpectedLayout pluginLayout() {
    ExpectedLayout layout{&kQvifPluginInfo, 524, {{0x00, 0}}, {}};
    for (uint16_t k = 0; k < 10; ++k) {
        const uint16_t at = uint16_t(4 + 52 * k);
        layout.masks.push_back({at, bitRange(0, 3)});
        // The command block takes 12 bytes from 0x1c, so the entry's last mask follows directly at
        // 0x28.
        layout.masks.push_back(commandBlockMask(uint16_t(at + 0x1c)));
        layout.masks.push_back({uint16_t(at + 0x28), bitRange(0, 2), bit(1)});
        layout.padding.push_back({uint16_t(at + 0x17), 1});
        layout.padding.push_back({uint16_t(at + 0x26), 2});
    }
    return layout;
}

// Each row gives the record's size, its mask words by offset and its padding as offset and length.
// Where a record ends in a command block, the last padding closes it: for the shot memory 0xa6 + 2
// = 168. A field added to a record has to be reflected here as well as in its table.
INSTANTIATE_TEST_SUITE_P(
    Memory, RecordTable,
    ::testing::Values(
        ExpectedLayout{&kQvifShotMemoryInfo,
                   168,
                   {{0x00, bitRange(0, 11), bit(10)},
                    {0x84, kSelectBits},
                    {0x8c, kSelectBits},
                    {0x94, kSelectBits},
                    commandBlockMask(0x9c)},
                   {{0x83, 1}, {0xa6, 2}}},
        ExpectedLayout{&kQvifEventMemoryInfo,
                   196,
                   {{0x00, bitRange(0, 26), bit(20) | bitRange(23, 25)},
                    {0xa0, kSelectBits},
                    {0xa8, kSelectBits},
                    {0xb0, kSelectBits},
                    commandBlockMask(0xb8)},
                   {{0x07, 1}, {0x95, 3}, {0x9f, 1}, {0xc2, 2}}},
        videoMemoryLayout(),
        ExpectedLayout{&kQvifSdCardInfo,
                   88,
                   {{0x00, bitRange(0, 8), bit(4) | bit(5) | bit(8)}, commandBlockMask(0x4c)},
                   {{0x49, 3}, {0x56, 2}}},
        ExpectedLayout{&kQvifThumbnailInfo, 76, {{0x00, bitRange(0, 3)}, commandBlockMask(0x40)}, {{0x05, 1}, {0x4a, 2}}},
        pluginLayout()),
    qvif::test::recordName);

// The record as bytes at the offsets its definition gives: zero but for
// what a case writes.
class Image {
public:
    explicit Image(size_t size) : bytes_(size, 0) {}
    Image& put(size_t offset, uint64_t value, size_t size) {
        // Writes the low byte first whatever the host, so 0xfffe becomes fe ff. at() throws on an
        // offset beyond the record, which fails the case instead of writing past the buffer.
        for (size_t i = 0; i < size; ++i) bytes_.at(offset + i) = uint8_t(value >> (8 * i));
        return *this;
    }
    Image& u8(size_t offset, uint8_t value) { return put(offset, value, 1); }
    Image& u16(size_t offset, uint16_t value) { return put(offset, value, 2); }
    Image& u32(size_t offset, uint32_t value) { return put(offset, value, 4); }
    Image& fill(size_t offset, size_t count, uint8_t value) {
        for (size_t i = 0; i < count; ++i) u8(offset + i, value);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Both calls must yield zeros over the full sizeof(Record), so padding counts too. That matters
// because other tests compare whole records byte by byte.
template <class Record>
void expectStartsZero() {
    EXPECT_EQ(qvif::test::defaultInitialisedBytes<Record>(), std::vector<uint8_t>(sizeof(Record), 0));
    EXPECT_EQ(qvif::test::defaultInitialisedBytes<Record>(0x5a), std::vector<uint8_t>(sizeof(Record), 0));
}

TEST(MemoryRecords, EveryRecordStartsAllZero) {
    expectStartsZero<QvifShotMemory>();
    expectStartsZero<QvifEventMemory>();
    expectStartsZero<QvifVideoMemory>();
    expectStartsZero<QvifSdCard>();
    expectStartsZero<QvifThumbnail>();
    expectStartsZero<QvifRestore>();
    expectStartsZero<QvifPlugin>();
    expectStartsZero<SdFileInfo>();
    expectStartsZero<SdFileRecord>();
    expectStartsZero<MemoryStatusRow>();
    expectStartsZero<TimelineEntry>();
}

// Three select blocks of 8 bytes follow each other from the given offset, each a mask and four
// flags. The first two have every flag set; the third has its mask bits set but its flags left at
// 0.
void putSelectDefaults(Image& image, size_t store) {
    image.u32(store, 0xf).fill(store + 4, 4, 1);
    image.u32(store + 8, 0xf).fill(store + 12, 4, 1);
    image.u32(store + 16, 0xf);
}

TEST(ShotMemoryDefaults, AreThoseTheMenusStartWith) {
    Image expected(168);
    expected.u32(0x00, 0xfff).u8(0x04, 1).u8(0x05, 1).u8(0x17, 1);
    expected.u8(0x18, 1).u8(0x19, 1).u8(0x1a, 0).u8(0x1b, 1);
    putSelectDefaults(expected, 0x84);
    // The command block has its three mask bits set while command, result and state remain zero.
    expected.u32(0x9c, 7);
    QvifShotMemory r;
    // Dirtied first, so the test also shows that setting the defaults clears what was there and
    // does not merely write the non-zero members.
    r.regName[3] = 'x';
    r.status[7] = 1;
    setShotMemoryDefaults(r);
    EXPECT_EQ(qvif::test::bytesOf(r), expected.bytes());
}

TEST(EventMemoryDefaults, AreThoseTheMenusStartWith) {
    Image expected(196);
    expected.u32(0x00, bitRange(0, 26)).u32(0x08, 30).u32(0x0c, 30).u8(0x10, 1).u8(0x11, 0);
    expected.u8(0x12, 0).u8(0x13, 1);
    expected.u8(0x14, 1).u8(0x15, 1).u8(0x27, 1).u8(0x28, 1).u8(0x29, 1).u8(0x2a, 0).u8(0x2b, 2).u8(0x2c, 1);
    putSelectDefaults(expected, 0xa0);
    expected.u32(0xb8, 7);
    QvifEventMemory r;
    // The expected image has no 99 in it, so a value left from before must be wiped.
    r.currentTime = 99;
    setEventMemoryDefaults(r);
    EXPECT_EQ(qvif::test::bytesOf(r), expected.bytes());
}

TEST(VideoMemoryDefaults, AreThoseTheMenusStartWith) {
    Image expected(152);
    // 0x3fff is bits 0 to 13, the complete main mask of videoMemoryLayout.
    expected.u32(0x00, 0x3fff).u8(0x06, 1).u8(0x07, 1).u8(0x08, 1).u16(0x0c, 600).u8(0x11, 4);
    for (size_t c = 0; c < 2; ++c) expected.u32(0x14 + 8 * c, 0xf).u8(0x18 + 8 * c, 1);
    for (size_t m = 0; m < 4; ++m) expected.u32(0x24 + 12 * m, 7).u16(0x28 + 12 * m, 1).u16(0x2a + 12 * m, 1);
    for (size_t c = 0; c < 2; ++c) expected.u32(0x54 + 8 * c, 3);
    for (size_t m = 0; m < 4; ++m) expected.u32(0x64 + 12 * m, 7);
    // These two 16-bit values lie in the four bytes that no mask covers, yet they still receive a
    // default.
    expected.u16(0x94, 1).u16(0x96, 1);
    QvifVideoMemory r;
    setVideoMemoryDefaults(r);
    EXPECT_EQ(qvif::test::bytesOf(r), expected.bytes());
}

TEST(SdCardDefaults, AreTheSdCardPagesInitialValues) {
    Image expected(88);
    expected.u32(0x00, 0x1ff).u8(0x04, 4).u8(0x05, 7).u8(0x06, 2).u8(0x07, 5).u16(0x46, 0xffff);
    // 0x52 is six bytes into the command block at 0x4c, so this block starts with one non-zero
    // member besides its mask.
    expected.u32(0x4c, 7).u16(0x52, 1);
    QvifSdCard r;
    r.file.name[0] = 'A';
    setSdCardDefaults(r);
    EXPECT_EQ(qvif::test::bytesOf(r), expected.bytes());
}

TEST(RestoreRequests, AreTheTwoThereAre) {
    // The temporary image lives until the end of the whole expression, so the reference from
    // bytes() is still valid during the comparison.
    EXPECT_EQ(qvif::test::bytesOf(kRestoreAtStart), Image(12).u32(0, 3).u32(4, 15).bytes());
    EXPECT_EQ(qvif::test::bytesOf(kRestoreAbort), Image(12).u32(0, 2).u8(8, 1).bytes());
}

TEST(RestoreRecord, TravelsWholeWithoutMaskWords) {
    EXPECT_EQ(kQvifRestoreInfo.size, 12);
    // With no masks and no fields there is nothing to select a part of the record by.
    EXPECT_TRUE(kQvifRestoreInfo.masks.empty());
    EXPECT_TRUE(kQvifRestoreInfo.fields.empty());
}

TEST(AlarmEvent, IsAlwaysTheSameThreeBytes) {
    // The exact size matters as much as the values: a padding byte would make the vector longer
    // and fail the comparison.
    EXPECT_EQ(qvif::test::bytesOf(QvifAlarmEvent{}), (std::vector<uint8_t>{0x6e, 0x00, 0x06}));
}

TEST(SdFileRecord, KeepsTheBoardLayoutOfItsTime) {
    SdFileRecord r;
    r.time.minute = 7;
    r.time.hour = 21;
    r.time.day = 31;
    r.time.month = 11;
    r.time.year = 126;
    r.thumbnail = -2;
    const auto bytes = qvif::test::bytesOf(r);
    // The time starts at 68 with the seconds, so the minute is at 72 and each further member four
    // bytes on. Month 11 is December and year 126 is 2026, as both are stored with an offset;
    // thumbnail -2 reads as 0xfffe in 16 bits.
    EXPECT_EQ(bytes, Image(116).u32(72, 7).u32(76, 21).u32(80, 31).u32(84, 11).u32(88, 126).u16(112, 0xfffe).bytes());
}

TEST(MemoryRecords, ListEveryKindOnce) {
    const qvif::Kind kinds[] = {qvif::Kind::ShotMemory, qvif::Kind::EventMemory, qvif::Kind::VideoMemory,
                                qvif::Kind::SdCard,     qvif::Kind::Thumbnail,   qvif::Kind::Restore,
                                qvif::Kind::Plugin};
    // Equal lengths together with a count of one for each kind rule out both duplicates and extra
    // records.
    ASSERT_EQ(std::size(kMemoryRecords), std::size(kinds));
    for (qvif::Kind kind : kinds) {
        EXPECT_EQ(std::count_if(std::begin(kMemoryRecords), std::end(kMemoryRecords),
                                [&](const qvif::RecordInfo* r) { return r->kind == qvif::kindNumber(kind); }),
                  1)
            << qvif::kindNumber(kind);
    }
    // Compares addresses, not contents: the traits must lead to the very same table object.
    EXPECT_EQ(&qvif::RecordTraits<QvifShotMemory>::info, &kQvifShotMemoryInfo);
    EXPECT_EQ(&qvif::RecordTraits<QvifPlugin>::info, &kQvifPluginInfo);
}

}  // namespace
