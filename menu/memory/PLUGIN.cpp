// The plug-in app: the page "Plug-in" with one menu per slot that holds a
// plug-in file (open its menu, enable it, its version, delete it) and the
// list of all ten slots.
//
// The engine starts the plug-ins on its own; the app follows the start
// with a progress message and a time-out per slot, and runs the delete
// command with a confirmation, a progress message and a time-out of its own.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "DialogPaint.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkPaint.h"
#include "QvtkServices.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "VersionReport.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_plugin.h"
#include "qvif_system.h"
#include "qvif_text.h"
#include "qvif_xpt_assign.h"

// Follows up to ten plug-in slots through engine records, one-second ticks and dialog answers, and
// keeps the slot menus, the slot list and one shared message dialog in step. The handlers are
// static, so they work on the objects at file scope. A record first updates the slot menus, then
// may add menus and raise the start message, then moves the start time-outs on, and last fills the
// list; the second and third steps rely on the ones before them. Ticks run the start and delete
// time-outs, and a dialog answer goes to the slot menus, whose delete phase decides which one
// acts.
class PLUGIN : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onPlugin(const QvifPlugin& record);
    static void onEvent(const QvifEvent& event);
    static void onDialogClosed(int answer);
    static void onTimer(const QvifTimerEvent& tick);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 7;
constexpr int kPluginMenuId = 10;
constexpr int kPluginPage = 0;
constexpr int kFirstPluginMenuId = 30;  // slot k's own menu is 30 + k
constexpr int kTimerMs = 1000;
constexpr int kAppNumber = 10;  // in the fallback error texts
// Counted down once per timer tick, so it means seconds only while kTimerMs is 1000: 300 ticks
// make five minutes.
constexpr int16_t kTimeoutSeconds = 300;
constexpr int kSlots = int(QvifPlugin::kSlots);

constexpr int16_t kStartError = -1000;
constexpr int16_t kStartTimeout = -1099;
constexpr int16_t kBusy = -1;
constexpr int16_t kDeleteError = -2000;
constexpr int16_t kDeleteTimeout = -2099;

constexpr char kStarting[] = "Plug-in Application is starting\nPlease stand by.";
// Shown when the app's own count runs out, so the code is written in. It reads the same as -1099
// printed with "%06d", where the sign takes one of the six places.
constexpr char kStartTimedOut[] = "Starting Plug-in application\ntimeout error.\n(Plugin APP)(ErrNo=-01099)";
constexpr char kConfirmDelete[] = "Delete Plug-in Application.\nOK?";
constexpr char kDeletingText[] = "Deleting Plug-in Application.\nDo not turn off power until complete.";
constexpr char kDeleteTimedOut[] = "Deleting Plug-in application\ntimeout error.\n(ErrNo=-02099)";
constexpr char kCompleted[] = "Completed";
constexpr char kNoFile[] = "(No File)";

// An error text for a result code: the texts with a message, and the
// fallback with the code and the app's number.
struct ErrorText {
    int16_t code;
    const char* text;  // "%06d" takes the code
};
constexpr ErrorText kStartErrors[] = {
    {kStartError, "Plug-in Application Starting Error\n(ErrNo=%06d)"},
    {kStartTimeout, "Starting Plug-in application\ntimeout error.\n(Plugin APP)(ErrNo=%06d)"},
};
constexpr char kStartFallback[] = "I failed in the reading of data.\nError Code(%06d:%02d)";
constexpr ErrorText kDeleteErrors[] = {
    {kBusy, "Please wait for previous process\nto complete.\n(ErrNo=-00001)"},
    {kDeleteError, "Plug-in Application Deleting Error\n(ErrNo=%06d)"},
    {kDeleteTimeout, "Deleting Plug-in application\ntimeout error.\n(ErrNo=%06d)"},
};
constexpr char kDeleteFallback[] = "I failed in deletion.\nError Code(%06d:%02d)";

