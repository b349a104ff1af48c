/*
 * Implements the card interface on the real system calls and block device ioctls, whose results
 * and errno pass through to the caller. isBlockDevice differs: a failed fstat counts as 0, not as
 * an error. The two free functions stand apart from the class, and write_all works through
 * CCardIo, so it serves any implementation of the interface.
 */
#include "sd_card_io.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace sd {

std::string partition_name(const char* device)
{
    std::string name(device);
    // The cast matters because isdigit is undefined for negative values, which a plain char above
    // 0x7f can have.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        return name + "p1";
    return name + "1";
}

int write_all(CCardIo& io, int fd, const void* buffer, size_t length)
{
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < length) {
        // Resumes where the last write stopped: if 600 of 1000 bytes were taken, the next call
        // gets the remaining 400. A length of 0 succeeds without a call.
        const ssize_t n = io.write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 does not set errno, so an older value would otherwise reach the
        // caller.
        if (n == 0)
            errno = ENOSPC;
        return -1;
    }
    return 0;
}

int CBlockDevice::open(const char* name, int flags) { return ::open(name, flags); }

int CBlockDevice::close(int fd) { return ::close(fd); }

int CBlockDevice::isBlockDevice(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return 0;
    return S_ISBLK(status.st_mode) ? 1 : 0;
}

int CBlockDevice::getGeometry(int fd, hd_geometry* geometry) { return ::ioctl(fd, HDIO_GETGEO, geometry); }

int CBlockDevice::getSectorSize(int fd, int* size) { return ::ioctl(fd, BLKSSZGET, size); }

int CBlockDevice::getSize(int fd, unsigned long* sectors) { return ::ioctl(fd, BLKGETSIZE, sectors); }

int CBlockDevice::getMaxSectors(int fd, unsigned short* sectors) { return ::ioctl(fd, BLKSECTGET, sectors); }

int CBlockDevice::rereadPartitions(int fd) { return ::ioctl(fd, BLKRRPART, nullptr); }

ssize_t CBlockDevice::read(int fd, void* buffer, size_t length) { return ::read(fd, buffer, length); }

ssize_t CBlockDevice::write(int fd, const void* buffer, size_t length) { return ::write(fd, buffer, length); }

off_t CBlockDevice::seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }

int CBlockDevice::fsync(int fd) { return ::fsync(fd); }

void CBlockDevice::syncAll() { ::sync(); }

void CBlockDevice::settle(unsigned seconds) { ::sleep(seconds); }

const char* CBlockDevice::mountTable() const { return "/etc/mtab"; }

}  // namespace sd
