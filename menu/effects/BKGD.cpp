// The background app: the background transition page ("BKGD") and the
// colour background page ("CBGD") with CBGD1 and CBGD2.
//
// Menus send one field per change; the widgets and their enable states
// follow only the engine's reports, so what the operator sees is what the
// engine holds.
#include <algorithm>
#include <cstdint>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "EffectMenus.h"
#include "QvifConnection.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Ties two menu pages to the engine's records. init connects, registers both pages and installs
// the callbacks. After that a widget change reaches a menu's valueChanged, which sends a record
// with one field marked in its mask, while reports arrive in onBkgd and onCbgd, which fill the
// widgets and decide which are enabled. onSystem stores the format and 3D mode in the shared
// systemRecord(), read by the background page's show methods, and then asks for the background and
// both colour backgrounds again. Joystick events for the background page go through steer before
// the page sees them. The callbacks are static and work on the page objects at file scope.
class BKGD : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onBkgd(const QvifBkgd& record);
    static void onCbgd(const QvifCbgd& record);
    static void onSystem(const QvifSystem& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 2;
constexpr int kBackgroundMenuId = 0;
constexpr int kColorBackgroundMenuId = 1;
// These page numbers are given to registerPage and come back as event.pageId, which onEvent uses
// to choose the page. An event with any other number is dropped there.
constexpr int kBackgroundPage = 0;
constexpr int kColorBackgroundPage = 1;

constexpr int kPositionLimit = 10000;
constexpr int kLevelMax = 1000;
constexpr int kRLumMax = 1080;
constexpr int kCycleMax = 100;
constexpr int kPhaseLimit = 1800;
constexpr int kWaveAngleMax = 3600;
constexpr int kSpeedLimit = 500;
constexpr int kPlainColorKind = 0;

// QvifBkgd mask bits, block by block.
enum : int { kBorderColorBit = 1, kWipePositionBit = 2, kSqPositionBit = 3, kTrimBit = 4, kAutoAspectBit = 5 };
// These bits belong to maskB, while the enum above is for maskA, so equal numbers do not clash:
// bit 1 is the border colour in maskA but the border width in maskB. A bit sent with the wrong
// mask would mark a different field.
enum : int { kBorderBit = 0, kBorderWidthBit = 1, kBorderSoftBit = 2 };
// QvifKey block A bits of the two positions that "Copy To Key" sends.
enum : int { kKeyWipePositionBit = 5, kKeySqPositionBit = 6 };
// QvifCbgd mask bits; the index (bit 0) travels with every request.
enum : int {
    // The names count up from 0, so kWashBit is 3, kWavePatternBit is 7 and kMoveSpeedBit is 12. A
    // name inserted in the middle would shift all later bits and mark the wrong fields in
    // QvifCbgd::mask.
    kIndexBit = 0, kMainBit, kSubBit, kWashBit, kWashColorBit, kRSatBit, kRLumBit, kWavePatternBit,
    kWaveCycleBit, kWavePhaseBit, kWaveAngleBit, kMoveBit, kMoveSpeedBit
};

// Reads the cached system record on each call, so the answer is only as new as the last onSystem.
// Nothing here asks the engine.
bool isSdFormat() { return qvif::isSdFormat(systemRecord().format); }
bool is3DMode() { return systemRecord().mode3D == 1; }

// The position in the list matters: entry 1 is "16:9" here but "On" in the SD list, and entries 2
// and 3 exist only for HD. MenuModify::show therefore has to choose the list before it selects a
// value.
constexpr const char* kHdTrims[] = {"Off", "16:9", "4:3", "4:3Smth", ""};
constexpr const char* kSdTrims[] = {"Off", "On", ""};
constexpr const char* kWashColors[] = {"Dual", "Rainbow", ""};
constexpr const char* kWavePatterns[] = {"Sine", "Saw", ""};
constexpr const char* kMoves[] = {"Off", "Roll", "Rotation", ""};

// The menus of the background page call this for a change index that matches none of their fields:
// instead of sending a value they have the record reported again.
void askBkgd() { askAgain<QvifBkgd>(); }

// Serves two callers: the page constructor takes the first widget values from it, and steer passes
// it on as the record of default positions.
QvifBkgd bkgdDefaults() {
    QvifBkgd record;
    setBkgdDefaults(record);
    return record;
}

// ---- the background page ----

class MenuBorder : public QvtkSubmenu {
public:
    // The order given to set fixes the index that valueChanged receives: border is 0, width 1,
    // soft 2. Reordering here means reordering the switch too. The members are already constructed
    // when the body runs, so their addresses can be handed over.
    MenuBorder() : QvtkSubmenu("Border") { set(&border, &width, &soft); }
    void valueChanged(int index) override;
    void show(const QvifBkgd& record, Fill fill);

private:
    QvtkCheckBox border{"Border"};
    QvtkNumberField width{"Width", 1, kLevelMax, 1, 1};
    QvtkNumberField soft{"Soft", 0, kLevelMax, 1, 1};
};

void MenuBorder::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifBkgd::maskB, kBorderBit, &QvifBkgd::border, stateOf(border));
        case 1: return sendField(&QvifBkgd::maskB, kBorderWidthBit, &QvifBkgd::borderWidth, valueOf(width));
        case 2: return sendField(&QvifBkgd::maskB, kBorderSoftBit, &QvifBkgd::borderSoft, valueOf(soft));
        default: return askBkgd();
    }
}

