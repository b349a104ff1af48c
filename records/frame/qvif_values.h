// Value types and the command block that many Qvif records embed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvif/fields.h"

struct QvifColorHSV {
    int16_t hue = 0;
    int16_t saturation = 0;  // 0..1000
    int16_t value = 0;       // 0..1000; white is (0, 0, 1000)
};
static_assert(sizeof(QvifColorHSV) == 6);
static_assert(offsetof(QvifColorHSV, saturation) == 2 && offsetof(QvifColorHSV, value) == 4);
template <>
inline constexpr qvif::ValueForm qvif::kStructForm<QvifColorHSV>{qvif::ValueType::Color, 2};

struct QvifVector2D {
    int16_t x = 0;  // positions run -10000..10000
    int16_t y = 0;
};
static_assert(sizeof(QvifVector2D) == 4);
static_assert(offsetof(QvifVector2D, y) == 2);
template <>
inline constexpr qvif::ValueForm qvif::kStructForm<QvifVector2D>{qvif::ValueType::Position, 2};

// Four edges in the order of the trimming menu's fields.
struct QvifTrimming {
    int16_t edge[4] = {};
};
static_assert(sizeof(QvifTrimming) == 8);
template <>
inline constexpr qvif::ValueForm qvif::kStructForm<QvifTrimming>{qvif::ValueType::Signed, 2};

// Starts a long engine operation (bit 0 and the command) and carries its
// answer (bit 1 and the result) in the same record.
struct CommandBlock {
    static constexpr uint32_t kCommand = 1u << 0;
    static constexpr uint32_t kResult = 1u << 1;
    static constexpr uint32_t kState = 1u << 2;

    uint32_t mask = 0;
    uint16_t command = 0;
    int16_t result = 0;
    uint16_t state = 0;
    uint8_t pad[2] = {};
};
static_assert(sizeof(CommandBlock) == 12);
static_assert(offsetof(CommandBlock, command) == 4 && offsetof(CommandBlock, result) == 6 &&
              offsetof(CommandBlock, state) == 8 && offsetof(CommandBlock, pad) == 10);

// The three fields of a command block embedded at `member`, under the block's
// own mask word. A request starts the command; only the engine answers with
// the result and the state.
#define QVIF_COMMAND_PART(Type, member, expectedOffset, part, bitNo, flags)                             \
    ::qvif::Field {                                                                                    \
        uint16_t(offsetof(Type, member)), uint8_t(bitNo),                                              \
            uint16_t(offsetof(Type, member) + offsetof(CommandBlock, part)),                           \
            uint16_t(sizeof(CommandBlock::part)), 1, 0, uint8_t(flags),                                \
            uint16_t((expectedOffset) + offsetof(CommandBlock, part)), #member "." #part,              \
            ::qvif::valueFormOf<decltype(CommandBlock::part)>()                                        \
    }
#define QVIF_COMMAND_FIELDS(Type, member, expectedOffset)                                              \
    QVIF_COMMAND_PART(Type, member, expectedOffset, command, 0, 0),                                    \
        QVIF_COMMAND_PART(Type, member, expectedOffset, result, 1, ::qvif::kEngineOnly),               \
        QVIF_COMMAND_PART(Type, member, expectedOffset, state, 2, ::qvif::kEngineOnly)
