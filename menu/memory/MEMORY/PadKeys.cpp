// The keys of both numeric pads outside EDIT mode: store, recall, delete,
// undo, page selection and the recall sequence. The two pads differ in
// their command numbers, the stored register's name and key 14.
#include <cstdio>

#include "MemoryInternal.h"
#include "memory_records.h"

namespace memory {

namespace {

// What differs between the two pads outside EDIT mode.
template <class Record>
struct PadCommands;
// PadKeys reaches everything pad-specific through this trait, so each specialization has to offer
// the same member names. commands() hands out the command state of its own pad, which keeps the
// current register of the shot and event pads apart.
template <>
struct PadCommands<QvifShotMemory> {
    static constexpr uint16_t kStore = kShotStore, kRecallPgm = kShotRecallPgm, kRecallMemPvw = kShotRecallMemPvw,
                              kNextStep = kShotNextStep, kEndRecall = kShotEndRecall, kDelete = kShotDelete,
                              kUndo = kShotUndoDelete;
    static constexpr const char* kStoredName = "SHOT%03d";
    // With false, kStepKey sends nothing while a recall straight to PGM is being stepped. There
    // the digit key of the recalled register does the stepping. The stepKeyShot column of the lamp
    // table follows the same split.
    static constexpr bool kStepKeyAfterEveryStep = false;
    static MemoryCommands& commands() { return state().shot; }
};
template <>
struct PadCommands<QvifEventMemory> {
    static constexpr uint16_t kStore = kEventStore, kRecallPgm = kEventRecallPgm, kRecallMemPvw = kEventRecallMemPvw,
                              kNextStep = kEventNextStep, kEndRecall = kEventEndRecall, kDelete = kEventDelete,
                              kUndo = kEventUndo;
    static constexpr const char* kStoredName = "EMEM%03d";
    static constexpr bool kStepKeyAfterEveryStep = true;
    static MemoryCommands& commands() { return state().event; }
};

// The states in which a stored register's key starts a recall and the page
// key opens the page selection.
bool recallMayStart(int s) { return isOneOf(s, {kPadIdle, kPadPgmRecallEnded, kPadMemPvwRecallEnded}); }

}  // namespace

// Sends a command without page or index. It serves undo, end, next step and the recalls that
// follow an earlier one, while addressed() serves those that must name a register.
template <class Record>
void PadKeys<Record>::command(uint16_t c) {
    Record r;
    sendCommand(r, PadCommands<Record>::commands(), c);
}

// The register index of the pad's page.
template <class Record>
void PadKeys<Record>::addressed(uint16_t c, int index) {
    Record r;
    r.mask = Record::kPadPage | Record::kPadIndex;
    r.padPage = static_cast<uint8_t>(pad.padPage);
    r.padIndex = static_cast<uint8_t>(index);
    sendCommand(r, PadCommands<Record>::commands(), c);
}

// A first press acts only in page selection and in recall mode. In store and delete mode it is
// taken without effect, since secondAction() does that work.
template <class Record>
bool PadKeys<Record>::digit(int key) {
    using Commands = PadCommands<Record>;
    const int i = indexOfKey(key);
    // Registers are numbered across pages, ten to a page: padPage 2 with i 4 gives register 24,
    // the index used for padStatus and currentRegister.
    const int r = pad.padPage * 10 + i;
    int& s = pad.padState;
    // Page selection comes before the mode check because the page key works in every mode. The
    // digit is then a page number, not a register.
    if (s == kPadPageSelect || s == kPadPageSelectAfterDelete) {
        sendMasked(Record::kPadPage, &Record::padPage, static_cast<uint8_t>(i));
        pad.padPage = i;
        // Returning to the matching idle state keeps a delete undoable after a page change, since
        // the undo key needs one of the two after-delete states.
        s = s == kPadPageSelect ? kPadIdle : kPadIdleAfterDelete;
        return true;
    }
    if (pad.padMode != kRecallMode) return true;
    // Only a stored register can start a recall. padState is left alone here. For shots,
    // processShotReply() advances it once the reply is in.
    if (recallMayStart(s) && pad.padStatus[r] == 1) {
        addressed(pad.padMemPvwMode == kRecallToMemPvw ? Commands::kRecallMemPvw : Commands::kRecallPgm, i);
        Commands::commands().currentRegister = r;
        pad.selectedKey = i;
        return true;
    }
    // Once a recall has started, only the key that started it carries it on. Other digits are
    // swallowed so that they can't disturb the sequence.
    if (i != pad.selectedKey) return true;
    if (recallStepping(s)) command(Commands::kNextStep);
    // At the last step the key repeats the recall for the side being stepped. A recall taken from
    // MEM PVW to PGM counts as PGM here.
    if (isOneOf(s, {kPadPgmRecallLast, kPadPgmOnMemPvwRecallLast})) command(Commands::kRecallPgm);
    if (s == kPadMemPvwRecallLast) command(Commands::kRecallMemPvw);
    return true;
}

// The store, recall and delete mode keys.
template <class Record>
bool PadKeys<Record>::modeKey(int mode) {
    // A running recall has to be ended before the mode can change, so the key is reported as not
    // taken.
    if (mode != kRecallMode && pad.padMode == kRecallMode && recallActive(pad.padState)) return false;
    // Pressing the key of the mode already set must not reset padState, or pressing delete again
    // after a deletion would lose the undo.
    if (pad.padMode == mode) return true;
    pad.padMode = mode;
    pad.padState = kPadIdle;
    return true;
}

// Returns false for a key the pad does not take: an unknown key, or a refused mode change. A known
// key that has no effect in the present state still returns true.
template <class Record>
bool PadKeys<Record>::press(int key) {
    using Commands = PadCommands<Record>;
    int& s = pad.padState;
    if (isDigit(key)) return digit(key);
    switch (key) {
        case kUndoKey:
            if (pad.padMode == kDeleteMode && (s == kPadIdleAfterDelete || s == kPadPageSelectAfterDelete)) {
                command(Commands::kUndo);
                // The state drops to idle on sending, without waiting for the reply, so a second
                // press can't send another undo.
                s = kPadIdle;
            } else if (pad.padMode == kRecallMode && recallActive(s)) {
                // Here padState stays as it is. For shots, the reply to the end command picks the
                // ended state.
                command(Commands::kEndRecall);
            }
            return true;
        case kToggleKey:
            // The toggle is locked during a recall. It is flipped locally at once and sent as the
            // only field in the mask.
            if (pad.padMode == kRecallMode && !recallActive(s)) {
                pad.padToggle = pad.padToggle == 0 ? 1 : 0;
                sendMasked(Record::kPadToggle, &Record::padToggle, static_cast<uint8_t>(pad.padToggle));
            }
            return true;
        case kPageKey:
            // Page selection remembers only whether a delete came before it. Leaving it from a
            // recall-ended state therefore leads to kPadIdle, not back to the ended state.
            if (recallMayStart(s)) s = kPadPageSelect;
            else if (s == kPadPageSelect) s = kPadIdle;
            else if (s == kPadIdleAfterDelete) s = kPadPageSelectAfterDelete;
            else if (s == kPadPageSelectAfterDelete) s = kPadIdleAfterDelete;
            return true;
        case kStepKey:
            if (pad.padMode != kRecallMode) return true;
            // In kPadPgmRecall, for example, the event pad sends kNextStep, while the shot pad
            // falls past this branch and sends nothing.
            if (Commands::kStepKeyAfterEveryStep) {
                if (isOneOf(s, {kPadPgmRecallLast, kPadMemPvwRecallEnded, kPadPgmOnMemPvwRecallLast}))
                    command(Commands::kRecallPgm);
                if (isOneOf(s, {kPadPgmRecall, kPadPgmOnMemPvwRecall})) command(Commands::kNextStep);
                return true;
            }
            if (s == kPadPgmOnMemPvwRecall) command(Commands::kNextStep);
            if (s == kPadMemPvwRecallEnded || s == kPadPgmOnMemPvwRecallLast) command(Commands::kRecallPgm);
            return true;
        case kStoreModeKey: return modeKey(kStoreMode);
        case kRecallModeKey: return modeKey(kRecallMode);
        case kDeleteModeKey: return modeKey(kDeleteMode);
        default: return false;
    }
}

template <class Record>
bool PadKeys<Record>::secondAction(int key) {
    using Commands = PadCommands<Record>;
    if (!isDigit(key)) return false;
    const int i = indexOfKey(key);
    const int r = pad.padPage * 10 + i;
    // Storing needs an empty register, so an existing one is not overwritten from the pad.
    if (pad.padMode == kStoreMode && pad.padState == kPadIdle && pad.padStatus[r] == 0) {
        Record rec;
        rec.mask = Record::kPadPage | Record::kPadIndex | Record::kRegName;
        rec.padPage = static_cast<uint8_t>(pad.padPage);
        rec.padIndex = static_cast<uint8_t>(i);
        // The default name counts from one: page 0 with i 4 is register 4 and becomes SHOT005 or
        // EMEM005.
        std::snprintf(rec.regName, sizeof rec.regName, Commands::kStoredName, r + 1);
        sendCommand(rec, Commands::commands(), Commands::kStore);
        return true;
    }
    // kPadIdleAfterDelete is accepted as well, so that several registers can be deleted in a row.
    if (pad.padMode == kDeleteMode && (pad.padState == kPadIdle || pad.padState == kPadIdleAfterDelete) &&
        pad.padStatus[r] == 1) {
        addressed(Commands::kDelete, i);
        // A deleted register must not stay current, because the register list frames the current
        // one.
        if (Commands::commands().currentRegister == r) Commands::commands().currentRegister = kNoRegister;
    }
    return true;
}

// The member templates are defined in this source file, so other sources can link only against the
// instantiations named here. A further record type needs a line here and its own PadCommands.
template class PadKeys<QvifShotMemory>;
template class PadKeys<QvifEventMemory>;

// Call this for every event, not just for keys, because it also keeps padOpen up to date. padOpen
// is set before refresh(), since the shot refresh draws nothing for a closed pad. While a command
// is pending the pad takes no keys.
bool padTakesKeys(PadState& pad, const QvifEvent& e, const MemoryCommands& commands, void (*refresh)()) {
    if (e.kind == QvifEvent::kPageOpened) {
        pad.padOpen = true;
        refresh();
    }
    if (e.kind == QvifEvent::kPageClosed) pad.padOpen = false;
    return pad.padOpen && commands.pendingCommand == kNoCommand;
}

}  // namespace memory
