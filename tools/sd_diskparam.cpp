/*
 * Opens the card, reads its capacity and works out the FAT layout that fits it. readParams drives
 * the sequence: query the whole card, choose the layout, hand the partition entry to fdisk, then
 * reopen on the first partition. The layout is a search, because the FAT length depends on the
 * cluster count, which depends on the space the FATs take. Capacity must be set, by queryCard or
 * setCapacity, before any layout step, and the steps pass their results on through the members.
 */
#include "sd_diskparam.h"

#include "sd_mbr.h"
#include "sd_messages.h"

#include <fcntl.h>
#include <mntent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sd {

namespace {

constexpr const char* kSetDevice = "int sd::CDiskParam::setDevice(char*, int)";
constexpr const char* kReadParams = "int sd::CDiskParam::readParams(int)";
constexpr const char* kGetMbrSpace = "int sd::CDiskParam::get_MBR_space(unsigned int)";
constexpr const char* kSetFormatParameter = "int sd::CDiskParam::set_format_parameter(unsigned int&)";

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

// The layout writes its structures in 512-byte units.
constexpr int kSupportedSectorSize = 512;
constexpr int kMaxIterations = 101;
constexpr int kRootEntries = 512;
constexpr int kDirEntryBytes = 32;
constexpr int kFat32Start = 8192;
constexpr int kFat32Alignment = 8192;
// A smaller reserved area is enlarged by a whole alignment step, see calc_fat32_reserved.
constexpr int kFat32MinReserved = 10;
// Readers tell the FAT type by the volume's cluster count alone: FAT12 below
// 4085 clusters, FAT16 below 65525, FAT32 from there on.
constexpr unsigned long kFat16MinClusters = 4085;
constexpr unsigned long kFat32MinClusters = 65525;

// The rows of this and the following capacity tables must stay in ascending order, since the first
// row whose limit holds the card is taken. Limits are inclusive.
struct GeometryRow {
    uint64_t upTo;
    uint8_t heads;
    uint8_t sectors;
};
constexpr GeometryRow kGeometryTable[] = {
    {2 * kMiB, 2, 16},     {16 * kMiB, 2, 32},    {32 * kMiB, 4, 32},     {128 * kMiB, 8, 32},
    {256 * kMiB, 16, 32},  {504 * kMiB, 16, 63},  {1008 * kMiB, 32, 63},  {2016 * kMiB, 64, 63},
    {4032 * kMiB, 128, 63}, {32 * kGiB, 255, 63},
};

struct ClusterRow {
    uint64_t upTo;
    int sectors;
    bool fat32;
};
constexpr ClusterRow kClusterTable[] = {
    {8 * kMiB, 16, false}, {1 * kGiB, 32, false}, {2 * kGiB, 64, false}, {32 * kGiB, 64, true},
};

struct UnitRow {
    uint64_t upTo;
    int sectors;
};
constexpr UnitRow kBoundaryTable[] = {
    {8 * kMiB, 16}, {64 * kMiB, 32}, {256 * kMiB, 64}, {2 * kGiB, 128}, {32 * kGiB, 8192},
};

// Limits are in sectors of the data area, not bytes of the card. The UINT64_MAX row makes the
// search end in a match.
struct TypeRow {
    uint64_t dataUpTo;
    int type;
};
constexpr TypeRow kFat16PartitionTypes[] = {{32679, 0x01}, {65535, 0x04}, {UINT64_MAX, 0x06}};
constexpr TypeRow kFat32PartitionTypes[] = {{16450559, 0x0B}, {UINT64_MAX, 0x0C}};

// Indexed by FatType, so the order must follow that enum.
constexpr int kEntryWidth[] = {12, 16, 32};

// Outcomes of a layout attempt that reportLayout turns into messages.
constexpr int kTooSmall = -1000;
constexpr int kNoAgreement = -1001;

// Rounds up: 4096 by 4096 gives 1, 4097 gives 2, and 0 gives 0.
uint64_t divideUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit; }

}  // namespace

