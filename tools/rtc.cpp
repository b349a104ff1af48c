/*
 * Reaches hardware registers by mapping the pages of a memory device that hold them. physRead and
 * physWrite go through withRegisters, which keeps a Window for the length of one call, while
 * setupChipSelect holds its own Window over a series of stores. rtcpeek_main turns one command
 * word into one register read and prints the value as eight hex digits. Errors and usage text go
 * to stderr with a result of 1, so stdout carries nothing but the value.
 */
#include "rtc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace rtc {

namespace {

constexpr unsigned kPageBytes = 4096;
constexpr unsigned kWordBytes = 4;
constexpr int kFailed = 1;

constexpr unsigned kMemoryControllerBase = 0x6E000000;
constexpr size_t kMemoryControllerBytes = 256;
struct ChipSelectWrite {
    unsigned offset;
    uint32_t value;
};
// CONFIG1, CONFIG7, CONFIG3 of chip select 1, in the order the bus needs.
constexpr ChipSelectWrite kChipSelect1[] = {{0x90, 0x00641200}, {0xA8, 0x00000C44}, {0x98, 0x00040401}};

struct Command {
    const char* name;
    unsigned address;
};
constexpr Command kCommands[] = {{"sec", kSecondsRegister}, {"msec", kMillisecondsRegister}};

constexpr const char* kUsage[] = {
    "Usage:\n", "rtcpeek <command>\n", "command:\n", "  sec -- read rtc on sec\n", "  msec -- read rtc on msec\n",
};

// One mapping of the pages that hold [address, address + length).
class Window {
public:
    // mmap takes only page-aligned offsets, so the mapping starts at the page boundary below the
    // address and grows by the distance skipped. For 0x06007114 and 4 bytes it starts at
    // 0x06007000 with offset_ 0x114 and covers 0x118 bytes.
    Window(const char* memory, unsigned address, size_t length, bool writable)
        : offset_(address % kPageBytes), length_(length + offset_)
    {
        fd_ = ::open(memory, (writable ? O_RDWR : O_RDONLY) | O_SYNC);
        // base_ is still MAP_FAILED here, so mapped() is false as well and the destructor has
        // nothing to release.
        if (fd_ < 0)
            return;
        const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
        const int flags = writable ? MAP_SHARED : MAP_SHARED | MAP_POPULATE | MAP_NONBLOCK;
        base_ = ::mmap(nullptr, length_, protection, flags, fd_, static_cast<off_t>(address - offset_));
    }
    ~Window()
    {
        // The mapping and the descriptor are released independently: after a failed mmap the
        // descriptor still has to be closed.
        if (mapped())
            ::munmap(base_, length_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool opened() const { return fd_ >= 0; }
    bool mapped() const { return base_ != MAP_FAILED; }
    // Valid only once mapped() is true. The volatile type keeps the compiler from merging or
    // dropping register accesses.
    volatile uint32_t* words() const
    {
        return reinterpret_cast<volatile uint32_t*>(static_cast<char*>(base_) + offset_);
    }

private:
    unsigned offset_;
    size_t length_;
    int fd_ = -1;
    void* base_ = MAP_FAILED;
};

int failure(const char* message)
{
    std::fputs(message, stderr);
    return kFailed;
}

int usage()
{
    for (const char* line : kUsage)
        std::fputs(line, stderr);
    return kFailed;
}

// Maps the words at `address` and hands them to `copy`.
template <typename Copy>
int withRegisters(const char* memory, unsigned address, unsigned length, bool writable, Copy copy)
{
    Window window(memory, address, length, writable);
    if (!window.opened())
        return failure("cannot open /dev/mem\n");
    if (!window.mapped())
        return failure("cannot mmap\n");
    // The count is in whole words, and a remainder is dropped: a length of 6 copies one word.
    copy(window.words(), length / kWordBytes);
    return 0;
}

}  // namespace

int physRead(const char* memory, unsigned address, uint32_t* words, unsigned length)
{
    return withRegisters(memory, address, length, false, [words](volatile uint32_t* registers, unsigned count) {
        for (unsigned index = 0; index < count; ++index)
            words[index] = registers[index];
    });
}

int physWrite(const char* memory, unsigned address, const uint32_t* words, unsigned length)
{
    return withRegisters(memory, address, length, true, [words](volatile uint32_t* registers, unsigned count) {
        for (unsigned index = 0; index < count; ++index)
            registers[index] = words[index];
    });
}

void storeRegister(volatile uint32_t* registers, unsigned offset, uint32_t value)
{
    // The offset is in bytes but the pointer steps in words: 0x90 becomes index 36.
    registers[offset / kWordBytes] = value;
}

int setupChipSelect(const char* memory, RegisterStore store)
{
    Window window(memory, kMemoryControllerBase, kMemoryControllerBytes, true);
    if (!window.opened())
        return failure("ERROR: cannot open /dev/mem\n");
    if (!window.mapped())
        return failure("ERROR: cannot mmap\n");
    volatile uint32_t* registers = window.words();
    // Goes through the table front to back, which is what keeps the order the bus needs.
    for (const auto& write : kChipSelect1)
        store(registers, write.offset, write.value);
    return 0;
}

int rtcpeek_main(int argc, char** argv, const char* memory)
{
    constexpr int kArguments = 2;
    if (argc != kArguments)
        return usage();
    for (const auto& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        uint32_t value = 0;
        // physRead has already printed the reason, so only the status is passed on.
        if (physRead(memory, command.address, &value, kWordBytes) != 0)
            return kFailed;
        std::printf("%08x\n", static_cast<unsigned>(value));
        std::fflush(stdout);
        return 0;
    }
    return usage();
}

}  // namespace rtc