// Used both for the defaults at start-up (Fill::Initial) and for engine reports (Fill::Report);
// put tells the two apart through fill. Enable states are not touched, as the border fields do not
// depend on the pattern.
void MenuBorder::show(const QvifBkgd& record, Fill fill) {
    put(border, record.border, fill);
    put(width, record.borderWidth, fill);
    put(soft, record.borderSoft, fill);
}

class MenuBorderColor : public QvtkColorMenu {
public:
    MenuBorderColor() : QvtkColorMenu("Border\n  Color", kPlainColorKind) {}
    void valueChanged(int index) override;
};

void MenuBorderColor::valueChanged(int index) {
    // The base class handles the change first, so getValue below reads the colour after the base
    // has dealt with the edited component. The whole colour is then sent under a single bit,
    // whichever component changed.
    QvtkColorMenu::valueChanged(index);
    sendField(&QvifBkgd::maskA, kBorderColorBit, &QvifBkgd::borderColor, getValue());
}

// Where a position menu's value goes: its field of the background record
// and, through "Copy To Key", the same position of the key record.
struct PositionTarget {
    QvifVector2D QvifBkgd::* field;
    int bit;
    QvifVector2D QvifKey::* keyField;
    int keyBit;
};

class BackgroundPositionMenu : public QvtkPositionMenu {
public:
    static constexpr int kCopyToKey = 3;

    // Both axes get the same range, -10000 to 10000. The button is added at entry 3, the number
    // that valueChanged tests for.
    BackgroundPositionMenu(const char* caption, const PositionTarget& goesTo)
        : QvtkPositionMenu(caption, -kPositionLimit, kPositionLimit, -kPositionLimit, kPositionLimit),
          target(goesTo) {
        set(kCopyToKey, copyToKey);
    }
    void valueChanged(int index) override;
    void show(const QvifBkgd& record, bool disable);
    // A joystick move or reset on the background page; sent at once.
    void steer(const QvifEvent& event) const;

    // Kept from the last report: the joystick leaves a disabled position alone.
    bool disabled = false;

private:
    void sendPosition(const QvifVector2D& position) const;

    QvtkPushButton copyToKey{"Copy To Key"};
    PositionTarget target;
};

void BackgroundPositionMenu::sendPosition(const QvifVector2D& position) const {
    sendField(&QvifBkgd::maskA, target.bit, target.field, position);
}

