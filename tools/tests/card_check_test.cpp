// Check mode byte by byte on freshly formatted cards, and the calls the
// formatter makes of a card's block device, in order.
#include "card_fixture.h"
#include "sd_card_io.h"
#include "sd_formatter.h"
#include "sd_image_card.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using cardtest::kSector;

using cardtest::kFat16Card;
using cardtest::kFat32Card;

using Outcome = cardtest::Run;

// Runs the formatter in this process against the given card and returns its status with all it
// printed to standard output. The capture ends after the call, so the two belong to the same run.
Outcome runCardprep(sd::CCardIo& card, const std::vector<std::string>& arguments)
{
    cardtest::CommandLine line("cardprep", arguments);
    testing::internal::CaptureStdout();
    const int status = sd::cardprep_main(line.argc(), line.argv(), card);
    return {status, testing::internal::GetCapturedStdout()};
}

// --- Check mode --------------------------------------------------------

// What a check says of a card with one damaged byte.
enum class Verdict {
    Accepted,
    MbrEntry,      // 132, "MBR[N] is invalid : <built> != <card>"
    MbrSignature,  // 132
    Pbr,           // 1, "PBR is invalid."
    FsInfo,        // 1, "FS INFO is invalid."
    Trail,         // 1, "invalid signature : <last four bytes>"
};

// Both ends are inclusive, so a single byte has first equal to last.
struct ByteRange {
    unsigned first;
    unsigned last;
    Verdict verdict;
};

// One sector to damage byte by byte. The ranges must follow each other without gaps from 0 to 511,
// which the test asserts as it walks them.
struct Structure {
    const char* name;
    bool fat32;
    uint64_t sector;  // of the card (MBR) or of the partition
    bool inPartition;
    std::vector<ByteRange> ranges;  // together every byte of the sector
};
// GoogleTest prints the parameter through this operator, so a failure shows the name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Structure& structure) { return out << structure.name; }

// The accepted gap at 451 to 453 is the CHS end address, which the check skips. From 462 on lie
// the other three table entries, which are not compared either. kStructures copies this table
// during start-up, so it has to stay defined above it.
const std::vector<ByteRange> kMbrRanges = {
    {0, 445, Verdict::Accepted},     {446, 450, Verdict::MbrEntry},     {451, 453, Verdict::Accepted},
    {454, 461, Verdict::MbrEntry},   {462, 509, Verdict::Accepted},     {510, 511, Verdict::MbrSignature},
};

// Sector size, cluster size, reserved sectors, FAT count, root entries, the
// 16-bit count, the FAT length, the 32-bit count and the type name.
std::vector<ByteRange> bootRanges(unsigned lastTypeByte)
{
    // Accepted gaps are the bytes before the cluster size, the media byte at 21, track geometry
    // and hidden sectors at 24 to 31, and everything from 36 up to the type name. A last type byte
    // of 61 covers all eight characters, and 54 just the first.
    return {{0, 12, Verdict::Accepted},  {13, 20, Verdict::Pbr},     {21, 21, Verdict::Accepted},
            {22, 23, Verdict::Pbr},      {24, 31, Verdict::Accepted}, {32, 35, Verdict::Pbr},
            {36, 53, Verdict::Accepted}, {54, lastTypeByte, Verdict::Pbr}, {lastTypeByte + 1, 511, Verdict::Accepted}};
}

const std::vector<ByteRange> kFsInfoRanges = {
    {0, 3, Verdict::FsInfo},       {4, 483, Verdict::Accepted}, {484, 487, Verdict::FsInfo},
    {488, 507, Verdict::Accepted}, {508, 511, Verdict::FsInfo},
};
// The trail is compared as one 32-bit number, so the two zero bytes at 508 and 509 count as much
// as the 55 AA after them.
const std::vector<ByteRange> kTrailRanges = {{0, 507, Verdict::Accepted}, {508, 511, Verdict::Trail}};

// A FAT32 boot sector has zeros where the type name of FAT12 and FAT16 is:
// compared as strings, only the first of them counts.
const Structure kStructures[] = {
    {"Fat16Mbr", false, 0, false, kMbrRanges},
    {"Fat16Boot", false, 0, true, bootRanges(61)},
    {"Fat32Mbr", true, 0, false, kMbrRanges},
    {"Fat32Boot", true, 0, true, bootRanges(54)},
    {"Fat32BackupBoot", true, 6, true, bootRanges(54)},
    {"Fat32FsInfo", true, 1, true, kFsInfoRanges},
    {"Fat32BackupFsInfo", true, 7, true, kFsInfoRanges},
    {"Fat32AfterFsInfo", true, 2, true, kTrailRanges},
    {"Fat32AfterBackupFsInfo", true, 8, true, kTrailRanges},
};

