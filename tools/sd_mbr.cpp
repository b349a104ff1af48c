/*
 * Builds a one-partition master boot record in memory and either writes it to the card or compares
 * the card's record with it. Both modes start from the same built sector, so a check measures a
 * card against what a format with the same arguments would write. Writing also clears the
 * partition's first sector and has the kernel reread the table, so that the new partition can be
 * opened afterwards. Results are 0 or a negative error number, and the first failing step ends the
 * run.
 */
#include "sd_mbr.h"

#include "sd_le.h"
#include "sd_messages.h"

#include <cerrno>
#include <cstring>

namespace sd {

namespace {

constexpr const char* kFdisk = "int sd::fdisk(int, int, int, int, char, long unsigned int, int)";
constexpr int kMaxSectorsPerTrack = 63;
constexpr int kMaxHeads = 256;
constexpr unsigned long kMaxChsCylinder = 1023;
constexpr int kEntry = 446;
constexpr int kEntryStartChs = kEntry + 1;
constexpr int kEntryType = kEntry + 4;
constexpr int kEntryEndChs = kEntry + 5;
constexpr int kEntryStart = kEntry + 8;
constexpr int kEntryCount = kEntry + 12;
constexpr int kEntryEnd = kEntry + 16;
constexpr int kSignature = 510;
constexpr unsigned kSettleSeconds = 2;

int failIo(const char* what)
{
    say("%s : %s failed. : %s\n", kFdisk, what, std::strerror(errno));
    return kIoFailed;
}

int writeSector(CCardIo& io, int fd, off_t offset, const uint8_t* sector)
{
    if (io.seek(fd, offset, SEEK_SET) != offset)
        return failIo("lseek");
    if (write_all(io, fd, sector, kMbrBytes) != 0)
        return failIo("write");
    return 0;
}

int rereadTable(CCardIo& io, int fd)
{
    io.syncAll();
    io.settle(kSettleSeconds);
    // A refused reread is tried once more. Success on either attempt is enough, and the errno
    // printed belongs to the second one.
    if (io.rereadPartitions(fd) != 0 && io.rereadPartitions(fd) != 0) {
        sayVerbose("%s : Rereading MBR Failed ioctl failed. : %s\n", kFdisk, std::strerror(errno));
        return kBadGeometry;
    }
    io.syncAll();
    return 0;
}

int writeMbr(CCardIo& io, int fd, const uint8_t* mbr, int start)
{
    static const uint8_t kZero[kMbrBytes] = {};
    if (int result = writeSector(io, fd, 0, mbr); result != 0)
        return result;
    // The start counts 512-byte sectors: start 95 puts the zeros at byte 48640, over whatever boot
    // sector an earlier format left there.
    if (int result = writeSector(io, fd, static_cast<off_t>(start) * kMbrBytes, kZero); result != 0)
        return result;
    // The table must be on the card before the kernel reads it back.
    if (io.fsync(fd) != 0)
        return failIo("write");
    return rereadTable(io, fd);
}

// Leaves out offsets 451 to 453, the CHS end address, so a card that differs from the built record
// just there still passes.
bool comparedByCheck(int offset) { return offset < kEntryEndChs || offset >= kEntryStart; }

int checkMbr(CCardIo& io, int fd, const uint8_t* expected)
{
    uint8_t card[kMbrBytes];
    if (io.seek(fd, 0, SEEK_SET) != 0)
        return failIo("lseek");
    if (io.read(fd, card, kMbrBytes) != kMbrBytes)
        return failIo("read");
    for (int offset = kEntry; offset < kEntryEnd; ++offset) {
        if (!comparedByCheck(offset) || card[offset] == expected[offset])
            continue;
        say("%s : MBR[%d] is invalid : %02X != %02X\n", kFdisk, offset, expected[offset], card[offset]);
        return kMbrMismatch;
    }
    if (card[kSignature] != expected[kSignature] || card[kSignature + 1] != expected[kSignature + 1]) {
        say("signature of MBR is different.\n");
        return kMbrMismatch;
    }
    return 0;
}

}  // namespace

void lba_to_chs(unsigned long sector, int heads, int sectors, uint8_t address[3])
{
    const unsigned long perCylinder = static_cast<unsigned long>(heads) * static_cast<unsigned long>(sectors);
    const unsigned long cylinder = sector / perCylinder;
    if (cylinder > kMaxChsCylinder) {
        address[0] = 0xFE;
        address[1] = 0xFF;
        address[2] = 0xFF;
        return;
    }
    const unsigned long perTrack = static_cast<unsigned long>(sectors);
    address[0] = static_cast<uint8_t>((sector % perCylinder) / perTrack);
    // The sector number starts at 1 and has six bits; bits 8 and 9 of the cylinder go into the top
    // two. With 255 heads and 63 sectors, sector 95 is cylinder 0, head 1, sector 33, stored as 01
    // 21 00.
    address[1] = static_cast<uint8_t>(((sector % perTrack) + 1) | ((cylinder >> 2) & 0xC0));
    address[2] = static_cast<uint8_t>(cylinder);
}

void build_mbr(uint8_t mbr[kMbrBytes], int heads, int sectors, int start, uint8_t type, unsigned long total)
{
    std::memset(mbr, 0, kMbrBytes);
    const unsigned long first = static_cast<unsigned long>(start);
    lba_to_chs(first, heads, sectors, mbr + kEntryStartChs);
    mbr[kEntryType] = type;
    // The end address is inclusive, hence total - 1, while the count below is total - first.
    lba_to_chs(total - 1, heads, sectors, mbr + kEntryEndChs);
    put_le32(mbr + kEntryStart, static_cast<uint32_t>(first));
    put_le32(mbr + kEntryCount, static_cast<uint32_t>(total - first));
    mbr[kSignature] = 0x55;
    mbr[kSignature + 1] = 0xAA;
}

int fdisk(CCardIo& io, int fd, int heads, int sectors, int start, char type, unsigned long total, int check)
{
    // Both limits are checked before the record is built, because heads times sectors is a divisor
    // in lba_to_chs and 63 is the most its six-bit sector field holds.
    if (sectors > kMaxSectorsPerTrack || sectors <= 0) {
        sayVerbose("%s : Invalid number of sectors(%d)\n", kFdisk, sectors);
        return kBadGeometry;
    }
    if (heads > kMaxHeads || heads <= 0) {
        sayVerbose("%s : Invalid number of heads(%d)\n", kFdisk, heads);
        return kBadGeometry;
    }
    if (fd < 0) {
        sayVerbose("%s : open error ?\n", kFdisk);
        return kBadGeometry;
    }
    uint8_t mbr[kMbrBytes];
    build_mbr(mbr, heads, sectors, start, static_cast<uint8_t>(type), total);
    return check ? checkMbr(io, fd, mbr) : writeMbr(io, fd, mbr, start);
}

}  // namespace sd
