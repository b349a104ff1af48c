// The Key page ("Key"): every setting of the key layer but the chroma
// key's. Menus send one field per change; the widgets and their enable
// states follow only the engine's reports.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "AppHelpers.h"
#include "EffectMenus.h"
#include "KeyInternal.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "VersionReport.h"
#include "qvif_bkgd.h"
#include "qvif_events.h"
#include "qvif_key.h"

namespace key {
namespace {

using namespace apphelp;

// Edits the key layer through QvifKey records. A changed widget calls its menu's valueChanged,
// which sends the touched field with its bit in one of the record's mask words. A report enters
// through showKeyReport, which first fills the menus and then decides from the same record which
// of them are usable. Joystick events enter through steerKeyPage and act on the position menus
// that are not disabled. The joystick flags and the last shown priorities lie in the shared run
// state, which init resets.
constexpr int kPositionLimit = 10000;
constexpr int kLevelMax = 1000;
constexpr int kClipMax = 1080;
constexpr int kGainMax = 2000;
constexpr int kFlyingSizeMax = 4000;
constexpr int kFillMatteKind = 0;
constexpr int kEdgeColorKind = 7;

// QvifKey mask bits, block by block.
enum : int {
    kFillMatteBit = 0, kEdgeColorBit, kMaskAdjustBit, kKeyPatternBit, kKeyoutPatternBit, kWipePositionBit,
    kSqPositionBit, kFlyingPositionBit, kFlyingSizeBit, kPriorityBit
};
// Bit numbers start again at 0 for each mask word: the list above belongs to maskA, these four to
// maskB, and the next three lists to maskC, maskD and maskE. Key type, clip and edge type are all
// bit 0, so a bit paired with the wrong word marks another field and still compiles.
enum : int { kKeyTypeBit = 0, kLumKeyChromaBit, kFillBit, kPvwBit };
enum : int { kClipBit = 0, kGainBit, kDensityBit, kInvertBit };
enum : int { kEdgeTypeBit = 0, kEdgeWidthBit, kEdgeDirectionBit, kEdgeDensityBit, kEdgeFillBit };
enum : int { kMaskModeBit = 0, kMaskInvertBit };
// QvifBkgd block A bits of the two positions that "Copy To BKGD" sends.
enum : int { kBkgdWipePositionBit = 2, kBkgdSqPositionBit = 3 };

// Edge types whose shadow has a direction.
enum : uint8_t { kEdgeDrop = 2, kEdgeShadow = 3 };
enum : uint8_t { kMaskOff = 0, kMaskManual = 1 };

// Supplies both the widgets' first contents and the values handed to the joystick helper for a
// reset.
QvifKey keyDefaults() {
    QvifKey record;
    setKeyDefaults(record);
    return record;
}

constexpr const char* kKeyTypes[] = {"Lum", "Linear", "Chroma", "Full", ""};
constexpr const char* kLumKeyItems[] = {"Chroma On", "Chroma Off", ""};
// Paired with the items by index: Chroma On stands first and means 1, Chroma Off means 0.
// Reordering one table without the other would reverse the choice.
constexpr int kLumKeyValues[] = {1, 0};
constexpr const char* kFills[] = {"Bus", "Matte", ""};
constexpr const char* kPvwItems[] = {"Auto", "Off", "On", ""};
constexpr int kPvwValues[] = {QvifKey::kPvwAuto, QvifKey::kPvwOff, QvifKey::kPvwOn};
// There is no value table here, so the index is the value: Drop is 2 and Shadow 3, as in kEdgeDrop
// and kEdgeShadow. An item inserted before them would make the Direction rule of Edge1 apply to
// the wrong types.
constexpr const char* kEdgeTypes[] = {"Off", "Border", "Drop", "Shadow", "Outline", ""};
constexpr const char* kEdgeWidths[] = {"0", "1", "2", "3", "4", ""};
constexpr const char* kEdgeDirections[] = {"0", "45", "90", "135", "180", "225", "270", "315", ""};
constexpr const char* kEdgeDensities[] = {"25%", "50%", "75%", "100%", ""};
constexpr const char* kEdgeFills[] = {"Color", "CBGD1", "CBGD2", "Still1", "Still2", "Clip1", "Clip2", ""};
constexpr const char* kKeyoutPatterns[] = {"Normal", "Reverse", ""};
constexpr const char* kMaskModes[] = {"Off", "Manual", "4:3", ""};
constexpr const char* kLayers[] = {"Key", "PinP1", "PinP2", ""};

class MenuKey : public QvtkSubmenu {
public:
    MenuKey() : QvtkSubmenu("Key") { set(&type, &lumKey, &fill, &pvw); }
    void valueChanged(int pos) override;
    void show(const QvifKey& record, Fill how);
    void enable(const QvifKey& record) { lumKey.setEnabled(record.keyType == QvifKey::kLum); }

private:
    QvtkListBoxEx type{"Type", kKeyTypes};
    QvtkListBoxEx lumKey{"Lum Key", kLumKeyItems, kLumKeyValues};
    QvtkListBoxEx fill{"Fill", kFills};
    QvtkListBoxEx pvw{"PVW", kPvwItems, kPvwValues};
};

void MenuKey::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifKey::maskB, kKeyTypeBit, &QvifKey::keyType, chosen(type));
        case 1: return sendField(&QvifKey::maskB, kLumKeyChromaBit, &QvifKey::lumKeyChroma, chosen(lumKey));
        case 2: return sendField(&QvifKey::maskB, kFillBit, &QvifKey::fill, chosen(fill));
        case 3: return sendField(&QvifKey::maskB, kPvwBit, &QvifKey::pvw, chosen(pvw));
        default: return askKey();
    }
}

