// The SDI output pages: SDI OUT1-5 and an option-slot SDI output board,
// whose page adds the down converter.
#include "OutputInternal.h"
#include "table_entry.h"

namespace output {
namespace {

// The down converter's delay: the format's line delay or one frame.
constexpr const char* kDelays90H[] = {"90H", "1F", ""};
constexpr const char* kDelays75H[] = {"75H", "1F", ""};
// Indexed by video format: formats 0 and 4 offer 90H, 1 and 5 offer 75H, and the other four get
// kNoItems.
constexpr const char* const* kDelaysByFormat[qvif::kVideoFormatCount] = {
    kDelays90H, kDelays75H, kNoItems, kNoItems, kDelays90H, kDelays75H, kNoItems, kNoItems};

class MenuDownConverter : public QvtkSubmenu {
public:
    MenuDownConverter() : QvtkSubmenu("Down\n  Converter") {
        set(&scale, &delay, &sharp);
        // Positions count from 0 while kLevels starts at "1", so position 3 shows "4".
        constexpr int kSharp4 = 3;
        scale.setInitialValue(0);
        sharp.setInitialValue(kSharp4);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    QvtkListBoxEx scale{"Scale", kScales};
    QvtkListBoxEx delay{"Delay", kNoItems};
    QvtkListBoxEx sharp{"Sharp", kLevels};
};

// The index follows the order given to set() in the constructor, so the two must change together.
// Each case passes the mask bit and the field of the one item that was turned.
void MenuDownConverter::valueChanged(int index) {
    switch (index) {
        case 0: return sendOutput(&QvifOutput::downConverterMask, kDcScaleBit, &QvifOutput::dcScale, chosen(scale));
        case 1: return sendOutput(&QvifOutput::downConverterMask, kDcDelayBit, &QvifOutput::dcDelay, chosen(delay));
        case 2: return sendOutput(&QvifOutput::downConverterMask, kDcSharpBit, &QvifOutput::dcSharp, chosen(sharp));
        default: return askOutput();
    }
}

void MenuDownConverter::show(const QvifOutput& report) {
    const int format = sys().format;
    if (qvif::isKnownFormat(format)) {
        // The list has to match the format before the reported delay is selected from it. For an
        // unknown format the lookup is skipped and the old list stays.
        delay.setItems(qvtable::entry(kDelaysByFormat, format), nullptr);
        delay.setInitialValue(0);
    }
    scale.selectValue(report.dcScale);
    delay.selectValue(report.dcDelay);
    sharp.selectValue(report.dcSharp);
    setAllEnabled(*this, !convertsNothing() && report.assignMode == kDownConvert);
}

struct OutputSdiPage : OutputPage {
    explicit OutputSdiPage(int pageKind) : OutputPage("Output(SDI)", "Output(SDI) / ", pageKind) {
        if (pageKind == kSlotSdiPage) page.add(downConverter);
    }
    void show(const QvifOutput& report) override;

    MenuDownConverter downConverter;
};

void updateOutputPage(OutputSdiPage& p, const QvifOutput& report) {
    updateCommon(p, report);
    // Runs for both page objects, although only the slot page has added this submenu to its page.
    p.downConverter.show(report);
}

void OutputSdiPage::show(const QvifOutput& report) { updateOutputPage(*this, report); }

OutputSdiPage sdiOutPage(kSdiPage);
OutputSdiPage slotSdiPage(kSlotSdiPage);

}  // namespace

// Both pages are static objects, so the caller must not delete the result. Another kind gives
// null.
OutputPage* sdiPage(int kind) {
    if (kind == kSdiPage) return &sdiOutPage;
    if (kind == kSlotSdiPage) return &slotSdiPage;
    return nullptr;
}

}  // namespace output
