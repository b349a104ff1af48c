// Plug-in record: name, enable, version, delete command and start state of
// each of the ten plug-in slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Packs the plug-in slots as equal 52-byte entries, one after another behind a leading mask word.
// An entry has three groups, each under its own mask: the name, enable and version values, the
// delete command, and the start state. Two macros produce the field rows and mask offsets of slot
// k, and the tables expand them for slots 0 to 9. A change to PluginEntry therefore also has to
// reach the offsets and the stride written in those macros.
struct PluginEntry {
    static constexpr size_t kNameSize = 13;
    static constexpr size_t kVersionSize = 5;
    enum Bit : uint32_t { kPluginName = 1u << 0, kEnable = 1u << 1, kPluginVersion = 1u << 2 };
    // This bit belongs to startMask, not to mask. kEnable has the same value, 2, so testing it
    // against the wrong word would take an enable flag for a start state. Bits 0 and 2 of
    // startMask go to reserved1 and reserved2.
    enum StartBit : uint32_t { kStartState = 1u << 1 };
    enum StartState : int16_t { kReady = 1000, kStarting = 1001, kStartingKept = 1002, kNoFile = 1003 };
    static constexpr uint16_t kDelete = 1;  // the command of deleteCommand

    uint32_t mask = 0;
    char pluginName[kNameSize] = {};
    uint8_t enable = 0;
    char pluginVersion[kVersionSize] = {};
    // Name, enable and version fill 13 + 1 + 5 = 19 bytes from 0x04, so one more byte brings
    // reserved0 to 0x18, a multiple of four.
    uint8_t pad0 = 0;
    uint32_t reserved0 = 0;  // the engine's
    CommandBlock deleteCommand;
    uint32_t startMask = 0;
    uint16_t reserved1 = 0;  // the engine's
    // The initial 0 is none of the StartState codes, which run from 1000 to 1003.
    int16_t startState = 0;  // negative: the start failed
    uint32_t reserved2 = 0;  // the engine's
};
static_assert(sizeof(PluginEntry) == 52);
static_assert(offsetof(PluginEntry, pluginName) == 0x04 && offsetof(PluginEntry, enable) == 0x11 &&
              offsetof(PluginEntry, pluginVersion) == 0x12 && offsetof(PluginEntry, pad0) == 0x17 &&
              offsetof(PluginEntry, reserved0) == 0x18 && offsetof(PluginEntry, deleteCommand) == 0x1c &&
              offsetof(PluginEntry, startMask) == 0x28 && offsetof(PluginEntry, reserved1) == 0x2c &&
              offsetof(PluginEntry, startState) == 0x2e && offsetof(PluginEntry, reserved2) == 0x30);

struct QvifPlugin {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Plugin);
    static constexpr size_t kSlots = 10;

    uint32_t mask = 0;  // carries no field; 0 in requests
    PluginEntry entry[kSlots];
};

// Offsets count from the start of QvifPlugin: the member's offset in its entry, plus 4 for the
// leading mask, plus 52 per slot. For slot 1, pluginName lies at 0x08 + 52 = 60 and its mask at
// 0x04 + 52 = 56.
#define QVIF_PLUGIN_SLOT(k)                                                                                 \
    QVIF_FIELD(QvifPlugin, entry[k].pluginName, 0x08 + 52 * (k), 0x04 + 52 * (k), 0),                      \
        QVIF_FIELD(QvifPlugin, entry[k].enable, 0x15 + 52 * (k), 0x04 + 52 * (k), 1),                      \
        QVIF_FIELD(QvifPlugin, entry[k].pluginVersion, 0x16 + 52 * (k), 0x04 + 52 * (k), 2),               \
        QVIF_FIELD(QvifPlugin, entry[k].reserved0, 0x1c + 52 * (k), 0x04 + 52 * (k), 3),                   \
        QVIF_COMMAND_FIELDS(QvifPlugin, entry[k].deleteCommand, 0x20 + 52 * (k)),                          \
        QVIF_FIELD(QvifPlugin, entry[k].reserved1, 0x30 + 52 * (k), 0x2c + 52 * (k), 0),                   \
        QVIF_REPORTED(QvifPlugin, entry[k].startState, 0x32 + 52 * (k), 0x2c + 52 * (k), 1),               \
        QVIF_FIELD(QvifPlugin, entry[k].reserved2, 0x34 + 52 * (k), 0x2c + 52 * (k), 2)
// The masks of slot k in the order entry, delete command, start group; slot 9 gives 472, 500 and
// 512.
#define QVIF_PLUGIN_MASKS(k) uint16_t(0x04 + 52 * (k)), uint16_t(0x20 + 52 * (k)), uint16_t(0x2c + 52 * (k))

inline constexpr uint16_t kQvifPluginMasks[] = {
    0x00,
    QVIF_PLUGIN_MASKS(0), QVIF_PLUGIN_MASKS(1), QVIF_PLUGIN_MASKS(2), QVIF_PLUGIN_MASKS(3), QVIF_PLUGIN_MASKS(4),
    QVIF_PLUGIN_MASKS(5), QVIF_PLUGIN_MASKS(6), QVIF_PLUGIN_MASKS(7), QVIF_PLUGIN_MASKS(8), QVIF_PLUGIN_MASKS(9),
};
inline constexpr qvif::Field kQvifPluginFields[] = {
    QVIF_PLUGIN_SLOT(0), QVIF_PLUGIN_SLOT(1), QVIF_PLUGIN_SLOT(2), QVIF_PLUGIN_SLOT(3), QVIF_PLUGIN_SLOT(4),
    QVIF_PLUGIN_SLOT(5), QVIF_PLUGIN_SLOT(6), QVIF_PLUGIN_SLOT(7), QVIF_PLUGIN_SLOT(8), QVIF_PLUGIN_SLOT(9),
};
#undef QVIF_PLUGIN_SLOT
#undef QVIF_PLUGIN_MASKS
// 4 bytes of leading mask plus ten entries of 52.
static_assert(sizeof(QvifPlugin) == 524);
static_assert(std::has_unique_object_representations_v<QvifPlugin>);
static_assert(offsetof(QvifPlugin, entry) == 4);
static_assert(qvif::checkLayout(sizeof(QvifPlugin), kQvifPluginMasks, kQvifPluginFields));

// A fresh switcher: every slot without a plug-in file.
constexpr void setPluginDefaults(QvifPlugin& record) {
    record = QvifPlugin{};
    // Only startState is given a value of its own; mask and startMask stay 0, so neither flags a
    // field.
    for (PluginEntry& e : record.entry) e.startState = PluginEntry::kNoFile;
}
QVIF_RECORD_INFO(QvifPlugin, kQvifPluginMasks, kQvifPluginFields, -1, 1, setPluginDefaults);
