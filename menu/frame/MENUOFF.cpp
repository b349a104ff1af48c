/*
 * Connects to the engine, registers one page with an empty drawing and wires the callbacks:
 * incoming records update the status object, page events go to the page. The callbacks are static,
 * so they reach their state through the single file-level object.
 */
#include "MENUOFF.h"

#include "AppConnection.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

namespace {

constexpr int kMenuId = 44;
constexpr int kPage = 0;

MENUOFF menuoff;

}  // namespace

template <class Record>
void MENUOFF::toStatus(const Record& record) {
    menuoff.status.update(record);
}

int MENUOFF::init(int, char**) {
    // Without a connection no page or callback is set up; the result is 1 either way.
    if (!AppConnection::connect("MENUOFF", "127.0.0.1")) return 1;
    AppConnection::registerPage("MENUOFF", kMenuId, kPage);
    menuoff.page.set(menuoff.blank);
    AppConnection::setCallback<QvifKey>(&toStatus<QvifKey>);
    AppConnection::setCallback<QvifBkgd>(&toStatus<QvifBkgd>);
    AppConnection::setCallback<QvifTime>(&toStatus<QvifTime>);
    AppConnection::setCallback<QvifSystem>(&toStatus<QvifSystem>);
    AppConnection::setCallback<QvifConfig>(&toStatus<QvifConfig>);
    AppConnection::setCallback<QvifBus>(&toStatus<QvifBus>);
    AppConnection::setCallback<QvifXptAssign>(&toStatus<QvifXptAssign>);
    AppConnection::setCallback<QvifEvent>(&MENUOFF::onEvent);
    return 1;
}

void MENUOFF::onEvent(const QvifEvent& event) { menuoff.page.dispatchEvent(event); }