void MenuKey::show(const QvifKey& record, Fill how) {
    put(type, record.keyType, how);
    put(lumKey, record.lumKeyChroma, how);
    put(fill, record.fill, how);
    put(pvw, record.pvw, how);
}

class MenuKeyAdjust : public QvtkSubmenu {
public:
    MenuKeyAdjust() : QvtkSubmenu("Adjust") { set(&clip, &gain, &density, &invert); }
    void valueChanged(int pos) override;
    void show(const QvifKey& record, Fill how);
    void enable(const QvifKey& record) {
        // Relies on Lum and Linear being the lowest key types, as in the Type list; Chroma and
        // Full lie above them and close Clip and Gain. Density and Invert are left usable for
        // every type.
        const bool lumOrLinear = record.keyType <= QvifKey::kLinear;
        clip.setEnabled(lumOrLinear);
        gain.setEnabled(lumOrLinear);
    }

private:
    QvtkNumberField clip{"Clip", 0, kClipMax, 1, 1};
    QvtkNumberField gain{"Gain", 0, kGainMax, 1, 1};
    QvtkNumberField density{"Density", 0, kLevelMax, 1, 1};
    QvtkCheckBox invert{"Invert"};
};

void MenuKeyAdjust::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifKey::maskC, kClipBit, &QvifKey::clip, valueOf(clip));
        case 1: return sendField(&QvifKey::maskC, kGainBit, &QvifKey::gain, valueOf(gain));
        case 2: return sendField(&QvifKey::maskC, kDensityBit, &QvifKey::density, valueOf(density));
        case 3: return sendField(&QvifKey::maskC, kInvertBit, &QvifKey::invert, stateOf(invert));
        default: return askKey();
    }
}

void MenuKeyAdjust::show(const QvifKey& record, Fill how) {
    put(clip, record.clip, how);
    put(gain, record.gain, how);
    put(density, record.density, how);
    put(invert, record.invert, how);
}

// A colour of the key record under its block A bit.
class KeyColorMenu : public QvtkColorMenu {
public:
    KeyColorMenu(const char* caption, int colorKind, QvifColorHSV QvifKey::* color, int colorBit)
        : QvtkColorMenu(caption, colorKind), field(color), fieldBit(colorBit) {}
    // The base class handles the position first, so the value is read after its work is done. The
    // whole colour goes out, whichever part was changed.
    void valueChanged(int pos) override {
        QvtkColorMenu::valueChanged(pos);
        sendField(&QvifKey::maskA, fieldBit, field, getValue());
    }
    void show(const QvifKey& record, Fill how) {
        if (how == Fill::Initial) return setInitialValue(record.*field, kind());
        setValue(record.*field);
    }

private:
    QvifColorHSV QvifKey::* field;
    int fieldBit;
};

