// The picture-in-picture app: pages "PinP1" and "PinP2", one per layer,
// each editing its layer's QvifPinP record.
//
// Every request carries the layer index under bit A0. While the keystone
// function of the configuration is on, both pages are disabled and the
// joystick moves nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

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
#include "qvif_events.h"
#include "qvif_key.h"
#include "qvif_pinp.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"

// Turns a widget edit into a QvifPinP request that marks the changed field, and turns the engine's
// reports back into widget values and enabled states. The pages are built with default values;
// init() then clears the remembered state, connects, registers the pages and sets the callbacks.
// An edit runs from a menu's valueChanged() through sendLayerA() or sendLayerB(). A report runs
// through onPinP(), which caches it in layers() and passes it to PinPPage::show(). New system and
// configuration records are stored before both layers are asked to report, since show() is where
// the keystone takes effect.
class PinP : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onConfig(const QvifConfig& record);
    static void onPinP(const QvifPinP& record);
    static void onEvent(const QvifEvent& event);
    static void onKeyEvent(const QvifKeyEvent& event);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 4;
constexpr int kLayers = QvifPinP::kLayerCount;
constexpr int kMenuIds[kLayers] = {4, 5};
constexpr const char* kPageNames[kLayers] = {"PinP1", "PinP2"};

constexpr int kPositionLimit = 10000;
constexpr int kSizeMax = 10000;
constexpr int kLevelMax = 1000;
constexpr int kPlainColorKind = 0;

// These values are compared with fields of a report and match the rows of the lists below:
// kTrimManual is 2 because "Manual" is row 2 of kSquareTrims, and kPair is 1 because "Pair" is row
// 1 of kManualModes. Reordering a list means changing them too.
constexpr uint8_t kSquare = 0;
constexpr uint8_t kTrimManual = 2;
constexpr uint8_t kPair = 1;
constexpr uint8_t kSymmetryOff = 0;

// QvifPinP mask bits: block A, then block B.
enum : int {
    // The numbers follow from the order, from kIndexBit 0 up to kSymmetryBit 12, so a name
    // inserted in the middle would shift the later bits and mark the wrong fields in requests.
    kIndexBit = 0, kShapeBit, kSpareBit, kDensityBit, kPvwBit, kBorderModeBit, kBorderColorBit, kPositionBit,
    kSizeBit, kTrimBit, kTrimManualBit, kTrimAdjustBit, kSymmetryBit
};
// Block B counts from 0 again. kBorderBit has the same value as kIndexBit, so the compiler does
// not notice a bit used with the wrong block; the choice between sendLayerA() and sendLayerB() has
// to be right.
enum : int { kBorderBit = 0, kBorderWidthBit, kBorderSoftBit };

// What the copy button carries to the other layer: everything but the
// shape and the trim choice, which the other layer's shape may not offer.
constexpr uint32_t kCopyMaskA = bit(kIndexBit) | bit(kSpareBit) | bit(kDensityBit) | bit(kPvwBit) |
                                bit(kBorderModeBit) | bit(kBorderColorBit) | bit(kPositionBit) | bit(kSizeBit) |
                                bit(kTrimAdjustBit) | bit(kSymmetryBit);
constexpr uint32_t kCopyMaskB = bit(kBorderBit) | bit(kBorderWidthBit) | bit(kBorderSoftBit);

constexpr const char* kShapes[] = {"Square", "Circle", "Heart", "Flower", "Star", ""};
constexpr const char* kBorderModes[] = {"Fix", "Variable", ""};
constexpr const char* kSquareTrims[] = {"Off", "4:3", "Manual", ""};
constexpr const char* kOtherTrims[] = {"Off", ""};
constexpr const char* kManualModes[] = {"Free", "Pair", ""};
constexpr const char* kSymmetries[] = {"Off", "X", "Y", "Center", ""};

