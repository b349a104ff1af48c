// The system app: the system page ("SYS") with video format, output phase,
// reference, ancillary data, alarms, initialisation, network, clock and
// versions, and the page shown in its place while the configuration locks
// the system menu ("SYS LOCKED").
//
// Every setting is a field of QvifSystem. The widgets follow the engine's
// reports; the date and time fields follow them only until the operator
// starts an entry, so that the running clock does not overwrite it.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "AppConnection.h"
#include "AppHelpers.h"
#include "AppRegister.h"
#include "HardwareAddress.h"
#include "QvifConnection.h"
#include "QvtkDialog.h"
#include "QvtkListBoxEx.h"
#include "QvtkOwnerDraw.h"
#include "QvtkPage.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"
#include "SharedRecords.h"
#include "VersionReport.h"
#include "fs_availability.h"
#include "function_list.h"
#include "qvif_bkgd.h"
#include "qvif_config.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_input_video.h"
#include "qvif_key.h"
#include "qvif_system.h"
#include "qvif_time.h"
#include "qvif_xpt_assign.h"
#include "table_entry.h"

class SYS : public AppRegister {
public:
    int init(int argc, char** argv) override;
    static void onSystem(const QvifSystem& record);
    static void onConfig(const QvifConfig& record);
    static void onEvent(const QvifEvent& event);
    static void onTimer(const QvifTimerEvent& event);
    static void onDialogClosed(int answer);
    static void setLocked(int locked);
};

