// The downstream keyer app: one page ("DSK") with eight menus over the
// QvifDsk record. A change sends one field; each report sets every widget
// and decides which of them the operator can reach.
#include <cstdint>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "EffectMenus.h"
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
#include "qvif_config.h"
#include "qvif_dsk.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// One namespace-scope page object owns the menus and carries a keyer record in both directions.
// Its constructor fills the widgets from default values, and from then on the callbacks drive it.
// An operator event is dispatched to the page and reaches a menu's valueChanged, which sends the
// edited field with its mask bit. A keyer report passes through the show methods, which fill the
// widgets and, for dependent controls, set whether they are enabled. A system report triggers a
// request for a new keyer record.
class DSK : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onDsk(const QvifDsk& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 5;
constexpr int kDskMenuId = 6;
constexpr int kDskPage = 0;

constexpr int kClipMax = 1080;
constexpr int kGainMax = 2000;
constexpr int kLevelMax = 1000;
constexpr int kFillMatteColorKind = 0;
constexpr int kEdgeColorKind = 7;

// The constants for key type, edge type and mask mode equal the positions of their captions in the
// lists below, so reordering a list would make the enabling rules test the wrong choice.
constexpr uint8_t kLumKey = 0;
constexpr uint8_t kEdgeDrop = 2;
constexpr uint8_t kEdgeShadow = 3;
constexpr uint8_t kMaskOff = 0;
constexpr uint8_t kMaskManual = 1;

// QvifDsk mask bits, block by block.
enum : int { kFillMatteBit = 0, kEdgeColorBit, kMaskAdjustBit };
// Numbering restarts at 0 in each enum because each block has its own mask member: this one goes
// with maskB, the next three with maskC, maskD and maskE. A bit paired with another block's mask
// would mark a different field.
enum : int { kKeyTypeBit = 0, kLumKeyBit, kFillBit, kPvwBit };
enum : int { kClipBit = 0, kGainBit, kDensityBit, kInvertBit };
enum : int { kEdgeTypeBit = 0, kEdgeWidthBit, kEdgeDirectionBit, kEdgeDensityBit, kEdgeFillBit };
enum : int { kMaskModeBit = 0, kMaskInvertBit };

constexpr const char* kKeyTypes[] = {"Lum", "Linear", ""};
constexpr const char* kLumKeys[] = {"Chroma On", "Chroma Off", ""};
// The captions run opposite to the record's values: row 0, Chroma On, stands for 1 and row 1,
// Chroma Off, for 0. Without this table the choice would be inverted.
constexpr int kLumKeyValues[] = {1, 0};
constexpr const char* kFills[] = {"Bus", "Matte", ""};
constexpr const char* kEdgeTypes[] = {"Off", "Border", "Drop", "Shadow", "Outline", ""};
constexpr const char* kEdgeWidths[] = {"0", "1", "2", "3", "4", ""};
constexpr const char* kEdgeDirections[] = {"0", "45", "90", "135", "180", "225", "270", "315", ""};
constexpr const char* kEdgeDensities[] = {"25%", "50%", "75%", "100%", ""};
constexpr const char* kEdgeFills[] = {"Color", "CBGD1", "CBGD2", "Still1", "Still2", "Clip1", "Clip2", ""};
constexpr const char* kMaskModes[] = {"Off", "Manual", "4:3", ""};

// The fallback for a widget index that a menu has no field for: nothing is sent, and the record is
// requested anew.
void askDsk() { askAgain<QvifDsk>(); }

class MenuDsk : public QvtkSubmenu {
public:
    // The order given to set fixes the index that valueChanged receives, so the two must be
    // changed together. The same holds for the other menus built this way.
    MenuDsk() : QvtkSubmenu("DSK") { set(&type, &lumKey, &fill, &pvw); }
    void valueChanged(int index) override;
    void show(const QvifDsk& record, Fill how);

private:
    QvtkListBoxEx type{"Type", kKeyTypes};
    QvtkListBoxEx lumKey{"Lum Key", kLumKeys, kLumKeyValues};
    QvtkListBoxEx fill{"Fill", kFills};
    QvtkCheckBox pvw{"PVW"};
};

// Each case has to name the mask, the bit and the member of the same field, because the mask bit
// is what marks the member as changed.
void MenuDsk::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifDsk::maskB, kKeyTypeBit, &QvifDsk::keyType, chosen(type));
        case 1: return sendField(&QvifDsk::maskB, kLumKeyBit, &QvifDsk::lumKeyChroma, chosen(lumKey));
        case 2: return sendField(&QvifDsk::maskB, kFillBit, &QvifDsk::fill, chosen(fill));
        case 3: return sendField(&QvifDsk::maskB, kPvwBit, &QvifDsk::pvw, stateOf(pvw));
        default: return askDsk();
    }
}

