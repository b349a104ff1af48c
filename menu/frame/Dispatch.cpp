/*
 * Derives each app's timer from the connection's one fixed tick by accumulating elapsed time per
 * app.
 */
#include "Dispatch.h"

namespace {

void advanceTimer(AppRegister& app, const QvifTimerEvent& tick) {
    const RecordHandler<QvifTimerEvent> handler = app.timerHandler();
    if (!handler || app.timerPeriod <= 0) return;
    app.timerElapsed += kTimerTickMs;
    if (app.timerElapsed <= app.timerPeriod) return;
    // Keeps the overshoot: with period 100 the handler runs at 120 and counting resumes from 20.
    app.timerElapsed %= app.timerPeriod;
    handler(tick);
}

}  // namespace

void tickTimers(const QvifTimerEvent& tick) {
    for (int i = 0; i < AppRegister::count; ++i) {
        AppRegister::current = i;
        advanceTimer(*AppRegister::apps[i], tick);
    }
}