void BackgroundPositionMenu::valueChanged(int index) {
    // Entries 0 and 1 both send the complete position, because the record holds the two
    // coordinates as one vector under one bit. Entry 3 copies to the key, and any other index
    // sends nothing.
    if (index == 0 || index == 1) return sendPosition(getValue());
    if (index != kCopyToKey) return;
    QvifKey key;
    // Marks just the one position in the key record. For the wipe menu that is bit 5 of
    // QvifKey::maskA, although the same position is bit 2 in QvifBkgd::maskA. The background
    // record is not sent.
    key.maskA = bit(target.keyBit);
    key.*target.keyField = getValue();
    send(key);
}

// The value is filled in even when the position is disabled, so it still shows what was reported.
// The flag is stored beside the widget state because steer needs it later, when no record is at
// hand.
void BackgroundPositionMenu::show(const QvifBkgd& record, bool disable) {
    setValue(record.*target.field);
    disabled = disable;
    setAllEnabled(*this, !disabled);
}

void BackgroundPositionMenu::steer(const QvifEvent& event) const {
    if (disabled) return;
    QvifBkgd r;
    // effects::steer gets the shown position to start from and the defaults, and fills r with this
    // menu's field and bit. When it returns false there is nothing to send. The menu itself is
    // unchanged here, as the method is const.
    if (!effects::steer(r, {target.bit, target.field}, event, getValue(), 0, bkgdDefaults())) return;
    send(r);
    flush();
}

constexpr PositionTarget kWipeTarget{&QvifBkgd::wipePosition, kWipePositionBit, &QvifKey::wipePosition,
                                     kKeyWipePositionBit};
constexpr PositionTarget kSqTarget{&QvifBkgd::sqPosition, kSqPositionBit, &QvifKey::sqPosition, kKeySqPositionBit};

class MenuWipePosition : public BackgroundPositionMenu {
public:
    MenuWipePosition() : BackgroundPositionMenu("WIPE\n  Position", kWipeTarget) {}
};

class MenuSqPosition : public BackgroundPositionMenu {
public:
    MenuSqPosition() : BackgroundPositionMenu("SQ Position", kSqTarget) {}
};

class MenuModify : public QvtkSubmenu {
public:
    MenuModify() : QvtkSubmenu("Modify") { set(&trim, &autoAspect); }
    void valueChanged(int index) override;
    // Only the check box gets a default. The trim list is created with no items and has nothing to
    // select until show has picked the HD or SD list.
    void setInitial(const QvifBkgd& record) { autoAspect.setInitialValue(record.autoAspect); }
    void show(const QvifBkgd& record);

private:
    QvtkListBoxEx trim{"Trim", kNoItems};
    QvtkCheckBox autoAspect{"4:3 Auto"};
};

void MenuModify::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifBkgd::maskA, kTrimBit, &QvifBkgd::trim, chosen(trim));
        case 1: return sendField(&QvifBkgd::maskA, kAutoAspectBit, &QvifBkgd::autoAspect, stateOf(autoAspect));
        default: return askBkgd();
    }
}

void MenuModify::show(const QvifBkgd& record) {
    const bool sd = isSdFormat();
    // The order matters: the list for the current format is put in first, then its initial entry
    // is set, and only then is the reported trim selected from it. The items are set anew with
    // every report, since the format may have changed since the last one.
    trim.setItems(sd ? kSdTrims : kHdTrims, nullptr);
    trim.setInitialValue(0);
    trim.selectValue(record.trim);
    autoAspect.setValue(record.autoAspect);

    const int group = record.patternGroup;
    // The groups from kSq1 to k3D2 are treated as one unbroken range, so the numbering of the
    // pattern groups must keep them together. Outside it, or in 3D mode, both widgets are
    // disabled, but their values have already been updated above.
    if (group < QvifBkgd::kSq1 || group > QvifBkgd::k3D2 || is3DMode()) return setAllEnabled(*this, false);
    trim.setEnabled(true);
    // Within the range the trim can be set in every format, but "4:3 Auto" only when the format is
    // not SD.
    autoAspect.setEnabled(!sd);
}

