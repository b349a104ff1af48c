// The partition table: addresses, bytes, writing and checking.
#include "card_fixture.h"
#include "sd_image_card.h"
#include "sd_mbr.h"
#include "sd_messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

namespace {

using cardtest::kSector;

// An address and the geometry to convert it with. The expected bytes are in the order of a
// partition entry: head, then sector with the two high cylinder bits on top, then the low eight
// cylinder bits.
struct Chs {
    unsigned long sector;
    int heads;
    int sectors;
    std::array<uint8_t, 3> bytes;
};
std::ostream& operator<<(std::ostream& out, const Chs& chs)
{
    return out << "sector " << chs.sector << " of " << chs.heads << "x" << chs.sectors;
}

class ChsAddress : public testing::TestWithParam<Chs> {};

// Sector 19 with 2 heads of 16 sectors is cylinder 0, head 1 and the fourth sector of the track,
// as sectors count from 1. Cylinder 1000 is 0x3E8: its high bits 3 become 0xC0, which with sector
// 8 makes 0xC8, and 0xE8 is left for the last byte.
TEST_P(ChsAddress, PacksHeadSectorAndCylinder)
{
    std::array<uint8_t, 3> bytes{};
    sd::lba_to_chs(GetParam().sector, GetParam().heads, GetParam().sectors, bytes.data());
    EXPECT_EQ(bytes, GetParam().bytes);
}

// The cylinder has ten bits, so 1023 is the last that fits. Any address beyond it gets the same
// three bytes FE FF FF, whatever its head and sector.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ChsAddress,
    testing::Values(Chs{0, 2, 16, {0, 1, 0}},                                  // first sector
                    Chs{19, 2, 16, {1, 4, 0}},                                 // head 1, sector 4
                    Chs{1000 * 1008 + 5 * 63 + 7, 16, 63, {5, 0xC8, 0xE8}},  // cylinder 1000: high bits in byte 1
                    Chs{1024 * 1008 - 1, 16, 63, {15, 0xFF, 0xFF}},           // last of cylinder 1023
                    Chs{1024 * 1008, 16, 63, {0xFE, 0xFF, 0xFF}},             // beyond cylinder 1023
                    Chs{4194303, 64, 63, {0xFE, 0xFF, 0xFF}}));                // cylinder 1040

TEST(Mbr, HoldsOnePartitionToTheLastSector)
{
    // Left uninitialized on purpose of the check at the end: the unused bytes are zero only if
    // build_mbr clears the whole sector itself.
    uint8_t mbr[sd::kMbrBytes];
    sd::build_mbr(mbr, 2, 16, 19, 0x01, 4096);
    const std::vector<uint8_t> bytes(mbr, mbr + sd::kMbrBytes);
    // Zero marks the entry as not bootable. The next three bytes are the start, sector 19, as head
    // 1, sector 4, cylinder 0.
    EXPECT_EQ(bytes[446], 0);
    EXPECT_EQ(bytes[447], 1);
    EXPECT_EQ(bytes[448], 4);
    EXPECT_EQ(bytes[449], 0);
    EXPECT_EQ(bytes[450], 0x01);
    // 4095 = cylinder 127, head 1, sector 16.
    EXPECT_EQ(bytes[451], 1);
    EXPECT_EQ(bytes[452], 16);
    EXPECT_EQ(bytes[453], 127);
    EXPECT_EQ(cardtest::le32(bytes, 454), 19u);
    // The entry stores the length of the partition, not its last sector or the size of the card.
    EXPECT_EQ(cardtest::le32(bytes, 458), 4096u - 19u);
    EXPECT_EQ(bytes[510], 0x55);
    EXPECT_EQ(bytes[511], 0xAA);
    // Bytes 446 to 461 are the first entry. All before it and the three further entries up to the
    // signature have to be empty.
    for (size_t offset = 0; offset < 510; ++offset) {
        if (offset < 446 || offset >= 462) {
            EXPECT_EQ(bytes[offset], 0) << offset;
        }
    }
}

