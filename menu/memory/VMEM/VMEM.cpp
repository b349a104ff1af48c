// The video memory app: the page "Video Memory" (settings and commands of
// the two stills and two clips), the page "SD Card", the File List page and
// the "VmemKey" status page, each in a file of its own. This file holds the
// app: its start, the routing of its records, events, timer and dialog
// answers to the pages, and the state they share.
//
// Commands to a memory are marked pending until the engine's result for
// that memory arrives; while one is pending and the memory is busy, further
// commands to it are refused without a word.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkServices.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "VmemInternal.h"
#include "function_list.h"
#include "qvif_alarm_event.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_restore.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Connects the app's four pages to the engine and passes on to them what arrives. init clears the
// shared state, registers pages and dialogs, starts the loader thread and then sets the static
// callbacks, which reach the pages through the functions and objects of vmem. A video memory
// record updates that state before the status page sees the record, and the menus later test it
// before they send a command. The 50 ms timer drives the status tiles and the file list's queue,
// and counts its ticks for the slower time-outs.
class VMEM : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onVideoMemory(const QvifVideoMemory& record);
    static void onSdCard(const QvifSdCard& record);
    static void onEvent(const QvifEvent& event);
    static void onThumbnail(const QvifThumbnail& record);
    static void onTimer(const QvifTimerEvent& tick);
    static void onDialogA(int answer);
    static void onDialogB(int answer);
    static void onDialogC(int answer);
};

namespace vmem {

VmemState state;

QvtkDialog dialogA("Message Dialog", 1);
QvtkDialog dialogB("Message Dialog", 1);
QvtkDialog dialogC("Message Dialog", 1);
QvtkPage fileListPage{"FileList"};
QvtkPage statusPage{"VmemKey"};

namespace {
constexpr char kRecordLocked[] = "Recording operation is Locked.";
}

bool anyMemoryIn(std::initializer_list<int16_t> states) {
    for (int16_t s : state.memoryState)
        for (int16_t wanted : states)
            if (s == wanted) return true;
    return false;
}
bool selectedIn(std::initializer_list<int16_t> states) {
    const int16_t s = state.memoryState[state.selectedMemory];
    for (int16_t wanted : states)
        if (s == wanted) return true;
    return false;
}
// Both halves are needed: an idle memory takes a command even while pending is set, and a playing
// one takes it when nothing is pending.
bool selectedBusy() { return state.memoryState[state.selectedMemory] != kIdle && state.pending[state.selectedMemory]; }

int systemFrameRate() { return qvif::formatFrameRate(systemRecord().format); }

// The rate divides, so it must not be 0. At a rate of 30, 95 frames give 95 / 30 = 3 and 95 % 30 =
// 5, written as "03s05f".
void formatTime(char (&out)[32], int frames, int rate) {
    std::snprintf(out, sizeof out, "%02ds%02df", frames / rate, frames % rate);
}

QvifVideoMemory videoMemoryRequest() {
    QvifVideoMemory r;
    resetVideoMemoryRequest(r);
    return r;
}

CommandBlock commandOf(uint16_t command) {
    CommandBlock c;
    c.mask = CommandBlock::kCommand;
    c.command = command;
    return c;
}

void sendCommand(uint16_t command) {
    QvifVideoMemory r = videoMemoryRequest();
    setMemoryCommand(r, unsigned(state.selectedMemory), commandOf(command));
    // Set before the send, so the mark is already there when the answer is handled.
    state.pending[state.selectedMemory] = true;
    send(r);
}

// The flag has to be the one that belongs to the dialog: onDialogA and onDialogC close theirs only
// while its flag is 1, so without it the user's answer would have no effect.
void showLockNotice(QvtkDialog& dialog, int16_t& flag) {
    dialog.show(kRecordLocked, QvtkDialog::kNotice);
    flag = 1;
}

}  // namespace vmem

namespace {

using namespace vmem;

constexpr int kVersionEntry = 8;
constexpr uint8_t kVersion[4] = {2, 1, 1, 0};
constexpr int kVideoMemoryMenuId = 12;
constexpr int kSdCardMenuId = 13;
constexpr int kFileListMenuId = 45;
constexpr int kStatusMenuId = 22;
constexpr int kTimerMs = 50;
constexpr int kCallsPerSecond = 21;

VMEM vmemApp;
QvtkDefaultOwnerDraw statusDraw;
VersionReport version;

void sendAlarm() { QvtkAlarm::instance().request(QvifAlarmEvent{}); }

// The loader goes before the statics it works on.
void stopLoader() { loader.stopThread(); }

// Asks for the thread on each call but registers the exit handler once. A failed start returns
// before stopsAtExit is set, so a later successful call can still register it. Exit handlers and
// static destructors run in reverse order, so this handler comes before the destruction of statics
// built earlier.
void startLoader() {
    static bool stopsAtExit = false;
    if (!loader.startThread() || stopsAtExit) return;
    std::atexit(&stopLoader);
    stopsAtExit = true;
}

}  // namespace