// The app's state between callbacks: the last report of each layer and
// whether one has arrived yet.
struct Layers {
    QvifPinP reported[kLayers];
    // Tells a real report from the blank record that `reported` holds at the start;
    // copyToOtherLayer() depends on it.
    bool seen[kLayers] = {};
};
Layers& layers() {
    static Layers state;
    return state;
}

// Reads the shared record at the moment of the call. A changed keystone therefore reaches the
// widgets when the next layer report is shown, which is why onConfig() asks for both layers.
bool keystoneOn() { return configRecord().keystone != 0; }

// A request for the layer with its index under A0; fields are added by the
// caller.
QvifPinP layerRequest(int index) {
    QvifPinP r;
    r.maskA = bit(kIndexBit);
    r.index = static_cast<uint8_t>(index);
    return r;
}

// One field of the layer under its bit (of block A or B) with the index.
template <class T>
void sendLayer(int index, uint32_t QvifPinP::* mask, int fieldBit, T QvifPinP::* field,
               std::type_identity_t<T> value) {
    QvifPinP r = layerRequest(index);
    // The bit is added to the mask, not assigned, so a block A field keeps the index bit set by
    // layerRequest(). A border width for layer 1 goes out with index 1, bit 0 in maskA and bit 1
    // in maskB.
    r.*mask |= bit(fieldBit);
    r.*field = value;
    send(r);
}
// T is deduced from the field pointer alone, because type_identity_t keeps the value out of
// deduction. A widget value of another arithmetic type is converted to the field's type instead of
// causing a deduction conflict.
template <class T>
void sendLayerA(int index, int fieldBit, T QvifPinP::* field, std::type_identity_t<T> value) {
    sendLayer(index, &QvifPinP::maskA, fieldBit, field, value);
}
template <class T>
void sendLayerB(int index, int fieldBit, T QvifPinP::* field, std::type_identity_t<T> value) {
    sendLayer(index, &QvifPinP::maskB, fieldBit, field, value);
}

// The index alone: the engine reports that layer again.
void askLayer(int index) { send(layerRequest(index)); }

// Gives a fresh default record to the page constructor for the widgets' initial values and to
// MenuPosition::steer() as the defaults it passes on.
QvifPinP pinpDefaults() {
    QvifPinP record;
    setPinPDefaults(record);
    return record;
}

class MenuPinP : public QvtkSubmenu {
public:
    // The nullptr leaves position 2 empty, so PVW sits at position 3. The cases in valueChanged()
    // rely on these positions.
    explicit MenuPinP(int layer) : QvtkSubmenu("PinP"), index(layer) { set(&shape, &density, nullptr, &pvw); }
    void valueChanged(int pos) override;
    void show(const QvifPinP& record, Fill fill);

private:
    int index;
    QvtkListBoxEx shape{"Shape", kShapes};
    QvtkNumberField density{"Density", 0, kLevelMax, 1, 1};
    QvtkCheckBox pvw{"PVW"};
};

void MenuPinP::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendLayerA(index, kShapeBit, &QvifPinP::shape, chosen(shape));
        case 1: return sendLayerA(index, kDensityBit, &QvifPinP::density, valueOf(density));
        case 3: return sendLayerA(index, kPvwBit, &QvifPinP::pvw, stateOf(pvw));
        // A position without a field of its own changes nothing; the layer is asked to report, and
        // that report refills the page.
        default: return askLayer(index);
    }
}

void MenuPinP::show(const QvifPinP& record, Fill fill) {
    put(shape, record.shape, fill);
    put(density, record.density, fill);
    put(pvw, record.pvw, fill);
}

