// The key app: the Key page ("Key") with every setting of the key layer, and
// the Chroma Key page ("ChrKey") that sets the chroma-key parameters and
// starts the engine's chroma-key operations.
//
// Menus send one field per change; the widgets and their enable states
// follow only the engine's reports. Auto Compute and Sample wait for the
// engine's result behind a progress dialog, with a time-out on the app's
// timer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "EffectMenus.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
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
#include "qvif_chroma_key.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Connects the operator's two pages to the engine: a changed widget or a joystick event becomes a
// record whose mask bits name the fields it carries, and the callbacks write the records that come
// back into the menus. The state both pages need sits in keyState. The key report caches the key
// type there and the chroma-key report the sample mode and sample area, so that either callback
// can work out enable states that depend on both. init has to run first, because it clears that
// state, connects, registers the two pages and only then sets the callbacks.
class KEY : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onKey(const QvifKey& record);
    static void onSystem(const QvifSystem& record);
    static void onChromaKey(const QvifChromaKey& record);
    static void onTimer(const QvifTimerEvent& tick);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 3;
constexpr int kKeyMenuId = 2;
constexpr int kChromaKeyMenuId = 3;
// The page numbers are given to registerPage in init and come back as pageId in the events, where
// onEvent picks the page by them.
constexpr int kKeyPage = 0;
constexpr int kChromaKeyPage = 1;
// One tick a second, so the 300 periods of kOperationTimeout make five minutes. Changing this
// period changes that time as well.
constexpr int kTimerPeriodMs = 1000;

constexpr int kPositionLimit = 10000;
constexpr int kLevelMax = 1000;
constexpr int kClipMax = 1080;
constexpr int kGainMax = 2000;
constexpr int kFlyingSizeMax = 4000;
constexpr int kPhaseLimit = 40;
constexpr int kPhaseStep = 5;
constexpr int kFineTuningLimit = 1000;
constexpr int kFillMatteKind = 0;
constexpr int kEdgeColorKind = 7;

// Timer periods an Auto Compute or Sample waits for its result.
constexpr int kOperationTimeout = 300;
// Typed like the result field of the command block, with which checkOperationStatus compares it.
constexpr int16_t kOperationComplete = QvifChromaKey::kOperationComplete;
constexpr const char kProcessingText[] = "Processing....";
constexpr const char kTimeOutText[] = "Time Out Error\n(ErrNo=-10001)";
// The width of 6 counts the minus sign: -5 is printed as -00005 and -10001 as it stands.
constexpr const char kOperationErrorFormat[] = "Please wait for previous process\nto complete.\n(ErrNo=%06d)";

// QvifKey mask bits, block by block.
enum : int {
    // These are bit numbers, not masks, and they count up from 0, so kPriorityBit is 9. An entry
    // put in between would renumber all that follow and send their fields under the wrong bits.
    kFillMatteBit = 0, kEdgeColorBit, kMaskAdjustBit, kKeyPatternBit, kKeyoutPatternBit, kWipePositionBit,
    kSqPositionBit, kFlyingPositionBit, kFlyingSizeBit, kPriorityBit
};
// Each block counts from 0 again, so a bit number has a meaning only with its own mask word: this
// one belongs to maskB, and the next three to maskC, maskD and maskE.
enum : int { kKeyTypeBit = 0, kLumKeyChromaBit, kFillBit, kPvwBit };
enum : int { kClipBit = 0, kGainBit, kDensityBit, kInvertBit };
enum : int { kEdgeTypeBit = 0, kEdgeWidthBit, kEdgeDirectionBit, kEdgeDensityBit, kEdgeFillBit };
enum : int { kMaskModeBit = 0, kMaskInvertBit };
// QvifBkgd block A bits of the two positions that "Copy To BKGD" sends.
enum : int { kBkgdWipePositionBit = 2, kBkgdSqPositionBit = 3 };
// QvifChromaKey mask bits.
enum : int {
    // The chroma-key record has a single mask word, so these numbers run through from 0 to
    // kCursorBit at 8.
    kNarrowBit = 0, kPhaseBit, kViewBit, kSampleModeBit, kSpillBit, kTransBit, kDetailBit, kSampleAreaBit, kCursorBit
};

