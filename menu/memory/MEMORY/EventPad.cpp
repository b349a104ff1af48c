// The event memory's numeric pad ("EVENT MEM"): outside EDIT mode the keys
// of the shot pad with the event commands, in EDIT mode the EDIT
// operations; its lamps, its event start table and the replies to its
// commands in the event memory record.
#include <cstdint>

#include "MemoryInternal.h"
#include "QvtkServices.h"
#include "memory_records.h"

namespace memory {

namespace {

// Timer calls an EDIT operation's key stays lit after its reply.
constexpr int32_t kLampCalls = 2;
// The key that switches how the timeline draws its progress bar.
constexpr int kBarKey = 3;

void refreshEventLamps() { updateEventPadLeds(padOf(eventPage())); }

// The states that light the step lamp: a recall's last step ran.
bool recallAtLastStep(int s) {
    return isOneOf(s, {kPadPgmRecallLast, kPadMemPvwRecallLast, kPadPgmOnMemPvwRecallLast});
}

// Entry 0 holds 1 as a marker, not a time, so the first event is compared with time 0. The walk
// stops at the first zero entry or the first start past the current time, which relies on
// ascending starts. With starts 1, 30, 90, times 0 and 30 match, while time 50 gives false once 90
// is reached.
bool atEventStart(const EventPadState& pad) {
    for (size_t k = 0; k < kTimelineEntries && pad.eventStarts[k] != 0; ++k) {
        const uint32_t start = pad.eventStarts[k];
        if (k == 0 ? pad.currentTime == 0 : pad.currentTime == start) return true;
        if (start > pad.currentTime) return false;
    }
    return false;
}

struct EditKey {
    int key;
    bool refusedWhileStepping;  // in every running recall state, else only while a first step ran
    bool needsEventStart;
    uint16_t command;
};
// Key 3 and the step and mode keys have no row because editKey handles them before it gets here. A
// key with neither a row nor such handling, such as 12, 13 or 18, does nothing in EDIT mode.
constexpr EditKey kEditKeys[] = {
    {0, false, false, kEditKey0},  {1, false, false, kEditKey1},   {2, false, false, kEditKey2},
    {4, false, false, kEditKey4},  {5, true, false, kEditKey5},    {6, true, true, kEditKey6},
    {7, true, false, kEditKey7},   {8, true, true, kEditKey8},     {9, true, false, kEditKey9},
    {10, false, false, kEditKey10}, {kUndoKey, true, false, kEventUndo},
};

// The event index goes in the same record as the command. sendCommand marks the command pending,
// so the pad takes no further key until the reply or the time-out.
void sendEditCommand(uint16_t command) {
    QvifEventMemory r;
    r.mask = QvifEventMemory::kEventIndex;
    r.eventIndex = static_cast<uint8_t>(state().currentEventIndex);
    sendCommand(r, state().event, command);
    flush();
}

void sendEventCommand(uint16_t command) {
    QvifEventMemory r;
    sendCommand(r, state().event, command);
}

// Each branch returns, so one press sends at most one record.
void editKey(EventPadState& pad, int key) {
    const int s = pad.padState;
    // Keys 15 to 17 leave EDIT mode and choose the pad mode in one press: key 16 gives 16 - 15 =
    // 1, kRecallMode. The mode changes at once, without waiting for the reply.
    if (key >= kStoreModeKey && key <= kDeleteModeKey) {
        sendEventCommand(kEventLeaveEdit);
        pad.padMode = key - kStoreModeKey;
        return updateEventPadLeds(pad);
    }
    // stepping covers both steps of a recall, firstStep just the first. In state 3 stepping is
    // true and firstStep false, so key 0 is still sent while key 5 is refused.
    const bool stepping = recallActive(s);
    const bool firstStep = recallStepping(s);
    if (key == kBarKey) {
        if (stepping) return;
        pad.barFromCursor = pad.barFromCursor == 0 ? 1 : 0;
        // This goes out as a plain field, not a command: nothing becomes pending and no time-out
        // starts.
        sendMasked(QvifEventMemory::kBarFromCursor, &QvifEventMemory::barFromCursor,
                   static_cast<uint8_t>(pad.barFromCursor));
        return flush();
    }
    if (key == kStepKey) {
        // The same key starts a recall and moves it on: in states 2, 5 and 8 it asks for the next
        // step, otherwise for a new recall. Without an event it sends nothing.
        if (pad.eventStarts[0] != 0) sendEditCommand(firstStep ? kEventNextStep : kEventRecallPgm);
        return;
    }
    for (const EditKey& k : kEditKeys) {
        if (k.key != key) continue;
        if (k.refusedWhileStepping ? stepping : firstStep) return;
        if (k.needsEventStart && !atEventStart(pad)) return;
        return sendEditCommand(k.command);
    }
}

// The state a finished recall step leads to, or -1 when the engine's state
// does not fit the step.
int nextRecallState(const EventPadState& pad, int command, int engineState) {
    const bool toMemPvw = pad.padMemPvwMode == kRecallToMemPvw;
    if (command == kEventRecallPgm && engineState == kMemoryRecallFirst)
        return toMemPvw ? kPadPgmOnMemPvwRecall : kPadPgmRecall;
    if (command == kEventRecallPgm && engineState == kMemoryRecallLast)
        return toMemPvw ? kPadPgmOnMemPvwRecallLast : kPadPgmRecallLast;
    if (command == kEventRecallMemPvw && engineState == kMemoryRecallMiddle) return kPadMemPvwRecall;
    if (command == kEventRecallMemPvw && engineState == kMemoryRecallLast) return kPadMemPvwRecallLast;
    // Relies on each last-step value following its first-step value in PadStateValue: 2 to 3, 5 to
    // 6, 8 to 9.
    if (command == kEventNextStep && engineState == kMemoryRecallLast) return pad.padState + 1;
    if (command == kEventEndRecall && engineState == kMemoryIdle)
        return toMemPvw ? kPadMemPvwRecallEnded : kPadPgmRecallEnded;
    return -1;
}

// The commands whose reply lights the undo lamp.
bool undoable(int command) {
    return isOneOf(command, {kEditKey9, kEditKey4, kEditKey5, kEditKey6, kEventSetDuration});
}

}  // namespace

void updateEventPadLeds(const EventPadState& pad) {
    if (!pad.padOpen) return;
    if (pad.editMode != 1) {
        setPadLamps(pad, Memory::Event);
        setLamp(kEditKey, kOff);
        return;
    }
    // These lamps show the timers that a finished operation sets and onTimer counts down, not the
    // stored registers as outside EDIT mode.
    for (int i = 0; i < kPadKeys; ++i) setLamp(lampKey(i), pad.lampTimers[i] > 0 ? kLit : kOff);
    setLamp(kUndoKey, pad.undoLamp == 1 ? kLit : kOff);
    setLamp(kPageKey, kOff);
    // The first match wins: no event turns the lamp off, a first step shows the recall lamp, a
    // last step the step lamp, and otherwise the key is plainly lit.
    int stepLamp = kLit;
    if (pad.eventStarts[0] == 0) stepLamp = kOff;
    else if (recallStepping(pad.padState)) stepLamp = kRecallLamp;
    else if (recallAtLastStep(pad.padState)) stepLamp = kStepLamp;
    setLamp(kStepKey, stepLamp);
    setLamp(kToggleKey, pad.padToggle == 1 ? kOn : kOff);
    for (int key : {kStoreModeKey, kRecallModeKey, kDeleteModeKey}) setLamp(key, kOff);
    setLamp(kEditKey, kLit);
}

// A failed read leaves no event start, so nothing stale is walked.
void refillEventStarts(EventPadState& pad) {
    for (uint32_t& s : pad.eventStarts) s = 0;
    if (QvtkMemory::instance().getEventTimeLine(pad.timelineBuffer) < 0) return;
    // The first event starts at 0, which would read as the end of the table, so 1 stands for it.
    if (pad.timelineBuffer[0].used != 0) pad.eventStarts[0] = 1;
    for (size_t k = 1; k < kTimelineEntries; ++k) {
        if (pad.timelineBuffer[k].used == 0) continue;
        const uint64_t start = eventStartTime(pad.timelineBuffer, k);
        // A start too large for 32 bits is held at the maximum. Wrapped, it would become a small
        // value and break the ascending order that atEventStart relies on.
        pad.eventStarts[k] = start > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(start);
    }
}

// The event reply; true when the lamps change.
bool processEventReply(const QvifEventMemory& r) {
    if ((r.command.mask & CommandBlock::kResult) == 0) return false;
    MemoryCommands& commands = state().event;
    EventPadState& pad = padOf(eventPage());
    const int result = r.command.result;
    const int s = int16_t(r.command.state);
    // A reference to the pending command, so fail and done clear it for the whole app. Every test
    // of p must therefore come before they run.
    int32_t& p = commands.pendingCommand;
    bool changed = false;
    auto close = [&] {
        eventDialog().close();
        commands.timeout.stop();
    };
    // No close is needed here, since showEventError closes the open message before it shows the
    // new one.
    auto fail = [&] {
        commands.timeout.stop();
        MEMORY::showEventError(result);
        p = kNoCommand;
        changed = true;
    };
    auto done = [&] {
        p = kNoCommand;
        changed = true;
    };
    const bool editCommand = p >= kEventEditFirst && p <= kEventSetTotalDuration;
    if (p == kEventEnterEdit || p == kEventLeaveEdit || p == kEventDelete || editCommand ||
        isOneOf(p, {kEventCopy, kEventRename, kEventStore, kEventUndo})) {
        // A result that is neither negative nor done leaves the command pending and falls through
        // to the progress handling below.
        if (result < 0) {
            fail();
            return changed;
        }
        if (result == kMemoryDone) {
            close();
            // The starts are read before the caller refreshes the lamps, because the step lamp
            // depends on entry 0.
            if (p == kEventEnterEdit && s == kMemoryEditing) {
                refillEventStarts(pad);
                pad.undoLamp = 0;
            }
            if (p == kEventLeaveEdit && s == kMemoryIdle) pad.padState = kPadIdle;
            if (p == kEventDelete) pad.padState = kPadIdleAfterDelete;
            if (p == kEventUndo) pad.undoLamp = 0;
            if (undoable(p)) pad.undoLamp = 1;
            // Key 8 uses timer 7, as indexOfKey maps it; updateEventPadLeds lights the key while
            // that timer is above 0.
            if (p == kEditKey8) pad.lampTimers[indexOfKey(8)] = kLampCalls;
            if (p == kEditKey6) pad.lampTimers[indexOfKey(6)] = kLampCalls;
            done();
            return changed;
        }
    }
    if (result == kMemoryProgress) {
        int& st = pad.padState;
        // Moves on just from a first step, so a repeated report of the last step leaves state 3 at
        // 3 instead of pushing it to 4, the ended state.
        if (s == kMemoryRecallLast && recallStepping(st)) ++st;
        if (s == kMemoryIdle &&
            isOneOf(st, {kPadMemPvwRecall, kPadMemPvwRecallLast, kPadPgmOnMemPvwRecall, kPadPgmOnMemPvwRecallLast}))
            st = kPadMemPvwRecallEnded;
        if (s == kMemoryIdle && (st == kPadPgmRecall || st == kPadPgmRecallLast)) st = kPadPgmRecallEnded;
        changed = true;
    }
    if (result == kMemoryDone && p >= kEventRecallPgm && p <= kEventEndRecall) {
        // Closing comes first, or it would take away the step error shown below. A state that does
        // not fit keeps the old padState but still ends the command.
        close();
        const int next = nextRecallState(pad, p, s);
        if (next < 0)
            eventDialog().show(kStepError, QvtkDialog::kError);
        else
            pad.padState = next;
        done();
    }
    // Catches failures of the commands not handled above, such as a recall. Without a pending
    // command, a negative result is ignored.
    if (p != kNoCommand && result < 0) fail();
    return changed;
}

}  // namespace memory

// Page opening and closing and refused keys are settled by padTakesKeys first. In EDIT mode just
// key presses count, so a digit key's second action is dropped there; outside it, the EDIT key is
// taken before the keys shared with the shot pad.
void MEMORY::onEventPadKey(memory::EventMemoryPage& page, const QvifEvent& event) {
    using namespace memory;
    EventPadState& pad = padOf(page);
    if (!padTakesKeys(pad, event, state().event, &refreshEventLamps)) return flush();
    if (pad.editMode == 1) {
        if (event.kind == QvifEvent::kPadKey) editKey(pad, event.code);
        return;
    }
    if (event.kind == QvifEvent::kPadKey && event.code == kEditKey) {
        sendEventCommand(kEventEnterEdit);
        return flush();
    }
    if (takePadKey<QvifEventMemory>(pad, event)) updateEventPadLeds(pad);
    flush();
}
