// A card image file standing in for the card's block device. It answers the
// size and geometry ioctls from settable values, parses the MBR in the image
// when it is attached and on every partition-table reread, and exposes the
// first partition, under the kernel's partition name of the image path, as a
// view into the image. Any call can be made to fail on purpose.
#pragma once

#include "sd_card_io.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sd {

enum class CardCall { Open, Geometry, SectorSize, Size, MaxSectors, Reread, Read, Write, Seek, Fsync };

class CImageCard final : public CCardIo {
public:
    static constexpr int kForever = -1;

    struct WriteRecord {
        uint64_t offset;  // bytes from the start of the image
        size_t length;
    };
    struct OpenRecord {
        std::string name;
        int flags;
    };

    explicit CImageCard(std::string imagePath);
    ~CImageCard() override;
    CImageCard(const CImageCard&) = delete;
    CImageCard& operator=(const CImageCard&) = delete;

    void setGeometry(uint8_t heads, uint8_t sectors, uint16_t cylinders);
    void setSectorSize(int size) { sectorSize_ = size; }
    void setMaxSectors(unsigned short sectors) { maxSectors_ = sectors; }
    void setMountTable(std::string path) { mountTable_ = std::move(path); }
    // Makes the call fail with `error`, after `skip` calls that succeed, for
    // `times` calls (kForever for all that follow).
    void failCall(CardCall call, int error, int skip = 0, int times = 1);
    // Like a full disk under the image: after `bytes` more bytes a write is
    // cut short, and the next fails with ENOSPC.
    void setRoomLeft(uint64_t bytes) { roomLeft_ = bytes; }

    const std::string& imagePath() const { return path_; }
    std::string partitionPath() const { return partition_name(path_.c_str()); }
    bool partitionVisible() const { return partitionSectors_ != 0; }
    uint64_t partitionStart() const { return partitionStart_; }
    uint64_t partitionSectors() const { return partitionSectors_; }
    const std::vector<WriteRecord>& writes() const { return writes_; }
    const std::vector<OpenRecord>& opens() const { return opens_; }
    int rereads() const { return rereads_; }
    int syncs() const { return syncs_; }
    size_t openHandles() const { return handles_.size(); }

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
    const char* mountTable() const override { return mountTable_.c_str(); }

private:
    struct Handle {
        uint64_t base;    // bytes
        uint64_t length;  // bytes
        uint64_t position;
        bool writable;
    };
    struct Fault {
        CardCall call;
        int error;
        int skip;
        int times;
    };

    bool injected(CardCall call);
    Handle* find(int fd);
    void parsePartitionTable();
    uint64_t imageBytes() const;

    std::string path_;
    std::string mountTable_ = "/etc/mtab";
    uint8_t heads_ = 255;
    uint8_t sectors_ = 63;
    uint16_t cylinders_ = 0;
    int sectorSize_ = 512;
    unsigned short maxSectors_ = 256;
    std::optional<uint64_t> roomLeft_;
    uint64_t partitionStart_ = 0;
    uint64_t partitionSectors_ = 0;
    std::map<int, Handle> handles_;
    std::vector<Fault> faults_;
    std::vector<WriteRecord> writes_;
    std::vector<OpenRecord> opens_;
    int rereads_ = 0;
    int syncs_ = 0;
    bool dirty_ = false;  // written since the last flush of the image
};

}  // namespace sd
