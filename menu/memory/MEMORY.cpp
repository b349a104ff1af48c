// The memory app: the pages "Shot Memory" and "Event Memory" with their
// register lists, and the two numeric-pad pages that store, recall and
// delete the registers.
//
// One engine command at a time per memory kind: a command waits for the
// engine's reply in the kind's record, or ends with a time-out, and the
// pads take no key while their kind's command is pending.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "DialogPaint.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "memory_records.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Reports from the engine enter through the static handlers, which copy them into the menus and
// the pad state; menu changes go the other way, as records whose mask names the fields that count.
// Commands pass through sendCommand, which marks the kind as pending and starts its countdown;
// processShotReply or onTimer ends that wait. The pad's lamps are a table lookup by padState,
// which the replies move from state to state. The handlers share file-level objects, so init sets
// them back before it connects and registers callbacks.
class MEMORY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onShotMemory(const QvifShotMemory& record);
    static void onEvent(const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& tick);
    static void showShotError(int errNo);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 9;
constexpr int kShotMenuId = 14;
constexpr int kEventMenuId = 15;
constexpr int kShotPadMenuId = 40;
constexpr int kEventPadMenuId = 41;
enum LocalPage : uint8_t { kShotPage = 0, kEventPage = 1, kShotPadPage = 2, kEventPadPage = 3 };

constexpr int kTimerMs = 50;
// 21 calls at 50 ms make 1.05 seconds for one step of the countdown.
constexpr int32_t kTimerCallsPerStep = 21;  // about one second
// The step counter runs on regardless of when a command starts, so the first step can be short: a
// time-out comes after 190 to 210 timer calls, about 9.5 to 10.5 seconds.
constexpr int32_t kTimeoutSteps = 10;
constexpr int kAppNumber = 14;  // in the fallback error text
constexpr int kRegisters = int(QvifShotMemory::kRegisters);
constexpr int kPadPages = 10;
constexpr int kPadKeys = 10;
constexpr int kNameLength = int(QvifShotMemory::kNameSize) - 1;

constexpr char kTimeOut[] = "Time Out Error";
constexpr char kStepError[] = "Error!!";

// ---- numbered list items ----

// "1" to "N" (or prefix + number), each standing for its number, and an
// optional last item standing for 0.
template <int N>
struct NumberedItems {
    // The entries of items point into this object's own texts, so a copy would still point into
    // the object it was copied from. Hand the lists out by reference, as tenItems does. Twelve
    // bytes per text hold a prefix like "GPI-O" with two digits, and snprintf cuts off anything
    // longer.
    NumberedItems(const char* prefix, const char* zeroItem) {
        for (int i = 0; i < N; ++i) {
            std::snprintf(texts[i], sizeof texts[i], "%s%d", prefix, i + 1);
            items[i] = texts[i];
            values[i] = i + 1;
        }
        items[N] = zeroItem ? zeroItem : "";
        values[N] = 0;
        items[N + 1] = "";
    }
    char texts[N][12] = {};
    const char* items[N + 2] = {};
    int values[N + 1] = {};
};

const NumberedItems<10>& tenItems() {
    // Built on the first call, which happens while the static shotPage is being constructed and
    // its register lists ask for their items. As a local static it is ready at that moment and
    // outlives the lists that point into it.
    static const NumberedItems<10> items("", nullptr);
    return items;
}
const NumberedItems<100>& hundredItems() {
    static const NumberedItems<100> items("", nullptr);
    return items;
}

constexpr const char* kCutDissolve[] = {"Cut", "Dissolve", ""};
constexpr const char* kShotHuePaths[] = {"Short", "Long", "CW", "CCW", ""};
constexpr const char* kMemPvwModes[] = {"MEM-PVW", "PGM", ""};

// ---- command bookkeeping and error texts ----

struct MemoryCommands {
    // -1 means that no command is waiting. Commands are 16-bit unsigned values, so none of them
    // can be mistaken for it.
    int32_t pendingCommand = -1;
    // Steps left until the time-out; 0 means that no countdown runs, and the timer then leaves
    // this kind alone.
    int32_t timeoutCount = 0;
    // Register index 0 to 99 across all pages, or -1 for none; paint splits it into page and row.
    int32_t currentRegister = -1;
};

// What the app keeps beside its widgets; init sets it back.
struct AppState {
    MemoryCommands shot;
    MemoryCommands event;
    // Timer calls since the last step, shared by both kinds, so their countdowns advance together.
    int32_t tickCount = 0;
    // Taken over from each event memory report and sent along when the duration of the current
    // event is set.
    uint16_t currentEventIndex = 0;
};
AppState state;

