/*
 * Maps pairs of app index and local page id to one-byte ids in a hash table with linear probing,
 * and routes events by the reverse lookup. toGlobalId claims the entries that route later reads,
 * so a page must have its id before its events can reach the app.
 */
#include "PageIds.h"

#include "AppRegister.h"
#include "qvif_events.h"

namespace {

constexpr GlobalIdTable emptyTable() {
    GlobalIdTable table{};
    for (GlobalIdEntry& e : table) e = GlobalIdEntry{};
    return table;
}

// Constant-initialised to all free, so the first use needs no set-up even
// from a static initialiser.
constinit GlobalIdTable table = emptyTable();

constexpr int kPagesPerApp = 4;
constexpr int kIdsPerPage = 4;

// Local id l of app a starts at (4l + 16a) mod 256.
int startIndex(int16_t appIndex, int16_t localId) {
    const unsigned local = static_cast<uint8_t>(localId);
    const unsigned app = static_cast<unsigned>(appIndex);
    // App 3, local id 2 gives (2 + 4 * 3) * 4 = 56.
    return static_cast<int>(((local + kPagesPerApp * app) * kIdsPerPage) % kGlobalIds);
}

template <class Event>
void route(const Event& event) {
    const GlobalIdEntry owner = fromGlobalId(event.pageId);
    AppRegister* app = AppRegister::at(owner.appIndex);
    if (!app) return;
    RecordHandler<Event> handler = app->handler<Event>();
    if (!handler) return;
    // The incoming event is const, so the local page id goes into a copy.
    Event local = event;
    local.pageId = static_cast<uint8_t>(owner.localId);
    AppRegister::current = owner.appIndex;
    handler(local);
}

}  // namespace

GlobalIdTable& globalIdTable() { return table; }

int toGlobalId(int appIndex, int localId) {
    if (appIndex < 0 || appIndex >= AppRegister::kMaxApps) return kNoGlobalId;
    const GlobalIdEntry pair{static_cast<int16_t>(appIndex), static_cast<int16_t>(localId)};
    int index = startIndex(pair.appIndex, pair.localId);
    for (int probes = 0; probes < kGlobalIds; ++probes, index = (index + 1) % kGlobalIds) {
        GlobalIdEntry& e = table[index];
        if (e.appIndex == pair.appIndex && e.localId == pair.localId) return index;
        // Entries are never freed, so a pair already stored is found before the first free entry
        // on its probe path. Reaching a free one proves the pair is new.
        if (e.appIndex != -1) continue;
        e = pair;
        return index;
    }
    return kNoGlobalId;
}

GlobalIdEntry fromGlobalId(uint8_t id) { return table[id]; }

void routeEvent(const QvifEvent& event) { route(event); }
void routeKeyEvent(const QvifKeyEvent& event) { route(event); }