class MenuFillMatte : public KeyColorMenu {
public:
    MenuFillMatte() : KeyColorMenu("Fill Matte", kFillMatteKind, &QvifKey::fillMatte, kFillMatteBit) {}
};

class MenuEdgeColor : public KeyColorMenu {
public:
    MenuEdgeColor() : KeyColorMenu("Edge Color", kEdgeColorKind, &QvifKey::edgeColor, kEdgeColorBit) {}
};

class MenuEdge1 : public QvtkSubmenu {
public:
    MenuEdge1() : QvtkSubmenu("Edge1") { set(&type, &width, &direction, &density); }
    void valueChanged(int pos) override;
    void show(const QvifKey& record, Fill how);
    void enable(const QvifKey& record) {
        // Tests the reported edge type and not the one just chosen, so Direction opens only when
        // the engine's report arrives.
        direction.setEnabled(record.edgeType == kEdgeDrop || record.edgeType == kEdgeShadow);
    }

private:
    QvtkListBoxEx type{"Type", kEdgeTypes};
    QvtkListBoxEx width{"Width", kEdgeWidths};
    QvtkListBoxEx direction{"Direction", kEdgeDirections};
    QvtkListBoxEx density{"Density", kEdgeDensities};
};

void MenuEdge1::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifKey::maskD, kEdgeTypeBit, &QvifKey::edgeType, chosen(type));
        case 1: return sendField(&QvifKey::maskD, kEdgeWidthBit, &QvifKey::edgeWidth, chosen(width));
        case 2: return sendField(&QvifKey::maskD, kEdgeDirectionBit, &QvifKey::edgeDirection, chosen(direction));
        case 3: return sendField(&QvifKey::maskD, kEdgeDensityBit, &QvifKey::edgeDensity, chosen(density));
        default: return askKey();
    }
}

void MenuEdge1::show(const QvifKey& record, Fill how) {
    put(type, record.edgeType, how);
    put(width, record.edgeWidth, how);
    put(direction, record.edgeDirection, how);
    put(density, record.edgeDensity, how);
}

// A menu of one list that sends one key record field.
class KeyListMenu : public QvtkSubmenu {
public:
    // The mask word, bit and field must describe the same record field, as Edge2 does with maskD,
    // kEdgeFillBit and edgeFill. The compiler accepts any mix of them.
    KeyListMenu(const char* caption, const char* listCaption, const char* const* items, uint32_t QvifKey::* mask,
                int fieldBit, uint8_t QvifKey::* field)
        : QvtkSubmenu(caption), list(listCaption, items), maskWord(mask), bitNo(fieldBit), target(field) {
        set(&list);
    }
    void valueChanged(int pos) override {
        if (pos != 0) return askKey();
        sendField(maskWord, bitNo, target, chosen(list));
    }
    void show(const QvifKey& record, Fill how) { put(list, record.*target, how); }

private:
    QvtkListBoxEx list;
    uint32_t QvifKey::* maskWord;
    int bitNo;
    uint8_t QvifKey::* target;
};

class MenuEdge2 : public KeyListMenu {
public:
    MenuEdge2() : KeyListMenu("Edge2", "Edge Fill", kEdgeFills, &QvifKey::maskD, kEdgeFillBit, &QvifKey::edgeFill) {}
};

class MenuTransition : public KeyListMenu {
public:
    MenuTransition()
        : KeyListMenu("Transition", "Keyout Pattern", kKeyoutPatterns, &QvifKey::maskA, kKeyoutPatternBit,
                      &QvifKey::keyoutPattern) {}
};

// Where a position menu's value goes and where its joystick flag is kept.
struct KeyPositionTarget {
    QvifVector2D QvifKey::* field;
    int bit;
    // The flag lies in the run state and not in the menu, so the fresh state made by init clears
    // it, and the joystick is let through until a report disables the menu.
    bool KeyRunState::* disabled;
};

