// The clock reader, on a sparse file standing in for physical memory.
#include "card_fixture.h"
#include "rtc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The two streams are kept apart so that a test can require one of them to be empty, not just the
// other to match.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the program's entry function inside the test process, with a path to a file in place of the
// memory device. Both captures start before the call and are fetched after it, since gtest allows
// one active capture per stream and the next test starts its own.
Result peek(const std::string& memory, const std::vector<std::string>& arguments)
{
    cardtest::CommandLine line("rtcpeek", arguments);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = rtc::rtcpeek_main(line.argc(), line.argv(), memory.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
}

// Lays a register value out low byte first, so 0x00000A3F becomes 3F 0A 00 00 in the image.
std::vector<uint8_t> word(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Compared character for character, with the in-process run and with the built program alike.
const std::string kUsage =
    "Usage:\nrtcpeek <command>\ncommand:\n  sec -- read rtc on sec\n  msec -- read rtc on msec\n";

class ClockRegisters : public testing::Test {
protected:
    void SetUp() override
    {
        // Covers both registers and the rest of their page.
        cardtest::makeSparseImage(memory_, (rtc::kMillisecondsRegister + 4096) / cardtest::kSector);
        // The leading zeros and the letters show both the padding to eight digits and the lower
        // case of the output.
        cardtest::writeBytes(memory_, rtc::kSecondsRegister, word(0x00000A3F));
        cardtest::writeBytes(memory_, rtc::kMillisecondsRegister, word(0xDEADBEEF));
        // Neighbours that a misplaced read would show.
        cardtest::writeBytes(memory_, rtc::kSecondsRegister - 4, word(0x11111111));
        cardtest::writeBytes(memory_, rtc::kMillisecondsRegister + 4, word(0x22222222));
    }

    cardtest::TempDir dir_;
    // Built from dir_, so it has to stay declared after it; members are initialised in order of
    // declaration.
    std::string memory_ = dir_.file("mem");
};

TEST_F(ClockRegisters, SecPrintsTheSecondsRegisterZeroPadded)
{
    const Result result = peek(memory_, {"sec"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "00000a3f\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(ClockRegisters, MsecPrintsTheMillisecondsRegister)
{
    const Result result = peek(memory_, {"msec"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "deadbeef\n");
    EXPECT_EQ(result.err, "");
}

// Derives from the register fixture so that the memory image is valid and only the arguments can
// cause the failure.
class NotACommand : public ClockRegisters, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(NotACommand, PrintsTheUsage)
{
    const Result result = peek(memory_, GetParam());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kUsage);
}

// No argument, wrong case, an unknown word, two arguments even when each is valid alone, and an
// empty argument.
INSTANTIATE_TEST_SUITE_P(Arguments, NotACommand,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"SEC"},
                                         std::vector<std::string>{"Msec"}, std::vector<std::string>{"minute"},
                                         std::vector<std::string>{"sec", "msec"},
                                         std::vector<std::string>{"sec", "sec"}, std::vector<std::string>{""}));

TEST(ClockReader, MissingMemoryDeviceIsReported)
{
    cardtest::TempDir dir;
    // The path is a missing file, yet the expected message names /dev/mem: its text does not
    // depend on the path passed in.
    const Result result = peek(dir.file("missing"), {"sec"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cannot open /dev/mem\n");
}

TEST(ClockReader, ADeviceThatCannotBeMappedIsReported)
{
    cardtest::TempDir dir;
    const Result result = peek(dir.path(), {"msec"});  // a folder opens but does not map
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cannot mmap\n");
}

TEST_F(ClockRegisters, PhysWriteStoresWordsThatPhysReadReturns)
{
    // Two words whose eight bytes all differ, so a swapped byte or word order in the file would
    // show in the later checks only if the neighbours moved; the round trip itself compares
    // values.
    const uint32_t words[2] = {0x01020304, 0xA0B0C0D0};
    ASSERT_EQ(rtc::physWrite(memory_.c_str(), rtc::kSecondsRegister, words, sizeof words), 0);
    uint32_t back[2] = {};
    ASSERT_EQ(rtc::physRead(memory_.c_str(), rtc::kSecondsRegister, back, sizeof back), 0);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
    // The words on either side keep their SetUp values, so the write was confined to the bytes
    // asked for.
    EXPECT_EQ(cardtest::readBytes(memory_, rtc::kSecondsRegister - 4, 4), word(0x11111111));
    EXPECT_EQ(cardtest::readBytes(memory_, rtc::kMillisecondsRegister + 4, 4), word(0x22222222));
}

struct RegisterWrite {
    unsigned offset;
    uint32_t value;
    bool operator==(const RegisterWrite&) const = default;
};
void PrintTo(const RegisterWrite& write, std::ostream* out) { *out << std::hex << write.offset << "=" << write.value; }

std::vector<RegisterWrite> registerWrites;
void recordingStore(volatile uint32_t* registers, unsigned offset, uint32_t value)
{
    registerWrites.push_back({offset, value});
    rtc::storeRegister(registers, offset, value);
}

TEST(ChipSelect, WritesTheThreeConfigurationRegisters)
{
    cardtest::TempDir dir;
    const std::string memory = dir.file("mem");
    constexpr uint64_t kController = 0x6E000000;
    cardtest::makeSparseImage(memory, (kController + 4096) / cardtest::kSector);
    registerWrites.clear();
    ASSERT_EQ(rtc::setupChipSelect(memory.c_str(), recordingStore), 0);
    // CONFIG1, then CONFIG7, then CONFIG3.
    EXPECT_EQ(registerWrites,
              (std::vector<RegisterWrite>{{0x90, 0x00641200}, {0xA8, 0x00000C44}, {0x98, 0x00040401}}));
    EXPECT_EQ(cardtest::readBytes(memory, kController + 0x90, 4), word(0x00641200));
    EXPECT_EQ(cardtest::readBytes(memory, kController + 0xA8, 4), word(0x00000C44));
    EXPECT_EQ(cardtest::readBytes(memory, kController + 0x98, 4), word(0x00040401));
    EXPECT_EQ(cardtest::readBytes(memory, kController + 0x94, 4), word(0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(rtc::setupChipSelect(dir.file("missing").c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: cannot open /dev/mem\n");
    testing::internal::CaptureStderr();
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(rtc::setupChipSelect(pipe.c_str()), 1);  // a pipe opens for writing but does not map
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: cannot mmap\n");
}

// The shipped program reads "/dev/mem" only; its usage needs no device.
TEST(ClockReaderProgram, UsageOnAnUnknownCommand)
{
    const cardtest::Run result = cardtest::run(std::string(RTCPEEK_COMMAND) + " SEC");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, kUsage);
}

}  // namespace
