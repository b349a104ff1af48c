// Formatted images judged by the system's own FAT and partition tools.
#include "card_fixture.h"
#include "sd_formatter.h"
#include "sd_image_card.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using cardtest::kSector;

// A card size and what the outside tools should report about it. The partition type is written as
// sfdisk prints it, in hexadecimal without a prefix.
struct Card {
    const char* name;
    uint64_t sectors;
    const char* fatType;
    int clusterSectors;
    const char* partitionType;
};
std::ostream& operator<<(std::ostream& out, const Card& card) { return out << card.name; }

// Each test gets an image of its own, freshly formatted through the class. What follows is then
// judged by programs that share no code with the formatter, apart from the tests of its own check
// mode.
class JudgedByTools : public testing::TestWithParam<Card> {
protected:
    void SetUp() override
    {
        cardtest::makeSparseImage(image_, GetParam().sectors);
        sd::CImageCard card(image_);
        testing::internal::CaptureStdout();
        const int result = sd::CFormatter(card).format(image_.c_str(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp keeps the test body from running, so no tool is asked about an
        // image that was never formatted.
        ASSERT_EQ(result, 0) << out;
        // The start is read back from the first partition entry instead of being computed, so the
        // tools look where the written table points.
        start_ = cardtest::le32(cardtest::readBytes(image_, 0, kSector), 454);
    }
    // Names the volume inside the image in the form mtools understands, with the offset in bytes
    // after the @@: a start at sector 25 gives 12800. The quotes are for the shell.
    std::string mtoolsImage() const { return "'" + image_ + "@@" + std::to_string(start_ * kSector) + "'"; }

    cardtest::TempDir dir_;
    std::string image_ = dir_.file("card.img");
    uint64_t start_ = 0;
};

// A new card object is used, so its list of writes holds only those of the check run.
TEST_P(JudgedByTools, CheckModeFindsTheLayoutItWrote)
{
    sd::CImageCard card(image_);
    testing::internal::CaptureStdout();
    const int result = sd::CFormatter(card).format(image_.c_str(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << out;
    EXPECT_TRUE(card.writes().empty());
}

// fsck.fat expects the volume at the beginning of its file, so the partition is first copied out
// without the sectors before it. The option -n keeps it from repairing anything, which would hide
// an error.
TEST_P(JudgedByTools, FsckFindsNoError)
{
    const std::string partition = dir_.file("partition.img");
    cardtest::extractFrom(image_, start_ * kSector, partition);
    const cardtest::Run fsck = cardtest::run("fsck.fat -n -v '" + partition + "'");
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    // Turns "FAT12" into "12", the part that appears in the report.
    const std::string width = std::string(GetParam().fatType).substr(3);
    EXPECT_NE(fsck.output.find("2 FATs, " + width + " bit entries"), std::string::npos) << fsck.output;
    // The boot sector has to repeat the start given in the partition table; the two are written
    // separately and could disagree.
    EXPECT_NE(fsck.output.find(std::to_string(start_) + " hidden sectors"), std::string::npos) << fsck.output;
    EXPECT_NE(fsck.output.find(std::to_string(GetParam().clusterSectors * kSector) + " bytes per cluster"),
              std::string::npos)
        << fsck.output;
    EXPECT_NE(fsck.output.find("0 files"), std::string::npos) << fsck.output;
    // Nothing to note: the version line and the summary only.
    const cardtest::Run plain = cardtest::run("fsck.fat -n '" + partition + "'");
    EXPECT_EQ(plain.status, 0) << plain.output;
    // Any remark from the tool would add a line even when the status stays 0.
    EXPECT_EQ(std::count(plain.output.begin(), plain.output.end(), '\n'), 2) << plain.output;
}

// sfdisk pads its numbers to 12 places, so the expected text is padded in the same way: a start of
// 25 has ten spaces before it. For 16384 sectors the size is then 16359, which takes the partition
// to the last sector.
TEST_P(JudgedByTools, SfdiskReadsThePartitionAsWritten)
{
    const cardtest::Run dump = cardtest::run("sfdisk -d '" + image_ + "'");
    ASSERT_EQ(dump.status, 0) << dump.output;
    const std::string entry = image_ + "1 : start=";
    const auto at = dump.output.find(entry);
    ASSERT_NE(at, std::string::npos) << dump.output;
    // Cut at the end of the line, so that the size and type found belong to this partition.
    const std::string line = dump.output.substr(at, dump.output.find('\n', at) - at);
    EXPECT_NE(line.find("start=" + std::string(12 - std::to_string(start_).size(), ' ') + std::to_string(start_)),
              std::string::npos)
        << line;
    const std::string size = std::to_string(GetParam().sectors - start_);
    EXPECT_NE(line.find("size=" + std::string(12 - size.size(), ' ') + size), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("type=") + GetParam().partitionType), std::string::npos) << line;
    EXPECT_EQ(dump.output.find(image_ + "2"), std::string::npos) << "one partition only";
    const cardtest::Run verify = cardtest::run("sfdisk --verify '" + image_ + "'");
    EXPECT_EQ(verify.status, 0) << verify.output;
}

// Goes through the command line program, which adds its options, output and exit status to what
// the class already does in check mode.
TEST_P(JudgedByTools, CheckModeCallsItValid)
{
    const cardtest::Run check = cardtest::run(std::string(CARDPREP_IMAGE_COMMAND) + " -c -V '" + image_ + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("Valid Format.\n"), std::string::npos) << check.output;
}

// The file is 608890 bytes long, so even clusters of 64 sectors need 19 of them and the copy
// depends on a working chain in the FAT. Each line has its own number, so clusters in the wrong
// order would show in the comparison.
TEST_P(JudgedByTools, MtoolsCopiesAFileInAndOut)
{
    const std::string in = dir_.file("clip0001.dat");
    const std::string back = dir_.file("back.dat");
    {
        // The inner block closes the stream, so the whole file is on disk before mcopy reads it.
        std::ofstream file(in, std::ios::binary);
        for (int line = 0; line < 20000; ++line)
            file << "frame " << line << " of the stored clip\n";
    }
    const std::string image = mtoolsImage();
    const cardtest::Run copyIn = cardtest::run("mcopy -i " + image + " '" + in + "' ::CLIP0001.DAT");
    ASSERT_EQ(copyIn.status, 0) << copyIn.output;
    const cardtest::Run listing = cardtest::run("mdir -i " + image + " ::");
    ASSERT_EQ(listing.status, 0) << listing.output;
    // mdir shows name and extension in columns, without the dot.
    EXPECT_NE(listing.output.find("CLIP0001 DAT"), std::string::npos) << listing.output;
    const cardtest::Run copyOut = cardtest::run("mcopy -i " + image + " ::CLIP0001.DAT '" + back + "'");
    ASSERT_EQ(copyOut.status, 0) << copyOut.output;
    EXPECT_EQ(cardtest::run("cmp '" + in + "' '" + back + "'").status, 0);
    // The volume is still sound with the file on it.
    const std::string partition = dir_.file("partition.img");
    // The copy has to be taken after mcopy, as it does not follow later changes to the image.
    cardtest::extractFrom(image_, start_ * kSector, partition);
    const cardtest::Run fsck = cardtest::run("fsck.fat -n '" + partition + "'");
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    EXPECT_NE(fsck.output.find("1 files"), std::string::npos) << fsck.output;
}

// The image program formats and checks from the command line, also cards
// whose offsets pass 2 GiB and 4 GiB (the 32-bit board's off_t limits).
class ImageProgram : public testing::TestWithParam<uint64_t> {};

// Formats, checks, has the volume judged, and then damages the table to see that the check can
// fail as well. Formatting prints nothing when it succeeds.
TEST_P(ImageProgram, FormatsAndChecksAnImage)
{
    cardtest::TempDir dir;
    const std::string image = dir.file("card.img");
    cardtest::makeSparseImage(image, GetParam());
    const cardtest::Run format = cardtest::run(std::string(CARDPREP_IMAGE_COMMAND) + " '" + image + "'");
    EXPECT_EQ(format.status, 0) << format.output;
    EXPECT_EQ(format.output, "");
    const cardtest::Run check = cardtest::run(std::string(CARDPREP_IMAGE_COMMAND) + " -c -V '" + image + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("Valid Format.\n"), std::string::npos) << check.output;
    const std::string partition = dir.file("partition.img");
    const uint64_t start = cardtest::le32(cardtest::readBytes(image, 0, kSector), 454);
    cardtest::extractFrom(image, start * kSector, partition);
    const cardtest::Run fsck = cardtest::run("fsck.fat -n '" + partition + "'");
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    // Puts another partition type in the entry. None of the three sizes uses 0x83, so the check
    // has to object each time. This comes last because the earlier steps need the good table.
    cardtest::writeBytes(image, 450, {0x83});
    const cardtest::Run changed = cardtest::run(std::string(CARDPREP_IMAGE_COMMAND) + " -c '" + image + "'");
    // Differs from the status 1 given for a path that is no card, so a caller can tell a wrong
    // layout from a refused path.
    EXPECT_EQ(changed.status, 132) << changed.output;
}

// The sizes are 128, 4096 and 32768 MiB; 2048 sectors make one MiB. Test names may hold only
// letters, digits and underscores and must differ, which these do.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageProgram, testing::Values(262144u, 8388608u, 67108864u),
                         [](const testing::TestParamInfo<uint64_t>& entry) {
                             return std::to_string(entry.param / 2048) + "MiB";
                         });

// A path that is no card ends the run at once with the refusal, from both
// programs and in both modes: they open without blocking and look at what
// they opened before they read. A hang ends in the time-out's status 124.
class NotACard : public testing::TestWithParam<const char*> {
protected:
    // Creates the path as the kind of file named by the parameter.
    void SetUp() override
    {
        const std::string kind = GetParam();
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        } else if (kind == "socket") {
            socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(socket_, 0);
            // Zeroed first because std::string::copy adds no terminator. With the length test
            // below, at least one zero byte remains after the path.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path_.size(), sizeof address.sun_path);
            path_.copy(address.sun_path, path_.size());
            // Binding is what creates the socket's entry in the file system; the open descriptor
            // alone has no path.
            ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        } else {
            ASSERT_EQ(::mkdir(path_.c_str(), 0700), 0);
        }
    }
    // Also runs when SetUp stopped early, and for the kinds that open no socket, so -1 has to mean
    // that there is nothing to close.
    void TearDown() override
    {
        if (socket_ >= 0)
            ::close(socket_);
    }

    cardtest::TempDir dir_;
    std::string path_ = dir_.file("card");
    int socket_ = -1;
};

// Four runs for each kind of path. Status and output are compared exactly, so a program that
// printed more before refusing would fail too.
TEST_P(NotACard, IsRefusedAtOnce)
{
    for (const char* program : {CARDPREP_COMMAND, CARDPREP_IMAGE_COMMAND}) {
        // The space belongs to the option, since the path follows directly after it.
        for (const char* mode : {"", "-c "}) {
            const cardtest::Run run =
                cardtest::run(std::string("timeout 20 ") + program + " " + mode + "'" + path_ + "'");
            EXPECT_EQ(run.status, 1) << program << " " << mode;
            EXPECT_EQ(run.output, "Error occured.\n") << program << " " << mode;
        }
    }
}

// SetUp makes a directory for any name other than the first two, so a new kind needs a branch of
// its own there.
INSTANTIATE_TEST_SUITE_P(Paths, NotACard, testing::Values("fifo", "socket", "directory"));

// The capacity classes, and both ends of the two runs of sizes that take
// half-size clusters, with the sizes just outside them.
INSTANTIATE_TEST_SUITE_P(Sizes, JudgedByTools,
                         testing::Values(Card{"Fat12_8MiB", 16384, "FAT12", 16, "1"},
                                         Card{"Fat12_32MiB", 65536, "FAT12", 32, "4"},
                                         Card{"Fat12_Below4085Clusters", 130815, "FAT12", 32, "6"},
                                         Card{"Fat16_HalfClustersFirst", 130816, "FAT16", 16, "6"},
                                         Card{"Fat16_HalfClustersLast", 130847, "FAT16", 16, "6"},
                                         Card{"Fat16_From4085Clusters", 130848, "FAT16", 32, "6"},
                                         Card{"Fat16_128MiB", 262144, "FAT16", 32, "6"},
                                         Card{"Fat16_2GiB", 4194304, "FAT16", 64, "6"},
                                         Card{"Fat32_HalfClustersFirst", 4194305, "FAT32", 32, "b"},
                                         Card{"Fat32_HalfClustersLast", 4209983, "FAT32", 32, "b"},
                                         Card{"Fat32_From65525Clusters", 4209984, "FAT32", 64, "b"},
                                         Card{"Fat32_4GiB", 8388608, "FAT32", 64, "b"},
                                         Card{"Fat32_32GiB", 67108864, "FAT32", 64, "c"}),
                         [](const testing::TestParamInfo<Card>& entry) { return std::string(entry.param.name); });

}  // namespace