// One row serves both kinds. A code that has a text for just one of them leaves the other null,
// and that kind then gets the fallback text.
struct ErrorText {
    int16_t code;
    const char* shot;   // null: the fallback; "%06d" takes the code
    const char* event;
};
constexpr char kBusyText[] = "Please wait for previous process\nto complete.\n(ErrNo=%06d)";
constexpr char kConflictText[] = "System Conflict Error\nPlease stand by until complete.\n(ErrNo=%06d)";
constexpr ErrorText kErrorTexts[] = {
    {-1, kBusyText, kBusyText},
    {-1000, "Shot Memory Copy Error\n(ErrNo=%06d)", "Event Memory Copy Error\n(ErrNo=%06d)"},
    {-1100, "Shot Memory Renaming Error\n(ErrNo=%06d)", "Event Memory Renameing Error\n(ErrNo=%06d)"},
    {-1200, "Shot Memory Storing Error\n(ErrNo=%06d)", "Event Memory Storing Error\n(ErrNo=%06d)"},
    {-1300, "Shot Memory Deleting Error\n(ErrNo=%06d)", "Event Memory Deleting Error\n(ErrNo=%06d)"},
    {-1400, "Cannot Undo\n(ErrNo=%06d)", "Cannot Undo\n(ErrNo=%06d)"},
    {-1500, "Shot Memory Recall Error\n(ErrNo=%06d)", "Event Memory Recall Error\n(ErrNo=%06d)"},
    {-1600, kConflictText, nullptr},
    {-2000, nullptr, "Event Copy Error\n(ErrNo=%06d)"},
    {-2100, nullptr, "Event Paste Error\n(ErrNo=%06d)"},
    {-2200, nullptr, "Event Insertion Error\n(ErrNo=%06d)"},
    {-2300, nullptr, "Event Delete Error\n(ErrNo=%06d)"},
    {-2400, nullptr, "Event Memory Edit Error\n(ErrNo=%06d)"},
    {-2500, nullptr, kConflictText},
    {-2700, nullptr, "Event Not Created.\nRecall Event Memory or \nInsert events in EDIT mode.\n(ErrNo=%06d)"},
};
constexpr char kFallbackText[] = "Error Code(%06d:%02d)";
// An error number that closes an open dialog without showing a new one.
constexpr int kNothingShown = -2;

enum class Kind { Shot, Event };

// The formats are the constants above, never a text from a record.
void formatError(char (&out)[260], Kind kind, int errNo) {
    for (const ErrorText& e : kErrorTexts) {
        const char* text = kind == Kind::Shot ? e.shot : e.event;
        // A matching code with a null text is passed over as well, so the loop runs out and the
        // fallback applies. Code -1600 has a shot text, but for the event kind it gives "Error
        // Code(-01600:14)".
        if (e.code != errNo || !text) continue;
        std::snprintf(out, sizeof out, text, errNo);
        return;
    }
    std::snprintf(out, sizeof out, kFallbackText, errNo, kAppNumber);
}

void showError(QvtkDialog& dialog, Kind kind, int errNo) {
    // Closed before the check below, so that kNothingShown still takes down a message left from an
    // earlier error.
    dialog.close();
    if (errNo == kNothingShown) return;
    char text[260];
    formatError(text, kind, errNo);
    dialog.show(text, QvtkDialog::kError);
}

// One field of block A under its bit (or bits).
template <class Record, class T>
void sendMasked(uint32_t bits, T Record::* field, std::type_identity_t<T> value) {
    // A fresh record for each change: only the field named in the mask is meant, and the others
    // keep the record's defaults. The value's type is not deduced but converted to the field's
    // type.
    Record r;
    r.mask = bits;
    r.*field = value;
    send(r);
}

// A command in the record's command block: the kind waits for its reply.
template <class Record>
void sendCommand(Record& r, MemoryCommands& kind, uint16_t command) {
    // The caller has already filled block A with its mask; this adds the command block, so
    // operands and command travel in one record.
    r.setCommand(commandOnly(command));
    send(r);
    kind.pendingCommand = command;
    // Restarts the full countdown even if an earlier one was still running for this kind.
    kind.timeoutCount = kTimeoutSteps;
}

