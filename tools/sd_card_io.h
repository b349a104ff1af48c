// The card as the formatter sees it: the handful of system calls and block
// device ioctls it needs, behind one interface so that the same sequence runs
// on a real card and on an image file.
#pragma once

#include <linux/hdreg.h>
#include <sys/types.h>

#include <string>

namespace sd {

// Card offsets are bytes from the card's start: a card of 2 GiB or more needs
// them in 64 bits, also on the 32-bit board (built with _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "card offsets need a 64-bit off_t");

// Every member answers as the system call it stands for: -1 with errno set on
// failure.
class CCardIo {
public:
    virtual ~CCardIo() = default;

    virtual int open(const char* name, int flags) = 0;
    virtual int close(int fd) = 0;
    // 1 for a block device, 0 for anything else.
    virtual int isBlockDevice(int fd) = 0;

    virtual int getGeometry(int fd, hd_geometry* geometry) = 0;  // HDIO_GETGEO
    virtual int getSectorSize(int fd, int* size) = 0;             // BLKSSZGET
    virtual int getSize(int fd, unsigned long* sectors) = 0;      // BLKGETSIZE
    virtual int getMaxSectors(int fd, unsigned short* sectors) = 0;  // BLKSECTGET
    virtual int rereadPartitions(int fd) = 0;                     // BLKRRPART

    virtual ssize_t read(int fd, void* buffer, size_t length) = 0;
    virtual ssize_t write(int fd, const void* buffer, size_t length) = 0;
    virtual off_t seek(int fd, off_t offset, int whence) = 0;
    virtual int fsync(int fd) = 0;
    virtual void syncAll() = 0;
    // The pause that lets the card settle before the partition table is
    // reread.
    virtual void settle(unsigned seconds) = 0;

    virtual const char* mountTable() const = 0;
};

// Writes all `length` bytes, going on after a short write: 0, or -1 with
// errno set (ENOSPC when a write takes nothing without saying why).
int write_all(CCardIo& io, int fd, const void* buffer, size_t length);

// The kernel's name for the first partition of a whole-disk device: "p1"
// after a name that ends in a digit (mmcblk0p1), "1" otherwise (sdb1).
std::string partition_name(const char* device);

// The real block device, used by the shipped program.
class CBlockDevice final : public CCardIo {
public:
    int open(const char* name, int flags) override;
    int close(int fd) override;
    int isBlockDevice(int fd) override;
    int getGeometry(int fd, hd_geometry* geometry) override;
    int getSectorSize(int fd, int* size) override;
    int getSize(int fd, unsigned long* sectors) override;
    int getMaxSectors(int fd, unsigned short* sectors) override;
    int rereadPartitions(int fd) override;
    ssize_t read(int fd, void* buffer, size_t length) override;
    ssize_t write(int fd, const void* buffer, size_t length) override;
    off_t seek(int fd, off_t offset, int whence) override;
    int fsync(int fd) override;
    void syncAll() override;
    void settle(unsigned seconds) override;
    const char* mountTable() const override;
};

}  // namespace sd
