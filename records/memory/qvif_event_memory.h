// Event memory record: the register menus, the numeric pad, the event
// durations, EDIT mode and the selections of the 100 event registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_blocks.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Holds the event memory's state at fixed byte offsets, split into groups that each start with a
// mask word whose bits say which values of the group count. The first mask covers the plain
// members up to eventIndex, while the three selections and the command block carry masks of their
// own. The field table restates the offset, mask and bit of each value, and the static assertions
// check struct and tables during the build, so a layout change has to be made in both.
// setEventMemoryDefaults fills a whole record for display, whereas setCommand merges a single
// command into an existing one.
struct QvifEventMemory {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::EventMemory);
    static constexpr size_t kRegisters = 100;
    static constexpr size_t kNameSize = 17;

    enum Bit : uint32_t {
        kPause = 1u << 0,
        kClip = 1u << 1,
        kGpiOut = 1u << 2,
        kEventDuration = 1u << 3,
        kTotalDuration = 1u << 4,
        kTimelineView = 1u << 5,
        kPlayMode = 1u << 6,
        // Bits 7 and 8 have no name but are taken: the field table gives them to reserved[0] and
        // reserved[1], so the named bits go on at 9.
        kRegPage = 1u << 9,
        kRegNo = 1u << 10,
        kRegName = 1u << 11,
        kCopyTo = 1u << 12,
        kPathEffect = 1u << 13,
        kPathPinPBus = 1u << 14,
        kTransPath = 1u << 15,
        kHuePath = 1u << 16,
        kMemPvwMode = 1u << 17,
        kPadPage = 1u << 18,
        kPadIndex = 1u << 19,
        kStatus = 1u << 20,
        kPadToggle = 1u << 21,
        kBarFromCursor = 1u << 22,
        kCurrentTime = 1u << 23,
        kCurrentEvent = 1u << 24,
        kEditMode = 1u << 25,
        kEventIndex = 1u << 26,
    };
    // Bits 0 to 26, or 0x7ffffff: the 25 named bits plus the two of reserved. A further field in
    // the first group would need bit 27 and a larger constant here.
    static constexpr uint32_t kAllBits = (1u << 27) - 1;

    uint32_t mask = 0;
    uint8_t pause = 0;
    uint8_t clip = 0;
    uint8_t gpiOut = 0;
    uint8_t pad0 = 0;
    uint32_t eventDuration = 0;  // frames
    uint32_t totalDuration = 0;  // frames
    uint8_t timelineView = 0;
    uint8_t playMode = 0;
    uint8_t reserved[2] = {};  // the engine's; the menus neither read nor send them
    uint8_t regPage = 0;
    uint8_t regNo = 0;
    char regName[kNameSize] = {};
    uint8_t copyTo = 0;
    uint8_t pathEffect = 0;
    uint8_t pathPinPBus = 0;
    uint8_t transPath = 0;
    uint8_t huePath = 0;
    uint8_t memPvwMode = 0;
    uint8_t padPage = 0;
    uint8_t padIndex = 0;
    // One byte per register, but the single bit kStatus stands for the whole array, so the 100
    // bytes count together or not at all.
    uint8_t status[kRegisters] = {};
    uint8_t padToggle = 0;
    uint8_t barFromCursor = 0;
    // barFromCursor sits at 0x94 and currentTime needs a multiple of four, so three bytes fill the
    // gap up to 0x98. Without a name they would be compiler padding, and the unique-representation
    // assertion would fail.
    uint8_t pad1[3] = {};
    uint32_t currentTime = 0;  // frames
    uint8_t currentEvent = 0;
    uint8_t editMode = 0;
    uint8_t eventIndex = 0;
    uint8_t pad2 = 0;
    MemorySelect storeSelect;
    MemorySelect recallSelect;
    MemorySelect xptDisable;
    CommandBlock command;

    // Changes the command block only; the other members and the first mask stay as they were.
    constexpr void setCommand(const CommandBlock& source) { mergeCommandBlock(command, source); }
};

// Commands of the event memory's command block; EDIT operations are
// kEventEditFirst..kEventEditLast.
enum EventMemoryCommand : uint16_t {
    // These numbers run one above the shot memory's: copy is 1 here and 0 there, delete 8 and 7.
    // The two enums cannot stand in for each other.
    kEventCopy = 1,
    kEventRename = 2,
    kEventStore = 3,
    kEventRecallPgm = 4,
    kEventRecallMemPvw = 5,
    kEventNextStep = 6,
    kEventEndRecall = 7,
    kEventDelete = 8,
    kEventUndo = 9,
    kEventEnterEdit = 10,
    kEventEditFirst = 11,
    kEventEditLast = 20,
    kEventSetDuration = 21,
    kEventSetTotalDuration = 22,
    kEventLeaveEdit = 23,
};

