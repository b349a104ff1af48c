// The output app: one page towards the engine, "OUT", registered under the
// selected output channel, showing the page of that output's kind: SDI
// OUT1-5, an option-slot SDI board, an analogue output, DVI OUT or the DVI
// output of a D/A board.
//
// Changes go out as one-field requests for the selected channel; the widgets,
// their item lists and enable states follow the engine's reports.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "BuiltItems.h"
#include "PageHandOver.h"
#include "QvifConnection.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "SharedRecords.h"
#include "SignalItems.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_key.h"
#include "qvif_output.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"
#include "signal_ids.h"
#include "table_entry.h"

class OUTPUT : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onOutput(const QvifOutput& record);
    static void onEvent(const QvifEvent& event);
};

namespace {

using namespace apphelp;
using namespace signalitems;

constexpr int kVersionEntry = 12;
constexpr int kOutputMenuId = 19;
constexpr const char* kOutputPageName = "OUT";

constexpr int kSdiOutputs = 5;
constexpr int kDviOut = 5;
constexpr int kFirstSlotOutput = 6;
constexpr int kOutputsPerSlot = 2;
constexpr int kSlotB = 1;

// The page objects, by the kind of output they show.
enum PageKind : int { kNoPage = 0, kSdiPage, kSlotSdiPage, kAnalogPage, kDviDPage, kDviIPage };

// QvifSystem::slotBoardType values of the output boards.
enum : int { kSdiOutBoard = 5, kAnalogOutBoard = 6, kDaOutBoard = 7, kSdiOutBoardB = 9 };

// QvifOutput mask bits: main block, down-converter block, DVI block.
enum : int { kChannelBit = 0, kAssignSourceBit, kAssignModeBit, kFormat3DBit, kSdiLimitBit };
enum : int { kDcScaleBit = 0, kDcDelayBit, kDcSharpBit };
enum : int { kDviModeBit = 0, kDviSizeBit, kDviScaleBit, kMoveDetectBit };

enum : int { kNormal = 0, kDownConvert = 1, k2xHd = 2 };
enum : int { kDviDigital = 0 };
enum : int { kSizeAuto = 0, kSizeXga = 1 };
constexpr int kDviSizes = 13;

// The run-time state that init starts again.
struct OutputState {
    int currentOutput = 0;
    // The page kind the selected output was last shown with: apps earlier
    // in the table store a QvifSystem report before this app sees it.
    int shownKind = kSdiPage;
    // The DVI "Mode" change reads the size it would leave behind from here.
    QvifOutput lastOutputReport{};
};

OutputState& state() {
    static OutputState s;
    return s;
}

const QvifSystem& sys() { return systemRecord(); }
bool is3DMode() { return sys().mode3D == 1; }
// The 1080 psf and SD formats have no conversion modes or down converter.
bool convertsNothing() { return qvif::is24psfFormat(sys().format) || qvif::isSdFormat(sys().format); }
bool isSdHiResolution() { return qvif::isSdFormat(sys().format) && sys().hiResolution == 1; }

int pageKindOf(int channel) {
    if (channel >= 0 && channel < kSdiOutputs) return kSdiPage;
    if (channel == kDviOut) return kDviDPage;
    if (channel < kFirstSlotOutput || channel >= QvifOutput::kChannelCount) return kNoPage;
    const int slot = (channel - kFirstSlotOutput) / kOutputsPerSlot;
    const bool firstOfSlot = (channel - kFirstSlotOutput) % kOutputsPerSlot == 0;
    switch (sys().slotBoardType[slot]) {
        case kSdiOutBoard: return kSlotSdiPage;
        case kAnalogOutBoard: return kAnalogPage;
        case kDaOutBoard: return firstOfSlot ? kDviIPage : kAnalogPage;
        case kSdiOutBoardB: return slot == kSlotB ? kSlotSdiPage : kNoPage;
        default: return kNoPage;
    }
}

bool isSdiKind(int kind) { return kind == kSdiPage || kind == kSlotSdiPage; }
bool isDviKind(int kind) { return kind == kDviDPage || kind == kDviIPage; }

// ---- requests ----

QvifOutput outputRequest(int channel) {
    QvifOutput r;
    r.mask = bit(kChannelBit);
    r.channel = static_cast<uint8_t>(channel);
    return r;
}

// The channel alone: the engine reports that output again.
void askOutput(int channel) { send(outputRequest(channel)); }
void askOutput() { askOutput(state().currentOutput); }

// One field of the selected output under its bit, with the channel.
void sendOutput(uint32_t QvifOutput::* mask, int fieldBit, uint8_t QvifOutput::* field, int value) {
    QvifOutput r = outputRequest(state().currentOutput);
    r.*mask |= bit(fieldBit);
    r.*field = static_cast<uint8_t>(value);
    send(r);
}

// ---- item lists ----

constexpr const char* kDviScales[] = {"Fit-V", "Fit-H", "Full", "Fullx90%", "Fullx80%", ""};
constexpr int kDviScaleValues[] = {0, 1, 2, 4, 3};

constexpr const char* kStandardSources[] = {"PGM",  "PVW",  "CLN", "AUX1",   "AUX2",    "AUX3",
                                            "AUX4", "MV",   "KeyOut", "MEM-PVW", "Proc.FG", ""};
constexpr int kStandardSourceIds[] = {kSignalPgm,      kSignalPvw,      kSignalCln,      kSignalAux1,
                                      kSignalAux1 + 1, kSignalAux1 + 2, kSignalAux1 + 3, kSignalMv,
                                      kSignalKeyOut,   kSignalMemPvw,   kSignalProcFg};
constexpr const char* kSdHiResDviSources[] = {"MV", ""};
constexpr int kSdHiResDviSourceIds[] = {kSignalMv};
// "Porc.FG" is how this list has always shown it.
constexpr const char* kSdHiResSources[] = {"PGM",  "PVW",    "CLN",     "AUX1",    "AUX2", "AUX3",
                                           "AUX4", "KeyOut", "MEM-PVW", "Porc.FG", ""};
constexpr int kSdHiResSourceIds[] = {kSignalPgm,      kSignalPvw,      kSignalCln,    kSignalAux1,
                                     kSignalAux1 + 1, kSignalAux1 + 2, kSignalAux1 + 3, kSignalKeyOut,
                                     kSignalMemPvw,   kSignalProcFg};

// What each output shows until the operator assigns another signal.
constexpr int kDefaultSources[QvifOutput::kChannelCount] = {
    kSignalPgm, kSignalPvw, kSignalAux1, kSignalAux1 + 1, kSignalAux1 + 2,
    kSignalMv,  kSignalAux1, kSignalAux1 + 1, kSignalAux1 + 2, kSignalAux1 + 3};

struct ModeItem {
    const char* name;
    int mode;
};
constexpr ModeItem kModes[] = {{"Normal", kNormal}, {"Down Convert", kDownConvert}, {"2xHD", k2xHd}};

constexpr const char* kDviSizeNames[kDviSizes] = {
    "Auto", "XGA", "WXGA", "SXGA", "WSXGA+", "UXGA", "WUXGA", "1080/59.94i", "1080/59.94p", "720/59.94p",
    "720/50p", "1080/50p", "1080/50i"};

// The down converter's delay: the format's line delay or one frame.
constexpr const char* kDelays90H[] = {"90H", "1F", ""};
constexpr const char* kDelays75H[] = {"75H", "1F", ""};
constexpr const char* const* kDelaysByFormat[qvif::kVideoFormatCount] = {
    kDelays90H, kDelays75H, kNoItems, kNoItems, kDelays90H, kDelays75H, kNoItems, kNoItems};

// Shared by every page of its menu: only the page on screen is drawn.
BuiltItems<QvifOutput::kChannelCount> selectItems;
BuiltItems<kDviSizes> sizeItems;

constexpr const char* kSelectNames[QvifOutput::kChannelCount] = {
    "SDI OUT1", "SDI OUT2", "SDI OUT3", "SDI OUT4", "SDI OUT5", "DVI OUT", "OUT-A1", "OUT-A2", "OUT-B1", "OUT-B2"};

// "SDI OUT1" .. "OUT B2" for an output channel, "" for any other; nothing
// without a buffer.
void outputName(const int* channel, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (!channel) return;
    const int c = *channel;
    if (c >= 0 && c < kSdiOutputs)
        std::snprintf(buffer, size, "SDI OUT%d", c + 1);
    else if (c == kDviOut)
        std::snprintf(buffer, size, "DVI OUT");
    else if (c == 6 || c == 7)
        std::snprintf(buffer, size, "OUT A%d", c - 5);
    else if (c == 8 || c == 9)
        std::snprintf(buffer, size, "OUT B%d", c - 7);
}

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

void selectOutput(int channel) {
    state().currentOutput = channel;
    state().shownKind = pageKindOf(channel);
    AppConnection::registerPage(kOutputPageName, kOutputMenuId, channel);
    askOutput(channel);
}

// ---- menus ----

class MenuOutput : public QvtkSubmenu {
public:
    explicit MenuOutput(int pageKind) : QvtkSubmenu("Output"), kind(pageKind) {
        select.setConfirm(true);
        set(0, select);
        if (isSdiKind(kind)) set(3, sdiLimit);
        sdiLimit.setInitialValue(0);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    int kind;
    QvtkListBoxEx select{"Select", kNoItems};
    QvtkListBoxEx sdiLimit{"SDI Limit", kLimiters};
};

void MenuOutput::valueChanged(int index) {
    if (index == 0) return selectOutput(select.selectedValue());
    if (index == 3 && isSdiKind(kind))
        return sendOutput(&QvifOutput::mask, kSdiLimitBit, &QvifOutput::sdiLimit, chosen(sdiLimit));
    askOutput();
}

void MenuOutput::show(const QvifOutput& report) {
    selectItems.clear();
    for (int c = 0; c < QvifOutput::kChannelCount; ++c)
        if (pageKindOf(c) != kNoPage) selectItems.add(kSelectNames[c], c);
    selectItems.fill(select, 0, state().currentOutput);
    sdiLimit.selectValue(report.sdiLimit);
    setAllEnabled(*this, true);
    if (kind == kSlotSdiPage) sdiLimit.setEnabled(report.assignMode != kDownConvert);
}

class MenuAssign : public QvtkSubmenu {
public:
    explicit MenuAssign(int pageKind) : QvtkSubmenu("Assign"), kind(pageKind) {
        set(0, source);
        if (isSdiKind(kind)) set(1, mode);
        if (isDviKind(kind)) set(1, moveDetect);
        constexpr int kMoveDetect3 = 2;
        moveDetect.setInitialValue(kMoveDetect3);
    }
    void valueChanged(int index) override;
    void show(const QvifOutput& report);

private:
    void showSource(const QvifOutput& report);
    void showModes(const QvifOutput& report);

