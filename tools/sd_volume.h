// The FAT volume inside the card's partition: boot sector, FSInfo with the
// rest of the FAT32 reserved area, the two FATs and the root directory.
// Sector numbers are relative to the partition start.
#pragma once

#include "sd_diskparam.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>

namespace sd {

// Members are single bytes or byte arrays, so the struct has alignment 1 and no padding and can
// overlay a raw sector. Multi-byte fields are little-endian on disk and have to be assembled byte
// by byte: a sector size of 512 is stored as 00 02. The common part takes 36 bytes, the union 54,
// boot_code 420 and the signature 2, which makes 512.
struct msdos_boot_sector {
    // This tail is 26 bytes long and ends at offset 62, while the union is as long as the FAT32
    // tail. Bytes 62 to 89 therefore belong to no field when the volume is FAT16, and boot_code
    // starts at 90 for both types.
    struct fat16_tail {
        uint8_t drive_number;
        uint8_t reserved;
        uint8_t ext_signature;
        uint8_t volume_id[4];
        uint8_t volume_label[11];
        uint8_t fs_type[8];
    };
    // Shares its bytes with the FAT16 tail, so fill in one or the other: fat16.volume_id starts at
    // offset 39, which is the last byte of fat_length here.
    struct fat32_tail {
        uint8_t fat_length[4];
        uint8_t flags[2];
        uint8_t version[2];
        uint8_t root_cluster[4];
        uint8_t info_sector[2];
        uint8_t backup_boot[2];
        uint8_t reserved[12];
        uint8_t drive_number;
        uint8_t reserved1;
        uint8_t ext_signature;
        uint8_t volume_id[4];
        uint8_t volume_label[11];
        uint8_t fs_type[8];
    };

    uint8_t jump[3];
    uint8_t oem_name[8];
    uint8_t sector_size[2];
    uint8_t sec_per_cluster;
    uint8_t reserved_sectors[2];
    uint8_t fats;
    uint8_t dir_entries[2];
    uint8_t sectors[2];
    uint8_t media;
    uint8_t fat_length[2];
    uint8_t secs_track[2];
    uint8_t heads[2];
    uint8_t hidden[4];
    uint8_t total_sect[4];
    union {
        fat16_tail fat16;
        fat32_tail fat32;
    };
    uint8_t boot_code[420];
    uint8_t signature[2];
};
// These checks pin the layout at compile time. A field that is added, resized or moved stops the
// build instead of shifting what lands on the card.
static_assert(sizeof(msdos_boot_sector) == 512);
static_assert(offsetof(msdos_boot_sector, sector_size) == 11);
static_assert(offsetof(msdos_boot_sector, sec_per_cluster) == 13);
static_assert(offsetof(msdos_boot_sector, reserved_sectors) == 14);
static_assert(offsetof(msdos_boot_sector, fats) == 16);
static_assert(offsetof(msdos_boot_sector, dir_entries) == 17);
static_assert(offsetof(msdos_boot_sector, sectors) == 19);
static_assert(offsetof(msdos_boot_sector, media) == 21);
static_assert(offsetof(msdos_boot_sector, fat_length) == 22);
static_assert(offsetof(msdos_boot_sector, secs_track) == 24);
static_assert(offsetof(msdos_boot_sector, heads) == 26);
static_assert(offsetof(msdos_boot_sector, hidden) == 28);
static_assert(offsetof(msdos_boot_sector, total_sect) == 32);
static_assert(offsetof(msdos_boot_sector, fat16) == 36);
static_assert(offsetof(msdos_boot_sector, fat16.ext_signature) == 38);
static_assert(offsetof(msdos_boot_sector, fat16.volume_id) == 39);
static_assert(offsetof(msdos_boot_sector, fat16.volume_label) == 43);
static_assert(offsetof(msdos_boot_sector, fat16.fs_type) == 54);
static_assert(offsetof(msdos_boot_sector, fat32.root_cluster) == 44);
static_assert(offsetof(msdos_boot_sector, fat32.info_sector) == 48);
static_assert(offsetof(msdos_boot_sector, fat32.backup_boot) == 50);
static_assert(offsetof(msdos_boot_sector, fat32.drive_number) == 64);
static_assert(offsetof(msdos_boot_sector, fat32.ext_signature) == 66);
static_assert(offsetof(msdos_boot_sector, fat32.volume_id) == 67);
static_assert(offsetof(msdos_boot_sector, fat32.volume_label) == 71);
static_assert(offsetof(msdos_boot_sector, fat32.fs_type) == 82);
static_assert(offsetof(msdos_boot_sector, boot_code) == 90);
static_assert(offsetof(msdos_boot_sector, signature) == 510);

// Made of byte arrays for the same reason as the boot sector. The two reserved runs put the
// signatures at bytes 0, 484 and 508: 4 + 480 = 484, and 484 + 4 + 4 + 4 + 12 = 508.
struct fat_boot_fsinfo {
    uint8_t signature1[4];
    uint8_t reserved1[480];
    uint8_t signature2[4];
    uint8_t free_clusters[4];
    uint8_t next_cluster[4];
    uint8_t reserved2[12];
    uint8_t signature3[4];
};
static_assert(sizeof(fat_boot_fsinfo) == 512);
static_assert(offsetof(fat_boot_fsinfo, signature2) == 484);
static_assert(offsetof(fat_boot_fsinfo, free_clusters) == 488);
static_assert(offsetof(fat_boot_fsinfo, next_cluster) == 492);
static_assert(offsetof(fat_boot_fsinfo, signature3) == 508);

inline constexpr int kBlockBytes = 512;

// Heap buffers of the volume images.
struct FreeDeleter {
    // Takes the place of the delete[] that unique_ptr would use for an array, so a Buffer may own
    // only memory that this operator can release. unique_ptr does not call it for a null pointer.
    void operator()(uint8_t* bytes) const;
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

class CPBR {
public:
    int makePBR(CDiskParam* param);
    // In check mode the card is compared with the expected sector instead of being written. On
    // FAT32 that includes the backup in sector 6; a differing volume id or media byte is accepted.
    int do_write(CDiskParam* param, int check);
    const msdos_boot_sector& sector() const { return boot_; }

