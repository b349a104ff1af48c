// The page of an option-slot analogue input board.
#include "InputInternal.h"

namespace input {
namespace {

// The analogue board's gain.
class MenuVideoProcess : public QvtkSubmenu {
public:
    MenuVideoProcess() : QvtkSubmenu("Video\n  Process") { set(&gain); }
    void valueChanged(int index) override {
        // Index 0 is the gain, the menu's one item. For another index no setting goes out; the
        // selected input's record is asked for instead.
        if (index != 0) return askInput<QvifInputVideo>();
        sendInputField(&QvifInputVideo::mask, kGainBit, &QvifInputVideo::gain, valueOf(gain), Pairing::Alone);
    }
    void show(const QvifInputVideo& r) {
        gain.setValue(r.gain);
        // The reported gain is drawn even when the field is locked; a freeze of 1 only disables
        // editing.
        gain.setEnabled(r.freeze != 1);
    }

private:
    QvtkNumberField gain{"Gain", -kAnalogGainLimit, kAnalogGainLimit, 0, 1};
};

struct InputAnalogPage : VideoInputPage {
    InputAnalogPage() : VideoInputPage("Input(Analog)", kPageAnalog, true, true) { page.add(gain); }
    void update(const QvifInputVideo& r) {
        // The part shared with the other video input pages is drawn first, then the board's own
        // gain.
        showReport(r);
        gain.show(r);
    }

    MenuVideoProcess gain;
};

InputAnalogPage page;

}  // namespace

QvtkPage& analogPage() { return page.page; }
void showAnalogReport(const QvifInputVideo& r) { page.update(r); }

}  // namespace input