// The formats are the constants above, never a text from a record.
template <size_t N>
void formatError(char (&out)[N], const ErrorText* table, size_t count, const char* fallback, int code) {
    // The first row with the code wins. Code -1000 in the start table gives "ErrNo=-01000"; a code
    // without a row, say -7, gives "(-00007:10)" through the fallback.
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code != code) continue;
        // A text without a conversion, such as the one for kBusy, leaves the argument unused.
        // Output longer than N - 1 characters is cut.
        std::snprintf(out, N, table[i].text, code);
        return;
    }
    std::snprintf(out, N, fallback, code, kAppNumber);
}

struct SlotTexts {
    explicit SlotTexts(const PluginEntry& e) {
        qvif::setRecordText(name, qvif::recordText(e.pluginName));
        qvif::setRecordText(version, qvif::recordText(e.pluginVersion));
    }
    char name[PluginEntry::kNameSize];
    char version[PluginEntry::kVersionSize];
};

// Both states keep the progress message up, but followStart() arms a time-out for kStarting alone.
bool isStarting(int16_t state) { return state == PluginEntry::kStarting || state == PluginEntry::kStartingKept; }
// Without this bit a report changes neither the slot's list row nor enableAtReady.
bool reportsStartState(const PluginEntry& e) { return (e.startMask & PluginEntry::kStartState) != 0; }

QvtkDialog& messageDialog();

void askPlugin() { askAgain<QvifPlugin>(); }

// ---- one slot ----

class MenuPlug : public QvtkSubmenu {
public:
    // Position 2 only shows the version.
    static constexpr int kOpenMenu = 0, kEnable = 1, kDelete = 3;
    // A value of the field deleted, not a widget position, although there is a position 2 as well.
    static constexpr int kDeleted = 2;
    // kConfirming waits for the answer to the question, kDeleting for the engine's result after
    // the command was sent.
    enum DeletePhase { kIdle = 0, kConfirming = 1, kDeleting = 2 };

    // The order given to set() must match kOpenMenu, kEnable and kDelete, because valueChanged()
    // tells the widgets apart by position.
    explicit MenuPlug(int index) : QvtkSubmenu("Plug"), slot(index) { set(&openMenu, &enable, &version, &remove); }
    void valueChanged(int pos) override;
    void onDialogClosed(int answer);
    // The slot's entry of a report: step 1 of the report handler.
    void show(const PluginEntry& e);
    // The widgets as a new slot menu shows the entry.
    void take(const PluginEntry& e);
    // One second of the delete time-out.
    void countDown();
    void reset();
    // A Delete press elsewhere ends a confirmation still waiting here.
    void dropConfirmation();

    int slot;
    int enableAtReady = -1;
    int deleted = 0;
    int deletePhase = kIdle;
    Countdown deleteWait;

private:
    void applyOpenRule(const PluginEntry& e);
    void endDelete() {
        deletePhase = kIdle;
        deleteWait.stop();
    }

    QvtkPushButton openMenu{"Open Menu"};
    QvtkCheckBox enable{"Enable"};
    QvtkLabel version{"Version", "*.*"};
    QvtkPushButton remove{"Delete"};
};

void dropOtherConfirmations(const MenuPlug& pressed);

// The widgets are enabled again because a finished delete has greyed them out. The slot number
// stays, as it ties this menu to its entry in the records.
void MenuPlug::reset() {
    setName("Plug");
    enable.setInitialValue(1);
    version.setValue("*.*");
    setAllEnabled(*this, true);
    enableAtReady = -1;
    deleted = 0;
    endDelete();
}

void MenuPlug::valueChanged(int pos) {
    // Slot 3, for example, opens menu 33. enableAtReady is tested here as well as in
    // applyOpenRule(), so a press before the ready report opens nothing.
    if (pos == kOpenMenu && enableAtReady == 1) QvtkPluginApp::instance().openMenu(kFirstPluginMenuId + slot);
    if (pos == kEnable) {
        QvifPlugin r;
        // The mask names the field being sent; just this slot's entry is filled in.
        r.entry[slot].mask = PluginEntry::kEnable;
        r.entry[slot].enable = stateOf(enable);
        return send(r);
    }
    if (pos == kDelete) {
        // The slots share one dialog, so an older question must lose its claim first; otherwise a
        // single OK would start two deletes.
        dropOtherConfirmations(*this);
        messageDialog().show(kConfirmDelete, QvtkDialog::kQuestion);
        deletePhase = kConfirming;
    }
    askPlugin();
}

