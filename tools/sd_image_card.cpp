/*
 * Plays a partitioned block device on top of a regular image file. open hands out real descriptors
 * and keeps a Handle for each; the whole card and its partition differ only in the handle's base
 * and length, and read, write and seek use the handle's position instead of the file's own. The
 * partition comes from the image's MBR, parsed at construction and again by rereadPartitions, so a
 * newly written table has no effect until then. Queued faults make chosen calls fail, and opens
 * and successful writes are logged for the caller.
 */
#include "sd_image_card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace sd {

namespace {

constexpr uint64_t kSector = 512;  // BLKGETSIZE and the MBR count in 512-byte units
constexpr size_t kFirstEntry = 446;
// The type, start and count offsets are relative to the entry, so the start sector is read from
// byte 446 + 8 = 454.
constexpr size_t kEntryType = 4;
constexpr size_t kEntryStart = 8;
constexpr size_t kEntryCount = 12;
constexpr size_t kSignature = 510;

// Each byte is widened before the shift: promoted to a signed int, a top byte of 0x80 or more
// would not fit after shifting by 24.
uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int fail(int error)
{
    errno = error;
    return -1;
}

bool isRegularFile(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Parsing here makes the partition of an already formatted image available to the first open.
CImageCard::CImageCard(std::string imagePath) : path_(std::move(imagePath)) { parsePartitionTable(); }

// Closes the descriptors the caller left open.
CImageCard::~CImageCard()
{
    for (const auto& entry : handles_)
        ::close(entry.first);
}

void CImageCard::setGeometry(uint8_t heads, uint8_t sectors, uint16_t cylinders)
{
    heads_ = heads;
    sectors_ = sectors;
    cylinders_ = cylinders;
}

void CImageCard::failCall(CardCall call, int error, int skip, int times)
{
    faults_.push_back({call, error, skip, times});
}

// Takes the first queued fault for this call that is ready, sets errno and returns true. A fault
// first lets skip calls pass, then fails times calls; a negative times never runs out. With skip 2
// and times 1 the third call fails and the fourth goes through. A fault that is still skipping
// does not hide a later one in the list, which can fire on the same call.
bool CImageCard::injected(CardCall call)
{
    for (auto& fault : faults_) {
        if (fault.call != call || fault.times == 0)
            continue;
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.times > 0)
            --fault.times;
        errno = fault.error;
        return true;
    }
    return false;
}

CImageCard::Handle* CImageCard::find(int fd)
{
    auto entry = handles_.find(fd);
    return entry == handles_.end() ? nullptr : &entry->second;
}

uint64_t CImageCard::imageBytes() const
{
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

// Forgets the old partition first, so each early return below leaves the card without one.
void CImageCard::parsePartitionTable()
{
    partitionStart_ = 0;
    partitionSectors_ = 0;
    // Never blocking on a FIFO or a device: only a regular file is an image.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    if (!isRegularFile(fd)) {
        ::close(fd);
        return;
    }
    uint8_t mbr[kSector] = {};
    ssize_t got = ::pread(fd, mbr, sizeof mbr, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof mbr) || mbr[kSignature] != 0x55 || mbr[kSignature + 1] != 0xAA)
        return;
    const uint8_t* entry = mbr + kFirstEntry;
    // Both values are 32-bit on disk but added in 64 bits, so a huge start plus count cannot wrap
    // and pass the check against the image size.
    uint64_t start = le32(entry + kEntryStart);
    uint64_t count = le32(entry + kEntryCount);
    uint64_t disk = imageBytes() / kSector;
    if (entry[kEntryType] == 0 || count == 0 || start == 0 || start + count > disk)
        return;
    partitionStart_ = start;
    partitionSectors_ = count;
}

int CImageCard::open(const char* name, int flags)
{
    // Logged before the fault check, so failed attempts appear in the list too.
    opens_.push_back({name, flags});
    if (injected(CardCall::Open))
        return -1;
    Handle handle{0, 0, 0, (flags & O_ACCMODE) != O_RDONLY};
    if (path_ == name) {
        handle.length = imageBytes();
    } else if (partitionVisible() && partitionPath() == name) {
        // A partition that starts at sector 2048 gets base 1048576, and position 0 of its handle
        // is that byte of the image.
        handle.base = partitionStart_ * kSector;
        handle.length = partitionSectors_ * kSector;
    } else {
        return fail(ENOENT);
    }
    // Only the access mode is taken from the caller's flags; others, such as O_EXCL, do not reach
    // the image file.
    int fd = ::open(path_.c_str(), (handle.writable ? O_RDWR : O_RDONLY) | O_NONBLOCK);
    if (fd < 0)
        return -1;
    handles_[fd] = handle;
    return fd;
}

int CImageCard::close(int fd)
{
    if (!find(fd))
        return fail(EBADF);
    handles_.erase(fd);
    return ::close(fd);
}

// What stands in for a block device here is a regular file.
int CImageCard::isBlockDevice(int fd) { return find(fd) && isRegularFile(fd) ? 1 : 0; }

int CImageCard::getGeometry(int fd, hd_geometry* geometry)
{
    Handle* handle = find(fd);
    if (!handle)
        return fail(EBADF);
    if (injected(CardCall::Geometry))
        return -1;
    geometry->heads = heads_;
    geometry->sectors = sectors_;
    geometry->cylinders = cylinders_;
    // As with HDIO_GETGEO, start is where the opened device begins on the card: 0 for the whole
    // card, the first sector for the partition.
    const uint64_t start = handle->base / kSector;
    if (start > ULONG_MAX)
        return fail(EFBIG);
    geometry->start = static_cast<unsigned long>(start);
    return 0;
}

