// The DVI input page: DVI IN and the DVI boards of the option slots.
#include <cstdio>

#include "InputInternal.h"

namespace input {
namespace {

constexpr const char* kDviScales[] = {"Fit-V", "Fit-H", "Full", ""};
// The position in this list is part of the command: startAutoAdjust adds it to kAdjustBlack, so
// "Init", item 2, sends kAdjustBlack + 2. Reordering the texts would change what each one starts.
constexpr const char* kAutoAdjusts[] = {"Black", "White", "Init", ""};
// The mode value of an analogue signal. Auto-adjust and the phase fields are open only in this
// mode, and the status leaves size and dot clock blank in it.
constexpr int kDviAnalog = 1;

// Position 2 stays empty. The same number places the list and is the index its change arrives
// with, so both uses must share it.
constexpr int kAutoPosition = 3;

class MenuDviInput : public QvtkSubmenu {
public:
    MenuDviInput() : QvtkSubmenu("DVI Input") {
        set(0, mode);
        set(1, scale);
        set(kAutoPosition, autoAdjust);
        autoAdjust.setConfirm(true);
        scale.setInitialValue(kInputDviDefaults.scale);
    }
    void valueChanged(int index) override;
    void show(const QvifInputDvi& r);
    void enableFor(const QvifInputDvi& r);

private:
    QvtkListBoxEx mode{"Mode", kDviModes};
    QvtkListBoxEx scale{"Scale", kDviScales};
    QvtkListBoxEx autoAdjust{"Auto", kAutoAdjusts};
};

void MenuDviInput::valueChanged(int index) {
    switch (index) {
        case 0: return sendInputField(&QvifInputDvi::mask, kDviModeBit, &QvifInputDvi::mode, chosen(mode), Pairing::Paired);
        case 1:
            return sendInputField(&QvifInputDvi::mask, kDviScaleBit, &QvifInputDvi::scale, chosen(scale),
                                  Pairing::Paired);
        // Unlike mode and scale this sends a command, not a field: it opens the progress dialog
        // and starts the wait that a later report or the time-out ends.
        case kAutoPosition: return startAutoAdjust(autoAdjust.selectedValue());
        default: return askInput<QvifInputDvi>();
    }
}

void MenuDviInput::show(const QvifInputDvi& r) {
    mode.selectValue(r.mode);
    scale.selectValue(r.scale);
    // The item comes from the state, where startAutoAdjust stored it, not from the report.
    autoAdjust.setValue(state().autoItem);
}

// Kept apart from show, so that a report can update the values and leave the enable states as they
// are while an auto-adjust ends.
void MenuDviInput::enableFor(const QvifInputDvi& r) {
    const int c = state().currentInput;
    // The range test comes first, so the slot is looked up only for an option-slot channel. DVI IN
    // lies outside the range, which leaves its mode locked.
    const bool slotDvi = c >= kInA1 && c <= kInB2 && slotBoard(kChannels[c].slot) == kBoardDviIn;
    const bool frozen = r.freeze != 0;
    mode.setEnabled(slotDvi && !frozen);
    scale.setEnabled(!frozen);
    autoAdjust.setEnabled(r.mode == kDviAnalog && !frozen);
}

class MenuDviPhase : public QvtkSubmenu {
public:
    static constexpr int kPhaseMin = -16;
    static constexpr int kPhaseMax = 15;
    static constexpr int kPositionLimit = 100;

