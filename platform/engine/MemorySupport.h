// What the engine stand-in does for the shot and event memories: the
// registers behind the status tables, the event timeline, the recall and
// EDIT states its replies carry, the pad lamps menuapp sets, and the console
// commands that drive them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Engine.h"
#include "memory_tables.h"

namespace qvengine {

class MemoryBank {
public:
    static constexpr int kPadKeys = 19;  // keys 0-9 and 11-18

    struct Registers {
        MemoryStatusRow rows[kMemoryStatusRows];
        // The register the last delete emptied, for the undo.
        std::optional<std::pair<size_t, MemoryStatusRow>> deleted;
    };

    Registers shot;
    Registers event;
    TimelineEntry timeline[kTimelineEntries];
    std::array<int, kPadKeys> lamps{};
    // The next event report's timeline table goes out empty: the memory
    // service then cannot read the timeline (memory timeline fail).
    bool timelineUnreadable = false;
};

// A command of the shot or event memory answered with `result`, before its
// report leaves: on success the engine carries it out in `stored` and adds
// the bits of what it changed to `masks`.
void memoryCommandAnswered(Engine& engine, uint16_t kind, std::span<uint8_t> stored, std::vector<uint32_t>& masks,
                           int16_t result);

// The tables that go ahead of a report of the record: nothing for other kinds.
std::vector<Message> memoryTables(Engine& engine, uint16_t kind);

// "memory ...", "lamps" and "expect-lamp" at the console: nothing when the
// words are no such command, else the empty string on success or why not.
std::optional<std::string> memoryCommand(Engine& engine, std::span<const std::string> words, std::ostream& out);

extern const char* const kMemoryHelp;

}  // namespace qvengine
