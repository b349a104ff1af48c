// The input app: one page "IN" towards the engine, registered under the
// selected input channel as its local page id, showing one of six page
// objects chosen by the channel and, for the option-slot inputs, by the
// board in the slot.
//
// SDI, analogue and composite inputs travel in QvifInputVideo, DVI inputs
// in QvifInputDvi. Menus send one field per change (and the same field to
// the 3D partner where the change pairs); the widgets and their enable
// states follow only the engine's report of the selected channel.
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppConnection.h"
#include "AppRegister.h"
#include "InputInternal.h"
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
#include "table_entry.h"

class INPUT : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onInputVideo(const QvifInputVideo& record);
    static void onInputDvi(const QvifInputDvi& record);
    static void onEvent(const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& event);
    static void onDialogClosed(int answer);
};

namespace input {
namespace {

constexpr int kVersionEntry = 11;
constexpr int kInputMenuId = 18;
constexpr int kTimerPeriodMs = 1000;
constexpr int kMessageDialogKind = 1;

// Names as the "Select" list and the titles show them; empty for a channel
// that is none.
void inputName(const int* channel, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const bool known = channel && isPageChannel(*channel);
    std::snprintf(buffer, size, "%s", known ? qvtable::entry(kChannels, *channel).name : "");
}

// The page channel whose record channel this is, or kNone.
int pageChannelOf(int InputChannel::* recordChannel, int channel) {
    if (channel == kNoRecord) return kNone;
    for (int c = 0; c < kPageChannels; ++c)
        if (kChannels[c].*recordChannel == channel) return c;
    return kNone;
}

INPUT inputApp;
QvtkDialog dialog{"Message Dialog", kMessageDialogKind};
QvtkDefaultOwnerDraw statusDraw;
VersionReport version;

void selectInput(int channel) {
    state().currentInput = isPageChannel(channel) ? channel : kInitialChannel;
    state().shownKind = pageKindOf(state().currentInput);
    AppConnection::registerPage("IN", kInputMenuId, state().currentInput);
}

}  // namespace

int pageKindOf(int channel) {
    if (channel == kDviIn) return kPageDvi;
    if (!isPageChannel(channel)) return kNoInputPage;
    return videoInputPageKind(kChannels[channel].video, systemRecord());
}

InputState& state() {
    static InputState s;
    return s;
}

QvtkDialog& messageDialog() { return dialog; }

// Both records are asked for; the one that carries the input (channel 255
// for the other) is drawn.
void MenuInput::valueChanged(int index) {
    if (index == 0) selectInput(select.selectedValue());
    const InputChannel& selected = kChannels[state().currentInput];
    askChannel<QvifInputVideo>(selected.video);
    askChannel<QvifInputDvi>(selected.dvi);
}

void MenuInput::show() {
    channels.clear();
    for (int c = 0; c < kPageChannels; ++c)
        if (pageKindOf(c) != kNoInputPage) channels.add(kChannels[c].name, c);
    channels.fill(select, kInitialChannel, state().currentInput);
}

// Titles: the page's own, the selected input and, for a user name, that.
void showTitle(QvtkPage& page, const char* prefix, int nameType, const std::string& userName) {
    char input[16];
    inputName(&state().currentInput, input, sizeof input);
    char title[64];
    if (nameType == kUserName)
        std::snprintf(title, sizeof title, "%s / %s(%s)", prefix, input, userName.c_str());
    else
        std::snprintf(title, sizeof title, "%s / %s", prefix, input);
    page.setName(title);
}

// The copy of another SDI input's video processing onto the selected one.
void sendProcessCopy(int source, int target) {
    const ProcessBlock& from = state().videoProcessCache[source].block;
    QvifInputVideo r;
    r.mask = bit(InputRecord<QvifInputVideo>::kChannelBit);
    r.channel = static_cast<uint8_t>(target);
    r.processMask = kWholeProcessBlock;
    r.videoProcess = from.videoProcess;
    r.yGain = from.yGain;
    r.ped = from.ped;
    r.cGain = from.cGain;
    r.hue = from.hue;
    send(r);
}

namespace {

QvtkPage* pageOfKind(int kind) {
    switch (kind) {
        case kPageSdiIn1to4:
        case kPageSdiIn5to8:
        case kPageSlotSdi: return sdiPage(kind);
        case kPageAnalog: return &analogPage();
        case kPageDvi: return &dviPage();
        case kPageComposite: return &compositePage();
        default: return nullptr;
    }
}

QvtkPage* pageOf(int channel) { return pageOfKind(pageKindOf(channel)); }

// The selected input's record, as its page needs it.
void askSelectedInput() {
    const int c = state().currentInput;
    switch (pageKindOf(c)) {
        case kNoInputPage: return;
        case kPageDvi: return askChannel<QvifInputDvi>(kChannels[c].dvi);
        default: return askChannel<QvifInputVideo>(kChannels[c].video);
    }
}

// Another kind of board in the selected input's slot: its page object
// takes over the screen, so that the operator's keys reach the page the
// input's reports are drawn on.
void followBoardChange() {
    QvtkPage* before = pageOfKind(state().shownKind);
    state().shownKind = pageKindOf(state().currentInput);
    handOverScreen(before, pageOf(state().currentInput), state().currentInput);
}

}  // namespace
}  // namespace input

