// The configuration app: the page "Config" with the operation settings,
// panel lighting, waveform and vector displays, user-button and GPI port
// assignments, the COM port, the system-menu lock and the key signal
// coupling.
//
// Each change sends one field; the widgets follow only the engine's reports.
// The assignment menus take their items from the engine's function lists
// (the built-in lists until those arrive).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvifConnection.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_gpi_in.h"
#include "qvif_gpi_out.h"
#include "qvif_key.h"
#include "qvif_key_memory.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// The handlers are static and the class holds no data of its own; what they read and write is the
// one configPage and statusDraw at file level.
class CONFIG : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onConfig(const QvifConfig& record);
    static void onGpiIn(const QvifGpiIn& record);
    static void onGpiOut(const QvifGpiOut& record);
    static void onKeyMemory(const QvifKeyMemory& record);
    static void onUserButtonFunctionList(const QvifUserButtonFunctionList& list);
    static void onGpiInFunctionList(const QvifGpiInFunctionList& list);
    static void onGpiOutFunctionList(const QvifGpiOutFunctionList& list);
    static void onEvent(const QvifEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 13;
constexpr int kConfigMenuId = 20;
// Given to registerPage and compared with the page id in onEvent, so both must go on using this
// constant.
constexpr int kConfigPage = 0;

// QvifConfig mask bits, block by block.
enum : int {
    // The names count up from 0, which puts kIlluminationAdjustBit at 11. Numbering restarts at
    // 14, leaving 12 and 13 unused here, and ends with kSystemMenuLockBit at 18. A name inserted
    // in the middle would shift the bits after it.
    kBusModeBit = 0, kKeyLinkBit, kTimeUnitBit, kDelegationBit, kFtbSourceBit, kClnSourceBit, kLatencyBkgdBit,
    kLatencyKeyBit, kLcdBacklightBit, kLcdAdjustBit, kIlluminationBit, kIlluminationAdjustBit,
    kWfmStyleBit = 14, kWfmModeBit, kVectorBarTargetBit, kComPortModeBit, kSystemMenuLockBit
};
// These count in keystoneMask, a mask apart from the main one, which is why they start at 0 again.
enum : int { kKeystoneBit = 0, kKeystoneInputBit, kKeystoneChannelBit, kKeystonePositionBit, kKeystoneSizeBit,
             kKeystoneRotationBit };
// The input ports take bits 0 to 7 of the same mask, one for each port, so the two settings follow
// at 8 and 9.
enum : int { kGpiInAuxSelectBit = 8, kGpiInEnableBit = 9 };
// Nineteen output ports fill bits 0 to 18; the settings come right after them.
enum : int { kGpiOutAuxTallySelectBit = 19, kGpiOutEnableBit = 20 };

constexpr int kKeystonePositionLimit = 5000;
// Held as a whole number with two decimals: 12000 reads as 120.00, and the rotation limit below as
// 360.00.
constexpr int kKeystoneSizeMax = 12000;
constexpr int kKeystoneRotationLimit = 36000;
constexpr int kTwoDecimals = 2;

constexpr const char* kBusModes[] = {"A/B", "PGM-A/PST-B", "PGM-B/PST-A", ""};
constexpr const char* kKeyLinks[] = {"Off", "DSK", "PinP1", "PinP2", "PinP1/2", ""};
constexpr const char* kTimeUnits[] = {"Sec", "Frame", ""};
constexpr const char* kFtbSources[] = {"Still1", "Still2", "Clip1", "Clip2", "CBGD1", "CBGD2", "White", "Black", ""};
constexpr const char* kClnSources[] = {"Key", "DSK", ""};
constexpr const char* kLatencies[] = {"1F Fix", "Minimum", ""};
// Runs parallel to kLatencies and reverses it: "1F Fix" at position 0 stands for 1, "Minimum" at
// position 1 for 0. Items and values must change together.
constexpr int kLatencyValues[] = {1, 0};
constexpr const char* kLcdLights[] = {"On", "Off", "60", "120", "180", ""};
// "On" stands for 1 and "Off" for 0, against their order in the list; "60", "120" and "180" are 2,
// 3 and 4.
constexpr int kLcdLightValues[] = {1, 0, 2, 3, 4};
constexpr const char* kAdjusts[] = {"80%", "90%", "100%", "110%", "120%", "130%", "140%", "150%", ""};
// The record carries the percentage itself, so "100%" is 100 and not its position 2.
constexpr int kAdjustValues[] = {80, 90, 100, 110, 120, 130, 140, 150};
constexpr const char* kWfmStyles[] = {"Parade", "Overlay", ""};
constexpr const char* kWfmModes[] = {"YPbPr", "RGB", "Y", ""};
constexpr const char* kBarTargets[] = {"75%", "100%", ""};
constexpr const char* kAuxBuses[] = {"AUX1", "AUX2", "AUX3", "AUX4", ""};
constexpr int kAuxBusValues[] = {kGpiAux1, kGpiAux2, kGpiAux3, kGpiAux4};
constexpr const char* kComPortModes[] = {"1", "2", "3", ""};
constexpr const char* kCouplings[] = {"Independent", "Source to Fill", "Fill to Source", ""};
// Must equal the number of captions in kCouplings, as MenuKeyMemory::show uses it to reject values
// the list cannot show.
constexpr int kCouplingCount = 3;
constexpr const char* kKeystoneInputs[] = {"IN1", "IN3", "IN5", "IN7", ""};
constexpr const char* kKeystoneChannels[] = {"L", "R", ""};

// Initial values of the page, as record values.
constexpr int kInitialBusMode = 1;   // "PGM-A/PST-B"
// FTB Source has no value table, so this is the position in kFtbSources, counted from 0.
constexpr int kInitialFtbSource = 7;  // "Black"
constexpr int kMinimumLatency = 0;
constexpr int kLightOn = 1;
constexpr int kFullBrightness = 100;
constexpr int kBarTarget100 = 1;

void askConfig() { askAgain<QvifConfig>(); }


// One element of a port or button array under its own bit.
template <class Record, size_t N>
void sendElement(uint32_t Record::* mask, uint8_t (Record::*array)[N], int element, uint8_t value) {
    // An element outside the array has neither a bit nor a slot, so nothing is written and the
    // record is asked for instead.
    if (element < 0 || size_t(element) >= N) return askAgain<Record>();
    Record r;
    // One bit and one array entry are filled in: element 5 sets bit 5 and entry 5. The mask is
    // what tells the receiver which entry counts, so the two must use the same index.
    r.*mask = bit(element);
    (r.*array)[element] = value;
    send(r);
}

// A list's start: the item that stands for the value.
void initialItem(QvtkListBoxEx& list, int value) {
    // The selection has to come first, since the initial value is the position it leads to. For a
    // latency of 0 the list selects "Minimum" and the initial value becomes 1, its position.
    list.selectValue(value);
    list.setInitialValue(list.intValue());
}

// The index a plain list sends: 0 outside its items.
uint8_t indexOf(const QvtkListBox& list) {
    const int i = list.intValue();
    return static_cast<uint8_t>(i >= 0 && i < list.itemCount() ? i : 0);
}

// ---- settings ----

// One setting of the page: its widget (a list of items, or a check box),
// its bit of the main mask and the field of QvifConfig it sends, and its
// value at start-up, as the record carries it.
class ConfigField {
public:
    // Not explicit on purpose of use: a table row can name &QvifConfig::busMode directly, and the
    // type of the member picks this constructor or the 16-bit one.
    constexpr ConfigField(uint8_t QvifConfig::* field) : byte(field) {}
    constexpr ConfigField(int16_t QvifConfig::* field) : word(field) {}
    // Exactly one of the two pointers is set by the constructors, so testing `byte` is enough to
    // know which to follow.
    int of(const QvifConfig& r) const { return byte ? r.*byte : r.*word; }
    void send(int fieldBit, int value) const {
        // The value is narrowed to the type of the field; a setting with values above 255 needs a
        // 16-bit member, or its upper bits are lost here.
        if (byte) return sendField(&QvifConfig::mask, fieldBit, byte, static_cast<uint8_t>(value));
        sendField(&QvifConfig::mask, fieldBit, word, static_cast<int16_t>(value));
    }

private:
    uint8_t QvifConfig::* byte = nullptr;
    int16_t QvifConfig::* word = nullptr;
};

enum class Widget { List, CheckBox };

struct Setting {
    const char* name;  // nullptr: the menu has no more settings
    Widget widget;
    const char* const* items;  // of a list
    const int* values;         // of a list whose items stand for other values than their index
    // Must belong to the same member as `field`: the bit announces which field of the record is
    // meant, and nothing checks that the two agree.
    int fieldBit;
    ConfigField field;
    // A value of the record, not a position: the brightness lists start from 100, which is their
    // third item.
    int initial;
    // Handed to list boxes only; the constructor of SettingsMenu does not read it for a check box.
    bool confirm;
};

struct SettingsMenuTable {
    const char* caption;
    // Settings must stand together at the front. The loops stop at the first entry without a name,
    // so one placed after kNoSetting would never be built, shown or sent.
    Setting settings[QvtkSubmenu::kPositions];
};

// ConfigField has no default constructor, so some member has to be named; busMode is never read or
// sent through this entry because its name is null.
constexpr Setting kNoSetting{nullptr, Widget::List, nullptr, nullptr, 0, &QvifConfig::busMode, 0, false};

// This menu fills all four positions and has no end entry; the loops stop at the bound in
// isSetting instead.
constexpr SettingsMenuTable kOperate{"Operate", {
    {"Bus Mode", Widget::List, kBusModes, nullptr, kBusModeBit, &QvifConfig::busMode, kInitialBusMode, false},
    {"Key Link", Widget::List, kKeyLinks, nullptr, kKeyLinkBit, &QvifConfig::keyLink, 0, false},
    {"Time Unit", Widget::List, kTimeUnits, nullptr, kTimeUnitBit, &QvifConfig::timeUnit, 0, false},
    {"Delegation", Widget::CheckBox, nullptr, nullptr, kDelegationBit, &QvifConfig::delegation, 1, false},
}};
constexpr SettingsMenuTable kAssign{"Assign", {
    {"FTB Source", Widget::List, kFtbSources, nullptr, kFtbSourceBit, &QvifConfig::ftbSource, kInitialFtbSource,
     false},
    {"CLN", Widget::List, kClnSources, nullptr, kClnSourceBit, &QvifConfig::clnSource, 0, false},
    kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kLatency{"Latency", {
    {"BKGD", Widget::List, kLatencies, kLatencyValues, kLatencyBkgdBit, &QvifConfig::latencyBkgd, kMinimumLatency,
     false},
    {"Key", Widget::List, kLatencies, kLatencyValues, kLatencyKeyBit, &QvifConfig::latencyKey, kMinimumLatency,
     false},
    kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kLcdBl{"LCD BL", {
    {"Light", Widget::List, kLcdLights, kLcdLightValues, kLcdBacklightBit, &QvifConfig::lcdBacklight, kLightOn,
     true},
    {"Adjust", Widget::List, kAdjusts, kAdjustValues, kLcdAdjustBit, &QvifConfig::lcdAdjust, kFullBrightness, false},
    kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kButtonIllumination{"Button\nIllumination", {
    {"Illumination", Widget::CheckBox, nullptr, nullptr, kIlluminationBit, &QvifConfig::illumination, 1, false},
    {"Adjust", Widget::List, kAdjusts, kAdjustValues, kIlluminationAdjustBit, &QvifConfig::illuminationAdjust,
     kFullBrightness, false},
    kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kWfm{"WFM", {
    {"Style", Widget::List, kWfmStyles, nullptr, kWfmStyleBit, &QvifConfig::wfmStyle, 0, false},
    {"Mode", Widget::List, kWfmModes, nullptr, kWfmModeBit, &QvifConfig::wfmMode, 0, false},
    kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kVector{"Vector", {
    {"Bar Target", Widget::List, kBarTargets, nullptr, kVectorBarTargetBit, &QvifConfig::vectorBarTarget,
     kBarTarget100, false},
    kNoSetting, kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kComport{"COM-Port", {
    {"Mode", Widget::List, kComPortModes, nullptr, kComPortModeBit, &QvifConfig::comPortMode, 0, true},
    kNoSetting, kNoSetting, kNoSetting,
}};
constexpr SettingsMenuTable kSystemMenu{"System\n  Menu", {
    {"Lock", Widget::CheckBox, nullptr, nullptr, kSystemMenuLockBit, &QvifConfig::systemMenuLock, 0, false},
    kNoSetting, kNoSetting, kNoSetting,
}};

// A menu of settings, each sent alone under its bit.
class SettingsMenu : public QvtkSubmenu {
public:
    explicit SettingsMenu(const SettingsMenuTable& menu);
    void valueChanged(int pos) override;
    void setInitial();
    void show(const QvifConfig& r);

private:
    // The bounds are tested before the table is read, so a position from an event can be passed in
    // unchecked.
    bool isSetting(int pos) const { return pos >= 0 && pos < kPositions && table.settings[pos].name; }
    const Setting& setting(int pos) const { return table.settings[pos]; }

    // A reference, not a copy: the table must outlive the menu, as the constants at file level do.
    const SettingsMenuTable& table;
    // For each position at most one of the two arrays holds a widget, the kind the table names.
    // They are built in place inside the menu, and set() is given the widget that lives there.
    std::optional<QvtkListBoxEx> lists[kPositions];
    std::optional<QvtkCheckBox> checkBoxes[kPositions];
};

SettingsMenu::SettingsMenu(const SettingsMenuTable& menu) : QvtkSubmenu(menu.caption), table(menu) {
    for (int pos = 0; isSetting(pos); ++pos) {
        const Setting& s = setting(pos);
        if (s.widget == Widget::CheckBox) {
            set(pos, checkBoxes[pos].emplace(s.name));
            continue;
        }
        QvtkListBoxEx& list = lists[pos].emplace(s.name, s.items, s.values);
        list.setConfirm(s.confirm);
        set(pos, list);
    }
}

void SettingsMenu::valueChanged(int pos) {
    // A change at a position without a setting has no bit to send, so the configuration is asked
    // for again.
    if (!isSetting(pos)) return askConfig();
    const Setting& s = setting(pos);
    // The table decides which optional to open, just as it decided in the constructor which to
    // fill, so the one opened here holds a widget. A list gives the value behind the item:
    // "Minimum" at position 1 gives 0.
    const int value = s.widget == Widget::List ? lists[pos]->selectedValue() : checkBoxes[pos]->intValue();
    s.field.send(s.fieldBit, value);
}

void SettingsMenu::setInitial() {
    for (int pos = 0; isSetting(pos); ++pos) {
        if (setting(pos).widget == Widget::List)
            initialItem(*lists[pos], setting(pos).initial);
        else
            checkBoxes[pos]->setInitialValue(setting(pos).initial);
    }
}

void SettingsMenu::show(const QvifConfig& r) {
    for (int pos = 0; isSetting(pos); ++pos) {
        // Reads through the same table row that valueChanged sends with, so a new row is both sent
        // and shown without further code.
        const int value = setting(pos).field.of(r);
        if (setting(pos).widget == Widget::List)
            lists[pos]->selectValue(value);
        else
            checkBoxes[pos]->setValue(value);
    }
}

// ---- assignments from the function lists ----

// The item table of an assignment menu: the functions of a list in the
// order the operator is offered them, entry 0 ("no function") last, closed
// by an empty string. All boxes of the menu share it.
class FunctionItems {
public:
    // Ids 1 to kEntries - 1 and then id 0 make at most kEntries items. The names and pointers have
    // one place more for the closing empty string; the ids need none.
    static constexpr int kMaxItems = int(FunctionList::kEntries);

    void fill(const FunctionList& list);
    const char* const* items() const { return pointers; }
    const int* values() const { return ids; }

private:
    void add(const FunctionEntry& entry, int id);

    char names[kMaxItems + 1][FunctionEntry::kNameSize] = {};
    const char* pointers[kMaxItems + 1] = {};
    int ids[kMaxItems] = {};
    int count = 0;
};

void FunctionItems::add(const FunctionEntry& entry, int id) {
    char* name = names[count];
    // A name may fill its field without a closing zero, so the search is bounded. kShownName must
    // stay below kNameSize, or the zero written after the copy would not fit.
    const size_t length = strnlen(entry.name, FunctionEntry::kShownName);
    if (length == 0) {
        // An empty name would be taken for the end of the table and hide the functions after it,
        // so a single blank stands in.
        name[0] = ' ';
        name[1] = '\0';
    } else {
        std::memcpy(name, entry.name, length);
        name[length] = '\0';
    }
    pointers[count] = name;
    ids[count] = id;
    ++count;
}

void FunctionItems::fill(const FunctionList& list) {
    // Starting over reuses the same storage, so a shorter list simply closes earlier and old names
    // behind the end are not reached.
    count = 0;
    for (int id = 1; id < kMaxItems; ++id) {
        // The first negative state ends the list; later entries are not offered even if their own
        // state is not negative.
        if (list.entries[id].state < 0) break;
        add(list.entries[id], id);
    }
    // Added without a look at its state, so the table has at least this one item. With entries 1
    // to 3 in use and entry 4 negative, the ids become 1, 2, 3, 0 and the closing string is
    // names[4].
    add(list.entries[0], 0);
    names[count][0] = '\0';
    pointers[count] = names[count];
}

// Up to four boxes that assign a function of one list to consecutive
// buttons or ports, starting at `first`.
class FunctionMenu : public QvtkSubmenu {
public:
    static constexpr int kBoxes = kPositions;

    // The defaults are kept as a pointer: the array must outlive the menu and hold an id for each
    // placed box.
    FunctionMenu(const char* caption, int firstElement, int boxCount, const uint8_t* defaultIds)
        : QvtkSubmenu(caption), first(firstElement), placed(boxCount), defaults(defaultIds) {
        // Boxes past the placed count exist as members but are not put on the menu.
        for (int k = 0; k < placedBoxes(); ++k) set(k, boxes[k]);
    }
    // New items; each box keeps the function last reported for it.
    void setFunctionList(const FunctionList& list);
    // Back to the built-in list and the default assignments.
    void setDefaults(const FunctionList& list);
    // Shows a reported assignment of the box at k.
    void show(int k, uint8_t id);
    // Never more than the boxes the menu has, whatever the count it was given.
    int placedBoxes() const { return std::min(placed, kBoxes); }
    // Turns a box into its place in the record's array: box 2 of a menu that starts at 4 is
    // element 6.
    int elementAt(int k) const { return first + k; }

protected:
    bool isPlaced(int k) const { return k >= 0 && k < placedBoxes(); }
    // Does not check k; callers test isPlaced first.
    uint8_t assigned(int k) const { return chosen(boxes[k]); }
    void nameBox(int k, const char* name) { boxes[k].setName(name); }

private:
    void takeItems(const FunctionList& list);

    int first;
    int placed;
    const uint8_t* defaults;
    FunctionItems table;
    QvtkListBoxEx boxes[kBoxes]{{"", kNoItems}, {"", kNoItems}, {"", kNoItems}, {"", kNoItems}};
    // The ids last reported, kept apart from the boxes because new items or an operator's choice
    // move the selection while the reported assignment stays the same.
    uint8_t current[kBoxes] = {};
};

void FunctionMenu::takeItems(const FunctionList& list) {
    table.fill(list);
    for (int k = 0; k < placedBoxes(); ++k) {
        boxes[k].setItems(table.items(), table.values());
        // This also selects the default in the box, so a caller that wants another function shown
        // must select it afterwards.
        initialItem(boxes[k], defaults[k]);
    }
}

void FunctionMenu::setFunctionList(const FunctionList& list) {
    takeItems(list);
    // Needed after takeItems, which leaves the defaults selected; without it a new list would show
    // the default assignments until the next report.
    for (int k = 0; k < placedBoxes(); ++k) boxes[k].selectValue(current[k]);
}

void FunctionMenu::setDefaults(const FunctionList& list) {
    takeItems(list);
    // No further selection is needed, as the defaults are already selected; this makes the
    // remembered ids agree with them.
    for (int k = 0; k < placedBoxes(); ++k) current[k] = defaults[k];
}

void FunctionMenu::show(int k, uint8_t id) {
    if (!isPlaced(k)) return;
    // Remembered even when the present list has no such function, so that a list arriving later
    // can still show it.
    current[k] = id;
    boxes[k].selectValue(id);
}

// Function ids of the user buttons 1 to 8 until the engine reports them.
constexpr uint8_t kDefaultUserButtons[QvifConfig::kUserButtons] = {1, 2, 5, 10, 9, 11, 8, 0};
// All zero: a GPI port starts with function 0, the "no function" entry.
constexpr uint8_t kNoFunction[FunctionMenu::kBoxes] = {};

class MenuUserButton : public FunctionMenu {
public:
    // The index picks both the elements and the defaults: index 1 starts at element 4, takes
    // defaults 4 to 7 and names its boxes User5 to User8.
    MenuUserButton(const char* caption, int index)
        : FunctionMenu(caption, kBoxes * index, kBoxes, kDefaultUserButtons + kBoxes * index) {
        for (int k = 0; k < kBoxes; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "User%d", elementAt(k) + 1);
            nameBox(k, name);
        }
    }
    void valueChanged(int pos) override;
};

void MenuUserButton::valueChanged(int pos) {
    if (!isPlaced(pos)) return askConfig();
    // Position 2 on the second menu is element 6, so User7 is sent alone under bit 6.
    sendElement(&QvifConfig::userButtonMask, &QvifConfig::userButtonFunction, elementAt(pos), assigned(pos));
}

using BoxCaptions = const char* const[FunctionMenu::kBoxes];

class MenuGpiIn : public FunctionMenu {
public:
    // BoxCaptions fixes the array size, so a group with fewer captions than boxes does not compile
    // as a shorter array; its missing names have to be written out.
    MenuGpiIn(const char* caption, BoxCaptions& captions, int group)
        : FunctionMenu(caption, kBoxes * group, kBoxes, kNoFunction) {
        for (int k = 0; k < kBoxes; ++k) nameBox(k, captions[k]);
    }
    void valueChanged(int pos) override;
};

void MenuGpiIn::valueChanged(int pos) {
    if (!isPlaced(pos)) return askAgain<QvifGpiIn>();
    sendElement(&QvifGpiIn::mask, &QvifGpiIn::portFunction, elementAt(pos), assigned(pos));
}

// The last group of the output ports has three.
constexpr int boxesOfGroup(int group) {
    // With 19 ports, group 3 has 19 - 12 = 7 left and takes a full four, while group 4 has 19 - 16
    // = 3 left and takes three. A group past the last would give zero or less.
    return int(QvifGpiOut::kPorts) - FunctionMenu::kBoxes * group < FunctionMenu::kBoxes
               ? int(QvifGpiOut::kPorts) - FunctionMenu::kBoxes * group
               : FunctionMenu::kBoxes;
}

class MenuGpiOut : public FunctionMenu {
public:
    MenuGpiOut(const char* caption, BoxCaptions& captions, int group)
        : FunctionMenu(caption, kBoxes * group, boxesOfGroup(group), kNoFunction) {
        // Runs over the placed boxes, so the filler caption in the last group's row is not used.
        for (int k = 0; k < placedBoxes(); ++k) nameBox(k, captions[k]);
    }
    void valueChanged(int pos) override;
};

void MenuGpiOut::valueChanged(int pos) {
    if (!isPlaced(pos)) return askAgain<QvifGpiOut>();
    sendElement(&QvifGpiOut::mask, &QvifGpiOut::portFunction, elementAt(pos), assigned(pos));
}

// ---- GPI settings, COM port, lock, coupling ----

// The settings of the input or the output ports: whether they are on, and
// the AUX bus they follow.
template <class Record>
struct GpiSettingTable {
    const char* caption;
    const char* enableName;
    int enableBit;
    const char* auxName;
    int auxBit;
    // A member pointer, because the two records name this field differently; `mask` and `enable`
    // have the same name in both and are used directly.
    uint8_t Record::* aux;
};

constexpr GpiSettingTable<QvifGpiIn> kGpiInSet{"GPI-In\n  Setting", "GPI-In Enable", kGpiInEnableBit, "AUX Sel",
                                               kGpiInAuxSelectBit, &QvifGpiIn::auxSelect};
constexpr GpiSettingTable<QvifGpiOut> kGpiOutSet{"GPI-Out\n  Setting", "GPI-Out Enable", kGpiOutEnableBit,
                                                 "AUX Tly Sel", kGpiOutAuxTallySelectBit, &QvifGpiOut::auxTallySelect};

template <class Record>
class MenuGpiSet : public QvtkSubmenu {
public:
    explicit MenuGpiSet(const GpiSettingTable<Record>& setting)
        : QvtkSubmenu(setting.caption), table(setting), enable(setting.enableName), aux(setting.auxName, kAuxBuses,
                                                                                          kAuxBusValues) {
        set(&enable, &aux);
    }
    void valueChanged(int index) override {
        // The cases follow the order in which the constructor passes the widgets to set(): 0 is
        // the check box, 1 the bus.
        switch (index) {
            case 0: return sendField(&Record::mask, table.enableBit, &Record::enable, stateOf(enable));
            case 1: return sendField(&Record::mask, table.auxBit, table.aux, chosen(aux));
            default: return askAgain<Record>();
        }
    }
    void setInitial() {
        enable.setInitialValue(1);
        initialItem(aux, kGpiAux1);
    }
    void show(const Record& r) {
        // The bus is selected by its record value through kAuxBusValues, not by its position in
        // the list.
        aux.selectValue(r.*table.aux);
        enable.setValue(r.enable);
    }

private:
    const GpiSettingTable<Record>& table;
    QvtkCheckBox enable;
    QvtkListBoxEx aux;
};

using MenuGpiInSet = MenuGpiSet<QvifGpiIn>;
using MenuGpiOutSet = MenuGpiSet<QvifGpiOut>;

class MenuKeyMemory : public QvtkSubmenu {
public:
    MenuKeyMemory() : QvtkSubmenu("Key Signal\n Coupling") {
        set(&key, &dsk);
        // Both couplings ask the operator to confirm, as do the LCD light and the COM port mode.
        key.setConfirm(true);
        dsk.setConfirm(true);
    }
    void valueChanged(int index) override;
    void setInitial();
    void show(const QvifKeyMemory& r);

private:
    QvtkListBox key{"Key Fill/Src", kCouplings};
    QvtkListBox dsk{"DSK Fill/Src", kCouplings};
};

// Both bits always: the coupling and whose it is.
void MenuKeyMemory::valueChanged(int index) {
    // kKey and kDsk serve as positions on the menu as well as targets in the record, so the order
    // in set(&key, &dsk) must match them.
    if (index != QvifKeyMemory::kKey && index != QvifKeyMemory::kDsk) {
        askAgain<QvifKeyMemory>();
        return flush();
    }
    QvifKeyMemory r;
    r.mask = QvifKeyMemory::kTarget | QvifKeyMemory::kCoupling;
    r.target = static_cast<uint8_t>(index);
    // The plain list has no value table, so the position itself is the coupling: "Source to Fill"
    // sends 1.
    r.coupling = indexOf(index == QvifKeyMemory::kKey ? key : dsk);
    send(r);
    // Unlike the other change handlers here, this one flushes at once, on both of its paths.
    flush();
}

void MenuKeyMemory::setInitial() {
    key.setInitialValue(0);
    dsk.setInitialValue(0);
}

// A coupling the list does not have shows its first item.
void MenuKeyMemory::show(const QvifKeyMemory& r) {
    // A report speaks of one target, so one list changes and the other keeps what it shows. A
    // target other than kKey is taken as DSK.
    const int position = r.coupling < kCouplingCount ? r.coupling : 0;
    (r.target != QvifKeyMemory::kKey ? dsk : key).setValue(position);
}

// ---- keystone: built with the page, never on it ----

class MenuKeystone : public QvtkSubmenu {
public:
    MenuKeystone() : QvtkSubmenu("Keystone") { set(&keystone, &input, &channel); }
    void valueChanged(int index) override;
    void setInitial(const QvifConfig& r);

private:
    QvtkCheckBox keystone{"Keystone"};
    QvtkListBoxEx input{"Input", kKeystoneInputs};
    QvtkListBoxEx channel{"CH", kKeystoneChannels};
};

void MenuKeystone::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifConfig::keystoneMask, kKeystoneBit, &QvifConfig::keystone, stateOf(keystone));
        case 1:
            return sendField(&QvifConfig::keystoneMask, kKeystoneInputBit, &QvifConfig::keystoneInput, chosen(input));
        case 2:
            return sendField(&QvifConfig::keystoneMask, kKeystoneChannelBit, &QvifConfig::keystoneChannel,
                             chosen(channel));
        default: return askConfig();
    }
}

// The starting values come in as a record, which ConfigPage::setInitial fills from
// setKeystoneDefaults, so this menu has no constants of its own for them.
void MenuKeystone::setInitial(const QvifConfig& r) {
    keystone.setInitialValue(r.keystone);
    initialItem(input, r.keystoneInput);
    initialItem(channel, r.keystoneChannel);
}

// The base menu holds the two position values at 0 and 1; the size is added at 2, which the cases
// in valueChanged rely on.
class MenuKeystonePosition : public QvtkPositionMenu {
public:
    MenuKeystonePosition()
        : QvtkPositionMenu("Keystone\n  Position", -kKeystonePositionLimit, kKeystonePositionLimit,
                           -kKeystonePositionLimit, kKeystonePositionLimit) {
        set(2, size);
    }
    void valueChanged(int index) override;
    void setInitial(const QvifConfig& r);

private:
    QvtkNumberField size{"Size", 0, kKeystoneSizeMax, kTwoDecimals, 1};
};

void MenuKeystonePosition::valueChanged(int index) {
    switch (index) {
        // Either axis sends the whole position under the one position bit.
        case 0:
        case 1:
            return sendField(&QvifConfig::keystoneMask, kKeystonePositionBit, &QvifConfig::keystonePosition,
                             getValue());
        case 2:
            // The field's range is 0 to 12000, so the conversion to 16 bits loses nothing.
            return sendField(&QvifConfig::keystoneMask, kKeystoneSizeBit, &QvifConfig::keystoneSize,
                             uint16_t(size.intValue()));
        default: return askConfig();
    }
}

void MenuKeystonePosition::setInitial(const QvifConfig& r) {
    setInitialValue(r.keystonePosition);
    size.setInitialValue(r.keystoneSize);
}

class MenuKeystoneRotation : public QvtkSubmenu {
public:
    MenuKeystoneRotation() : QvtkSubmenu("Keystone\n  Rotation") { set(&axes[0], &axes[1], &axes[2]); }
    void valueChanged(int index) override;
    void setInitial(const QvifConfig& r);

private:
    QvtkNumberField axes[QvifConfig::kRotationAxes]{
        {"X", -kKeystoneRotationLimit, kKeystoneRotationLimit, kTwoDecimals, 1},
        {"Y", -kKeystoneRotationLimit, kKeystoneRotationLimit, kTwoDecimals, 1},
        {"Z", -kKeystoneRotationLimit, kKeystoneRotationLimit, kTwoDecimals, 1},
    };
};

// The three axes travel together.
void MenuKeystoneRotation::valueChanged(int index) {
    // The negative test has to come first: converted to size_t, -1 would be a huge number, and the
    // comparison alone would depend on that.
    if (index < 0 || size_t(index) >= QvifConfig::kRotationAxes) return askConfig();
    QvifConfig r;
    r.keystoneMask = bit(kKeystoneRotationBit);
    // Rotation has a single mask bit, so the axes that did not change are filled in from their
    // widgets; left out, they would travel with the record's default values.
    for (size_t axis = 0; axis < QvifConfig::kRotationAxes; ++axis) r.keystoneRotation[axis] = axes[axis].intValue();
    send(r);
}

void MenuKeystoneRotation::setInitial(const QvifConfig& r) {
    for (size_t axis = 0; axis < QvifConfig::kRotationAxes; ++axis) axes[axis].setInitialValue(r.keystoneRotation[axis]);
}

// ---- the page ----

constexpr BoxCaptions kGpiCaptions[] = {
    {"Port1Assign", "Port2Assign", "Port3Assign", "Port4Assign"},
    {"Port5Assign", "Port6Assign", "Port7Assign", "Port8Assign"},
    {"Port9Assign", "Port10Assign", "Port11Assign", "Port12Assign"},
    {"Port13Assign", "Port14Assign", "Port15Assign", "Port16Assign"},
    {"Port17Assign", "Port18Assign", "Port19Assign", ""},
};
constexpr int kUserButtonMenus = 2;
constexpr int kGpiInMenus = 2;
// Four full groups of four and one of three cover the 19 output ports.
constexpr int kGpiOutMenus = 5;

struct ConfigPage {
    ConfigPage();
    // Every widget, item table and remembered assignment as at start-up.
    void setInitial();

    QvtkPage page{"Config"};
    SettingsMenu operate{kOperate};
    SettingsMenu assign{kAssign};
    SettingsMenu latency{kLatency};
    SettingsMenu lcdBl{kLcdBl};
    SettingsMenu buttonIllumination{kButtonIllumination};
    SettingsMenu wfm{kWfm};
    SettingsMenu vector{kVector};
    MenuUserButton userButtons[kUserButtonMenus]{{"User\n  Button1", 0}, {"User\n  Button2", 1}};
    MenuGpiInSet gpiInSet{kGpiInSet};
    MenuGpiIn gpiIn[kGpiInMenus]{{"GPI-In\nPort 1/2", kGpiCaptions[0], 0}, {"GPI-In\nPort 2/2", kGpiCaptions[1], 1}};
    MenuGpiOutSet gpiOutSet{kGpiOutSet};
    MenuGpiOut gpiOut[kGpiOutMenus]{
        {"GPI-Out\nPort 1/5", kGpiCaptions[0], 0}, {"GPI-Out\nPort 2/5", kGpiCaptions[1], 1},
        {"GPI-Out\nPort 3/5", kGpiCaptions[2], 2}, {"GPI-Out\nPort 4/5", kGpiCaptions[3], 3},
        {"GPI-Out\nPort 5/5", kGpiCaptions[4], 4},
    };
    SettingsMenu comport{kComport};
    SettingsMenu systemMenu{kSystemMenu};
    MenuKeyMemory keyMemory;
    MenuKeystone keystone;
    MenuKeystonePosition keystonePosition;
    MenuKeystoneRotation keystoneRotation;
    VersionReport version;
};

template <class Menu, size_t N>
void setDefaultList(Menu (&menus)[N], void (*defaults)(FunctionList&)) {
    // Lives just for this call. That is enough, since each menu copies the names and ids into its
    // own item table.
    FunctionList list;
    defaults(list);
    for (Menu& m : menus) m.setDefaults(list);
}

template <class Menu, size_t N>
void setList(Menu (&menus)[N], const FunctionList& list) {
    for (Menu& m : menus) m.setFunctionList(list);
}

ConfigPage::ConfigPage() {
    // Values are set before any menu joins the page; init() calls the same method again, so a new
    // start does not keep values from an earlier one.
    setInitial();
    page.add(operate);
    page.add(assign);
    page.add(latency);
    page.add(lcdBl);
    page.add(buttonIllumination);
    page.add(wfm);
    page.add(vector);
    for (MenuUserButton& m : userButtons) page.add(m);
    page.add(gpiInSet);
    for (MenuGpiIn& m : gpiIn) page.add(m);
    page.add(gpiOutSet);
    for (MenuGpiOut& m : gpiOut) page.add(m);
    page.add(comport);
    page.add(systemMenu);
    // The keystone menus are left out here, although setInitial prepares them along with the rest.
    page.add(keyMemory);
}

void ConfigPage::setInitial() {
    operate.setInitial();
    assign.setInitial();
    latency.setInitial();
    lcdBl.setInitial();
    buttonIllumination.setInitial();
    wfm.setInitial();
    vector.setInitial();
    setDefaultList(userButtons, userButtonDefaultFunctions);
    gpiInSet.setInitial();
    setDefaultList(gpiIn, gpiInDefaultFunctions);
    gpiOutSet.setInitial();
    setDefaultList(gpiOut, gpiOutDefaultFunctions);
    comport.setInitial();
    systemMenu.setInitial();
    keyMemory.setInitial();
    // Used merely to carry the defaults to the three keystone menus; it is not sent.
    QvifConfig keystoneDefaults;
    setKeystoneDefaults(keystoneDefaults);
    keystone.setInitial(keystoneDefaults);
    keystonePosition.setInitial(keystoneDefaults);
    keystoneRotation.setInitial(keystoneDefaults);
}

// The reported assignment of every box of the menus, element by element;
// elements past the record's array show function 0.
template <class Menu, size_t N, size_t M>
void showAssignments(Menu (&menus)[N], const uint8_t (&ids)[M]) {
    for (Menu& m : menus)
        for (int k = 0; k < m.placedBoxes(); ++k) {
            // The menu's starting element plus the box, so the menus together walk through the
            // array: box 1 of the third output menu reads entry 9. The test against M keeps a menu
            // larger than the array from reading past it.
            const size_t element = size_t(m.elementAt(k));
            m.show(k, element < M ? ids[element] : 0);
        }
}

// Static storage is required here: init() passes this object as a template argument to
// showInStatus.
QvtkDefaultOwnerDraw statusDraw;
ConfigPage configPage;
CONFIG config;

}  // namespace

int CONFIG::init(int, char**) {
    configPage.setInitial();
    // Without a connection the method leaves here, before a page is registered or a handler set.
    if (!AppConnection::connect("CONFIG APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("CONFIG", kConfigMenuId, kConfigPage);
    configPage.page.set(statusDraw);
    configPage.version.send(kVersionEntry);
    // These record types have no handler in this class; they concern the status display alone.
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifBus, QvifXptAssign>();
    AppConnection::setCallback<QvifSystem>(&CONFIG::onSystem);
    AppConnection::setCallback<QvifConfig>(&CONFIG::onConfig);
    AppConnection::setCallback<QvifGpiIn>(&CONFIG::onGpiIn);
    AppConnection::setCallback<QvifGpiOut>(&CONFIG::onGpiOut);
    AppConnection::setCallback<QvifKeyMemory>(&CONFIG::onKeyMemory);
    AppConnection::setCallback<QvifUserButtonFunctionList>(&CONFIG::onUserButtonFunctionList);
    AppConnection::setCallback<QvifGpiInFunctionList>(&CONFIG::onGpiInFunctionList);
    AppConnection::setCallback<QvifGpiOutFunctionList>(&CONFIG::onGpiOutFunctionList);
    AppConnection::setCallback<QvifEvent>(&CONFIG::onEvent);
    return 1;
}

void CONFIG::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    // Stored in the record shared through systemRecord() before the requests go out.
    systemRecord() = record;
    // init() asks for none of these three records, so the first system report is what brings the
    // page its values; a later one refreshes them. The flush sends the three requests without
    // waiting.
    askConfig();
    askAgain<QvifGpiIn>();
    askAgain<QvifGpiOut>();
    flush();
}

// Reports are taken whole, whatever their masks say.
void CONFIG::onConfig(const QvifConfig& record) {
    ConfigPage& p = configPage;
    statusDraw.update(record);
    p.operate.show(record);
    p.assign.show(record);
    p.latency.show(record);
    p.lcdBl.show(record);
    p.buttonIllumination.show(record);
    p.wfm.show(record);
    p.vector.show(record);
    // Also updates the remembered ids, so a function list that arrives after this report still
    // shows the reported buttons. The keystone fields of the record are not read here.
    showAssignments(p.userButtons, record.userButtonFunction);
    p.systemMenu.show(record);
    p.comport.show(record);
}

void CONFIG::onGpiIn(const QvifGpiIn& record) {
    configPage.gpiInSet.show(record);
    // The ports and the two settings come in the same record, and both are drawn from it
    // regardless of its mask.
    showAssignments(configPage.gpiIn, record.portFunction);
}

void CONFIG::onGpiOut(const QvifGpiOut& record) {
    configPage.gpiOutSet.show(record);
    showAssignments(configPage.gpiOut, record.portFunction);
}

void CONFIG::onKeyMemory(const QvifKeyMemory& record) { configPage.keyMemory.show(record); }

void CONFIG::onUserButtonFunctionList(const QvifUserButtonFunctionList& list) {
    // The status display takes the user-button list too; the two GPI lists go to their menus
    // alone.
    statusDraw.update(list);
    setList(configPage.userButtons, list);
}

void CONFIG::onGpiInFunctionList(const QvifGpiInFunctionList& list) { setList(configPage.gpiIn, list); }

void CONFIG::onGpiOutFunctionList(const QvifGpiOutFunctionList& list) { setList(configPage.gpiOut, list); }

void CONFIG::onEvent(const QvifEvent& event) {
    // Events for another page are dropped; the rest go through the page to its menus, whose
    // valueChanged sends the field.
    if (event.pageId != kConfigPage) return;
    configPage.page.dispatchEvent(event);
}

// The keystone menus are on no page; tests reach them here.
QvtkSubmenu& configKeystoneMenu(int which) {
    // Any number other than 0 and 1 gives the rotation menu. The reference is to the menu inside
    // configPage, so changes made through it persist until the next setInitial.
    switch (which) {
        case 0: return configPage.keystone;
        case 1: return configPage.keystonePosition;
        default: return configPage.keystoneRotation;
    }
}
