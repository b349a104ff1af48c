// The video settings of the system page: the format, the output phase, the
// reference, the ancillary data and the alarms.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "AppHelpers.h"
#include "QvtkListBoxEx.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SysInternal.h"
#include "qvif_format.h"
#include "qvif_system.h"
#include "table_entry.h"

namespace {

using namespace apphelp;
using namespace sys;

constexpr const auto& kFormatNames = qvif::kVideoFormatNames;
// In 3D mode only the HD formats are offered.
constexpr const char* k3DFormatNames[] = {kFormatNames[qvif::kFormat1080i5994], kFormatNames[qvif::kFormat1080i50],
                                          kFormatNames[qvif::kFormat1080psf24], kFormatNames[qvif::kFormat1080psf2398],
                                          kFormatNames[qvif::kFormat720p5994],  kFormatNames[qvif::kFormat720p50],
                                          ""};

using qvif::isSdFormat;

// Indexed by format. Each row covers one whole line of its format, centred on zero: -1100 to 1099
// makes 2200 steps, the total samples of a 2200-sample line, and -429 to 428 makes 858.
constexpr Range kHPhaseRanges[qvif::kVideoFormatCount] = {
    {-1100, 1099}, {-1320, 1319}, {-1375, 1374}, {-1375, 1374}, {-825, 824}, {-990, 989}, {-429, 428}, {-432, 431},
};
// In force from setUp until a report names a known format.
constexpr Range kHPhaseBeforeReport{-1320, 1319};
constexpr Range kVPhaseRange{-100, 100};

// Points to a pair of static arrays. The names end with an empty one; the values have no such
// mark, so both must list the same items in the same order.
struct ItemList {
    const char* const* items;
    const int* values;
};
constexpr const char* kSyncAll[] = {"BB", "BB Advanced", "Tri-level sync", "Internal", ""};
constexpr int kSyncAllValues[] = {kSyncBb, kSyncBbAdvanced, kSyncTriLevel, kSyncInternal};
constexpr const char* kSyncTriLevelOnly[] = {"Tri-level sync", ""};
constexpr int kSyncTriLevelValues[] = {kSyncTriLevel};
// Positions and values part here: "Internal" is at position 1 but stands for kSyncInternal, 3.
// This is why the lists carry values of their own.
constexpr const char* kSyncSd[] = {"BB", "Internal", ""};
constexpr int kSyncSdValues[] = {kSyncBb, kSyncInternal};
constexpr const char* kSetupBoth[] = {"0IRE", "7.5IRE", ""};
constexpr int kSetupBothValues[] = {kSetup0Ire, kSetup75Ire};
constexpr const char* kSetup0IreOnly[] = {"0IRE", ""};
constexpr int kSetup0IreValues[] = {kSetup0Ire};

// The format that takes tri-level sync only is tested first; the SD formats lose the two choices
// in the middle, and the rest get all four.
ItemList syncItems(int format) {
    if (format == kTriLevelFormat) return {kSyncTriLevelOnly, kSyncTriLevelValues};
    if (isSdFormat(format)) return {kSyncSd, kSyncSdValues};
    return {kSyncAll, kSyncAllValues};
}

// The 7.5 IRE set-up is offered for the 59.94 and 23.98 formats named here; any other format, an
// unknown one included, gets 0 IRE alone.
ItemList setupItems(int format) {
    using namespace qvif;
    const bool offers75 = format == kFormat1080i5994 || format == kFormat1080psf2398 || format == kFormat720p5994 ||
                          format == kFormat480i5994;
    return offers75 ? ItemList{kSetupBoth, kSetupBothValues} : ItemList{kSetup0IreOnly, kSetup0IreValues};
}

// Rebuilds a list and makes the item of `factory` its initial one.
void rebuild(QvtkListBoxEx& list, ItemList items, int factory) {
    // The order matters: the value can be looked up only in the new items, and the initial setting
    // is a position, which is known once the item is selected. In the SD sync list, value 3
    // becomes position 1.
    list.setItems(items.items, items.values);
    list.selectValue(factory);
    list.setInitialValue(list.intValue());
}

class MenuFormat : public QvtkSubmenu {
public:
    MenuFormat() : QvtkSubmenu("Format") {
        set(&format, &hiResolution, &squeeze);
        format.setConfirm(true);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    void sendWith3DOff(int fieldBit, uint8_t QvifSystem::* field, uint8_t value) const;

    QvtkListBoxEx format{"Format", kFormatNames};
    QvtkCheckBox hiResolution{"Hi Resolution"};
    QvtkCheckBox squeeze{"16:9 Squeeze"};
};

void MenuFormat::setUp() {
    const QvifSystem factory = factorySettings();
    // Without values the position itself is the format number, as valueChanged sends it. A list of
    // names must therefore follow the format numbers from 0 up.
    format.setItems(kFormatNames, nullptr);
    format.setInitialValue(factory.format);
    hiResolution.setInitialValue(factory.hiResolution);
    squeeze.setInitialValue(factory.squeeze);
}

// A format or picture setting always leaves 3D mode.
void MenuFormat::sendWith3DOff(int fieldBit, uint8_t QvifSystem::* field, uint8_t value) const {
    // Both fields go in one request, so the new setting and the end of 3D mode arrive together.
    // For the format the mask holds bits 0 and 3.
    QvifSystem r;
    r.mask = bit(fieldBit) | bit(kMode3DBit);
    r.*field = value;
    r.mode3D = 0;
    send(r);
}

void MenuFormat::valueChanged(int pos) {
    switch (pos) {
        case 0: {
            const uint8_t chosenFormat = chosen(format);
            sendWith3DOff(kFormatBit, &QvifSystem::format, chosenFormat);
            // The corrections go out after the format itself. What they start from is the format
            // of the last report, which SystemPage::update keeps; sending a request does not
            // change it.
            return applyFormatChange(run().oldFormat, chosenFormat);
        }
        case 1: return sendWith3DOff(kHiResolutionBit, &QvifSystem::hiResolution, stateOf(hiResolution));
        case 2: return sendWith3DOff(kSqueezeBit, &QvifSystem::squeeze, stateOf(squeeze));
        default: return askSystem();
    }
}

void MenuFormat::show(const QvifSystem& record) {
    // The list depends on the 3D mode of each report, so it is set again every time, and with it
    // the factory format as the initial item. The reported format is selected last, so that it is
    // the one left showing.
    format.setItems(record.mode3D == 1 ? k3DFormatNames : kFormatNames, nullptr);
    format.setInitialValue(factorySettings().format);
    format.selectValue(record.format);
    hiResolution.setValue(record.hiResolution);
    squeeze.setValue(record.squeeze);
    format.setEnabled(true);
    // Hi Resolution and Squeeze can be changed only while the reported format is an SD one.
    hiResolution.setEnabled(isSdFormat(record.format));
    squeeze.setEnabled(isSdFormat(record.format));
}

constexpr const char* kPhaseSystems[] = {"0H", "1H", ""};

class MenuOutputPhase : public QvtkSubmenu {
public:
    MenuOutputPhase() : QvtkSubmenu("Output\n  Phase") {
        set(&system, &hPhase, &vPhase);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    QvtkListBoxEx system{"System", kPhaseSystems};
    QvtkNumberField hPhase{"H-Phase", kHPhaseBeforeReport.min, kHPhaseBeforeReport.max, 0, 1};
    QvtkNumberField vPhase{"V-Phase", kVPhaseRange.min, kVPhaseRange.max, 0, 1};
};

void MenuOutputPhase::setUp() {
    const QvifSystem factory = factorySettings();
    // The range is put back before the values. RunState::hPhaseFormat has to be -1 again as well,
    // as startOver sees to, or a report of the same format as before would leave this range in
    // place.
    hPhase.setRange(kHPhaseBeforeReport.min, kHPhaseBeforeReport.max, 0);
    system.setInitialValue(factory.phaseSystem);
    hPhase.setInitialValue(factory.hPhase);
    vPhase.setInitialValue(factory.vPhase);
}

// Each position sends one field under its own mask bit, so changing one phase leaves the other out
// of the request.
void MenuOutputPhase::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifSystem::mask, kPhaseSystemBit, &QvifSystem::phaseSystem, chosen(system));
        case 1: return sendField(&QvifSystem::mask, kHPhaseBit, &QvifSystem::hPhase, valueOf(hPhase));
        case 2: return sendField(&QvifSystem::mask, kVPhaseBit, &QvifSystem::vPhase, valueOf(vPhase));
        default: return askSystem();
    }
}