// Edge types whose shadow has a direction.
enum : uint8_t { kEdgeDrop = 2, kEdgeShadow = 3 };
// These match the first two entries of kMaskModes. The third, 4:3, is the case left over when a
// test excludes Off or asks for Manual.
enum : uint8_t { kMaskOff = 0, kMaskManual = 1 };

// Everything the app learns while it runs; init starts it afresh: no
// operation waits and nothing is known of the engine yet.
struct OperationWait {
    Countdown timeOut;     // timer periods to the time-out message
    bool pending = false;  // an Auto Compute or Sample waits for its result
};
// The three levels index the lists, lastPriority and the record's priority array, and kPriorities
// is their number. The swap in MenuKeyPriority also relies on their sum, 0 + 1 + 2.
enum Priority { kLow, kMiddle, kHigh, kPriorities };
struct KeyRunState {
    OperationWait operationWait;
    // Written by onKey and read when a chroma-key report or a joystick event needs the key type,
    // which neither of them carries.
    uint8_t cachedKeyType = 0;
    // Written by onChromaKey and read by onKey, which needs it to decide on the Fine Tuning menu.
    uint8_t cachedSampleMode = 0;
    // The last reported sample area; the record's default before any report.
    uint16_t sampleArea[4] = {0, 0, 1000, 1000};
    // Per position menu, from the last report: the joystick leaves it alone.
    bool wipeDisabled = false;
    // All three flags start as false, so the joystick is obeyed until the first key report sets
    // them.
    bool sqDisabled = false;
    bool flyingDisabled = false;
    // lastLow, lastMiddle, lastHigh: what the priority lists showed last.
    uint8_t lastPriority[kPriorities] = {QvifKey::kLayerKey, QvifKey::kLayerPinP1, QvifKey::kLayerPinP2};
};
// Has to stay above keyPage. Objects of one source file are constructed from top to bottom, and
// the constructor of keyPage already writes lastPriority through MenuKeyPriority::show.
KeyRunState keyState;

// Gives both the first contents of the Key page and the values to which a joystick reset returns.
QvifKey keyDefaults() {
    QvifKey record;
    setKeyDefaults(record);
    return record;
}

void askKey() { askAgain<QvifKey>(); }
void askChromaKey() { askAgain<QvifChromaKey>(); }

// ---- the Key page ----

constexpr const char* kKeyTypes[] = {"Lum", "Linear", "Chroma", "Full", ""};
constexpr const char* kLumKeyItems[] = {"Chroma On", "Chroma Off", ""};
// The items are listed with On first, so their places do not equal the field's values: the first
// item stands for 1 and the second for 0. Items and values have to be reordered together.
constexpr int kLumKeyValues[] = {1, 0};
constexpr const char* kFills[] = {"Bus", "Matte", ""};
constexpr const char* kPvwItems[] = {"Auto", "Off", "On", ""};
constexpr int kPvwValues[] = {QvifKey::kPvwAuto, QvifKey::kPvwOff, QvifKey::kPvwOn};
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
    // Follows the key type the engine reported, not the one just picked in the list, so Lum Key
    // changes its state only when the report arrives.
    void enable(const QvifKey& record) { lumKey.setEnabled(record.keyType == QvifKey::kLum); }

private:
    QvtkListBoxEx type{"Type", kKeyTypes};
    QvtkListBoxEx lumKey{"Lum Key", kLumKeyItems, kLumKeyValues};
    QvtkListBoxEx fill{"Fill", kFills};
    QvtkListBoxEx pvw{"PVW", kPvwItems, kPvwValues};
};

