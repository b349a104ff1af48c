// cardprep -c on arbitrary card images through the image device layer: it
// must never write and never crash, and it answers valid (0) or invalid.
//
// Input: 3 bytes of card size in sectors (80 and up), then records of a
// 3-byte sector number and up to 512 bytes laid onto the sparse image, so
// that the partition table, the boot sector and the FATs can all be reached.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sd_formatter.h"
#include "sd_image_card.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMinSectors = 80;
constexpr uint32_t kMaxSectors = 1u << 23;  // 4 GiB, sparse

const std::string& imagePath() {
    static const std::string path = [] {
        // Memory-backed where there is one: a disk-backed image costs most of the time.
        const char* dir = std::getenv("TMPDIR");
        std::string folder = dir && *dir ? dir : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        return folder + "/cardprep-fuzz-" + std::to_string(getpid()) + ".img";
    }();
    return path;
}

uint32_t u24(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

bool writeImage(const uint8_t* data, size_t size) {
    const uint32_t sectors = kMinSectors + u24(data) % (kMaxSectors - kMinSectors);
    const int fd = ::open(imagePath().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, off_t(sectors) * kSector) == 0;
    for (size_t at = 3; ok && at + 3 <= size;) {
        const uint32_t sector = u24(data + at) % sectors;
        at += 3;
        const size_t n = std::min<size_t>(kSector, size - at);
        ok = ::pwrite(fd, data + at, n, off_t(sector) * kSector) == ssize_t(n);
        at += n;
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // cardprep talks on standard output; the fuzzer's own report goes to stderr.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || !writeImage(data, size)) return 0;
    sd::CImageCard card(imagePath());
    static char program[] = "cardprep";
    static char check[] = "-c";
    std::string device = imagePath();
    char* argv[] = {program, check, device.data(), nullptr};
    const int status = sd::cardprep_main(3, argv, card);
    if (!card.writes().empty()) std::abort();
    if (card.openHandles() != 0) std::abort();
    if (status < 0 || status > 255) std::abort();
    return 0;
}
