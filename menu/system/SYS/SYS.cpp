// The system app: the system page ("SYS") with video format, output phase,
// reference, ancillary data, alarms, initialisation, network, clock and
// versions, and the page shown in its place while the configuration locks
// the system menu ("SYS LOCKED").
//
// Every setting is a field of QvifSystem. The widgets follow the engine's
// reports; the date and time fields follow them only until the operator
// starts an entry, so that the running clock does not overwrite it.
#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "SharedRecords.h"
#include "SysInternal.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

class SYS : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onConfig(const QvifConfig& record);
    static void onEvent(const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& event);
    static void onDialogClosed(int answer);
    static void setLocked(int locked);
};

namespace {

using namespace apphelp;
using namespace sys;

constexpr int kVersionEntry = 14;
constexpr int kSystemMenuId = 21;
constexpr int kLockPage = 0;
constexpr int kSystemPage = 1;
constexpr int kTimerPeriodMs = 1000;

QvtkDialog dialog{"Message Dialog", 1};

struct SystemPage {
    SystemPage();
    // The page as it is before the first report.
    void setUp();
    void update(const QvifSystem& record);

    QvtkPage page{"System"};
    VersionReport version;
};

SystemPage::SystemPage() {
    addVideoSettings(page);
    addInitialisation(page);
    addNetwork(page);
    addClock(page);
    addVersions(page);
}

void SystemPage::setUp() {
    setUpVideoSettings();
    setUpInitialisation();
    setUpNetwork();
    setUpClock();
    setUpVersions();
}

void SystemPage::update(const QvifSystem& record) {
    run().oldFormat = record.format;
    showVideoSettings(record);
    showInitialisation(record);
    showNetwork(record);
    showClock(record);
    showVersions(record);
}

QvtkDefaultOwnerDraw statusDraw;
SystemPage systemPage;
SYS app;

// The app as it starts: no lock applied, no initialisation, nothing kept.
void startOver() {
    run() = RunState{};
    dialog.close();
    systemPage.setUp();
}

}  // namespace

sys::RunState& sys::run() {
    static RunState state;
    return state;
}

QvifSystem sys::factorySettings() {
    QvifSystem record;
    setSystemDefaults(record);
    return record;
}

QvtkDialog& sys::messageDialog() { return dialog; }

void sys::showMessage(const char* text, int style) {
    if (run().initialState != kWaiting) run().initialState = kIdle;
    dialog.show(text, style);
}

int SYS::init(int, char**) {
    if (!AppConnection::connect("SYS APP", "127.0.0.1")) return 1;
    startOver();
    if (run().sysMenuLocked != 0) {
        AppConnection::registerPage("SYS", kSystemMenuId, kSystemPage);
        run().sysMenuLocked = 0;
    }
    lockPage().set(statusDraw);
    systemPage.page.set(statusDraw);
    systemPage.version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifUserButtonFunctionList, QvifBus, QvifXptAssign>();
    AppConnection::setCallback<QvifSystem>(&SYS::onSystem);
    AppConnection::setCallback<QvifConfig>(&SYS::onConfig);
    AppConnection::setCallback<QvifEvent>(&SYS::onEvent);
    dialog.setCallback(&SYS::onDialogClosed);
    AppConnection::setCallback(&SYS::onTimer, kTimerPeriodMs);
    return 1;
}

void SYS::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    systemPage.update(record);
}

void SYS::onConfig(const QvifConfig& record) {
    statusDraw.update(record);
    setLocked(record.systemMenuLock);
}

void SYS::setLocked(int locked) {
    if (locked == run().sysMenuLocked) return;
    if (locked != 0)
        AppConnection::registerPage("SYS LOCKED", kSystemMenuId, kLockPage);
    else
        AppConnection::registerPage("SYS", kSystemMenuId, kSystemPage);
    run().sysMenuLocked = locked;
}

// Opening the system page lets the date and time follow the clock again,
// from a report asked for now.
void SYS::onEvent(const QvifEvent& event) {
    if (event.pageId == kLockPage) return lockPage().dispatchEvent(event);
    if (event.pageId != kSystemPage) return;
    systemPage.page.dispatchEvent(event);
    if (event.kind != QvifEvent::kPageOpened) return;
    releaseClock();
    askSystem();
    flush();
}

void SYS::onTimer(const QvifTimerEvent&) { countInitialisationWait(); }

void SYS::onDialogClosed(int answer) { answerInitialisation(answer); }