// pos is the widget's place in the constructor's set call: 0 is type, 1 lumKey, 2 fill and 3 pvw.
// The cases and that call have to change together. An index with no widget behind it sends nothing
// and asks for the record again.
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
        // Relies on the numbering of the key types, with no type but lum and linear at or below
        // kLinear. A new type numbered below it would enable Clip and Gain too. Density and Invert
        // do not depend on the type.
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
    // The bit has to be one of block A, since valueChanged sends under maskA whatever the field
    // is.
    KeyColorMenu(const char* caption, int colorKind, QvifColorHSV QvifKey::* color, int colorBit)
        : QvtkColorMenu(caption, colorKind), field(color), fieldBit(colorBit) {}
    void valueChanged(int pos) override {
        // The base class handles the change first, so that getValue is read after it. The whole
        // colour is then sent, whichever of its parts was changed.
        QvtkColorMenu::valueChanged(pos);
        sendField(&QvifKey::maskA, fieldBit, field, getValue());
    }
    void show(const QvifKey& record, Fill how) {
        // The first fill hands over the colour kind along with the colour, while a report replaces
        // the colour alone.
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
        // With edge type 2 or 3 the list is enabled. With Off, Border or Outline it is disabled,
        // but it goes on showing the reported direction.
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
    // Mask word, bit and field have to belong together. The compiler checks their types only, so a
    // bit of block A passed with maskD would compile and announce a different field.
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
    // The field and its bit describe the same position, and the bit counts within block A, because
    // sendPosition and the joystick both set it in maskA.
    QvifVector2D QvifKey::* field;
    int bit;
    // The flag lives in keyState rather than in the menu, so the one assignment in init clears it
    // along with the rest.
    bool KeyRunState::* disabled;
};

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
        // The step is taken from the position shown. At (100, 50), a move with code 5 and value 10
        // asks for (105, 40), as the vertical part is subtracted. An event that is not for this
        // menu gives false, and nothing is sent.
        if (!effects::steer(r, joystick, event, getValue(), sizeShown, keyDefaults())) return;
        send(r);
        flush();
    }
    void show(const QvifKey& record, Fill how) {
        if (how == Fill::Initial) return setInitialValue(record.*target.field);
        setValue(record.*target.field);
    }
    void enable(bool enabled) {
        // The flag and the widgets have to change together: steer looks at the flag alone, so
        // disabling just the widgets would leave the joystick working.
        keyState.*target.disabled = !enabled;
        setAllEnabled(*this, enabled);
    }
    bool disabled() const { return keyState.*target.disabled; }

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
    // Places 0 and 1 hold the two coordinates, whose changes valueChanged sends as a position.
    // Place 2 stays empty here, while the Flying Key menu puts its size there.
    static constexpr int kCopyToBkgd = 3;

    // The joystick target is built from bit and field only, so its size pointer stays null: a
    // twist does nothing on these menus and a reset restores the position alone. The caller has to
    // pass a background field together with that field's own block A bit.
    CopyingPositionMenu(const char* caption, const KeyPositionTarget& goesTo, QvifVector2D QvifBkgd::* bkgdField,
                        int bkgdBit)
        : KeyPositionMenu(caption, goesTo, {goesTo.bit, goesTo.field}), copyField(bkgdField), copyBit(bkgdBit) {
        set(kCopyToBkgd, copyToBkgd);
    }
    void valueChanged(int pos) override {
        if (pos == 0 || pos == 1) return sendPosition(getValue());
        if (pos != kCopyToBkgd) return askKey();
        // The position shown goes out in a background record. The key record is not touched by
        // this.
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

    // This joystick target names a size as well, so a twist changes the size, and a reset puts
    // back position and size in one request.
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
    // Hides the base class's show, which is not virtual. Through a KeyPositionMenu reference the
    // size field would not be filled.
    void show(const QvifKey& record, Fill how) {
        KeyPositionMenu::show(record, how);
        put(size, record.flyingSize, how);
    }
    // Supplies the size shown as the start of a twist: at 500, three steps ask for 503. It hides
    // the base version, which is not virtual and would count from its default of 0, so callers
    // have to use this class directly.
    void steer(const QvifEvent& event) const { KeyPositionMenu::steer(event, size.intValue()); }

private:
    QvtkNumberField size{"Size", 0, kFlyingSizeMax, 1, 1};
};

