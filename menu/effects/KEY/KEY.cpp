// The key app: the Key page ("Key") with every setting of the key layer, and
// the Chroma Key page ("ChrKey") that sets the chroma-key parameters and
// starts the engine's chroma-key operations.
//
// Menus send one field per change; the widgets and their enable states
// follow only the engine's reports. Auto Compute and Sample wait for the
// engine's result behind a progress dialog, with a time-out on the app's
// timer.
#include <cstdint>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "KeyInternal.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "SharedRecords.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_chroma_key.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

class KEY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onKey(const QvifKey& record);
    static void onSystem(const QvifSystem& record);
    static void onChromaKey(const QvifChromaKey& record);
    static void onTimer(const QvifTimerEvent& tick);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

constexpr int kVersionEntry = 3;
constexpr int kKeyMenuId = 2;
constexpr int kChromaKeyMenuId = 3;
constexpr int kKeyPage = 0;
constexpr int kChromaKeyPage = 1;
constexpr int kTimerPeriodMs = 1000;

QvtkDefaultOwnerDraw statusDraw;
KEY keyApp;

}  // namespace

namespace key {

KeyRunState& state() {
    static KeyRunState running;
    return running;
}

void askKey() { apphelp::askAgain<QvifKey>(); }
void askChromaKey() { apphelp::askAgain<QvifChromaKey>(); }

}  // namespace key

using namespace key;

int KEY::init(int, char**) {
    state() = KeyRunState{};
    if (!AppConnection::connect("Key APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("Key", kKeyMenuId, kKeyPage);
    AppConnection::registerPage("ChrKey", kChromaKeyMenuId, kChromaKeyPage);
    keyPage().set(statusDraw);
    chromaKeyPage().set(statusDraw);
    sendKeyVersion(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&KEY::onKey);
    apphelp::showInStatus<statusDraw, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                          QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&KEY::onSystem);
    AppConnection::setCallback(&KEY::onTimer, kTimerPeriodMs);
    AppConnection::setCallback<QvifChromaKey>(&KEY::onChromaKey);
    AppConnection::setCallback<QvifEvent>(&KEY::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&KEY::onKeyEvent);
    return 1;
}

void KEY::onKey(const QvifKey& record) {
    statusDraw.update(record);
    showKeyReport(record);
    enableChromaKey(record.keyType);
    state().cachedKeyType = record.keyType;
}

// The cache comes first, so that the reports asked for here meet the new
// system settings.
void KEY::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askKey();
    askChromaKey();
    apphelp::flush();
}

void KEY::onChromaKey(const QvifChromaKey& record) {
    checkOperationStatus(record);
    showChromaKeyReport(record);
}

void KEY::onTimer(const QvifTimerEvent&) { countOperationTime(); }

void KEY::onEvent(const QvifEvent& event) {
    if (event.pageId == kChromaKeyPage) {
        steerChromaKeyPage(event);
        return chromaKeyPage().dispatchEvent(event);
    }
    if (event.pageId != kKeyPage) return;
    steerKeyPage(event);
    keyPage().dispatchEvent(event);
}

void KEY::onKeyEvent(const QvifKeyEvent& event) {
    keyPage().dispatchKeyEvent(event);
    chromaKeyPage().dispatchKeyEvent(event);
}