// The format must take one unsigned value, and its text has to fit in 15 characters, as snprintf
// cuts off the rest.
std::string hex(const char* format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class CheckedByte : public testing::TestWithParam<Structure> {
protected:
    // Formats one image of each kind for the whole suite. The tests share them, so each test has
    // to leave the image as it found it.
    static void SetUpTestSuite()
    {
        dir_ = new cardtest::TempDir;
        for (bool fat32 : {false, true}) {
            const std::string image = imageOf(fat32);
            cardtest::makeSparseImage(image, fat32 ? kFat32Card : kFat16Card);
            sd::CImageCard card(image);
            ASSERT_EQ(runCardprep(card, {image}).status, 0);
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string imageOf(bool fat32) { return dir_->file(fat32 ? "fat32.img" : "fat16.img"); }

    static cardtest::TempDir* dir_;
};
cardtest::TempDir* CheckedByte::dir_ = nullptr;

TEST_P(CheckedByte, IsComparedExactlyWhereTheLayoutSays)
{
    const Structure& structure = GetParam();
    const std::string image = imageOf(structure.fat32);
    // The partition start is read from the formatted image itself, from the table entry's start
    // field at 454, so the test does not repeat the formatter's choice of alignment. For the MBR
    // the base is the start of the card.
    const uint64_t start = structure.inPartition ? cardtest::le32(cardtest::readBytes(image, 0, kSector), 454) : 0;
    const uint64_t base = (start + structure.sector) * kSector;
    const std::vector<uint8_t> sector = cardtest::readBytes(image, base, kSector);
    unsigned covered = 0;
    for (const ByteRange& range : structure.ranges) {
        ASSERT_EQ(range.first, covered) << "ranges cover the sector in order";
        covered = range.last + 1;
        for (unsigned offset = range.first; offset <= range.last; ++offset) {
            SCOPED_TRACE("byte " + std::to_string(offset));
            std::vector<uint8_t> damaged = sector;
            // Flipping one bit is sure to change the byte, whatever it held. At offset 54 of a
            // FAT32 boot sector it turns 00 into 01, enough to fail the string comparison.
            damaged[offset] = static_cast<uint8_t>(damaged[offset] ^ 0x01);
            cardtest::writeBytes(image, base + offset, {damaged[offset]});
            // The image card parses the partition table when it is attached, so a new one is made
            // after each change to the image.
            sd::CImageCard card(image);
            const Outcome outcome = runCardprep(card, {"-c", image});
            // The byte is put back before the outcome is judged, so a failed expectation cannot
            // leave damage behind for the next byte.
            cardtest::writeBytes(image, base + offset, {sector[offset]});
            switch (range.verdict) {
            case Verdict::Accepted:
                EXPECT_EQ(outcome.status, 0) << outcome.output;
                EXPECT_EQ(outcome.output, "");
                break;
            case Verdict::MbrEntry:
                // The MBR mismatch number is -124, which is 132 as an unsigned byte. This path
                // ends without the closing error line that the volume checks print.
                EXPECT_EQ(outcome.status, 132);
                // The undamaged byte stands on the left as the built value and the damaged one on
                // the right: flipping 0x80 would print 80 != 81.
                EXPECT_EQ(outcome.output, "int sd::fdisk(int, int, int, int, char, long unsigned int, int) : MBR[" +
                                           std::to_string(offset) + "] is invalid : " +
                                           hex("%02X", sector[offset]) + " != " + hex("%02X", damaged[offset]) +
                                           "\n");
                break;
            case Verdict::MbrSignature:
                EXPECT_EQ(outcome.status, 132);
                EXPECT_EQ(outcome.output, "signature of MBR is different.\n");
                break;
            case Verdict::Pbr:
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.output, "int sd::CPBR::do_write(sd::CDiskParam*, int) : PBR is invalid.\n"
                                       "Error occured.\n");
                break;
            case Verdict::FsInfo:
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.output, "int sd::CFSInfo::do_write(sd::CDiskParam*, int) : FS INFO is invalid.\n"
                                       "Error occured.\n");
                break;
            case Verdict::Trail:
                EXPECT_EQ(outcome.status, 1);
                // The value is read in little-endian order: damage at 508 gives AA550001, and
                // damage at 511 gives AB550000.
                EXPECT_EQ(outcome.output, "int sd::CFSInfo::do_write(sd::CDiskParam*, int) : invalid signature : " +
                                           hex("%08X", cardtest::le32(damaged, 508)) + "\nError occured.\n");
                break;
            }
        }
    }
    // The loop proves that the ranges are contiguous, and this proves that they reach the end of
    // the sector, so no byte goes untested.
    EXPECT_EQ(covered, kSector);
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sectors, CheckedByte, testing::ValuesIn(kStructures),
                         [](const testing::TestParamInfo<Structure>& entry) { return std::string(entry.param.name); });

// --- The calls made of a card ------------------------------------------

// Passes every call on to an image card and notes it.
class RecordingCard final : public sd::CCardIo {
public:
    explicit RecordingCard(const std::string& image) : card_(image) {}
    sd::CImageCard& card() { return card_; }
    const std::vector<std::string>& calls() const { return calls_; }

    int open(const char* name, int flags) override
    {
        // Notes which of the two devices is opened instead of its path, since the path lies in a
        // temporary directory. Masking with O_ACCMODE keeps other open flags from affecting the
        // noted mode.
        note(std::string("open ") + (name == card_.partitionPath() ? "partition" : "card") +
             ((flags & O_ACCMODE) == O_RDONLY ? " read" : " write"));
        return card_.open(name, flags);
    }
    // The comma operator notes the call first and then returns the card's own result, so a call
    // that fails is recorded too. The other forwarding methods work the same way.
    int close(int fd) override { return note("close"), card_.close(fd); }
    int isBlockDevice(int fd) override { return note("isBlockDevice"), card_.isBlockDevice(fd); }
    int getGeometry(int fd, hd_geometry* geometry) override
    {
        return note("HDIO_GETGEO"), card_.getGeometry(fd, geometry);
    }
    int getSectorSize(int fd, int* size) override { return note("BLKSSZGET"), card_.getSectorSize(fd, size); }
    int getSize(int fd, unsigned long* sectors) override { return note("BLKGETSIZE"), card_.getSize(fd, sectors); }
    int getMaxSectors(int fd, unsigned short* sectors) override
    {
        return note("BLKSECTGET"), card_.getMaxSectors(fd, sectors);
    }
    int rereadPartitions(int fd) override { return note("BLKRRPART"), card_.rereadPartitions(fd); }
    ssize_t read(int fd, void* buffer, size_t length) override
    {
        return note("read " + std::to_string(length)), card_.read(fd, buffer, length);
    }
    ssize_t write(int fd, const void* buffer, size_t length) override
    {
        return note("write " + std::to_string(length)), card_.write(fd, buffer, length);
    }
    off_t seek(int fd, off_t offset, int whence) override
    {
        // Offsets are noted in whole sectors, relative to the device that is open: sector 1 after
        // opening the partition is sector 96 of a card whose partition starts at 95.
        return note("seek " + std::to_string(offset / static_cast<off_t>(kSector))), card_.seek(fd, offset, whence);
    }
    int fsync(int fd) override { return note("fsync"), card_.fsync(fd); }
    void syncAll() override { note("sync"), card_.syncAll(); }
    void settle(unsigned seconds) override { note("sleep " + std::to_string(seconds)), card_.settle(seconds); }
    const char* mountTable() const override { return card_.mountTable(); }

private:
    void note(std::string call) { calls_.push_back(std::move(call)); }

    sd::CImageCard card_;
    std::vector<std::string> calls_;
};

struct Sequence {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> calls;
};
std::ostream& operator<<(std::ostream& out, const Sequence& sequence) { return out << sequence.name; }

class CardCalls : public testing::TestWithParam<Sequence> {
protected:
    // The directory is declared before the image path because the path's initializer uses it, and
    // members are initialized in order of declaration.
    cardtest::TempDir dir_;
    std::string image_ = dir_.file("card.img");
};

// A FAT16 card of 128 MiB: start 95, one reserved sector, FATs of 32
// sectors, a root directory of 32 sectors.
// The card is opened, its geometry and sizes queried, then its MBR written
// or read.
std::vector<std::string> queried(const char* open, std::vector<std::string> then)
{
    // Formatting and checking begin with the same six calls and differ in the open mode, so each
    // sequence supplies its own open and what follows the queries.
    std::vector<std::string> calls = {open, "isBlockDevice", "HDIO_GETGEO", "BLKSSZGET", "BLKGETSIZE", "BLKSECTGET"};
    calls.insert(calls.end(), then.begin(), then.end());
    return calls;
}

// In the format run the MBR and the cleared sector 95 are flushed before the reread, and the
// partition is opened after it. FATs at 1 and 33 and the directory at 65 come before the boot
// sector at 0, which is flushed last. The check run opens both devices for reading and reads just
// the two sectors it compares, as FAT16 has neither FSInfo nor a backup boot sector.
const Sequence kSequences[] = {
    {"Format", {},
     queried("open card write", {"seek 0", "write 512", "seek 95", "write 512", "fsync", "sync", "sleep 2", "BLKRRPART", "sync",
                         "close", "open partition write", "isBlockDevice", "seek 1", "write 16384", "seek 33",
                         "write 16384", "seek 65", "write 16384", "sync", "seek 0", "write 512", "fsync",
                         "close"})},
    {"Check", {"-c"},
     queried("open card read", {"seek 0", "read 512", "close", "open partition read", "isBlockDevice", "seek 0", "read 512",
                          "close"})},
};

TEST_P(CardCalls, FollowTheFormattingOrder)
{
    cardtest::makeSparseImage(image_, kFat16Card);
    // The sequence with an argument is the check, which needs a formatted card. That formatting
    // goes through a plain image card, so its calls stay out of the record.
    if (GetParam().arguments.size() == 1) {
        sd::CImageCard card(image_);
        ASSERT_EQ(runCardprep(card, {image_}).status, 0);
    }
    // Attached after the formatting, so that the card inside it sees the partition table just
    // written.
    RecordingCard card(image_);
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.push_back(image_);
    ASSERT_EQ(runCardprep(card, arguments).status, 0);
    // Compares the complete lists, so an extra, missing or reordered call fails the test.
    EXPECT_EQ(card.calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Runs, CardCalls, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& entry) { return std::string(entry.param.name); });

}  // namespace