namespace {

using namespace apphelp;

constexpr int kVersionEntry = 14;
constexpr int kSystemMenuId = 21;
constexpr int kLockPage = 0;
constexpr int kSystemPage = 1;
// Error codes without a text of their own are shown with this number.
constexpr int kAppNumber = 21;
constexpr int kTimerPeriodMs = 1000;
constexpr int16_t kInitialTimeoutSeconds = 300;
constexpr int16_t kTimeOutCode = -1050;
constexpr const char* kNetworkInterface = "eth0";

// QvifSystem main mask bits.
enum : int {
    kFormatBit = 0, kHiResolutionBit, kSqueezeBit, kMode3DBit, kPhaseSystemBit, kHPhaseBit, kVPhaseBit,
    kSyncBit, kBbSetupBit
};
enum : int { kAuxBit = 10, kPgmBit = 11, kPvwBit = 12, kMvBit = 13 };
enum : int { kFaderInitialBit = 19, kIpAddressBit = 20, kSubnetMaskBit = 21, kDefaultGatewayBit = 22 };
enum : int { kDateBit = 23, kTimeBit = 24 };
// QvifBkgd block A: the trim, and its Off.
constexpr int kBkgdTrimBit = 4;
constexpr uint8_t kTrimOff = 0;
// QvifInputVideo main block: the channel and the frame-synchroniser mode.
constexpr int kInputChannelBit = 0;
constexpr int kInputFsModeBit = 3;

enum Sync : uint8_t { kSyncBb = 0, kSyncBbAdvanced = 1, kSyncTriLevel = 2, kSyncInternal = 3 };
enum Setup : uint8_t { kSetup0Ire = 0, kSetup75Ire = 1 };
constexpr int kTriLevelFormat = 2;  // 1080/24psf: tri-level sync only

// The system initialisation dialog: idle, one of the three questions, the
// wait for the engine's result, or the fader's completion notice.
enum InitialState : int16_t {
    kIdle = 0,
    kAskWithPlugins = QvifSystem::kInitialiseWithPlugins,
    kAskWithoutPlugins = QvifSystem::kInitialiseWithoutPlugins,
    kWaiting = 3,
    kAskFader = -1,
    kFaderDone = -2,
};

enum NetworkAddress : int { kIpAddress, kSubnetMask, kDefaultGateway, kNetworkAddresses };
enum Clock : int { kDate, kTime, kClocks };

constexpr uint8_t kFactoryAddresses[kNetworkAddresses][4] = {{192, 168, 0, 8}, {255, 255, 255, 0}, {192, 168, 0, 1}};

struct KeptClock {
    int16_t values[3];
    bool captured;  // set: the fields show the kept values, not the reports
};

// Everything the app remembers between callbacks; init starts it afresh.
struct RunState {
    int sysMenuLocked = 1;
    int16_t initialMode = 0;
    int16_t initialState = kIdle;
    int16_t initialWait = 0;  // seconds left for the initialisation result
    int oldFormat = 0;        // of the last report: what a format change starts from
    int hPhaseFormat = -1;    // the H-Phase range was last set for it
    int listsFormat = -1;     // the Sync and BB Setup lists were last built for it
    uint8_t addresses[kNetworkAddresses][4] = {{192, 168, 0, 8}, {255, 255, 255, 0}, {192, 168, 0, 1}};
    KeptClock clocks[kClocks] = {{{2011, 1, 1}, false}, {{0, 0, 0}, false}};
    int moduleType = 0;    // 0 software, 1 FPGA
    int versionEntry = 0;  // 0..23
    int slot = 0;          // 0 slot A, 1 slot B
};

RunState run;

QvifSystem factorySettings() {
    QvifSystem record;
    setSystemDefaults(record);
    return record;
}

// ---- messages ----

QvtkDialog messageDialog{"Message Dialog", 1};

// Every message but the initialisation questions and their follow-ups. A
// question can be answered only while it is on screen, so another message
// ends it; a running initialisation keeps waiting for its result.
void showMessage(const char* text, int style) {
    if (run.initialState != kWaiting) run.initialState = kIdle;
    messageDialog.show(text, style);
}

void ask(const char* question, InitialState asking) {
    messageDialog.show(question, QvtkDialog::kQuestion);
    run.initialState = asking;
}

struct ResultText {
    int16_t result;
    const char* text;  // followed by the code
};
constexpr ResultText kInitialResults[] = {
    {-1, "Please wait for previous process\nto complete.\n"},
    {-1000, "Plug-in Application Initializing Error\n"},
    {-1010, "Shot Memory Initializing Error\n"},
    {-1020, "Event Memory Initializing Error\n"},
    {-1030, "Still Image Initializing Error\n"},
    {-1040, "Clip Initializing Error\n"},
    {kTimeOutCode, "Time Out Error\n"},
};

struct ErrorText {
    char text[96];
};

ErrorText initialError(int16_t result) {
    ErrorText out{};
    for (const ResultText& r : kInitialResults)
        if (r.result == result) {
            std::snprintf(out.text, sizeof out.text, "%s(ErrNo=%06d)", r.text, int{result});
            return out;
        }
    std::snprintf(out.text, sizeof out.text, "Error Code(%06d:%02d)", int{result}, kAppNumber);
    return out;
}

// "%d.%02d.%02d" of major, minor and revision.
struct VersionText {
    char text[16];
};
VersionText versionText(const uint8_t (&version)[4]) {
    VersionText out{};
    std::snprintf(out.text, sizeof out.text, "%d.%02d.%02d", int{version[0]}, int{version[1]}, int{version[2]});
    return out;
}

struct AddressText {
    char text[16];
};
AddressText addressText(const uint8_t (&address)[4]) {
    AddressText out{};
    std::snprintf(out.text, sizeof out.text, "%d.%d.%d.%d", int{address[0]}, int{address[1]}, int{address[2]},
                  int{address[3]});
    return out;
}

// ---- video format ----

constexpr const char* kFormatNames[] = {"1080/59.94i", "1080/50i", "1080/24psf", "1080/23.98psf",
                                        "720/59.94p",  "720/50p",  "480/59.94i", "576/50i",
                                        ""};
// In 3D mode only the HD formats are offered.
constexpr const char* k3DFormatNames[] = {"1080/59.94i", "1080/50i", "1080/24psf", "1080/23.98psf",
                                          "720/59.94p",  "720/50p",  ""};

bool knownFormat(int format) { return format >= 0 && format < qvif::kVideoFormatCount; }
bool isSdFormat(int format) { return format == 6 || format == 7; }

struct Range {
    int min;
    int max;
};
constexpr Range kHPhaseRanges[qvif::kVideoFormatCount] = {
    {-1100, 1099}, {-1320, 1319}, {-1375, 1374}, {-1375, 1374}, {-825, 824}, {-990, 989}, {-429, 428}, {-432, 431},
};
constexpr Range kHPhaseBeforeReport{-1320, 1319};
constexpr Range kVPhaseRange{-100, 100};

struct ItemList {
    const char* const* items;
    const int* values;
};
constexpr const char* kSyncAll[] = {"BB", "BB Advanced", "Tri-level sync", "Internal", ""};
constexpr int kSyncAllValues[] = {kSyncBb, kSyncBbAdvanced, kSyncTriLevel, kSyncInternal};
constexpr const char* kSyncTriLevelOnly[] = {"Tri-level sync", ""};
constexpr int kSyncTriLevelValues[] = {kSyncTriLevel};
constexpr const char* kSyncSd[] = {"BB", "Internal", ""};
constexpr int kSyncSdValues[] = {kSyncBb, kSyncInternal};
constexpr const char* kSetupBoth[] = {"0IRE", "7.5IRE", ""};
constexpr int kSetupBothValues[] = {kSetup0Ire, kSetup75Ire};
constexpr const char* kSetup0IreOnly[] = {"0IRE", ""};
constexpr int kSetup0IreValues[] = {kSetup0Ire};

ItemList syncItems(int format) {
    if (format == kTriLevelFormat) return {kSyncTriLevelOnly, kSyncTriLevelValues};
    if (isSdFormat(format)) return {kSyncSd, kSyncSdValues};
    return {kSyncAll, kSyncAllValues};
}

ItemList setupItems(int format) {
    const bool offers75 = format == 0 || format == 3 || format == 4 || format == 6;
    return offers75 ? ItemList{kSetupBoth, kSetupBothValues} : ItemList{kSetup0IreOnly, kSetup0IreValues};
}

// A fresh system request: all masks 0 (a resend when nothing is added).
void askSystem() { askAgain<QvifSystem>(); }

// Rebuilds a list and makes the item of `factory` its initial one.
void rebuild(QvtkListBoxEx& list, ItemList items, int factory) {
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

void applyFormatChange(int oldFormat, int newFormat);

void MenuFormat::setUp() {
    const QvifSystem factory = factorySettings();
    format.setItems(kFormatNames, nullptr);
    format.setInitialValue(factory.format);
    hiResolution.setInitialValue(factory.hiResolution);
    squeeze.setInitialValue(factory.squeeze);
}

// A format or picture setting always leaves 3D mode.
void MenuFormat::sendWith3DOff(int fieldBit, uint8_t QvifSystem::* field, uint8_t value) const {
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
            return applyFormatChange(run.oldFormat, chosenFormat);
        }
        case 1: return sendWith3DOff(kHiResolutionBit, &QvifSystem::hiResolution, stateOf(hiResolution));
        case 2: return sendWith3DOff(kSqueezeBit, &QvifSystem::squeeze, stateOf(squeeze));
        default: return askSystem();
    }
}

