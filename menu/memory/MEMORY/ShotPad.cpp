// The shot memory's numeric pad ("SHOT MEM"): its keys, its lamps and the
// replies to its commands in the shot memory record.
#include "MemoryInternal.h"
#include "memory_records.h"

namespace memory {

namespace {

// Handles both directions of the shot pad's traffic. onShotPadKey() turns key events into
// commands, and processShotReply() takes the results from later reports, moves padState on and
// clears the pending command. Until that is cleared, padTakesKeys() lets no further key through.
void refreshShotLamps() { updateShotPadLeds(padOf(shotPage())); }

// Relies on the recall commands being numbered without a gap from kShotRecallPgm to
// kShotEndRecall.
bool isRecallCommand(int command) { return command >= kShotRecallPgm && command <= kShotEndRecall; }

// The state a finished recall step leads to, or -1 when the engine's state
// does not fit the step.
int nextRecallState(const PadState& pad, int command, int engineState) {
    const bool toMemPvw = pad.padMemPvwMode == kRecallToMemPvw;
    if (command == kShotRecallPgm && engineState == kMemoryRecallFirst)
        return toMemPvw ? kPadPgmOnMemPvwRecall : kPadPgmRecall;
    if (command == kShotRecallMemPvw && engineState == kMemoryRecallMiddle) return kPadMemPvwRecall;
    // The sum works only while each "Last" state is numbered directly after its stepping state, as
    // kPadPgmRecallLast after kPadPgmRecall.
    if (command == kShotNextStep && engineState == kMemoryRecallLast) return pad.padState + 1;
    if (command == kShotEndRecall && engineState == kMemoryIdle)
        return toMemPvw ? kPadMemPvwRecallEnded : kPadPgmRecallEnded;
    return -1;
}

}  // namespace

void updateShotPadLeds(const PadState& pad) {
    // A closed pad must leave the lamps alone, since both pads drive the same key lamps.
    if (!pad.padOpen) return;
    setPadLamps(pad, Memory::Shot);
}

void onShotPadKey(const QvifEvent& event) {
    PadState& pad = padOf(shotPage());
    if (padTakesKeys(pad, event, state().shot, &refreshShotLamps) && takePadKey<QvifShotMemory>(pad, event))
        updateShotPadLeds(pad);
    flush();
}

// The reply in a shot report's command block.
void processShotReply(const QvifShotMemory& r) {
    MemoryCommands& commands = state().shot;
    PadState& pad = padOf(shotPage());
    const int result = r.command.result;
    const int s = int16_t(r.command.state);
    // A reference, so setting p to kNoCommand frees the pad for keys again. Comparisons with p
    // have to come before that.
    int32_t& p = commands.pendingCommand;
    auto close = [&] {
        shotDialog().close();
        commands.timeout.stop();
    };
    auto fail = [&] {
        MEMORY::showShotError(result);
        commands.timeout.stop();
        p = kNoCommand;
    };
    // These commands are settled before the recall mode check below, because store and delete run
    // in other modes.
    if (p == kShotCopy || p == kShotRename || p == kShotStore || p == kShotUndoDelete || p == kShotDelete) {
        if (result == kMemoryDone) {
            close();
            if (p == kShotDelete) pad.padState = kPadIdleAfterDelete;
            p = kNoCommand;
            return;
        }
        if (result < 0) return fail();
    }
    if (pad.padMode != kRecallMode) return;
    // A progress result moves a running recall to its ended state without touching the pending
    // command.
    if (result == kMemoryProgress && pad.padState < kPadIdleAfterDelete) {
        const int st = pad.padState;
        if (isOneOf(st, {kPadMemPvwRecall, kPadMemPvwRecallLast, kPadPgmOnMemPvwRecall, kPadPgmOnMemPvwRecallLast}))
            pad.padState = kPadMemPvwRecallEnded;
        if (st == kPadPgmRecall || st == kPadPgmRecallLast) pad.padState = kPadPgmRecallEnded;
        return;
    }
    if (result == kMemoryDone && isRecallCommand(p)) {
        // The dialog is closed first, or the step error shown below would be closed with it.
        close();
        const int next = nextRecallState(pad, p, s);
        if (next < 0)
            shotDialog().show(kStepError, QvtkDialog::kError);
        else
            pad.padState = next;
        p = kNoCommand;
        return;
    }
    if (p != kNoCommand && result < 0) fail();
}

}  // namespace memory