class Menu3DModify : public effects::Modify3DMenu<QvifKey> {
public:
    // The template uses bits 0 to 3 of the word it is given, so maskF needs no enum of its own
    // here.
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
    // Invert is available for Manual and for 4:3, while the edges of Mask Adjust need Manual.
    // onKey sets those separately.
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
    // Has to keep the order of Priority and of the set call, since one index serves all of them.
    // The pointers aim at this object's own lists, so a copy of the menu would work on the lists
    // of the original.
    QvtkListBoxEx* const lists[kPriorities] = {&low, &middle, &high};
};

void MenuKeyPriority::valueChanged(int pos) {
    // pos is used as an array index below, so anything outside the three lists has to be turned
    // away first.
    if (pos < kLow || pos > kHigh) return askKey();
    uint8_t* last = keyState.lastPriority;
    const uint8_t chosenLayer = chosen(*lists[pos]);
    // Has to be read before the end of the method overwrites it, because it is the layer the other
    // list receives.
    const uint8_t previous = last[pos];
    QvifKey r;
    // Looks for the list that showed the chosen layer before. With Key, PinP1 and PinP2 from low
    // to high, choosing PinP2 for Low finds High: High receives Key, and the request reads PinP2,
    // PinP1, Key. Choosing the layer a list already had finds no other list, and the priority bit
    // is not set.
    for (int other = kLow; other < kPriorities; ++other) {
        if (other == pos || last[other] != chosenLayer) continue;
        // The places add up to 3, so taking away the two that swap leaves the last: for 0 and 2
        // that is 3 - 0 - 2 = 1, the middle list.
        const int third = kLow + kMiddle + kHigh - pos - other;
        lists[other]->selectValue(previous);
        // Updated here without waiting for the report, so that a second choice made before it
        // arrives swaps against what the lists show now.
        last[other] = previous;
        r.maskA = bit(kPriorityBit);
        r.priority[pos] = chosenLayer;
        r.priority[other] = previous;
        // The list that takes no part in the swap is sent too, because one bit covers all three
        // places.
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
        // A report overrides what valueChanged noted, so the next swap starts from the order the
        // engine confirmed.
        keyState.lastPriority[p] = record.priority[p];
    }
}

// The key record numbers its patterns like the background, so the shared rules are applied to its
// own group and pattern.
bool wipePositionUsed(const QvifKey& r) { return effects::wipePositionUsed(r.keyPatternGroup, r.keyPattern); }
bool sqPositionUsed(const QvifKey& r) { return effects::sqPositionUsed(r.keyPatternGroup, r.keyPattern); }
// Pattern 7 lies just past the range 3 to 6 that uses the SQ position in the same group, so a
// record never enables both menus.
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

KeyPage::KeyPage() {
    // Gives the menus their default contents before they join the page. Enable states are not set
    // here but follow with the first key report.
    show(keyDefaults(), Fill::Initial);
    for (QvtkSubmenu* menu : std::initializer_list<QvtkSubmenu*>{
             &key, &adjust, &fillMatte, &edge1, &edge2, &edgeColor, &transition, &wipePosition, &sqPosition,
             &flyingKey, &modify3D, &mask, &maskAdjust, &priority})
        page.add(*menu);
}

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
    // MaskAdjustMenu has no show of its own, so the choice between first fill and report is made
    // here.
    if (how == Fill::Initial)
        maskAdjust.setInitialValue(record.maskAdjust);
    else
        maskAdjust.setValue(record.maskAdjust);
    priority.show(record, how);
}

// ---- the Chroma Key page ----

constexpr const char* kNarrowItems[] = {"Off", "0.5", "1.0", "1.5", ""};
constexpr const char* kViews[] = {"Composite", "Matte", "Proc.FG", "FG", ""};
// Fine Tuning comes last, at index 13, and MenuSample1::show accepts no mode above it. A mode
// added after it needs that limit raised as well.
constexpr const char* kSampleModes[] = {
    "Select BG Color", "Clean BG Noise", "Clean FG Noise", "Spill Sponge",  "Spill-",
    "Spill+",          "Matte-",         "Matte+",         "Detail-",       "Detail+",
    "Matte Sponge",    "Make FG Trans",  "Restore Detail", "Fine Tuning",   ""};