void MenuFormat::show(const QvifSystem& record) {
    format.setItems(record.mode3D == 1 ? k3DFormatNames : kFormatNames, nullptr);
    format.setInitialValue(factorySettings().format);
    format.selectValue(record.format);
    hiResolution.setValue(record.hiResolution);
    squeeze.setValue(record.squeeze);
    format.setEnabled(true);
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
    hPhase.setRange(kHPhaseBeforeReport.min, kHPhaseBeforeReport.max, 0);
    system.setInitialValue(factory.phaseSystem);
    hPhase.setInitialValue(factory.hPhase);
    vPhase.setInitialValue(factory.vPhase);
}

void MenuOutputPhase::valueChanged(int pos) {
    switch (pos) {
        case 0: return sendField(&QvifSystem::mask, kPhaseSystemBit, &QvifSystem::phaseSystem, chosen(system));
        case 1: return sendField(&QvifSystem::mask, kHPhaseBit, &QvifSystem::hPhase, valueOf(hPhase));
        case 2: return sendField(&QvifSystem::mask, kVPhaseBit, &QvifSystem::vPhase, valueOf(vPhase));
        default: return askSystem();
    }
}

void MenuOutputPhase::show(const QvifSystem& record) {
    if (record.format != run.hPhaseFormat) {
        run.hPhaseFormat = record.format;
        // A format the switcher does not know keeps the range it has.
        if (knownFormat(record.format)) {
            const Range r = qvtable::entry(kHPhaseRanges, record.format);
            hPhase.setRange(r.min, r.max, 0);
        }
    }
    system.selectValue(record.phaseSystem);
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

    QvtkListBoxEx sync{"Sync", kNoItems};
    QvtkListBoxEx bbSetup{"BB Setup", kNoItems};
    QvtkLabel genLock{"Gen Lock"};
};

void MenuReference::build(int format) {
    const QvifSystem factory = factorySettings();
    rebuild(sync, syncItems(format), factory.sync);
    rebuild(bbSetup, setupItems(format), factory.bbSetup);
}

void MenuReference::setUp() {
    const QvifSystem factory = factorySettings();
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
    if (record.format != run.listsFormat) {
        run.listsFormat = record.format;
        build(record.format);
    }
    sync.selectValue(record.sync);
    bbSetup.selectValue(record.bbSetup);
    genLock.setValue(record.genlock != 0 ? "Locked" : "UnLock");
    sync.setEnabled(true);
    bbSetup.setEnabled(record.sync == kSyncInternal);
}

constexpr const char* kMvOutputs[] = {"PGM", "PVW", "Off", ""};
constexpr int kMvOutputValues[] = {1, 2, 0};

