// The FAT volume written into the partition: boot sector, FSInfo and the
// FAT32 reserved area, the FATs, the root directory and the order of writes.
#include "card_fixture.h"
#include "sd_formatter.h"
#include "sd_image_card.h"
#include "sd_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using cardtest::kSector;
using cardtest::le16;
using cardtest::le32;

// Four different bytes, so the volume id shows which parts of the time went into it.
constexpr std::time_t kNow = 0x12345678;
// Ignores its argument and makes the volume id the same on each run.
std::time_t fixedClock(std::time_t*) { return kNow; }

// One card size in sectors, followed by the layout expected for it. start is counted from the
// beginning of the card, while reserved and fatLength are lengths inside the partition, the latter
// for a single FAT.
struct Volume {
    uint64_t total;
    int fatType;
    int heads;
    int sectorsPerTrack;
    int secPerCluster;
    uint32_t start;
    uint32_t reserved;
    uint32_t fatLength;
};
// gtest uses this to name the parameter in failure messages.
std::ostream& operator<<(std::ostream& out, const Volume& volume) { return out << volume.total << " sectors"; }

// The numbers hang together: 25 + 1 + 2 * 3 + 32 root sectors = 64, where the data begins. That
// leaves (16384 - 64) / 16 = 1020 clusters, and 1022 entries of 12 bits take 1533 bytes, or 3
// sectors.
const Volume kFat12Small{16384, sd::FAT12, 2, 32, 16, 25, 1, 3};
const Volume kFat12Large{65536, sd::FAT12, 4, 32, 32, 51, 1, 6};
const Volume kFat16{262144, sd::FAT16, 8, 32, 32, 95, 1, 32};
const Volume kFat32{8388608, sd::FAT32, 255, 63, 64, 8192, 6146, 1023};

// Formats a fresh image for each test and parameter. The tests then look at two things: the bytes
// left in the image, and the list of writes that card_ recorded, which alone tells the order.
class FormattedVolume : public testing::TestWithParam<Volume> {
protected:
    void SetUp() override
    {
        cardtest::makeSparseImage(image_, GetParam().total);
        sd::CFormatter formatter(card_);
        // Has to be replaced before format runs, because the volume id is taken from this clock.
        formatter.pbr().clock = &fixedClock;
        testing::internal::CaptureStdout();
        result_ = formatter.format(image_.c_str(), 0);
        out_ = testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp makes gtest skip the test body, so no test examines a
        // half-formatted image.
        ASSERT_EQ(result_, 0) << out_;
    }
    // The partition runs to the end of the card: 16384 - 25 = 16359 sectors for the smallest
    // volume.
    uint64_t partitionSectors() const { return GetParam().total - GetParam().start; }
    std::vector<uint8_t> sectorAt(uint64_t sector, size_t count = 1) const
    {
        // Sector numbers here count from the start of the partition, unlike the offsets in
        // card_.writes(), which count bytes from the start of the card.
        return cardtest::readBytes(image_, (GetParam().start + sector) * kSector, count * kSector);
    }

    cardtest::TempDir dir_;
    std::string image_ = dir_.file("card.img");
    // Depends on image_, which depends on dir_, so the order of these three members matters. The
    // file itself is created later, in SetUp.
    sd::CImageCard card_{image_};
    int result_ = 0;
    std::string out_;
};