// One dialog serves progress, errors and the time-out, so the result that ends an operation also
// closes a time-out message still showing.
QvtkDialog messageDialog{"Message Dialog", 1};

// The three fine-tuning offsets back at 0, as every operation and every
// sample mode but Fine Tuning sends them.
void zeroFineTuning(QvifChromaKey& r) {
    // The bits are needed along with the zeros, as they mark the three offsets as part of the
    // request. They are added with an or, so a bit the caller has set stays.
    r.mask |= bit(kSpillBit) | bit(kTransBit) | bit(kDetailBit);
    r.spill = r.trans = r.detail = 0;
}

QvifChromaKey operationRequest(ChromaKeyOperation operation) {
    // The parameter mask is left alone, so the record carries the command only, until
    // zeroFineTuning adds the offsets.
    QvifChromaKey r;
    r.operation.mask = CommandBlock::kCommand;
    r.operation.command = uint16_t(operation);
    return r;
}

// Auto Compute and Sample: the dialog and the time-out count come first; a
// start while another waits re-arms both.
void startWaiting() {
    messageDialog.show(kProcessingText, QvtkDialog::kProgress);
    keyState.operationWait.timeOut.start(kOperationTimeout);
    keyState.operationWait.pending = true;
}

void sendOperation(ChromaKeyOperation operation) {
    const bool waits = operation == ChromaKeyOperation::AutoCompute || operation == ChromaKeyOperation::Sample;
    // The wait is set up before the command leaves, since checkOperationStatus passes over a
    // result that finds pending still false. Reset and Undo do not wait and open no dialog.
    if (waits) startWaiting();
    QvifChromaKey r = operationRequest(operation);
    // Undo goes out without the zeros, so it carries no change to the fine-tuning offsets.
    if (operation != ChromaKeyOperation::Undo) zeroFineTuning(r);
    send(r);
}

// Any result ends the wait but 1 and the negatives: the operation still runs.
void checkOperationStatus(const QvifChromaKey& record) {
    OperationWait& wait = keyState.operationWait;
    // Most of the record's traffic concerns parameters, so a report counts only while an operation
    // waits and only when it is marked as carrying a result.
    if (!wait.pending || !(record.operation.mask & CommandBlock::kResult)) return;
    const int16_t result = record.operation.result;
    // A negative result shows its number and ends the wait. The completed value closes the dialog
    // and ends it too. Any other value returns early, and the wait goes on with its time-out count
    // still running.
    if (result < 0) {
        // The four characters of the number's format become at most six, as in -32768, so the 8
        // extra bytes are more than the text can grow.
        char text[sizeof kOperationErrorFormat + 8];
        std::snprintf(text, sizeof text, kOperationErrorFormat, int{result});
        messageDialog.show(text, QvtkDialog::kError);
    } else if (result == kOperationComplete) {
        messageDialog.close();
    } else {
        return;
    }
    // Replacing the whole struct drops the countdown together with the flag, so the count of a
    // finished operation is not left behind.
    wait = OperationWait{};
}

class MenuAutoCompute : public QvtkSubmenu {
public:
    static constexpr int kResetPosition = 3;

    MenuAutoCompute() : QvtkSubmenu("Auto\n  Compute") {
        set(0, autoCompute);
        set(kResetPosition, reset);
    }
    // The two buttons sit at places 0 and 3. An index between them or beyond starts no operation
    // and just asks for the record again.
    void valueChanged(int pos) override {
        if (pos == 0) return sendOperation(ChromaKeyOperation::AutoCompute);
        if (pos == kResetPosition) return sendOperation(ChromaKeyOperation::Reset);
        askChromaKey();
    }

private:
    QvtkPushButton autoCompute{"Auto Compute"};
    QvtkPushButton reset{"Reset"};
};

