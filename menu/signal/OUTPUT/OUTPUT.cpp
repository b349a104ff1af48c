// The output app: one page towards the engine, "OUT", registered under the
// selected output channel, showing the page of that output's kind: SDI
// OUT1-5, an option-slot SDI board, an analogue output, DVI OUT or the DVI
// output of a D/A board.
//
// Changes go out as one-field requests for the selected channel; the widgets,
// their item lists and enable states follow the engine's reports.
#include <cstdint>
#include <cstdio>

#include "AppConnection.h"
#include "AppRegister.h"
#include "OutputInternal.h"
#include "PageHandOver.h"
#include "QvifConnection.h"
#include "QvtkOwnerDraw.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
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

namespace output {
namespace {

constexpr int kVersionEntry = 12;
constexpr int kOutputMenuId = 19;
constexpr const char* kOutputPageName = "OUT";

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


BuiltItems<QvifOutput::kChannelCount> selectItems;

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

// The channel alone: the engine reports that output again.
void askOutput(int channel) { send(outputRequest(channel)); }

void selectOutput(int channel) {
    state().currentOutput = channel;
    state().shownKind = pageKindOf(channel);
    AppConnection::registerPage(kOutputPageName, kOutputMenuId, channel);
    askOutput(channel);
}

}  // namespace

OutputState& state() {
    static OutputState s;
    return s;
}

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

QvifOutput outputRequest(int channel) {
    QvifOutput r;
    r.mask = bit(kChannelBit);
    r.channel = static_cast<uint8_t>(channel);
    return r;
}

void askOutput() { askOutput(state().currentOutput); }

void sendOutput(uint32_t QvifOutput::* mask, int fieldBit, uint8_t QvifOutput::* field, int value) {
    QvifOutput r = outputRequest(state().currentOutput);
    r.*mask |= bit(fieldBit);
    r.*field = static_cast<uint8_t>(value);
    send(r);
}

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

namespace {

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

}  // namespace

// Title, "Output" and "Assign": what every output page shows first.
void updateCommon(OutputPage& p, const QvifOutput& report) {
    setTitle(p);
    updateOutputMenu(p.output, report);
    updateAssign(p.assign, report);
}

namespace {

OUTPUT outputApp;
QvtkDefaultOwnerDraw statusDraw;
VersionReport version;

OutputPage* pageOf(int kind) {
    switch (kind) {
        case kSdiPage:
        case kSlotSdiPage: return sdiPage(kind);
        case kAnalogPage: return &analogPage();
        case kDviDPage: return &dviDPage();
        case kDviIPage: return &dviIPage();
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
}  // namespace output

using namespace output;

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

