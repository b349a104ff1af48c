// Fan-out of the connection's one callback per kind to every app's own
// handler table, and of the connection's timer to the apps' timers.
#pragma once

#include "AppRegister.h"

inline constexpr int kTimerTickMs = 30;

// Calls every app's handler for the kind, in app table order, with
// AppRegister::current set to the app's index.
template <class Kind>
void broadcast(const Kind& record) {
    for (int i = 0; i < AppRegister::count; ++i) {
        AppRegister::current = i;
        const RecordHandler<Kind> handler = AppRegister::apps[i]->handler<Kind>();
        if (handler) handler(record);
    }
}

// One 30 ms tick of the connection's timer: every app with a timer adds 30
// to its elapsed time and runs its handler when that passes its period.
void tickTimers(const QvifTimerEvent& tick);