class MenuBorder : public QvtkSubmenu {
public:
    // The order given to set() fixes the positions that valueChanged() switches on. Mode is the
    // odd one out: its field lies in block A, while the other three lie in block B.
    explicit MenuBorder(int layer) : QvtkSubmenu("Border"), index(layer) { set(&border, &width, &soft, &mode); }
    void valueChanged(int pos) override;
    void show(const QvifPinP& record, Fill fill);

private:
    int index;
    QvtkCheckBox border{"Border"};
    QvtkNumberField width{"Width", 1, kLevelMax, 1, 1};
    QvtkNumberField soft{"Soft", 0, kLevelMax, 1, 1};
    QvtkListBoxEx mode{"Mode", kBorderModes};
};

void MenuBorder::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendLayerB(index, kBorderBit, &QvifPinP::border, stateOf(border));
        case 1: return sendLayerB(index, kBorderWidthBit, &QvifPinP::borderWidth, valueOf(width));
        case 2: return sendLayerB(index, kBorderSoftBit, &QvifPinP::borderSoft, valueOf(soft));
        case 3: return sendLayerA(index, kBorderModeBit, &QvifPinP::borderMode, chosen(mode));
        default: return askLayer(index);
    }
}

void MenuBorder::show(const QvifPinP& record, Fill fill) {
    put(border, record.border, fill);
    put(width, record.borderWidth, fill);
    put(soft, record.borderSoft, fill);
    put(mode, record.borderMode, fill);
}

class MenuBorderColor : public QvtkColorMenu {
public:
    explicit MenuBorderColor(int layer) : QvtkColorMenu("Border\n  Color", kPlainColorKind), index(layer) {}
    void valueChanged(int pos) override;

private:
    int index;
};

void MenuBorderColor::valueChanged(int pos) {
    // The base class handles the change first, so getValue() gives the colour as it stands
    // afterwards. The whole colour is sent under one bit, whichever position changed.
    QvtkColorMenu::valueChanged(pos);
    sendLayerA(index, kBorderColorBit, &QvifPinP::borderColor, getValue());
}

class MenuPosition : public QvtkPositionMenu {
public:
    explicit MenuPosition(int layer)
        : QvtkPositionMenu("Position", -kPositionLimit, kPositionLimit, -kPositionLimit, kPositionLimit),
          index(layer) {
        set(2, size);
    }
    void valueChanged(int pos) override;
    void show(const QvifPinP& record, Fill fill);
    // A joystick move, twist or reset while the page is shown; sent at once.
    void steer(const QvifEvent& event) const;

    bool disabled = false;        // the keystone is on
    bool joystickActive = false;  // the page is open

private:
    int index;
    QvtkNumberField size{"Size", 0, kSizeMax, 2, 1};
};

void MenuPosition::valueChanged(int pos) {
    if (pos == 0 || pos == 1) return sendLayerA(index, kPositionBit, &QvifPinP::position, getValue());
    if (pos == 2) return sendLayerA(index, kSizeBit, &QvifPinP::size, valueOf(size));
    askLayer(index);
}

void MenuPosition::show(const QvifPinP& record, Fill fill) {
    if (fill == Fill::Initial)
        setInitialValue(record.position);
    else
        setValue(record.position);
    put(size, record.size, fill);
}

void MenuPosition::steer(const QvifEvent& event) const {
    // The keystone flag comes from the last report shown and the open flag from the page events in
    // onEvent(). Either one is enough to stop the joystick before a request is built.
    if (disabled || !joystickActive) return;
    constexpr effects::JoystickTarget<QvifPinP> kSteers{kPositionBit, &QvifPinP::position, kSizeBit, &QvifPinP::size};
    QvifPinP r = layerRequest(index);
    // The move starts from what the widgets show now, not from the cached report. kSteers names
    // the bit and field for position and for size; when the helper returns false, nothing is sent.
    if (!effects::steer(r, kSteers, event, getValue(), size.intValue(), pinpDefaults())) return;
    send(r);
    flush();
}

class MenuTrim : public QvtkSubmenu {
public:
    static constexpr int initialTrim = 0;

