// Tables that the memory service fills for the register lists and the
// event timeline; byte layouts shared with the service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// One register of the shot or event register list.
struct MemoryStatusRow {
    static constexpr size_t kNameSize = 17;
    static constexpr uint8_t kUsed = 1;  // any other value: an empty row

    uint8_t used = 0;
    char name[kNameSize] = {};
    uint8_t events = 0;
    uint8_t select[4] = {};  // BKGD, KEY, PinP1, PinP2: 1 "On"
    uint8_t xpt[4] = {};     // BKGD, KEY, PinP1, PinP2: 1 "ENBL"
};
static_assert(sizeof(MemoryStatusRow) == 27);
static_assert(std::has_unique_object_representations_v<MemoryStatusRow>);
static_assert(offsetof(MemoryStatusRow, name) == 1 && offsetof(MemoryStatusRow, events) == 18 &&
              offsetof(MemoryStatusRow, select) == 19 && offsetof(MemoryStatusRow, xpt) == 23);

inline constexpr size_t kMemoryStatusRows = 100;
static_assert(sizeof(MemoryStatusRow[kMemoryStatusRows]) == 2700);

// One event of the event memory's timeline, in play order.
struct TimelineEntry {
    static constexpr uint8_t kMarker = 1;  // drawn as two ticks; other kinds as a triangle

    uint8_t used = 0;  // 0 ends the list
    uint8_t kind = 0;
    uint8_t pause = 0;
    uint8_t clip = 0;
    uint32_t duration = 0;  // frames
};
static_assert(sizeof(TimelineEntry) == 8);
static_assert(std::has_unique_object_representations_v<TimelineEntry>);
static_assert(offsetof(TimelineEntry, kind) == 1 && offsetof(TimelineEntry, pause) == 2 &&
              offsetof(TimelineEntry, clip) == 3 && offsetof(TimelineEntry, duration) == 4);

inline constexpr size_t kTimelineEntries = 64;
static_assert(sizeof(TimelineEntry[kTimelineEntries]) == 512);

// Frames from the start of the event memory to the start of event k.
constexpr uint64_t eventStartTime(std::span<const TimelineEntry> timeline, size_t k) {
    uint64_t start = 0;
    for (size_t i = 0; i < k && i < timeline.size(); ++i) start += timeline[i].duration;
    return start;
}
