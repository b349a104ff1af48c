/*
 * Builds the structures of a FAT volume in memory and writes them to the opened partition: boot
 * sector, FSInfo with the rest of the FAT32 reserved area, two FATs and an empty root directory.
 * In each class a make method fills a buffer from the shared CDiskParam and do_write puts it on
 * the card, so make has to run first. Sector numbers count from the start of whatever the
 * parameter's descriptor has open. With check set, boot sector and FSInfo are compared with the
 * card, while the FAT and root directory steps return 0 without reading it.
 */
#include "sd_volume.h"

#include "sd_le.h"
#include "sd_messages.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sd {

namespace {

constexpr const char* kMakeNumberOfHidden = "int sd::CPBR::makeNumberOfHidden(sd::CDiskParam*)";
constexpr const char* kPBRWrite = "int sd::CPBR::do_write(sd::CDiskParam*, int)";
constexpr const char* kFSInfoWrite = "int sd::CFSInfo::do_write(sd::CDiskParam*, int)";
constexpr const char* kMakeFAT = "int sd::CFAT::makeFAT(sd::CDiskParam*)";
constexpr const char* kMarkCluster = "void sd::CFAT::mark_FAT_cluster(int, int, int)";
constexpr const char* kFATWrite = "int sd::CFAT::do_write(sd::CDiskParam*, int)";
constexpr const char* kMakeRDE = "int sd::CRDE::makeRDE(sd::CDiskParam*)";
constexpr const char* kRDEWrite = "int sd::CRDE::do_write(sd::CDiskParam*, int)";

constexpr uint8_t kJump[3] = {0xEB, 0x00, 0x90};
constexpr char kOemName[] = "        ";
constexpr char kVolumeLabel[] = "NO NAME    ";
constexpr char kFsType[3][9] = {"FAT12   ", "FAT16   ", "FAT32   "};
constexpr uint8_t kNumberOfFats = 2;
constexpr uint8_t kMedia = 0xF8;
constexpr uint8_t kDriveNumber = 0x80;
constexpr uint8_t kExtendedSignature = 0x29;
// Largest value of a 16-bit field. It decides which sector count field of the boot sector is used
// and limits the hidden sectors of a FAT12 card.
constexpr unsigned kMaxSmallCount = 0xFFFF;
constexpr uint32_t kRootCluster = 2;
constexpr int kFSInfoSector = 1;
constexpr int kBackupBootSector = 6;
constexpr int kBackupFSInfoSector = kBackupBootSector + kFSInfoSector;
// The first FSInfo copy is sector 1 and its signature block sector 2, so three zero sectors fill 3
// to 5 and stop just before the backup boot sector at 6.
constexpr int kZeroSectorsAfterFirstCopy = 3;
// The backup FSInfo and its signature block take sectors 7 and 8, so nine sectors precede the last
// run of zeros.
constexpr int kSectorsBeforeReservedZeros = 9;

constexpr uint32_t kFSInfoLead = 0x41615252;
constexpr uint32_t kFSInfoStruct = 0x61417272;
constexpr uint32_t kFSInfoTrail = 0xAA550000;
constexpr uint32_t kUnknownCluster = 0xFFFFFFFF;
constexpr size_t kTrailOffset = kBlockBytes - 4;

// Values of the first FAT entries, one row per FAT type. The rows, like those of kFsType, are
// indexed by getFatType(), so their order must match the values of FAT12, FAT16 and FAT32.
struct FatMarks {
    int first;
    int second;
    int rootChain;  // FAT32 only
};
constexpr FatMarks kFatMarks[] = {{0xFF8, 0xFFF, 0}, {0xFFF8, 0xFFFF, 0}, {0x0FFFFFF8, 0x0FFFFFFF, 0x0FFFFFFF}};

// Only the pieces of the boot sector that check mode compares.
constexpr size_t kComparedBytes[] = {13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 32, 33, 34, 35};
// Place of the type name in the FAT12 and FAT16 layout. The comparison uses this offset for FAT32
// as well, whose own type name lies further back.
constexpr size_t kFsTypeOffset = 54;
constexpr size_t kFsTypeLength = 8;

// 64 bits wide on every target (see sd_card_io.h): sector 4194304 is 2 GiB.
off_t sectorOffset(const CDiskParam* param, long sector)
{
    return static_cast<off_t>(sector) * param->getSectorSize();
}

int seekTo(CDiskParam* param, long sector, const char* signature)
{
    const off_t offset = sectorOffset(param, sector);
    if (param->io().seek(param->getFd(), offset, SEEK_SET) == offset)
        return 0;
    say("%s : lseek failed. : %s\n", signature, std::strerror(errno));
    return kIoFailed;
}

int writeAll(CDiskParam* param, const void* bytes, size_t length, const char* signature)
{
    if (write_all(param->io(), param->getFd(), bytes, length) == 0)
        return 0;
    say("%s : write failed. : %s\n", signature, std::strerror(errno));
    return kIoFailed;
}

// Reads one whole block at the current position. A short count is treated as a failure, so callers
// never compare a partly filled buffer.
int readBlock(CDiskParam* param, uint8_t* block, const char* signature)
{
    if (param->io().read(param->getFd(), block, kBlockBytes) == kBlockBytes)
        return 0;
    say("%s : read failed. : %s\n", signature, std::strerror(errno));
    return kIoFailed;
}

// Leaves the position just after the written bytes, which lets a caller continue with writeAll and
// no further seek.
int writeAt(CDiskParam* param, long sector, const void* bytes, size_t length, const char* signature)
{
    if (int result = seekTo(param, sector, signature); result != 0)
        return result;
    return writeAll(param, bytes, length, signature);
}

// The memory comes back zeroed, so callers set just the bytes that differ from zero. On failure
// the buffer is empty, and the caller turns that into kNoMemory.
Buffer allocate(size_t length, const char* signature)
{
    Buffer buffer(static_cast<uint8_t*>(std::calloc(length, 1)));
    if (!buffer)
        sayVerbose("%s : malloc failed. : %s\n", signature, std::strerror(errno));
    return buffer;
}

// The total counts from the start of the card, so the sectors ahead of the partition are taken
// off: 262144 in all with 95 hidden leaves 262049.
uint32_t partitionSectors(const CDiskParam* param)
{
    return static_cast<uint32_t>(param->getTotalSect() - static_cast<unsigned long>(param->getHiddenSectors()));
}

// Keeps the lowest and highest byte of the time and zeros between them: 0x12345678 becomes 78 00
// 00 12. Check mode does not compare the id, so the time of a check has no influence on its
// result.
void fillVolumeId(uint8_t* id, std::time_t now)
{
    const auto seconds = static_cast<uint32_t>(now);
    id[0] = static_cast<uint8_t>(seconds);
    id[1] = 0;
    id[2] = 0;
    id[3] = static_cast<uint8_t>(seconds >> 24);
}

// The sector after each FSInfo copy: zero but for the boot signature.
constexpr std::array<uint8_t, kBlockBytes> signatureBlock()
{
    std::array<uint8_t, kBlockBytes> block{};
    block[kBlockBytes - 2] = 0x55;
    block[kBlockBytes - 1] = 0xAA;
    return block;
}
constexpr std::array<uint8_t, kBlockBytes> kSignatureBlock = signatureBlock();
constexpr int kZeroBatch = 128;
// One shared block of zeros, 64 KiB at 512 bytes a block, so that long runs need neither an
// allocation nor a write call per sector.
constexpr std::array<uint8_t, kZeroBatch * kBlockBytes> kZeroBlocks{};

}  // namespace