void MenuOutputPhase::show(const QvifSystem& record) {
    // The range is touched only when the format differs from that of the last report; the starting
    // value of -1 matches no format, so the first report always gets here.
    if (record.format != run().hPhaseFormat) {
        run().hPhaseFormat = record.format;
        // A format the switcher does not know keeps the range it has.
        if (qvif::isKnownFormat(record.format)) {
            const Range r = qvtable::entry(kHPhaseRanges, record.format);
            hPhase.setRange(r.min, r.max, 0);
        }
    }
    system.selectValue(record.phaseSystem);
    // Comes after the range: going from -429..428 to -1100..1099, a reported phase of 1000 fits
    // only the new one.
    hPhase.setValue(record.hPhase);
    vPhase.setValue(record.vPhase);
}

class MenuReference : public QvtkSubmenu {
public:
    MenuReference() : QvtkSubmenu("Reference") {
        set(&sync, &bbSetup, &genLock);
        sync.setConfirm(true);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    void build(int format);

    // Both lists start without items, as what they offer depends on the format; setUp fills them
    // from the constructor.
    QvtkListBoxEx sync{"Sync", kNoItems};
    QvtkListBoxEx bbSetup{"BB Setup", kNoItems};
    QvtkLabel genLock{"Gen Lock"};
};

// Leaves both lists on their factory items, so whoever builds them for a report must select the
// reported values afterwards.
void MenuReference::build(int format) {
    const QvifSystem factory = factorySettings();
    rebuild(sync, syncItems(format), factory.sync);
    rebuild(bbSetup, setupItems(format), factory.bbSetup);
}

void MenuReference::setUp() {
    const QvifSystem factory = factorySettings();
    // Built for the factory format without noting it in listsFormat. That stays at -1 after a
    // restart, so the first report builds the lists again for its own format.
    build(factory.format);
    genLock.setValue(factory.genlock ? "Locked" : "UnLock");
}

void MenuReference::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifSystem::mask, kSyncBit, &QvifSystem::sync, chosen(sync));
        case 1: return sendField(&QvifSystem::mask, kBbSetupBit, &QvifSystem::bbSetup, chosen(bbSetup));
        default: return askSystem();
    }
}