int VMEM::init(int, char**) {
    loader.reset();
    ring.reset();
    state = VmemState{};
    resetVideoMemoryPage();
    resetStatusPage();
    resetSdCardPage();
    fileList.reset();
    // The new VmemState has set the flags of A and C to 0, and at 0 their handlers ignore an
    // answer, so a dialog left open here would no longer close on one.
    dialogA.close();
    dialogB.close();
    dialogC.close();
    if (!AppConnection::connect("VMEM APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("VMEM", kVideoMemoryMenuId, kVideoMemoryPage);
    AppConnection::registerPage("SD Card", kSdCardMenuId, kSdCardPage);
    AppConnection::registerPage("File List", kFileListMenuId, kFileListPage);
    AppConnection::registerPage("VmemKey", kStatusMenuId, kStatusPage);
    videoMemoryPage().set(statusDraw);
    sdCardPage().set(statusDraw);
    fileListPage.set(fileList);
    statusPage.set(statusDrawing());
    videoMemoryPage().set(dialogA);
    // Dialog B serves two pages, which is why onDialogB hands an answer to both.
    sdCardPage().set(dialogB);
    fileListPage.set(dialogB);
    statusPage.set(dialogC);
    std::copy(std::begin(kVersion), std::end(kVersion), version.version);
    version.send(kVersionEntry);
    startLoader();
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                 QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&VMEM::onSystem);
    AppConnection::setCallback<QvifVideoMemory>(&VMEM::onVideoMemory);
    AppConnection::setCallback<QvifSdCard>(&VMEM::onSdCard);
    AppConnection::setCallback<QvifEvent>(&VMEM::onEvent);
    AppConnection::setCallback<QvifThumbnail>(&VMEM::onThumbnail);
    AppConnection::setCallback(&VMEM::onTimer, kTimerMs);
    dialogA.setCallback(&VMEM::onDialogA);
    dialogB.setCallback(&VMEM::onDialogB);
    dialogC.setCallback(&VMEM::onDialogC);
    if (restoreMode == 1) {
        QvifRestore restore = kRestoreAtStart;
        QvtkRestore::instance().request(restore);
        flush();
    }
    return 1;
}

void VMEM::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    // Stored before the records are asked for again, because the menus take the frame rate from
    // this copy when they turn frame counts into seconds.
    systemRecord() = record;
    askAgain<QvifVideoMemory>();
    askAgain<QvifSdCard>();
    flush();
    statusFormatCheck(record);
}

void VMEM::onVideoMemory(const QvifVideoMemory& record) {
    // Goes first: it stores the memory states in the shared state, so showStatus runs with those
    // of the same record.
    showVideoMemory(record);
    showStatus(record);
}

void VMEM::onSdCard(const QvifSdCard& record) {
    showSdCard(record);
    fileList.onSdCard(record);
}

void VMEM::onEvent(const QvifEvent& event) {
    switch (event.pageId) {
        case kVideoMemoryPage:
            videoMemoryPage().dispatchEvent(event);
            // The flag changes after the page has handled the event. showResults uses it to hold
            // back error texts while the page is closed.
            if (event.kind == QvifEvent::kPageOpened) state.videoMemoryPageOpen = true;
            if (event.kind == QvifEvent::kPageClosed) state.videoMemoryPageOpen = false;
            return;
        case kSdCardPage: return sdCardPage().dispatchEvent(event);
        case kFileListPage: return fileList.onEvent(event);
        case kStatusPage: return onStatusEvent(event);
        default: return;
    }
}

void VMEM::onThumbnail(const QvifThumbnail& record) { onStatusThumbnail(record); }

void VMEM::onTimer(const QvifTimerEvent&) {
    // The 21st tick, after 21 * 50 = 1050 ms, resets the counter and advances the three time-outs,
    // so their step is slightly longer than a second. The calls below this block run on every
    // tick.
    if (++state.oneSecondCounter >= kCallsPerSecond) {
        state.oneSecondCounter = 0;
        saveCountDown();
        sdCardCountDown();
        fileList.countDown();
    }
    statusTileStep();
    queueStep(ring, loader, fileList.share, systemRecord().format, &sendAlarm);
}

void VMEM::onDialogB(int answer) {
    onSdCardDialog(answer);
    fileList.onDialog(answer);
}

void VMEM::onDialogA(int) {
    if (state.dialogAFlag != 1) return;
    state.dialogAFlag = 0;
    dialogA.close();
}

void VMEM::onDialogC(int) {
    if (state.dialogCFlag != 1) return;
    state.dialogCFlag = 0;
    dialogC.close();
}