// The buffers come from calloc, so they have to go back through free rather than delete.
void FreeDeleter::operator()(uint8_t* bytes) const { std::free(bytes); }

// --- boot sector -----------------------------------------------------------

int CPBR::makePBR(CDiskParam* param)
{
    // Clearing first leaves every field not set below at zero, also when the same object is used
    // for a second build.
    boot_ = {};
    const bool fat32 = param->getFatType() == FAT32;
    const uint32_t size = partitionSectors(param);
    // One of the two count fields holds the size and the other is zero. A FAT16 partition of
    // 262049 sectors exceeds 65535, so the 16-bit field is 0 and the 32-bit one has the size.
    // FAT32 uses the 32-bit field whatever the size.
    const bool smallCount = size <= kMaxSmallCount && !fat32;
    std::memcpy(boot_.jump, kJump, sizeof boot_.jump);
    std::memcpy(boot_.oem_name, kOemName, sizeof boot_.oem_name);
    put_le16(boot_.sector_size, static_cast<unsigned>(param->getSectorSize()));
    boot_.sec_per_cluster = static_cast<uint8_t>(param->getSecPerCluster());
    put_le16(boot_.reserved_sectors, static_cast<unsigned>(param->getReservedSectors()));
    boot_.fats = kNumberOfFats;
    put_le16(boot_.dir_entries, static_cast<unsigned>(param->getRootEntries()));
    put_le16(boot_.sectors, smallCount ? size : 0);
    boot_.media = kMedia;
    // Zero here sends a FAT32 driver to the 32-bit length in the FAT32 tail, which is filled in
    // below.
    put_le16(boot_.fat_length, fat32 ? 0 : static_cast<unsigned>(param->getFatLength()));
    put_le16(boot_.secs_track, param->getGeometry().sectors);
    put_le16(boot_.heads, param->getGeometry().heads);
    if (int result = makeNumberOfHidden(param); result < 0)
        return result;
    put_le32(boot_.total_sect, smallCount ? 0 : size);
    const int type = param->getFatType();
    // The two layouts share the fields above but place the drive number, volume id, label and type
    // name at different offsets, so each has its own branch.
    if (fat32) {
        auto& tail = boot_.fat32;
        put_le32(tail.fat_length, static_cast<uint32_t>(param->getFatLength()));
        put_le32(tail.root_cluster, kRootCluster);
        put_le16(tail.info_sector, kFSInfoSector);
        put_le16(tail.backup_boot, kBackupBootSector);
        tail.drive_number = kDriveNumber;
        tail.ext_signature = kExtendedSignature;
        fillVolumeId(tail.volume_id, clock(nullptr));
        std::memcpy(tail.volume_label, kVolumeLabel, sizeof tail.volume_label);
        std::memcpy(tail.fs_type, kFsType[type], sizeof tail.fs_type);
    } else {
        auto& tail = boot_.fat16;
        tail.drive_number = kDriveNumber;
        tail.ext_signature = kExtendedSignature;
        fillVolumeId(tail.volume_id, clock(nullptr));
        std::memcpy(tail.volume_label, kVolumeLabel, sizeof tail.volume_label);
        std::memcpy(tail.fs_type, kFsType[type], sizeof tail.fs_type);
    }
    boot_.signature[0] = 0x55;
    boot_.signature[1] = 0xAA;
    return 0;
}