int is_mounted(const char* name, const char* table)
{
    FILE* mounts = setmntent(table, "r");
    if (!mounts)
        return 0;
    int result = 0;
    while (const mntent* entry = getmntent(mounts)) {
        // The comparison is on text, so the name must be spelled as it is in the table.
        if (std::strcmp(entry->mnt_fsname, name) == 0) {
            result = -1;
            // Leaves the loop instead of returning so that endmntent still closes the table.
            break;
        }
    }
    endmntent(mounts);
    return result;
}

CDiskParam::CDiskParam(CCardIo& io) : io_(io) {}

CDiskParam::~CDiskParam()
{
    // Zero stands for no open device in this class.
    if (fd > 0)
        io_.close(fd);
    std::free(device_name);
}

// Returns the descriptor, or a negative error with the members left as they were. An earlier
// descriptor is overwritten, not closed, so the caller closes it first, as readParams does.
int CDiskParam::setDevice(const char* name, int check)
{
    // O_EXCL on a block device fails while any of its partitions is mounted.
    // Never blocking: a FIFO or the like is refused below, not waited on.
    const int flags = check ? (O_RDONLY | O_NONBLOCK) : (O_RDWR | O_NONBLOCK | O_EXCL);
    const int opened = io_.open(name, flags);
    if (opened < 0) {
        // Saved at once, because later calls may change errno.
        const int error = errno;
        if (!check && error == EBUSY) {
            sayVerbose("%s : the device you indicated is mounted now.\n", kSetDevice);
            return kIoFailed;
        }
        sayVerbose("%s : open failed(%s). : %s\n", kSetDevice, name, std::strerror(error));
        return kOpenFailed;
    }
    if (!io_.isBlockDevice(opened)) {
        io_.close(opened);
        sayVerbose("%s : open failed(%s). : %s\n", kSetDevice, name, std::strerror(ENOTBLK));
        return kInvalid;
    }
    char* copy = strdup(name);
    if (!copy) {
        io_.close(opened);
        sayVerbose("%s : malloc failed. : %s\n", kSetDevice, std::strerror(errno));
        return kNoMemory;
    }
    // Freed only after the copy is made, so a failed strdup keeps the old name and the argument
    // may even be device_name itself.
    std::free(device_name);
    device_name = copy;
    fd = opened;
    return fd;
}

int CDiskParam::queryCard()
{
    if (io_.getSectorSize(fd, &sector_size) != 0) {
        sayVerbose("%s : Getting Sector Size ioctl failed. : %s\n", kReadParams, std::strerror(errno));
        return kIoFailed;
    }
    sayVerbose("%s : Getting Sector Size ioctl : sector_size =   %d\n", kReadParams, sector_size);
    if (sector_size != kSupportedSectorSize) {
        sayVerbose("%s : Unsupported Device Size.\n", kReadParams);
        return kInvalid;
    }
    if (io_.getSize(fd, &total_sect) != 0) {
        sayVerbose("%s : Getting Total Sectors ioctl failed. : %s\n", kReadParams, std::strerror(errno));
        return kIoFailed;
    }
    sayVerbose("%s : Getting Total Sectors ioctl : total_sect = %lu\n", kReadParams, total_sect);
    unsigned short maxSectors = 0;
    // A failure here is not fatal. The value only reaches the log, since real_total_sect is set to
    // total_sect right after.
    if (io_.getMaxSectors(fd, &maxSectors) != 0) {
        sayVerbose("%s : Getting Size of Protected Area ioctl failed. : %s\n", kReadParams, std::strerror(errno));
        sayVerbose("  Zero will be used instead.\n");
    }
    real_total_sect = maxSectors;
    sayVerbose("%s : Getting Size of Protected Area ioctl : real_total_sect %lu\n", kReadParams, real_total_sect);
    real_total_sect = total_sect;
    sayVerbose("%s : Getting Size of Protected Area ioctl : real_total_sect %lu\n", kReadParams, real_total_sect);
    return 0;
}