class MenuAncillary : public QvtkSubmenu {
public:
    MenuAncillary() : QvtkSubmenu("Ancillary") {
        set(&aux, &pgm, &pvw, &mv);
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
    QvtkLabel* labels[] = {&power, &fan, &temperature};
    for (size_t i = 0; i < std::size(labels); ++i) labels[i]->setValue(record.alarm[i] != 0 ? "Alarm" : "No Alarm");
}

// ---- initialisation ----

constexpr const char* kInitialModes[] = {"Mode A", "Mode B", ""};
constexpr int kModeB = 1;

class MenuInitial : public QvtkSubmenu {
public:
    MenuInitial() : QvtkSubmenu("Initial") {
        set(&mode, &fader);
        mode.setConfirm(true);
        setUp();
    }
    void setUp() { mode.setInitialValue(0); }
    void valueChanged(int pos) override;
    void show() { mode.setValue(run.initialMode); }

private:
    QvtkListBoxEx mode{"Initial", kInitialModes};
    QvtkPushButton fader{"Fader Initial"};
};

void MenuInitial::valueChanged(int pos) {
    if (pos == 0) {
        run.initialMode = chosen(mode);
        if (run.initialMode == kModeB)
            ask("Initialize System\nWithout Plug-in Application\nOK?", kAskWithoutPlugins);
        else
            ask("Initialize System\nInclude Plug-in Application\nOK?", kAskWithPlugins);
    } else if (pos == 1) {
        ask("Initialize Fader\nOK?", kAskFader);
    }
    askSystem();
}

void startInitialisation() {
    QvifSystem r;
    r.initCommand.mask = CommandBlock::kCommand;
    r.initCommand.command = static_cast<uint16_t>(run.initialState);
    send(r);
    run.initialWait = kInitialTimeoutSeconds;
    run.initialState = kWaiting;
    messageDialog.show("Initializing System\nDo not turn off until complete.", QvtkDialog::kProgress);
}

void initialiseFader() {
    sendField(&QvifSystem::mask, kFaderInitialBit, &QvifSystem::faderInitial, uint8_t{1});
    messageDialog.close();
    messageDialog.show("Fader Initialization Complete", QvtkDialog::kNotice);
    run.initialState = kFaderDone;
}

// While the initialisation runs, a report with its result ends the wait; a
// positive result means the engine is still at it.
void checkInitialResult(const QvifSystem& record) {
    if (run.initialState != kWaiting || !(record.initCommand.mask & CommandBlock::kResult)) return;
    const int16_t result = record.initCommand.result;
    if (result > 0) return;
    messageDialog.close();
    if (result == 0)
        messageDialog.show("Completed\nQV-730 reboots in a few seconds.", QvtkDialog::kFinal);
    else
        messageDialog.show(initialError(result).text, QvtkDialog::kError);
    run.initialState = kIdle;
    run.initialWait = 0;
}

// ---- format change corrections ----

// The groups a format belongs to, by the setting each grouping decides; -1
// for a format the switcher does not know.
struct FormatGroups {
    int8_t picture;  // HD or SD: the background trim
    int8_t family;   // the inputs' frame synchronisers
    int8_t rate;     // output phase
    int8_t sync;     // reference
    int8_t setup;    // black-burst set-up
};
constexpr FormatGroups kFormatGroups[qvif::kVideoFormatCount] = {
    {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 1, 2, 1, 2}, {0, 1, 2, 2, 2},
    {0, 2, 3, 0, 0}, {0, 2, 4, 0, 1}, {1, 3, 5, 3, 0}, {1, 3, 6, 3, 1},
};
constexpr FormatGroups kNoGroups{-1, -1, -1, -1, -1};

FormatGroups groupsOf(int format) { return knownFormat(format) ? qvtable::entry(kFormatGroups, format) : kNoGroups; }

void correctFrameSynchronisers(int newFormat) {
    for (int channel = 0; channel < QvifInputVideo::kChannelCount; ++channel) {
        const int kind = videoInputPageKind(channel, systemRecord());
        if (kind == kNoInputPage) continue;
        QvifInputVideo r;
        r.mask = bit(kInputChannelBit) | bit(kInputFsModeBit);
        r.channel = static_cast<uint8_t>(channel);
        r.fsMode = static_cast<uint8_t>(defaultFsMode(kind, systemRecord().mode3D, newFormat));
        send(r);
    }
}

// After the format request: what the new format no longer allows goes back
// to a setting it does, background first, then the inputs, then one system
// request with the output phase, sync and set-up together.
void applyFormatChange(int oldFormat, int newFormat) {
    const FormatGroups was = groupsOf(oldFormat);
    const FormatGroups is = groupsOf(newFormat);
    if (was.picture != is.picture) sendField(&QvifBkgd::maskA, kBkgdTrimBit, &QvifBkgd::trim, kTrimOff);
    if (was.family != is.family) correctFrameSynchronisers(newFormat);

    const QvifSystem factory = factorySettings();
    QvifSystem r;
    if (was.rate != is.rate) {
        r.mask |= bit(kHPhaseBit) | bit(kVPhaseBit);
        r.hPhase = factory.hPhase;
        r.vPhase = factory.vPhase;
    }
    if (was.sync != is.sync) {
        r.mask |= bit(kSyncBit);
        r.sync = newFormat == kTriLevelFormat ? uint8_t{kSyncTriLevel} : factory.sync;
    }
    if (was.setup != is.setup) {
        r.mask |= bit(kBbSetupBit);
        const bool noSetup = newFormat == 1 || newFormat == 5 || newFormat == 7;
        r.bbSetup = noSetup ? uint8_t{kSetup0Ire} : factory.bbSetup;
    }
    if (r.mask != 0) send(r);
}

// ---- network ----

// a.b.c.d, each part a decimal number 0..255. Whatever follows the fourth
// part is not looked at.
std::optional<std::array<uint8_t, 4>> parseAddress(const char* text) {
    if (!text) return std::nullopt;
    constexpr size_t kLongestEntry = 32;
    char copy[kLongestEntry + 1] = {};
    std::strncpy(copy, text, kLongestEntry);
    std::array<uint8_t, 4> address{};
    char* part = copy;
    for (size_t i = 0; i < address.size(); ++i) {
        if (!part) return std::nullopt;
        char* dot = std::strchr(part, '.');
        if (dot) *dot = '\0';
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(part, &end, 10);
        // Read as unsigned, a negative number is above 255 as well.
        if (errno != 0 || end == part || *end != '\0' || static_cast<unsigned long>(value) > 255) return std::nullopt;
        address[i] = static_cast<uint8_t>(value);
        part = dot ? dot + 1 : nullptr;
    }
    return address;
}

bool isLoopback(const std::array<uint8_t, 4>& a) { return a == std::array<uint8_t, 4>{127, 0, 0, 1}; }

bool hostAddressAcceptable(const std::array<uint8_t, 4>& a) {
    return a[3] >= 1 && a[3] <= 254 && a[0] >= 1 && a[0] <= 223 && !isLoopback(a);
}

bool maskAcceptable(const std::array<uint8_t, 4>& a) {
    return a != std::array<uint8_t, 4>{0, 0, 0, 0} && !isLoopback(a);
}

struct NetworkSetting {
    const char* caption;
    const char* field;
    int fieldBit;
    uint8_t (QvifSystem::*address)[4];
    bool (*acceptable)(const std::array<uint8_t, 4>&);
    const char* refusal;
};
constexpr NetworkSetting kNetworkSettings[kNetworkAddresses] = {
    {"Network1", "IP Address", kIpAddressBit, &QvifSystem::ipAddress, hostAddressAcceptable,
     "IP Setting Error\nIP Address"},
    {"Network2", "Subnet Mask", kSubnetMaskBit, &QvifSystem::subnetMask, maskAcceptable,
     "IP Setting Error\nSubnet Mask"},
    {"Network3", "Default Gateway", kDefaultGatewayBit, &QvifSystem::defaultGateway, hostAddressAcceptable,
     "IP Setting Error\nDefult Gateway"},
};

constexpr int kAddressMinLength = 7;
constexpr int kAddressMaxLength = 15;

class NetworkMenu : public QvtkSubmenu {
public:
    explicit NetworkMenu(NetworkAddress which)
        : QvtkSubmenu(kNetworkSettings[which].caption),
          index(which),
          entry(kNetworkSettings[which].field, kAddressMinLength, kAddressMaxLength) {
        entry.setSize(2);
        set(&entry);
        setUp();
    }
    void setUp() { entry.setInitialValue(addressText(kFactoryAddresses[index]).text); }
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    NetworkAddress index;
    QvtkStringField entry;
};

void NetworkMenu::valueChanged(int pos) {
    if (pos != 0) return askSystem();
    const NetworkSetting& setting = kNetworkSettings[index];
    const auto address = parseAddress(entry.stringValue());
    if (!address || !setting.acceptable(*address)) {
        entry.setValue(addressText(run.addresses[index]).text);
        return showMessage(setting.refusal, QvtkDialog::kError);
    }
    QvifSystem r;
    r.mask = bit(setting.fieldBit);
    std::copy(address->begin(), address->end(), r.*setting.address);
    send(r);
}

void NetworkMenu::show(const QvifSystem& record) {
    const uint8_t(&reported)[4] = record.*kNetworkSettings[index].address;
    std::copy(std::begin(reported), std::end(reported), run.addresses[index]);
    entry.setValue(addressText(reported).text);
}

class MenuNetwork1 : public NetworkMenu {
public:
    MenuNetwork1() : NetworkMenu(kIpAddress) {}
};
class MenuNetwork2 : public NetworkMenu {
public:
    MenuNetwork2() : NetworkMenu(kSubnetMask) {}
};
class MenuNetwork3 : public NetworkMenu {
public:
    MenuNetwork3() : NetworkMenu(kDefaultGateway) {}
};

class MenuNetwork4 : public QvtkSubmenu {
public:
    MenuNetwork4() : QvtkSubmenu("Network4") {
        mac.setSize(QvtkSubmenu::kPositions);
        set(&mac);
    }
    // Asked once, when the app starts: the board keeps its address.
    void setUp();
    void valueChanged(int) override {}

private:
    QvtkLabel mac{"MAC Address"};
};

void MenuNetwork4::setUp() {
    const auto address = hwaddr::query(kNetworkInterface);
    if (!address) return mac.setValue("");
    const hwaddr::HardwareAddress& a = *address;
    char text[sizeof "00-00-00-00-00-00"];
    std::snprintf(text, sizeof text, "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", unsigned{a[0]}, unsigned{a[1]}, unsigned{a[2]},
                  unsigned{a[3]}, unsigned{a[4]}, unsigned{a[5]});
    mac.setValue(text);
}

// ---- clock ----

struct ClockSetting {
    const char* caption;
    const char* fields[3];
    Range ranges[3];
    uint16_t (QvifSystem::*value)[3];
    int fieldBit;
    bool (*acceptable)(const int16_t (&values)[3]);
    const char* refusal;
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    if (month == 2) return isLeapYear(year) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    return 31;
}

bool dateExists(const int16_t (&date)[3]) { return date[2] <= daysInMonth(date[0], date[1]); }

constexpr ClockSetting kClockSettings[kClocks] = {
    {"Date", {"Year", "Month", "Day"}, {{2011, 2035}, {1, 12}, {1, 31}}, &QvifSystem::date, kDateBit, dateExists,
     "Invalid Date"},
    {"Time", {"Hour", "Minute", "Second"}, {{0, 23}, {0, 59}, {0, 59}}, &QvifSystem::time, kTimeBit, nullptr, nullptr},
};

class ClockMenu : public QvtkSubmenu {
public:
    static constexpr int kSet = 3;