void MenuPlug::dropConfirmation() {
    // A slot in kDeleting is left alone: its command is already sent and its result is still
    // awaited.
    if (deletePhase == kConfirming) endDelete();
}

void MenuPlug::onDialogClosed(int answer) {
    if (deletePhase == kConfirming && answer == QvtkDialog::kOk) {
        QvifPlugin r;
        r.entry[slot].deleteCommand.mask = CommandBlock::kCommand;
        r.entry[slot].deleteCommand.command = PluginEntry::kDelete;
        send(r);
        deletePhase = kDeleting;
        deleteWait.start(kTimeoutSeconds);
        messageDialog().show(kDeletingText, QvtkDialog::kProgress);
        return;
    }
    if (deletePhase == kIdle) return;
    const bool answered = answer == QvtkDialog::kOk || answer == QvtkDialog::kCancel;
    endDelete();
    if (answered) messageDialog().close();
}

void MenuPlug::countDown() {
    if (!deleteWait.expired()) return;
    messageDialog().show(kDeleteTimedOut, QvtkDialog::kError);
    deletePhase = kIdle;
}

void MenuPlug::applyOpenRule(const PluginEntry& e) {
    // Open Menu needs three things at once: the slot is not deleted, it was enabled when it became
    // ready, and this entry still says ready.
    openMenu.setEnabled(deleted != kDeleted && enableAtReady == 1 && e.startState == PluginEntry::kReady);
}

void MenuPlug::take(const PluginEntry& e) {
    const SlotTexts texts(e);
    setName(texts.name);
    version.setValue(texts.version);
    enable.setValue(e.enable);
    applyOpenRule(e);
}

void MenuPlug::show(const PluginEntry& e) {
    enable.setValue(e.enable);
    if (enableAtReady < 0 && reportsStartState(e) && e.startState == PluginEntry::kReady) enableAtReady = e.enable;
    const SlotTexts texts(e);
    setName(texts.name);
    version.setValue(texts.version);
    applyOpenRule(e);
    if (deletePhase == kDeleting && (e.deleteCommand.mask & CommandBlock::kResult)) {
        messageDialog().close();
        deleteWait.stop();
        const int16_t result = e.deleteCommand.result;
        if (result == 0) {
            messageDialog().show(kCompleted, QvtkDialog::kNotice);
            deleted = kDeleted;
        } else {
            deletePhase = kIdle;
            char text[160];
            formatError(text, kDeleteErrors, std::size(kDeleteErrors), kDeleteFallback, result);
            messageDialog().show(text, QvtkDialog::kError);
        }
    }
    if (deleted == kDeleted) setAllEnabled(*this, false);
}

// ---- the list of all slots ----

class PlugList : public QvtkOwnerDraw {
public:
    PlugList() : QvtkOwnerDraw(1) {}
    void paint() override;
    void setRow(int k, const PluginEntry& e);
    void reset();

private:
    struct Row {
        char name[PluginEntry::kNameSize] = {};
        char version[PluginEntry::kVersionSize] = {};
    };
    Row rows[kSlots];
};

void PlugList::reset() {
    for (Row& row : rows) row = Row{};
}

void PlugList::setRow(int k, const PluginEntry& e) {
    Row& row = rows[k];
    if (e.startState == PluginEntry::kNoFile) {
        qvif::setRecordText(row.name, kNoFile);
        row.version[0] = '\0';
        return;
    }
    const SlotTexts texts(e);
    std::memcpy(row.name, texts.name, sizeof row.name);
    std::memcpy(row.version, texts.version, sizeof row.version);
}

