// The card's parameters and the layout chosen from its capacity.
#pragma once

#include "sd_card_io.h"

#include <cstdint>

namespace sd {

enum FatType { FAT12 = 0, FAT16 = 1, FAT32 = 2 };

// -1 when `name` is mounted according to `table`, else 0 (also when the
// table cannot be read).
int is_mounted(const char* name, const char* table);

class CDiskParam {
public:
    explicit CDiskParam(CCardIo& io);
    ~CDiskParam();
    CDiskParam(const CDiskParam&) = delete;
    CDiskParam& operator=(const CDiskParam&) = delete;

    int setDevice(const char* name, int check);
    // The partition start, or a negative error.
    int readParams(int check);

    // Stands in for the size ioctls: what the layout below is computed from.
    void setCapacity(unsigned long total, int sectorSize);
    // Geometry, cluster size, FAT type and layout for the capacity set; the
    // partition type, or a negative error.
    int choose_layout(unsigned& sys);

    void decide_geometry();
    int decide_sec_per_cluster();
    int get_boundary_unit() const;
    int calc_fat_length() const;
    int calc_fat32_reserved() const;
    int get_MBR_space(unsigned sys) const;
    int set_format_parameter(unsigned& sys);

    CCardIo& io() const { return io_; }
    int getFd() const { return fd; }
    const char* getDeviceName() const { return device_name; }
    unsigned long getTotalSect() const { return total_sect; }
    unsigned long getRealTotalSect() const { return real_total_sect; }
    int getSecPerCluster() const { return sec_per_cluster; }
    int getSectorSize() const { return sector_size; }
    int getRootEntries() const { return root_entries; }
    int getHiddenSectors() const { return hidden_sectors; }
    int getFatLength() const { return fat_length; }
    int getFatType() const { return fat_type; }
    int getReservedSectors() const { return reserved_sectors; }
    const hd_geometry& getGeometry() const { return geometry; }
    // Sectors of the FAT12/FAT16 root directory (0 for FAT32).
    int getRootDirSectors() const;
    // Bits per FAT entry.
    int getEntryWidth() const;

private:
    int settleLayout(unsigned& sys);
    int layOut(int type, unsigned& sys);
    int fitLayout(unsigned& sys);
    int reportLayout(int result) const;
    bool capacityUpTo(uint64_t bytes) const;
    int fatLengthFor(unsigned long clusters) const;
    int placeSystemArea(unsigned& sys);
    unsigned long clusterCount(unsigned sys) const;
    bool fitsOneCluster(unsigned sys) const;
    int queryCard();
    int partitionType(unsigned sys) const;

    CCardIo& io_;
    int fd = 0;
    char* device_name = nullptr;
    unsigned long total_sect = 0;
    unsigned long real_total_sect = 0;
    int sec_per_cluster = 0;
    int sector_size = 0;
    int root_entries = 0;
    int hidden_sectors = 0;
    int fat_length = 0;
    int fat_type = FAT12;
    int reserved_sectors = 0;
    hd_geometry geometry{};
};

}  // namespace sd
