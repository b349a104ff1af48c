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
#include <cstring>
#include <map>
#include <string>
#include <type_traits>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "BuiltItems.h"
#include "PageHandOver.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "SignalItems.h"
#include "VersionReport.h"
#include "fs_availability.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_input_dvi.h"
#include "qvif_input_video.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_text.h"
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

namespace {

using namespace apphelp;
using namespace signalitems;

constexpr int kVersionEntry = 11;
constexpr int kInputMenuId = 18;
constexpr int kTimerPeriodMs = 1000;
constexpr int kMessageDialogKind = 1;
// Seconds (timer calls) that an auto-adjust may take.
constexpr int kAutoAdjustWait = 120;
constexpr int16_t kAppTimeOut = -1200;

// Page channels: what the operator selects, and the local id of "IN".
enum : int { kDviIn = 8, kInA1 = 9, kInB2 = 12, kPageChannels = 13 };
constexpr int kNoRecord = 255;  // the record channel of "no such input"
constexpr int kNone = -1;
constexpr int kNoPartner = kNone;
constexpr int kBuiltIn = kNone;

struct InputChannel {
    const char* name;
    int video;  // QvifInputVideo::channel
    int dvi;    // QvifInputDvi::channel
    int slot;   // option slot 0 (A) or 1 (B)
    // Record channels of the 3D partner.
    int videoPartner;
    int dviPartner;
};

constexpr InputChannel kChannels[kPageChannels] = {
    {"SDI IN1", 0, kNoRecord, kBuiltIn, 1, kNoPartner},
    {"SDI IN2", 1, kNoRecord, kBuiltIn, 0, kNoPartner},
    {"SDI IN3", 2, kNoRecord, kBuiltIn, 3, kNoPartner},
    {"SDI IN4", 3, kNoRecord, kBuiltIn, 2, kNoPartner},
    {"SDI IN5", 4, kNoRecord, kBuiltIn, 5, kNoPartner},
    {"SDI IN6", 5, kNoRecord, kBuiltIn, 4, kNoPartner},
    {"SDI IN7", 6, kNoRecord, kBuiltIn, 7, kNoPartner},
    {"SDI IN8", 7, kNoRecord, kBuiltIn, 6, kNoPartner},
    {"DVI IN", kNoRecord, 0, kBuiltIn, kNoPartner, kNoPartner},
    {"IN-A1", 8, 1, 0, 9, 2},
    {"IN-A2", 9, 2, 0, 8, 1},
    {"IN-B1", 10, 3, 1, 11, 4},
    {"IN-B2", 11, 4, 1, 10, 3},
};

bool isPageChannel(int c) { return c >= 0 && c < kPageChannels; }

// Names as the "Select" list and the titles show them; empty for a channel
// that is none.
void inputName(const int* channel, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const bool known = channel && isPageChannel(*channel);
    std::snprintf(buffer, size, "%s", known ? qvtable::entry(kChannels, *channel).name : "");
}

int slotBoard(int slot) { return systemRecord().slotBoardType[slot]; }
bool is3DMode() { return systemRecord().mode3D == 1; }
int format() { return systemRecord().format; }
bool isSdFormat() { return qvif::isSdFormat(format()); }
bool is24psfFormat() { return qvif::is24psfFormat(format()); }
bool upConvertsInFormat() {
    return format() == qvif::kFormat1080i5994 || format() == qvif::kFormat1080i50 || qvif::is720pFormat(format());
}

// The page kind that shows a page channel now, or kNoInputPage.
int pageKindOf(int channel) {
    if (channel == kDviIn) return kPageDvi;
    if (!isPageChannel(channel)) return kNoInputPage;
    return videoInputPageKind(kChannels[channel].video, systemRecord());
}

// The page channel whose record channel this is, or kNone.
int pageChannelOf(int InputChannel::* recordChannel, int channel) {
    if (channel == kNoRecord) return kNone;
    for (int c = 0; c < kPageChannels; ++c)
        if (kChannels[c].*recordChannel == channel) return c;
    return kNone;
}

// ---- the app's run-time state ----

// The video-process block of a QvifInputVideo report, as "Copy From" needs it.
struct ProcessBlock {
    uint8_t videoProcess = 0;
    int16_t yGain = 0;
    int16_t ped = 0;
    int16_t cGain = 0;
    int16_t hue = 0;
};

struct CachedProcess {
    ProcessBlock block;
    bool valid = false;  // a report of that input has arrived
};

// A "Copy From" whose source had not been reported yet: made when it is.
struct AwaitedCopy {
    int source = kNone;
    int target = kNone;
};

struct InputState {
    int currentInput = 0;
    // The page kind the selected input was last shown with: apps earlier in
    // the table store a QvifSystem report before this app sees it.
    int shownKind = kPageSdiIn1to4;
    CachedProcess videoProcessCache[QvifInputVideo::kChannelCount];
    AwaitedCopy awaitedCopy;
    // The channel last chosen in "Copy From", by page kind.
    int copiedFrom[kPageComposite + 1] = {};
    // Auto-adjust: the last chosen "Auto" item, whether a result is
    // awaited and the seconds left until the time-out.
    int autoItem = 0;
    bool waiting = false;
    Countdown timeOut;
};

InputState& state() {
    static InputState s;
    return s;
}

INPUT inputApp;
QvtkDialog messageDialog{"Message Dialog", kMessageDialogKind};
QvtkDefaultOwnerDraw statusDraw;

// ---- requests ----

// What the two input records have in common for the menus: where their
// channels are and which bits their shared fields have.
template <class Record>
struct InputRecord;

template <>
struct InputRecord<QvifInputVideo> {
    static constexpr int InputChannel::* channel = &InputChannel::video;
    static constexpr int InputChannel::* partner = &InputChannel::videoPartner;
    enum : int { kChannelBit = 0, kFreezeSelectBit = 6, kFreezeBit = 7, kNameTypeBit = 8, kNameBit = 9 };
};

template <>
struct InputRecord<QvifInputDvi> {
    static constexpr int InputChannel::* channel = &InputChannel::dvi;
    static constexpr int InputChannel::* partner = &InputChannel::dviPartner;
    enum : int { kChannelBit = 0, kFreezeSelectBit = 2, kFreezeBit = 3, kNameTypeBit = 4, kNameBit = 5 };
};

// QvifInputVideo bits, block by block.
enum : int { kFsBit = 2, kFsModeBit = 3, kFsDelayBit = 4, kGainBit = 5 };
enum : int { kUcScaleBit = 0, kUcMoveDetectBit = 1, kUcSharpBit = 2, kUcSizeBit = 3, kEdgeCropPosBit = 4, kLimiterBit = 5 };
enum : int { kVideoProcessBit = 0, kYGainBit = 1, kPedBit = 2, kCGainBit = 3, kHueBit = 4 };
constexpr uint32_t kWholeProcessBlock = 0x1f;
enum : int { kCompositeChromaBit = 0, kCompositePedBit = 1, kCompositeHueBit = 2 };
// QvifInputDvi bits.
enum : int { kDviModeBit = 6, kDviScaleBit = 7, kPhaseBit = 13, kHPositionBit = 14, kVPositionBit = 15 };

enum class Pairing { Alone, Paired };

// Sends a request for the selected input's record channel and, when the
// change pairs in 3D mode, again for the partner's. Nothing goes out for
// an input that this record does not carry (channel 255).
template <class Record>
void sendForInput(Record r, Pairing pairing) {
    using R = InputRecord<Record>;
    const InputChannel& input = kChannels[state().currentInput];
    if (input.*R::channel == kNoRecord) return;
    r.mask |= bit(R::kChannelBit);
    r.channel = static_cast<uint8_t>(input.*R::channel);
    send(r);
    if (pairing == Pairing::Alone || !is3DMode() || input.*R::partner == kNoPartner) return;
    r.channel = static_cast<uint8_t>(input.*R::partner);
    send(r);
}

template <class Record, class T>
void sendInputField(uint32_t Record::* mask, int fieldBit, T Record::* field, std::type_identity_t<T> value,
                    Pairing pairing) {
    Record r;
    r.*mask = bit(fieldBit);
    r.*field = value;
    sendForInput(r, pairing);
}

// The channel bit alone: the engine reports the selected input again.
template <class Record>
void askInput() {
    sendForInput(Record{}, Pairing::Alone);
}

// The channel bit alone: the engine reports that channel's record.
template <class Record>
void askChannel(int channel) {
    Record r;
    r.mask = bit(InputRecord<Record>::kChannelBit);
    r.channel = static_cast<uint8_t>(channel);
    send(r);
}

// A name from a report, read within its field whether or not it ends.
template <size_t N>
std::string nameOf(const char (&name)[N]) {
    return std::string(name, strnlen(name, N - 1));
}

// ---- widgets shared by the pages ----

constexpr const char* kFreezeSelects[] = {"Frame", "Field", ""};
constexpr const char* kNameTypes[] = {"Default", "User", ""};
constexpr const char* kDelays[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", ""};
constexpr const char* kEdgeCropPositions[] = {"Center", "Right", "Left", ""};
constexpr const char* kDviScales[] = {"Fit-V", "Fit-H", "Full", ""};
constexpr const char* kAutoAdjusts[] = {"Black", "White", "Init", ""};

constexpr int kNameMaxLength = 7;
constexpr int kEdgeCrop = 1;
constexpr int kDviAnalog = 1;
constexpr int kUserName = 1;
constexpr int kLevelIndexBase = 1;  // "Move Detect" and "Sharp" item 0 stands for 1

// ---- "Input": the channel selection ----

constexpr int kInitialChannel = 0;

class MenuInput : public QvtkSubmenu {
public:
    MenuInput() : QvtkSubmenu("Input") {
        select.setConfirm(true);
        set(&select);
    }
    void valueChanged(int index) override;
    void show();

private:
    QvtkListBoxEx select{"Select", kNoItems};
    BuiltItems<kPageChannels> channels;
};

void selectInput(int channel) {
    state().currentInput = isPageChannel(channel) ? channel : kInitialChannel;
    state().shownKind = pageKindOf(state().currentInput);
    AppConnection::registerPage("IN", kInputMenuId, state().currentInput);
}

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

// ---- "Freeze" and "Name", on every page ----

template <class Record>
class FreezeMenu : public QvtkSubmenu {
public:
    FreezeMenu() : QvtkSubmenu("Freeze") { set(&select, &freeze); }
    void valueChanged(int index) override {
        using R = InputRecord<Record>;
        switch (index) {
            case 0:
                return sendInputField(&Record::mask, R::kFreezeSelectBit, &Record::freezeSelect, chosen(select),
                                      Pairing::Paired);
            case 1:
                return sendInputField(&Record::mask, R::kFreezeBit, &Record::freeze, stateOf(freeze),
                                      Pairing::Paired);
            default: return askInput<Record>();
        }
    }
    void show(const Record& r) {
        select.selectValue(r.freezeSelect);
        freeze.setValue(r.freeze);
    }

private:
    QvtkListBoxEx select{"Select", kFreezeSelects};
    QvtkCheckBox freeze{"Freeze"};
};

template <class Record>
class NameMenu : public QvtkSubmenu {
public:
    NameMenu() : QvtkSubmenu("Name") { set(&type, &name); }
    void valueChanged(int index) override {
        using R = InputRecord<Record>;
        switch (index) {
            case 0:
                return sendInputField(&Record::mask, R::kNameTypeBit, &Record::nameType, chosen(type),
                                      Pairing::Alone);
            case 1: {
                Record r;
                r.mask = bit(R::kNameBit);
                qvif::setRecordText(r.name, name.stringValue());
                return sendForInput(r, Pairing::Alone);
            }
            default: return askInput<Record>();
        }
    }
    void show(const Record& r) {
        type.selectValue(r.nameType);
        name.setValue(nameOf(r.name).c_str());
        name.setEnabled(r.nameType != 0);
    }

private:
    QvtkListBoxEx type{"Type", kNameTypes};
    QvtkStringField name{"Name", 0, kNameMaxLength};
};

class MenuVideoFreeze : public FreezeMenu<QvifInputVideo> {};
class MenuVideoName : public NameMenu<QvifInputVideo> {};
class MenuDviFreeze : public FreezeMenu<QvifInputDvi> {};
class MenuDviName : public NameMenu<QvifInputDvi> {};

// ---- the video input menus ----

class MenuFs : public QvtkSubmenu {
public:
    static constexpr int kDelayPosition = 2;

    explicit MenuFs(int pageKind);
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    void buildModes();

    int kind;
    QvtkCheckBox fs{"FS"};
    QvtkListBoxEx mode{"Mode", kNoItems};
    QvtkListBoxEx delay{"Delay", kDelays};
    BuiltItems<kFsModeCount> modes;
};

MenuFs::MenuFs(int pageKind) : QvtkSubmenu("FS"), kind(pageKind) {
    QvifInputVideo defaults;
    setInputVideoDefaults(defaults);
    set(&fs, &mode);
    fs.setInitialValue(defaults.fs);
    delay.setInitialValue(defaults.fsDelay);
    buildModes();
    modes.fill(mode, defaults.fsMode, defaults.fsMode);
}

void MenuFs::buildModes() {
    std::map<int, bool> unavailable;
    unavailableFsModes(unavailable, kind, systemRecord().mode3D, format());
    modes.clear();
    for (int m = 0; m < kFsModeCount; ++m)
        if (!unavailable[m]) modes.add(kFsModeNames[m], m);
}

void MenuFs::valueChanged(int index) {
    switch (index) {
        case 0: return sendInputField(&QvifInputVideo::mask, kFsBit, &QvifInputVideo::fs, stateOf(fs), Pairing::Paired);
        case 1:
            return sendInputField(&QvifInputVideo::mask, kFsModeBit, &QvifInputVideo::fsMode, chosen(mode),
                                  Pairing::Paired);
        case kDelayPosition:
            if (!get(kDelayPosition)) break;
            return sendInputField(&QvifInputVideo::mask, kFsDelayBit, &QvifInputVideo::fsDelay, chosen(delay),
                                  Pairing::Alone);
        default: break;
    }
    askInput<QvifInputVideo>();
}

void MenuFs::show(const QvifInputVideo& r) {
    constexpr int kSdiIn7 = 6, kSdiIn8 = 7;
    const bool hasDelay = r.channel == kSdiIn7 || r.channel == kSdiIn8;
    set(kDelayPosition, hasDelay ? &delay : nullptr);

    buildModes();
    const int fallback = defaultFsMode(kind, systemRecord().mode3D, format());
    modes.fill(mode, fallback, r.fsMode);

    const bool forcedOn = systemRecord().phaseSystem == 0 || r.freeze != 0 || r.fsMode != kFsNormal;
    const int shownFs = forcedOn ? 1 : r.fs;
    fs.setValue(shownFs);
    delay.selectValue(r.fsDelay);

    // In the SD formats only the composite board may switch its FS.
    const bool composite = kind == kPageComposite;
    const bool fsOff = composite && isSdFormat() ? false : forcedOn || isSdFormat();
    fs.setEnabled(!fsOff);
    const bool modeOff = (is24psfFormat() && !is3DMode()) || isSdFormat() || r.freeze != 0;
    mode.setEnabled(!modeOff);
    delay.setEnabled(shownFs != 0);
}

class MenuUpConverter1 : public QvtkSubmenu {
public:
    static constexpr int kSizeMin = 100;
    static constexpr int kSizeMax = 110;

    MenuUpConverter1() : QvtkSubmenu("Up\n  Converter1") {
        set(&scale, &moveDetect, &sharp, &size);
        constexpr int kMiddleLevel = 3;
        moveDetect.setInitialValue(kMiddleLevel - kLevelIndexBase);
        sharp.setInitialValue(kMiddleLevel - kLevelIndexBase);
        size.setInitialValue(kSizeMin);
    }
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    QvtkListBoxEx scale{"Scale", kScales};
    QvtkListBoxEx moveDetect{"Move Detect", kLevels};
    QvtkListBoxEx sharp{"Sharp", kLevels};
    QvtkNumberField size{"Size", kSizeMin, kSizeMax, 0, 1};
};

void MenuUpConverter1::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::upConverterMask;
    const auto level = [](const QvtkListBoxEx& list) { return static_cast<uint8_t>(chosen(list) + kLevelIndexBase); };
    switch (index) {
        case 0: return sendInputField(kBlock, kUcScaleBit, &QvifInputVideo::ucScale, chosen(scale), Pairing::Paired);
        case 1:
            return sendInputField(kBlock, kUcMoveDetectBit, &QvifInputVideo::ucMoveDetect, level(moveDetect),
                                  Pairing::Paired);
        case 2: return sendInputField(kBlock, kUcSharpBit, &QvifInputVideo::ucSharp, level(sharp), Pairing::Paired);
        case 3: return sendInputField(kBlock, kUcSizeBit, &QvifInputVideo::ucSize, valueOf(size), Pairing::Paired);
        default: return askInput<QvifInputVideo>();
    }
}

bool upConverting(const QvifInputVideo& r) { return r.fsMode == kFsUpConvert || r.fsMode == kFsAuto; }

void MenuUpConverter1::show(const QvifInputVideo& r) {
    scale.selectValue(r.ucScale);
    moveDetect.selectValue(r.ucMoveDetect - kLevelIndexBase);
    sharp.selectValue(r.ucSharp - kLevelIndexBase);
    size.setValue(r.ucSize);
    setAllEnabled(*this, upConverting(r) && upConvertsInFormat());
}

class MenuUpConverter2 : public QvtkSubmenu {
public:
    static constexpr int kLimiterPosition = 2;

