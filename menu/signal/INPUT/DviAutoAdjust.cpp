// The auto-adjust of an analogue DVI signal: the command, the progress
// dialog while the engine adjusts, and the end by its result or the time-out.
#include <cstdio>

#include "InputInternal.h"

namespace input {
namespace {

// Seconds (timer calls) that an auto-adjust may take.
constexpr int kAutoAdjustWait = 120;
constexpr int16_t kAppTimeOut = -1200;

// Engine results of an auto-adjust that end it with an error.
struct AdjustError {
    int16_t result;
    const char* text;
};
constexpr AdjustError kAdjustErrors[] = {
    {QvifInputDvi::kAdjustInvalidChannel, "Invalid Channel"},
    {QvifInputDvi::kAdjustInvalidMode, "Invalid Mode"},
    {QvifInputDvi::kAdjustTimeOut, "Time Out Error"},
    {QvifInputDvi::kAdjustBusy, "Please wait for previous process\nto complete."},
};

void showAdjustError(const char* text, int16_t code) {
    char message[96];
    std::snprintf(message, sizeof message, "%s\n(ErrNo=%06d)", text, code);
    messageDialog().show(message, QvtkDialog::kError);
}

void stopWaiting() {
    state().waiting = false;
    state().timeOut.stop();
}

}  // namespace

void startAutoAdjust(int item) {
    InputState& s = state();
    s.autoItem = item;
    messageDialog().show("Processing....", QvtkDialog::kProgress);
    s.waiting = true;
    s.timeOut.start(kAutoAdjustWait);
    QvifInputDvi r;
    r.autoAdjust.mask = CommandBlock::kCommand;
    r.autoAdjust.command = static_cast<uint16_t>(s.autoItem + QvifInputDvi::kAdjustBlack);
    sendForInput(r, Pairing::Alone);
}

bool endAutoAdjust(int16_t result) {
    if (result == QvifInputDvi::kAdjustCompleted) {
        messageDialog().close();
        messageDialog().show("Completed", QvtkDialog::kNotice);
        stopWaiting();
        return false;
    }
    for (const AdjustError& e : kAdjustErrors) {
        if (e.result != result) continue;
        showAdjustError(e.text, result);
        stopWaiting();
        return true;
    }
    return false;
}

void countAutoAdjustWait() {
    if (state().timeOut.expired()) showAdjustError("Time Out Error", kAppTimeOut);
}

}  // namespace input