    MenuDviPhase() : QvtkSubmenu("DVI Phase") { set(&phase, &hPosition, &vPosition); }
    void valueChanged(int index) override;
    void show(const QvifInputDvi& r);

private:
    QvtkNumberField phase{"Chk Phs", kPhaseMin, kPhaseMax, 0, 1};
    QvtkNumberField hPosition{"H-Pos", -kPositionLimit, kPositionLimit, 0, 1};
    QvtkNumberField vPosition{"V-Pos", -kPositionLimit, kPositionLimit, 0, 1};
};

// Phase and positions go to the selected input alone, whereas mode and scale are sent as paired
// changes.
void MenuDviPhase::valueChanged(int index) {
    switch (index) {
        case 0: return sendInputField(&QvifInputDvi::mask, kPhaseBit, &QvifInputDvi::phase, valueOf(phase), Pairing::Alone);
        case 1:
            return sendInputField(&QvifInputDvi::mask, kHPositionBit, &QvifInputDvi::hPosition, valueOf(hPosition),
                                  Pairing::Alone);
        case 2:
            return sendInputField(&QvifInputDvi::mask, kVPositionBit, &QvifInputDvi::vPosition, valueOf(vPosition),
                                  Pairing::Alone);
        default: return askInput<QvifInputDvi>();
    }
}

void MenuDviPhase::show(const QvifInputDvi& r) {
    phase.setValue(r.phase);
    hPosition.setValue(r.hPosition);
    vPosition.setValue(r.vPosition);
    setAllEnabled(*this, r.freeze == 0 && r.mode == kDviAnalog);
}

// What the engine measures of the DVI signal.
class MenuDviStatus : public QvtkSubmenu {
public:
    MenuDviStatus() : QvtkSubmenu("DVI Status") { set(&size, &dotClock, &hFrequency, &vFrequency); }
    void valueChanged(int) override {}
    void show(const QvifInputDvi& r);

private:
    QvtkLabel size{"Size"};
    QvtkLabel dotClock{"Dot Clock"};
    QvtkLabel hFrequency{"H-Frequency"};
    QvtkLabel vFrequency{"V-Frequency"};
};

// The engine measures in tenths.
double tenths(int16_t v) { return v / 10.0; }

void MenuDviStatus::show(const QvifInputDvi& r) {
    char text[32];
    const bool digital = r.mode != kDviAnalog;
    // For an analogue signal neither of the next two texts is formatted, so this empty string is
    // what both size and dot clock show. The frequencies must therefore come after them, as they
    // overwrite the buffer in every mode.
    text[0] = '\0';
    if (digital) std::snprintf(text, sizeof text, "%dx%d", r.width, r.height);
    size.setValue(text);
    // A dot clock of 1485 tenths becomes "148.5MHz".
    if (digital) std::snprintf(text, sizeof text, "%.01fMHz", tenths(r.dotClock));
    dotClock.setValue(text);
    std::snprintf(text, sizeof text, "%.01fkHz", tenths(r.hFrequency));
    hFrequency.setValue(text);
    std::snprintf(text, sizeof text, "%.01fHz", tenths(r.vFrequency));
    vFrequency.setValue(text);
}

struct InputDviPage {
    InputDviPage() {
        page.add(input);
        page.add(freeze);
        page.add(name);
        page.add(dviInput);
        page.add(phase);
        page.add(status);
    }

    QvtkPage page{"Input(DVI)"};
    MenuInput input;
    MenuDviFreeze freeze;
    MenuDviName name;
    MenuDviInput dviInput;
    MenuDviPhase phase;
    MenuDviStatus status;
};

void updateInputDviPage(InputDviPage& p, const QvifInputDvi& r) {
    showTitle(p.page, "Input(DVI)", r.nameType, nameOf(r.name));
    // The list of inputs is rebuilt with each report, so it follows the boards now in the slots.
    p.input.show();
    p.freeze.show(r);
    p.name.show(r);
    p.dviInput.show(r);
    // A result counts only while an auto-adjust is being waited for; otherwise a report carrying
    // one would open the end dialog again.
    const bool result = state().waiting && (r.autoAdjust.mask & CommandBlock::kResult) != 0;
    // Without an awaited result the enable states follow the report. With one, endAutoAdjust runs
    // first, and they follow only when it returns true, for a listed error; on completion it
    // returns false and they stay as they were.
    if (!result || endAutoAdjust(r.autoAdjust.result)) p.dviInput.enableFor(r);
    p.status.show(r);
    // The phase menu sets its enable states itself, whatever the auto-adjust's result.
    p.phase.show(r);
}

InputDviPage page;

}  // namespace

QvtkPage& dviPage() { return page.page; }
void showDviReport(const QvifInputDvi& r) { updateInputDviPage(page, r); }

}  // namespace input