int CDiskParam::readParams(int check)
{
    if (io_.getGeometry(fd, &geometry) != 0) {
        sayVerbose("%s : Getting Disk Geometry ioctl failed. : %s\n", kReadParams, std::strerror(errno));
        return kIoFailed;
    }
    // A whole card starts at sector 0; any other start means that the name given is a partition.
    if (geometry.start != 0) {
        sayVerbose("%s : Your indicated Devive file seems to be apartition.\n", kReadParams);
        return kInvalid;
    }
    const std::string partition = partition_name(device_name);
    const char* table = io_.mountTable();
    if (!check && (is_mounted(partition.c_str(), table) || is_mounted(device_name, table))) {
        sayVerbose("%s : the device you indicated is mounted now.\n", kReadParams);
        return kIoFailed;
    }
    if (int result = queryCard(); result < 0)
        return result;
    unsigned sys = 0;
    // Must come before fdisk: it replaces the geometry read above with the table's heads and
    // sectors, and sets hidden_sectors as the partition start.
    const int type = choose_layout(sys);
    if (type < 0)
        return type;
    if (int result = fdisk(io_, fd, geometry.heads, geometry.sectors, hidden_sectors, static_cast<char>(type),
                           total_sect, check);
        result != 0)
        return result;
    // The whole card is released first, because its exclusive open would make the exclusive open
    // of the partition fail. Clearing fd keeps the destructor from closing it a second time if
    // setDevice fails. From here on, fd and device_name refer to the partition.
    io_.close(fd);
    fd = 0;
    if (int result = setDevice(partition.c_str(), check); result < 0) {
        sayVerbose("%s : can't handle the partition.\n", kReadParams);
        return result;
    }
    return hidden_sectors;
}

void CDiskParam::setCapacity(unsigned long total, int sectorSize)
{
    total_sect = total;
    real_total_sect = total;
    sector_size = sectorSize;
}

int CDiskParam::choose_layout(unsigned& sys)
{
    // The reset is needed because decide_sec_per_cluster only ever raises the type to FAT32, and a
    // second run would otherwise keep the old one.
    fat_type = FAT12;
    decide_geometry();
    sec_per_cluster = decide_sec_per_cluster();
    // Skipped for a capacity beyond the table, where a cluster size of 0 would lead to a division
    // by zero.
    const int result = sec_per_cluster == 0 ? 0 : settleLayout(sys);
    sayVerbose("%s : Device Size. : sec_per_cluster = %d\n", kReadParams, sec_per_cluster);
    if (sec_per_cluster == 0) {
        sayVerbose("%s : Unsupported Device Size.\n", kReadParams);
        return kInvalid;
    }
    sayVerbose("%s : Device Size. : fat_type = %d\n", kReadParams, fat_type);
    sayVerbose("%s : fat_length = %d\n", kReadParams, calc_fat_length());
    if (int failure = reportLayout(result); failure < 0)
        return failure;
    return partitionType(sys);
}

// The FAT length has to be recomputed here, since the entry width and the cluster size may have
// changed; fitLayout starts its search from it.
int CDiskParam::layOut(int type, unsigned& sys)
{
    fat_type = type;
    fat_length = calc_fat_length();
    return fitLayout(sys);
}