    // Source of the volume id.
    std::time_t (*clock)(std::time_t*) = &std::time;

private:
    int makeNumberOfHidden(CDiskParam* param);
    bool pbr_validation(const uint8_t* card) const;
    int writeCopy(CDiskParam* param, int sector, int check);

    // Starts as zeros, so a field that is not filled in reads as 0.
    msdos_boot_sector boot_{};
};

class CFSInfo {
public:
    int makeFSInfo(CDiskParam* param);
    // A check covers both FSInfo copies on FAT32, sectors 1 and 7, and also the signature of the
    // sector after the backup. With the last byte of sector 8 turned from AA to AB, its final four
    // bytes read AB550000 as a little-endian number and the check fails.
    int do_write(CDiskParam* param, int check);
    const fat_boot_fsinfo& sector() const { return info_; }

private:
    bool fsinfo_validation(const uint8_t* card) const;
    int writeCopy(CDiskParam* param, int sector, int zeroSectors);
    int checkCopy(CDiskParam* param, int sector);

    fat_boot_fsinfo info_{};
};

class CFAT {
public:
    int makeFAT(CDiskParam* param);
    void mark_FAT_cluster(int index, int value, int width);
    int do_write(CDiskParam* param, int check);
    // Null until an image has been made, and owned by this object: the pointer must not be freed,
    // or used after the object is gone.
    const uint8_t* image() const { return fat_.get(); }
    size_t size() const { return size_; }

private:
    Buffer fat_;
    // The Buffer does not know its own length, so this has to change together with fat_.
    size_t size_ = 0;
};

class CRDE {
public:
    int makeRDE(CDiskParam* param);
    int do_write(CDiskParam* param, int check);
    size_t size() const { return size_; }

private:
    Buffer rde_;
    size_t size_ = 0;
};

}  // namespace sd