int CPBR::makeNumberOfHidden(CDiskParam* param)
{
    const int hidden = param->getHiddenSectors();
    // On FAT12 more than 65535 sectors ahead of the partition is refused, and makePBR then returns
    // before the tail and signature are filled in.
    if (param->getFatType() == FAT12 && hidden > static_cast<int>(kMaxSmallCount)) {
        say("%s : Unsupported Card.\n", kMakeNumberOfHidden);
        return kInvalid;
    }
    put_le32(boot_.hidden, static_cast<uint32_t>(hidden));
    return 0;
}

// Compares the fields that describe the layout and the type name. Media byte, track geometry,
// hidden sectors, volume id and label may differ. strncmp stops at a zero byte present in both, so
// on FAT32, where the built sector has zeros at offset 54, just the first byte is compared.
bool CPBR::pbr_validation(const uint8_t* card) const
{
    const auto* built = reinterpret_cast<const uint8_t*>(&boot_);
    for (size_t offset : kComparedBytes)
        if (card[offset] != built[offset])
            return false;
    return std::strncmp(reinterpret_cast<const char*>(card + kFsTypeOffset),
                        reinterpret_cast<const char*>(built + kFsTypeOffset), kFsTypeLength) == 0;
}

int CPBR::writeCopy(CDiskParam* param, int sector, int check)
{
    if (int result = seekTo(param, sector, kPBRWrite); result != 0)
        return result;
    if (!check)
        return writeAll(param, &boot_, sizeof boot_, kPBRWrite);
    uint8_t card[kBlockBytes];
    if (int result = readBlock(param, card, kPBRWrite); result != 0)
        return result;
    if (pbr_validation(card))
        return 0;
    say("%s : PBR is invalid.\n", kPBRWrite);
    return kInvalid;
}