    explicit MenuUpConverter2(bool hasLimiter) : QvtkSubmenu("Up\n  Converter2") {
        set(0, edgeCropPos);
        if (hasLimiter) set(kLimiterPosition, limiter);
    }
    void valueChanged(int index) override;
    void show(const QvifInputVideo& r);

private:
    QvtkListBoxEx edgeCropPos{"Edge Crop Pos", kEdgeCropPositions};
    QvtkListBoxEx limiter{"Limiter", kLimiters};
};

void MenuUpConverter2::valueChanged(int index) {
    constexpr auto kBlock = &QvifInputVideo::upConverterMask;
    if (index == 0)
        return sendInputField(kBlock, kEdgeCropPosBit, &QvifInputVideo::edgeCropPos, chosen(edgeCropPos),
                              Pairing::Paired);
    if (index == kLimiterPosition && get(kLimiterPosition))
        return sendInputField(kBlock, kLimiterBit, &QvifInputVideo::limiter, chosen(limiter), Pairing::Paired);
    askInput<QvifInputVideo>();
}

void MenuUpConverter2::show(const QvifInputVideo& r) {
    edgeCropPos.selectValue(r.edgeCropPos);
    limiter.selectValue(r.limiter);
    if (is24psfFormat() || isSdFormat()) return setAllEnabled(*this, false);
    edgeCropPos.setEnabled(upConverting(r) && r.ucScale == kEdgeCrop);
    limiter.setEnabled(true);
}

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

void MenuVideoProcess1::show(const QvifInputVideo& r) {
    videoProcess.setValue(r.videoProcess);
    yGain.setValue(r.yGain);
    ped.setValue(r.ped);
    yGain.setEnabled(r.videoProcess != 0);
    ped.setEnabled(r.videoProcess != 0);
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

// A source never reported yet is asked for, and copied when it arrives; a
// newer choice ends that wait.
void copyProcess(int source) {
    InputState& s = state();
    const int target = kChannels[s.currentInput].video;
    if (target == kNoRecord || source < 0 || source >= QvifInputVideo::kChannelCount) return;
    s.awaitedCopy = {};
    if (s.videoProcessCache[source].valid) return sendProcessCopy(source, target);
    s.awaitedCopy = {source, target};
    askChannel<QvifInputVideo>(source);
}

class MenuVideoProcess2 : public QvtkSubmenu {
public:
    static constexpr int kCopyFromPosition = 3;
    static constexpr int kSdiInputs = 8;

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
            state().copiedFrom[kind] = copyFrom.selectedValue();
            return copyProcess(state().copiedFrom[kind]);
        default: return askInput<QvifInputVideo>();
    }
}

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

constexpr int kAnalogGainLimit = 30;

// The analogue board's gain.
class MenuVideoProcess : public QvtkSubmenu {
public:
    MenuVideoProcess() : QvtkSubmenu("Video\n  Process") { set(&gain); }
    void valueChanged(int index) override {
        if (index != 0) return askInput<QvifInputVideo>();
        sendInputField(&QvifInputVideo::mask, kGainBit, &QvifInputVideo::gain, valueOf(gain), Pairing::Alone);
    }
    void show(const QvifInputVideo& r) {
        gain.setValue(r.gain);
        gain.setEnabled(r.freeze != 1);
    }

private:
    QvtkNumberField gain{"Gain", -kAnalogGainLimit, kAnalogGainLimit, 0, 1};
};

// The composite board's settings.
class MenuSetting : public QvtkSubmenu {
public:
    static constexpr int kChromaMin = -8;
    static constexpr int kChromaMax = 7;
    static constexpr int kCompositePedLimit = 100;
    static constexpr int kCompositeHueLimit = 30;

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
    if (r.freeze != 0) return setAllEnabled(*this, false);
    setAllEnabled(*this, true);
    const int f = format();
    hue.setEnabled(f == qvif::kFormat1080i5994 || f == qvif::kFormat720p5994 || f == qvif::kFormat480i5994);
}

// ---- the video input pages ----

// The menus every video input page begins with; the up-converters come next
// on every page but the SDI IN1-4 page.
struct VideoInputPage {
    VideoInputPage(const char* pageTitle, int pageKind, bool upConverters, bool limiter)
        : title(pageTitle), page(pageTitle), fs(pageKind), uc2(limiter), hasUpConverters(upConverters) {
        page.add(input);
        page.add(fs);
        page.add(freeze);
        page.add(name);
        if (!hasUpConverters) return;
        page.add(uc1);
        page.add(uc2);
    }

