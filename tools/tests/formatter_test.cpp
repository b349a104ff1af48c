// The command line and the whole sequence on a card image: outcomes, check
// mode and the cards that must be refused.
#include "card_fixture.h"
#include "sd_card_io.h"
#include "sd_formatter.h"
#include "sd_image_card.h"
#include "sd_messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using cardtest::kSector;

using cardtest::kFat16Card;
using cardtest::kFat32Card;

struct Outcome {
    int status;
    std::string out;
};

// Runs the program's main function inside the test process, with the given card in place of a real
// device. Standard error is captured as well but dropped, so the tests judge standard output and
// the exit status.
Outcome runMain(sd::CCardIo& card, std::initializer_list<std::string> arguments)
{
    cardtest::CommandLine line("/usr/bin/cardprep", arguments);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = sd::cardprep_main(line.argc(), line.argv(), card);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {status, out};
}

// An empty part matches any text, which lets the good cards of CheckCase carry "" as their
// message.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CardImage : public testing::Test {
protected:
    void makeCard(uint64_t sectors) { cardtest::makeSparseImage(image_, sectors); }
    // The card object is gone when this returns, so a test opens the finished image with a fresh
    // one whose records of opens and writes start empty. A failed ASSERT leaves just this helper;
    // the calling test goes on.
    void formatCard(uint64_t sectors)
    {
        makeCard(sectors);
        sd::CImageCard card(image_);
        ASSERT_EQ(runMain(card, {image_}).status, 0);
    }
    // The first partition entry of an MBR begins at byte 446 and holds its start sector 8 bytes
    // in, hence 454.
    uint64_t partitionStart() const { return cardtest::le32(cardtest::readBytes(image_, 0, kSector), 454); }
    // Flipping the lowest bit guarantees a different value whatever was there, for example 06
    // becomes 07.
    void changeByte(uint64_t offset)
    {
        auto byte = cardtest::readBytes(image_, offset, 1);
        byte[0] = static_cast<uint8_t>(byte[0] ^ 0x01);
        cardtest::writeBytes(image_, offset, byte);
    }

    // Has to stay above image_, whose initializer calls dir_.file(): members are initialized in
    // the order of declaration.
    cardtest::TempDir dir_;
    std::string image_ = dir_.file("card.img");
};

const std::string kVersionLine = "cardprep - version 1.2 (Tessaro)\n";

TEST_F(CardImage, HelpPrintsVersionAndUsage)
{
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {"-h"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kVersionLine +
                               "Usage: cardprep [-h] [-v] [-c] [-V] /dev/name\n"
                               " -h: show this message\n"
                               " -v: show version\n"
                               " -c: validation check only\n"
                               " -V: verbose mode\n");
}

// The version option wins even when -c and a device follow it; the empty list of opens proves that
// the card was left alone.
TEST_F(CardImage, VersionEndsTheRunBeforeTheCardIsTouched)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {"-v", "-c", image_});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kVersionLine);
    EXPECT_TRUE(card.opens().empty());
}

TEST_F(CardImage, MissingDeviceIsInvalidUsage)
{
    sd::CImageCard card(image_);
    // The first element names its type so that the loop can deduce the list's element type; the
    // bare braces after it are then converted.
    for (auto arguments : {std::initializer_list<std::string>{}, {"-c"}, {"-V", "-c"}}) {
        const Outcome outcome = runMain(card, arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "Invalid Usage. Try -h option.\n");
    }
}

TEST_F(CardImage, UnknownOptionIsReportedAndTheCardFormattedAnyway)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {"-x", image_});
    EXPECT_EQ(outcome.status, 0);
    // The message shows a question mark and not the x that was given. The run still goes on to
    // format, as the start sector 95 confirms.
    EXPECT_EQ(outcome.out, "Unknown Option: ?\n");
    EXPECT_EQ(partitionStart(), 95u);
}

TEST_F(CardImage, FormattingPrintsNothingAndOpensThePartition)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {image_});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    ASSERT_EQ(card.opens().size(), 2u);
    // On Linux, O_EXCL without O_CREAT makes opening a block device fail with EBUSY while the
    // system uses it, for example when it is mounted.
    EXPECT_EQ(card.opens()[0].flags, O_RDWR | O_NONBLOCK | O_EXCL);
    // The image name ends in a letter, so the partition number follows directly; the second open
    // is the partition.
    EXPECT_EQ(card.opens()[1].name, image_ + "1");
    EXPECT_EQ(card.openHandles(), 0u);
}

