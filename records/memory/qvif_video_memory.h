// Video memory record: recording and playback settings of the two stills
// and two clips, their times, in and out points and commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_blocks.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// The operator's lists number the memories in select order; the per-memory
// blocks of the record are in memory order.
enum VideoMemorySelect : uint8_t { kSelectStill1 = 0, kSelectStill2 = 1, kSelectClip1 = 2, kSelectClip2 = 3, kSelectAll = 4 };
enum VideoMemoryIndex : uint8_t { kMemoryClip1 = 0, kMemoryClip2 = 1, kMemoryStill1 = 2, kMemoryStill2 = 3 };
inline constexpr int kVideoMemories = 4;
inline constexpr int kVideoClips = 2;

// The two orders swap halves, so one mapping serves both ways. A value that
// names no single memory ("All", or anything a peer sends) gives -1.
constexpr int memoryIndexOfSelect(int select) {
    if (select < 0 || select >= kVideoMemories) return -1;
    return select < 2 ? select + 2 : select - 2;
}
constexpr int selectOfMemoryIndex(int index) { return memoryIndexOfSelect(index); }

// Play settings of one clip; also the sub-record that setClipSettings merges.
struct VideoClipSettings {
    enum Bit : uint32_t { kMode = 1u << 0, kReverse = 1u << 1, kVariable = 1u << 2, kFreeze = 1u << 3 };
    static constexpr uint32_t kAllBits = 0xf;

    uint32_t mask = 0;
    uint8_t mode = 0;
    uint8_t reverse = 0;
    uint8_t variable = 0;
    uint8_t freeze = 0;
};
static_assert(sizeof(VideoClipSettings) == 8);

// Times of one memory, reported by the engine.
struct VideoMemoryTime {
    static constexpr uint32_t kAllBits = 0x7;

    uint32_t mask = 0;
    int16_t totalTime = 0;    // frames
    int16_t currentTime = 0;  // frames
    uint8_t key = 0;          // the memory holds key data
    uint8_t pad[3] = {};
};
static_assert(sizeof(VideoMemoryTime) == 12);

// In and out points of one clip (frame numbers from 1; 0 = not set),
// reported by the engine.
struct VideoClipRange {
    static constexpr uint32_t kAllBits = 0x3;

    uint32_t mask = 0;
    int16_t inPoint = 0;
    int16_t outPoint = 0;
};
static_assert(sizeof(VideoClipRange) == 8);

struct QvifVideoMemory {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::VideoMemory);
    static constexpr uint32_t kAllBits = 0x3fff;

    enum Bit : uint32_t {
        kSelect = 1u << 0,
        kPreview = 1u << 1,
        kVideoSource = 1u << 2,
        kKeyEnable = 1u << 3,
        kReview = 1u << 4,
        kLoop = 1u << 5,
        kQuality = 1u << 6,
        kRecordLimit = 1u << 7,
        kTransSync = 1u << 8,  // Clip1's; Clip2's is the next bit
        kMemoryMode = 1u << 10,
        kMemorySelect = 1u << 11,
    };

    uint32_t mask = 0;
    uint8_t select = 0;  // select order
    uint8_t preview = 0;
    uint8_t videoSource = 0;
    uint8_t keyEnable = 0;
    uint8_t review = 0;
    uint8_t loop = 0;
    uint8_t quality = 0;
    uint8_t pad0 = 0;
    int16_t recordLimit = 0;  // frames
    uint8_t transSync[kVideoClips] = {};
    uint8_t memoryMode = 0;
    uint8_t memorySelect = 0;  // select order, or kSelectAll
    uint8_t reserved[2] = {};  // the engine's; the menus neither read nor send them
    VideoClipSettings clip[kVideoClips];
    VideoMemoryTime time[kVideoMemories];  // memory order
    VideoClipRange range[kVideoClips];
    CommandBlock command[kVideoMemories];  // memory order
    int16_t clipLength[kVideoClips] = {};  // frames; outside every mask
};

