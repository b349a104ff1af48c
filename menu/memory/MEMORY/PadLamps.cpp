// The lamps of both numeric pads outside EDIT mode, by pad state.
#include <iterator>

#include "MemoryInternal.h"
#include "QvtkServices.h"
#include "table_entry.h"

namespace memory {

namespace {

// Turns a pad's state into lamp values by table lookup. setPadLamps() picks the row for padState,
// and the digit lamps, the undo, page and step keys and the mode keys are then set from that row
// and the pad's own fields. Every lamp goes out through setLamp(), which expects a key number, so
// register and page indexes pass through lampKey() first.
enum DigitLamps : uint8_t { kNoDigits, kStoredDigits, kPageView };
struct LampRow {
    DigitLamps digits;
    int selectedLamp;  // 0: none
    int undoKey, pageKey, stepKeyShot, stepKeyEvent;
};
// By padState 0-11; any other state lights nothing.
constexpr LampRow kLampRows[] = {
    {kStoredDigits, 0, kOff, kOff, kOff, kOff},
    {kPageView, 0, kOff, kLit, kOff, kOff},
    {kStoredDigits, kRecallLamp, kLit, kOff, kOff, kRecallLamp},
    {kStoredDigits, kStepLamp, kLit, kOff, kOff, kStepLamp},
    {kStoredDigits, kLit, kOff, kOff, kOff, kOff},
    {kStoredDigits, kRecallLamp, kLit, kOff, kOff, kOff},
    {kStoredDigits, kStepLamp, kLit, kOff, kOff, kOff},
    {kStoredDigits, kLit, kOff, kOff, kLit, kLit},
    {kStoredDigits, kRecallLamp, kLit, kOff, kRecallLamp, kRecallLamp},
    {kStoredDigits, kStepLamp, kLit, kOff, kStepLamp, kStepLamp},
    {kStoredDigits, 0, kLit, kOff, kOff, kOff},
    {kPageView, 0, kLit, kLit, kOff, kOff},
};
// Rows are matched to states by position alone, so a state added or moved in the enumeration needs
// its row in the same place. This check catches only a wrong count.
static_assert(std::size(kLampRows) == kPadPageSelectAfterDelete + 1);
constexpr LampRow kDarkRow = {kNoDigits, 0, kOff, kOff, kOff, kOff};

// The layers are drawn in order and later ones win: all off, then stored registers or pages, then
// the selected key.
void setDigitLamps(const PadState& pad, const LampRow& row) {
    const int page = checkedPadPage(pad.padPage);
    for (int i = 0; i < kPadKeys; ++i) setLamp(lampKey(i), kOff);
    if (row.digits == kStoredDigits) {
        for (int i = 0; i < kPadKeys; ++i)
            if (pad.padStatus[page * 10 + i] == 1) setLamp(lampKey(i), kStored);
    }
    if (row.digits == kPageView) {
        // A page's key lights as soon as one of its ten registers is stored: status 37 lights the
        // key of page index 3. The current page is set afterwards so that it stands out even if it
        // holds registers.
        for (int p = 0; p < kPadPages; ++p)
            for (int i = 0; i < kPadKeys; ++i)
                if (pad.padStatus[p * 10 + i] == 1) setLamp(lampKey(p), kStored);
        setLamp(lampKey(page), kLit);
    }
    if (row.selectedLamp != 0 && pad.selectedKey >= 0 && pad.selectedKey < kPadKeys)
        setLamp(lampKey(pad.selectedKey), row.selectedLamp);
}

void setModeLamps(const PadState& pad) {
    setLamp(kToggleKey, pad.padToggle == 1 ? kOn : kOff);
    setLamp(kStoreModeKey, pad.padMode == kStoreMode ? kOn : kOff);
    setLamp(kRecallModeKey, pad.padMode == kRecallMode ? kLit : kOff);
    setLamp(kDeleteModeKey, pad.padMode == kDeleteMode ? kOn : kOff);
}

}  // namespace

// Lamp key of register index i (0-9): keys 1-9, and 0 for index 9.
int lampKey(int index) { return (index + 1) % 10; }

void setLamp(int key, int value) { QvtkMemory::instance().numpadLedCtl(key, value); }

void setPadLamps(const PadState& pad, Memory memory) {
    // The range is checked before the lookup, so an unexpected state gives a dark row instead of a
    // read past the table.
    const bool known = pad.padState >= 0 && pad.padState < int(std::size(kLampRows));
    const LampRow& row = known ? qvtable::entry(kLampRows, pad.padState) : kDarkRow;
    setDigitLamps(pad, row);
    setLamp(kUndoKey, row.undoKey);
    setLamp(kPageKey, row.pageKey);
    setLamp(kStepKey, memory == Memory::Shot ? row.stepKeyShot : row.stepKeyEvent);
    setModeLamps(pad);
}

}  // namespace memory
