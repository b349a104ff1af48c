// The switcher-wide settings record: video format, output phase, reference,
// ancillary data, alarms, network, clock, option boards, software versions
// and the system initialisation command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

struct QvifSystem {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::System);
    static constexpr size_t kVersionEntries = 24;
    static constexpr size_t kSlots = 2;
    enum Ancillary : uint8_t { kAncillaryAux = 0, kAncillaryPgm = 1, kAncillaryPvw = 2, kAncillaryMv = 3 };
    enum InitCommand : uint16_t { kInitialiseWithPlugins = 1, kInitialiseWithoutPlugins = 2 };

    uint32_t mask = 0;
    uint8_t format = 0;
    uint8_t hiResolution = 0;
    uint8_t squeeze = 0;
    uint8_t mode3D = 0;
    uint8_t phaseSystem = 0;
    uint8_t pad0 = 0;
    int16_t hPhase = 0;
    int16_t vPhase = 0;
    uint8_t sync = 0;
    uint8_t bbSetup = 0;
    uint8_t genlock = 0;
    uint8_t ancillary[4] = {};
    uint8_t alarm[3] = {};     // power, fan, temperature
    uint8_t reserved[2] = {};  // never sent, set or read by the system
    uint8_t faderInitial = 0;
    uint8_t ipAddress[4] = {};
    uint8_t subnetMask[4] = {};
    uint8_t defaultGateway[4] = {};
    uint8_t pad1 = 0;
    uint16_t date[3] = {2011, 1, 1};  // year, month, day
    uint16_t time[3] = {};            // hour, minute, second
    uint8_t slotBoardType[kSlots] = {};
    uint8_t slotVersion[kSlots][4] = {};  // major, minor, revision, spare
    uint8_t systemVersion[4] = {};
    uint8_t pad2[2] = {};
    uint32_t versionMask = 0;  // bit k flags versions[k]
    uint8_t versions[kVersionEntries][4] = {};
    CommandBlock initCommand;
};

inline constexpr uint16_t kQvifSystemMasks[] = {0x00, 0x44, 0xa8};
inline constexpr qvif::Field kQvifSystemFields[] = {
    QVIF_FIELD(QvifSystem, format, 0x04, 0x00, 0),
    QVIF_FIELD(QvifSystem, hiResolution, 0x05, 0x00, 1),
    QVIF_FIELD(QvifSystem, squeeze, 0x06, 0x00, 2),
    QVIF_FIELD(QvifSystem, mode3D, 0x07, 0x00, 3),
    QVIF_FIELD(QvifSystem, phaseSystem, 0x08, 0x00, 4),
    QVIF_FIELD(QvifSystem, hPhase, 0x0a, 0x00, 5),
    QVIF_FIELD(QvifSystem, vPhase, 0x0c, 0x00, 6),
    QVIF_FIELD(QvifSystem, sync, 0x0e, 0x00, 7),
    QVIF_FIELD(QvifSystem, bbSetup, 0x0f, 0x00, 8),
    QVIF_REPORTED(QvifSystem, genlock, 0x10, 0x00, 9),
    QVIF_EACH(QvifSystem, ancillary, 0x11, 0x00, 10),
    QVIF_EACH_REPORTED(QvifSystem, alarm, 0x15, 0x00, 14),
    QVIF_EACH(QvifSystem, reserved, 0x18, 0x00, 17),
    QVIF_FIELD(QvifSystem, faderInitial, 0x1a, 0x00, 19),
    QVIF_FIELD(QvifSystem, ipAddress, 0x1b, 0x00, 20),
    QVIF_FIELD(QvifSystem, subnetMask, 0x1f, 0x00, 21),
    QVIF_FIELD(QvifSystem, defaultGateway, 0x23, 0x00, 22),
    QVIF_FIELD(QvifSystem, date, 0x28, 0x00, 23),
    QVIF_FIELD(QvifSystem, time, 0x2e, 0x00, 24),
    QVIF_EACH_REPORTED(QvifSystem, slotBoardType, 0x34, 0x00, 25),
    QVIF_EACH_REPORTED(QvifSystem, slotVersion, 0x36, 0x00, 27),
    QVIF_REPORTED(QvifSystem, systemVersion, 0x3e, 0x00, 29),
    QVIF_EACH(QvifSystem, versions, 0x48, 0x44, 0),
    QVIF_COMMAND_FIELDS(QvifSystem, initCommand, 0xa8),
};
static_assert(sizeof(QvifSystem) == 180);
static_assert(offsetof(QvifSystem, pad0) == 0x09 && offsetof(QvifSystem, pad1) == 0x27 &&
              offsetof(QvifSystem, pad2) == 0x42 && offsetof(QvifSystem, versionMask) == 0x44 &&
              offsetof(QvifSystem, initCommand) == 0xa8);
static_assert(std::has_unique_object_representations_v<QvifSystem>);
static_assert(qvif::checkLayout(sizeof(QvifSystem), kQvifSystemMasks, kQvifSystemFields));

// Names of the version entries: the software components 0-17, an empty
// entry ending that list, the FPGAs (version entries 18-23), and an empty
// entry ending theirs.
inline constexpr size_t kComponentNameCount = 26;
inline constexpr const char* componentNames[kComponentNameCount] = {
    "Main1",  "Main2",  "BKGD",   "KEY",     "PinP",   "DSK",   "TIME",   "Plugin",  "VMEM",
    "Memory", "XPT/MV", "Input",  "Output",  "Config", "System", "BKGDPat", "XPTStat", "QvifLibrary",
    "",       "Main1",  "Main2",  "SDI",     "DVI",    "Control", "Panel", "",
};

// The factory settings of the switcher: every main-block field flagged, the
// first format, black burst with 7.5IRE set-up, the default network of a
// fresh board and the first day its clock knows.
inline void setSystemDefaults(QvifSystem& record) {
    constexpr uint32_t kAllMainFields = (1u << 30) - 1;
    constexpr uint32_t kAllVersionEntries = (1u << QvifSystem::kVersionEntries) - 1;
    constexpr uint8_t kSetup75Ire = 1;
    record = QvifSystem{};
    record.mask = kAllMainFields;
    record.bbSetup = kSetup75Ire;
    const uint8_t ip[4] = {192, 168, 0, 8};
    const uint8_t subnet[4] = {255, 255, 255, 0};
    const uint8_t gateway[4] = {192, 168, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        record.ipAddress[i] = ip[i];
        record.subnetMask[i] = subnet[i];
        record.defaultGateway[i] = gateway[i];
    }
    record.versionMask = kAllVersionEntries;
    record.initCommand.mask = CommandBlock::kCommand | CommandBlock::kResult | CommandBlock::kState;
    record.initCommand.result = 1;
}
QVIF_RECORD_INFO(QvifSystem, kQvifSystemMasks, kQvifSystemFields, -1, 1, setSystemDefaults);