// Runs sd::fdisk on a sparse image of 8 MiB. The image outlasts the card objects, so a test can
// write with one card and check with another whose lists of writes and rereads start empty.
class FdiskOnImage : public testing::Test {
protected:
    static constexpr uint64_t kTotal = 16384;
    static constexpr int kStart = 25;

    void SetUp() override
    {
        cardtest::makeSparseImage(image_, kTotal);
        // Old contents where the partition's first sector will be.
        cardtest::writeBytes(image_, kStart * kSector, std::vector<uint8_t>(kSector, 0xEE));
    }
    // Opens the image read-only in check mode, so a stray write could not succeed. Only the output
    // of sd::fdisk is captured, and out_ holds that of the latest call.
    int fdisk(sd::CImageCard& card, int check, char type = 0x01)
    {
        const int fd = card.open(image_.c_str(), check ? O_RDONLY : O_RDWR);
        testing::internal::CaptureStdout();
        const int result = sd::fdisk(card, fd, 2, 32, kStart, type, kTotal, check);
        out_ = testing::internal::GetCapturedStdout();
        card.close(fd);
        return result;
    }

    // Must come before image_, whose initializer asks it for a path.
    cardtest::TempDir dir_;
    std::string image_ = dir_.file("card.img");
    std::string out_;
};

// The table goes out first, then a sector of zeros over the old 0xEE bytes at the partition start,
// and the reread makes the new partition visible.
TEST_F(FdiskOnImage, WritesTheTableClearsThePartitionStartAndRereads)
{
    sd::CImageCard card(image_);
    EXPECT_EQ(fdisk(card, 0), 0);
    const auto mbr = cardtest::readBytes(image_, 0, kSector);
    EXPECT_EQ(cardtest::le32(mbr, 454), static_cast<uint32_t>(kStart));
    EXPECT_EQ(cardtest::le32(mbr, 458), static_cast<uint32_t>(kTotal - kStart));
    EXPECT_EQ(cardtest::readBytes(image_, kStart * kSector, kSector), std::vector<uint8_t>(kSector, 0));
    EXPECT_EQ(card.rereads(), 1);
    EXPECT_TRUE(card.partitionVisible());
    EXPECT_EQ(card.partitionStart(), static_cast<uint64_t>(kStart));
    EXPECT_EQ(card.partitionSectors(), kTotal - kStart);
    // Stops the test here if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(card.writes().size(), 2u);
    EXPECT_EQ(card.writes()[0].offset, 0u);
    EXPECT_EQ(card.writes()[1].offset, kStart * kSector);
}

