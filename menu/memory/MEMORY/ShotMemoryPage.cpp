// The "Shot Memory" page: the select groups, the register, the path and
// MEM PVW of the shot memory, over the shot register list.
#include "MemoryInternal.h"
#include "QvtkPage.h"
#include "memory_records.h"

namespace {

using namespace memory;

// Builds the page with its menus and pad state, and takes in each shot memory report.
// onShotMemory() passes a report to the menus, then the pad, then the register list.
// ShotMemoryPage is defined here, so the pad code reaches its state through shotPage() and
// padOf().
constexpr const char* kShotHuePaths[] = {"Short", "Long", "CW", "CCW", ""};

class MenuRegi : public RegisterMenu<QvifShotMemory> {};
class MenuMempvw : public MemPvwMenu<QvifShotMemory> {};

using ShotFields = ListField<QvifShotMemory>;
constexpr ShotFields kShotPathLists[] = {
    {"Effect", kCutDissolve, 1, QvifShotMemory::kPathEffect, &QvifShotMemory::pathEffect},
    {"PinP Bus", kCutDissolve, 1, QvifShotMemory::kPathPinPBus, &QvifShotMemory::pathPinPBus},
    {"Hue Path", kShotHuePaths, 0, QvifShotMemory::kHuePath, &QvifShotMemory::huePath},
};

class MenuPath : public ListsMenu<QvifShotMemory, 3> {
public:
    // The list count in the base class has to match the number of entries in kShotPathLists.
    MenuPath() : ListsMenu("Path", kShotPathLists) {}
};

}  // namespace

namespace memory {

struct ShotMemoryPage {
    ShotMemoryPage() { addAll(page, store, recall, xpt, regi, path, memPvw); }

    QvtkPage page{"Shot Memory"};
    MenuShot store{"Store\nSelect", kShotStoreSelect};
    MenuShot recall{"Recall\nSelect", kShotRecallSelect};
    MenuShot xpt{"XPT\nDisable", kShotXptDisable};
    MenuRegi regi;
    MenuPath path;
    MenuMempvw memPvw;
    PadState pad;
};

ShotMemoryPage& shotPage() {
    static ShotMemoryPage page;
    return page;
}

PadState& padOf(ShotMemoryPage& page) { return page.pad; }
QvtkPage& pageOf(ShotMemoryPage& page) { return page.page; }

// The pad returns to its default state, which drops the mode, the selected key and any recall in
// progress.
void resetPage(ShotMemoryPage& page) {
    page.pad = PadState{};
    shotList().reset();
}

void attachPage(ShotMemoryPage& page) {
    page.page.set(shotList());
    page.page.set(shotDialog());
}

}  // namespace memory

void MEMORY::onShotMemory(const QvifShotMemory& r) {
    using namespace memory;
    ShotMemoryPage& page = shotPage();
    showRegisterMenus(page, r);

    PadState& pad = page.pad;
    const bool statusChanged = pad.takeStatus(r.status);
    // These fields are copied before the reply is handled, because nextRecallState() reads
    // padMemPvwMode to choose between the PGM and MEM PVW states.
    pad.padMemPvwMode = r.memPvwMode;
    pad.padToggle = r.padToggle;
    pad.padPage = checkedPadPage(r.padPage);
    bool replied = false;
    // Only a report with the result bit set answers a command. Others just refresh the data.
    if (r.command.mask & CommandBlock::kResult) {
        processShotReply(r);
        replied = true;
    }
    // The lamps come after the reply, which may have changed padState.
    if (statusChanged || replied) updateShotPadLeds(pad);
    shotList().refill(r.padPage);
}