// Joins a two-axis position widget to its record field and to the joystick. Field, bit and flag
// come in as data, so derived menus add only what else they hold: a copy button or a size.
class KeyPositionMenu : public QvtkPositionMenu {
public:
    KeyPositionMenu(const char* caption, const KeyPositionTarget& goesTo,
                    const effects::JoystickTarget<QvifKey>& steers)
        : QvtkPositionMenu(caption, -kPositionLimit, kPositionLimit, -kPositionLimit, kPositionLimit),
          target(goesTo), joystick(steers) {}
    // A joystick move, twist or reset, sent at once; a disabled menu is
    // left alone.
    void steer(const QvifEvent& event, int sizeShown = 0) const {
        if (disabled()) return;
        QvifKey r;
        // The movement starts from the position the widget shows. A false result ends the call
        // here, before anything is sent or flushed.
        if (!effects::steer(r, joystick, event, getValue(), sizeShown, keyDefaults())) return;
        send(r);
        flush();
    }
    void show(const QvifKey& record, Fill how) {
        if (how == Fill::Initial) return setInitialValue(record.*target.field);
        setValue(record.*target.field);
    }
    // Sets the flag and the widgets together, because steer looks only at the flag; enable(false)
    // stores true. With setAllEnabled alone the joystick would still move a disabled position.
    void enable(bool enabled) {
        state().*target.disabled = !enabled;
        setAllEnabled(*this, enabled);
    }
    bool disabled() const { return state().*target.disabled; }

protected:
    // Both coordinates share one bit, so a change of either sends the pair.
    void sendPosition(const QvifVector2D& position) const {
        sendField(&QvifKey::maskA, target.bit, target.field, position);
    }

private:
    KeyPositionTarget target;
    effects::JoystickTarget<QvifKey> joystick;
};

// The wipe and SQ positions: the joystick moves and resets them, and
// "Copy To BKGD" hands the position to the background record.
class CopyingPositionMenu : public KeyPositionMenu {
public:
    static constexpr int kCopyToBkgd = 3;

    CopyingPositionMenu(const char* caption, const KeyPositionTarget& goesTo, QvifVector2D QvifBkgd::* bkgdField,
                        int bkgdBit)
        : KeyPositionMenu(caption, goesTo, {goesTo.bit, goesTo.field}), copyField(bkgdField), copyBit(bkgdBit) {
        set(kCopyToBkgd, copyToBkgd);
    }
    void valueChanged(int pos) override {
        if (pos == 0 || pos == 1) return sendPosition(getValue());
        if (pos != kCopyToBkgd) return askKey();
        // Only a background record is sent; the key's own position is not touched. The bit counts
        // in QvifBkgd's maskA, where the wipe position is bit 2, against bit 5 in the key record.
        sendField(&QvifBkgd::maskA, copyBit, copyField, getValue());
    }

private:
    QvtkPushButton copyToBkgd{"Copy To BKGD"};
    QvifVector2D QvifBkgd::* copyField;
    int copyBit;
};

class MenuWipePosition : public CopyingPositionMenu {
public:
    MenuWipePosition()
        : CopyingPositionMenu("WIPE\n  Position",
                              {&QvifKey::wipePosition, kWipePositionBit, &KeyRunState::wipeDisabled},
                              &QvifBkgd::wipePosition, kBkgdWipePositionBit) {}
};

class MenuSqPosition : public CopyingPositionMenu {
public:
    MenuSqPosition()
        : CopyingPositionMenu("SQ Position", {&QvifKey::sqPosition, kSqPositionBit, &KeyRunState::sqDisabled},
                              &QvifBkgd::sqPosition, kBkgdSqPositionBit) {}
};

class MenuFlyingKey : public KeyPositionMenu {
public:
    static constexpr int kSizePosition = 2;

    // The longer joystick target names the size field as well, with bit 8 beside the position's
    // bit 7, so one joystick record can carry either.
    MenuFlyingKey()
        : KeyPositionMenu("Flying Key", {&QvifKey::flyingPosition, kFlyingPositionBit, &KeyRunState::flyingDisabled},
                          {kFlyingPositionBit, &QvifKey::flyingPosition, kFlyingSizeBit, &QvifKey::flyingSize}) {
        set(kSizePosition, size);
    }
    void valueChanged(int pos) override {
        if (pos == 0 || pos == 1) return sendPosition(getValue());
        if (pos != kSizePosition) return askKey();
        sendField(&QvifKey::maskA, kFlyingSizeBit, &QvifKey::flyingSize, valueOf(size));
    }
    void show(const QvifKey& record, Fill how) {
        KeyPositionMenu::show(record, how);
        put(size, record.flyingSize, how);
    }
    // Hides the base version, whose size defaults to 0, and passes on the size shown here. It has
    // to be called on this type; through a KeyPositionMenu reference the size would count as 0.
    void steer(const QvifEvent& event) const { KeyPositionMenu::steer(event, size.intValue()); }

private:
    QvtkNumberField size{"Size", 0, kFlyingSizeMax, 1, 1};
};

