// What the files of the input app share: the channel table, the run-time
// state, the requests for the selected input, and the menus that more than
// one page shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "AppHelpers.h"
#include "BuiltItems.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "SignalItems.h"
#include "fs_availability.h"
#include "qvif_format.h"
#include "qvif_input_dvi.h"
#include "qvif_input_video.h"
#include "qvif_system.h"
#include "qvif_text.h"

namespace input {

using namespace apphelp;
using namespace signalitems;

// Page channels: what the operator selects, and the local id of "IN".
enum : int { kDviIn = 8, kInA1 = 9, kInB2 = 12, kPageChannels = 13 };
inline constexpr int kNoRecord = 255;  // the record channel of "no such input"
inline constexpr int kNone = -1;
inline constexpr int kNoPartner = kNone;
inline constexpr int kBuiltIn = kNone;

struct InputChannel {
    const char* name;
    int video;  // QvifInputVideo::channel
    int dvi;    // QvifInputDvi::channel
    int slot;   // option slot 0 (A) or 1 (B)
    // Record channels of the 3D partner.
    int videoPartner;
    int dviPartner;
};

inline constexpr InputChannel kChannels[kPageChannels] = {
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

inline bool isPageChannel(int c) { return c >= 0 && c < kPageChannels; }

inline int slotBoard(int slot) { return systemRecord().slotBoardType[slot]; }
inline bool is3DMode() { return systemRecord().mode3D == 1; }
inline int format() { return systemRecord().format; }
inline bool isSdFormat() { return qvif::isSdFormat(format()); }
inline bool is24psfFormat() { return qvif::is24psfFormat(format()); }
inline bool upConvertsInFormat() {
    return format() == qvif::kFormat1080i5994 || format() == qvif::kFormat1080i50 || qvif::is720pFormat(format());
}

// The page kind that shows a page channel now, or kNoInputPage.
int pageKindOf(int channel);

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

InputState& state();

// The app's message dialog.
QvtkDialog& messageDialog();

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

// The copy of another SDI input's video processing onto the selected one.
void sendProcessCopy(int source, int target);

// ---- widgets shared by the pages ----

inline constexpr const char* kFreezeSelects[] = {"Frame", "Field", ""};
inline constexpr const char* kNameTypes[] = {"Default", "User", ""};
inline constexpr const char* kDelays[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", ""};
inline constexpr const char* kEdgeCropPositions[] = {"Center", "Right", "Left", ""};

inline constexpr int kNameMaxLength = 7;
inline constexpr int kEdgeCrop = 1;
inline constexpr int kUserName = 1;
inline constexpr int kLevelIndexBase = 1;  // "Move Detect" and "Sharp" item 0 stands for 1
inline constexpr int kAnalogGainLimit = 30;

// ---- "Input": the channel selection ----

inline constexpr int kInitialChannel = 0;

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

// Titles: the page's own, the selected input and, for a user name, that.
void showTitle(QvtkPage& page, const char* prefix, int nameType, const std::string& userName);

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

// ---- the menus of every video input page ----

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

// ---- the pages, for the routing of the reports ----

// The SDI page of that kind, or none.
QvtkPage* sdiPage(int kind);
void showSdiReport(int kind, const QvifInputVideo& r);
QvtkPage& analogPage();
void showAnalogReport(const QvifInputVideo& r);
QvtkPage& compositePage();
void showCompositeReport(const QvifInputVideo& r);
QvtkPage& dviPage();
void showDviReport(const QvifInputDvi& r);

// ---- the DVI auto-adjust ----

void startAutoAdjust(int item);
// A result while waiting: true when the "DVI Input" enable rule is still
// drawn for this report (an error or no result that ends the wait).
bool endAutoAdjust(int16_t result);
// One timer call of the wait for the result.
void countAutoAdjustWait();

}  // namespace input