using namespace input;

int INPUT::init(int, char**) {
    if (!AppConnection::connect("IN APP", "127.0.0.1")) return 1;
    state() = InputState{};
    AppConnection::registerPage("IN", kInputMenuId, state().currentInput);
    for (int kind : {kPageSdiIn1to4, kPageSdiIn5to8, kPageSlotSdi, kPageAnalog, kPageDvi, kPageComposite})
        pageOfKind(kind)->set(statusDraw);
    version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                 QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&INPUT::onSystem);
    AppConnection::setCallback(&INPUT::onTimer, kTimerPeriodMs);
    messageDialog().setCallback(&INPUT::onDialogClosed);
    AppConnection::setCallback<QvifInputVideo>(&INPUT::onInputVideo);
    AppConnection::setCallback<QvifInputDvi>(&INPUT::onInputDvi);
    AppConnection::setCallback<QvifEvent>(&INPUT::onEvent);
    return 1;
}

// The cache comes first, so that the report asked for here is drawn with
// the new format, 3D mode and boards. An option-slot input whose board has
// gone leaves no page to draw on: the app goes back to SDI IN1.
void INPUT::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    if (pageKindOf(state().currentInput) == kNoInputPage) selectInput(kInitialChannel);
    followBoardChange();
    askSelectedInput();
    flush();
}

void INPUT::onInputVideo(const QvifInputVideo& record) {
    InputState& s = state();
    if (record.channel < QvifInputVideo::kChannelCount) {
        s.videoProcessCache[record.channel] = {
            {record.videoProcess, record.yGain, record.ped, record.cGain, record.hue}, true};
        if (s.awaitedCopy.source == record.channel) {
            sendProcessCopy(record.channel, s.awaitedCopy.target);
            s.awaitedCopy = {};
        }
    }
    if (pageChannelOf(&InputChannel::video, record.channel) != s.currentInput) return;
    switch (const int kind = pageKindOf(s.currentInput)) {
        case kPageSdiIn1to4:
        case kPageSdiIn5to8:
        case kPageSlotSdi: return showSdiReport(kind, record);
        case kPageAnalog: return showAnalogReport(record);
        case kPageComposite: return showCompositeReport(record);
        default: return;
    }
}

void INPUT::onInputDvi(const QvifInputDvi& record) {
    if (pageChannelOf(&InputChannel::dvi, record.channel) != state().currentInput) return;
    if (pageKindOf(state().currentInput) != kPageDvi) return;
    showDviReport(record);
}

void INPUT::onEvent(const QvifEvent& event) {
    if (QvtkPage* page = pageOf(event.pageId)) page->dispatchEvent(event);
}

void INPUT::onTimer(const QvifTimerEvent&) {
    countAutoAdjustWait();
}

void INPUT::onDialogClosed(int answer) {
    if (answer == QvtkDialog::kOk) messageDialog().close();
}