class Menu3DModify : public effects::Modify3DMenu<QvifKey> {
public:
    Menu3DModify() : Modify3DMenu(&QvifKey::maskF) {}
};

class MenuMask : public QvtkSubmenu {
public:
    MenuMask() : QvtkSubmenu("Mask") { set(&mode, &invert); }
    void valueChanged(int pos) override {
        switch (pos) {
            case 0: return sendField(&QvifKey::maskE, kMaskModeBit, &QvifKey::maskMode, chosen(mode));
            case 1: return sendField(&QvifKey::maskE, kMaskInvertBit, &QvifKey::maskInvert, stateOf(invert));
            default: return askKey();
        }
    }
    void show(const QvifKey& record, Fill how) {
        put(mode, record.maskMode, how);
        put(invert, record.maskInvert, how);
    }
    // Manual and 4:3 both open Invert, while the mask adjustment opens for Manual only, in
    // showKeyReport.
    void enable(const QvifKey& record) { invert.setEnabled(record.maskMode != kMaskOff); }

private:
    QvtkListBoxEx mode{"Mask", kMaskModes};
    QvtkCheckBox invert{"Invert"};
};

class MenuMaskAdjust : public effects::MaskAdjustMenu<QvifKey> {
public:
    MenuMaskAdjust() : MaskAdjustMenu(kMaskAdjustBit) {}
};

// The three lists always show each layer once: choosing a layer that
// another list shows swaps the two.
class MenuKeyPriority : public QvtkSubmenu {
public:
    MenuKeyPriority() : QvtkSubmenu("Key Priority") {
        set(&low, &middle, &high);
        for (QvtkListBoxEx* list : lists) list->setConfirm(true);
    }
    void valueChanged(int pos) override;
    void show(const QvifKey& record, Fill how);

private:
    QvtkListBoxEx low{"Low", kLayers};
    QvtkListBoxEx middle{"Middle", kLayers};
    QvtkListBoxEx high{"High", kLayers};
    // Indexed by Priority, which is also the widget position and the index in the record's
    // priority array. The pointers refer to this object's own lists, so a copied menu would work
    // on the lists of the original.
    QvtkListBoxEx* const lists[kPriorities] = {&low, &middle, &high};
};

// Finds the list to swap with through the remembered layers. With Key, PinP1, PinP2 from low to
// high, choosing PinP2 for Low finds it remembered at High (other = 2), gives High the former Key
// and leaves Middle alone (third = 3 - 0 - 2 = 1); PinP2, PinP1, Key is sent.
void MenuKeyPriority::valueChanged(int pos) {
    if (pos < kLow || pos > kHigh) return askKey();
    uint8_t* last = state().lastPriority;
    const uint8_t chosenLayer = chosen(*lists[pos]);
    // The widget already holds the new choice, so the layer it gives up is known only from the run
    // state. It has to be read before last[pos] is overwritten below.
    const uint8_t previous = last[pos];
    QvifKey r;
    for (int other = kLow; other < kPriorities; ++other) {
        if (other == pos || last[other] != chosenLayer) continue;
        const int third = kLow + kMiddle + kHigh - pos - other;
        // The other list and its remembered layer change at once, without waiting for a report. A
        // second choice made before the report would otherwise be compared with layers no longer
        // shown.
        lists[other]->selectValue(previous);
        last[other] = previous;
        r.maskA = bit(kPriorityBit);
        r.priority[pos] = chosenLayer;
        r.priority[other] = previous;
        // One bit covers all three entries, so the layer of the untouched list has to be filled in
        // as well.
        r.priority[third] = chosen(*lists[third]);
        break;
    }
    last[pos] = chosenLayer;
    send(r);
    flush();
}