int CPBR::do_write(CDiskParam* param, int check)
{
    if (int result = writeCopy(param, 0, check); result != 0)
        return result;
    // FAT32 keeps a second boot sector at sector 6. In check mode it has to match as well, so
    // damage to the backup alone fails the check.
    if (param->getFatType() == FAT32) {
        if (int result = writeCopy(param, kBackupBootSector, check); result != 0)
            return result;
    }
    if (check)
        return 0;
    // The boot sector completes the volume: success means it is on the card.
    if (param->io().fsync(param->getFd()) != 0) {
        say("%s : write failed. : %s\n", kPBRWrite, std::strerror(errno));
        return kIoFailed;
    }
    return 0;
}

// --- FSInfo and the FAT32 reserved area ----------------------------------

int CFSInfo::makeFSInfo(CDiskParam* param)
{
    info_ = {};
    // What remains after the reserved sectors and both FATs is divided into clusters, and a
    // partial cluster at the end is dropped by the division.
    const uint64_t data = partitionSectors(param) - static_cast<uint64_t>(param->getReservedSectors()) -
                          2 * static_cast<uint64_t>(param->getFatLength());
    const uint64_t clusters = data / static_cast<uint64_t>(param->getSecPerCluster());
    put_le32(info_.signature1, kFSInfoLead);
    put_le32(info_.signature2, kFSInfoStruct);
    // One cluster is already taken by the root directory: 6400 data sectors at 64 per cluster make
    // 100 clusters, of which 99 are free.
    put_le32(info_.free_clusters, static_cast<uint32_t>(clusters - 1));
    put_le32(info_.next_cluster, kUnknownCluster);
    put_le32(info_.signature3, kFSInfoTrail);
    return 0;
}

// Compares the three signatures and leaves out the free count and the next cluster hint, since
// both change as soon as files are stored on the card.
bool CFSInfo::fsinfo_validation(const uint8_t* card) const
{
    const auto* built = reinterpret_cast<const uint8_t*>(&info_);
    for (size_t offset : {offsetof(fat_boot_fsinfo, signature1), offsetof(fat_boot_fsinfo, signature2),
                          offsetof(fat_boot_fsinfo, signature3)})
        if (get_le32(card + offset) != get_le32(built + offset))
            return false;
    return true;
}

// Writes FSInfo, the signature block and then the zeros in one sequence. A single seek at the
// start suffices because each write continues where the previous one ended.
int CFSInfo::writeCopy(CDiskParam* param, int sector, int zeroSectors)
{
    if (int result = writeAt(param, sector, &info_, sizeof info_, kFSInfoWrite); result != 0)
        return result;
    if (int result = writeAll(param, kSignatureBlock.data(), kBlockBytes, kFSInfoWrite); result != 0)
        return result;
    // Runs of zero blocks go out a batch at a time: thousands of them
    // before the first FAT on a large card.
    for (int left = zeroSectors; left > 0; left -= kZeroBatch) {
        const int blocks = left < kZeroBatch ? left : kZeroBatch;
        const auto bytes = static_cast<size_t>(blocks) * kBlockBytes;
        if (int result = writeAll(param, kZeroBlocks.data(), bytes, kFSInfoWrite); result != 0)
            return result;
    }
    return 0;
}

int CFSInfo::checkCopy(CDiskParam* param, int sector)
{
    uint8_t card[kBlockBytes];
    if (int result = seekTo(param, sector, kFSInfoWrite); result != 0)
        return result;
    if (int result = readBlock(param, card, kFSInfoWrite); result != 0)
        return result;
    if (!fsinfo_validation(card)) {
        say("%s : FS INFO is invalid.\n", kFSInfoWrite);
        return kInvalid;
    }
    // Continues with the sector after FSInfo, where the previous read left the position. Its last
    // four bytes must be 00 00 55 AA, which read as a little-endian number give the trail value.
    if (int result = readBlock(param, card, kFSInfoWrite); result != 0)
        return result;
    const uint32_t trail = get_le32(card + kTrailOffset);
    if (trail != kFSInfoTrail) {
        say("%s : invalid signature : %08X\n", kFSInfoWrite, trail);
        return kInvalid;
    }
    return 0;
}

int CFSInfo::do_write(CDiskParam* param, int check)
{
    if (check) {
        if (int result = checkCopy(param, kFSInfoSector); result != 0)
            return result;
        return checkCopy(param, kBackupFSInfoSector);
    }
    if (int result = writeCopy(param, kFSInfoSector, kZeroSectorsAfterFirstCopy); result != 0)
        return result;
    // With 32 reserved sectors this clears 23, namely 9 to 31, and ends right where the first FAT
    // begins.
    return writeCopy(param, kBackupFSInfoSector, param->getReservedSectors() - kSectorsBeforeReservedZeros);
}