    explicit ClockMenu(Clock which)
        : QvtkSubmenu(kClockSettings[which].caption),
          index(which),
          fields{field(0), field(1), field(2)} {
        set(&fields[0], &fields[1], &fields[2], &setButton);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    QvtkNumberField field(int pos) const {
        const Range r = kClockSettings[index].ranges[pos];
        return QvtkNumberField(kClockSettings[index].fields[pos], r.min, r.max, 0, 1);
    }
    KeptClock& kept() const { return run.clocks[index]; }

    Clock index;
    QvtkNumberField fields[3];
    QvtkPushButton setButton{"Set"};
};

void ClockMenu::setUp() {
    for (int pos = 0; pos < 3; ++pos) fields[pos].setInitialValue(kept().values[pos]);
}

void ClockMenu::valueChanged(int pos) {
    const ClockSetting& setting = kClockSettings[index];
    if (pos >= 0 && pos < kSet) {
        // The operator's entry is kept from now on, whatever the clock says.
        kept().values[pos] = valueOf(fields[pos]);
        kept().captured = true;
        fields[pos].setValue(kept().values[pos]);
        return askSystem();
    }
    if (pos != kSet) return askSystem();
    if (setting.acceptable && !setting.acceptable(kept().values)) return showMessage(setting.refusal, QvtkDialog::kError);
    QvifSystem r;
    r.mask = bit(setting.fieldBit);
    for (int i = 0; i < 3; ++i) (r.*setting.value)[i] = static_cast<uint16_t>(kept().values[i]);
    send(r);
}

void ClockMenu::show(const QvifSystem& record) {
    if (!kept().captured) {
        for (int i = 0; i < 3; ++i) kept().values[i] = static_cast<int16_t>((record.*kClockSettings[index].value)[i]);
        kept().captured = true;
    }
    for (int pos = 0; pos < 3; ++pos) fields[pos].setValue(kept().values[pos]);
}

class MenuDate : public ClockMenu {
public:
    MenuDate() : ClockMenu(kDate) {}
};
class MenuTime : public ClockMenu {
public:
    MenuTime() : ClockMenu(kTime) {}
};

// ---- versions ----

constexpr const char* kModuleTypes[] = {"Soft", "FPGA", ""};
constexpr int kFpga = 1;
// The version entries of the software components and of the FPGAs; their
// names are componentNames from entry 0 and from entry 19.
constexpr int kSoftwareEntries[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr int kFpgaEntries[] = {18, 19, 20, 21, 22, 23};
constexpr size_t kFpgaNames = 19;
static_assert(componentNames[std::size(kSoftwareEntries)][0] == '\0');
static_assert(componentNames[kFpgaNames + std::size(kFpgaEntries)][0] == '\0');

class MenuMainVersion : public QvtkSubmenu {
public:
    MenuMainVersion() : QvtkSubmenu("Main\nVersion") {
        set(&systemVersion, &moduleType, &select, &version);
        setUp();
    }
    void setUp();
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    void offer(int type);

    QvtkLabel systemVersion{"System Version"};
    QvtkListBoxEx moduleType{"Module Type", kModuleTypes};
    QvtkListBoxEx select{"Select", componentNames, kSoftwareEntries};
    QvtkLabel version{"Version"};
};

void MenuMainVersion::offer(int type) {
    if (type == kFpga)
        select.setItems(componentNames + kFpgaNames, kFpgaEntries);
    else
        select.setItems(componentNames, kSoftwareEntries);
}

void MenuMainVersion::setUp() {
    offer(run.moduleType);
    moduleType.setInitialValue(run.moduleType);
    select.setInitialValue(0);
}

void MenuMainVersion::valueChanged(int pos) {
    if (pos == 1) {
        const int type = chosen(moduleType);
        if (type != run.moduleType) {
            offer(type);
            run.versionEntry = type == kFpga ? kFpgaEntries[0] : kSoftwareEntries[0];
            run.moduleType = type;
        }
    } else if (pos == 2) {
        run.versionEntry = select.selectedValue();
    }
    askSystem();
}

void MenuMainVersion::show(const QvifSystem& record) {
    moduleType.setValue(run.moduleType);
    select.selectValue(run.versionEntry);
    systemVersion.setValue(versionText(record.systemVersion).text);
    const bool inTable = run.versionEntry >= 0 && size_t(run.versionEntry) < QvifSystem::kVersionEntries;
    version.setValue(versionText(record.versions[inTable ? run.versionEntry : 0]).text);
}

constexpr const char* kSlots[] = {"SLOT A", "SLOT B", ""};
constexpr const char* kBoardNames[] = {"None",    "SDI-IN",  "Ana-IN",  "DVI-IN",  "DVID-IN",
                                       "SDI-OUT", "Ana-OUT", "D/A-OUT", "Csit-IN", "SDI-OUT"};
constexpr uint8_t kAnalogOutBoard = 6;

const char* boardName(uint8_t type) { return type < std::size(kBoardNames) ? qvtable::entry(kBoardNames, type) : kBoardNames[0]; }

class MenuOptionVersion : public QvtkSubmenu {
public:
    MenuOptionVersion() : QvtkSubmenu("Option\n  Version") {
        set(&slot, &board, &version);
        setUp();
    }
    void setUp() { slot.setInitialValue(run.slot); }
    void valueChanged(int pos) override;
    void show(const QvifSystem& record);

private:
    QvtkListBoxEx slot{"Select", kSlots};
    QvtkLabel board{"Board"};
    QvtkLabel version{"Version"};
};

void MenuOptionVersion::valueChanged(int pos) {
    if (pos == 0) run.slot = chosen(slot);
    askSystem();
}

void MenuOptionVersion::show(const QvifSystem& record) {
    const int shown = run.slot == 1 ? 1 : 0;
    slot.setValue(shown);
    const uint8_t type = record.slotBoardType[shown];
    board.setValue(boardName(type));
    // The analogue output board reports no version.
    version.setValue(type == kAnalogOutBoard ? "---" : versionText(record.slotVersion[shown]).text);
}

// ---- the pages ----

struct SystemPage {
    SystemPage();
    // The page as it is before the first report.
    void setUp();
    void update(const QvifSystem& record);

    QvtkPage page{"System"};
    MenuFormat format;
    MenuOutputPhase outputPhase;
    MenuReference reference;
    MenuAncillary ancillary;
    MenuAlarm alarm;
    MenuInitial initial;
    MenuNetwork1 network1;
    MenuNetwork2 network2;
    MenuNetwork3 network3;
    MenuNetwork4 network4;
    MenuDate date;
    MenuTime time;
    MenuMainVersion mainVersion;
    MenuOptionVersion optionVersion;
    VersionReport version;
};

SystemPage::SystemPage() {
    QvtkSubmenu* inOrder[] = {&format,   &outputPhase, &reference, &ancillary, &alarm, &initial,    &network1,
                              &network2, &network3,    &network4,  &date,      &time,  &mainVersion, &optionVersion};
    for (QvtkSubmenu* m : inOrder) page.add(*m);
}

void SystemPage::setUp() {
    format.setUp();
    outputPhase.setUp();
    reference.setUp();
    ancillary.show(factorySettings(), Fill::Initial);
    alarm.show(factorySettings());
    initial.setUp();
    network1.setUp();
    network2.setUp();
    network3.setUp();
    network4.setUp();
    date.setUp();
    time.setUp();
    mainVersion.setUp();
    optionVersion.setUp();
    mainVersion.show(factorySettings());
    optionVersion.show(factorySettings());
}

void SystemPage::update(const QvifSystem& record) {
    run.oldFormat = record.format;
    format.show(record);
    outputPhase.show(record);
    reference.show(record);
    ancillary.show(record, Fill::Report);
    alarm.show(record);
    initial.show();
    checkInitialResult(record);
    network1.show(record);
    network2.show(record);
    network3.show(record);
    date.show(record);
    time.show(record);
    mainVersion.show(record);
    optionVersion.show(record);
}

class MenuMessage : public QvtkSubmenu {
public:
    MenuMessage() : QvtkSubmenu("") {
        message.setSize(QvtkSubmenu::kPositions);
        set(&message);
    }
    void valueChanged(int) override {}

private:
    QvtkLabel message{"System menu is locked"};
};

struct LockPage {
    LockPage() { page.add(message); }

    QvtkPage page{"System"};
    MenuMessage message;
};

QvtkDefaultOwnerDraw statusDraw;
LockPage lockPage;
SystemPage systemPage;
SYS sys;

template <class Record>
void forward(const Record& record) {
    statusDraw.update(record);
}

// The app as it starts: no lock applied, no initialisation, nothing kept.
void startOver() {
    run = RunState{};
    messageDialog.close();
    systemPage.setUp();
}

}  // namespace

int SYS::init(int, char**) {
    if (!AppConnection::connect("SYS APP", "127.0.0.1")) return 1;
    startOver();
    if (run.sysMenuLocked != 0) {
        AppConnection::registerPage("SYS", kSystemMenuId, kSystemPage);
        run.sysMenuLocked = 0;
    }
    lockPage.page.set(statusDraw);
    systemPage.page.set(statusDraw);
    systemPage.version.send(kVersionEntry);
    AppConnection::setCallback<QvifKey>(&forward<QvifKey>);
    AppConnection::setCallback<QvifBkgd>(&forward<QvifBkgd>);
    AppConnection::setCallback<QvifTime>(&forward<QvifTime>);
    AppConnection::setCallback<QvifUserButtonFunctionList>(&forward<QvifUserButtonFunctionList>);
    AppConnection::setCallback<QvifBus>(&forward<QvifBus>);
    AppConnection::setCallback<QvifXptAssign>(&forward<QvifXptAssign>);
    AppConnection::setCallback<QvifSystem>(&SYS::onSystem);
    AppConnection::setCallback<QvifConfig>(&SYS::onConfig);
    AppConnection::setCallback<QvifEvent>(&SYS::onEvent);
    messageDialog.setCallback(&SYS::onDialogClosed);
    AppConnection::setCallback(&SYS::onTimer, kTimerPeriodMs);
    return 1;
}

void SYS::onSystem(const QvifSystem& record) {
    statusDraw.update(record);
    systemRecord() = record;
    systemPage.update(record);
}

void SYS::onConfig(const QvifConfig& record) {
    statusDraw.update(record);
    setLocked(record.systemMenuLock);
}

void SYS::setLocked(int locked) {
    if (locked == run.sysMenuLocked) return;
    if (locked != 0)
        AppConnection::registerPage("SYS LOCKED", kSystemMenuId, kLockPage);
    else
        AppConnection::registerPage("SYS", kSystemMenuId, kSystemPage);
    run.sysMenuLocked = locked;
}

// Opening the system page lets the date and time follow the clock again,
// from a report asked for now.
void SYS::onEvent(const QvifEvent& event) {
    if (event.pageId == kLockPage) return lockPage.page.dispatchEvent(event);
    if (event.pageId != kSystemPage) return;
    systemPage.page.dispatchEvent(event);
    if (event.kind != QvifEvent::kPageOpened) return;
    for (KeptClock& clock : run.clocks) clock.captured = false;
    askSystem();
    flush();
}

void SYS::onTimer(const QvifTimerEvent&) {
    if (run.initialWait == 0) return;
    if (--run.initialWait == 0) showMessage(initialError(kTimeOutCode).text, QvtkDialog::kError);
}

void SYS::onDialogClosed(int answer) {
    switch (run.initialState) {
        case kAskWithPlugins:
        case kAskWithoutPlugins:
            if (answer == QvtkDialog::kOk) return startInitialisation();
            break;
        case kAskFader:
            if (answer == QvtkDialog::kOk) return initialiseFader();
            break;
        case kFaderDone:
            break;
        default:
            return;
    }
    const bool faderDone = run.initialState == kFaderDone;
    run.initialState = kIdle;
    if (answer == QvtkDialog::kCancel || faderDone) messageDialog.close();
}
