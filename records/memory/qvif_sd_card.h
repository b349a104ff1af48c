// SD card record: card operations, file type, sort order, still format,
// card space and state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "memory_blocks.h"
#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"
#include "sd_file_info.h"

// Combines the card page's settings, the chosen file and the card's reported space and state in
// one record with two mask words. The first mask covers everything from operation to cardState,
// and the second belongs to the command block `status`. The command in `status` tells a mere
// setting change from the start of the operation named in `operation`. Defaults overwrite the
// whole record, while setSdCardStatus merges only into `status`.
struct QvifSdCard {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::SdCard);
    static constexpr uint32_t kAllBits = 0x1ff;

    enum Bit : uint32_t {
        kOperation = 1u << 0,
        kFileType = 1u << 1,
        kSort = 1u << 2,
        kStillFormat = 1u << 3,
        kFreeSpace = 1u << 4,
        kCapacity = 1u << 5,
        kFile = 1u << 6,
        kIndex = 1u << 7,
        kCardState = 1u << 8,
    };
    // Load is 0, so a zeroed record names a load; "no operation" has to be written explicitly, as
    // setSdCardDefaults does.
    enum Operation : uint8_t { kLoad = 0, kSave = 1, kInitialise = 2, kDelete = 3, kNoOperation = 4 };
    enum Sort : uint8_t { kNewest = 0, kOldest = 1, kByName = 2 };
    enum CardState : uint8_t { kNoCard = 0, kUninitialised = 1, kReady = 2 };
    // Commands of `status`.
    enum Command : uint16_t { kSettingChange = 0, kStartOperation = 1 };
    // Far above the ten plug-in slots, so it cannot be mistaken for one.
    static constexpr uint16_t kNoPluginIndex = 0xffff;

    uint32_t mask = 0;
    uint8_t operation = 0;
    uint8_t fileType = 0;  // save-type value
    uint8_t sort = 0;
    uint8_t stillFormat = 0;
    int32_t freeSpace = 0;  // MB
    int32_t capacity = 0;   // MB
    SdFileInfo file;
    uint16_t index = 0;  // plug-in slot of a plug-in load
    uint8_t cardState = 0;
    // Fills 0x49 to 0x4b, so that the command block starts at 0x4c, a multiple of four.
    uint8_t pad0[3] = {};
    CommandBlock status;
};

inline constexpr uint16_t kQvifSdCardMasks[] = {0x00, 0x4c};
inline constexpr qvif::Field kQvifSdCardFields[] = {
    QVIF_FIELD(QvifSdCard, operation, 0x04, 0x00, 0),
    QVIF_FIELD(QvifSdCard, fileType, 0x05, 0x00, 1),
    QVIF_FIELD(QvifSdCard, sort, 0x06, 0x00, 2),
    QVIF_FIELD(QvifSdCard, stillFormat, 0x07, 0x00, 3),
    QVIF_REPORTED(QvifSdCard, freeSpace, 0x08, 0x00, 4),
    QVIF_REPORTED(QvifSdCard, capacity, 0x0c, 0x00, 5),
    QVIF_FIELD(QvifSdCard, file, 0x10, 0x00, 6),
    QVIF_FIELD(QvifSdCard, index, 0x46, 0x00, 7),
    QVIF_REPORTED(QvifSdCard, cardState, 0x48, 0x00, 8),
    QVIF_COMMAND_FIELDS(QvifSdCard, status, 0x4c),
};
static_assert(sizeof(QvifSdCard) == 88);
static_assert(std::has_unique_object_representations_v<QvifSdCard>);
static_assert(offsetof(QvifSdCard, pad0) == 0x49 && offsetof(QvifSdCard, status) == 0x4c);
static_assert(qvif::checkLayout(sizeof(QvifSdCard), kQvifSdCardMasks, kQvifSdCardFields));

// The SD Card page's initial widget values.
constexpr void setSdCardDefaults(QvifSdCard& r) {
    // Save-type values are numbered apart from the file-type codes of sdTypeFolder, where 7 is the
    // UPGRADE folder. Do not use one as the other.
    constexpr uint8_t kSaveTypeAll = 7;
    constexpr uint8_t kStillPng = 5;
    r = QvifSdCard{};
    r.mask = QvifSdCard::kAllBits;
    r.operation = QvifSdCard::kNoOperation;
    r.fileType = kSaveTypeAll;
    r.sort = QvifSdCard::kByName;
    r.stillFormat = kStillPng;
    r.index = QvifSdCard::kNoPluginIndex;
    // The command block has its own mask word, which kAllBits above does not reach.
    r.status.mask = kCommandBlockBits;
    r.status.result = 1;
}
QVIF_RECORD_INFO(QvifSdCard, kQvifSdCardMasks, kQvifSdCardFields, -1, 1, setSdCardDefaults);

// Merges a command source into the request's `status` by its mask bits.
constexpr void setSdCardStatus(QvifSdCard& r, const CommandBlock& source) { mergeCommandBlock(r.status, source); }
