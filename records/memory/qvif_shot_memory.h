// Shot memory record: the register menus, the numeric pad and the store,
// recall and crosspoint-disable selections of the 100 shot registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_blocks.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Keeps the shot memory's state in the same pattern as the event memory: a first group of plain
// values, three selections and a command block, each led by a mask word. The members sit at other
// offsets and bits than their event namesakes, so the two records share helpers but no constants.
// Struct, field table and mask table describe one layout and are checked against each other at
// build time. setShotMemoryDefaults replaces the whole record, and setCommand touches only its
// command block.
struct QvifShotMemory {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::ShotMemory);
    static constexpr size_t kRegisters = 100;
    static constexpr size_t kNameSize = 17;

    // Bits follow the member order without a gap. The same name has another value in the event
    // memory: kRegPage is bit 0 here and bit 9 there.
    enum Bit : uint32_t {
        kRegPage = 1u << 0,
        kRegNo = 1u << 1,
        kRegName = 1u << 2,
        kCopyTo = 1u << 3,
        kPathEffect = 1u << 4,
        kPathPinPBus = 1u << 5,
        kHuePath = 1u << 6,
        kMemPvwMode = 1u << 7,
        kPadPage = 1u << 8,
        kPadIndex = 1u << 9,
        kStatus = 1u << 10,
        kPadToggle = 1u << 11,
    };
    // Bits 0 to 11, or 0xfff; it has to grow with any field added to the first group.
    static constexpr uint32_t kAllBits = (1u << 12) - 1;

    uint32_t mask = 0;
    uint8_t regPage = 0;
    uint8_t regNo = 0;
    char regName[kNameSize] = {};
    uint8_t copyTo = 0;
    uint8_t pathEffect = 0;
    uint8_t pathPinPBus = 0;
    uint8_t huePath = 0;
    uint8_t memPvwMode = 0;
    uint8_t padPage = 0;
    uint8_t padIndex = 0;
    // All 100 bytes hang on the one bit kStatus. They run from 0x1e to 0x81, which puts padToggle
    // at 0x82.
    uint8_t status[kRegisters] = {};
    uint8_t padToggle = 0;
    // Brings storeSelect, which starts with a mask word, to 0x84, a multiple of four.
    uint8_t pad0 = 0;
    MemorySelect storeSelect;
    MemorySelect recallSelect;
    MemorySelect xptDisable;
    CommandBlock command;

    constexpr void setCommand(const CommandBlock& source) { mergeCommandBlock(command, source); }
};

// Commands of the shot memory's command block.
enum ShotMemoryCommand : uint16_t {
    // 0 is a real command here, so a zero command number does not mean "none"; the block's mask
    // has to tell whether a command is present.
    kShotCopy = 0,
    kShotRename = 1,
    kShotStore = 2,
    kShotRecallPgm = 3,
    kShotRecallMemPvw = 4,
    kShotNextStep = 5,
    kShotEndRecall = 6,
    kShotDelete = 7,
    kShotUndoDelete = 8,
};

// The first group's mask, then those of the three selections, eight bytes apart, and the command
// block's at 0x9c.
inline constexpr uint16_t kQvifShotMemoryMasks[] = {0x00, 0x84, 0x8c, 0x94, 0x9c};
inline constexpr qvif::Field kQvifShotMemoryFields[] = {
    QVIF_FIELD(QvifShotMemory, regPage, 0x04, 0x00, 0),
    QVIF_FIELD(QvifShotMemory, regNo, 0x05, 0x00, 1),
    QVIF_FIELD(QvifShotMemory, regName, 0x06, 0x00, 2),
    QVIF_FIELD(QvifShotMemory, copyTo, 0x17, 0x00, 3),
    QVIF_FIELD(QvifShotMemory, pathEffect, 0x18, 0x00, 4),
    QVIF_FIELD(QvifShotMemory, pathPinPBus, 0x19, 0x00, 5),
    QVIF_FIELD(QvifShotMemory, huePath, 0x1a, 0x00, 6),
    QVIF_FIELD(QvifShotMemory, memPvwMode, 0x1b, 0x00, 7),
    QVIF_FIELD(QvifShotMemory, padPage, 0x1c, 0x00, 8),
    QVIF_FIELD(QvifShotMemory, padIndex, 0x1d, 0x00, 9),
    QVIF_REPORTED(QvifShotMemory, status, 0x1e, 0x00, 10),
    QVIF_FIELD(QvifShotMemory, padToggle, 0x82, 0x00, 11),
    QVIF_EACH(QvifShotMemory, storeSelect.flag, 0x88, 0x84, 0),
    QVIF_EACH(QvifShotMemory, recallSelect.flag, 0x90, 0x8c, 0),
    QVIF_EACH(QvifShotMemory, xptDisable.flag, 0x98, 0x94, 0),
    QVIF_COMMAND_FIELDS(QvifShotMemory, command, 0x9c),
};
// The command block starts at 0x9c = 156 and takes the last 12 bytes.
static_assert(sizeof(QvifShotMemory) == 168);
static_assert(std::has_unique_object_representations_v<QvifShotMemory>);
static_assert(offsetof(QvifShotMemory, pad0) == 0x83 && offsetof(QvifShotMemory, storeSelect) == 0x84 &&
              offsetof(QvifShotMemory, recallSelect) == 0x8c && offsetof(QvifShotMemory, xptDisable) == 0x94 &&
              offsetof(QvifShotMemory, command) == 0x9c);
static_assert(qvif::checkLayout(sizeof(QvifShotMemory), kQvifShotMemoryMasks, kQvifShotMemoryFields));

// The values the shot menus show before the first report; never sent.
constexpr void setShotMemoryDefaults(QvifShotMemory& r) {
    r = QvifShotMemory{};
    r.mask = QvifShotMemory::kAllBits;
    setRegisterDefaults(r);
    // Written after the shared defaults so that it has the last word; the event memory starts with
    // 2 instead.
    r.huePath = 0;
}
QVIF_RECORD_INFO(QvifShotMemory, kQvifShotMemoryMasks, kQvifShotMemoryFields, -1, 1, setShotMemoryDefaults);
