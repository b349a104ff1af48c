// The SDI input pages: SDI IN1-4, SDI IN5-8 and an option-slot SDI board,
// with the video processing of the built-in inputs and its "Copy From".
#include "InputInternal.h"

namespace input {
namespace {

// Both gain fields start at this value; their upper bound is kProcessGainMax, so 1000 sits in the
// middle of the 0 to 2000 range.
constexpr int kGainMax = 1000;  // unity for Y-Gain and C-Gain
constexpr int kProcessGainMax = 2000;
constexpr int kPedLimit = 200;
constexpr int kHueMax = 3599;

class MenuVideoProcess1 : public QvtkSubmenu {
public:
    MenuVideoProcess1() : QvtkSubmenu("Video\n  Process1") {
        set(&videoProcess, &yGain, &ped);
        yGain.setInitialValue(kGainMax);
    }
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    QvtkCheckBox videoProcess{"Video Process"};
    QvtkNumberField yGain{"Y-Gain", 0, kProcessGainMax, 1, 1};
    QvtkNumberField ped{"Ped", -kPedLimit, kPedLimit, 1, 1};
};

// The index is the widget's position from set() in the constructor. Each change fills one bit of
// processMask, and sendForInput then adds the channel bit to mask. Pairing::Alone keeps a 3D
// partner's processing as it is.
void MenuVideoProcess1::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::processMask;
    switch (index) {
        case 0:
            return sendInputField(kBlock, kVideoProcessBit, &QvifInputVideo::videoProcess, stateOf(videoProcess),
                                  Pairing::Alone);
        case 1: return sendInputField(kBlock, kYGainBit, &QvifInputVideo::yGain, valueOf(yGain), Pairing::Alone);
        case 2: return sendInputField(kBlock, kPedBit, &QvifInputVideo::ped, valueOf(ped), Pairing::Alone);
        default: return askInput<QvifInputVideo>();
    }
}

// Gain and pedestal values are drawn even while processing is off, but can be edited only when the
// report says it is on. The check box itself stays enabled, or processing could not be turned on
// again.
void MenuVideoProcess1::show(const QvifInputVideo& r) {
    videoProcess.setValue(r.videoProcess);
    yGain.setValue(r.yGain);
    ped.setValue(r.ped);
    yGain.setEnabled(r.videoProcess != 0);
    ped.setEnabled(r.videoProcess != 0);
}

// A source never reported yet is asked for, and copied when it arrives; a
// newer choice ends that wait.
void copyProcess(int source) {
    InputState& s = state();
    const int target = kChannels[s.currentInput].video;
    // The target is a record channel, and an input without a video record has none. The source
    // range test also guards the cache index below.
    if (target == kNoRecord || source < 0 || source >= QvifInputVideo::kChannelCount) return;
    // This must come before the cache test: otherwise a copy made at once would leave an older
    // wait in place, and that older source could overwrite it later.
    s.awaitedCopy = {};
    if (s.videoProcessCache[source].valid) return sendProcessCopy(source, target);
    // The target is stored with the source because the selected input may have changed by the time
    // the report arrives.
    s.awaitedCopy = {source, target};
    askChannel<QvifInputVideo>(source);
}

class MenuVideoProcess2 : public QvtkSubmenu {
public:
    static constexpr int kCopyFromPosition = 3;
    static constexpr int kSdiInputs = 8;

    // Position 0 stays empty, so the cases in valueChanged start at 1.
    explicit MenuVideoProcess2(int pageKind) : QvtkSubmenu("Video\n  Process2"), kind(pageKind) {
        set(1, cGain);
        set(2, hue);
        set(kCopyFromPosition, copyFrom);
        hue.setCyclic(true);
        cGain.setInitialValue(kGainMax);
        copyFrom.setConfirm(true);
    }
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    int kind;
    QvtkNumberField cGain{"C-Gain", 0, kProcessGainMax, 1, 1};
    QvtkNumberField hue{"Hue", 0, kHueMax, 1, 1};
    QvtkListBoxEx copyFrom{"Copy From", kNoItems};
    BuiltItems<kSdiInputs> sources;
};

void MenuVideoProcess2::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::processMask;
    switch (index) {
        case 1: return sendInputField(kBlock, kCGainBit, &QvifInputVideo::cGain, valueOf(cGain), Pairing::Alone);
        case 2: return sendInputField(kBlock, kHueBit, &QvifInputVideo::hue, valueOf(hue), Pairing::Alone);
        case kCopyFromPosition:
            // The choice is kept per page kind because show() rebuilds the list on each report and
            // selects from this value.
            state().copiedFrom[kind] = copyFrom.selectedValue();
            return copyProcess(state().copiedFrom[kind]);
        default: return askInput<QvifInputVideo>();
    }
}

// The selected input is left out, so item positions and channels can differ. With SDI IN3 selected
// (channel 2), the third item is SDI IN4 and carries 3. For these eight inputs the page channel
// equals the video record channel, so copyProcess can use the value as a cache index.
void MenuVideoProcess2::show(const QvifInputVideo& r) {
    sources.clear();
    for (int c = 0; c < kSdiInputs; ++c)
        if (c != state().currentInput) sources.add(kChannels[c].name, c);
    sources.fill(copyFrom, kInitialChannel, state().copiedFrom[kind]);
    cGain.setValue(r.cGain);
    hue.setValue(r.hue);
    cGain.setEnabled(r.videoProcess != 0);
    hue.setEnabled(r.videoProcess != 0);
}

// SDI IN1-4 has video processing but no up-converters, SDI IN5-8 has both but no limiter, and the
// slot board has up-converters with limiter but no video processing. vp1 and vp2 are constructed
// for each kind, yet added only where hasVideoProcess is set.
struct InputSdiPage : VideoInputPage {
    explicit InputSdiPage(int pageKind)
        : VideoInputPage("Input(SDI)", pageKind, pageKind != kPageSdiIn1to4, pageKind != kPageSdiIn5to8),
          vp2(pageKind), hasVideoProcess(pageKind != kPageSlotSdi) {
        if (!hasVideoProcess) return;
        page.add(vp1);
        page.add(vp2);
    }

    MenuVideoProcess1 vp1;
    MenuVideoProcess2 vp2;
    bool hasVideoProcess;
};

void updateInputSdiPage(InputSdiPage& p, const QvifInputVideo& r) {
    p.showReport(r);
    if (!p.hasVideoProcess) return;
    p.vp1.show(r);
    p.vp2.show(r);
}

// These are built during static initialization, so their FS lists first reflect whatever
// systemRecord() holds then; later reports rebuild them.
InputSdiPage sdiIn1to4Page(kPageSdiIn1to4);
InputSdiPage sdiIn5to8Page(kPageSdiIn5to8);
InputSdiPage slotSdiPage(kPageSlotSdi);

InputSdiPage* sdiPageOfKind(int kind) {
    switch (kind) {
        case kPageSdiIn1to4: return &sdiIn1to4Page;
        case kPageSdiIn5to8: return &sdiIn5to8Page;
        case kPageSlotSdi: return &slotSdiPage;
        default: return nullptr;
    }
}

}  // namespace

QvtkPage* sdiPage(int kind) {
    InputSdiPage* p = sdiPageOfKind(kind);
    return p ? &p->page : nullptr;
}

void showSdiReport(int kind, const QvifInputVideo& r) {
    if (InputSdiPage* p = sdiPageOfKind(kind)) updateInputSdiPage(*p, r);
}

}  // namespace input