// The FAT type and the cluster size are settled by the cluster count of the
// layout they lead to, since that count is all a reader goes by. Where the
// capacity's cluster size gives no count that fits a FAT type, half of it is
// taken: FAT32 just above 2 GiB, and the few sizes near 64 MiB where FAT12
// would have one cluster too many and FAT16 too few.
int CDiskParam::settleLayout(unsigned& sys)
{
    if (fat_type == FAT32) {
        const int result = layOut(FAT32, sys);
        if (result < 0 || clusterCount(sys) >= kFat32MinClusters)
            return result;
        // One sector above 2 GiB (4194305), 64-sector clusters give (4194305 - 16384) / 64 = 65280
        // clusters, too few for FAT32. Clusters of 32 sectors give 130560.
        sec_per_cluster /= 2;
        return layOut(FAT32, sys);
    }
    // Too small for FAT16 whatever the system area.
    if (total_sect / static_cast<unsigned long>(sec_per_cluster) < kFat16MinClusters)
        return layOut(FAT12, sys);
    int result = layOut(FAT16, sys);
    if (result < 0 || clusterCount(sys) >= kFat16MinClusters)
        return result;
    result = layOut(FAT12, sys);
    if (result < 0 || clusterCount(sys) < kFat16MinClusters)
        return result;
    // With 130816 sectors and 32-sector clusters, FAT16 gets 4084 clusters, one too few, and FAT12
    // gets 4085, one too many. Clusters of 16 sectors give FAT16 8166.
    sec_per_cluster /= 2;
    return layOut(FAT16, sys);
}

bool CDiskParam::capacityUpTo(uint64_t bytes) const
{
    return real_total_sect <= bytes / static_cast<uint64_t>(sector_size);
}

// Above the last row the geometry stays as it was; choose_layout then refuses the card because no
// cluster size is found.
void CDiskParam::decide_geometry()
{
    for (const auto& row : kGeometryTable) {
        if (!capacityUpTo(row.upTo))
            continue;
        geometry.heads = row.heads;
        geometry.sectors = row.sectors;
        return;
    }
}

int CDiskParam::decide_sec_per_cluster()
{
    for (const auto& row : kClusterTable) {
        if (!capacityUpTo(row.upTo))
            continue;
        if (row.fat32)
            fat_type = FAT32;
        return row.sectors;
    }
    return 0;
}

int CDiskParam::get_boundary_unit() const
{
    for (const auto& row : kBoundaryTable)
        if (capacityUpTo(row.upTo))
            return row.sectors;
    return 0;
}

int CDiskParam::getEntryWidth() const { return kEntryWidth[fat_type]; }

int CDiskParam::getRootDirSectors() const
{
    // The 512 entries of FAT12 and FAT16 take 512 * 32 / 512 = 32 sectors; the 0 entries of FAT32
    // round up to 0.
    return (root_entries * kDirEntryBytes + sector_size - 1) / sector_size;
}

int CDiskParam::fatLengthFor(unsigned long clusters) const
{
    // Counted in bits because a FAT12 entry is one and a half bytes: 4087 entries are 49044 bits,
    // which need 12 sectors of 4096 bits.
    const uint64_t bits = static_cast<uint64_t>(getEntryWidth()) * clusters;
    return static_cast<int>(divideUp(bits, 8 * static_cast<uint64_t>(sector_size)));
}

int CDiskParam::calc_fat_length() const
{
    // A starting value that ignores the system area; fitLayout corrects it.
    return fatLengthFor(total_sect / static_cast<unsigned long>(sec_per_cluster));
}

int CDiskParam::calc_fat32_reserved() const
{
    // Makes the reserved sectors and both FATs together a multiple of 8192, so the data area
    // starts aligned. With a fat_length of 2046 the result is 8192 - 4092 = 4100. With 4095 only 2
    // would be left, so it becomes 8194 and the sum 16384.
    int reserved = kFat32Alignment - (2 * fat_length) % kFat32Alignment;
    if (reserved < kFat32MinReserved)
        reserved += kFat32Alignment;
    return reserved;
}

int CDiskParam::get_MBR_space(unsigned sys) const
{
    const unsigned unit = static_cast<unsigned>(get_boundary_unit());
    if (unit == 0) {
        sayVerbose("%s : Unsupported SD Card.\n", kGetMbrSpace);
        return 0;
    }
    // Chooses the partition start so that it and the system area together end on a boundary, with
    // at least one full unit before the partition. For a unit of 64 and a sys of 97, space is 31
    // and the result 95, and 95 + 97 = 192 is three units.
    const unsigned space = unit - sys % unit;
    return static_cast<int>(space == unit ? space : space + unit);
}

