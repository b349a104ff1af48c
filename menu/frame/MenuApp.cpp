/*
 * Starts the process in a fixed order: it parses the options, connects to the engine, initialises
 * the apps, installs the callbacks and then gives the thread to the connection's loop. The restore
 * mode is parsed first, so a bad option ends the process before a connection is made, and init
 * already finds restoreMode set. The callbacks installed here are the frame's own dispatchers,
 * which look up the apps' handler tables when a record arrives.
 */
#include "MenuApp.h"

#include <cstdio>
#include <cstdlib>

#include "AllRecords.h"
#include "AppRegister.h"
#include "Dispatch.h"
#include "Options.h"
#include "PageIds.h"
#include "QvifConnection.h"

namespace {

constexpr const char* kClientName = "ALL APP";
constexpr const char* kEngineHost = "127.0.0.1";
constexpr int kProtocolVersion = 2;
constexpr int kExitStatus = 1;

// The comma fold calls setCallback once per kind, left to right, which keeps the list's order. The
// KindList argument is empty and only carries the types.
template <class... Kinds>
void installBroadcasts(QvifConnection& connection, KindList<Kinds...>) {
    (connection.setCallback(&broadcast<Kinds>), ...);
}

}  // namespace

void initApps(int argc, char** argv) {
    for (int i = 0; i < AppRegister::count; ++i) {
        AppRegister::current = i;
        // The result is dropped, so an app that gives up early does not keep the later ones from
        // starting.
        AppRegister::apps[i]->init(argc, argv);
    }
}

void installDispatchers(QvifConnection& connection) {
    connection.setCallback(&routeEvent);
    installBroadcasts(connection, BroadcastKinds{});
    connection.setCallback(&routeKeyEvent);
    connection.setCallback(&tickTimers, kTimerTickMs);
}

int runMenuApp(int argc, char** argv) {
    // The apps' lines ("Push Number 5") reach a log or pipe as they are
    // printed: the engine ends menuapp with a signal, which flushes nothing.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    restoreMode = parseRestoreMode(argc, argv);
    if (!isValidRestoreMode(restoreMode)) {
        printUsage(argc > 0 ? argv[0] : nullptr);
        std::exit(kExitStatus);
    }
    QvifConnection& connection = QvifConnection::instance();
    if (!connection.connectWithVersion(kClientName, kEngineHost, kProtocolVersion)) return kExitStatus;
    initApps(argc, argv);
    installDispatchers(connection);
    connection.run();
    return kExitStatus;
}