class Menu3DModify : public effects::Modify3DMenu<QvifBkgd> {
public:
    Menu3DModify() : Modify3DMenu(&QvifBkgd::maskC) {}
};

// These three helpers pass on group and pattern together, because a pattern number alone does not
// tell which controls apply. onBkgd uses the answers to enable the menus.
bool wipePositionUsed(const QvifBkgd& r) { return effects::wipePositionUsed(r.patternGroup, r.pattern); }
bool sqPositionUsed(const QvifBkgd& r) { return effects::sqPositionUsed(r.patternGroup, r.pattern); }
bool modify3DUsed(const QvifBkgd& r) { return effects::modify3DUsed(r.patternGroup, r.pattern); }

struct BackgroundPage {
    BackgroundPage();

    QvtkPage page{"Background"};
    MenuBorder border;
    MenuBorderColor borderColor;
    MenuWipePosition wipePosition;
    MenuSqPosition sqPosition;
    MenuModify modify;
    Menu3DModify modify3D;
    VersionReport version;
};

// Gives the menus their default values before they join the page, so they hold sensible settings
// until the first report. The menus are members of this struct, as is the page that refers to
// them, and so live equally long.
BackgroundPage::BackgroundPage() {
    const QvifBkgd defaults = bkgdDefaults();
    border.show(defaults, Fill::Initial);
    borderColor.setInitialValue(defaults.borderColor, kPlainColorKind);
    wipePosition.setInitialValue(defaults.wipePosition);
    sqPosition.setInitialValue(defaults.sqPosition);
    modify.setInitial(defaults);
    modify3D.show(defaults, Fill::Initial);
    page.add(border);
    page.add(borderColor);
    page.add(wipePosition);
    page.add(sqPosition);
    page.add(modify);
    page.add(modify3D);
}

// ---- the colour background page ----

QvifCbgd cbgdRequest(int index, int fieldBit) {
    QvifCbgd r;
    // Every request marks the index, as the engine could not otherwise tell the two backgrounds
    // apart. The wash of CBGD2, for example, goes out with index 1 and bits 0 and 3 marked. A
    // request for kIndexBit itself marks bit 0 alone.
    r.mask = bit(kIndexBit) | (fieldBit == kIndexBit ? 0 : bit(fieldBit));
    r.index = static_cast<uint8_t>(index);
    return r;
}

// One field of a colour background under its bit, with the index.
template <class T>
void sendCbgd(int index, int fieldBit, T QvifCbgd::* field, T value) {
    QvifCbgd r = cbgdRequest(index, fieldBit);
    r.*field = value;
    send(r);
}

// The index alone: the engine reports that colour background again.
void askCbgd(int index) { send(cbgdRequest(index, kIndexBit)); }

class CbgdColorMenu : public QvtkColorMenu {
public:
    // One class serves main and sub colours: the member pointer and bit name the field, and cbgd
    // the background. The two must match, as in PositionTarget.
    CbgdColorMenu(const char* caption, int colorKind, int cbgd, QvifColorHSV QvifCbgd::* color, int colorBit)
        : QvtkColorMenu(caption, colorKind), index(cbgd), field(color), fieldBit(colorBit) {}
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvifColorHSV QvifCbgd::* field;
    int fieldBit;
};

void CbgdColorMenu::valueChanged(int pos) {
    QvtkColorMenu::valueChanged(pos);
    sendCbgd(index, fieldBit, field, getValue());
}

void CbgdColorMenu::show(const QvifCbgd& record, Fill fill) {
    // At start-up the kind given to the constructor is passed along again with the default colour.
    // The return also skips the enabling below, which is done for reports only.
    if (fill == Fill::Initial) return setInitialValue(record.*field, kind());
    setValue(record.*field);
    setAllEnabled(*this, true);
}

