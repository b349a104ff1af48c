// One of the two colour backgrounds CBGD1 and CBGD2: main and sub colour,
// wash, wave, move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

// Lays out the 36-byte record of a colour background and the tables through which generic code can
// address its fields. A single mask word at offset 0 serves the whole record, and a row of the
// field table ties a field's offset to its bit in that word. The index byte tells which of the two
// backgrounds is meant. The tables are checked against the struct at compile time, then bundled
// with the defaults by the info macro.
struct QvifCbgd {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Cbgd);
    static constexpr uint16_t kIndexCount = 2;  // CBGD1, CBGD2

    uint32_t mask = 0;
    uint8_t index = 0;
    uint8_t pad0 = 0;
    QvifColorHSV main;
    QvifColorHSV sub;
    uint8_t wash = 0;
    uint8_t washColor = 0;  // 0 Dual, 1 Rainbow
    int16_t rSat = 0;
    int16_t rLum = 0;
    uint8_t wavePattern = 0;  // 0 Sine, 1 Saw
    uint8_t pad1 = 0;
    int16_t waveCycle = 0;
    int16_t wavePhase = 0;
    int16_t waveAngle = 0;
    uint8_t move = 0;  // 0 Off, 1 Roll, 2 Rotation
    uint8_t pad2 = 0;
    int16_t moveSpeed = 0;
};

inline constexpr uint16_t kQvifCbgdMasks[] = {0};
inline constexpr qvif::Field kQvifCbgdFields[] = {
    QVIF_FIELD(QvifCbgd, index, 4, 0, 0),        QVIF_FIELD(QvifCbgd, main, 6, 0, 1),
    QVIF_FIELD(QvifCbgd, sub, 12, 0, 2),         QVIF_FIELD(QvifCbgd, wash, 18, 0, 3),
    QVIF_FIELD(QvifCbgd, washColor, 19, 0, 4),   QVIF_FIELD(QvifCbgd, rSat, 20, 0, 5),
    QVIF_FIELD(QvifCbgd, rLum, 22, 0, 6),        QVIF_FIELD(QvifCbgd, wavePattern, 24, 0, 7),
    QVIF_FIELD(QvifCbgd, waveCycle, 26, 0, 8),   QVIF_FIELD(QvifCbgd, wavePhase, 28, 0, 9),
    QVIF_FIELD(QvifCbgd, waveAngle, 30, 0, 10),  QVIF_FIELD(QvifCbgd, move, 32, 0, 11),
    QVIF_FIELD(QvifCbgd, moveSpeed, 34, 0, 12),
};
static_assert(sizeof(QvifCbgd) == 36);
// Fails if the compiler has to insert padding, which is why the gaps are named members, pad0 to
// pad2.
static_assert(std::has_unique_object_representations_v<QvifCbgd>);
static_assert(qvif::checkLayout(sizeof(QvifCbgd), kQvifCbgdMasks, kQvifCbgdFields));

// The colour background from which the colour background page's widgets
// start.
inline constexpr QvifCbgd kCbgdDefaults = {
    .mask = 0x1fff,
    .main = {1200, 1000, 1000},
    .sub = {0, 0, 1000},
    .rSat = 1000,
    .rLum = 1000,
    .moveSpeed = 10,
};
// The 4 is the offset of index; the records without an index pass -1 and a count of 1 here.
QVIF_RECORD_INFO(QvifCbgd, kQvifCbgdMasks, kQvifCbgdFields, 4, QvifCbgd::kIndexCount, kCbgdDefaults);