// Offsets of the five mask words: first group, store, recall, crosspoint disable, command. Each
// selection takes eight bytes, for example a mask at 0xa0 and flags from 0xa4, with the next mask
// at 0xa8.
inline constexpr uint16_t kQvifEventMemoryMasks[] = {0x00, 0xa0, 0xa8, 0xb0, 0xb8};
// A row names a member, its offset, the offset of its mask word and its bit in that word. A
// QVIF_EACH row gives every element its own bit, counting up from the one stated.
inline constexpr qvif::Field kQvifEventMemoryFields[] = {
    QVIF_FIELD(QvifEventMemory, pause, 0x04, 0x00, 0),
    QVIF_FIELD(QvifEventMemory, clip, 0x05, 0x00, 1),
    QVIF_FIELD(QvifEventMemory, gpiOut, 0x06, 0x00, 2),
    QVIF_FIELD(QvifEventMemory, eventDuration, 0x08, 0x00, 3),
    QVIF_FIELD(QvifEventMemory, totalDuration, 0x0c, 0x00, 4),
    QVIF_FIELD(QvifEventMemory, timelineView, 0x10, 0x00, 5),
    QVIF_FIELD(QvifEventMemory, playMode, 0x11, 0x00, 6),
    QVIF_EACH(QvifEventMemory, reserved, 0x12, 0x00, 7),
    QVIF_FIELD(QvifEventMemory, regPage, 0x14, 0x00, 9),
    QVIF_FIELD(QvifEventMemory, regNo, 0x15, 0x00, 10),
    QVIF_FIELD(QvifEventMemory, regName, 0x16, 0x00, 11),
    QVIF_FIELD(QvifEventMemory, copyTo, 0x27, 0x00, 12),
    QVIF_FIELD(QvifEventMemory, pathEffect, 0x28, 0x00, 13),
    QVIF_FIELD(QvifEventMemory, pathPinPBus, 0x29, 0x00, 14),
    QVIF_FIELD(QvifEventMemory, transPath, 0x2a, 0x00, 15),
    QVIF_FIELD(QvifEventMemory, huePath, 0x2b, 0x00, 16),
    QVIF_FIELD(QvifEventMemory, memPvwMode, 0x2c, 0x00, 17),
    QVIF_FIELD(QvifEventMemory, padPage, 0x2d, 0x00, 18),
    QVIF_FIELD(QvifEventMemory, padIndex, 0x2e, 0x00, 19),
    QVIF_REPORTED(QvifEventMemory, status, 0x2f, 0x00, 20),
    QVIF_FIELD(QvifEventMemory, padToggle, 0x93, 0x00, 21),
    QVIF_FIELD(QvifEventMemory, barFromCursor, 0x94, 0x00, 22),
    QVIF_REPORTED(QvifEventMemory, currentTime, 0x98, 0x00, 23),
    QVIF_REPORTED(QvifEventMemory, currentEvent, 0x9c, 0x00, 24),
    QVIF_REPORTED(QvifEventMemory, editMode, 0x9d, 0x00, 25),
    QVIF_FIELD(QvifEventMemory, eventIndex, 0x9e, 0x00, 26),
    QVIF_EACH(QvifEventMemory, storeSelect.flag, 0xa4, 0xa0, 0),
    QVIF_EACH(QvifEventMemory, recallSelect.flag, 0xac, 0xa8, 0),
    QVIF_EACH(QvifEventMemory, xptDisable.flag, 0xb4, 0xb0, 0),
    QVIF_COMMAND_FIELDS(QvifEventMemory, command, 0xb8),
};
static_assert(sizeof(QvifEventMemory) == 196);
static_assert(std::has_unique_object_representations_v<QvifEventMemory>);
// The padding members have no row in the field table, so their places are pinned here.
static_assert(offsetof(QvifEventMemory, pad0) == 0x07 && offsetof(QvifEventMemory, pad1) == 0x95 &&
              offsetof(QvifEventMemory, pad2) == 0x9f && offsetof(QvifEventMemory, storeSelect) == 0xa0 &&
              offsetof(QvifEventMemory, recallSelect) == 0xa8 && offsetof(QvifEventMemory, xptDisable) == 0xb0 &&
              offsetof(QvifEventMemory, command) == 0xb8);
static_assert(qvif::checkLayout(sizeof(QvifEventMemory), kQvifEventMemoryMasks, kQvifEventMemoryFields));

// The values the event menus show before the first report; never sent.
constexpr void setEventMemoryDefaults(QvifEventMemory& r) {
    constexpr uint32_t kDefaultDuration = 30;  // frames
    // The reset has to come first, since it would wipe any value set before it.
    r = QvifEventMemory{};
    r.mask = QvifEventMemory::kAllBits;
    r.eventDuration = kDefaultDuration;
    r.totalDuration = kDefaultDuration;
    r.timelineView = 1;
    r.playMode = 0;
    r.reserved[0] = 0;
    r.reserved[1] = 1;
    setRegisterDefaults(r);
    // Set after the shared register defaults, so these two values stand whatever that helper
    // wrote.
    r.transPath = 0;
    r.huePath = 2;
}
QVIF_RECORD_INFO(QvifEventMemory, kQvifEventMemoryMasks, kQvifEventMemoryFields, -1, 1, setEventMemoryDefaults);