class MenuCbgdMain : public CbgdColorMenu {
public:
    MenuCbgdMain(const char* caption, int colorKind, int cbgd)
        : CbgdColorMenu(caption, colorKind, cbgd, &QvifCbgd::main, kMainBit) {}
};

class MenuCbgdSub : public CbgdColorMenu {
public:
    MenuCbgdSub(const char* caption, int cbgd)
        : CbgdColorMenu(caption, kPlainColorKind, cbgd, &QvifCbgd::sub, kSubBit) {}
};

class MenuCbgdWash : public QvtkSubmenu {
public:
    MenuCbgdWash(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) {
        set(&wash, &color, &rSat, &rLum);
    }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkCheckBox wash{"Wash"};
    QvtkListBoxEx color{"Color", kWashColors};
    QvtkNumberField rSat{"R-Sat", 0, kLevelMax, 1, 1};
    QvtkNumberField rLum{"R-Lum", 0, kRLumMax, 1, 1};
};

void MenuCbgdWash::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kWashBit, &QvifCbgd::wash, stateOf(wash));
        case 1: return sendCbgd(index, kWashColorBit, &QvifCbgd::washColor, chosen(color));
        case 2: return sendCbgd(index, kRSatBit, &QvifCbgd::rSat, valueOf(rSat));
        case 3: return sendCbgd(index, kRLumBit, &QvifCbgd::rLum, valueOf(rLum));
        default: return askCbgd(index);
    }
}

void MenuCbgdWash::show(const QvifCbgd& record, Fill fill) {
    put(wash, record.wash, fill);
    put(color, record.washColor, fill);
    put(rSat, record.rSat, fill);
    put(rLum, record.rLum, fill);
    if (fill == Fill::Initial) return;
    // Everything is enabled first and the exception made after it; in the other order
    // setAllEnabled would undo it. With the wash off only the colour choice is disabled, so the
    // wash can still be switched on and R-Sat and R-Lum adjusted.
    setAllEnabled(*this, true);
    color.setEnabled(record.wash != 0);
}

class MenuCbgdWave : public QvtkSubmenu {
public:
    MenuCbgdWave(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) {
        set(&pattern, &cycle, &phase, &angle);
        // This menu loads its own defaults, which is why ColorBackgroundMenus::show passes it
        // reports only. The call must follow set and the construction of the widgets.
        show(kCbgdDefaults, Fill::Initial);
    }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkListBoxEx pattern{"Pattern", kWavePatterns};
    QvtkNumberField cycle{"Cycle", 0, kCycleMax, 0, 1};
    QvtkNumberField phase{"Phase", -kPhaseLimit, kPhaseLimit, 1, 1};
    QvtkNumberField angle{"Angle", 0, kWaveAngleMax, 1, 1};
};

void MenuCbgdWave::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kWavePatternBit, &QvifCbgd::wavePattern, chosen(pattern));
        case 1: return sendCbgd(index, kWaveCycleBit, &QvifCbgd::waveCycle, valueOf(cycle));
        case 2: return sendCbgd(index, kWavePhaseBit, &QvifCbgd::wavePhase, valueOf(phase));
        case 3: return sendCbgd(index, kWaveAngleBit, &QvifCbgd::waveAngle, valueOf(angle));
        default: return askCbgd(index);
    }
}

void MenuCbgdWave::show(const QvifCbgd& record, Fill fill) {
    put(pattern, record.wavePattern, fill);
    put(cycle, record.waveCycle, fill);
    put(phase, record.wavePhase, fill);
    put(angle, record.waveAngle, fill);
    if (fill == Fill::Initial) return;
    constexpr uint8_t kRainbow = 1;
    // The wave depends on the wash: with it off all four fields are disabled. With wash on and
    // washColor 1, "Rainbow" in kWashColors, cycle, phase and angle are enabled and the pattern is
    // not; with "Dual" all four are.
    setAllEnabled(*this, record.wash != 0);
    if (record.wash != 0) pattern.setEnabled(record.washColor != kRainbow);
}