TEST_P(FormattedVolume, BootSectorDescribesTheLayout)
{
    const Volume& volume = GetParam();
    const auto boot = sectorAt(0);
    const bool fat32 = volume.fatType == sd::FAT32;
    const uint64_t size = partitionSectors();
    EXPECT_EQ(std::vector<uint8_t>(boot.begin(), boot.begin() + 3), (std::vector<uint8_t>{0xEB, 0x00, 0x90}));
    EXPECT_EQ(std::string(boot.begin() + 3, boot.begin() + 11), "        ");
    EXPECT_EQ(le16(boot, 11), 512);
    EXPECT_EQ(boot[13], volume.secPerCluster);
    EXPECT_EQ(le16(boot, 14), volume.reserved);
    EXPECT_EQ(boot[16], 2);
    EXPECT_EQ(le16(boot, 17), fat32 ? 0 : 512);
    // The size goes into one of two fields and the other stays zero. 65536 - 51 = 65485 still fits
    // the 16-bit field, 262144 - 95 = 262049 does not, and FAT32 uses the 32-bit field whatever
    // the size.
    const bool small = size <= 0xFFFF && !fat32;
    EXPECT_EQ(le16(boot, 19), small ? size : 0);
    EXPECT_EQ(boot[21], 0xF8);
    EXPECT_EQ(le16(boot, 22), fat32 ? 0 : volume.fatLength);
    EXPECT_EQ(le16(boot, 24), volume.sectorsPerTrack);
    EXPECT_EQ(le16(boot, 26), volume.heads);
    EXPECT_EQ(le32(boot, 28), volume.start);
    EXPECT_EQ(le32(boot, 32), small ? 0 : size);
    // FAT32 puts 28 bytes of its own at offset 36, which moves the fields common to all types to
    // offset 64.
    const size_t tail = fat32 ? 64 : 36;
    EXPECT_EQ(boot[tail], 0x80);
    EXPECT_EQ(boot[tail + 2], 0x29);
    // Volume id: low byte of the time, two zeros, high byte.
    EXPECT_EQ(le32(boot, tail + 3), 0x12000078u);
    EXPECT_EQ(std::string(boot.begin() + static_cast<long>(tail) + 7, boot.begin() + static_cast<long>(tail) + 18),
              "NO NAME    ");
    // Indexed by fatType, so the order must follow the values of the sd constants.
    const char* types[] = {"FAT12   ", "FAT16   ", "FAT32   "};
    EXPECT_EQ(std::string(boot.begin() + static_cast<long>(tail) + 18, boot.begin() + static_cast<long>(tail) + 26),
              types[volume.fatType]);
    if (fat32) {
        // The FAT length is 32 bits wide here, which is why the 16-bit field at offset 22 was
        // expected to be zero.
        EXPECT_EQ(le32(boot, 36), volume.fatLength);
        EXPECT_EQ(le16(boot, 40), 0);
        EXPECT_EQ(le16(boot, 42), 0);
        EXPECT_EQ(le32(boot, 44), 2u);
        EXPECT_EQ(le16(boot, 48), 1);
        EXPECT_EQ(le16(boot, 50), 6);
        EXPECT_EQ(sectorAt(6), boot) << "backup boot sector";
    }
    // The range starts right after the type name, at byte 62 for FAT12 and FAT16 and at byte 90
    // for FAT32, and stops before the signature.
    EXPECT_TRUE(std::all_of(boot.begin() + static_cast<long>(tail) + 26, boot.begin() + 510,
                            [](uint8_t byte) { return byte == 0; }))
        << "no boot code";
    EXPECT_EQ(boot[510], 0x55);
    EXPECT_EQ(boot[511], 0xAA);
}

TEST_P(FormattedVolume, BothFatsStartWithTheReservedEntries)
{
    const Volume& volume = GetParam();
    // Entries 0 and 1 are reserved and take 3, 4 or 8 bytes by type. FAT32 has a third entry
    // marked as end of chain, because its root directory occupies cluster 2.
    const std::vector<std::vector<uint8_t>> starts = {
        {0xF8, 0xFF, 0xFF},
        {0xF8, 0xFF, 0xFF, 0xFF},
        {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F},
    };
    const auto& marks = starts[static_cast<size_t>(volume.fatType)];
    for (uint64_t copy : {0u, 1u}) {
        // The second copy follows the first directly: for the FAT32 volume they start at sectors
        // 6146 and 6146 + 1023 = 7169.
        const auto fat = sectorAt(volume.reserved + copy * volume.fatLength, volume.fatLength);
        EXPECT_TRUE(std::equal(marks.begin(), marks.end(), fat.begin())) << "FAT " << copy;
        EXPECT_TRUE(std::all_of(fat.begin() + static_cast<long>(marks.size()), fat.end(),
                                [](uint8_t byte) { return byte == 0; }))
            << "FAT " << copy;
    }
}

TEST_P(FormattedVolume, RootDirectoryIsWrittenAndNothingBeyondIt)
{
    const Volume& volume = GetParam();
    const uint64_t rootSector = volume.reserved + 2 * volume.fatLength;
    // The FAT32 root is one cluster, taken as 64 sectors, so a FAT32 volume with another cluster
    // size would need a different value. The other types have 512 entries of 32 bytes.
    const uint64_t rootBytes = volume.fatType == sd::FAT32 ? 64 * kSector : 512 * 32;
    const uint64_t rootOffset = (volume.start + rootSector) * kSector;
    bool written = false;
    for (const auto& write : card_.writes()) {
        // No write may end beyond the root directory, so the data area stays untouched.
        EXPECT_LE(write.offset + write.length, rootOffset + rootBytes) << "write at " << write.offset;
        // Demands a single write of exactly the root's size; the same bytes written in pieces
        // would not count.
        written = written || (write.offset == rootOffset && write.length == rootBytes);
    }
    EXPECT_TRUE(written);
}