TEST_F(CardImage, VerboseFormattingReportsTheCard)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    // Failure of this call is not fatal: the protected area counts as 0 sectors and formatting
    // continues with the 262144 sectors already known.
    card.failCall(sd::CardCall::MaxSectors, ENOTTY);
    const Outcome outcome = runMain(card, {"-V", image_});
    EXPECT_EQ(outcome.status, 0);
    const std::string sig = "int sd::CDiskParam::readParams(int) : ";
    // The whole text is compared, so the order of the lines matters too. The numbers fit together:
    // 262144 sectors at 32 per cluster are 8192 clusters, which at two bytes per FAT16 entry need
    // 16384 bytes, or the 32 sectors of fat_length.
    EXPECT_EQ(outcome.out, sig + "Getting Sector Size ioctl : sector_size =   512\n" + sig +
                               "Getting Total Sectors ioctl : total_sect = 262144\n" + sig +
                               "Getting Size of Protected Area ioctl failed. : Inappropriate ioctl for device\n"
                               "  Zero will be used instead.\n" +
                               sig + "Getting Size of Protected Area ioctl : real_total_sect 0\n" + sig +
                               "Getting Size of Protected Area ioctl : real_total_sect 262144\n" + sig +
                               "Device Size. : sec_per_cluster = 32\n" + sig + "Device Size. : fat_type = 1\n" + sig +
                               "fat_length = 32\n");
}

// Sizes from 2^31 sectors on are printed as the unsigned values they are.
class LargeCard : public CardImage, public testing::WithParamInterface<uint64_t> {};

// Both sizes are far above the limit of 32 GiB, so the run ends with status 1 and no writes, but
// the size lines are printed before the refusal. The image is sparse and takes up hardly any disk
// space.
TEST_P(LargeCard, SizeLinesAreUnsigned)
{
    makeCard(GetParam());
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {"-V", image_});
    EXPECT_EQ(outcome.status, 1);
    const std::string sig = "int sd::CDiskParam::readParams(int) : ";
    const std::string size = std::to_string(GetParam());
    EXPECT_TRUE(contains(outcome.out, sig + "Getting Total Sectors ioctl : total_sect = " + size + "\n"))
        << outcome.out;
    EXPECT_TRUE(contains(outcome.out, sig + "Getting Size of Protected Area ioctl : real_total_sect " + size + "\n"))
        << outcome.out;
    EXPECT_TRUE(contains(outcome.out, sig + "Unsupported Device Size.\n")) << outcome.out;
    EXPECT_TRUE(card.writes().empty());
}

// 2147483648 is the first value that a signed 32-bit print would turn negative; 4294967295 is the
// largest 32-bit value and would appear as -1.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeCard, testing::Values(2147483648ull, 4294967295ull));

// A name ending in a digit gets a p before the partition number, otherwise the number is appended
// directly. The image is renamed to card0 before it is made, so that a complete run takes the p
// form as well.
TEST_F(CardImage, PartitionNameFollowsTheKernelRule)
{
    EXPECT_EQ(sd::partition_name("/dev/mmcblk0"), "/dev/mmcblk0p1");
    EXPECT_EQ(sd::partition_name("/dev/sdb"), "/dev/sdb1");
    image_ = dir_.file("card0");
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    EXPECT_EQ(runMain(card, {image_}).status, 0);
    ASSERT_EQ(card.opens().size(), 2u);
    EXPECT_EQ(card.opens()[1].name, image_ + "p1");
}

struct CheckCase {
    // Becomes the suffix of the test name, so it must be unique in the table and, as GoogleTest
    // demands, free of spaces and punctuation.
    const char* name;
    uint64_t card;
    // UINT64_MAX leaves the card as formatted.
    uint64_t offset;  // byte to change; from the partition start when inPartition
    bool inPartition;
    // A fault in the MBR gives 132 and one inside the volume gives 1.
    int status;
    const char* message;  // printed also without -V
};
// Lets GoogleTest print the case by name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CheckCase& check) { return out << check.name; }

class CheckMode : public CardImage, public testing::WithParamInterface<CheckCase> {};

