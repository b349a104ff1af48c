// The background transition page ("Background"): border, border colour,
// the wipe and SQ positions on the joystick, modify and 3D modify.
#include <cstdint>

#include "AppHelpers.h"
#include "BkgdInternal.h"
#include "EffectMenus.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "qvif_bkgd.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_key.h"
#include "qvif_system.h"

namespace bkgd {
namespace {

using namespace apphelp;

// Holds the menus of the background page and offers the rest of the app a few functions to drive
// them. showBkgdReport fills the widgets from a report and sets their enable states, while
// valueChanged in each menu sends an edited field back with its mask bit. steerBackgroundPage
// turns joystick events into position changes, guided by the disabled flags that the last report
// left behind. Trim and the SQ position also depend on systemRecord(), so that record must be
// updated before a report is shown.
constexpr int kPositionLimit = 10000;
constexpr int kLevelMax = 1000;
constexpr int kPlainColorKind = 0;

// QvifBkgd mask bits, block by block.
enum : int { kBorderColorBit = 1, kWipePositionBit = 2, kSqPositionBit = 3, kTrimBit = 4, kAutoAspectBit = 5 };
// Bits of maskB, counted separately from those of maskA above: 1 means the border width here and
// the border colour there. Each sendField call must therefore name the mask that its bit belongs
// to.
enum : int { kBorderBit = 0, kBorderWidthBit = 1, kBorderSoftBit = 2 };
// QvifKey block A bits of the two positions that "Copy To Key" sends.
enum : int { kKeyWipePositionBit = 5, kKeySqPositionBit = 6 };

// Both helpers look at the shared system record when called, and so follow a format or mode change
// without keeping a copy of their own.
bool isSdFormat() { return qvif::isSdFormat(systemRecord().format); }
bool is3DMode() { return systemRecord().mode3D == 1; }

constexpr const char* kHdTrims[] = {"Off", "16:9", "4:3", "4:3Smth", ""};
constexpr const char* kSdTrims[] = {"Off", "On", ""};

QvifBkgd bkgdDefaults() {
    QvifBkgd record;
    setBkgdDefaults(record);
    return record;
}

class MenuBorder : public QvtkSubmenu {
public:
    // The order in set gives the indexes that valueChanged switches on: border 0, width 1, soft 2.
    // Both places must change together.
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
        // An index that is none of the three fields sends no value and asks for the record again.
        default: return askBkgd();
    }
}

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
    // The base class must see the change before getValue is called, so that the colour sent
    // includes what the base did with it.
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
    // A change on either axis sends the whole vector, since both coordinates share one bit. The
    // button, entry 3, writes the shown position to the key instead and leaves the background as
    // it is.
    if (index == 0 || index == 1) return sendPosition(getValue());
    if (index != kCopyToKey) return;
    QvifKey key;
    key.maskA = bit(target.keyBit);
    key.*target.keyField = getValue();
    send(key);
}

void BackgroundPositionMenu::show(const QvifBkgd& record, bool disable) {
    setValue(record.*target.field);
    // Remembered for steer, which runs on joystick events and has no record to judge by. The value
    // above is set even for a disabled position.
    disabled = disable;
    setAllEnabled(*this, !disabled);
}

void BackgroundPositionMenu::steer(const QvifEvent& event) const {
    if (disabled) return;
    QvifBkgd r;
    // r is sent only if effects::steer has put something in it. The start value is the position
    // shown in the menu, and the defaults go along for a reset.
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
    // Trim is left out because its list is empty until show fills it for the current format.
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
    // The list must be in place before selectValue: entry 3, "4:3Smth", exists for HD but not for
    // SD, whose list stops at entry 1.
    trim.setItems(sd ? kSdTrims : kHdTrims, nullptr);
    trim.setInitialValue(0);
    trim.selectValue(record.trim);
    autoAspect.setValue(record.autoAspect);

    const int group = record.patternGroup;
    // A range test, so it relies on all group numbers between kSq1 and k3D2 being groups that
    // allow trimming. 3D mode rules it out for those too. The early return leaves the new values
    // visible but disabled.
    if (group < QvifBkgd::kSq1 || group > QvifBkgd::k3D2 || is3DMode()) return setAllEnabled(*this, false);
    trim.setEnabled(true);
    autoAspect.setEnabled(!sd);
}

class Menu3DModify : public effects::Modify3DMenu<QvifBkgd> {
public:
    Menu3DModify() : Modify3DMenu(&QvifBkgd::maskC) {}
};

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

// Default values go in first, then the menus are added to the page in the order in which they are
// listed here.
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

// The only instance; the functions below all work on it. It is built before main, and its defaults
// come from bkgdDefaults, not from a report.
BackgroundPage backgroundMenus;

}  // namespace

QvtkPage& backgroundPage() { return backgroundMenus.page; }

void sendBkgdVersion(int entry) { backgroundMenus.version.send(entry); }

// Lets the joystick move both positions until a report says otherwise. BKGD::init calls it before
// connecting, so it cannot overwrite flags set by a report from that connection.
void restartBackgroundPage() {
    backgroundMenus.wipePosition.disabled = false;
    backgroundMenus.sqPosition.disabled = false;
}

void showBkgdReport(const QvifBkgd& record) {
    BackgroundPage& p = backgroundMenus;
    p.border.show(record, Fill::Report);
    p.borderColor.setValue(record.borderColor);
    p.wipePosition.show(record, !wipePositionUsed(record));
    // 3D mode disables the SQ position even for patterns that use it, and the joystick with it.
    // The wipe position has no such condition.
    p.sqPosition.show(record, is3DMode() || !sqPositionUsed(record));
    p.modify.show(record);
    p.modify3D.show(record, Fill::Report);
    // Comes after show, which fills in the values; whether the 3D menu can be used is decided here
    // from group and pattern.
    setAllEnabled(p.modify3D, modify3DUsed(record));
}

// Offers the event to both positions, and each one checks its own disabled flag. If the pattern
// uses both, both may send a new position.
void steerBackgroundPage(const QvifEvent& event) {
    backgroundMenus.wipePosition.steer(event);
    backgroundMenus.sqPosition.steer(event);
}

// Defined outside the unnamed namespace because BKGD::onSystem calls it too, besides the menus
// above.
void askBkgd() { askAgain<QvifBkgd>(); }

}  // namespace bkgd