void MenuKeyPriority::show(const QvifKey& record, Fill how) {
    for (int p = kLow; p < kPriorities; ++p) {
        put(*lists[p], record.priority[p], how);
        // The next swap starts from what was reported here. This also runs while the page object
        // is being built, before init; state() creates its object on first use, which makes that
        // early call possible.
        state().lastPriority[p] = record.priority[p];
    }
}

bool wipePositionUsed(const QvifKey& r) { return effects::wipePositionUsed(r.keyPatternGroup, r.keyPattern); }
bool sqPositionUsed(const QvifKey& r) { return effects::sqPositionUsed(r.keyPatternGroup, r.keyPattern); }
// Holds for a single pattern, number 7 of group kSq2; neither the group alone nor a 7 in another
// group opens the menu.
bool flyingKeyUsed(const QvifKey& r) { return r.keyPatternGroup == QvifBkgd::kSq2 && r.keyPattern == 7; }
bool modify3DUsed(const QvifKey& r) { return effects::modify3DUsed(r.keyPatternGroup, r.keyPattern); }

struct KeyPage {
    KeyPage();
    void show(const QvifKey& record, Fill how);

    QvtkPage page{"Key"};
    MenuKey key;
    MenuKeyAdjust adjust;
    MenuFillMatte fillMatte;
    MenuEdge1 edge1;
    MenuEdge2 edge2;
    MenuEdgeColor edgeColor;
    MenuTransition transition;
    MenuWipePosition wipePosition;
    MenuSqPosition sqPosition;
    MenuFlyingKey flyingKey;
    Menu3DModify modify3D;
    MenuMask mask;
    MenuMaskAdjust maskAdjust;
    MenuKeyPriority priority;
    VersionReport version;
};

// First contents go in before the menus join the page. The version member is not added, as it only
// serves sendKeyVersion.
KeyPage::KeyPage() {
    show(keyDefaults(), Fill::Initial);
    for (QvtkSubmenu* menu : std::initializer_list<QvtkSubmenu*>{
             &key, &adjust, &fillMatte, &edge1, &edge2, &edgeColor, &transition, &wipePosition, &sqPosition,
             &flyingKey, &modify3D, &mask, &maskAdjust, &priority})
        page.add(*menu);
}

// Written out menu by menu so that each call uses the member's own type: Flying Key needs its own
// show, which also fills the size. A new menu has to be entered here and in the constructor's
// list.
void KeyPage::show(const QvifKey& record, Fill how) {
    key.show(record, how);
    adjust.show(record, how);
    fillMatte.show(record, how);
    edge1.show(record, how);
    edge2.show(record, how);
    edgeColor.show(record, how);
    transition.show(record, how);
    wipePosition.show(record, how);
    sqPosition.show(record, how);
    flyingKey.show(record, how);
    modify3D.show(record, how);
    mask.show(record, how);
    if (how == Fill::Initial)
        maskAdjust.setInitialValue(record.maskAdjust);
    else
        maskAdjust.setValue(record.maskAdjust);
    priority.show(record, how);
}

KeyPage keyPageMenus;

}  // namespace

QvtkPage& keyPage() { return keyPageMenus.page; }

void sendKeyVersion(int entry) { keyPageMenus.version.send(entry); }

void showKeyReport(const QvifKey& record) {
    KeyPage& p = keyPageMenus;
    p.show(record, Fill::Report);

    p.key.enable(record);
    p.adjust.enable(record);
    p.edge1.enable(record);
    // The three position menus go through their own enable because it also sets the flag that
    // stops the joystick. 3D Modify and Mask Adjust have no such flag here, so setAllEnabled is
    // enough for them.
    p.wipePosition.enable(wipePositionUsed(record));
    p.sqPosition.enable(sqPositionUsed(record));
    p.flyingKey.enable(flyingKeyUsed(record));
    setAllEnabled(p.modify3D, modify3DUsed(record));
    p.mask.enable(record);
    setAllEnabled(p.maskAdjust, record.maskMode == kMaskManual);
}

// Each menu gets the event and checks its own flag, so no choice between them is made here. The
// call on flyingKey picks the version that adds the shown size.
void steerKeyPage(const QvifEvent& event) {
    keyPageMenus.wipePosition.steer(event);
    keyPageMenus.sqPosition.steer(event);
    keyPageMenus.flyingKey.steer(event);
}

}  // namespace key