// Derives sys from the present fat_length and, for FAT12 and FAT16, the partition start from sys.
// It must run again whenever fat_length changes.
int CDiskParam::placeSystemArea(unsigned& sys)
{
    if (fat_type == FAT32) {
        reserved_sectors = calc_fat32_reserved();
        sys = static_cast<unsigned>(reserved_sectors + 2 * fat_length);
        return 0;
    }
    sys = static_cast<unsigned>(reserved_sectors + 2 * fat_length + getRootDirSectors());
    hidden_sectors = get_MBR_space(sys);
    return hidden_sectors == 0 ? kInvalid : 0;
}

// Room for one cluster at least also keeps the cluster count from wrapping.
bool CDiskParam::fitsOneCluster(unsigned sys) const
{
    const uint64_t needed = static_cast<uint64_t>(hidden_sectors) + sys + static_cast<uint64_t>(sec_per_cluster);
    return total_sect >= needed;
}

unsigned long CDiskParam::clusterCount(unsigned sys) const
{
    // Call only after fitsOneCluster has held for the same sys, as the subtraction is unsigned.
    return (total_sect - static_cast<unsigned long>(hidden_sectors) - sys) /
           static_cast<unsigned long>(sec_per_cluster);
}

// Works from the present fat_type, sec_per_cluster and fat_length, so these must be set and the
// cluster size must not be 0.
int CDiskParam::set_format_parameter(unsigned& sys) { return reportLayout(fitLayout(sys)); }

int CDiskParam::reportLayout(int result) const
{
    if (result == kTooSmall) {
        sayVerbose("%s : Unsupported Device Size.\n", kSetFormatParameter);
        return kInvalid;
    }
    if (result == kNoAgreement) {
        say("%s : Unexpected Error.\n", kSetFormatParameter);
        return kInvalid;
    }
    return result;
}

// The layout for the present FAT type and cluster size, silent: 0, or kInvalid,
// kTooSmall or kNoAgreement for reportLayout.
int CDiskParam::fitLayout(unsigned& sys)
{
    if (fat_type == FAT32) {
        root_entries = 0;
        hidden_sectors = kFat32Start;
    } else {
        root_entries = kRootEntries;
        reserved_sectors = 1;
    }
    // Repeats until the FAT length used to place the system area is the one its cluster count asks
    // for. On 8 GiB (16777216 sectors, 64 per cluster) the estimate is 2048; that leaves 261888
    // clusters, which need 2046, and the second pass confirms 2046.
    int previous = -1;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        if (int result = placeSystemArea(sys); result < 0)
            return result;
        if (!fitsOneCluster(sys))
            return kTooSmall;
        // The first two FAT entries are reserved and belong to no cluster, hence the 2.
        const int next = fatLengthFor(clusterCount(sys) + 2);
        if (next == fat_length)
            return 0;
        if (next == previous) {
            // Two lengths that call for each other: the larger one covers the
            // clusters that are left beside it.
            fat_length = std::max(next, fat_length);
            // The larger FAT moves the system area, so its place and the room for a cluster are
            // worked out again.
            if (int result = placeSystemArea(sys); result < 0)
                return result;
            return fitsOneCluster(sys) ? 0 : kTooSmall;
        }
        previous = fat_length;
        fat_length = next;
    }
    return kNoAgreement;
}

int CDiskParam::partitionType(unsigned sys) const
{
    // What remains after the partition start and the system area decides the type. A 128 MiB card
    // has 262144 - 95 - 97 = 261952 data sectors and gets 0x06; an 8 GiB card has 16760832 and
    // gets 0x0C.
    const uint64_t data = total_sect - static_cast<unsigned long>(hidden_sectors) - sys;
    if (fat_type == FAT32) {
        for (const auto& row : kFat32PartitionTypes)
            if (data <= row.dataUpTo)
                return row.type;
    }
    for (const auto& row : kFat16PartitionTypes)
        if (data <= row.dataUpTo)
            return row.type;
    return 0;
}

}  // namespace sd