    int kind;
    QvtkListBoxEx source{"Source", kNoItems};
    QvtkListBoxEx mode{"Mode", kNoItems};
    QvtkListBoxEx moveDetect{"Move Detect", kLevels};
    BuiltItems<std::size(kModes)> modeItems;
};

void MenuAssign::valueChanged(int index) {
    if (index == 0) return sendOutput(&QvifOutput::mask, kAssignSourceBit, &QvifOutput::assignSource, chosen(source));
    if (index == 1 && isSdiKind(kind))
        return sendOutput(&QvifOutput::mask, kAssignModeBit, &QvifOutput::assignMode, chosen(mode));
    if (index == 1 && isDviKind(kind))
        return sendOutput(&QvifOutput::dviMask, kMoveDetectBit, &QvifOutput::moveDetect, chosen(moveDetect) + 1);
    askOutput();
}

void MenuAssign::showSource(const QvifOutput& report) {
    const bool dviOut = report.channel == kDviOut;
    if (isSdHiResolution() && dviOut)
        source.setItems(kSdHiResDviSources, kSdHiResDviSourceIds);
    else if (isSdHiResolution())
        source.setItems(kSdHiResSources, kSdHiResSourceIds);
    else
        source.setItems(kStandardSources, kStandardSourceIds);
    const int initial = report.channel < QvifOutput::kChannelCount ? qvtable::entry(kDefaultSources, report.channel) : 0;
    showValues(source, initial, report.assignSource);
}

void MenuAssign::showModes(const QvifOutput& report) {
    const bool slotOutput = report.channel >= kFirstSlotOutput;
    modeItems.clear();
    for (const ModeItem& m : kModes) {
        if (m.mode == kDownConvert && !slotOutput) continue;
        if (m.mode == k2xHd && (slotOutput || !is3DMode())) continue;
        modeItems.add(m.name, m.mode);
    }
    modeItems.fill(mode, kNormal, report.assignMode);
}

void MenuAssign::show(const QvifOutput& report) {
    showSource(report);
    showModes(report);
    moveDetect.selectValue(report.moveDetect - 1);
    setAllEnabled(*this, true);
    if (isSdiKind(kind)) mode.setEnabled(!convertsNothing());
}

class MenuDownConverter : public QvtkSubmenu {
public:
    MenuDownConverter() : QvtkSubmenu("Down\n  Converter") {
        set(&scale, &delay, &sharp);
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
        delay.setItems(qvtable::entry(kDelaysByFormat, format), nullptr);
        delay.setInitialValue(0);
    }
    scale.selectValue(report.dcScale);
    delay.selectValue(report.dcDelay);
    sharp.selectValue(report.dcSharp);
    setAllEnabled(*this, !convertsNothing() && report.assignMode == kDownConvert);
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

// ---- pages ----

struct OutputPage {
    OutputPage(const char* title, const char* titlePrefix, int pageKind)
        : page(title), prefix(titlePrefix), kind(pageKind), output(pageKind), assign(pageKind) {
        page.add(output);
        page.add(assign);
    }
    virtual void show(const QvifOutput& report) = 0;