class MenuCbgdMove : public QvtkSubmenu {
public:
    MenuCbgdMove(const char* caption, int cbgd) : QvtkSubmenu(caption), index(cbgd) { set(&move, &speed); }
    void valueChanged(int pos) override;
    void show(const QvifCbgd& record, Fill fill);

private:
    int index;
    QvtkListBoxEx move{"Move", kMoves};
    QvtkNumberField speed{"Speed", -kSpeedLimit, kSpeedLimit, 1, 1};
};

void MenuCbgdMove::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendCbgd(index, kMoveBit, &QvifCbgd::move, chosen(move));
        case 1: return sendCbgd(index, kMoveSpeedBit, &QvifCbgd::moveSpeed, valueOf(speed));
        default: return askCbgd(index);
    }
}

void MenuCbgdMove::show(const QvifCbgd& record, Fill fill) {
    put(move, record.move, fill);
    put(speed, record.moveSpeed, fill);
    if (fill == Fill::Initial) return;
    constexpr uint8_t kOff = 0;
    // Movement also needs the wash. With wash on and move 0 the list can be used but the speed
    // cannot; once "Roll" or "Rotation" is reported, the speed is enabled as well.
    setAllEnabled(*this, record.wash != 0);
    if (record.wash != 0) speed.setEnabled(record.move != kOff);
}

struct CbgdCaptions {
    const char* main;
    int mainKind;
    const char* sub;
    const char* wash;
    const char* wave;
    const char* move;
};
// The row number is the QvifCbgd index, so row 0 describes CBGD1 and row 1 CBGD2. mainKind applies
// to the main colour only; the sub colour uses kPlainColorKind.
constexpr CbgdCaptions kCbgdCaptions[QvifCbgd::kIndexCount] = {
    {"CBGD1 Main", 6, "CBGD1 Sub", "CBGD1\n  Wash", "CBGD1\n  Wave", "CBGD1\n  Move"},
    {"CBGD2 Main", 5, "CBGD2 Sub", "CBGD2\n  Wash", "CBGD2\n  Wave", "CBGD2\n  Move"},
};

// The five menus of one colour background.
struct ColorBackgroundMenus {
    explicit ColorBackgroundMenus(int index)
        : main(kCbgdCaptions[index].main, kCbgdCaptions[index].mainKind, index),
          sub(kCbgdCaptions[index].sub, index),
          wash(kCbgdCaptions[index].wash, index),
          wave(kCbgdCaptions[index].wave, index),
          move(kCbgdCaptions[index].move, index) {}

    // The menus use the index they were constructed with and do not read record.index, so the same
    // kCbgdDefaults can fill both backgrounds. For a report the caller has to pick the matching
    // element.
    void show(const QvifCbgd& record, Fill fill) {
        main.show(record, fill);
        sub.show(record, fill);
        wash.show(record, fill);
        if (fill == Fill::Report) wave.show(record, fill);
        move.show(record, fill);
    }

    MenuCbgdMain main;
    MenuCbgdSub sub;
    MenuCbgdWash wash;
    MenuCbgdWave wave;
    MenuCbgdMove move;
};

struct ColorBackgroundPage {
    ColorBackgroundPage();

    QvtkPage page{"Color Background"};
    // The elements are constructed in place, which C++17 guarantees for such initialisers. That
    // matters because the submenu constructors have handed the addresses of their widgets to set,
    // and a copy would leave those pointing at the old object.
    ColorBackgroundMenus backgrounds[QvifCbgd::kIndexCount]{ColorBackgroundMenus(0), ColorBackgroundMenus(1)};
};

