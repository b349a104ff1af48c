// The versions of the system page: the software components and FPGAs of the
// main unit, and the boards in the option slots.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "AppHelpers.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"
#include "qvif_system.h"
#include "table_entry.h"

namespace {

using namespace apphelp;
using namespace sys;

// "%d.%02d.%02d" of major, minor and revision.
struct VersionText {
    // Three bytes give at most 255.255.255, eleven characters and the terminator.
    char text[16];
};
// The fourth byte is not shown; 1, 2, 3 reads as 1.02.03.
VersionText versionText(const uint8_t (&version)[4]) {
    VersionText out{};
    std::snprintf(out.text, sizeof out.text, "%d.%02d.%02d", int{version[0]}, int{version[1]}, int{version[2]});
    return out;
}

constexpr const char* kModuleTypes[] = {"Soft", "FPGA", ""};
constexpr int kFpga = 1;
// The version entries of the software components and of the FPGAs; their
// names are componentNames from entry 0 and from entry 19.
constexpr int kSoftwareEntries[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// The entry numbers run on from the software's 17 without a gap, but the names do not:
// componentNames has an empty end mark at 18, so the name of entry 18 is at 19 and that of entry
// 23 at 24.
constexpr int kFpgaEntries[] = {18, 19, 20, 21, 22, 23};
constexpr size_t kFpgaNames = 19;
// These two hold the names and the entry numbers together: each group of names must end just where
// its entry list ends. Adding a component to one side alone stops the build here.
static_assert(componentNames[std::size(kSoftwareEntries)][0] == '\0');
static_assert(componentNames[kFpgaNames + std::size(kFpgaEntries)][0] == '\0');

class MenuMainVersion : public QvtkSubmenu {
public:
    MenuMainVersion() : QvtkSubmenu("Main\nVersion") {
        set(&systemVersion, &moduleType, &select, &version);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    void offer(int type);

    QvtkLabel systemVersion{"System Version"};
    QvtkListBoxEx moduleType{"Module Type", kModuleTypes};
    QvtkListBoxEx select{"Select", componentNames, kSoftwareEntries};
    QvtkLabel version{"Version"};
};

// Names and entry numbers are changed together, so that a position in the list always leads to the
// entry its name stands for.
void MenuMainVersion::offer(int type) {
    if (type == kFpga)
        select.setItems(componentNames + kFpgaNames, kFpgaEntries);
    else
        select.setItems(componentNames, kSoftwareEntries);
}

// The list must match the kept module type before an item is chosen in it. At the start of the app
// the run state has just been reset, so this brings back the software list and its first item.
void MenuMainVersion::setUp() {
    offer(run().moduleType);
    moduleType.setInitialValue(run().moduleType);
    select.setInitialValue(0);
}

// A new module type moves the entry to the first of its list, 18 for FPGA or 0 for software, since
// the old entry is not in the new list. Choosing the same type again keeps the entry. No version
// is written here; show does that with the report asked for at the end.
void MenuMainVersion::valueChanged(int pos) {
    if (pos == 1) {
        const int type = chosen(moduleType);
        if (type != run().moduleType) {
            offer(type);
            run().versionEntry = type == kFpga ? kFpgaEntries[0] : kSoftwareEntries[0];
            run().moduleType = type;
        }
    } else if (pos == 2) {
        run().versionEntry = select.selectedValue();
    }
    askSystem();
}

void MenuMainVersion::show(const QvifSystem& record) {
    moduleType.setValue(run().moduleType);
    select.selectValue(run().versionEntry);
    systemVersion.setValue(versionText(record.systemVersion).text);
    // Guards the index into the record's version table; an entry outside it shows the version of
    // entry 0.
    const bool inTable = run().versionEntry >= 0 && size_t(run().versionEntry) < QvifSystem::kVersionEntries;
    version.setValue(versionText(record.versions[inTable ? run().versionEntry : 0]).text);
}

constexpr const char* kSlots[] = {"SLOT A", "SLOT B", ""};
// Indexed by the board type in the report, so the order is fixed. Types 5 and 9 carry the same
// name.
constexpr const char* kBoardNames[] = {"None",    "SDI-IN",  "Ana-IN",  "DVI-IN",  "DVID-IN",
                                       "SDI-OUT", "Ana-OUT", "D/A-OUT", "Csit-IN", "SDI-OUT"};
constexpr uint8_t kAnalogOutBoard = 6;

// A type past the table, 10 or more, is shown as "None".
const char* boardName(uint8_t type) { return type < std::size(kBoardNames) ? qvtable::entry(kBoardNames, type) : kBoardNames[0]; }

class MenuOptionVersion : public QvtkSubmenu {
public:
    MenuOptionVersion() : QvtkSubmenu("Option\n  Version") {
        set(&slot, &board, &version);
        setUp();
    }
    void setUp() { slot.setInitialValue(run().slot); }
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    QvtkListBoxEx slot{"Select", kSlots};
    QvtkLabel board{"Board"};
    QvtkLabel version{"Version"};
};

void MenuOptionVersion::valueChanged(int pos) {
    if (pos == 0) run().slot = chosen(slot);
    askSystem();
}

void MenuOptionVersion::show(const QvifSystem& record) {
    // Brings the kept slot down to 0 or 1 before it indexes the two arrays of the record.
    const int shown = run().slot == 1 ? 1 : 0;
    slot.setValue(shown);
    const uint8_t type = record.slotBoardType[shown];
    board.setValue(boardName(type));
    // The analogue output board reports no version.
    version.setValue(type == kAnalogOutBoard ? "---" : versionText(record.slotVersion[shown]).text);
}

struct Versions {
    MenuMainVersion mainVersion;
    MenuOptionVersion optionVersion;
};

Versions& menus() { return partMenus<Versions>(); }

}  // namespace

void sys::addVersions(QvtkPage& page) {
    addMenus(page, menus().mainVersion, menus().optionVersion);
}

void sys::setUpVersions() {
    menus().mainVersion.setUp();
    menus().optionVersion.setUp();
    // The setUp methods fill the lists only. Showing the factory record gives the version and
    // board labels a text before the first report.
    showVersions(factorySettings());
}

void sys::showVersions(const QvifSystem& record) {
    menus().mainVersion.show(record);
    menus().optionVersion.show(record);
}
