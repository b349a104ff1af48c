// The page of an option-slot composite input board.
#include "InputInternal.h"

namespace input {
namespace {

// The composite board's settings.
class MenuSetting : public QvtkSubmenu {
public:
    // Sixteen steps, the range of a signed four-bit number, so unlike the other fields here it is
    // not symmetric about zero.
    static constexpr int kChromaMin = -8;
    static constexpr int kChromaMax = 7;
    static constexpr int kCompositePedLimit = 100;
    static constexpr int kCompositeHueLimit = 30;

    // The order given here is the index valueChanged switches on: gain 0, chroma 1, ped 2, hue 3.
    MenuSetting() : QvtkSubmenu("Video\n  Process") { set(&gain, &chroma, &ped, &hue); }
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    QvtkNumberField gain{"Gain", -kAnalogGainLimit, kAnalogGainLimit, 0, 1};
    QvtkNumberField chroma{"Chroma", kChromaMin, kChromaMax, 0, 1};
    QvtkNumberField ped{"Ped", -kCompositePedLimit, kCompositePedLimit, 0, 1};
    QvtkNumberField hue{"Hue", -kCompositeHueLimit, kCompositeHueLimit, 0, 1};
};

void MenuSetting::valueChanged(int index) {
    // Chroma, ped and hue are flagged in the composite mask, while the gain is flagged in the
    // record's general mask. Each bit belongs to its own mask, so the two must not be mixed.
    constexpr auto kBlock = &QvifInputVideo::compositeMask;
    switch (index) {
        case 0:
            return sendInputField(&QvifInputVideo::mask, kGainBit, &QvifInputVideo::gain, valueOf(gain),
                                  Pairing::Alone);
        case 1:
            return sendInputField(kBlock, kCompositeChromaBit, &QvifInputVideo::compositeChroma, valueOf(chroma),
                                  Pairing::Alone);
        case 2:
            return sendInputField(kBlock, kCompositePedBit, &QvifInputVideo::compositePed, valueOf(ped),
                                  Pairing::Alone);
        case 3:
            return sendInputField(kBlock, kCompositeHueBit, &QvifInputVideo::compositeHue, valueOf(hue),
                                  Pairing::Alone);
        default: return askInput<QvifInputVideo>();
    }
}

void MenuSetting::show(const QvifInputVideo& r) {
    gain.setValue(r.gain);
    chroma.setValue(r.compositeChroma);
    ped.setValue(r.compositePed);
    hue.setValue(r.compositeHue);
    // The values are set before this return, so a frozen input still shows what the engine reports
    // while all four fields are locked.
    if (r.freeze != 0) return setAllEnabled(*this, false);
    setAllEnabled(*this, true);
    const int f = format();
    // This has to follow the general enabling, which would otherwise switch hue back on. In these
    // three formats all four fields can be edited, in another one only gain, chroma and ped.
    hue.setEnabled(f == qvif::kFormat1080i5994 || f == qvif::kFormat720p5994 || f == qvif::kFormat480i5994);
}

struct InputCompositePage : VideoInputPage {
    InputCompositePage() : VideoInputPage("Input(Composite)", kPageComposite, true, true) { page.add(setting); }
    void update(const QvifInputVideo& r) {
        showReport(r);
        setting.show(r);
    }

    MenuSetting setting;
};

InputCompositePage page;

}  // namespace

QvtkPage& compositePage() { return page.page; }
void showCompositeReport(const QvifInputVideo& r) { page.update(r); }

}  // namespace input