void MenuReference::show(const QvifSystem& record) {
    // Reports come often and the format seldom changes, so the lists are rebuilt only when it
    // does.
    if (record.format != run().listsFormat) {
        run().listsFormat = record.format;
        build(record.format);
    }
    sync.selectValue(record.sync);
    bbSetup.selectValue(record.bbSetup);
    genLock.setValue(record.genlock != 0 ? "Locked" : "UnLock");
    sync.setEnabled(true);
    // The set-up can be changed only while the reported sync is Internal. The item is still
    // selected, so the current set-up stays readable.
    bbSetup.setEnabled(record.sync == kSyncInternal);
}

constexpr const char* kMvOutputs[] = {"PGM", "PVW", "Off", ""};
// Off is last in the list but has the value 0, so position 2 sends 0 and position 0 sends 1.
constexpr int kMvOutputValues[] = {1, 2, 0};

class MenuAncillary : public QvtkSubmenu {
public:
    MenuAncillary() : QvtkSubmenu("Ancillary") {
        set(&aux, &pgm, &pvw, &mv);
        // There is no setUp here: the same show fills the widgets with factory values as their
        // initial ones, and setUpVideoSettings calls it in the same way.
        show(factorySettings(), Fill::Initial);
    }
    void valueChanged(int pos) override;
    void show(const QvifSystem& record, Fill fill);

private:
    void sendAncillary(int index, uint8_t value) const;