ColorBackgroundPage::ColorBackgroundPage() {
    for (ColorBackgroundMenus& b : backgrounds) {
        b.show(kCbgdDefaults, Fill::Initial);
        page.add(b.main);
        page.add(b.sub);
        page.add(b.wash);
        page.add(b.wave);
        page.add(b.move);
    }
}

// Needs to be a global object: it is used as a template argument of showInStatus, which requires
// static storage. Objects in one file are constructed in the order written, so the pages exist
// before bkgd does.
QvtkDefaultOwnerDraw statusDraw;
BackgroundPage backgroundPage;
ColorBackgroundPage colorBackgroundPage;
BKGD bkgd;

}  // namespace

int BKGD::init(int, char**) {
    // Nothing reported yet: the joystick steers both positions.
    backgroundPage.wipePosition.disabled = false;
    backgroundPage.sqPosition.disabled = false;
    if (!AppConnection::connect("BKGD APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("BKGD", kBackgroundMenuId, kBackgroundPage);
    AppConnection::registerPage("CBGD", kColorBackgroundMenuId, kColorBackgroundPage);
    backgroundPage.page.set(statusDraw);
    colorBackgroundPage.page.set(statusDraw);
    backgroundPage.version.send(kVersionEntry);
    // QvifBkgd and QvifSystem are not in this list, because onBkgd and onSystem pass those records
    // to statusDraw themselves.
    showInStatus<statusDraw, QvifKey, QvifTime, QvifConfig, QvifBus, QvifXptAssign, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifBkgd>(&BKGD::onBkgd);
    AppConnection::setCallback<QvifSystem>(&BKGD::onSystem);
    AppConnection::setCallback<QvifCbgd>(&BKGD::onCbgd);
    AppConnection::setCallback<QvifEvent>(&BKGD::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&BKGD::onKeyEvent);
    return 1;
}

void BKGD::onBkgd(const QvifBkgd& record) {
    BackgroundPage& p = backgroundPage;
    statusDraw.update(record);
    p.border.show(record, Fill::Report);
    p.borderColor.setValue(record.borderColor);
    p.wipePosition.show(record, !wipePositionUsed(record));
    // The SQ position is disabled in 3D mode whatever the pattern; the wipe position depends on
    // the pattern alone. The result also decides whether the joystick may move it.
    p.sqPosition.show(record, is3DMode() || !sqPositionUsed(record));
    p.modify.show(record);
    p.modify3D.show(record, Fill::Report);
    setAllEnabled(p.modify3D, modify3DUsed(record));
}

void BKGD::onCbgd(const QvifCbgd& record) {
    // The index comes from the engine and selects an array element, so a record with an index of
    // kIndexCount or more is dropped.
    if (record.index >= QvifCbgd::kIndexCount) return;
    colorBackgroundPage.backgrounds[record.index].show(record, Fill::Report);
}

// The cache comes first, so that the reports asked for here are shown with
// the new format and 3D mode.
void BKGD::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askBkgd();
    // A system change can alter what the widgets may offer, so each colour background is asked for
    // in turn after the background itself. The flush then sends the requests without waiting.
    for (int index = 0; index < QvifCbgd::kIndexCount; ++index) askCbgd(index);
    flush();
}

void BKGD::onEvent(const QvifEvent& event) {
    if (event.pageId == kColorBackgroundPage) return colorBackgroundPage.page.dispatchEvent(event);
    if (event.pageId != kBackgroundPage) return;
    // Both positions see each joystick event; a disabled one returns at once. The page gets the
    // event afterwards in any case, even if it was used for steering.
    backgroundPage.wipePosition.steer(event);
    backgroundPage.sqPosition.steer(event);
    backgroundPage.page.dispatchEvent(event);
}

void BKGD::onKeyEvent(const QvifKeyEvent& event) {
    // Key events are not sorted by page here: both pages receive each one.
    backgroundPage.page.dispatchKeyEvent(event);
    colorBackgroundPage.page.dispatchKeyEvent(event);
}