    // Steps every video page draws the same way.
    void showReport(const QvifInputVideo& r) {
        showTitle(page, title, r.nameType, nameOf(r.name));
        input.show();
        fs.show(r);
        freeze.show(r);
        name.show(r);
        if (!hasUpConverters) return;
        uc1.show(r);
        uc2.show(r);
    }

    const char* title;
    QvtkPage page;
    MenuInput input;
    MenuFs fs;
    MenuVideoFreeze freeze;
    MenuVideoName name;
    MenuUpConverter1 uc1;
    MenuUpConverter2 uc2;
    bool hasUpConverters;
};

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

struct InputAnalogPage : VideoInputPage {
    InputAnalogPage() : VideoInputPage("Input(Analog)", kPageAnalog, true, true) { page.add(gain); }
    void update(const QvifInputVideo& r) {
        showReport(r);
        gain.show(r);
    }

    MenuVideoProcess gain;
};

struct InputCompositePage : VideoInputPage {
    InputCompositePage() : VideoInputPage("Input(Composite)", kPageComposite, true, true) { page.add(setting); }
    void update(const QvifInputVideo& r) {
        showReport(r);
        setting.show(r);
    }

    MenuSetting setting;
};

// ---- the DVI page ----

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
    void startAutoAdjust();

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
        case kAutoPosition: return startAutoAdjust();
        default: return askInput<QvifInputDvi>();
    }
}