int CImageCard::getSectorSize(int fd, int* size)
{
    if (!find(fd))
        return fail(EBADF);
    if (injected(CardCall::SectorSize))
        return -1;
    *size = sectorSize_;
    return 0;
}

int CImageCard::getSize(int fd, unsigned long* sectors)
{
    Handle* handle = find(fd);
    if (!handle)
        return fail(EBADF);
    if (injected(CardCall::Size))
        return -1;
    // The kernel's answer where an unsigned long cannot hold the size.
    const uint64_t count = handle->length / kSector;
    // Can only be true where unsigned long has 32 bits, for images of 2^32 sectors (2 TiB) or
    // more.
    if (count > ULONG_MAX)
        return fail(EFBIG);
    *sectors = static_cast<unsigned long>(count);
    return 0;
}

int CImageCard::getMaxSectors(int fd, unsigned short* sectors)
{
    if (!find(fd))
        return fail(EBADF);
    if (injected(CardCall::MaxSectors))
        return -1;
    *sectors = maxSectors_;
    return 0;
}

// A non-zero base identifies a partition handle, because parsePartitionTable rejects a start of 0.
// The handle passed in counts too, so a reread through the partition itself is refused with EBUSY.
int CImageCard::rereadPartitions(int fd)
{
    Handle* handle = find(fd);
    if (!handle)
        return fail(EBADF);
    if (injected(CardCall::Reread))
        return -1;
    // The kernel refuses while a partition is open.
    for (const auto& entry : handles_)
        if (entry.second.base != 0)
            return fail(EBUSY);
    parsePartitionTable();
    ++rereads_;
    return 0;
}

ssize_t CImageCard::read(int fd, void* buffer, size_t length)
{
    Handle* handle = find(fd);
    if (!handle)
        return fail(EBADF);
    if (injected(CardCall::Read))
        return -1;
    if (handle->position >= handle->length)
        return 0;
    // Cuts the read at the end of the handle's range, so a partition handle never returns bytes
    // from beyond the partition.
    size_t count = static_cast<size_t>(std::min<uint64_t>(length, handle->length - handle->position));
    ssize_t done = ::pread(fd, buffer, count, static_cast<off_t>(handle->base + handle->position));
    if (done > 0)
        handle->position += static_cast<uint64_t>(done);
    return done;
}

ssize_t CImageCard::write(int fd, const void* buffer, size_t length)
{
    Handle* handle = find(fd);
    if (!handle || !handle->writable)
        return fail(EBADF);
    if (injected(CardCall::Write))
        return -1;
    if (handle->position >= handle->length)
        return fail(ENOSPC);
    // The cut at the handle's end keeps writes inside the partition and keeps the image from
    // growing.
    size_t count = static_cast<size_t>(std::min<uint64_t>(length, handle->length - handle->position));
    // The optional room is a byte budget shared by all handles. With 700 left, a write of 1024
    // takes 700 and the next one fails with ENOSPC, as on a card that fills up midway.
    if (roomLeft_) {
        if (*roomLeft_ == 0)
            return fail(ENOSPC);
        count = static_cast<size_t>(std::min<uint64_t>(count, *roomLeft_));
    }
    uint64_t offset = handle->base + handle->position;
    ssize_t done = ::pwrite(fd, buffer, count, static_cast<off_t>(offset));
    if (done > 0) {
        // Records the offset from the start of the card, even for a partition handle, and the
        // bytes really written, not those requested.
        writes_.push_back({offset, static_cast<size_t>(done)});
        if (roomLeft_)
            *roomLeft_ -= static_cast<uint64_t>(done);
        dirty_ = true;
        handle->position += static_cast<uint64_t>(done);
    }
    return done;
}

off_t CImageCard::seek(int fd, off_t offset, int whence)
{
    Handle* handle = find(fd);
    if (!handle)
        return fail(EBADF);
    if (injected(CardCall::Seek))
        return -1;
    int64_t origin = 0;
    if (whence == SEEK_CUR)
        origin = static_cast<int64_t>(handle->position);
    else if (whence == SEEK_END)
        origin = static_cast<int64_t>(handle->length);
    else if (whence != SEEK_SET)
        return fail(EINVAL);
    // A target past the end is accepted, as lseek does; a read there returns 0 and a write fails
    // with ENOSPC. SEEK_END counts from the end of the partition on a partition handle.
    int64_t target = origin + offset;
    if (target < 0)
        return fail(EINVAL);
    handle->position = static_cast<uint64_t>(target);
    return static_cast<off_t>(target);
}

int CImageCard::fsync(int fd)
{
    if (!find(fd))
        return fail(EBADF);
    if (injected(CardCall::Fsync))
        return -1;
    // The card's contents are the file's data; its times are not part of it.
    const int result = ::fdatasync(fd);
    // One flag serves all handles, since they refer to the same file and flushing one descriptor
    // flushes its data.
    if (result == 0)
        dirty_ = false;
    return result;
}

void CImageCard::syncAll()
{
    // Counts the call even when there is nothing to flush.
    ++syncs_;
    if (!dirty_)
        return;
    for (const auto& entry : handles_)
        ::fdatasync(entry.first);
    dirty_ = false;
}

// An image file needs no time to settle, so the pause is left out.
void CImageCard::settle(unsigned) {}

}  // namespace sd