class MenuChrKeyAdjust : public QvtkSubmenu {
public:
    MenuChrKeyAdjust() : QvtkSubmenu("Adjust") { set(&narrow, &phase); }
    void valueChanged(int pos) override {
        switch (pos) {
            case 0: return sendField(&QvifChromaKey::mask, kNarrowBit, &QvifChromaKey::narrow, chosen(narrow));
            case 1: return sendField(&QvifChromaKey::mask, kPhaseBit, &QvifChromaKey::phase, valueOf(phase));
            default: return askChromaKey();
        }
    }
    void show(const QvifChromaKey& record, Fill how) {
        put(narrow, record.narrow, how);
        put(phase, record.phase, how);
    }

private:
    QvtkListBoxEx narrow{"Narrow", kNarrowItems};
    QvtkNumberField phase{"Phase", -kPhaseLimit, kPhaseLimit, 1, kPhaseStep};
};

class MenuSample1 : public QvtkSubmenu {
public:
    static constexpr int kUndoPosition = 3;

    MenuSample1() : QvtkSubmenu("Sample") {
        set(&view, &mode);
        set(kUndoPosition, undo);
    }
    void valueChanged(int pos) override;
    void show(const QvifChromaKey& record, Fill how) {
        put(view, record.view, how);
        // A mode this page does not know leaves the list as it was.
        if (record.sampleMode <= QvifChromaKey::kSampleFineTuning) put(mode, record.sampleMode, how);
    }

private:
    QvtkListBoxEx view{"View", kViews};
    QvtkListBoxEx mode{"Mode", kSampleModes};
    QvtkPushButton undo{"Undo"};
};

void MenuSample1::valueChanged(int pos) {
    if (pos == kUndoPosition) return sendOperation(ChromaKeyOperation::Undo);
    if (pos == 0) return sendField(&QvifChromaKey::mask, kViewBit, &QvifChromaKey::view, chosen(view));
    if (pos != 1) return askChromaKey();
    QvifChromaKey r;
    r.mask = bit(kSampleModeBit);
    r.sampleMode = chosen(mode);
    // The new mode and the zeroed offsets travel in one record, so the engine gets them together.
    // Fine Tuning is left out because its offsets are what the operator is about to adjust.
    if (r.sampleMode != QvifChromaKey::kSampleFineTuning) zeroFineTuning(r);
    send(r);
}

class MenuFineTuning : public QvtkSubmenu {
public:
    MenuFineTuning() : QvtkSubmenu("Fine Tuning") { set(&spill, &trans, &detail); }
    void valueChanged(int pos) override {
        switch (pos) {
            case 0: return sendField(&QvifChromaKey::mask, kSpillBit, &QvifChromaKey::spill, valueOf(spill));
            case 1: return sendField(&QvifChromaKey::mask, kTransBit, &QvifChromaKey::trans, valueOf(trans));
            case 2: return sendField(&QvifChromaKey::mask, kDetailBit, &QvifChromaKey::detail, valueOf(detail));
            default: return askChromaKey();
        }
    }
    void show(const QvifChromaKey& record, Fill how) {
        put(spill, record.spill, how);
        put(trans, record.trans, how);
        put(detail, record.detail, how);
    }

private:
    QvtkNumberField spill{"Spill", -kFineTuningLimit, kFineTuningLimit, 0, 1};
    QvtkNumberField trans{"Trans", -kFineTuningLimit, kFineTuningLimit, 0, 1};
    QvtkNumberField detail{"Detail", -kFineTuningLimit, kFineTuningLimit, 0, 1};
};

struct ChromaKeyPage {
    ChromaKeyPage();
    // Auto Compute is not in the list, since it has buttons only and no value to show.
    void show(const QvifChromaKey& record, Fill how) {
        adjust.show(record, how);
        sample.show(record, how);
        fineTuning.show(record, how);
    }
    // The joystick on the open page and the page's opening and closing.
    void steer(const QvifEvent& event) const;

    QvtkPage page{"Chroma Key"};
    MenuAutoCompute autoCompute;
    MenuChrKeyAdjust adjust;
    MenuSample1 sample;
    MenuFineTuning fineTuning;
};

ChromaKeyPage::ChromaKeyPage() {
    QvifChromaKey initial;
    show(initial, Fill::Initial);
    page.add(autoCompute);
    page.add(adjust);
    page.add(sample);
    page.add(fineTuning);
}