// Commands of a memory's command block.
enum VideoMemoryCommand : uint16_t {
    kVmemRecord = 1,
    kVmemPlay = 2,
    kVmemStop = 3,
    kVmemPadKey2 = 4,
    kVmemPadKey1 = 5,
    kVmemLead = 6,
    kVmemLast = 7,
    kVmemSave = 8,
    kVmemPadKey9 = 10,
    kVmemPadKey6 = 11,
    kVmemPadKey11 = 12,
};

#define QVIF_VMEM_CLIP(c)                                                                        \
    QVIF_FIELD(QvifVideoMemory, clip[c].mode, 0x18 + 8 * (c), 0x14 + 8 * (c), 0),                \
        QVIF_FIELD(QvifVideoMemory, clip[c].reverse, 0x19 + 8 * (c), 0x14 + 8 * (c), 1),         \
        QVIF_FIELD(QvifVideoMemory, clip[c].variable, 0x1a + 8 * (c), 0x14 + 8 * (c), 2),        \
        QVIF_FIELD(QvifVideoMemory, clip[c].freeze, 0x1b + 8 * (c), 0x14 + 8 * (c), 3)
#define QVIF_VMEM_TIME(m)                                                                        \
    QVIF_REPORTED(QvifVideoMemory, time[m].totalTime, 0x28 + 12 * (m), 0x24 + 12 * (m), 0),      \
        QVIF_REPORTED(QvifVideoMemory, time[m].currentTime, 0x2a + 12 * (m), 0x24 + 12 * (m), 1), \
        QVIF_REPORTED(QvifVideoMemory, time[m].key, 0x2c + 12 * (m), 0x24 + 12 * (m), 2)
#define QVIF_VMEM_RANGE(c)                                                                       \
    QVIF_REPORTED(QvifVideoMemory, range[c].inPoint, 0x58 + 8 * (c), 0x54 + 8 * (c), 0),         \
        QVIF_REPORTED(QvifVideoMemory, range[c].outPoint, 0x5a + 8 * (c), 0x54 + 8 * (c), 1)

inline constexpr uint16_t kQvifVideoMemoryMasks[] = {0x00, 0x14, 0x1c, 0x24, 0x30, 0x3c, 0x48,
                                                     0x54, 0x5c, 0x64, 0x70, 0x7c, 0x88};
inline constexpr qvif::Field kQvifVideoMemoryFields[] = {
    QVIF_FIELD(QvifVideoMemory, select, 0x04, 0x00, 0),
    QVIF_FIELD(QvifVideoMemory, preview, 0x05, 0x00, 1),
    QVIF_FIELD(QvifVideoMemory, videoSource, 0x06, 0x00, 2),
    QVIF_FIELD(QvifVideoMemory, keyEnable, 0x07, 0x00, 3),
    QVIF_FIELD(QvifVideoMemory, review, 0x08, 0x00, 4),
    QVIF_FIELD(QvifVideoMemory, loop, 0x09, 0x00, 5),
    QVIF_FIELD(QvifVideoMemory, quality, 0x0a, 0x00, 6),
    QVIF_FIELD(QvifVideoMemory, recordLimit, 0x0c, 0x00, 7),
    QVIF_EACH(QvifVideoMemory, transSync, 0x0e, 0x00, 8),
    QVIF_FIELD(QvifVideoMemory, memoryMode, 0x10, 0x00, 10),
    QVIF_FIELD(QvifVideoMemory, memorySelect, 0x11, 0x00, 11),
    QVIF_EACH(QvifVideoMemory, reserved, 0x12, 0x00, 12),
    QVIF_VMEM_CLIP(0),
    QVIF_VMEM_CLIP(1),
    QVIF_VMEM_TIME(0),
    QVIF_VMEM_TIME(1),
    QVIF_VMEM_TIME(2),
    QVIF_VMEM_TIME(3),
    QVIF_VMEM_RANGE(0),
    QVIF_VMEM_RANGE(1),
    QVIF_COMMAND_FIELDS(QvifVideoMemory, command[0], 0x64),
    QVIF_COMMAND_FIELDS(QvifVideoMemory, command[1], 0x70),
    QVIF_COMMAND_FIELDS(QvifVideoMemory, command[2], 0x7c),
    QVIF_COMMAND_FIELDS(QvifVideoMemory, command[3], 0x88),
};
#undef QVIF_VMEM_CLIP
#undef QVIF_VMEM_TIME
#undef QVIF_VMEM_RANGE
static_assert(sizeof(QvifVideoMemory) == 152);
static_assert(std::has_unique_object_representations_v<QvifVideoMemory>);
static_assert(offsetof(QvifVideoMemory, pad0) == 0x0b && offsetof(QvifVideoMemory, clip) == 0x14 &&
              offsetof(QvifVideoMemory, time) == 0x24 && offsetof(QvifVideoMemory, range) == 0x54 &&
              offsetof(QvifVideoMemory, command) == 0x64 && offsetof(QvifVideoMemory, clipLength) == 0x94);