    explicit MenuTrim(int layer) : QvtkSubmenu("Trim"), index(layer) { set(&trim, &manual); }
    void valueChanged(int pos) override;
    void show(const QvifPinP& record, Fill fill);
    void enable(bool on, bool manualUsed) {
        trim.setEnabled(on);
        manual.setEnabled(manualUsed);
    }

private:
    int index;
    // Starts without items because the choices depend on the reported shape; show() fills the list
    // with each report.
    QvtkListBoxEx trim{"Trim", kNoItems};
    QvtkListBoxEx manual{"Manual", kManualModes};
};

void MenuTrim::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendLayerA(index, kTrimBit, &QvifPinP::trim, chosen(trim));
        case 1: return sendLayerA(index, kTrimManualBit, &QvifPinP::trimManual, chosen(manual));
        default: return askLayer(index);
    }
}

// Only a square window can be trimmed to 4:3 or by hand.
void MenuTrim::show(const QvifPinP& record, Fill fill) {
    put(manual, record.trimManual, fill);
    // The initial fill has no report to choose a list from, so it sets the default row and leaves
    // the items alone.
    if (fill == Fill::Initial) return trim.setInitialValue(initialTrim);
    // The items are replaced before the value is selected, since row 2 exists in the square list
    // but not in the other one. A report with shape 0 and trim 2 selects "Manual"; with shape 1
    // the list offers just "Off".
    trim.setItems(record.shape == kSquare ? kSquareTrims : kOtherTrims, nullptr);
    trim.setInitialValue(initialTrim);
    trim.selectValue(record.trim);
}

class MenuTrimAdjust : public QvtkTrimmingMenu {
public:
    explicit MenuTrimAdjust(int layer) : QvtkTrimmingMenu("Trim Adjust"), index(layer) {}
    void valueChanged(int edge) override;

    // Follows the report, not the Manual widget: a choice of Pair that has just been sent changes
    // the edge handling once a report with trimManual 1 has been shown.
    bool pair = false;  // the layer's last report had Pair trimming

private:
    int index;
};

// Edges 0 and 2 are the negative sides, 1 and 3 the positive ones; 0 pairs
// with 3 and 2 with 1. Pair mode mirrors the changed edge onto its partner,
// Free mode pushes the partner along so that the pair stays in order.
void MenuTrimAdjust::valueChanged(int edge) {
    QvifTrimming t = getValue();
    int16_t (&e)[4] = t.edge;
    const auto negated = [](int16_t v) { return static_cast<int16_t>(-v); };
    if (pair) {
        switch (edge) {
            // An edge 0 of -300 makes edge 3 equal to 300, and an edge 1 of 500 makes edge 2 equal
            // to -500.
            case 0: e[3] = negated(e[0]); break;
            case 1: e[2] = negated(e[1]); break;
            case 2: e[1] = negated(e[2]); break;
            case 3: e[0] = negated(e[3]); break;
            default: break;
        }
        // The limits come after the mirroring so that they catch both halves of the pair. If edge
        // 0 is set to 200, edge 3 first becomes -200, then both end at 0 and the window is not
        // trimmed past its middle on that axis.
        e[0] = std::min<int16_t>(e[0], 0);
        e[2] = std::min<int16_t>(e[2], 0);
        e[1] = std::max<int16_t>(e[1], 0);
        e[3] = std::max<int16_t>(e[3], 0);
    } else {
        effects::keepEdgesInOrder(t, edge);
    }
    // All four edges travel in one field under one bit, so the partner's new value arrives
    // together with the edge that was changed.
    sendLayerA(index, kTrimAdjustBit, &QvifPinP::trimAdjust, t);
}

class MenuSync : public QvtkSubmenu {
public:
    // Position of the push button. Positions 1 and 2 stay unset, and valueChanged() compares with
    // this same constant.
    static constexpr int kCopy = 3;