// Sums stop at the ends of the record's 16-bit unsigned fields.
uint16_t areaSum(int a, int b) { return saturated<uint16_t>(a + b); }

// One bit covers all four numbers, so every request has to hold the complete rectangle. Callers
// fill in the parts they do not change from the last reported area.
void sendSampleArea(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    QvifChromaKey r;
    r.mask = bit(kSampleAreaBit);
    r.sampleArea[QvifChromaKey::kAreaX] = x;
    r.sampleArea[QvifChromaKey::kAreaY] = y;
    r.sampleArea[QvifChromaKey::kAreaWidth] = width;
    r.sampleArea[QvifChromaKey::kAreaHeight] = height;
    send(r);
}

void sendCursor(uint8_t cursor) {
    QvifChromaKey r;
    r.mask = bit(kCursorBit);
    r.cursor = cursor;
    send(r);
}

void ChromaKeyPage::steer(const QvifEvent& event) const {
    // Handled before the key type is checked, so the cursor is switched off even if the key left
    // chroma while the page was open.
    if (event.kind == QvifEvent::kPageClosed) {
        sendCursor(0);
        return flush();
    }
    // For any other key type, opening the page turns on no cursor and the joystick starts no
    // sample.
    if (keyState.cachedKeyType != QvifKey::kChroma) return;
    // Steps are counted from the area in the last chroma-key report, not from requests still under
    // way.
    const uint16_t* area = keyState.sampleArea;
    const uint16_t x = area[QvifChromaKey::kAreaX], y = area[QvifChromaKey::kAreaY];
    const uint16_t w = area[QvifChromaKey::kAreaWidth], h = area[QvifChromaKey::kAreaHeight];
    if (effects::isJoystick(event, QvifEvent::kFunctionKey)) {
        sendOperation(ChromaKeyOperation::Sample);
    } else if (effects::isJoystick(event, QvifEvent::kReset)) {
        QvifChromaKey defaults;
        setChromaKeyDefaults(defaults);
        // A reset keeps the corner where it is and restores the size alone.
        sendSampleArea(x, y, defaults.sampleArea[QvifChromaKey::kAreaWidth],
                       defaults.sampleArea[QvifChromaKey::kAreaHeight]);
    } else if (effects::isJoystick(event, QvifEvent::kEncoder)) {
        // Width and height change by the same number of steps: 1000 by 1000 with a twist of -3
        // becomes 997 by 997. A width of 5 with a twist of -10 stops at 0 instead of wrapping
        // round.
        sendSampleArea(x, y, areaSum(w, event.value), areaSum(h, event.value));
    } else if (event.kind == QvifEvent::kJoystickMove) {
        // The sample area moves down for a positive vertical movement.
        sendSampleArea(areaSum(x, event.code), areaSum(y, event.value), w, h);
    } else if (event.kind == QvifEvent::kPageOpened) {
        sendCursor(1);
    } else {
        // Leaves without the flush below, as an event of another kind has sent nothing.
        return;
    }
    flush();
}

// Both pages draw their status through this one object, so a report passed to it once serves both.
QvtkDefaultOwnerDraw statusDraw;
KeyPage keyPage;
ChromaKeyPage chromaKeyPage;
KEY key;

}  // namespace

int KEY::init(int, char**) {
    // Cleared before the callbacks are set, so that no report can be stored first and then wiped.
    // A failed connection returns after this with no page registered.
    keyState = KeyRunState{};
    if (!AppConnection::connect("Key APP", "127.0.0.1")) return 1;
    AppConnection::registerPage("Key", kKeyMenuId, kKeyPage);
    AppConnection::registerPage("ChrKey", kChromaKeyMenuId, kChromaKeyPage);
    keyPage.page.set(statusDraw);
    chromaKeyPage.page.set(statusDraw);
    keyPage.version.send(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&KEY::onKey);
    // Records that only the status display needs go straight to it. Key and system records have
    // callbacks of their own, which update it themselves.
    showInStatus<statusDraw, QvifBkgd, QvifTime, QvifConfig, QvifBus, QvifXptAssign, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&KEY::onSystem);
    AppConnection::setCallback(&KEY::onTimer, kTimerPeriodMs);
    AppConnection::setCallback<QvifChromaKey>(&KEY::onChromaKey);
    AppConnection::setCallback<QvifEvent>(&KEY::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&KEY::onKeyEvent);
    return 1;
}

