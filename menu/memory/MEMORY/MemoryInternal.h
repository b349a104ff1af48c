// What the files of the memory app share: the app class, the command
// bookkeeping, the pad states and the names of their values, the menus both
// memory pages have, and the way to the pages, drawings and dialogs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "memory_records.h"
#include "qvif_events.h"
#include "qvif_system.h"
#include "qvif_text.h"

namespace memory {
struct ShotMemoryPage;
struct EventMemoryPage;
}  // namespace memory

class MEMORY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onShotMemory(const QvifShotMemory& record);
    static void onEventMemory(const QvifEventMemory& record);
    static void onEvent(const QvifEvent& event);
    static void onEventPadKey(memory::EventMemoryPage& page, const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& tick);
    static void showShotError(int errNo);
    static void showEventError(int errNo);
};

namespace memory {

using namespace apphelp;

constexpr int32_t kTimeoutSteps = 10;  // timer steps of about a second
constexpr int kRegisters = int(QvifShotMemory::kRegisters);
constexpr int kPadPages = 10;
constexpr int kPadKeys = 10;
constexpr int kNameLength = int(QvifShotMemory::kNameSize) - 1;

constexpr char kStepError[] = "Error!!";

// Which of the two memories a piece of the app serves.
enum class Memory { Shot, Event };

constexpr int32_t kNoCommand = -1;
constexpr int32_t kNoRegister = -1;

// The engine's state while a recall runs its middle step.
constexpr int kMemoryRecallMiddle = 2;

// padMode: what the digit keys do.
enum PadMode : int32_t { kStoreMode = 0, kRecallMode = 1, kDeleteMode = 2 };

// padMemPvwMode, the MEM PVW mode a recall goes in.
enum MemPvwMode : int32_t { kRecallToMemPvw = 0, kRecallToPgm = 1 };

// padState, the same for both pads. A recall runs a step that lights the
// recall lamp (2, 5, 8), then its last step (3, 6, 9), and ends (4, 7)
// with its register key still selected: 2-4 while the engine reports
// "PGM", 5-7 for a recall sent in "MEM-PVW" mode, 8-9 for a recall sent in
// "PGM" mode that the engine reports in "MEM-PVW".
enum PadStateValue : int32_t {
    kPadIdle = 0,
    kPadPageSelect = 1,
    kPadPgmRecall = 2,
    kPadPgmRecallLast = 3,
    kPadPgmRecallEnded = 4,
    kPadMemPvwRecall = 5,
    kPadMemPvwRecallLast = 6,
    kPadMemPvwRecallEnded = 7,
    kPadPgmOnMemPvwRecall = 8,
    kPadPgmOnMemPvwRecallLast = 9,
    kPadIdleAfterDelete = 10,       // key 11 undoes the delete
    kPadPageSelectAfterDelete = 11,
};

// The pad's function keys; 0-9 are the digit keys.
enum PadKey : int {
    kUndoKey = 11,  // undo a delete, or end a running recall
    kToggleKey = 12,
    kPageKey = 13,
    kStepKey = 14,
    kStoreModeKey = 15,
    kRecallModeKey = 16,
    kDeleteModeKey = 17,
    kEditKey = 18,
};

// The EDIT operations, named after the pad key that sends each in EDIT
// mode; the app knows nothing of them beyond that and their replies.
enum EditOperation : uint16_t {
    kEditKey7 = kEventEditFirst,
    kEditKey8 = 12,
    kEditKey9 = 13,
    kEditKey4 = 14,
    kEditKey5 = 15,
    kEditKey6 = 16,
    kEditKey1 = 17,
    kEditKey2 = 18,
    kEditKey0 = 19,
    kEditKey10 = kEventEditLast,
};

// ---- command bookkeeping ----

// One engine command at a time per memory: the command waits for its reply
// until the time-out runs out.
struct MemoryCommands {
    int32_t pendingCommand = kNoCommand;
    Countdown timeout;
    int32_t currentRegister = kNoRegister;
};

// What the app keeps beside its widgets; init sets it back.
struct AppState {
    MemoryCommands shot;
    MemoryCommands event;
    int32_t tickCount = 0;
    uint16_t currentEventIndex = 0;
};
AppState& state();

QvtkDialog& shotDialog();
QvtkDialog& eventDialog();

// One field of block A under its bit (or bits).
template <class Record, class T>
void sendMasked(uint32_t bits, T Record::* field, std::type_identity_t<T> value) {
    Record r;
    r.mask = bits;
    r.*field = value;
    send(r);
}

// A command in the record's command block: the memory waits for its reply.
template <class Record>
void sendCommand(Record& r, MemoryCommands& commands, uint16_t command) {
    r.setCommand(commandOnly(command));
    send(r);
    commands.pendingCommand = command;
    commands.timeout.start(kTimeoutSteps);
}

// A pad page reported outside 0..9 counts as page 0, so no index runs past
// the 100-register tables.
inline int checkedPadPage(int page) { return page >= 0 && page < kPadPages ? page : 0; }

inline bool isOneOf(int s, std::initializer_list<int> states) {
    for (int v : states)
        if (v == s) return true;
    return false;
}

// ---- numbered list items ----

// "1" to "N" (or prefix + number), each standing for its number, and an
// optional last item standing for 0.
template <int N>
struct NumberedItems {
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

inline const NumberedItems<10>& tenItems() {
    static const NumberedItems<10> items("", nullptr);
    return items;
}
inline const NumberedItems<100>& hundredItems() {
    static const NumberedItems<100> items("", nullptr);
    return items;
}

inline constexpr const char* kCutDissolve[] = {"Cut", "Dissolve", ""};
inline constexpr const char* kMemPvwModes[] = {"MEM-PVW", "PGM", ""};

// ---- menus both pages have ----

// The store, recall and crosspoint-disable groups: 0-2 on the shot page,
// 3-5 on the event page.
enum SelectGroup : int {
    kShotStoreSelect = 0,
    kShotRecallSelect = 1,
    kShotXptDisable = 2,
    kEventStoreSelect = 3,
    kEventRecallSelect = 4,
    kEventXptDisable = 5,
};

class MenuShot : public QvtkSubmenu {
public:
    MenuShot(const char* caption, SelectGroup selectGroup) : QvtkSubmenu(caption), group(selectGroup) {
        set(&flags[0], &flags[1], &flags[2], &flags[3]);
        const int initial = group % 3 == kShotXptDisable ? 0 : 1;
        for (QvtkCheckBox& f : flags) f.setInitialValue(initial);
    }
    void valueChanged(int pos) override {
        const bool shot = group < kEventStoreSelect;
        if (pos < 0 || pos >= 4) return shot ? askAgain<QvifShotMemory>() : askAgain<QvifEventMemory>();
        if (shot) return sendFlag<QvifShotMemory>(pos);
        sendFlag<QvifEventMemory>(pos);
    }
    template <class Record>
    void show(const Record& r) {
        const MemorySelect* groups[] = {&r.storeSelect, &r.recallSelect, &r.xptDisable};
        const MemorySelect& g = *groups[group % 3];
        for (int k = 0; k < 4; ++k) flags[k].setValue(g.flag[k]);
    }

private:
    template <class Record>
    void sendFlag(int pos) {
        MemorySelect Record::* const groups[] = {&Record::storeSelect, &Record::recallSelect, &Record::xptDisable};
        Record r;
        MemorySelect& g = r.*groups[group % 3];
        g.mask = bit(pos);
        g.flag[pos] = stateOf(flags[pos]);
        send(r);
    }