// The sector field of an address has six bits, so 63 is the most a track can have, and head
// numbers fit one byte, so 256 heads is the limit. A bad descriptor returns the same code, and
// only the message tells it apart. Each refusal comes before the first write.
TEST_F(FdiskOnImage, RefusesImpossibleGeometry)
{
    sd::CImageCard card(image_);
    const int fd = card.open(image_.c_str(), O_RDWR);
    sd::verbose = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(sd::fdisk(card, fd, 2, 64, kStart, 1, kTotal, 0), sd::kBadGeometry);
    EXPECT_EQ(sd::fdisk(card, fd, 257, 32, kStart, 1, kTotal, 0), sd::kBadGeometry);
    EXPECT_EQ(sd::fdisk(card, fd, 0, 32, kStart, 1, kTotal, 0), sd::kBadGeometry);
    EXPECT_EQ(sd::fdisk(card, -1, 2, 32, kStart, 1, kTotal, 0), sd::kBadGeometry);
    const std::string out = testing::internal::GetCapturedStdout();
    sd::verbose = 0;
    const std::string signature = "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : ";
    EXPECT_NE(out.find(signature + "Invalid number of sectors(64)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(signature + "Invalid number of heads(257)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(signature + "open error ?\n"), std::string::npos) << out;
    EXPECT_TRUE(card.writes().empty());
    card.close(fd);
}

// The count is 1 after two attempts: a refused reread is not counted, and the second one succeeds.
TEST_F(FdiskOnImage, RetriesARefusedRereadOnce)
{
    sd::CImageCard card(image_);
    card.failCall(sd::CardCall::Reread, EBUSY);
    EXPECT_EQ(fdisk(card, 0), 0);
    EXPECT_EQ(card.rereads(), 1);
}

TEST_F(FdiskOnImage, FailsWhenTheRereadIsRefusedTwice)
{
    sd::CImageCard card(image_);
    // Lets the first reread and its retry both fail, which leaves no further attempt.
    card.failCall(sd::CardCall::Reread, EBUSY, 0, 2);
    sd::verbose = 1;
    EXPECT_EQ(fdisk(card, 0), sd::kBadGeometry);
    sd::verbose = 0;
    EXPECT_NE(out_.find("Rereading MBR Failed ioctl failed. : Device or resource busy"), std::string::npos) << out_;
}

// The message is expected without verbose. After a failed write no reread is requested, so the
// system is not told to use a table that may not be there.
TEST_F(FdiskOnImage, AFailedWriteIsAnIoError)
{
    sd::CImageCard card(image_);
    card.failCall(sd::CardCall::Write, EIO);
    EXPECT_EQ(fdisk(card, 0), sd::kIoFailed);
    EXPECT_NE(out_.find(" : write failed. : Input/output error"), std::string::npos) << out_;
    EXPECT_EQ(card.rereads(), 0);
}

// The writes themselves succeed here and only the flush fails, yet it ends with the same code and
// text as a failed write.
TEST_F(FdiskOnImage, AFailedFlushIsAWriteFailure)
{
    sd::CImageCard card(image_);
    card.failCall(sd::CardCall::Fsync, EIO);
    EXPECT_EQ(fdisk(card, 0), sd::kIoFailed);
    EXPECT_NE(out_.find(" : write failed. : Input/output error"), std::string::npos) << out_;
    EXPECT_EQ(card.rereads(), 0);
}

TEST_F(FdiskOnImage, CheckAcceptsTheSameTableAndWritesNothing)
{
    {
        sd::CImageCard writer(image_);
        ASSERT_EQ(fdisk(writer, 0), 0);
    }
    sd::CImageCard card(image_);
    EXPECT_EQ(fdisk(card, 1), 0);
    EXPECT_TRUE(card.writes().empty());
    EXPECT_EQ(card.rereads(), 0);
    EXPECT_EQ(out_, "");
}

// One byte changed in a good table. The message is the entire expected output, so an accepted
// change has result 0 and an empty string.
struct Tamper {
    size_t offset;
    uint8_t value;
    int result;
    const char* message;
};
std::ostream& operator<<(std::ostream& out, const Tamper& tamper) { return out << "byte " << tamper.offset; }

// FdiskOnImage already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FdiskCheck : public FdiskOnImage, public testing::WithParamInterface<Tamper> {};

// The messages give the expected byte first and the one found second: type 01 against 0B. Byte 455
// is the second byte of the start sector 25 and so expected to be 00. Bytes 452 and 453 belong to
// the end address and may differ.
TEST_P(FdiskCheck, ComparesTheEntryButNotTheEndAddress)
{
    {
        sd::CImageCard writer(image_);
        ASSERT_EQ(fdisk(writer, 0), 0);
    }
    cardtest::writeBytes(image_, GetParam().offset, {GetParam().value});
    sd::CImageCard card(image_);
    EXPECT_EQ(fdisk(card, 1), GetParam().result);
    EXPECT_EQ(out_, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, FdiskCheck,
    testing::Values(
        Tamper{450, 0x0B, sd::kMbrMismatch,
               "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : MBR[450] is invalid : 01 != 0B\n"},
        Tamper{446, 0x80, sd::kMbrMismatch,
               "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : MBR[446] is invalid : 00 != 80\n"},
        Tamper{455, 0x01, sd::kMbrMismatch,
               "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : MBR[455] is invalid : 00 != 01\n"},
        Tamper{452, 0x3F, 0, ""}, Tamper{453, 0x00, 0, ""},
        Tamper{511, 0x00, sd::kMbrMismatch, "signature of MBR is different.\n"}));

}  // namespace
