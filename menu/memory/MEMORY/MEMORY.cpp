// The memory app: the pages "Shot Memory" and "Event Memory" with their
// register lists, and the two numeric-pad pages that store, recall and
// delete the registers.
//
// One engine command at a time per memory: a command waits for the
// engine's reply in the memory's record, or ends with a time-out, and the
// pads take no key while their memory's command is pending.
#include <cstdint>
#include <cstdio>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "MemoryInternal.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "SharedRecords.h"
#include "memory_records.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

using namespace memory;

constexpr int kShotMenuId = 14;
constexpr int kEventMenuId = 15;
constexpr int kShotPadMenuId = 40;
constexpr int kEventPadMenuId = 41;
// These values are registered with the pages in init and come back as the pageId that onEvent
// switches on, so both places must use the same ones.
enum LocalPage : uint8_t { kShotPage = 0, kEventPage = 1, kShotPadPage = 2, kEventPadPage = 3 };

constexpr int kTimerMs = 50;
// 21 calls of 50 ms make 1050 ms, so the ten steps of a command's time-out take roughly ten and a
// half seconds.
constexpr int32_t kTimerCallsPerStep = 21;  // about one second
constexpr int kAppNumber = 14;              // in the fallback error text

constexpr char kTimeOut[] = "Time Out Error";

// ---- error texts ----

struct ErrorText {
    int16_t code;
    const char* shot;  // null: the fallback; "%06d" takes the code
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
// Used for a code without a row and for a row whose text is null. Code -1600 for the event memory
// gives "Error Code(-01600:14)": the sign counts toward the six places.
constexpr char kFallbackText[] = "Error Code(%06d:%02d)";
// For this code showError still closes the open message but puts up no new one.
constexpr int kNothingShown = -2;

// The formats are the constants above, never a text from a record.
void formatError(char (&out)[260], Memory memory, int errNo) {
    for (const ErrorText& e : kErrorTexts) {
        const char* text = memory == Memory::Shot ? e.shot : e.event;
        // A null text must be skipped before snprintf, which needs a valid format. The search then
        // goes on and ends at the fallback.
        if (e.code != errNo || !text) continue;
        std::snprintf(out, sizeof out, text, errNo);
        return;
    }
    std::snprintf(out, sizeof out, kFallbackText, errNo, kAppNumber);
}

// Closing comes before the test for kNothingShown, so a waiting message goes away in either case.
void showError(QvtkDialog& dialog, Memory memory, int errNo) {
    dialog.close();
    if (errNo == kNothingShown) return;
    char text[260];
    formatError(text, memory, errNo);
    dialog.show(text, QvtkDialog::kError);
}

// ---- the static parts, in the order they are built ----

MEMORY memoryApp;
QvtkDialog shotMessages("Message Dialog", 1);
QvtkDialog eventMessages("Message Dialog", 1);
QvtkDefaultOwnerDraw statusDraw;

}  // namespace

namespace memory {

// Built on the first call, so it can be used whatever the order in which the static objects of the
// different files are built.
AppState& state() {
    static AppState appState;
    return appState;
}

QvtkDialog& shotDialog() { return shotMessages; }
QvtkDialog& eventDialog() { return eventMessages; }

}  // namespace memory

int MEMORY::init(int, char**) {
    // Puts back the pending commands, time-outs and tick count, so a repeated init does not wait
    // for a reply to an old command.
    state() = AppState{};
    resetPage(shotPage());
    resetPage(eventPage());
    shotMessages.close();
    eventMessages.close();
    if (!AppConnection::connect("MEMORY APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("SHOT", kShotMenuId, kShotPage);
    AppConnection::registerPage("EVENT", kEventMenuId, kEventPage);
    AppConnection::registerPage("SHOT MEM", kShotPadMenuId, kShotPadPage);
    AppConnection::registerPage("EVENT MEM", kEventPadMenuId, kEventPadPage);
    // Must follow the registerPage calls above, since attachPage puts the drawing and dialog on a
    // registered page.
    attachPage(shotPage());
    attachPage(eventPage());
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign>();
    AppConnection::setCallback<QvifSystem>(&MEMORY::onSystem);
    AppConnection::setCallback<QvifEventMemory>(&MEMORY::onEventMemory);
    AppConnection::setCallback<QvifShotMemory>(&MEMORY::onShotMemory);
    AppConnection::setCallback<QvifEvent>(&MEMORY::onEvent);
    // The messages only inform, so their answers trigger nothing.
    shotMessages.setCallback([](int) {});
    eventMessages.setCallback([](int) {});
    AppConnection::setCallback(&MEMORY::onTimer, kTimerMs);
    return 1;
}

void MEMORY::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    // Stored before the event record is requested, so that whatever handles the answer finds the
    // new system record.
    systemRecord() = record;
    askAgain<QvifEventMemory>();
}

void MEMORY::onEvent(const QvifEvent& event) {
    // The list pages pass events on to their menus, while the pad pages handle keys themselves. An
    // event for an unknown page is dropped.
    switch (event.pageId) {
        case kShotPage: return pageOf(shotPage()).dispatchEvent(event);
        case kEventPage: return pageOf(eventPage()).dispatchEvent(event);
        case kShotPadPage: return onShotPadKey(event);
        case kEventPadPage: return onEventPadKey(eventPage(), event);
        default: return;
    }
}

void MEMORY::onTimer(const QvifTimerEvent&) {
    EventPadState& pad = padOf(eventPage());
    bool lampsOut = false;
    // Runs on every call, not once per step. A timer set to 2 becomes 1, then 0, and only reaching
    // 0 asks for a lamp refresh; a timer at 0 stays there, so idle calls redraw nothing.
    for (int32_t& t : pad.lampTimers)
        if (t > 0 && --t == 0) lampsOut = true;
    if (++state().tickCount >= kTimerCallsPerStep) {
        state().tickCount = 0;
        struct Wait {
            MemoryCommands& commands;
            QvtkDialog& dialog;
        };
        // Both memories are checked in the same step but independently: a time-out of one leaves
        // the other's command waiting.
        for (const Wait& w : {Wait{state().shot, shotMessages}, Wait{state().event, eventMessages}}) {
            if (!w.commands.timeout.expired()) continue;
            w.dialog.show(kTimeOut, QvtkDialog::kError);
            // Frees the pad for keys again. An event reply that arrives later finds no pending
            // command, so a negative result in it no longer raises an error.
            w.commands.pendingCommand = kNoCommand;
        }
    }
    // Comes after the countdown, so the lamps are drawn from the new timer values. With the pad
    // closed the timers still run out, but updateEventPadLeds draws nothing.
    if (lampsOut) updateEventPadLeds(pad);
}

// The reply handlers report failures through these two, which pair each memory with its own dialog
// and its own column of texts.
void MEMORY::showShotError(int errNo) { showError(shotMessages, Memory::Shot, errNo); }
void MEMORY::showEventError(int errNo) { showError(eventMessages, Memory::Event, errNo); }