// Formats a card, changes at most one byte and checks it twice, without and with -V. The verdict
// and the specific message must be the same both times; the Valid and Invalid lines belong to
// verbose runs, while the error line goes with status 1 in both.
TEST_P(CheckMode, JudgesTheCardAndWritesNothing)
{
    const CheckCase& check = GetParam();
    formatCard(check.card);
    if (check.offset != UINT64_MAX)
        changeByte((check.inPartition ? partitionStart() * kSector : 0) + check.offset);
    // The snapshot covers sectors 0 to 127, so the MBR and, on the FAT16 card, the volume from
    // sector 95 on. The FAT32 volume starts at sector 8192, beyond it; there the empty list of
    // writes is the evidence.
    const auto before = cardtest::readBytes(image_, 0, 64 * 1024);
    for (const char* verbose : {"", "-V"}) {
        sd::CImageCard card(image_);
        const Outcome outcome = *verbose ? runMain(card, {"-c", verbose, image_}) : runMain(card, {"-c", image_});
        EXPECT_EQ(outcome.status, check.status) << verbose << outcome.out;
        EXPECT_TRUE(contains(outcome.out, check.message)) << verbose << outcome.out;
        const bool verboseRun = *verbose != 0;
        // The search is case-sensitive, so "Valid Format." is not found inside "Invalid Format.".
        EXPECT_EQ(contains(outcome.out, "Valid Format.\n"), verboseRun && check.status == 0) << outcome.out;
        EXPECT_EQ(contains(outcome.out, "Invalid Format.\n"), verboseRun && check.status == 132) << outcome.out;
        EXPECT_EQ(contains(outcome.out, "Error occured.\n"), check.status == 1) << outcome.out;
        EXPECT_TRUE(card.writes().empty());
        EXPECT_EQ(card.rereads(), 0);
        // The access mode is a masked field and not a single bit, so it is isolated with O_ACCMODE
        // before the comparison; other open flags may be set.
        for (const auto& open : card.opens())
            EXPECT_EQ(open.flags & O_ACCMODE, O_RDONLY) << open.name;
    }
    EXPECT_EQ(cardtest::readBytes(image_, 0, 64 * 1024), before);
}

// Offsets into the MBR count from its first entry at 446: 450 is the type byte and 452 lies in the
// end address. Offsets into the volume follow the boot sector layout: 13 is the cluster size, 21
// the media byte, 22 the FAT length, 39 the volume id and 58 the fifth character of the type name.
// The FAT32 backups are reached by whole sectors, so 6 * 512 + 13 is the cluster size in the
// backup boot sector.
INSTANTIATE_TEST_SUITE_P(
    Cards, CheckMode,
    testing::Values(
        CheckCase{"Fat16Good", kFat16Card, UINT64_MAX, false, 0, ""},
        CheckCase{"Fat32Good", kFat32Card, UINT64_MAX, false, 0, ""},
        CheckCase{"EndAddressIgnored", kFat16Card, 452, false, 0, ""},
        CheckCase{"VolumeIdIgnored", kFat16Card, 39, true, 0, ""},
        CheckCase{"MediaByteIgnored", kFat16Card, 21, true, 0, ""},
        CheckCase{"PartitionType", kFat16Card, 450, false, 132, "MBR[450] is invalid : 06 != 07\n"},
        CheckCase{"MbrSignature", kFat16Card, 510, false, 132, "signature of MBR is different.\n"},
        CheckCase{"ClusterSize", kFat16Card, 13, true, 1,
                  "int sd::CPBR::do_write(sd::CDiskParam*, int) : PBR is invalid.\n"},
        CheckCase{"FatLength", kFat16Card, 22, true, 1, "PBR is invalid.\n"},
        CheckCase{"FsType", kFat16Card, 58, true, 1, "PBR is invalid.\n"},
        CheckCase{"BackupBootSector", kFat32Card, 6 * 512 + 13, true, 1, "PBR is invalid.\n"},
        CheckCase{"FsInfoLead", kFat32Card, 512, true, 1,
                  "int sd::CFSInfo::do_write(sd::CDiskParam*, int) : FS INFO is invalid.\n"},
        CheckCase{"FsInfoBackupTrail", kFat32Card, 7 * 512 + 508, true, 1, "FS INFO is invalid.\n"},
        CheckCase{"SectorAfterBackupFsInfo", kFat32Card, 8 * 512 + 511, true, 1,
                  "int sd::CFSInfo::do_write(sd::CDiskParam*, int) : invalid signature : AB550000\n"}),
    [](const testing::TestParamInfo<CheckCase>& entry) { return std::string(entry.param.name); });

TEST_F(CardImage, CheckOfAnUnformattedCardFails)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    const Outcome outcome = runMain(card, {"-c", "-V", image_});
    EXPECT_EQ(outcome.status, 132);
    // The expected byte stands on the left and the card's on the right; an image never formatted
    // holds 00.
    EXPECT_TRUE(contains(outcome.out, "MBR[447] is invalid : 02 != 00\n")) << outcome.out;
}