// --- FAT -------------------------------------------------------------------

int CFAT::makeFAT(CDiskParam* param)
{
    // The buffer holds one complete FAT, and do_write sends the same bytes for both copies.
    size_ = static_cast<size_t>(param->getFatLength()) * static_cast<size_t>(param->getSectorSize());
    fat_ = allocate(size_, kMakeFAT);
    if (!fat_) {
        size_ = 0;
        return kNoMemory;
    }
    const int width = param->getEntryWidth();
    const FatMarks& marks = kFatMarks[param->getFatType()];
    mark_FAT_cluster(0, marks.first, width);
    mark_FAT_cluster(1, marks.second, width);
    // On FAT32 the root directory is a cluster chain. Cluster 2 is marked as its end, so the
    // directory starts out one cluster long.
    if (param->getFatType() == FAT32)
        mark_FAT_cluster(2, marks.rootChain, width);
    return 0;
}

void CFAT::mark_FAT_cluster(int index, int value, int width)
{
    const auto entry = static_cast<size_t>(index);
    const auto bits = static_cast<uint32_t>(value);
    // A 12-bit entry starts at one and a half times its index, so entry 1 begins in the middle of
    // byte 1 and shares that byte with entry 0.
    const size_t offset = width == 12 ? 3 * entry / 2 : entry * static_cast<size_t>(width) / 8;
    const size_t bytes = width == 12 ? 2 : static_cast<size_t>(width) / 8;
    // Refuses other widths and entries that would reach past the buffer. The FAT then stays as it
    // was.
    if ((width != 12 && width != 16 && width != 32) || index < 0 || offset + bytes > size_) {
        sayVerbose("%s : Unexpected error.\n", kMarkCluster);
        return;
    }
    uint8_t* at = fat_.get() + offset;
    if (width == 16) {
        put_le16(at, bits);
    } else if (width == 32) {
        // A FAT32 entry has 28 usable bits, and the top four are reserved.
        put_le32(at, bits & 0x0FFFFFFF);
    } else if (entry % 2 == 0) {
        // The half of the shared byte that belongs to the neighbouring entry is kept. Marking
        // 0xFF8 and then 0xFFF gives F8 0F and finally F8 FF FF.
        at[0] = static_cast<uint8_t>(bits);
        at[1] = static_cast<uint8_t>((at[1] & 0xF0) | ((bits >> 8) & 0x0F));
    } else {
        at[0] = static_cast<uint8_t>((at[0] & 0x0F) | ((bits & 0x0F) << 4));
        at[1] = static_cast<uint8_t>(bits >> 4);
    }
}

int CFAT::do_write(CDiskParam* param, int check)
{
    if (check)
        return 0;
    const long first = param->getReservedSectors();
    if (int result = writeAt(param, first, fat_.get(), size_, kFATWrite); result != 0)
        return result;
    // The second copy follows the first directly: with one reserved sector and FATs of 32 sectors
    // they start at sectors 1 and 33.
    return writeAt(param, first + param->getFatLength(), fat_.get(), size_, kFATWrite);
}

// --- root directory --------------------------------------------------------

int CRDE::makeRDE(CDiskParam* param)
{
    const auto sectorSize = static_cast<size_t>(param->getSectorSize());
    // On FAT32 the directory is one cluster. Otherwise it is a fixed area of 32 bytes per entry,
    // so 512 entries take 16384 bytes or 32 sectors.
    size_ = param->getFatType() == FAT32 ? static_cast<size_t>(param->getSecPerCluster()) * sectorSize
                                         : static_cast<size_t>(param->getRootEntries()) * 32;
    rde_ = allocate(size_, kMakeRDE);
    if (!rde_) {
        size_ = 0;
        return kNoMemory;
    }
    return 0;
}

int CRDE::do_write(CDiskParam* param, int check)
{
    if (check)
        return 0;
    // The sector after both FATs is the start of the fixed directory on FAT12 and FAT16 and of
    // cluster 2 on FAT32, so one formula serves all three: 1 + 2 * 32 = 65.
    const long start = param->getReservedSectors() + 2L * param->getFatLength();
    return writeAt(param, start, rde_.get(), size_, kRDEWrite);
}

}  // namespace sd