TEST_P(FormattedVolume, BootSectorIsWrittenLast)
{
    const Volume& volume = GetParam();
    const auto& writes = card_.writes();
    const size_t copies = volume.fatType == sd::FAT32 ? 2 : 1;
    // Also protects the unsigned subtraction below, which would wrap and index far outside the
    // list if there were too few writes.
    ASSERT_GT(writes.size(), copies);
    const size_t first = writes.size() - copies;
    EXPECT_EQ(writes[first].offset, volume.start * kSector);
    EXPECT_EQ(writes[first].length, kSector);
    if (copies == 2) {
        // The backup follows the primary boot sector, six sectors into the partition.
        EXPECT_EQ(writes[first + 1].offset, (volume.start + 6) * kSector);
    }
    // The MBR went first, then the sector that clears an old boot sector;
    // nothing else touched the boot sector before the end.
    EXPECT_EQ(writes[0].offset, 0u);
    EXPECT_EQ(writes[1].offset, volume.start * kSector);
    for (size_t index = 2; index < first; ++index) {
        EXPECT_NE(writes[index].offset, volume.start * kSector) << "write " << index;
    }
}

// The partition's size fills the 16-bit count up to 0xFFFF sectors.
const Volume kFat12Largest16BitCount{65586, sd::FAT12, 8, 32, 32, 51, 1, 6};
const Volume kFat12Smallest32BitCount{65587, sd::FAT12, 8, 32, 32, 51, 1, 6};

INSTANTIATE_TEST_SUITE_P(Types, FormattedVolume,
                         testing::Values(kFat12Small, kFat12Large, kFat12Largest16BitCount, kFat12Smallest32BitCount,
                                         kFat16, kFat32));

// A suite name of its own lets the FAT32 checks have their own parameters. Tests defined for
// FormattedVolume are not repeated under it.
class Fat32Volume : public FormattedVolume {};

TEST_P(Fat32Volume, FsInfoCopiesAndReservedArea)
{
    const Volume& volume = GetParam();
    const uint64_t dataSectors = partitionSectors() - volume.reserved - 2 * volume.fatLength;
    // One cluster is already used by the root directory. For the first volume, 8372224 data
    // sectors / 64 = 130816 clusters, so 130815 are free.
    const uint32_t freeClusters = static_cast<uint32_t>(dataSectors / 64 - 1);
    // Sector 7 is the copy that belongs to the backup boot sector at 6.
    for (uint64_t copy : {1u, 7u}) {
        const auto info = sectorAt(copy);
        EXPECT_EQ(le32(info, 0), 0x41615252u);
        EXPECT_EQ(le32(info, 484), 0x61417272u);
        EXPECT_EQ(le32(info, 488), freeClusters);
        EXPECT_EQ(le32(info, 492), 0xFFFFFFFFu);
        EXPECT_EQ(le32(info, 508), 0xAA550000u);
        for (size_t offset = 4; offset < 484; ++offset)
            ASSERT_EQ(info[offset], 0) << offset;
        // The sector after each FSInfo holds nothing but the boot signature.
        const auto signature = sectorAt(copy + 1);
        EXPECT_EQ(signature[510], 0x55);
        EXPECT_EQ(signature[511], 0xAA);
        EXPECT_TRUE(std::all_of(signature.begin(), signature.begin() + 510, [](uint8_t byte) { return byte == 0; }));
    }
    // Zero sectors 3 to 5 and 9 to R - 1 were written, not left as they were.
    const auto reserved = static_cast<size_t>(volume.reserved);
    // Sectors of a sparse file read as zero even if nobody wrote them, so their content proves
    // nothing; the list of writes has to show that each one was covered.
    std::vector<bool> zeroWritten(reserved, false);
    for (const auto& write : card_.writes()) {
        // For the MBR write at offset 0 this wraps to a huge number, so the bound in the loop
        // below rejects it at once and no flag is set.
        const uint64_t first = write.offset / kSector - volume.start;
        for (uint64_t sector = first; sector < first + write.length / kSector && sector < reserved; ++sector)
            zeroWritten[static_cast<size_t>(sector)] = true;
    }
    for (uint64_t sector : {3u, 4u, 5u, 9u, volume.reserved - 1}) {
        const auto zero = sectorAt(sector);
        EXPECT_TRUE(std::all_of(zero.begin(), zero.end(), [](uint8_t byte) { return byte == 0; })) << sector;
    }
    for (size_t sector = 0; sector < reserved; ++sector)
        EXPECT_TRUE(zeroWritten[sector]) << sector;
}