// A record's text, at most the field's characters, whether or not the
// record ends it.
template <size_t N>
void copyName(char (&to)[N], const char (&from)[N]) {
    // Stops at N - 1 characters, which leaves room for the terminator even when the source fills
    // its whole field without one.
    const size_t n = strnlen(from, N - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

template <size_t N>
bool anyStored(const uint8_t (&status)[N]) {
    for (uint8_t s : status)
        if (s != 0) return true;
    return false;
}

// A pad page reported outside 0..9 counts as page 0, so no index runs past
// the 100-register tables.
int checkedPadPage(int page) { return page >= 0 && page < kPadPages ? page : 0; }

// ---- the register list drawing ----

class MemList : public QvtkOwnerDraw {
public:
    // Mode 0 draws the shot registers and any other mode the event registers. Both row tables
    // exist in each object, but refill and paint use the pair that belongs to the mode.
    explicit MemList(int listMode) : QvtkOwnerDraw(2), mode(listMode) {}
    void paint() override;
    void drawPage(int page, int row, const MemoryStatusRow* rows);
    void reset() {
        shotPage = 0;
        eventPage = 0;
        for (MemoryStatusRow& r : shotRows) r = MemoryStatusRow{};
        for (MemoryStatusRow& r : eventRows) r = MemoryStatusRow{};
    }
    // The handler's refill: a failed read leaves no register.
    void refill(int page);

    int32_t mode;
    int32_t shotPage = 0;
    int32_t eventPage = 0;
    MemoryStatusRow shotRows[kMemoryStatusRows];
    MemoryStatusRow eventRows[kMemoryStatusRows];
};

void MemList::refill(int page) {
    const bool shot = mode == 0;
    // A reference to the whole array, not a copy, so the read below fills the table that paint
    // uses later.
    MemoryStatusRow (&rows)[kMemoryStatusRows] = shot ? shotRows : eventRows;
    (shot ? shotPage : eventPage) = checkedPadPage(page);
    const QvtkMemory& memory = QvtkMemory::instance();
    const int got = shot ? memory.getShotMemStatus(rows) : memory.getEventMemStatus(rows);
    // Clears the whole table on a failed read, so that rows from an earlier report are not drawn
    // as if they were current.
    if (got < 0)
        for (MemoryStatusRow& r : rows) r = MemoryStatusRow{};
}

void MemList::paint() {
    const bool shot = mode == 0;
    const int page = checkedPadPage(shot ? shotPage : eventPage);
    const int current = shot ? state.shot.currentRegister : state.event.currentRegister;
    // The frame appears only while the list shows the page of the current register. Register 37
    // lies on page 3 in row 7; on any other page, or with no current register, row becomes -1.
    const int row = current != -1 && current / 10 == page ? current % 10 : -1;
    drawPage(page, row, shot ? shotRows : eventRows);
}

// Draws in a fixed 800 by 240 space with y growing upwards: the heading takes the top 40 units,
// and the ten rows of 20 run down to 0. The caller passes a page from 0 to 9 and a table of 100
// rows, because the page indexes it directly.
void MemList::drawPage(int page, int row, const MemoryStatusRow* rows) {
    constexpr double kWidth = 800, kHeight = 240, kRow = 20;
    constexpr double kStripes[] = {200, 160, 120, 80, 40};
    constexpr double kColumns[] = {50, 180, 240, 380, 520, 660};
    constexpr double kSubColumns[] = {310, 450, 590, 730};
    // Text is centred, so these x values are the middles of the columns: 275 lies halfway between
    // the lines at 240 and 310, and 345 halfway between 310 and 380. Moving a column line means
    // moving the matching centre too.
    constexpr double kSelectX[] = {275, 415, 555, 695};
    constexpr double kXptX[] = {345, 485, 625, 765};
    constexpr double kNoX = 25, kNoW = 50, kNameX = 115, kNameW = 130, kEventX = 210, kEventW = 60;
    constexpr double kHeadY = 220, kSubHeadY = 200, kFirstRowY = 180, kSubHeadW = 70, kFlagW = 60;
    constexpr const char* kGroups[] = {"BKGD", "Key", "PinP1", "PinP2"};
    QvtkPaint& p = dialog_paint::pixels(*this);
    dialog_paint::grey(p, 0.4);
    p.drawRectangle(0, kHeight, kWidth, -40);
    p.drawRectangle(0, 0, kWidth, 2);
    dialog_paint::grey(p, 0.2);
    // Each stripe hangs down from its upper edge, hence the negative height. 200, 160, 120, 80 and
    // 40 are the tops of rows 0, 2, 4, 6 and 8.
    for (double y : kStripes) p.drawRectangle(0, y, kWidth, -kRow);
    if (row != -1) {
        // Upper edge of the framed row: row 3 gives 140, and its text below is drawn at 180 - 60 =
        // 120, so the frame encloses 120 to 140.
        const double top = 200 - kRow * row;
        dialog_paint::highlight(p);
        p.drawRectangle(0, top, kWidth, 2);
        p.drawRectangle(0, top - kRow, kWidth, 2);
        p.drawRectangle(0, top, 3, -kRow);
        p.drawRectangle(kWidth, top, -2, -kRow);
    }
    dialog_paint::grey(p, 0.3);
    for (double x : kColumns) p.drawRectangle(x, kHeight, 1, -kHeight);
    for (double x : kSubColumns) p.drawRectangle(x, kHeadY, 1, -kHeadY);
    p.drawRectangle(240, kHeadY, 560, 1);
    p.color(1, 1, 1);
    p.fontAligned(dialog_paint::kCentred);
    p.drawString(kNoX, kHeadY, kNoW, kRow, "No.");
    p.drawString(kNameX, kHeadY, kNameW, kRow, "Name");
    p.drawString(kEventX, kHeadY, kEventW, kRow, "EVENT");
    for (int g = 0; g < 4; ++g) p.drawString(kSubColumns[g], kHeadY, 140, kRow, kGroups[g]);
    for (int g = 0; g < 4; ++g) {
        p.drawString(kSelectX[g], kSubHeadY, kSubHeadW, kRow, "SEL");
        p.drawString(kXptX[g], kSubHeadY, kSubHeadW, kRow, "XPT");
    }
    for (int j = 0; j < 10; ++j) {
        const double y = kFirstRowY - kRow * j;
        char text[24];
        // Both parts are shown counting from 1: index 37, on page 3 in row 7, reads "4-8".
        std::snprintf(text, sizeof text, "%d-%d", page + 1, j + 1);
        p.drawString(kNoX, y, kNoW, kRow, text);
        const MemoryStatusRow& r = rows[page * 10 + j];
        // An unused register keeps its number in the list but shows no name, event count or flags.
        if (r.used != MemoryStatusRow::kUsed) continue;
        char name[MemoryStatusRow::kNameSize];
        // The row's name may fill its field without a terminator, so a terminated copy is drawn.
        copyName(name, r.name);
        p.drawString(kNameX, y, kNameW, kRow, name);
        std::snprintf(text, sizeof text, "%d", r.events);
        p.drawString(kEventX, y, kEventW, kRow, text);
        for (int g = 0; g < 4; ++g) {
            p.drawString(kSelectX[g], y, kFlagW, kRow, r.select[g] == 0 ? "Off" : "On");
            p.drawString(kXptX[g], y, kFlagW, kRow, r.xpt[g] == 0 ? "DSBL" : "ENBL");
        }
    }
    p.fontAligned(dialog_paint::kLeft);
}

// ---- menus both pages share ----

// The store, recall and crosspoint-disable groups: kinds 0-2 on the shot
// page, 3-5 on the event page.
class MenuShot : public QvtkSubmenu {
public:
    MenuShot(const char* caption, int groupKind) : QvtkSubmenu(caption), kind(groupKind) {
        set(&flags[0], &flags[1], &flags[2], &flags[3]);
        // Until the first report arrives, the store and recall groups start checked and the
        // crosspoint-disable group starts unchecked.
        const int initial = kind % 3 == 2 ? 0 : 1;
        for (QvtkCheckBox& f : flags) f.setInitialValue(initial);
    }
    void valueChanged(int pos) override;
    template <class Record>
    void show(const Record& r) {
        // The remainder picks the group for both pages: kind 1 on the shot page and kind 4 on the
        // event page both mean recallSelect. The order here must match the one in sendFlag.
        const MemorySelect* groups[] = {&r.storeSelect, &r.recallSelect, &r.xptDisable};
        const MemorySelect& g = *groups[kind % 3];
        for (int k = 0; k < 4; ++k) flags[k].setValue(g.flag[k]);
    }

private:
    template <class Record>
    void sendFlag(int pos) {
        MemorySelect Record::* const groups[] = {&Record::storeSelect, &Record::recallSelect, &Record::xptDisable};
        Record r;
        MemorySelect& g = r.*groups[kind % 3];
        // The group has a mask of its own, so a change sends just the box that was touched and
        // leaves the other three flags unclaimed.
        g.mask = bit(pos);
        g.flag[pos] = stateOf(flags[pos]);
        send(r);
    }

    QvtkCheckBox flags[4]{QvtkCheckBox("BKGD"), QvtkCheckBox("KEY"), QvtkCheckBox("PinP1"), QvtkCheckBox("PinP2")};
    int kind;
};

void MenuShot::valueChanged(int pos) {
    // The kind decides the record type here and the group within it in sendFlag: kind 4 sends an
    // event record with its recall group. Positions outside the four boxes send no flag and ask
    // for the record again.
    const bool shot = kind < 3;
    if (pos < 0 || pos >= 4) return shot ? askAgain<QvifShotMemory>() : askAgain<QvifEventMemory>();
    if (shot) return sendFlag<QvifShotMemory>(pos);
    sendFlag<QvifEventMemory>(pos);
}

// The commands the register menus send, by record.
template <class Record>
struct RegisterCommands;
template <>
struct RegisterCommands<QvifShotMemory> {
    // RegisterMenu finds its command codes and its pending slot through this specialization. A
    // register menu for another record type needs one of its own, since the primary template is
    // only declared.
    static constexpr uint16_t kCopy = kShotCopy, kRename = kShotRename;
    static MemoryCommands& commands() { return state.shot; }
};

// "Register": page and number of the addressed register, its name and the
// copy to another register.
template <class Record>
class RegisterMenu : public QvtkSubmenu {
public:
    RegisterMenu() : QvtkSubmenu("Register") {
        set(&page, &number, &name, &copyTo);
        // Copying goes into another register, so this list is set to ask for confirmation, unlike
        // page and number, which merely select.
        copyTo.setConfirm(true);
    }
    void valueChanged(int pos) override;
    void show(const Record& r) {
        page.selectValue(r.regPage);
        number.selectValue(r.regNo);
        copyTo.selectValue(r.copyTo);
        // The name goes through a terminated local copy because the report's field may be full to
        // its last character.
        char text[Record::kNameSize];
        copyName(text, r.regName);
        name.setValue(text);
        // Any stored register enables the field, not just the one addressed; with no register
        // stored at all there is nothing to rename.
        name.setEnabled(anyStored(r.status));
    }

private:
    // The register the lists address now, not the one of the last report.
    Record addressed(uint32_t bits) const {
        Record r;
        // Page and number travel with the rename or copy, so the command does not depend on an
        // earlier selection having reached the engine.
        r.mask = Record::kRegPage | Record::kRegNo | bits;
        r.regPage = chosen(page);
        r.regNo = chosen(number);
        return r;
    }

    QvtkListBoxEx page{"Page", tenItems().items, tenItems().values};
    QvtkListBoxEx number{"No.", tenItems().items, tenItems().values};
    QvtkStringField name{"Name", 0, kNameLength};
    QvtkListBoxEx copyTo{"CopyTo", hundredItems().items, hundredItems().values};
};

template <class Record>
void RegisterMenu<Record>::valueChanged(int pos) {
    using Commands = RegisterCommands<Record>;
    // Page and number are plain field changes that nothing waits for. Name and copy target are
    // sent as commands, which become pending and fall under the time-out.
    switch (pos) {
        case 0: return sendMasked(Record::kRegPage, &Record::regPage, chosen(page));
        case 1: return sendMasked(Record::kRegNo, &Record::regNo, chosen(number));
        case 2: {
            Record r = addressed(Record::kRegName);
            // Copies at most kNameLength characters, one less than the field, so the last byte
            // keeps what the fresh record put there.
            std::strncpy(r.regName, name.stringValue(), kNameLength);
            return sendCommand(r, Commands::commands(), Commands::kRename);
        }
        case 3: {
            Record r = addressed(Record::kCopyTo);
            r.copyTo = chosen(copyTo);
            return sendCommand(r, Commands::commands(), Commands::kCopy);
        }
        default: return askAgain<Record>();
    }
}

// A menu of one list at position 0 that sends one field of block A.
template <class Record, uint32_t Bit, uint8_t Record::* Field>
class OneListMenu : public QvtkSubmenu {
public:
    OneListMenu(const char* caption, const char* listCaption, const char* const* items, int initial)
        : QvtkSubmenu(caption), list(listCaption, items) {
        set(&list);
        list.setInitialValue(initial);
    }
    void valueChanged(int pos) override {
        // The menu has a single list, so any other position sends nothing and asks for the record
        // again.
        if (pos != 0) return askAgain<Record>();
        sendMasked(Bit, Field, stateOf(list));
    }
    void show(const Record& r) { list.selectValue(r.*Field); }

    QvtkListBoxEx list;
};

// "MEM PVW": where a recall goes.
template <class Record>
class MemPvwMenu : public OneListMenu<Record, Record::kMemPvwMode, &Record::memPvwMode> {
public:
    MemPvwMenu() : OneListMenu<Record, Record::kMemPvwMode, &Record::memPvwMode>("MEM PVW", "Mode", kMemPvwModes, 1) {}
};

// ---- the shot page ----

class MenuRegi : public RegisterMenu<QvifShotMemory> {};
class MenuMempvw : public MemPvwMenu<QvifShotMemory> {};

class MenuPath : public QvtkSubmenu {
public:
    MenuPath() : QvtkSubmenu("Path") {
        set(&effect, &pinPBus, &huePath);
        effect.setInitialValue(1);
        pinPBus.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void show(const QvifShotMemory& r) {
        effect.selectValue(r.pathEffect);
        pinPBus.selectValue(r.pathPinPBus);
        huePath.selectValue(r.huePath);
    }

    QvtkListBoxEx effect{"Effect", kCutDissolve};
    QvtkListBoxEx pinPBus{"PinP Bus", kCutDissolve};
    QvtkListBoxEx huePath{"Hue Path", kShotHuePaths};
};

void MenuPath::valueChanged(int pos) {
    using R = QvifShotMemory;
    // The positions follow the order in which the constructor passed the lists to set, so
    // reordering one means reordering the other.
    switch (pos) {
        case 0: return sendMasked(R::kPathEffect, &R::pathEffect, stateOf(effect));
        case 1: return sendMasked(R::kPathPinPBus, &R::pathPinPBus, stateOf(pinPBus));
        case 2: return sendMasked(R::kHuePath, &R::huePath, stateOf(huePath));
        default: return askAgain<R>();
    }
}

template <class... Menus>
void addAll(QvtkPage& page, Menus&... menus) {
    (page.add(menus), ...);
}

// What a numeric pad keeps of the reports and of its own keys.
struct PadState {
    // While this is false updateShotPadLeds leaves the lamps alone, but the reports still keep the
    // rest of the state up to date.
    bool padOpen = false;
    int32_t padMode = 0;
    // Index into kLampRows, advanced by the replies; it starts at 0.
    int32_t padState = 0;
    int32_t padPage = 0;
    int32_t padMemPvwMode = 0;
    // Key index 0 to 9, not the printed digit: index 9 is the key labelled 0.
    int32_t selectedKey = 0;
    int32_t padToggle = 0;
    uint8_t padStatus[kRegisters] = {};

    // Takes the report's status; true when it differed from the copy.
    template <size_t N>
    bool takeStatus(const uint8_t (&status)[N]) {
        static_assert(N == kRegisters);
        // The comparison has to come before the copy, and a report should be passed in just once,
        // since a second call would find no difference.
        const bool differs = std::memcmp(padStatus, status, N) != 0;
        std::memcpy(padStatus, status, N);
        return differs;
    }
};

struct ShotMemoryPage {
    // The body runs after all members have been built, so the page receives finished menus.
    ShotMemoryPage() { addAll(page, store, recall, xpt, regi, path, memPvw); }

    QvtkPage page{"Shot Memory"};
    MenuShot store{"Store\nSelect", 0};
    MenuShot recall{"Recall\nSelect", 1};
    MenuShot xpt{"XPT\nDisable", 2};
    MenuRegi regi;
    MenuPath path;
    MenuMempvw memPvw;
    PadState pad;
};

// ---- the static parts, in the order they are built ----

MEMORY memoryApp;
QvtkDialog shotDialog("Message Dialog", 1);
QvtkDialog eventDialog("Message Dialog", 1);
QvtkDefaultOwnerDraw statusDraw;
ShotMemoryPage shotPage;
QvtkPage eventPage{"Event Memory"};
VersionReport versionReport;
MemList shotList(0);
MemList eventList(1);

template <class Record>
void forward(const Record& record) {
    // For records that feed the status drawing and nothing else in this app.
    statusDraw.update(record);
}

// ---- the pad lamps ----

// Lamp key of register index i (0-9): keys 1-9, and 0 for index 9.
int lampKey(int index) { return (index + 1) % 10; }

// The values handed to numpadLedCtl as they stand, so the numbers matter and not just the names.
enum Lamp : int { kOff = 0, kOn = 1, kStored = 2, kLit = 3, kRecallLamp = 5, kStepLamp = 6 };
// kStoredDigits marks the stored registers of the current page, while kPageView turns the ten
// digits into pages and marks those that hold any register.
enum DigitLamps : uint8_t { kNoDigits, kStoredDigits, kPageView };
// One row describes all state-dependent lamps. In state 8 the stored digits show, the selected
// digit and key 14 get the recall lamp, key 11 is lit and key 13 is off.
struct LampRow {
    DigitLamps digits;
    int selectedLamp;  // 0: none
    int key11, key13, key14Shot, key14Event;
};
// By padState 0-11; any other state lights nothing.
constexpr LampRow kLampRows[] = {
    {kStoredDigits, 0, kOff, kOff, kOff, kOff},
    {kPageView, 0, kOff, kLit, kOff, kOff},
    {kStoredDigits, kRecallLamp, kLit, kOff, kOff, kRecallLamp},
    {kStoredDigits, kStepLamp, kLit, kOff, kOff, kStepLamp},
    {kStoredDigits, kLit, kOff, kOff, kOff, kOff},
    {kStoredDigits, kRecallLamp, kLit, kOff, kOff, kOff},
    {kStoredDigits, kStepLamp, kLit, kOff, kOff, kOff},
    {kStoredDigits, kLit, kOff, kOff, kLit, kLit},
    {kStoredDigits, kRecallLamp, kLit, kOff, kRecallLamp, kRecallLamp},
    {kStoredDigits, kStepLamp, kLit, kOff, kStepLamp, kStepLamp},
    {kStoredDigits, 0, kLit, kOff, kOff, kOff},
    {kPageView, 0, kLit, kLit, kOff, kOff},
};
constexpr LampRow kDarkRow = {kNoDigits, 0, kOff, kOff, kOff, kOff};

void setLamp(int key, int value) { QvtkMemory::instance().numpadLedCtl(key, value); }

void setDigitLamps(const PadState& pad, const LampRow& row) {
    const int page = checkedPadPage(pad.padPage);
    // Everything is switched off first, and each later step overrides the one before it: stored
    // marks, then the current page or the selected key. Changing the order would let a stored mark
    // hide the selection.
    for (int i = 0; i < kPadKeys; ++i) setLamp(lampKey(i), kOff);
    if (row.digits == kStoredDigits) {
        for (int i = 0; i < kPadKeys; ++i)
            if (pad.padStatus[page * 10 + i] == 1) setLamp(lampKey(i), kStored);
    }
    if (row.digits == kPageView) {
        // A page's digit lights as soon as one of its ten registers has status 1: index 37 belongs
        // to page 3 and lights key 4.
        for (int p = 0; p < kPadPages; ++p)
            for (int i = 0; i < kPadKeys; ++i)
                if (pad.padStatus[p * 10 + i] == 1) setLamp(lampKey(p), kStored);
        // Set after the stored marks, so the current page stands out even if it holds registers.
        setLamp(lampKey(page), kLit);
    }
    // The range check keeps a stray key index from reaching a lamp. In state 3 with selectedKey 4,
    // key 5 gets the step lamp.
    if (row.selectedLamp != 0 && pad.selectedKey >= 0 && pad.selectedKey < kPadKeys)
        setLamp(lampKey(pad.selectedKey), row.selectedLamp);
}

void setModeLamps(const PadState& pad) {
    setLamp(12, pad.padToggle == 1 ? kOn : kOff);
    // Keys 15, 16 and 17 stand for pad modes 0, 1 and 2. All three are written each time, so the
    // lamp of the previous mode goes out.
    setLamp(15, pad.padMode == 0 ? kOn : kOff);
    setLamp(16, pad.padMode == 1 ? kLit : kOff);
    setLamp(17, pad.padMode == 2 ? kOn : kOff);
}

// The lamps outside EDIT mode; returns the row used.
const LampRow& setPadLamps(const PadState& pad, bool shot) {
    // Checked before indexing: a state below 0 or above 11 uses the dark row, though the mode
    // lamps are still set from the pad.
    const bool known = pad.padState >= 0 && pad.padState < int(std::size(kLampRows));
    const LampRow& row = known ? kLampRows[pad.padState] : kDarkRow;
    setDigitLamps(pad, row);
    setLamp(11, row.key11);
    setLamp(13, row.key13);
    setLamp(14, shot ? row.key14Shot : row.key14Event);
    setModeLamps(pad);
    // The reference points to one of the constant tables, so it stays valid after the call.
    return row;
}

void updateShotPadLeds(const PadState& pad) {
    if (!pad.padOpen) return;
    setPadLamps(pad, true);
}

// ---- shot replies ----

bool isRecallCommand(int command) { return command >= kShotRecallPgm && command <= kShotEndRecall; }

// The reply in a shot report's command block.
void processShotReply(const QvifShotMemory& r) {
    // Register commands are settled in any pad mode; recall commands move padState and count only
    // in mode 1. The caller must have copied memPvwMode into the pad first, because the next state
    // depends on it.
    MemoryCommands& kind = state.shot;
    PadState& pad = shotPage.pad;
    const int result = r.command.result;
    const int s = int16_t(r.command.state);
    // A reference to the pending command: the tests below read it, so each branch sets it to -1
    // only after its last comparison.
    int32_t& p = kind.pendingCommand;
    // Stops the countdown but leaves the command pending, because the caller still has to look at
    // which command it was.
    auto close = [&] {
        shotDialog.close();
        kind.timeoutCount = 0;
    };
    auto fail = [&] {
        MEMORY::showShotError(result);
        kind.timeoutCount = 0;
        p = -1;
    };
    // These commands end with the first done or negative result. Any other result leaves the
    // command pending and the countdown running.
    if (p == kShotCopy || p == kShotRename || p == kShotStore || p == kShotUndoDelete || p == kShotDelete) {
        if (result == kMemoryDone) {
            close();
            // A finished delete moves the pad to state 10, which shows the stored digits with key
            // 11 lit and no selection.
            if (p == kShotDelete) pad.padState = 10;
            p = -1;
            return;
        }
        if (result >= 0) return;
        fail();
        return;
    }
    if (pad.padMode != 1) return;
    // Progress changes only the displayed state and leaves both the pending command and its
    // countdown as they are: states 5, 6, 8 and 9 go to 7, states 2 and 3 go to 4.
    if (result == kMemoryProgress && pad.padState < 10) {
        const int st = pad.padState;
        if (st == 5 || st == 6 || st == 8 || st == 9) pad.padState = 7;
        if (st == 2 || st == 3) pad.padState = 4;
        return;
    }
    if (result == kMemoryDone && isRecallCommand(p)) {
        // Closes the old dialog before a step error may open a new one; the other way round the
        // new message would vanish at once.
        close();
        // Stays -1 unless the engine's state is the one expected for the finished command.
        int next = -1;
        // Mode 0 leads to state 8 and any other mode to state 2; the end of a recall below makes
        // the same split, into 7 or 4.
        if (p == kShotRecallPgm && s == kMemoryRecallFirst) next = pad.padMemPvwMode == 0 ? 8 : 2;
        if (p == kShotRecallMemPvw && s == 2) next = 5;
        // Moves from the recall state to the step state right after it: 2 to 3, 5 to 6 or 8 to 9.
        if (p == kShotNextStep && s == kMemoryRecallLast) next = pad.padState + 1;
        if (p == kShotEndRecall && s == kMemoryIdle) next = pad.padMemPvwMode == 0 ? 7 : 4;
        if (next < 0)
            shotDialog.show(kStepError, QvtkDialog::kError);
        else
            pad.padState = next;
        // The command is finished even when its state did not fit, so the pad is not left waiting
        // for it; padState then stays as it was.
        p = -1;
        return;
    }
    // With nothing pending, a negative result is ignored, so an error that arrives after the
    // time-out opens no second message.
    if (p != -1 && result < 0) fail();
}

}  // namespace

int MEMORY::init(int, char**) {
    // Set back before connecting, so no report or timer call can meet values from an earlier run.
    state = AppState{};
    shotPage.pad = PadState{};
    shotList.reset();
    eventList.reset();
    shotDialog.close();
    eventDialog.close();
    // Without a connection, init ends before any page, version report or callback is set up.
    if (!AppConnection::connect("MEMORY APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("SHOT", kShotMenuId, kShotPage);
    AppConnection::registerPage("EVENT", kEventMenuId, kEventPage);
    AppConnection::registerPage("SHOT MEM", kShotPadMenuId, kShotPadPage);
    AppConnection::registerPage("EVENT MEM", kEventPadMenuId, kEventPadPage);
    shotPage.page.set(shotList);
    eventPage.set(eventList);
    shotPage.page.set(shotDialog);
    eventPage.set(eventDialog);
    versionReport.send(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&forward<QvifKey>);
    AppConnection::setCallback<QvifBkgd>(&forward<QvifBkgd>);
    AppConnection::setCallback<QvifTime>(&forward<QvifTime>);
    AppConnection::setCallback<QvifConfig>(&forward<QvifConfig>);
    AppConnection::setCallback<QvifBus>(&forward<QvifBus>);
    AppConnection::setCallback<QvifXptAssign>(&forward<QvifXptAssign>);
    AppConnection::setCallback<QvifSystem>(&MEMORY::onSystem);
    AppConnection::setCallback<QvifShotMemory>(&MEMORY::onShotMemory);
    AppConnection::setCallback<QvifEvent>(&MEMORY::onEvent);
    shotDialog.setCallback([](int) {});
    eventDialog.setCallback([](int) {});
    AppConnection::setCallback(&MEMORY::onTimer, kTimerMs);
    return 1;
}

void MEMORY::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    // Stored before the event memory is asked for, because the durations in that report are
    // converted with the frame rate of this record's format.
    systemRecord() = record;
    askAgain<QvifEventMemory>();
}

void MEMORY::onShotMemory(const QvifShotMemory& r) {
    shotPage.store.show(r);
    shotPage.recall.show(r);
    shotPage.xpt.show(r);
    shotPage.regi.show(r);
    shotPage.path.show(r);
    shotPage.memPvw.show(r);
    // A running recall locks the path and MEM PVW settings; the next report with another state
    // unlocks them.
    const bool running = isRecallRunning(r.command.state);
    setAllEnabled(shotPage.path, !running);
    shotPage.memPvw.list.setEnabled(!running);

    PadState& pad = shotPage.pad;
    const bool statusChanged = pad.takeStatus(r.status);
    // Must precede processShotReply, which chooses the next pad state from it.
    pad.padMemPvwMode = r.memPvwMode;
    pad.padToggle = r.padToggle;
    pad.padPage = checkedPadPage(r.padPage);
    bool replied = false;
    // A report without this bit carries no reply, so it updates the menus but settles no command.
    if (r.command.mask & CommandBlock::kResult) {
        processShotReply(r);
        replied = true;
    }
    // The lamps are rewritten only when the stored registers changed or a reply may have moved
    // padState.
    if (statusChanged || replied) updateShotPadLeds(pad);
    // Gets the page as reported, because refill does its own range check.
    shotList.refill(r.padPage);
}

void MEMORY::onEvent(const QvifEvent& event) {
    switch (event.pageId) {
        case kShotPage: return shotPage.page.dispatchEvent(event);
        case kEventPage: return eventPage.dispatchEvent(event);
        default: return;
    }
}

void MEMORY::onTimer(const QvifTimerEvent&) {
    if (++state.tickCount < kTimerCallsPerStep) return;
    state.tickCount = 0;
    struct Countdown {
        MemoryCommands& kind;
        QvtkDialog& dialog;
    };
    // Both kinds are counted down in the same step, but each has its own dialog and its own
    // pending command.
    for (const Countdown& c : {Countdown{state.shot, shotDialog}, Countdown{state.event, eventDialog}}) {
        // Idle kinds are skipped before the decrement, so the count never drops below 0.
        if (c.kind.timeoutCount == 0) continue;
        if (--c.kind.timeoutCount != 0) continue;
        c.dialog.show(kTimeOut, QvtkDialog::kError);
        // Frees the kind for the next command; a done or error reply that arrives later finds
        // nothing left to settle.
        c.kind.pendingCommand = -1;
    }
}

void MEMORY::showShotError(int errNo) { showError(shotDialog, Kind::Shot, errNo); }