// Refusals: the card stays as it was.
class Refusal : public CardImage {
protected:
    // Calls the formatter directly, because the command turns these different results into exit
    // status 1. An empty device stands for the image itself.
    Outcome refuse(sd::CCardIo& card, int expected, const std::string& message, const std::string& device = "")
    {
        // verbose is a global shared by the tests. It is switched on to get the detailed messages
        // and reset before the expectations, so later tests start quiet.
        sd::verbose = 1;
        testing::internal::CaptureStdout();
        const int result = sd::CFormatter(card).format(device.empty() ? image_.c_str() : device.c_str(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        sd::verbose = 0;
        EXPECT_EQ(result, expected) << out;
        EXPECT_TRUE(contains(out, message)) << out;
        return {result, out};
    }
};

TEST_F(Refusal, APartitionIsNotACard)
{
    formatCard(kFat16Card);
    sd::CImageCard card(image_);
    card.setGeometry(8, 32, 0);
    // Counted before the run, so that the comparison afterwards shows new writes only.
    const uint64_t writes = card.writes().size();
    refuse(card, sd::kInvalid,
           "int sd::CDiskParam::readParams(int) : Your indicated Devive file seems to be apartition.\n",
           card.partitionPath());
    EXPECT_EQ(card.writes().size(), writes);
}

TEST_F(Refusal, AMountedCardAccordingToTheMountTable)
{
    makeCard(kFat16Card);
    // Both forms count as mounted: an entry for the partition and one for the whole card. The
    // entry sits on the second line of the table, after an unrelated one.
    for (const std::string& mounted : {image_ + "1", image_}) {
        const std::string table = dir_.file("mtab");
        std::ofstream(table) << "/dev/root / ext4 rw 0 0\n" << mounted << " /media/card vfat rw 0 0\n";
        sd::CImageCard card(image_);
        card.setMountTable(table);
        refuse(card, sd::kIoFailed,
               "int sd::CDiskParam::readParams(int) : the device you indicated is mounted now.\n");
        EXPECT_TRUE(card.writes().empty());
        // Check mode does not look at the mount table.
        sd::CImageCard checker(image_);
        checker.setMountTable(table);
        // The blank card does not pass the check either, so the test asks just that the result is
        // not the one used for a mounted card.
        EXPECT_NE(sd::CFormatter(checker).format(image_.c_str(), 1), sd::kIoFailed);
    }
}

TEST_F(Refusal, ACardHeldByTheKernel)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    // The error of the open call alone leads to the same refusal as an entry in the mount table.
    card.failCall(sd::CardCall::Open, EBUSY);
    refuse(card, sd::kIoFailed, "the device you indicated is mounted now.\n");
    EXPECT_TRUE(card.writes().empty());
}

TEST_F(Refusal, AMissingDevice)
{
    sd::CImageCard card(image_);
    refuse(card, sd::kOpenFailed,
           "int sd::CDiskParam::setDevice(char*, int) : open failed(" + image_ + "). : No such file or directory\n");
}

TEST_F(Refusal, APathThatIsNotABlockDevice)
{
    makeCard(kFat16Card);
    // The real device class is used here on a regular file. The expected text is the system's
    // message for ENOTBLK, and the image must still hold zeros.
    sd::CBlockDevice device;
    refuse(device, sd::kInvalid, "Block device required");
    EXPECT_EQ(cardtest::readBytes(image_, 0, kSector), std::vector<uint8_t>(kSector, 0));
}

TEST_F(Refusal, SectorsOtherThan512Bytes)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    card.setSectorSize(4096);
    refuse(card, sd::kInvalid, "Unsupported Device Size.\n");
    EXPECT_TRUE(card.writes().empty());
}

TEST_F(Refusal, CardsAbove32GiBAndBelowOneCluster)
{
    // 32 GiB is 67108864 sectors, so the first size is one sector too many; the second card is
    // just 32 KiB.
    for (uint64_t sectors : {67108865ull, 64ull}) {
        makeCard(sectors);
        sd::CImageCard card(image_);
        refuse(card, sd::kInvalid, "Unsupported Device Size.\n");
        EXPECT_TRUE(card.writes().empty());
    }
}

struct IoFault {
    const char* name;
    sd::CardCall call;
    // Calls of this kind that succeed before the failure: 2 makes the third one fail.
    int skip;
    int times;
    int expected;
    const char* message;
};
std::ostream& operator<<(std::ostream& out, const IoFault& fault) { return out << fault.name; }

