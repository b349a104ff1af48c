/*
 * Carries an app's calls to the single shared connection, turning the app's local page ids into
 * system-wide ones on the way. The translation depends on AppRegister::current, which must name
 * the calling app before a call is made. When no id can be had, globalId prints the message and
 * the operation is dropped without telling the caller. Timer handlers stay out of the connection
 * and go into the app's own table.
 */
#include "AppConnection.h"

#include <cstdio>
#include <optional>

#include "PageIds.h"
#include "QvifConnection.h"

namespace {

// The calling app's system-wide id for a local id. A full table is the
// caller's failure, reported here once for every operation.
std::optional<uint8_t> globalId(int localId, const char* operation) {
    const int id = toGlobalId(AppRegister::current, localId);
    // Tested while still an int, because narrowing to uint8_t first could make the failure value
    // look like a page id.
    if (id == kNoGlobalId) {
        std::fprintf(stderr, "menuapp: %s: no free page id for app %d, local page %d\n", operation,
                     AppRegister::current, localId);
        return std::nullopt;
    }
    return static_cast<uint8_t>(id);
}

}  // namespace

QvifConnection& AppConnection::instance() { return QvifConnection::instance(); }

bool AppConnection::connect(const char*, const char*) { return true; }

void AppConnection::setCallback(RecordHandler<QvifTimerEvent> handler, int periodMs) {
    AppRegister* app = AppRegister::at(AppRegister::current);
    if (!app) return;
    // A refused period leaves the earlier handler and period in place, since both are written
    // after this check.
    if (periodMs <= 0) {
        std::fprintf(stderr, "menuapp: app %d: timer period %d ms refused\n", AppRegister::current, periodMs);
        return;
    }
    app->timerHandler() = handler;
    app->timerPeriod = periodMs;
}

void AppConnection::registerPage(const char* name, int menuId, int localId) {
    // The condition tests whether an id is present, not its value, so a global id of 0 is still
    // forwarded.
    if (const auto id = globalId(localId, "registerPage")) instance().registerPage(name, menuId, *id);
}

void AppConnection::openPage(int localId) {
    if (const auto id = globalId(localId, "openPage")) instance().openPage(*id);
}

void AppConnection::changePage(int localId) {
    if (const auto id = globalId(localId, "changePage")) instance().changePage(*id);
}

void AppConnection::registerGpiInFunction(const char* first, const char* second, int localId) {
    if (const auto id = globalId(localId, "registerGpiInFunction"))
        instance().registerGpiInFunction(first, second, *id);
}

void AppConnection::registerGpiOutFunction(const char* first, const char* second, int localId) {
    if (const auto id = globalId(localId, "registerGpiOutFunction"))
        instance().registerGpiOutFunction(first, second, *id);
}

void AppConnection::registerUserButtonFunction(const char* first, const char* second, int localId) {
    if (const auto id = globalId(localId, "registerUserButtonFunction"))
        instance().registerUserButtonFunction(first, second, *id);
}

void AppConnection::setGpiOutFunctionState(int value, int localId) {
    if (const auto id = globalId(localId, "setGpiOutFunctionState")) instance().setGpiOutFunctionState(value, *id);
}

void AppConnection::setUserButtonFunctionState(int value, int localId) {
    if (const auto id = globalId(localId, "setUserButtonFunctionState"))
        instance().setUserButtonFunctionState(value, *id);
}