static_assert(qvif::checkLayout(sizeof(QvifVideoMemory), kQvifVideoMemoryMasks, kQvifVideoMemoryFields));

// The values the video memory menus show before the first report.
constexpr void setVideoMemoryDefaults(QvifVideoMemory& r) {
    constexpr int16_t kRecordLimitStandard = 600;
    r = QvifVideoMemory{};
    r.mask = QvifVideoMemory::kAllBits;
    r.videoSource = 1;
    r.keyEnable = 1;
    r.review = 1;
    r.recordLimit = kRecordLimitStandard;
    r.memorySelect = kSelectAll;
    for (VideoClipSettings& c : r.clip) {
        c.mask = VideoClipSettings::kAllBits;
        c.mode = 1;
    }
    for (VideoMemoryTime& t : r.time) {
        t.mask = VideoMemoryTime::kAllBits;
        t.totalTime = 1;
        t.currentTime = 1;
    }
    for (VideoClipRange& c : r.range) c.mask = VideoClipRange::kAllBits;
    for (CommandBlock& c : r.command) c.mask = kCommandBlockBits;
    for (int16_t& length : r.clipLength) length = 1;
}
QVIF_RECORD_INFO(QvifVideoMemory, kQvifVideoMemoryMasks, kQvifVideoMemoryFields, -1, 1, setVideoMemoryDefaults);

// A request starts with every mask word 0; the fields' bytes carry no
// meaning then.
constexpr void resetVideoMemoryRequest(QvifVideoMemory& r) {
    r.mask = 0;
    for (VideoClipSettings& c : r.clip) c.mask = 0;
    for (VideoMemoryTime& t : r.time) t.mask = 0;
    for (VideoClipRange& c : r.range) c.mask = 0;
    for (CommandBlock& c : r.command) c.mask = 0;
}

// Copies the flagged settings into clip `clip`'s block; a clip past the
// second changes nothing.
constexpr void setClipSettings(QvifVideoMemory& r, unsigned clip, const VideoClipSettings& source) {
    if (clip >= kVideoClips) return;
    VideoClipSettings& block = r.clip[clip];
    if (source.mask & VideoClipSettings::kMode) block.mode = source.mode;
    if (source.mask & VideoClipSettings::kReverse) block.reverse = source.reverse;
    if (source.mask & VideoClipSettings::kVariable) block.variable = source.variable;
    if (source.mask & VideoClipSettings::kFreeze) block.freeze = source.freeze;
    block.mask |= source.mask & VideoClipSettings::kAllBits;
}

// Merges a command source into the block of memory `memory` (memory order);
// a memory past the fourth changes nothing.
constexpr void setMemoryCommand(QvifVideoMemory& r, unsigned memory, const CommandBlock& source) {
    if (memory >= kVideoMemories) return;
    mergeCommandBlock(r.command[memory], source);
}