    explicit MenuSync(int layer) : QvtkSubmenu("Sync"), index(layer) {
        set(0, symmetry);
        set(kCopy, copy);
        symmetry.setConfirm(true);
        char name[24];
        // Layers count from 0 but the names count from 1: on layer 0 the other layer is 1, which
        // gives "Copy To PinP2".
        std::snprintf(name, sizeof name, "Copy To PinP%d", otherLayer() + 1);
        copy.setName(name);
    }
    void valueChanged(int pos) override;
    void show(const QvifPinP& record, Fill fill) { put(symmetry, record.symmetry, fill); }
    void enable(bool on, bool copyUsable) {
        symmetry.setEnabled(on);
        copy.setEnabled(copyUsable);
    }

private:
    // Swaps 0 and 1, so it holds for exactly two layers.
    int otherLayer() const { return 1 - index; }
    void copyToOtherLayer() const;

    int index;
    QvtkListBoxEx symmetry{"Symmetry", kSymmetries};
    QvtkPushButton copy{""};
};

void MenuSync::valueChanged(int pos) {
    if (pos == 0) return sendLayerA(index, kSymmetryBit, &QvifPinP::symmetry, chosen(symmetry));
    if (pos == kCopy) return copyToOtherLayer();
    askLayer(index);
}

// Copies the engine's last report of this layer, not the widgets. Before
// that report has arrived there is nothing to copy (the empty cache would
// zero the other layer): ask for it instead, and the next press copies.
void MenuSync::copyToOtherLayer() const {
    if (!layers().seen[index]) return askLayer(index);
    const QvifPinP& own = layers().reported[index];
    QvifPinP r;
    // The masks and the assignments below must list the same fields: a bit without its assignment
    // would overwrite the other layer with an unset value, and an assignment without its bit would
    // not be marked as sent. The index names the target, not the source.
    r.maskA = kCopyMaskA;
    r.index = static_cast<uint8_t>(otherLayer());
    r.spareA2 = own.spareA2;
    r.density = own.density;
    r.pvw = own.pvw;
    r.borderMode = own.borderMode;
    r.borderColor = own.borderColor;
    r.position = own.position;
    r.size = own.size;
    r.trimAdjust = own.trimAdjust;
    r.symmetry = own.symmetry;
    r.maskB = kCopyMaskB;
    r.border = own.border;
    r.borderWidth = own.borderWidth;
    r.borderSoft = own.borderSoft;
    send(r);
}

struct PinPPage {
    PinPPage(const char* title, int layer);
    void show(const QvifPinP& record);
    // Nothing reported, no keystone, page not open.
    void restart() {
        position.disabled = false;
        position.joystickActive = false;
        trimAdjust.pair = false;
    }

    QvtkPage page;
    MenuPinP pinp;
    MenuBorder border;
    MenuBorderColor borderColor;
    MenuPosition position;
    MenuTrim trim;
    MenuTrimAdjust trimAdjust;
    MenuSync sync;
};

PinPPage::PinPPage(const char* title, int layer)
    : page(title), pinp(layer), border(layer), borderColor(layer), position(layer), trim(layer),
      trimAdjust(layer), sync(layer) {
    const QvifPinP defaults = pinpDefaults();
    pinp.show(defaults, Fill::Initial);
    border.show(defaults, Fill::Initial);
    borderColor.setInitialValue(defaults.borderColor, kPlainColorKind);
    position.show(defaults, Fill::Initial);
    trim.show(defaults, Fill::Initial);
    trimAdjust.setInitialValue(defaults.trimAdjust);
    sync.show(defaults, Fill::Initial);
    page.add(pinp);
    page.add(border);
    page.add(borderColor);
    page.add(position);
    page.add(trim);
    page.add(trimAdjust);
    page.add(sync);
}

