// The DVI output pages: DVI OUT (DVI-D) and the DVI output of a D/A output
// board (DVI-I), with their sizes on offer.
#include <map>

#include "OutputInternal.h"

namespace output {
namespace {

constexpr const char* kDviScales[] = {"Fit-V", "Fit-H", "Full", "Fullx90%", "Fullx80%", ""};
constexpr int kDviScaleValues[] = {0, 1, 2, 4, 3};

constexpr const char* kDviSizeNames[kDviSizes] = {
    "Auto", "XGA", "WXGA", "SXGA", "WSXGA+", "UXGA", "WUXGA", "1080/59.94i", "1080/59.94p", "720/59.94p",
    "720/50p", "1080/50p", "1080/50i"};

// Shared by both DVI menus: only the page on screen is drawn.
BuiltItems<kDviSizes> sizeItems;

// Sizes 0-12 a DVI output of that page kind does not offer in that mode
// (true: not offered).
void unavailableDviSizes(std::map<int, bool>& unavailable, int kind, int mode) {
    constexpr int kFirstAboveSxga = 4;
    constexpr int kFirstVideoSize = 7;
    for (int size = 0; size < kDviSizes; ++size) {
        const int firstOff = mode != kDviDigital ? kFirstAboveSxga : kFirstVideoSize;
        unavailable[size] = kind == kDviIPage && size >= firstOff;
    }
    if (is3DMode()) unavailable[kSizeAuto] = true;
}

class MenuDviOutput : public QvtkSubmenu {
public:
    explicit MenuDviOutput(int pageKind) : QvtkSubmenu("DVI Output"), kind(pageKind) {
        if (kind == kDviIPage) set(0, mode);
        set(1, size);
        set(2, scale);
        size.setConfirm(true);
        constexpr int kFull = 2;
        mode.setInitialValue(kDviDigital);
        scale.setInitialValue(kFull);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    void changeMode();

    int kind;
    QvtkListBoxEx mode{"Mode", kDviModes};
    QvtkListBoxEx size{"Size", kNoItems};
    QvtkListBoxEx scale{"Scale", kDviScales, kDviScaleValues};
};

// A mode in which the output's size is not offered takes "Auto" with it
// ("XGA" in 3D mode, where "Auto" is never offered).
void MenuDviOutput::changeMode() {
    QvifOutput r = outputRequest(state().currentOutput);
    r.dviMask = bit(kDviModeBit);
    r.dviMode = chosen(mode);
    std::map<int, bool> unavailable;
    unavailableDviSizes(unavailable, kind, r.dviMode);
    const auto left = unavailable.find(state().lastOutputReport.dviSize);
    if (left == unavailable.end() || left->second) {
        r.dviMask |= bit(kDviSizeBit);
        r.dviSize = static_cast<uint8_t>(is3DMode() ? kSizeXga : kSizeAuto);
    }
    send(r);
}

void MenuDviOutput::valueChanged(int index) {
    if (index == 0 && kind == kDviIPage) return changeMode();
    if (index == 1) return sendOutput(&QvifOutput::dviMask, kDviSizeBit, &QvifOutput::dviSize, chosen(size));
    if (index == 2) return sendOutput(&QvifOutput::dviMask, kDviScaleBit, &QvifOutput::dviScale, chosen(scale));
    askOutput();
}

void MenuDviOutput::show(const QvifOutput& report) {
    std::map<int, bool> unavailable;
    unavailableDviSizes(unavailable, kind, report.dviMode);
    sizeItems.clear();
    for (const auto& [code, off] : unavailable)
        if (!off) sizeItems.add(kDviSizeNames[code], code);
    sizeItems.fill(size, kSizeAuto, report.dviSize);
    mode.selectValue(report.dviMode);
    scale.selectValue(report.dviScale);
    setAllEnabled(*this, true);
}

void updateDviOutput(MenuDviOutput& menu, const QvifOutput& report) { menu.show(report); }

struct OutputDviPage : OutputPage {
    OutputDviPage(const char* title, const char* titlePrefix, int pageKind)
        : OutputPage(title, titlePrefix, pageKind), dvi(pageKind) {
        page.add(dvi);
    }
    void show(const QvifOutput& report) override {
        updateCommon(*this, report);
        updateDviOutput(dvi, report);
    }

    MenuDviOutput dvi;
};

struct OutputDviDPage : OutputDviPage {
    OutputDviDPage() : OutputDviPage("Output(DVI-D)", "Output(DVI-D) / ", kDviDPage) {}
};

struct OutputDviIPage : OutputDviPage {
    OutputDviIPage() : OutputDviPage("Output(DVI-I)", "Output(DVI-I) / ", kDviIPage) {}
};

OutputDviDPage dviDOutPage;
OutputDviIPage dviIOutPage;

}  // namespace

OutputPage& dviDPage() { return dviDOutPage; }
OutputPage& dviIPage() { return dviIOutPage; }

}  // namespace output
