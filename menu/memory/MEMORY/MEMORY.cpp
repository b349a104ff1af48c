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
#include <utility>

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
#include "table_entry.h"

namespace {
struct EventMemoryPage;
}

class MEMORY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onShotMemory(const QvifShotMemory& record);
    static void onEventMemory(const QvifEventMemory& record);
    static void onEvent(const QvifEvent& event);
    static void onEventPadKey(EventMemoryPage& page, const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& tick);
    static void showShotError(int errNo);
    static void showEventError(int errNo);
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
constexpr int32_t kTimerCallsPerStep = 21;  // about one second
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
    int32_t pendingCommand = -1;
    int32_t timeoutCount = 0;
    int32_t currentRegister = -1;
};

// What the app keeps beside its widgets; init sets it back.
struct AppState {
    MemoryCommands shot;
    MemoryCommands event;
    int32_t tickCount = 0;
    uint16_t currentEventIndex = 0;
};
AppState state;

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
constexpr int kNothingShown = -2;

enum class Kind { Shot, Event };

// The formats are the constants above, never a text from a record.
void formatError(char (&out)[260], Kind kind, int errNo) {
    for (const ErrorText& e : kErrorTexts) {
        const char* text = kind == Kind::Shot ? e.shot : e.event;
        if (e.code != errNo || !text) continue;
        std::snprintf(out, sizeof out, text, errNo);
        return;
    }
    std::snprintf(out, sizeof out, kFallbackText, errNo, kAppNumber);
}

void showError(QvtkDialog& dialog, Kind kind, int errNo) {
    dialog.close();
    if (errNo == kNothingShown) return;
    char text[260];
    formatError(text, kind, errNo);
    dialog.show(text, QvtkDialog::kError);
}

// One field of block A under its bit (or bits).
template <class Record, class T>
void sendMasked(uint32_t bits, T Record::* field, std::type_identity_t<T> value) {
    Record r;
    r.mask = bits;
    r.*field = value;
    send(r);
}

// A command in the record's command block: the kind waits for its reply.
template <class Record>
void sendCommand(Record& r, MemoryCommands& kind, uint16_t command) {
    r.setCommand(commandOnly(command));
    send(r);
    kind.pendingCommand = command;
    kind.timeoutCount = kTimeoutSteps;
}