void MenuDsk::show(const QvifDsk& record, Fill how) {
    put(type, record.keyType, how);
    put(lumKey, record.lumKeyChroma, how);
    put(fill, record.fill, how);
    put(pvw, record.pvw, how);
    // The chroma choice applies to a Lum key only, so a report with key type 1, Linear, disables
    // it. The initial fill leaves the enabled state alone.
    if (how == Fill::Report) lumKey.setEnabled(record.keyType == kLumKey);
}

class MenuAdjust : public QvtkSubmenu {
public:
    MenuAdjust() : QvtkSubmenu("Adjust") { set(&clip, &gain, &density, &invert); }
    void valueChanged(int index) override;
    // No control here depends on another, so both kinds of fill only put values and never change
    // what is enabled.
    void show(const QvifDsk& record, Fill how) {
        put(clip, record.clip, how);
        put(gain, record.gain, how);
        put(density, record.density, how);
        put(invert, record.invert, how);
    }

private:
    // The limits are the ranges the operator can enter: 0 to 1080 for clip, 0 to 2000 for gain and
    // 0 to 1000 for density.
    QvtkNumberField clip{"Clip", 0, kClipMax, 1, 1};
    QvtkNumberField gain{"Gain", 0, kGainMax, 1, 1};
    QvtkNumberField density{"Density", 0, kLevelMax, 1, 1};
    QvtkCheckBox invert{"Invert"};
};

void MenuAdjust::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifDsk::maskC, kClipBit, &QvifDsk::clip, valueOf(clip));
        case 1: return sendField(&QvifDsk::maskC, kGainBit, &QvifDsk::gain, valueOf(gain));
        case 2: return sendField(&QvifDsk::maskC, kDensityBit, &QvifDsk::density, valueOf(density));
        case 3: return sendField(&QvifDsk::maskC, kInvertBit, &QvifDsk::invert, stateOf(invert));
        default: return askDsk();
    }
}

// A colour menu over one colour field of block A.
class DskColorMenu : public QvtkColorMenu {
public:
    // The member pointer and the bit let one class serve several colour fields. They must describe
    // the same field, or a change would be sent under the wrong mask bit.
    DskColorMenu(const char* caption, int colorKind, QvifColorHSV QvifDsk::* color, int colorBit)
        : QvtkColorMenu(caption, colorKind), field(color), fieldBit(colorBit) {}
    void valueChanged(int index) override {
        // The base class handles the change first, so that getValue below is read after it. The
        // whole colour is sent whichever component was edited.
        QvtkColorMenu::valueChanged(index);
        sendField(&QvifDsk::maskA, fieldBit, field, getValue());
    }
    void show(const QvifDsk& record, Fill how) {
        // The initial fill also passes the colour kind, which later reports don't need to repeat.
        if (how == Fill::Initial) return setInitialValue(record.*field, kind());
        setValue(record.*field);
    }

private:
    // Selects the colour member within whichever record show is given; it holds no colour itself.
    QvifColorHSV QvifDsk::* field;
    int fieldBit;
};

class MenuFillMatte : public DskColorMenu {
public:
    MenuFillMatte() : DskColorMenu("Fill Matte", kFillMatteColorKind, &QvifDsk::fillMatte, kFillMatteBit) {}
};

class MenuEdgeColor : public DskColorMenu {
public:
    MenuEdgeColor() : DskColorMenu("Edge Color", kEdgeColorKind, &QvifDsk::edgeColor, kEdgeColorBit) {}
};

// Edits four of the five fields of block D; the edge fill, the fifth, has a menu of its own.
class MenuEdge1 : public QvtkSubmenu {
public:
    MenuEdge1() : QvtkSubmenu("Edge1") { set(&type, &width, &direction, &density); }
    void valueChanged(int index) override;
    void show(const QvifDsk& record, Fill how);

private:
    QvtkListBoxEx type{"Type", kEdgeTypes};
    QvtkListBoxEx width{"Width", kEdgeWidths};
    QvtkListBoxEx direction{"Direction", kEdgeDirections};
    QvtkListBoxEx density{"Density", kEdgeDensities};
};

void MenuEdge1::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifDsk::maskD, kEdgeTypeBit, &QvifDsk::edgeType, chosen(type));
        case 1: return sendField(&QvifDsk::maskD, kEdgeWidthBit, &QvifDsk::edgeWidth, chosen(width));
        case 2: return sendField(&QvifDsk::maskD, kEdgeDirectionBit, &QvifDsk::edgeDirection, chosen(direction));
        case 3: return sendField(&QvifDsk::maskD, kEdgeDensityBit, &QvifDsk::edgeDensity, chosen(density));
        default: return askDsk();
    }
}

// Only a drop or shadow edge falls in a direction.
void MenuEdge1::show(const QvifDsk& record, Fill how) {
    // All values are put whatever the edge type, so a disabled direction still shows what the
    // engine reports. Types 2 and 3 enable it; 0, 1 and 4 disable it.
    put(type, record.edgeType, how);
    put(width, record.edgeWidth, how);
    put(direction, record.edgeDirection, how);
    put(density, record.edgeDensity, how);
    if (how == Fill::Report)
        direction.setEnabled(record.edgeType == kEdgeDrop || record.edgeType == kEdgeShadow);
}