INSTANTIATE_TEST_SUITE_P(Fat32, Fat32Volume, testing::Values(kFat32, Volume{67108864, sd::FAT32, 255, 63, 64, 8192, 8198, 8189}));

// Entry packing, on the buffer of a FAT12 image.
class FatPacking : public testing::Test {
protected:
    void SetUp() override
    {
        // The capacity must be set before the layout is chosen, and makeFAT takes its size from
        // that layout. These figures give the 3-sector FAT of the smallest volume.
        param_.setCapacity(16384, 512);
        unsigned sys = 0;
        ASSERT_GT(param_.choose_layout(sys), 0);
        ASSERT_EQ(fat_.makeFAT(&param_), 0);
    }
    std::vector<uint8_t> bytes(size_t from, size_t count) const
    {
        // Copies straight from the buffer without a bounds check, so from + count must stay within
        // fat_.size().
        return std::vector<uint8_t>(fat_.image() + from, fat_.image() + from + count);
    }

    // No such file is needed, since the capacity is given by hand and these tests work on memory
    // only. param_ takes this card, so the card is declared first.
    sd::CImageCard card_{"/nonexistent/card"};
    sd::CDiskParam param_{card_};
    sd::CFAT fat_;
};

TEST_F(FatPacking, Fat12SharesTheMiddleByteOfEachPair)
{
    EXPECT_EQ(fat_.size(), 3u * 512u);
    // Cluster 2 starts at byte 2 * 3 / 2 = 3: BC goes there and A into the low half of byte 4.
    // Cluster 3 puts its 3 into the high half, giving 3A, and 12 into byte 5.
    fat_.mark_FAT_cluster(2, 0xABC, 12);
    fat_.mark_FAT_cluster(3, 0x123, 12);
    EXPECT_EQ(bytes(0, 6), (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xBC, 0x3A, 0x12}));
    // Rewriting one entry keeps its neighbour's half of the shared byte.
    fat_.mark_FAT_cluster(2, 0x456, 12);
    EXPECT_EQ(bytes(3, 3), (std::vector<uint8_t>{0x56, 0x34, 0x12}));
    fat_.mark_FAT_cluster(3, 0xFFF, 12);
    EXPECT_EQ(bytes(3, 3), (std::vector<uint8_t>{0x56, 0xF4, 0xFF}));
}

TEST_F(FatPacking, WiderEntriesAreLittleEndianAndFat32KeepsTwentyEightBits)
{
    fat_.mark_FAT_cluster(4, 0xBEEF, 16);
    EXPECT_EQ(bytes(8, 2), (std::vector<uint8_t>{0xEF, 0xBE}));
    // Entry 4 lies at byte 16. The top four bits are dropped, so 0xFFFFFFF7 is stored as
    // 0x0FFFFFF7.
    fat_.mark_FAT_cluster(4, static_cast<int>(0xFFFFFFF7u), 32);
    EXPECT_EQ(bytes(16, 4), (std::vector<uint8_t>{0xF7, 0xFF, 0xFF, 0x0F}));
}

TEST_F(FatPacking, AnotherWidthWritesNothing)
{
    const auto before = bytes(0, 32);
    // A global switch, set so that the message is printed and put back below so that later tests
    // stay quiet.
    sd::verbose = 1;
    testing::internal::CaptureStdout();
    fat_.mark_FAT_cluster(2, 0x7F, 8);
    const std::string out = testing::internal::GetCapturedStdout();
    sd::verbose = 0;
    EXPECT_EQ(bytes(0, 32), before);
    EXPECT_EQ(out, "void sd::CFAT::mark_FAT_cluster(int, int, int) : Unexpected error.\n");
}

TEST(RootDirectory, SizeFollowsTheFatType)
{
    sd::CImageCard card("/nonexistent/card");
    sd::CDiskParam param(card);
    unsigned sys = 0;
    sd::CRDE rde;
    param.setCapacity(16384, 512);
    ASSERT_GT(param.choose_layout(sys), 0);
    ASSERT_EQ(rde.makeRDE(&param), 0);
    EXPECT_EQ(rde.size(), 16384u);
    // The same objects are used again, so makeRDE has to replace the earlier 16384 bytes with the
    // 32768 of a FAT32 cluster.
    param.setCapacity(8388608, 512);
    ASSERT_GT(param.choose_layout(sys), 0);
    ASSERT_EQ(rde.makeRDE(&param), 0);
    EXPECT_EQ(rde.size(), 64u * 512u);
}

}  // namespace
