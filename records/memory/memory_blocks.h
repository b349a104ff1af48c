// Blocks that several memory records share: the select groups of the shot
// and event memories, and the merge of a command source into a record's
// command block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "qvif_values.h"

// Store, recall and crosspoint-disable selections: flag k travels with bit k
// of the group's own mask.
struct MemorySelect {
    enum Flag : uint8_t { kBkgd = 0, kKey = 1, kPinP1 = 2, kPinP2 = 3 };
    static constexpr size_t kFlags = 4;
    static constexpr uint32_t kAllFlags = (1u << kFlags) - 1;

    uint32_t mask = 0;
    uint8_t flag[kFlags] = {};
};
static_assert(sizeof(MemorySelect) == 8);
static_assert(offsetof(MemorySelect, flag) == 4);

// Store and recall select everything, no crosspoint is disabled.
constexpr void setMemorySelectDefaults(MemorySelect& store, MemorySelect& recall, MemorySelect& xpt) {
    for (MemorySelect* group : {&store, &recall, &xpt}) {
        group->mask = MemorySelect::kAllFlags;
        for (uint8_t& flag : group->flag) flag = group == &xpt ? 0 : 1;
    }
}

inline constexpr uint32_t kCommandBlockBits = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState;

// Copies the members of `source` whose mask bit is set into `block` and sets
// the same bits in block's mask; the other members of block stay.
constexpr void mergeCommandBlock(CommandBlock& block, const CommandBlock& source) {
    if (source.mask & CommandBlock::kCommand) block.command = source.command;
    if (source.mask & CommandBlock::kResult) block.result = source.result;
    if (source.mask & CommandBlock::kState) block.state = source.state;
    block.mask |= source.mask & kCommandBlockBits;
}

// The defaults the shot and event memories share: register 1 of page 1,
// copies to register 1, dissolves, MEM PVW mode "PGM", the selections above,
// every bit of the command block.
template <class Memory>
constexpr void setRegisterDefaults(Memory& r) {
    r.regPage = 1;
    r.regNo = 1;
    r.copyTo = 1;
    r.pathEffect = 1;
    r.pathPinPBus = 1;
    r.memPvwMode = 1;
    setMemorySelectDefaults(r.storeSelect, r.recallSelect, r.xptDisable);
    r.command.mask = kCommandBlockBits;
}

// What the engine answers in the command block of the shot and event memory records.
enum MemoryResult : int16_t { kMemoryDone = 0, kMemoryProgress = 1, kMemoryBusy = -1 };
enum MemoryState : uint16_t {
    kMemoryIdle = 0,
    kMemoryRecallFirst = 1,  // states 1..3: a recall runs
    kMemoryRecallLast = 3,
    kMemoryEditing = 4,
};
constexpr bool isRecallRunning(uint16_t state) { return state >= kMemoryRecallFirst && state <= kMemoryRecallLast; }

// A command source with only the command bit: what the menus send.
constexpr CommandBlock commandOnly(uint16_t command) {
    CommandBlock block;
    block.mask = CommandBlock::kCommand;
    block.command = command;
    return block;
}