void PlugList::paint() {
    constexpr double kWidth = 400, kRow = 20, kText = 20;
    constexpr double kTitleBottom = 220, kHeadBottom = 200, kFirstRow = 180;
    constexpr double kNoX = 10, kNoW = 30, kNameX = 60, kNameW = 240, kVersionX = 320, kVersionW = 80;
    // The negative height draws each stripe downwards from its y. The one from 200 to 180 lies
    // behind slot 0 and the one from 160 to 140 behind slot 2, so every second row is shaded.
    constexpr double kStripes[] = {200, 160, 120, 80, 40};
    QvtkPaint& p = dialog_paint::pixels(*this);
    dialog_paint::grey(p, 0.4);
    p.drawRectangle(0, kTitleBottom, kWidth, -kRow);
    p.drawRectangle(0, 0, kWidth, 2);
    dialog_paint::grey(p, 0.2);
    for (double y : kStripes) p.drawRectangle(0, y, kWidth, -kRow);
    p.color(1, 1, 1);
    p.drawString(kNoX, kTitleBottom, 120, kText, "Plug-in List");
    p.drawString(kNoX, kHeadBottom, kNoW, kText, "No.");
    p.drawString(kNameX, kHeadBottom, kNameW, kText, "Plug-in name");
    p.drawString(kVersionX, kHeadBottom, kVersionW, kText, "Version");
    for (int k = 0; k < kSlots; ++k) {
        // Slot 0 is at y 180 and slot 9 at 0, so ten rows fill the space exactly; another slot
        // would fall below the drawing.
        const double y = kFirstRow - kRow * k;
        char number[8];
        std::snprintf(number, sizeof number, "%2d", k + 1);
        p.drawString(kNoX, y, kNoW, kText, number);
        p.drawString(kNameX, y, kNameW, kText, rows[k].name);
        p.drawString(kVersionX, y, kVersionW, kText, rows[k].version);
    }
}

// ---- the page ----

enum StartingShown : uint16_t { kNeverShown = 0, kStartInProgress = 1, kStartFinished = 2 };

struct PluginPage {
    PluginPage();
    // Back to the page as built: no slot menus, nothing started.
    void reset();
    // Steps 2 and 3 of the report handler.
    void addSlots(const QvifPlugin& r);
    void followStart(const QvifPlugin& r);
    void countStarts();
    void endStartWait(int k) {
        startWait[k].stop();
        startEnded[k] = true;
    }

    QvtkPage page{"Plug-in"};
    PluginEntry entries[kSlots];
    MenuPlug menus[kSlots]{MenuPlug(0), MenuPlug(1), MenuPlug(2), MenuPlug(3), MenuPlug(4),
                           MenuPlug(5), MenuPlug(6), MenuPlug(7), MenuPlug(8), MenuPlug(9)};
    bool added[kSlots] = {};
    VersionReport version;
    uint16_t startingShown = kNeverShown;
    // A slot's start is timed once: from its first "starting" report until
    // it leaves the starting states, or any slot's time-out ends them all.
    Countdown startWait[kSlots];
    bool startEnded[kSlots] = {};
};

PLUGIN plugin;
QvtkDialog dialog("Message Dialog", 1);
QvtkDefaultOwnerDraw statusDraw;
PluginPage pluginPage;
PlugList plugList;

// Lets the MenuPlug methods above reach the dialog, which is defined after them.
QvtkDialog& messageDialog() { return dialog; }

PluginPage::PluginPage() { reset(); }

void PluginPage::reset() {
    page.clear();
    for (MenuPlug& m : menus) m.reset();
    for (PluginEntry& e : entries) e = PluginEntry{};
    for (bool& a : added) a = false;
    for (Countdown& wait : startWait) wait.stop();
    for (bool& ended : startEnded) ended = false;
    startingShown = kNeverShown;
}

void dropOtherConfirmations(const MenuPlug& pressed) {
    for (MenuPlug& m : pluginPage.menus)
        if (&m != &pressed) m.dropConfirmation();
}