    QvtkCheckBox flags[4]{QvtkCheckBox("BKGD"), QvtkCheckBox("KEY"), QvtkCheckBox("PinP1"), QvtkCheckBox("PinP2")};
    SelectGroup group;
};

// The commands the register menus send, by record.
template <class Record>
struct RegisterCommands;
template <>
struct RegisterCommands<QvifShotMemory> {
    static constexpr uint16_t kCopy = kShotCopy, kRename = kShotRename;
    static MemoryCommands& commands() { return state().shot; }
};
template <>
struct RegisterCommands<QvifEventMemory> {
    static constexpr uint16_t kCopy = kEventCopy, kRename = kEventRename;
    static MemoryCommands& commands() { return state().event; }
};

template <size_t N>
bool anyStored(const uint8_t (&status)[N]) {
    for (uint8_t s : status)
        if (s != 0) return true;
    return false;
}

// "Register": page and number of the addressed register, its name and the
// copy to another register.
template <class Record>
class RegisterMenu : public QvtkSubmenu {
public:
    RegisterMenu() : QvtkSubmenu("Register") {
        set(&page, &number, &name, &copyTo);
        copyTo.setConfirm(true);
    }
    void valueChanged(int pos) override {
        using Commands = RegisterCommands<Record>;
        switch (pos) {
            case 0: return sendMasked(Record::kRegPage, &Record::regPage, chosen(page));
            case 1: return sendMasked(Record::kRegNo, &Record::regNo, chosen(number));
            case 2: {
                Record r = addressed(Record::kRegName);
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
    void show(const Record& r) {
        page.selectValue(r.regPage);
        number.selectValue(r.regNo);
        copyTo.selectValue(r.copyTo);
        char text[Record::kNameSize];
        qvif::setRecordText(text, qvif::recordText(r.regName));
        name.setValue(text);
        name.setEnabled(anyStored(r.status));
    }

private:
    // The register the lists address now, not the one of the last report.
    Record addressed(uint32_t bits) const {
        Record r;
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

// One list of a menu: its caption, items and initial item, and the field of
// block A it sends under its bit.
template <class Record>
struct ListField {
    const char* caption;
    const char* const* items;
    int initial;
    uint32_t bit;
    uint8_t Record::* field;
};

// A menu of lists in positions 0 to N - 1, each sending its field; the
// positions past them ask for the record again.
template <class Record, size_t N>
class ListsMenu : public QvtkSubmenu {
public:
    ListsMenu(const char* caption, const ListField<Record> (&listFields)[N])
        : ListsMenu(caption, listFields, std::make_index_sequence<N>()) {}
    void valueChanged(int pos) override {
        if (pos < 0 || pos >= int(N)) return askAgain<Record>();
        sendMasked(fields[pos].bit, fields[pos].field, stateOf(lists[pos]));
    }
    void show(const Record& r) {
        for (size_t i = 0; i < N; ++i) lists[i].selectValue(r.*fields[i].field);
    }

    QvtkListBoxEx lists[N];

private:
    template <size_t... I>
    ListsMenu(const char* caption, const ListField<Record> (&listFields)[N], std::index_sequence<I...>)
        : QvtkSubmenu(caption),
          lists{QvtkListBoxEx(listFields[I].caption, listFields[I].items)...},
          fields(listFields) {
        for (size_t i = 0; i < N; ++i) {
            set(int(i), &lists[i]);
            lists[i].setInitialValue(fields[i].initial);
        }
    }

    const ListField<Record> (&fields)[N];
};

template <class Record>
constexpr ListField<Record> kMemPvwList[1] = {{"Mode", kMemPvwModes, 1, Record::kMemPvwMode, &Record::memPvwMode}};

// "MEM PVW": where a recall goes.
template <class Record>
class MemPvwMenu : public ListsMenu<Record, 1> {
public:
    MemPvwMenu() : ListsMenu<Record, 1>("MEM PVW", kMemPvwList<Record>) {}
};

template <class... Menus>
void addAll(QvtkPage& page, Menus&... menus) {
    (page.add(menus), ...);
}

// The menus both pages have: the select groups, the register, the path and
// MEM PVW; a running recall locks the path and MEM PVW.
template <class Page, class Record>
void showRegisterMenus(Page& page, const Record& r) {
    page.store.show(r);
    page.recall.show(r);
    page.xpt.show(r);
    page.regi.show(r);
    page.path.show(r);
    page.memPvw.show(r);
    const bool running = isRecallRunning(r.command.state);
    setAllEnabled(page.path, !running);
    page.memPvw.lists[0].setEnabled(!running);
}

// ---- the pads ----

// What a numeric pad keeps of the reports and of its own keys.
struct PadState {
    bool padOpen = false;
    int32_t padMode = kStoreMode;
    int32_t padState = kPadIdle;
    int32_t padPage = 0;
    int32_t padMemPvwMode = 0;
    int32_t selectedKey = 0;
    int32_t padToggle = 0;
    uint8_t padStatus[kRegisters] = {};

    // Takes the report's status; true when it differed from the copy.
    template <size_t N>
    bool takeStatus(const uint8_t (&status)[N]) {
        static_assert(N == kRegisters);
        const bool differs = std::memcmp(padStatus, status, N) != 0;
        std::memcpy(padStatus, status, N);
        return differs;
    }
};

struct EventPadState : PadState {
    uint16_t editMode = 0;
    uint32_t currentTime = 0;
    uint16_t barFromCursor = 0;
    uint16_t undoLamp = 0;
    // Start of each event; entry 0 holds 1 instead of 0 while an event exists.
    uint32_t eventStarts[kTimelineEntries] = {};
    int32_t lampTimers[kPadKeys] = {};
    TimelineEntry timelineBuffer[kTimelineEntries];
};

// A digit key's register index: keys 1-9 are 0-8, key 0 is 9.
constexpr int indexOfKey(int key) { return key == 0 ? 9 : key - 1; }
constexpr bool isDigit(int key) { return key >= 0 && key <= 9; }
// States of a running recall, in which the pad keeps its mode.
inline bool recallActive(int s) {
    return isOneOf(s, {kPadPgmRecall, kPadPgmRecallLast, kPadMemPvwRecall, kPadMemPvwRecallLast,
                       kPadPgmOnMemPvwRecall, kPadPgmOnMemPvwRecallLast});
}
// The states that light the recall lamp: a recall's first step ran.
inline bool recallStepping(int s) { return isOneOf(s, {kPadPgmRecall, kPadMemPvwRecall, kPadPgmOnMemPvwRecall}); }

// Keys of a pad outside EDIT mode, for either memory (PadKeys.cpp).
template <class Record>
class PadKeys {
public:
    explicit PadKeys(PadState& padState) : pad(padState) {}

    // A key press; true when the lamps are to be refreshed.
    bool press(int key);
    // The second action of a digit key: store or delete.
    bool secondAction(int key);

private:
    void command(uint16_t c);
    void addressed(uint16_t c, int index);
    bool digit(int key);
    bool modeKey(int mode);

    PadState& pad;
};
extern template class PadKeys<QvifShotMemory>;
extern template class PadKeys<QvifEventMemory>;

// Both pads: a key press or a digit key's second action; true when the
// lamps are to be refreshed.
template <class Record>
bool takePadKey(PadState& pad, const QvifEvent& e) {
    PadKeys<Record> keys(pad);
    if (e.kind == QvifEvent::kPadKey) return keys.press(e.code);
    if (e.kind == QvifEvent::kPadAction) return keys.secondAction(e.code);
    return false;
}

// The shot pad's page events (ShotPad.cpp).
void onShotPadKey(const QvifEvent& event);

// Page open and close, and whether a key may be taken now.
bool padTakesKeys(PadState& pad, const QvifEvent& e, const MemoryCommands& commands, void (*refresh)());

// The lamps (PadLamps.cpp).
enum Lamp : int { kOff = 0, kOn = 1, kStored = 2, kLit = 3, kRecallLamp = 5, kStepLamp = 6 };
int lampKey(int index);
void setLamp(int key, int value);
void setPadLamps(const PadState& pad, Memory memory);
void updateShotPadLeds(const PadState& pad);
void updateEventPadLeds(const EventPadState& pad);

// The shot pad's and the event pad's replies (ShotPad.cpp, EventPad.cpp).
void processShotReply(const QvifShotMemory& r);
bool processEventReply(const QvifEventMemory& r);
void refillEventStarts(EventPadState& pad);

// ---- the pages and drawings ----

ShotMemoryPage& shotPage();
EventMemoryPage& eventPage();
PadState& padOf(ShotMemoryPage& page);
EventPadState& padOf(EventMemoryPage& page);
QvtkPage& pageOf(ShotMemoryPage& page);
QvtkPage& pageOf(EventMemoryPage& page);
// Sets the page's state, pad and drawings back.
void resetPage(ShotMemoryPage& page);
void resetPage(EventMemoryPage& page);
// Once the page is registered: puts its drawing and dialog on it.
void attachPage(ShotMemoryPage& page);
void attachPage(EventMemoryPage& page);

// The register list drawing of either memory (RegisterListDraw.cpp).
class MemList : public QvtkOwnerDraw {
public:
    explicit MemList(Memory memory) : QvtkOwnerDraw(2), mode(memory) {}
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

    Memory mode;
    int32_t shotPage = 0;
    int32_t eventPage = 0;
    MemoryStatusRow shotRows[kMemoryStatusRows];
    MemoryStatusRow eventRows[kMemoryStatusRows];
};
MemList& shotList();
MemList& eventList();

// The event timeline drawing, Normal and Wide (TimelineDraw.cpp). What the
// event handler fills in; the style stays.
struct TimelineFields {
    TimelineEntry entries[kTimelineEntries];
    uint16_t eventCount = 0;
    int16_t pgmEventNo = 0;
    int16_t memPvwEventNo = 0;
    uint32_t pgmTime = 0;
    uint32_t totalDuration = 0;
    uint32_t eventDuration = 0;
    uint32_t memPvwTime = 0;
    uint16_t barFromCursor = 0;
    int32_t fps = 30;
    bool onPgm = false;
};

class Timeline : public QvtkOwnerDraw, public TimelineFields {
public:
    static constexpr int kNormal = 1, kWide = 2;

    explicit Timeline(int drawStyle) : QvtkOwnerDraw(drawStyle), style(drawStyle) {}
    void paint() override;
    void reset() { static_cast<TimelineFields&>(*this) = TimelineFields{}; }
    void fill(const QvifEventMemory& r, int padState);

    int32_t style;
};
Timeline& normalTimeline();
Timeline& wideTimeline();

}  // namespace memory