void PinPPage::show(const QvifPinP& record) {
    pinp.show(record, Fill::Report);
    border.show(record, Fill::Report);
    borderColor.setValue(record.borderColor);
    position.show(record, Fill::Report);
    trim.show(record, Fill::Report);
    trimAdjust.setValue(record.trimAdjust);
    sync.show(record, Fill::Report);
    trimAdjust.pair = record.trimManual == kPair;

    const bool on = !keystoneOn();
    // Hand trimming needs three things at once: keystone off, Trim on "Manual" and a square
    // window. Trim 2 with shape 1 leaves the Trim list enabled but disables the Manual list and
    // the edge fields.
    const bool manualTrim = on && record.trim == kTrimManual && record.shape == kSquare;
    setAllEnabled(pinp, on);
    setAllEnabled(border, on);
    setAllEnabled(borderColor, on);
    setAllEnabled(position, on);
    trim.enable(on, manualTrim);
    setAllEnabled(trimAdjust, manualTrim);
    // Copying is offered only while the last report had symmetry off.
    sync.enable(on, on && record.symmetry == kSymmetryOff);
    position.disabled = !on;
}

QvtkDefaultOwnerDraw statusDraw;
VersionReport version;
// The elements are constructed in place, without a move, so widget addresses passed on in the
// constructors remain those of the final objects.
PinPPage pages[kLayers]{PinPPage(kPageNames[0], 0), PinPPage(kPageNames[1], 1)};
PinP pinpApp;

// Both layers again, so that their pages follow a new format or keystone.
void askBothLayers() {
    for (int index = 0; index < kLayers; ++index) askLayer(index);
    flush();
}

}  // namespace

int PinP::init(int, char**) {
    layers() = Layers{};
    for (PinPPage& p : pages) p.restart();
    // Without a connection nothing below happens: no page is registered and no callback is set.
    if (!AppConnection::connect("PinP APP", "127.0.0.1")) return 1;
    // The layer index is also given as the page's number, and onEvent() uses the event's pageId to
    // pick from `pages`.
    for (int index = 0; index < kLayers; ++index) AppConnection::registerPage(kPageNames[index], kMenuIds[index], index);
    for (PinPPage& p : pages) p.page.set(statusDraw);
    version.send(kVersionEntry);
    // QvifSystem and QvifConfig are not in this list because onSystem() and onConfig() pass those
    // records to statusDraw themselves.
    showInStatus<statusDraw, QvifKey, QvifBkgd, QvifTime, QvifBus, QvifXptAssign, QvifUserButtonFunctionList>();
    AppConnection::setCallback<QvifSystem>(&PinP::onSystem);
    AppConnection::setCallback<QvifConfig>(&PinP::onConfig);
    AppConnection::setCallback<QvifPinP>(&PinP::onPinP);
    AppConnection::setCallback<QvifEvent>(&PinP::onEvent);
    AppConnection::setCallback<QvifKeyEvent>(&PinP::onKeyEvent);
    return 1;
}

void PinP::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    askBothLayers();
}

void PinP::onConfig(const QvifConfig& record) {
    statusDraw.update(record);
    configRecord() = record;
    askBothLayers();
}

void PinP::onPinP(const QvifPinP& record) {
    // The index selects array elements in the lines below, so a record for a layer beyond the
    // second is dropped first.
    if (record.index >= kLayers) return;
    layers().reported[record.index] = record;
    layers().seen[record.index] = true;
    pages[record.index].show(record);
}

void PinP::onEvent(const QvifEvent& event) {
    if (event.pageId >= kLayers) return;
    PinPPage& p = pages[event.pageId];
    // The flag is updated before steer() sees the event, so an event that closes the page can no
    // longer move the window.
    if (event.kind == QvifEvent::kPageOpened) p.position.joystickActive = true;
    if (event.kind == QvifEvent::kPageClosed) p.position.joystickActive = false;
    p.position.steer(event);
    p.page.dispatchEvent(event);
}

void PinP::onKeyEvent(const QvifKeyEvent& event) {
    // Key events are offered to both pages without choosing by page number.
    for (PinPPage& p : pages) p.page.dispatchKeyEvent(event);
}