void PluginPage::addSlots(const QvifPlugin& r) {
    for (int k = 0; k < kSlots; ++k) {
        const PluginEntry& e = r.entry[k];
        entries[k] = e;
        // A menu joins the page once, when its slot first reports something other than kNoFile.
        // Later changes reach it through show(), which also runs for menus not yet added.
        if (e.startState != PluginEntry::kNoFile && !added[k]) {
            menus[k].take(e);
            page.add(menus[k]);
            added[k] = true;
        }
        // Has to run before followStart(), which does nothing until the start is marked as in
        // progress; this way the first starting record also arms its time-outs.
        if (startingShown == kNeverShown && isStarting(e.startState)) {
            dialog.show(kStarting, QvtkDialog::kProgress);
            startingShown = kStartInProgress;
        }
    }
}

void PluginPage::followStart(const QvifPlugin& r) {
    if (startingShown != kStartInProgress) return;
    bool starting = false;
    int failed = -1;
    for (int k = 0; k < kSlots; ++k) {
        const int16_t state = r.entry[k].startState;
        if (state == PluginEntry::kStarting) {
            if (!startEnded[k] && !startWait[k].running()) startWait[k].start(kTimeoutSeconds);
        } else if (state != PluginEntry::kStartingKept) {
            endStartWait(k);
        }
        if (isStarting(state)) starting = true;
        if (state < 0) failed = k;
    }
    if (starting) return;
    startingShown = kStartFinished;
    dialog.close();
    if (failed < 0) return;
    char text[160];
    formatError(text, kStartErrors, std::size(kStartErrors), kStartFallback, r.entry[failed].startState);
    dialog.show(text, QvtkDialog::kError);
}

// The first slot to time out stops them all.
void PluginPage::countStarts() {
    for (int k = 0; k < kSlots; ++k) {
        if (!startWait[k].expired()) continue;
        for (int slot = 0; slot < kSlots; ++slot) endStartWait(slot);
        dialog.show(kStartTimedOut, QvtkDialog::kError);
    }
}

}  // namespace

int PLUGIN::init(int, char**) {
    pluginPage.reset();
    plugList.reset();
    dialog.close();
    if (!AppConnection::connect("PLUGIN APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("PLUGIN", kPluginMenuId, kPluginPage);
    pluginPage.page.set(plugList);
    pluginPage.page.set(dialog);
    pluginPage.version.send(kVersionEntry);
    AppConnection::setCallback<QvifPlugin>(&PLUGIN::onPlugin);
    AppConnection::setCallback<QvifEvent>(&PLUGIN::onEvent);
    dialog.setCallback(&PLUGIN::onDialogClosed);
    AppConnection::setCallback(&PLUGIN::onTimer, kTimerMs);
    showInStatus<statusDraw, QvifSystem, QvifConfig, QvifBus, QvifXptAssign>();
    return 1;
}

void PLUGIN::onPlugin(const QvifPlugin& record) {
    // show() comes first because it sets enableAtReady, which take() needs when addSlots() fills a
    // new menu from the same record.
    for (MenuPlug& m : pluginPage.menus) m.show(record.entry[m.slot]);
    pluginPage.addSlots(record);
    pluginPage.followStart(record);
    for (int k = 0; k < kSlots; ++k)
        if (reportsStartState(record.entry[k])) plugList.setRow(k, record.entry[k]);
}

void PLUGIN::onEvent(const QvifEvent& event) {
    if (event.pageId != kPluginPage) return;
    pluginPage.page.dispatchEvent(event);
}

void PLUGIN::onDialogClosed(int answer) {
    for (MenuPlug& m : pluginPage.menus) m.onDialogClosed(answer);
}

void PLUGIN::onTimer(const QvifTimerEvent&) {
    // Starts are counted before deletes; if both run out on one tick, the delete error is the one
    // shown last in the shared dialog.
    pluginPage.countStarts();
    for (MenuPlug& m : pluginPage.menus) m.countDown();
}