class FailedCall : public Refusal, public testing::WithParamInterface<IoFault> {};

// The fault is set up twice because each card object counts its own calls. The first run checks
// the formatter's result and message, the second that the command returns 1 and prints its error
// line without -V. The second run works on the image as the first one left it.
TEST_P(FailedCall, EndsTheRunWithItsError)
{
    const IoFault& fault = GetParam();
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    card.failCall(fault.call, EIO, fault.skip, fault.times);
    refuse(card, fault.expected, fault.message);
    // And the command says so.
    sd::CImageCard again(image_);
    again.failCall(fault.call, EIO, fault.skip, fault.times);
    const Outcome outcome = runMain(again, {image_});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(contains(outcome.out, "Error occured.\n")) << outcome.out;
}

// The skip counts encode the order of the work: writes reach the FAT at index 2, the root
// directory at 4 and the boot sector at 5, while the flush after the MBR's is the boot sector's.
// Adding, merging or reordering writes or flushes in the formatter shifts these numbers.
INSTANTIATE_TEST_SUITE_P(
    Calls, FailedCall,
    testing::Values(
        IoFault{"Geometry", sd::CardCall::Geometry, 0, 1, sd::kIoFailed, "Getting Disk Geometry ioctl failed. : "},
        IoFault{"SectorSize", sd::CardCall::SectorSize, 0, 1, sd::kIoFailed, "Getting Sector Size ioctl failed. : "},
        IoFault{"TotalSectors", sd::CardCall::Size, 0, 1, sd::kIoFailed, "Getting Total Sectors ioctl failed. : "},
        IoFault{"Reread", sd::CardCall::Reread, 0, 2, sd::kBadGeometry, "Rereading MBR Failed ioctl failed."},
        IoFault{"MbrFlush", sd::CardCall::Fsync, 0, 1, sd::kIoFailed,
                "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : write failed. : "},
        IoFault{"BootSectorFlush", sd::CardCall::Fsync, 1, 1, sd::kIoFailed,
                "int sd::CPBR::do_write(sd::CDiskParam*, int) : write failed. : "},
        IoFault{"FatWrite", sd::CardCall::Write, 2, 1, sd::kIoFailed,
                "int sd::CFAT::do_write(sd::CDiskParam*, int) : write failed. : "},
        IoFault{"RootWrite", sd::CardCall::Write, 4, 1, sd::kIoFailed,
                "int sd::CRDE::do_write(sd::CDiskParam*, int) : write failed. : "},
        IoFault{"BootSectorWrite", sd::CardCall::Write, 5, 1, sd::kIoFailed,
                "int sd::CPBR::do_write(sd::CDiskParam*, int) : write failed. : "},
        IoFault{"PartitionOpen", sd::CardCall::Open, 1, 1, sd::kOpenFailed,
                "int sd::CDiskParam::readParams(int) : can't handle the partition.\n"}),
    [](const testing::TestParamInfo<IoFault>& entry) { return std::string(entry.param.name); });

// A disk that fills while the card is written: a write cut short is
// followed through to the reason the next one gives.
class FullDisk : public Refusal, public testing::WithParamInterface<uint64_t> {};

TEST_P(FullDisk, SaysNoSpaceIsLeft)
{
    makeCard(kFat16Card);
    sd::CImageCard card(image_);
    card.setRoomLeft(GetParam());
    const Outcome outcome = refuse(card, sd::kIoFailed, " : write failed. : No space left on device\n");
    EXPECT_FALSE(contains(outcome.out, "Success")) << outcome.out;
    sd::CImageCard again(image_);
    again.setRoomLeft(GetParam());
    const Outcome run = runMain(again, {image_});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "Error occured.\n")) << run.out;
}

// Within the partition table, the zeroed first sector, a FAT and the root
// directory.
INSTANTIATE_TEST_SUITE_P(RoomLeft, FullDisk, testing::Values(0u, 100u, 700u, 1024u + 3000u, 1024u + 30000u));

TEST_F(Refusal, Fat32ReservedAreaWriteFailure)
{
    makeCard(kFat32Card);
    sd::CImageCard card(image_);
    // Ten writes succeed and the eleventh falls into the FSInfo step, so this count depends on the
    // write order in the same way.
    card.failCall(sd::CardCall::Write, ENOSPC, 10);
    refuse(card, sd::kIoFailed, "int sd::CFSInfo::do_write(sd::CDiskParam*, int) : write failed. : ");
}

}  // namespace