// A record's text, at most the field's characters, whether or not the
// record ends it.
template <size_t N>
void copyName(char (&to)[N], const char (&from)[N]) {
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

bool isOneOf(int s, std::initializer_list<int> states) {
    for (int v : states)
        if (v == s) return true;
    return false;
}

// ---- the register list drawing ----

class MemList : public QvtkOwnerDraw {
public:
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
    MemoryStatusRow (&rows)[kMemoryStatusRows] = shot ? shotRows : eventRows;
    (shot ? shotPage : eventPage) = checkedPadPage(page);
    const QvtkMemory& memory = QvtkMemory::instance();
    const int got = shot ? memory.getShotMemStatus(rows) : memory.getEventMemStatus(rows);
    if (got < 0)
        for (MemoryStatusRow& r : rows) r = MemoryStatusRow{};
}

void MemList::paint() {
    const bool shot = mode == 0;
    const int page = checkedPadPage(shot ? shotPage : eventPage);
    const int current = shot ? state.shot.currentRegister : state.event.currentRegister;
    const int row = current != -1 && current / 10 == page ? current % 10 : -1;
    drawPage(page, row, shot ? shotRows : eventRows);
}

void MemList::drawPage(int page, int row, const MemoryStatusRow* rows) {
    constexpr double kWidth = 800, kHeight = 240, kRow = 20;
    constexpr double kStripes[] = {200, 160, 120, 80, 40};
    constexpr double kColumns[] = {50, 180, 240, 380, 520, 660};
    constexpr double kSubColumns[] = {310, 450, 590, 730};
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
    for (double y : kStripes) p.drawRectangle(0, y, kWidth, -kRow);
    if (row != -1) {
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
        std::snprintf(text, sizeof text, "%d-%d", page + 1, j + 1);
        p.drawString(kNoX, y, kNoW, kRow, text);
        const MemoryStatusRow& r = rows[page * 10 + j];
        if (r.used != MemoryStatusRow::kUsed) continue;
        char name[MemoryStatusRow::kNameSize];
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
        const int initial = kind % 3 == 2 ? 0 : 1;
        for (QvtkCheckBox& f : flags) f.setInitialValue(initial);
    }
    void valueChanged(int pos) override;
    template <class Record>
    void show(const Record& r) {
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
        g.mask = bit(pos);
        g.flag[pos] = stateOf(flags[pos]);
        send(r);
    }

    QvtkCheckBox flags[4]{QvtkCheckBox("BKGD"), QvtkCheckBox("KEY"), QvtkCheckBox("PinP1"), QvtkCheckBox("PinP2")};
    int kind;
};

void MenuShot::valueChanged(int pos) {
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
        copyTo.setConfirm(true);
    }
    void valueChanged(int pos) override;
    void show(const Record& r) {
        page.selectValue(r.regPage);
        number.selectValue(r.regNo);
        copyTo.selectValue(r.copyTo);
        char text[Record::kNameSize];
        copyName(text, r.regName);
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

template <class Record>
void RegisterMenu<Record>::valueChanged(int pos) {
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

// ---- the shot page ----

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
    MenuPath() : ListsMenu("Path", kShotPathLists) {}
};

// ---- the event page ----

template <>
struct RegisterCommands<QvifEventMemory> {
    static constexpr uint16_t kCopy = kEventCopy, kRename = kEventRename;
    static MemoryCommands& commands() { return state.event; }
};

class MenuE_Regi : public RegisterMenu<QvifEventMemory> {};
class MenuEMempvw : public MemPvwMenu<QvifEventMemory> {};

constexpr const char* kClips[] = {"Clip1", "Clip2", "Off", ""};
constexpr int kClipValues[] = {1, 2, 0};
constexpr const char* kTimelineViews[] = {"Normal", "Wide", ""};
constexpr const char* kPlayModes[] = {"Once", "Loop", ""};
constexpr const char* kTransPaths[] = {"Linear", "Spline", "Step", ""};
constexpr const char* kEventHuePaths[] = {"Short", "Long", "CW", "CCW", "Step", ""};

const NumberedItems<19>& gpiItems() {
    static const NumberedItems<19> items("GPI-O", "Off");
    return items;
}

class MenuMark : public QvtkSubmenu {
public:
    MenuMark() : QvtkSubmenu("Mark") {
        set(&pause, &clip, &gpiOut);
        put(clip, 0, Fill::Initial);
        put(gpiOut, 0, Fill::Initial);
    }
    void valueChanged(int pos) override {
        using R = QvifEventMemory;
        switch (pos) {
            case 0: return sendMasked(R::kPause, &R::pause, stateOf(pause));
            case 1: return sendMasked(R::kClip, &R::clip, chosen(clip));
            case 2: return sendMasked(R::kGpiOut, &R::gpiOut, chosen(gpiOut));
            default: return askAgain<R>();
        }
    }
    void show(const QvifEventMemory& r) {
        pause.setValue(r.pause);
        clip.selectValue(r.clip);
        gpiOut.selectValue(r.gpiOut);
    }

    QvtkCheckBox pause{"PAUSE"};
    QvtkListBoxEx clip{"CLIP", kClips, kClipValues};
    QvtkListBoxEx gpiOut{"GPI-Out", gpiItems().items, gpiItems().values};
};

constexpr int kDefaultFrames = 29;

// "Event\nDuration" (kind 0) and "Total\nDuration" (kind 1): minutes,
// seconds and frames at the rate of the video format.
class MenuDuration : public QvtkSubmenu {
public:
    MenuDuration(const char* caption, int16_t durationKind) : QvtkSubmenu(caption), kind(durationKind) {
        set(&minuteField, &secondField, &frameField, &setButton);
        secondField.setInitialValue(1);
    }
    void valueChanged(int pos) override;
    void update(const QvifEventMemory& r);
    void reset() {
        minute = 0;
        second = 1;
        frame = 0;
        fps = 0;
    }

    int32_t minute = 0;
    int32_t second = 1;
    int32_t frame = 0;
    int16_t kind;
    int32_t fps = 0;

private:
    QvtkNumberField minuteField{"minute", 0, 59};
    QvtkNumberField secondField{"second", 0, 59};
    QvtkNumberField frameField{"frame", 0, kDefaultFrames};
    QvtkPushButton setButton{"Set"};
};

void MenuDuration::valueChanged(int pos) {
    using R = QvifEventMemory;
    int32_t* remembered[] = {&minute, &second, &frame};
    if (pos >= 0 && pos < 3) {
        *remembered[pos] = get(pos)->intValue();
        return askAgain<R>();
    }
    if (pos != 3) return askAgain<R>();
    // Before the first event memory report the menu has no rate of its own
    // yet: the system record's format gives it, never a rate of 0.
    const int32_t rate = fps != 0 ? fps : qvif::formatFrameRate(systemRecord().format);
    // In the record's unsigned 32 bits: the parts remembered from a long
    // reported duration add up to it again, beyond what an int holds.
    const uint32_t frames = static_cast<uint32_t>(rate) *
                                (static_cast<uint32_t>(second) + 60u * static_cast<uint32_t>(minute)) +
                            static_cast<uint32_t>(frame);
    R r;
    if (kind == 0) {
        r.mask = R::kEventDuration | R::kEventIndex;
        r.eventDuration = frames;
        r.eventIndex = static_cast<uint8_t>(state.currentEventIndex);
        return sendCommand(r, state.event, kEventSetDuration);
    }
    r.mask = R::kTotalDuration;
    r.totalDuration = frames;
    sendCommand(r, state.event, kEventSetTotalDuration);
}

void MenuDuration::update(const QvifEventMemory& r) {
    fps = qvif::formatFrameRate(systemRecord().format);
    frameField.setRange(0, fps - 1, 0);
    const uint32_t bit = kind == 0 ? QvifEventMemory::kEventDuration : QvifEventMemory::kTotalDuration;
    if (!isFocused() || (r.mask & bit) != 0) {
        const uint32_t f = kind == 0 ? r.eventDuration : r.totalDuration;
        const auto rate = static_cast<uint32_t>(fps);
        minute = static_cast<int32_t>(f / rate / 60);
        second = static_cast<int32_t>(f / rate % 60);
        frame = static_cast<int32_t>(f % rate);
    }
    minuteField.setValue(minute);
    secondField.setValue(second);
    frameField.setValue(frame);
    if (r.command.mask & CommandBlock::kState) setAllEnabled(*this, !isRecallRunning(r.command.state));
}

using EventFields = ListField<QvifEventMemory>;
constexpr EventFields kTimelineList[] = {
    {"View", kTimelineViews, 1, QvifEventMemory::kTimelineView, &QvifEventMemory::timelineView}};
constexpr EventFields kPlayList[] = {
    {"Play Mode", kPlayModes, 0, QvifEventMemory::kPlayMode, &QvifEventMemory::playMode}};
constexpr EventFields kEventPathLists[] = {
    {"Effect", kCutDissolve, 1, QvifEventMemory::kPathEffect, &QvifEventMemory::pathEffect},
    {"PinP Bus", kCutDissolve, 1, QvifEventMemory::kPathPinPBus, &QvifEventMemory::pathPinPBus},
    {"Trans Path", kTransPaths, 0, QvifEventMemory::kTransPath, &QvifEventMemory::transPath},
    {"Hue Path", kEventHuePaths, 2, QvifEventMemory::kHuePath, &QvifEventMemory::huePath},
};

class MenuTime : public ListsMenu<QvifEventMemory, 1> {
public:
    MenuTime() : ListsMenu("Timeline", kTimelineList) {}
};
class MenuRun : public ListsMenu<QvifEventMemory, 1> {
public:
    MenuRun() : ListsMenu("Play", kPlayList) {}
};
class MenuEPath : public ListsMenu<QvifEventMemory, 4> {
public:
    MenuEPath() : ListsMenu("Path", kEventPathLists) {}
};

template <class... Menus>
void addAll(QvtkPage& page, Menus&... menus) {
    (page.add(menus), ...);
}

// What a numeric pad keeps of the reports and of its own keys.
struct PadState {
    bool padOpen = false;
    int32_t padMode = 0;
    int32_t padState = 0;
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

struct ShotMemoryPage {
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

struct EventMemoryPage {
    EventMemoryPage() {
        addAll(page, mark, eventDuration, totalDuration, timeline, run, store, recall, xpt, regi, path, memPvw);
    }

    QvtkPage page{"Event Memory"};
    MenuMark mark;
    MenuDuration eventDuration{"Event\nDuration", 0};
    MenuDuration totalDuration{"Total\nDuration", 1};
    MenuTime timeline;
    MenuRun run;
    MenuShot store{"Store\nSelect", 3};
    MenuShot recall{"Recall\nSelect", 4};
    MenuShot xpt{"XPT\nDisable", 5};
    MenuE_Regi regi;
    MenuEPath path;
    MenuEMempvw memPvw;
    EventPadState pad;
    VersionReport version;
};

// ---- the event timeline drawing ----

// What the event handler fills in; the style stays.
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

int frameRateOf(int format) { return qvif::formatFrameRate(format); }

void Timeline::fill(const QvifEventMemory& r, int padState) {
    fps = frameRateOf(systemRecord().format);
    if (r.editMode != 1) {
        pgmEventNo = memPvwEventNo = 0;
        pgmTime = memPvwTime = 0;
        return;
    }
    if (isOneOf(padState, {2, 3, 4, 7, 8, 9}))
        onPgm = true;
    else if (padState == 5 || padState == 6)
        onPgm = false;
    else
        onPgm = r.memPvwMode != 0;
    totalDuration = r.totalDuration;
    eventDuration = r.eventDuration;
    barFromCursor = r.barFromCursor;
    const auto eventNo = static_cast<int16_t>(r.currentEvent + 1);
    if (onPgm) {
        pgmEventNo = eventNo;
        pgmTime = r.currentTime;
    } else {
        eventDuration = 0;
        memPvwEventNo = eventNo;
        memPvwTime = r.currentTime;
    }
    if (QvtkMemory::instance().getEventTimeLine(entries) < 0)
        for (TimelineEntry& e : entries) e = TimelineEntry{};
    eventCount = 0;
    while (eventCount < kTimelineEntries && entries[eventCount].used != 0) ++eventCount;
}

// A time of f frames as minutes, seconds and frames, inside `format`.
void printTime(char (&out)[64], const char* format, uint32_t f, int32_t fps) {
    const auto rate = static_cast<uint32_t>(fps > 0 ? fps : 1);
    const uint32_t seconds = f / rate;
    std::snprintf(out, sizeof out, format, int(seconds / 60), int(seconds % 60), int(f % rate));
}

struct TimelineGeometry {
    double bar, box, slot, right;
    int markers;
};
constexpr TimelineGeometry kWideGeometry{760, 783, 763, 791, 64};
constexpr TimelineGeometry kNormalGeometry{360, 383, 363, 391, 32};
constexpr double kBarX = 21;
constexpr int kNormalWindow = 32;

// The pause mark at (x, y): a grey frame with a green triangle inside.
void drawPauseMark(QvtkPaint& p, double x, double y) {
    dialog_paint::grey(p, 0.8);
    p.drawRectangle(x - 2, y, 4, -1);
    p.drawRectangle(x - 3, y - 1, 6, -1);
    p.drawRectangle(x - 4, y - 2, 8, -4);
    p.drawRectangle(x - 3, y - 6, 6, -1);
    p.drawRectangle(x - 2, y - 7, 4, -1);
    p.color(0, 0.8, 0);
    p.drawRectangle(x - 2, y - 1, 1, -1);
    p.drawRectangle(x - 2, y - 2, 3, -1);
    p.drawRectangle(x - 2, y - 3, 5, -2);
    p.drawRectangle(x - 2, y - 5, 3, -1);
    p.drawRectangle(x - 2, y - 6, 1, -1);
}

void drawClipMark(QvtkPaint& p, double x, double y) {
    constexpr double kOffsets[] = {-2, -1, 0, -1, -2, -3, -4, -3, -2};
    p.color(0, 0.8, 0);
    for (int k = 0; k < 9; ++k) p.drawRectangle(x + kOffsets[k], y - k, 4, -1);
}

// One event marker on a bar whose marker row ends at `top` (49 PGM, 151 MEM-PVW).
void drawMarker(QvtkPaint& p, double x, double top, uint8_t kind) {
    if (kind == TimelineEntry::kMarker) {
        p.drawRectangle(x - 2, top, 2, -8);
        p.drawRectangle(x + 2, top, 2, -8);
        return;
    }
    for (int k = 0; k < 4; ++k) p.drawRectangle(x - k, top - 2 * k, 2 + 2 * k, -2);
}

void drawBox(QvtkPaint& p, const TimelineGeometry& g, double top, double slotTop) {
    p.drawRectangle(8, top, g.box, -2);
    p.drawRectangle(8, top, 2, -99);
    p.drawRectangle(8, top - 99, g.box, 2);
    p.drawRectangle(g.right, top, -2, -99);
    p.drawRectangle(18, slotTop, g.slot, -1);
    p.drawRectangle(18, slotTop, 2, -9);
    p.drawRectangle(18, slotTop - 9, g.slot, 1);
    p.drawRectangle(g.box, slotTop, -2, -9);
}

void Timeline::paint() {
    const TimelineGeometry& g = style == kWide ? kWideGeometry : kNormalGeometry;
    double t = onPgm ? pgmTime : memPvwTime;
    const int n = onPgm ? pgmEventNo : memPvwEventNo;
    int first = 0;
    double scale = totalDuration / g.bar;
    if (style != kWide && eventCount > kNormalWindow) {
        if (n > kNormalWindow) first = eventCount - kNormalWindow;
        double sum = 0;
        for (int k = first; k < first + kNormalWindow; ++k) sum += entries[k].duration;
        scale = sum / g.bar;
        if (n > kNormalWindow) t -= double(totalDuration) - sum;
    }
    QvtkPaint& p = dialog_paint::pixels(*this);
    drawBox(p, g, 208, 162);
    drawBox(p, g, 106, 60);
    if (totalDuration != 0) {
        p.color(0, 0.8, 0);
        p.drawRectangle(kBarX, 58, g.bar, -6);
        p.drawRectangle(kBarX, 160, g.bar, -6);
    }
    dialog_paint::grey(p, 0.8);
    p.drawString(18, 179, 120, 22, "MEM-PVW");
    p.drawString(18, 77, 100, 22, "PGM");
    p.fontAspect(0.9);
    auto onBar = [&](double offset) { return std::clamp(offset, 0.0, g.bar); };
    if (scale != 0) {
        p.color(0.8, 0, 0);
        const double y = onPgm ? 58 : 160;
        const double progress = onBar(t / scale);
        const double x = kBarX + progress;
        if (barFromCursor == 0)
            p.drawRectangle(kBarX, y, progress, -6);
        else
            p.drawRectangle(x, y, g.bar - progress, -6);
        dialog_paint::highlight(p);
        p.drawRectangle(x, onPgm ? 66 : 168, 2, -29);
    }
    dialog_paint::grey(p, 0.8);
    char text[64];
    const bool none = eventCount == 0;
    std::snprintf(text, sizeof text, "EVENT:%02d/%02d", none ? 0 : memPvwEventNo, int(eventCount));
    p.drawString(18, 115, 220, 15, text);
    printTime(text, "CURRENT TIME:%02dm%02ds%02df", memPvwTime, fps);
    p.drawString(199, 115, 220, 15, text);
    std::snprintf(text, sizeof text, "EVENT:%02d/%02d", none ? 0 : pgmEventNo, int(eventCount));
    p.drawString(18, 23, 220, 15, text);
    printTime(text, "CURRENT TIME:%02dm%02ds%02df", pgmTime, fps);
    p.drawString(199, 23, 220, 15, text);
    printTime(text, "EVENT DURATION:%02dm%02ds%02df", eventDuration, fps);
    p.drawString(18, 10, 220, 15, text);
    printTime(text, "TOTAL DURATION:%02dm%02ds%02df", totalDuration, fps);
    p.drawString(199, 10, 220, 15, text);
    double x = kBarX;
    double start = 0;
    for (int k = first; k < int(kTimelineEntries) && k < first + g.markers; ++k) {
        const TimelineEntry& e = entries[k];
        if (e.used == 0) break;
        if (e.pause != 0) {
            drawPauseMark(p, x, 182);
            drawPauseMark(p, x, 80);
        }
        if (e.clip != 0) {
            drawClipMark(p, x, 172);
            drawClipMark(p, x, 70);
        }
        const bool atCursor = start == t;
        auto markerColour = [&](bool active) {
            if (atCursor && active)
                dialog_paint::highlight(p);
            else
                p.color(0, 0.8, 0);
        };
        markerColour(onPgm);
        drawMarker(p, x, 49, e.kind);
        markerColour(!onPgm);
        drawMarker(p, x, 151, e.kind);
        if (scale != 0) x = kBarX + onBar(x - kBarX + e.duration / scale);
        start += e.duration;
    }
}

// ---- the static parts, in the order they are built ----

MEMORY memoryApp;
QvtkDialog shotDialog("Message Dialog", 1);
QvtkDialog eventDialog("Message Dialog", 1);
QvtkDefaultOwnerDraw statusDraw;
ShotMemoryPage shotPage;
EventMemoryPage eventPage;
MemList shotList(0);
MemList eventList(1);
Timeline normalTimeline(Timeline::kNormal);
Timeline wideTimeline(Timeline::kWide);

template <class Record>
void forward(const Record& record) {
    statusDraw.update(record);
}

// ---- the pad lamps ----

// Lamp key of register index i (0-9): keys 1-9, and 0 for index 9.
int lampKey(int index) { return (index + 1) % 10; }

enum Lamp : int { kOff = 0, kOn = 1, kStored = 2, kLit = 3, kRecallLamp = 5, kStepLamp = 6 };
enum DigitLamps : uint8_t { kNoDigits, kStoredDigits, kPageView };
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
    for (int i = 0; i < kPadKeys; ++i) setLamp(lampKey(i), kOff);
    if (row.digits == kStoredDigits) {
        for (int i = 0; i < kPadKeys; ++i)
            if (pad.padStatus[page * 10 + i] == 1) setLamp(lampKey(i), kStored);
    }
    if (row.digits == kPageView) {
        for (int p = 0; p < kPadPages; ++p)
            for (int i = 0; i < kPadKeys; ++i)
                if (pad.padStatus[p * 10 + i] == 1) setLamp(lampKey(p), kStored);
        setLamp(lampKey(page), kLit);
    }
    if (row.selectedLamp != 0 && pad.selectedKey >= 0 && pad.selectedKey < kPadKeys)
        setLamp(lampKey(pad.selectedKey), row.selectedLamp);
}

void setModeLamps(const PadState& pad) {
    setLamp(12, pad.padToggle == 1 ? kOn : kOff);
    setLamp(15, pad.padMode == 0 ? kOn : kOff);
    setLamp(16, pad.padMode == 1 ? kLit : kOff);
    setLamp(17, pad.padMode == 2 ? kOn : kOff);
}

// The lamps outside EDIT mode; returns the row used.
const LampRow& setPadLamps(const PadState& pad, bool shot) {
    const bool known = pad.padState >= 0 && pad.padState < int(std::size(kLampRows));
    const LampRow& row = known ? qvtable::entry(kLampRows, pad.padState) : kDarkRow;
    setDigitLamps(pad, row);
    setLamp(11, row.key11);
    setLamp(13, row.key13);
    setLamp(14, shot ? row.key14Shot : row.key14Event);
    setModeLamps(pad);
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
    MemoryCommands& kind = state.shot;
    PadState& pad = shotPage.pad;
    const int result = r.command.result;
    const int s = int16_t(r.command.state);
    int32_t& p = kind.pendingCommand;
    auto close = [&] {
        shotDialog.close();
        kind.timeoutCount = 0;
    };
    auto fail = [&] {
        MEMORY::showShotError(result);
        kind.timeoutCount = 0;
        p = -1;
    };
    if (p == kShotCopy || p == kShotRename || p == kShotStore || p == kShotUndoDelete || p == kShotDelete) {
        if (result == kMemoryDone) {
            close();
            if (p == kShotDelete) pad.padState = 10;
            p = -1;
            return;
        }
        if (result < 0) return fail();
    }
    if (pad.padMode != 1) return;
    if (result == kMemoryProgress && pad.padState < 10) {
        const int st = pad.padState;
        if (st == 5 || st == 6 || st == 8 || st == 9) pad.padState = 7;
        if (st == 2 || st == 3) pad.padState = 4;
        return;
    }
    if (result == kMemoryDone && isRecallCommand(p)) {
        close();
        int next = -1;
        if (p == kShotRecallPgm && s == kMemoryRecallFirst) next = pad.padMemPvwMode == 0 ? 8 : 2;
        if (p == kShotRecallMemPvw && s == 2) next = 5;
        if (p == kShotNextStep && s == kMemoryRecallLast) next = pad.padState + 1;
        if (p == kShotEndRecall && s == kMemoryIdle) next = pad.padMemPvwMode == 0 ? 7 : 4;
        if (next < 0)
            shotDialog.show(kStepError, QvtkDialog::kError);
        else
            pad.padState = next;
        p = -1;
        return;
    }
    if (p != -1 && result < 0) fail();
}

// ---- the numeric pads ----

// A digit key's register index: keys 1-9 are 0-8, key 0 is 9.
int indexOfKey(int key) { return key == 0 ? 9 : key - 1; }
bool isDigit(int key) { return key >= 0 && key <= 9; }
// States of a running recall, in which the pad keeps its mode.
bool recallActive(int s) { return s == 2 || s == 3 || s == 5 || s == 6 || s == 8 || s == 9; }

// What differs between the two pads outside EDIT mode.
template <class Record>
struct PadKind;
template <>
struct PadKind<QvifShotMemory> {
    static constexpr uint16_t kStore = kShotStore, kRecallPgm = kShotRecallPgm, kRecallMemPvw = kShotRecallMemPvw,
                              kNextStep = kShotNextStep, kEndRecall = kShotEndRecall, kDelete = kShotDelete,
                              kUndo = kShotUndoDelete;
    static constexpr const char* kStoredName = "SHOT%03d";
    static constexpr bool kKey14AfterEveryStep = false;
    static MemoryCommands& commands() { return state.shot; }
};
template <>
struct PadKind<QvifEventMemory> {
    static constexpr uint16_t kStore = kEventStore, kRecallPgm = kEventRecallPgm, kRecallMemPvw = kEventRecallMemPvw,
                              kNextStep = kEventNextStep, kEndRecall = kEventEndRecall, kDelete = kEventDelete,
                              kUndo = kEventUndo;
    static constexpr const char* kStoredName = "EMEM%03d";
    static constexpr bool kKey14AfterEveryStep = true;
    static MemoryCommands& commands() { return state.event; }
};

// Keys of a pad outside EDIT mode, for either memory.
template <class Record>
class PadKeys {
public:
    using Kind = PadKind<Record>;
    explicit PadKeys(PadState& padState) : pad(padState) {}

    // Kind 1; true when the lamps are to be refreshed.
    bool press(int key);
    // Kind 3 on a digit key: store or delete.
    bool secondAction(int key);

private:
    void command(uint16_t c) {
        Record r;
        sendCommand(r, Kind::commands(), c);
    }
    // The register index of the pad's page.
    void addressed(uint16_t c, int index) {
        Record r;
        r.mask = Record::kPadPage | Record::kPadIndex;
        r.padPage = static_cast<uint8_t>(pad.padPage);
        r.padIndex = static_cast<uint8_t>(index);
        sendCommand(r, Kind::commands(), c);
    }
    bool digit(int key);
    bool modeKey(int mode);

    PadState& pad;
};

template <class Record>
bool PadKeys<Record>::digit(int key) {
    const int i = indexOfKey(key);
    const int r = pad.padPage * 10 + i;
    int& s = pad.padState;
    if (s == 1 || s == 11) {
        sendMasked(Record::kPadPage, &Record::padPage, static_cast<uint8_t>(i));
        pad.padPage = i;
        s = s == 1 ? 0 : 10;
        return true;
    }
    if (pad.padMode != 1) return true;
    if (isOneOf(s, {0, 4, 7}) && pad.padStatus[r] == 1) {
        addressed(pad.padMemPvwMode == 0 ? Kind::kRecallMemPvw : Kind::kRecallPgm, i);
        Kind::commands().currentRegister = r;
        pad.selectedKey = i;
        return true;
    }
    if (i != pad.selectedKey) return true;
    if (isOneOf(s, {2, 5, 8})) command(Kind::kNextStep);
    if (isOneOf(s, {3, 9})) command(Kind::kRecallPgm);
    if (s == 6) command(Kind::kRecallMemPvw);
    return true;
}

// Keys 15, 16 and 17: store, recall and delete mode.
template <class Record>
bool PadKeys<Record>::modeKey(int mode) {
    if (mode != 1 && pad.padMode == 1 && recallActive(pad.padState)) return false;
    if (pad.padMode == mode) return true;
    pad.padMode = mode;
    pad.padState = 0;
    return true;
}

template <class Record>
bool PadKeys<Record>::press(int key) {
    int& s = pad.padState;
    if (isDigit(key)) return digit(key);
    switch (key) {
        case 11:
            if (pad.padMode == 2 && (s == 10 || s == 11)) {
                command(Kind::kUndo);
                s = 0;
            } else if (pad.padMode == 1 && recallActive(s)) {
                command(Kind::kEndRecall);
            }
            return true;
        case 12:
            if (pad.padMode == 1 && !recallActive(s)) {
                pad.padToggle = pad.padToggle == 0 ? 1 : 0;
                sendMasked(Record::kPadToggle, &Record::padToggle, static_cast<uint8_t>(pad.padToggle));
            }
            return true;
        case 13:
            if (isOneOf(s, {0, 4, 7})) s = 1;
            else if (s == 1) s = 0;
            else if (s == 10) s = 11;
            else if (s == 11) s = 10;
            return true;
        case 14:
            if (pad.padMode != 1) return true;
            if (Kind::kKey14AfterEveryStep) {
                if (isOneOf(s, {3, 7, 9})) command(Kind::kRecallPgm);
                if (isOneOf(s, {2, 8})) command(Kind::kNextStep);
                return true;
            }
            if (s == 8) command(Kind::kNextStep);
            if (s == 7 || s == 9) command(Kind::kRecallPgm);
            return true;
        case 15: return modeKey(0);
        case 16: return modeKey(1);
        case 17: return modeKey(2);
        default: return false;
    }
}

template <class Record>
bool PadKeys<Record>::secondAction(int key) {
    if (!isDigit(key)) return false;
    const int i = indexOfKey(key);
    const int r = pad.padPage * 10 + i;
    if (pad.padMode == 0 && pad.padState == 0 && pad.padStatus[r] == 0) {
        Record rec;
        rec.mask = Record::kPadPage | Record::kPadIndex | Record::kRegName;
        rec.padPage = static_cast<uint8_t>(pad.padPage);
        rec.padIndex = static_cast<uint8_t>(i);
        std::snprintf(rec.regName, sizeof rec.regName, Kind::kStoredName, r + 1);
        sendCommand(rec, Kind::commands(), Kind::kStore);
        return true;
    }
    if (pad.padMode == 2 && (pad.padState == 0 || pad.padState == 10) && pad.padStatus[r] == 1) {
        addressed(Kind::kDelete, i);
        if (Kind::commands().currentRegister == r) Kind::commands().currentRegister = -1;
    }
    return true;
}

// Page open and close, and whether a key may be taken now.
bool padTakesKeys(PadState& pad, const QvifEvent& e, const MemoryCommands& kind, void (*refresh)()) {
    if (e.kind == QvifEvent::kPageOpened) {
        pad.padOpen = true;
        refresh();
    }
    if (e.kind == QvifEvent::kPageClosed) pad.padOpen = false;
    return pad.padOpen && kind.pendingCommand == -1;
}

// ---- the event pad ----

void updateEventPadLeds(const EventPadState& pad) {
    if (!pad.padOpen) return;
    if (pad.editMode != 1) {
        setPadLamps(pad, false);
        setLamp(18, kOff);
        return;
    }
    for (int i = 0; i < kPadKeys; ++i) setLamp(lampKey(i), pad.lampTimers[i] > 0 ? kLit : kOff);
    setLamp(11, pad.undoLamp == 1 ? kLit : kOff);
    setLamp(13, kOff);
    int key14 = kLit;
    if (pad.eventStarts[0] == 0) key14 = kOff;
    else if (isOneOf(pad.padState, {2, 5, 8})) key14 = kRecallLamp;
    else if (isOneOf(pad.padState, {3, 6, 9})) key14 = kStepLamp;
    setLamp(14, key14);
    setLamp(12, pad.padToggle == 1 ? kOn : kOff);
    for (int key : {15, 16, 17}) setLamp(key, kOff);
    setLamp(18, kLit);
}

void refreshShotLamps() { updateShotPadLeds(shotPage.pad); }
void refreshEventLamps() { updateEventPadLeds(eventPage.pad); }

// A failed read leaves no event start, so nothing stale is walked.
void refillEventStarts(EventPadState& pad) {
    for (uint32_t& s : pad.eventStarts) s = 0;
    if (QvtkMemory::instance().getEventTimeLine(pad.timelineBuffer) < 0) return;
    if (pad.timelineBuffer[0].used != 0) pad.eventStarts[0] = 1;
    for (size_t k = 1; k < kTimelineEntries; ++k) {
        if (pad.timelineBuffer[k].used == 0) continue;
        const uint64_t start = eventStartTime(pad.timelineBuffer, k);
        pad.eventStarts[k] = start > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(start);
    }
}

bool atEventStart(const EventPadState& pad) {
    for (size_t k = 0; k < kTimelineEntries && pad.eventStarts[k] != 0; ++k) {
        const uint32_t start = pad.eventStarts[k];
        if (k == 0 ? pad.currentTime == 0 : pad.currentTime == start) return true;
        if (start > pad.currentTime) return false;
    }
    return false;
}

struct EditKey {
    int key;
    bool refusedWhileStepping;  // in every running recall state, else only in 2, 5 and 8
    bool needsEventStart;
    uint16_t command;
};
constexpr EditKey kEditKeys[] = {
    {0, false, false, 19}, {1, false, false, 17}, {2, false, false, 18}, {4, false, false, 14},
    {5, true, false, 15},  {6, true, true, 16},   {7, true, false, 11},  {8, true, true, 12},
    {9, true, false, 13},  {10, false, false, 20}, {11, true, false, kEventUndo},
};
constexpr int kBarKey = 3;

void sendEditCommand(uint16_t command) {
    QvifEventMemory r;
    r.mask = QvifEventMemory::kEventIndex;
    r.eventIndex = static_cast<uint8_t>(state.currentEventIndex);
    sendCommand(r, state.event, command);
    flush();
}

void commandOnlyTo(MemoryCommands& kind, uint16_t command) {
    QvifEventMemory r;
    sendCommand(r, kind, command);
}

void editKey(EventPadState& pad, int key) {
    const int s = pad.padState;
    if (key >= 15 && key <= 17) {
        commandOnlyTo(state.event, kEventLeaveEdit);
        pad.padMode = key - 15;
        return updateEventPadLeds(pad);
    }
    const bool stepping = recallActive(s);
    const bool firstStep = isOneOf(s, {2, 5, 8});
    if (key == kBarKey) {
        if (stepping) return;
        pad.barFromCursor = pad.barFromCursor == 0 ? 1 : 0;
        sendMasked(QvifEventMemory::kBarFromCursor, &QvifEventMemory::barFromCursor,
                   static_cast<uint8_t>(pad.barFromCursor));
        return flush();
    }
    if (key == 14) {
        if (pad.eventStarts[0] != 0) sendEditCommand(firstStep ? kEventNextStep : kEventRecallPgm);
        return;
    }
    for (const EditKey& k : kEditKeys) {
        if (k.key != key) continue;
        if (k.refusedWhileStepping ? stepping : firstStep) return;
        if (k.needsEventStart && !atEventStart(pad)) return;
        return sendEditCommand(k.command);
    }
}

// The event reply; true when the lamps change.
bool processEventReply(const QvifEventMemory& r) {
    if ((r.command.mask & CommandBlock::kResult) == 0) return false;
    MemoryCommands& kind = state.event;
    EventPadState& pad = eventPage.pad;
    const int result = r.command.result;
    const int s = int16_t(r.command.state);
    int32_t& p = kind.pendingCommand;
    bool changed = false;
    auto close = [&] {
        eventDialog.close();
        kind.timeoutCount = 0;
    };
    auto fail = [&] {
        kind.timeoutCount = 0;
        MEMORY::showEventError(result);
        p = -1;
        changed = true;
    };
    auto done = [&] {
        p = -1;
        changed = true;
    };
    const bool editCommand = p >= kEventEditFirst && p <= kEventSetTotalDuration;
    if (p == kEventEnterEdit || p == kEventLeaveEdit || p == kEventDelete || editCommand ||
        isOneOf(p, {kEventCopy, kEventRename, kEventStore, kEventUndo})) {
        if (result < 0) {
            fail();
            return changed;
        }
        if (result == kMemoryDone) {
        close();
        if (p == kEventEnterEdit && s == kMemoryEditing) {
            refillEventStarts(pad);
            pad.undoLamp = 0;
        }
        if (p == kEventLeaveEdit && s == kMemoryIdle) pad.padState = 0;
        if (p == kEventDelete) pad.padState = 10;
        if (p == kEventUndo) pad.undoLamp = 0;
        if (isOneOf(p, {13, 14, 15, 16, kEventSetDuration})) pad.undoLamp = 1;
        if (p == 12) pad.lampTimers[7] = 2;
        if (p == 16) pad.lampTimers[5] = 2;
        done();
        return changed;
        }
    }
    if (result == kMemoryProgress) {
        int& st = pad.padState;
        if (s == kMemoryRecallLast && isOneOf(st, {2, 5, 8})) ++st;
        if (s == kMemoryIdle && isOneOf(st, {5, 6, 8, 9})) st = 7;
        if (s == kMemoryIdle && isOneOf(st, {2, 3})) st = 4;
        changed = true;
    }
    if (result == kMemoryDone && p >= kEventRecallPgm && p <= kEventEndRecall) {
        close();
        int next = -1;
        if (p == kEventRecallPgm && s == kMemoryRecallFirst) next = pad.padMemPvwMode == 0 ? 8 : 2;
        if (p == kEventRecallPgm && s == kMemoryRecallLast) next = pad.padMemPvwMode == 0 ? 9 : 3;
        if (p == kEventRecallMemPvw && s == 2) next = 5;
        if (p == kEventRecallMemPvw && s == kMemoryRecallLast) next = 6;
        if (p == kEventNextStep && s == kMemoryRecallLast) next = pad.padState + 1;
        if (p == kEventEndRecall && s == kMemoryIdle) next = pad.padMemPvwMode == 0 ? 7 : 4;
        if (next < 0)
            eventDialog.show(kStepError, QvtkDialog::kError);
        else
            pad.padState = next;
        done();
    }
    if (p != -1 && result < 0) fail();
    return changed;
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

}  // namespace

int MEMORY::init(int, char**) {
    state = AppState{};
    shotPage.pad = PadState{};
    eventPage.pad = EventPadState{};
    eventPage.eventDuration.reset();
    eventPage.totalDuration.reset();
    shotList.reset();
    eventList.reset();
    normalTimeline.reset();
    wideTimeline.reset();
    shotDialog.close();
    eventDialog.close();
    if (!AppConnection::connect("MEMORY APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("SHOT", kShotMenuId, kShotPage);
    AppConnection::registerPage("EVENT", kEventMenuId, kEventPage);
    AppConnection::registerPage("SHOT MEM", kShotPadMenuId, kShotPadPage);
    AppConnection::registerPage("EVENT MEM", kEventPadMenuId, kEventPadPage);
    shotPage.page.set(shotList);
    eventPage.page.set(eventList);
    shotPage.page.set(shotDialog);
    eventPage.page.set(eventDialog);
    eventPage.version.send(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&forward<QvifKey>);
    AppConnection::setCallback<QvifBkgd>(&forward<QvifBkgd>);
    AppConnection::setCallback<QvifTime>(&forward<QvifTime>);
    AppConnection::setCallback<QvifConfig>(&forward<QvifConfig>);
    AppConnection::setCallback<QvifBus>(&forward<QvifBus>);
    AppConnection::setCallback<QvifXptAssign>(&forward<QvifXptAssign>);
    AppConnection::setCallback<QvifSystem>(&MEMORY::onSystem);
    AppConnection::setCallback<QvifEventMemory>(&MEMORY::onEventMemory);
    AppConnection::setCallback<QvifShotMemory>(&MEMORY::onShotMemory);
    AppConnection::setCallback<QvifEvent>(&MEMORY::onEvent);
    shotDialog.setCallback([](int) {});
    eventDialog.setCallback([](int) {});
    AppConnection::setCallback(&MEMORY::onTimer, kTimerMs);
    return 1;
}

void MEMORY::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askAgain<QvifEventMemory>();
}

void MEMORY::onShotMemory(const QvifShotMemory& r) {
    showRegisterMenus(shotPage, r);

    PadState& pad = shotPage.pad;
    const bool statusChanged = pad.takeStatus(r.status);
    pad.padMemPvwMode = r.memPvwMode;
    pad.padToggle = r.padToggle;
    pad.padPage = checkedPadPage(r.padPage);
    bool replied = false;
    if (r.command.mask & CommandBlock::kResult) {
        processShotReply(r);
        replied = true;
    }
    if (statusChanged || replied) updateShotPadLeds(pad);
    shotList.refill(r.padPage);
}

void MEMORY::onEventMemory(const QvifEventMemory& r) {
    EventMemoryPage& e = eventPage;
    e.mark.show(r);
    e.eventDuration.update(r);
    e.totalDuration.update(r);
    e.timeline.show(r);
    e.run.show(r);
    showRegisterMenus(e, r);

    EventPadState& pad = e.pad;
    pad.editMode = r.editMode;
    state.currentEventIndex = r.currentEvent;
    pad.padPage = checkedPadPage(r.padPage);
    pad.takeStatus(r.status);
    pad.padMemPvwMode = r.memPvwMode;
    pad.padToggle = r.padToggle;
    pad.currentTime = r.currentTime;
    pad.barFromCursor = r.barFromCursor;
    if (pad.editMode == 1) refillEventStarts(pad);
    if (processEventReply(r)) updateEventPadLeds(pad);

    eventList.refill(r.padPage);
    normalTimeline.fill(r, pad.padState);
    wideTimeline.fill(r, pad.padState);
    if (r.editMode != 1) return e.page.set(eventList);
    e.page.set(r.timelineView == 0 ? normalTimeline : wideTimeline);
}

void MEMORY::onEvent(const QvifEvent& event) {
    switch (event.pageId) {
        case kShotPage: return shotPage.page.dispatchEvent(event);
        case kEventPage: return eventPage.page.dispatchEvent(event);
        case kShotPadPage: break;
        case kEventPadPage: return onEventPadKey(eventPage, event);
        default: return;
    }
    PadState& pad = shotPage.pad;
    if (padTakesKeys(pad, event, state.shot, &refreshShotLamps)) {
        PadKeys<QvifShotMemory> keys(pad);
        const bool refresh = event.kind == QvifEvent::kPadKey      ? keys.press(event.code)
                             : event.kind == QvifEvent::kPadAction ? keys.secondAction(event.code)
                                                                   : false;
        if (refresh) updateShotPadLeds(pad);
    }
    flush();
}

void MEMORY::onEventPadKey(EventMemoryPage& page, const QvifEvent& event) {
    EventPadState& pad = page.pad;
    if (!padTakesKeys(pad, event, state.event, &refreshEventLamps)) return flush();
    if (pad.editMode == 1) {
        if (event.kind == QvifEvent::kPadKey) editKey(pad, event.code);
        return;
    }
    if (event.kind == QvifEvent::kPadKey && event.code == 18) {
        commandOnlyTo(state.event, kEventEnterEdit);
        return flush();
    }
    PadKeys<QvifEventMemory> keys(pad);
    const bool refresh = event.kind == QvifEvent::kPadKey      ? keys.press(event.code)
                         : event.kind == QvifEvent::kPadAction ? keys.secondAction(event.code)
                                                               : false;
    if (refresh) updateEventPadLeds(pad);
    flush();
}

void MEMORY::onTimer(const QvifTimerEvent&) {
    bool lampsOut = false;
    for (int32_t& t : eventPage.pad.lampTimers)
        if (t > 0 && --t == 0) lampsOut = true;
    if (++state.tickCount >= kTimerCallsPerStep) {
        state.tickCount = 0;
        struct Countdown {
            MemoryCommands& kind;
            QvtkDialog& dialog;
        };
        for (const Countdown& c : {Countdown{state.shot, shotDialog}, Countdown{state.event, eventDialog}}) {
            if (c.kind.timeoutCount == 0) continue;
            if (--c.kind.timeoutCount != 0) continue;
            c.dialog.show(kTimeOut, QvtkDialog::kError);
            c.kind.pendingCommand = -1;
        }
    }
    if (lampsOut) updateEventPadLeds(eventPage.pad);
}

void MEMORY::showShotError(int errNo) { showError(shotDialog, Kind::Shot, errNo); }
void MEMORY::showEventError(int errNo) { showError(eventDialog, Kind::Event, errNo); }