    QvtkCheckBox aux{"AUX"};
    QvtkCheckBox pgm{"PGM"};
    QvtkCheckBox pvw{"PVW"};
    QvtkListBoxEx mv{"MV", kMvOutputs, kMvOutputValues};
};

// Each ancillary byte has a bit of its own, from bit 10 on.
void MenuAncillary::sendAncillary(int index, uint8_t value) const {
    QvifSystem r;
    // One index picks both the byte and its bit, so the kAncillary constants must follow the order
    // of kAuxBit to kMvBit: index 3 gives bit 13, the MV one.
    r.mask = bit(kAuxBit + index);
    r.ancillary[index] = value;
    send(r);
}

void MenuAncillary::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendAncillary(QvifSystem::kAncillaryAux, stateOf(aux));
        case 1: return sendAncillary(QvifSystem::kAncillaryPgm, stateOf(pgm));
        case 2: return sendAncillary(QvifSystem::kAncillaryPvw, stateOf(pvw));
        case 3: return sendAncillary(QvifSystem::kAncillaryMv, chosen(mv));
        default: return askSystem();
    }
}

// With Fill::Initial the values also become the widgets' initial ones, with Fill::Report they are
// only shown. For the MV list this takes a second step, because its initial setting is a position:
// Off, value 0, is position 2.
void MenuAncillary::show(const QvifSystem& record, Fill fill) {
    put(aux, record.ancillary[QvifSystem::kAncillaryAux], fill);
    put(pgm, record.ancillary[QvifSystem::kAncillaryPgm], fill);
    put(pvw, record.ancillary[QvifSystem::kAncillaryPvw], fill);
    mv.selectValue(record.ancillary[QvifSystem::kAncillaryMv]);
    if (fill == Fill::Initial) mv.setInitialValue(mv.intValue());
}

class MenuAlarm : public QvtkSubmenu {
public:
    MenuAlarm() : QvtkSubmenu("Alarm") {
        set(&power, &fan, &temperature);
        show(factorySettings());
    }
    // Alarms are the engine's to report; nothing here is sent.
    void valueChanged(int) override {}
    void show(const QvifSystem& record);

private:
    QvtkLabel power{"Power"};
    QvtkLabel fan{"Fan"};
    QvtkLabel temperature{"Temperature"};
};

void MenuAlarm::show(const QvifSystem& record) {
    // In the order of the record's alarm bytes: power, fan, temperature. Any value but 0 counts as
    // an alarm.
    QvtkLabel* labels[] = {&power, &fan, &temperature};
    for (size_t i = 0; i < std::size(labels); ++i) labels[i]->setValue(record.alarm[i] != 0 ? "Alarm" : "No Alarm");
}

struct VideoSettings {
    MenuFormat format;
    MenuOutputPhase outputPhase;
    MenuReference reference;
    MenuAncillary ancillary;
    MenuAlarm alarm;
};

// The first call constructs all five menus, and their constructors already fill them from the
// factory settings.
VideoSettings& menus() { return partMenus<VideoSettings>(); }

}  // namespace

void sys::addVideoSettings(QvtkPage& page) {
    VideoSettings& m = menus();
    addMenus(page, m.format, m.outputPhase, m.reference, m.ancillary, m.alarm);
}

// Puts the widgets back to their factory state when the app starts over. The formats remembered in
// RunState are not touched here, so it has to be reset first.
void sys::setUpVideoSettings() {
    VideoSettings& m = menus();
    m.format.setUp();
    m.outputPhase.setUp();
    m.reference.setUp();
    m.ancillary.show(factorySettings(), Fill::Initial);
    m.alarm.show(factorySettings());
}

// Runs for every system report, also those the menus ask for themselves, so a value the engine did
// not take is replaced by the one it reports.
void sys::showVideoSettings(const QvifSystem& record) {
    VideoSettings& m = menus();
    m.format.show(record);
    m.outputPhase.show(record);
    m.reference.show(record);
    m.ancillary.show(record, Fill::Report);
    m.alarm.show(record);
}
