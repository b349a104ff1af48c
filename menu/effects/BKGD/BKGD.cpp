// The background app: the background transition page ("BKGD") and the
// colour background page ("CBGD") with CBGD1 and CBGD2.
//
// Menus send one field per change; the widgets and their enable states
// follow only the engine's reports, so what the operator sees is what the
// engine holds.
#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "BkgdInternal.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "SharedRecords.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

class BKGD : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onBkgd(const QvifBkgd& record);
    static void onCbgd(const QvifCbgd& record);
    static void onSystem(const QvifSystem& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

constexpr int kVersionEntry = 2;
constexpr int kBackgroundMenuId = 0;
constexpr int kColorBackgroundMenuId = 1;
constexpr int kBackgroundPage = 0;
constexpr int kColorBackgroundPage = 1;

QvtkDefaultOwnerDraw statusDraw;
BKGD bkgdApp;

}  // namespace

using namespace bkgd;

int BKGD::init(int, char**) {
    restartBackgroundPage();
    if (!AppConnection::connect("BKGD APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("BKGD", kBackgroundMenuId, kBackgroundPage);
    AppConnection::registerPage("CBGD", kColorBackgroundMenuId, kColorBackgroundPage);
    backgroundPage().set(statusDraw);
    colorBackgroundPage().set(statusDraw);
    sendBkgdVersion(kVersionEntry);
    apphelp::showInStatus<statusDraw, QvifKey, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                          QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifBkgd>(&BKGD::onBkgd);
    AppConnection::setCallback<QvifSystem>(&BKGD::onSystem);
    AppConnection::setCallback<QvifCbgd>(&BKGD::onCbgd);
    AppConnection::setCallback<QvifEvent>(&BKGD::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&BKGD::onKeyEvent);
    return 1;
}

void BKGD::onBkgd(const QvifBkgd& record) {
    statusDraw.update(record);
    showBkgdReport(record);
}

void BKGD::onCbgd(const QvifCbgd& record) { showCbgdReport(record); }

// The cache comes first, so that the reports asked for here are shown with
// the new format and 3D mode.
void BKGD::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askBkgd();
    for (int index = 0; index < QvifCbgd::kIndexCount; ++index) askCbgd(index);
    apphelp::flush();
}

void BKGD::onEvent(const QvifEvent& event) {
    if (event.pageId == kColorBackgroundPage) return colorBackgroundPage().dispatchEvent(event);
    if (event.pageId != kBackgroundPage) return;
    steerBackgroundPage(event);
    backgroundPage().dispatchEvent(event);
}

void BKGD::onKeyEvent(const QvifKeyEvent& event) {
    backgroundPage().dispatchKeyEvent(event);
    colorBackgroundPage().dispatchKeyEvent(event);
}
