// System-wide page ids: the one-byte id the engine knows for each pair of
// app index and the app's own (local) page id, and the routing of page and
// key events back to the owning app.
#pragma once

#include <array>
#include <cstdint>

struct QvifEvent;
struct QvifKeyEvent;

struct GlobalIdEntry {
    int16_t appIndex = -1;  // -1: free
    int16_t localId = -1;
};

inline constexpr int kGlobalIds = 256;
inline constexpr int kNoGlobalId = -1;

using GlobalIdTable = std::array<GlobalIdEntry, kGlobalIds>;

// The process-wide table; index = system-wide id. Entries are claimed once
// and never freed.
GlobalIdTable& globalIdTable();

// The system-wide id of the pair, claiming the first free entry from the
// pair's start index on first use; kNoGlobalId when all 256 entries belong
// to other pairs.
int toGlobalId(int appIndex, int localId);

// The pair stored at a system-wide id (app index -1 when never allocated).
GlobalIdEntry fromGlobalId(uint8_t id);

// Hand a page or key event to the app that owns its page, with the local
// page id in place of the system-wide one.
void routeEvent(const QvifEvent& event);
void routeKeyEvent(const QvifKeyEvent& event);