class MenuEdge2 : public QvtkSubmenu {
public:
    MenuEdge2() : QvtkSubmenu("Edge2") { set(&edgeFill); }
    void valueChanged(int index) override {
        // The menu has a single widget, so index 0 is the only one with a field, and it maps to
        // bit 4 of block D, not bit 0.
        if (index != 0) return askDsk();
        sendField(&QvifDsk::maskD, kEdgeFillBit, &QvifDsk::edgeFill, chosen(edgeFill));
    }
    void show(const QvifDsk& record, Fill how) { put(edgeFill, record.edgeFill, how); }

private:
    QvtkListBoxEx edgeFill{"Edge Fill", kEdgeFills};
};

class MenuMask : public QvtkSubmenu {
public:
    MenuMask() : QvtkSubmenu("Mask") { set(&mask, &invert); }
    void valueChanged(int index) override;
    void show(const QvifDsk& record, Fill how) {
        put(mask, record.maskMode, how);
        put(invert, record.maskInvert, how);
        // Inverting makes sense with any mask, so it is available for both Manual and 4:3. The
        // mask edges have a narrower rule, applied in DskPage::show.
        if (how == Fill::Report) invert.setEnabled(record.maskMode != kMaskOff);
    }

private:
    QvtkListBoxEx mask{"Mask", kMaskModes};
    QvtkCheckBox invert{"Invert"};
};

void MenuMask::valueChanged(int index) {
    switch (index) {
        case 0: return sendField(&QvifDsk::maskE, kMaskModeBit, &QvifDsk::maskMode, chosen(mask));
        case 1: return sendField(&QvifDsk::maskE, kMaskInvertBit, &QvifDsk::maskInvert, stateOf(invert));
        default: return askDsk();
    }
}

class MenuMaskAdjust : public effects::MaskAdjustMenu<QvifDsk> {
public:
    MenuMaskAdjust() : MaskAdjustMenu(kMaskAdjustBit) {}
};

// Owns the page, its menus and the version report, and is the single place where a record is
// spread over the menus.
struct DskPage {
    DskPage();
    void show(const QvifDsk& record, Fill how);

    QvtkPage page{"DSK"};
    MenuDsk dsk;
    MenuAdjust adjust;
    MenuFillMatte fillMatte;
    MenuEdge1 edge1;
    MenuEdge2 edge2;
    MenuEdgeColor edgeColor;
    MenuMask mask;
    MenuMaskAdjust maskAdjust;
    VersionReport version;
};

DskPage::DskPage() {
    // The menus are members and already constructed here, so they can take their default values
    // before they are added to the page.
    show(kDskDefaults, Fill::Initial);
    page.add(dsk);
    page.add(adjust);
    page.add(fillMatte);
    page.add(edge1);
    page.add(edge2);
    page.add(edgeColor);
    page.add(mask);
    page.add(maskAdjust);
}

void DskPage::show(const QvifDsk& record, Fill how) {
    dsk.show(record, how);
    adjust.show(record, how);
    fillMatte.show(record, how);
    edge1.show(record, how);
    edge2.show(record, how);
    edgeColor.show(record, how);
    mask.show(record, how);
    // This menu has no show of its own, so both kinds of fill are handled here. The early return
    // skips the enabling rule, which applies to reports only.
    if (how == Fill::Initial) return maskAdjust.setInitialValue(record.maskAdjust);
    maskAdjust.setValue(record.maskAdjust);
    // The edges can be edited in Manual mode only: mode 0, Off, and mode 2, 4:3, disable the whole
    // menu.
    setAllEnabled(maskAdjust, record.maskMode == kMaskManual);
}

QvtkDefaultOwnerDraw statusDraw;
DskPage dskPage;
DSK dskApp;

}  // namespace

int DSK::init(int, char**) {
    if (!AppConnection::connect("DSK APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("DSK", kDskMenuId, kDskPage);
    dskPage.page.set(statusDraw);
    dskPage.version.send(kVersionEntry);
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign,
                 QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&DSK::onSystem);
    AppConnection::setCallback<QvifDsk>(&DSK::onDsk);
    AppConnection::setCallback<QvifEvent>(&DSK::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&DSK::onKeyEvent);
    return 1;
}

void DSK::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    // The shared copy is updated before the keyer record is requested, so code that reads it while
    // handling the answer finds this system record.
    systemRecord() = record;
    askDsk();
    flush();
}

// Every report refreshes all menus, including one that answers the operator's own change, so the
// widgets end up showing the engine's values.
void DSK::onDsk(const QvifDsk& record) { dskPage.show(record, Fill::Report); }

void DSK::onEvent(const QvifEvent& event) {
    // Events for other page ids are dropped; key events, handled below, go to the page without
    // such a check.
    if (event.pageId == kDskPage) dskPage.page.dispatchEvent(event);
}

void DSK::onKeyEvent(const QvifKeyEvent& event) { dskPage.page.dispatchKeyEvent(event); }
