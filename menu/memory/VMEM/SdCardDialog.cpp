// The message dialog of the card operations, which the SD Card page and the
// File List share: the progress of an operation, its time-out and the
// dialog its result leaves.
#include "QvtkDialog.h"
#include "VmemInternal.h"
#include "qvif_sd_card.h"
#include "sd_vocabulary.h"

namespace vmem {
namespace {

constexpr int kOperationSeconds = 1320;
constexpr char kTimedOut[] = "Time Out Error\n(ErrNo=-01900)";
constexpr char kCompleted[] = "Completed";

bool isOneOf(int pending, const int (&steps)[2]) { return pending == steps[0] || pending == steps[1]; }

}  // namespace

void showInDialogB(const char* text, int style) { dialogB.show(text, style); }

// The mask names the fields that the caller fills in afterwards; the command has a mask of its own
// in the status block.
QvifSdCard sdCardRequest(uint32_t mask, uint16_t command) {
    QvifSdCard r;
    r.mask = mask;
    r.status.mask = CommandBlock::kCommand;
    r.status.command = command;
    return r;
}

// Starts the countdown that countDownOperation tests and showCardResult stops.
void showProgress(const char* text, Countdown& wait) {
    showInDialogB(text, QvtkDialog::kProgress);
    wait.start(kOperationSeconds);
}

// The caller's pending step is left alone, so a result that arrives after the time-out still
// counts as long as that step is pending.
void countDownOperation(Countdown& wait) {
    if (!wait.expired()) return;
    showInDialogB(kTimedOut, QvtkDialog::kError);
}

// Zero ends only a running step, and a negative result ends whatever does not wait for an answer;
// a positive one changes nothing. Completion keeps pending, so the caller can still handle the
// answer to the notice, while failure clears it. Zero during a question therefore returns kNone.
CardOutcome showCardResult(const QvifSdCard& r, int& pending, const CardResultRule& rule, Countdown& wait) {
    constexpr int kNothingPending = 0;
    if (pending == kNothingPending || !(r.status.mask & CommandBlock::kResult)) return CardOutcome::kNone;
    const int16_t result = r.status.result;
    if (result == 0 && isOneOf(pending, rule.running)) {
        dialogB.close();
        showInDialogB(kCompleted, QvtkDialog::kNotice);
        wait.stop();
        return CardOutcome::kCompleted;
    }
    if (result < 0 && !isOneOf(pending, rule.waitingForAnswer)) {
        dialogB.close();
        showInDialogB(sdCardErrorMessage(result, rule.page).c_str(), QvtkDialog::kError);
        wait.stop();
        pending = kNothingPending;
        return CardOutcome::kFailed;
    }
    return CardOutcome::kNone;
}

}  // namespace vmem