void KEY::onKey(const QvifKey& record) {
    KeyPage& p = keyPage;
    statusDraw.update(record);
    p.show(record, Fill::Report);

    p.key.enable(record);
    p.adjust.enable(record);
    p.edge1.enable(record);
    // This and the next two calls also set the flags that steer reads, so a key report decides
    // which position the joystick moves.
    p.wipePosition.enable(wipePositionUsed(record));
    p.sqPosition.enable(sqPositionUsed(record));
    p.flyingKey.enable(flyingKeyUsed(record));
    setAllEnabled(p.modify3D, modify3DUsed(record));
    p.mask.enable(record);
    // The edges can be adjusted for Manual only. With 4:3 they are disabled, though Invert in the
    // Mask menu stays available.
    setAllEnabled(p.maskAdjust, record.maskMode == kMaskManual);

    const bool chroma = record.keyType == QvifKey::kChroma;
    // The key type arrives in this record only, so the menus of the other page are switched from
    // here.
    setAllEnabled(chromaKeyPage.autoCompute, chroma);
    setAllEnabled(chromaKeyPage.adjust, chroma);
    setAllEnabled(chromaKeyPage.sample, chroma);
    // Needs a fact from each of the two records. onChromaKey applies the same test with the roles
    // exchanged, so the menu ends up right whichever report comes last.
    setAllEnabled(chromaKeyPage.fineTuning,
                  chroma && keyState.cachedSampleMode == QvifChromaKey::kSampleFineTuning);
    keyState.cachedKeyType = record.keyType;
}

// The cache comes first, so that the reports asked for here meet the new
// system settings.
void KEY::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askKey();
    askChromaKey();
    flush();
}

void KEY::onChromaKey(const QvifChromaKey& record) {
    // Runs on every report, before the menus are filled, and does nothing unless an operation
    // waits.
    checkOperationStatus(record);
    chromaKeyPage.show(record, Fill::Report);
    keyState.cachedSampleMode = record.sampleMode;
    // The key type comes from the last key report. Until one has arrived, the initial value of the
    // cache decides.
    setAllEnabled(chromaKeyPage.fineTuning, keyState.cachedKeyType == QvifKey::kChroma &&
                                                record.sampleMode == QvifChromaKey::kSampleFineTuning);
    // Keeps the engine's area as the starting point of the next joystick step. The copy takes its
    // length from the record, so the array in KeyRunState has to be at least as long.
    std::copy(std::begin(record.sampleArea), std::end(record.sampleArea), keyState.sampleArea);
}

// The time-out shows its message but the operation stays pending: a late
// result still ends it.
void KEY::onTimer(const QvifTimerEvent&) {
    if (keyState.operationWait.timeOut.expired()) messageDialog.show(kTimeOutText, QvtkDialog::kError);
}

void KEY::onEvent(const QvifEvent& event) {
    if (event.pageId == kChromaKeyPage) {
        chromaKeyPage.steer(event);
        return chromaKeyPage.page.dispatchEvent(event);
    }
    if (event.pageId != kKeyPage) return;
    // All three menus are offered the event and the disabled ones ignore it. After a key report at
    // most one of them is enabled, since their pattern rules exclude one another, so a move shifts
    // a single position.
    keyPage.wipePosition.steer(event);
    keyPage.sqPosition.steer(event);
    keyPage.flyingKey.steer(event);
    keyPage.page.dispatchEvent(event);
}

void KEY::onKeyEvent(const QvifKeyEvent& event) {
    // Unlike onEvent, this does not look at a page number: each key event goes to both pages.
    keyPage.page.dispatchKeyEvent(event);
    chromaKeyPage.page.dispatchKeyEvent(event);
}