    QvtkPage page;
    const char* prefix;
    int kind;
    MenuOutput output;
    MenuAssign assign;
};

// "Output(SDI) / SDI OUT1" and so on.
void setTitle(OutputPage& p) {
    char name[16];
    outputName(&state().currentOutput, name, sizeof name);
    char title[48];
    std::snprintf(title, sizeof title, "%s%s", p.prefix, name);
    p.page.setName(title);
}

void updateOutputMenu(MenuOutput& menu, const QvifOutput& report) { menu.show(report); }
void updateAssign(MenuAssign& menu, const QvifOutput& report) { menu.show(report); }
void updateDviOutput(MenuDviOutput& menu, const QvifOutput& report) { menu.show(report); }

// Title, "Output" and "Assign": what every output page shows first.
void updateCommon(OutputPage& p, const QvifOutput& report) {
    setTitle(p);
    updateOutputMenu(p.output, report);
    updateAssign(p.assign, report);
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
    p.downConverter.show(report);
}

void OutputSdiPage::show(const QvifOutput& report) { updateOutputPage(*this, report); }

struct OutputAnalogPage : OutputPage {
    OutputAnalogPage() : OutputPage("Output(Analog)", "Output(Analog) / ", kAnalogPage) {}
    void show(const QvifOutput& report) override { updateCommon(*this, report); }
};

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

OUTPUT output;
QvtkDefaultOwnerDraw statusDraw;
OutputSdiPage sdiPage(kSdiPage);
OutputSdiPage slotSdiPage(kSlotSdiPage);
OutputAnalogPage analogPage;
OutputDviDPage dviDPage;
OutputDviIPage dviIPage;
VersionReport version;

OutputPage* pageOf(int kind) {
    switch (kind) {
        case kSdiPage: return &sdiPage;
        case kSlotSdiPage: return &slotSdiPage;
        case kAnalogPage: return &analogPage;
        case kDviDPage: return &dviDPage;
        case kDviIPage: return &dviIPage;
        default: return nullptr;
    }
}

QvtkPage* screenOf(int kind) {
    OutputPage* p = pageOf(kind);
    return p ? &p->page : nullptr;
}

// Another kind of output board in the selected output's slot: its page
// object takes over the screen and the keys.
void followBoardChange() {
    QvtkPage* before = screenOf(state().shownKind);
    state().shownKind = pageKindOf(state().currentOutput);
    handOverScreen(before, screenOf(state().shownKind), state().currentOutput);
}

}  // namespace

int OUTPUT::init(int, char**) {
    if (!AppConnection::connect("OUT APP", "127.0.0.1")) return 1;
    state() = {};
    AppConnection::registerPage(kOutputPageName, kOutputMenuId, state().currentOutput);
    for (int kind = kSdiPage; kind <= kDviIPage; ++kind) pageOf(kind)->page.set(statusDraw);
    version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                 QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&OUTPUT::onSystem);
    AppConnection::setCallback<QvifOutput>(&OUTPUT::onOutput);
    AppConnection::setCallback<QvifEvent>(&OUTPUT::onEvent);
    return 1;
}

// An output whose board left its slot has no page any more: output 0 takes
// its place, so that the page keeps answering. Another kind of board keeps
// the output and moves the screen to the page of its kind.
void OUTPUT::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    if (pageKindOf(state().currentOutput) == kNoPage) {
        selectOutput(0);
    } else {
        followBoardChange();
        askOutput();
    }
    flush();
}

void OUTPUT::onOutput(const QvifOutput& record) {
    if (record.channel != state().currentOutput) return;
    state().lastOutputReport = record;
    if (OutputPage* p = pageOf(pageKindOf(record.channel))) p->show(record);
}

void OUTPUT::onEvent(const QvifEvent& event) {
    if (OutputPage* p = pageOf(pageKindOf(event.pageId))) p->page.dispatchEvent(event);
}