void MenuDviInput::startAutoAdjust() {
    InputState& s = state();
    s.autoItem = autoAdjust.selectedValue();
    messageDialog.show("Processing....", QvtkDialog::kProgress);
    s.waiting = true;
    s.timeOut.start(kAutoAdjustWait);
    QvifInputDvi r;
    r.autoAdjust.mask = CommandBlock::kCommand;
    r.autoAdjust.command = static_cast<uint16_t>(s.autoItem + QvifInputDvi::kAdjustBlack);
    sendForInput(r, Pairing::Alone);
}

void MenuDviInput::show(const QvifInputDvi& r) {
    mode.selectValue(r.mode);
    scale.selectValue(r.scale);
    autoAdjust.setValue(state().autoItem);
}

void MenuDviInput::enableFor(const QvifInputDvi& r) {
    const int c = state().currentInput;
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
    text[0] = '\0';
    if (digital) std::snprintf(text, sizeof text, "%dx%d", r.width, r.height);
    size.setValue(text);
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

// Engine results of an auto-adjust that end it with an error.
struct AdjustError {
    int16_t result;
    const char* text;
};
constexpr AdjustError kAdjustErrors[] = {
    {QvifInputDvi::kAdjustInvalidChannel, "Invalid Channel"},
    {QvifInputDvi::kAdjustInvalidMode, "Invalid Mode"},
    {QvifInputDvi::kAdjustTimeOut, "Time Out Error"},
    {QvifInputDvi::kAdjustBusy, "Please wait for previous process\nto complete."},
};

void showAdjustError(const char* text, int16_t code) {
    char message[96];
    std::snprintf(message, sizeof message, "%s\n(ErrNo=%06d)", text, code);
    messageDialog.show(message, QvtkDialog::kError);
}

void stopWaiting() {
    state().waiting = false;
    state().timeOut.stop();
}

// A result while waiting: true when the "DVI Input" enable rule is still
// drawn for this report (an error or no result that ends the wait).
bool endAutoAdjust(int16_t result) {
    if (result == QvifInputDvi::kAdjustCompleted) {
        messageDialog.close();
        messageDialog.show("Completed", QvtkDialog::kNotice);
        stopWaiting();
        return false;
    }
    for (const AdjustError& e : kAdjustErrors) {
        if (e.result != result) continue;
        showAdjustError(e.text, result);
        stopWaiting();
        return true;
    }
    return false;
}

void updateInputDviPage(InputDviPage& p, const QvifInputDvi& r) {
    showTitle(p.page, "Input(DVI)", r.nameType, nameOf(r.name));
    p.input.show();
    p.freeze.show(r);
    p.name.show(r);
    p.dviInput.show(r);
    const bool result = state().waiting && (r.autoAdjust.mask & CommandBlock::kResult) != 0;
    if (!result || endAutoAdjust(r.autoAdjust.result)) p.dviInput.enableFor(r);
    p.status.show(r);
    p.phase.show(r);
}

// ---- the app ----

InputSdiPage sdiIn1to4Page(kPageSdiIn1to4);
InputSdiPage sdiIn5to8Page(kPageSdiIn5to8);
InputSdiPage slotSdiPage(kPageSlotSdi);
InputAnalogPage analogPage;
InputDviPage dviPage;
InputCompositePage compositePage;
VersionReport version;

QvtkPage* pageOfKind(int kind) {
    switch (kind) {
        case kPageSdiIn1to4: return &sdiIn1to4Page.page;
        case kPageSdiIn5to8: return &sdiIn5to8Page.page;
        case kPageSlotSdi: return &slotSdiPage.page;
        case kPageAnalog: return &analogPage.page;
        case kPageDvi: return &dviPage.page;
        case kPageComposite: return &compositePage.page;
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

int INPUT::init(int, char**) {
    if (!AppConnection::connect("IN APP", "127.0.0.1")) return 1;
    state() = InputState{};
    AppConnection::registerPage("IN", kInputMenuId, state().currentInput);
    for (QvtkPage* page : {&sdiIn1to4Page.page, &sdiIn5to8Page.page, &slotSdiPage.page, &analogPage.page,
                           &dviPage.page, &compositePage.page})
        page->set(statusDraw);
    version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                 QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&INPUT::onSystem);
    AppConnection::setCallback(&INPUT::onTimer, kTimerPeriodMs);
    messageDialog.setCallback(&INPUT::onDialogClosed);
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
    switch (pageKindOf(s.currentInput)) {
        case kPageSdiIn1to4: return updateInputSdiPage(sdiIn1to4Page, record);
        case kPageSdiIn5to8: return updateInputSdiPage(sdiIn5to8Page, record);
        case kPageSlotSdi: return updateInputSdiPage(slotSdiPage, record);
        case kPageAnalog: return analogPage.update(record);
        case kPageComposite: return compositePage.update(record);
        default: return;
    }
}

void INPUT::onInputDvi(const QvifInputDvi& record) {
    if (pageChannelOf(&InputChannel::dvi, record.channel) != state().currentInput) return;
    if (pageKindOf(state().currentInput) != kPageDvi) return;
    updateInputDviPage(dviPage, record);
}

void INPUT::onEvent(const QvifEvent& event) {
    if (QvtkPage* page = pageOf(event.pageId)) page->dispatchEvent(event);
}

void INPUT::onTimer(const QvifTimerEvent&) {
    if (state().timeOut.expired()) showAdjustError("Time Out Error", kAppTimeOut);
}

void INPUT::onDialogClosed(int answer) {
    if (answer == QvtkDialog::kOk) messageDialog.close();
}
