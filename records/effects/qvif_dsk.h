// The downstream keyer. Laid out as the first 64 bytes of the key record,
// but a record of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"

struct QvifDsk {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Dsk);

    uint32_t maskA = 0;
    QvifColorHSV fillMatte;
    QvifColorHSV edgeColor;
    QvifTrimming maskAdjust;

    uint32_t maskB = 0;
    uint8_t keyType = 0;       // 0 Lum, 1 Linear
    uint8_t lumKeyChroma = 0;  // 1 Chroma On, 0 Chroma Off
    uint8_t fill = 0;          // 0 Bus, 1 Matte
    uint8_t pvw = 0;

    uint32_t maskC = 0;
    int16_t clip = 0;
    int16_t gain = 0;
    int16_t density = 0;
    uint8_t invert = 0;
    uint8_t padC = 0;

    uint32_t maskD = 0;
    uint8_t edgeType = 0;       // 0 Off, 1 Border, 2 Drop, 3 Shadow, 4 Outline
    uint8_t edgeWidth = 0;      // 0..4
    uint8_t edgeDirection = 0;  // 0..7 in steps of 45 degrees
    uint8_t edgeDensity = 0;    // 0..3 for 25% .. 100%
    uint8_t edgeFill = 0;       // 0 Color, 1 CBGD1, 2 CBGD2, 3 Still1, 4 Still2, 5 Clip1, 6 Clip2
    uint8_t padD[3] = {};

    uint32_t maskE = 0;
    uint8_t maskMode = 0;  // 0 Off, 1 Manual, 2 4:3
    uint8_t maskInvert = 0;
    uint8_t padE[2] = {};
};

inline constexpr uint16_t kQvifDskMasks[] = {0, 24, 32, 44, 56};
inline constexpr qvif::Field kQvifDskFields[] = {
    QVIF_FIELD(QvifDsk, fillMatte, 4, 0, 0),
    QVIF_FIELD(QvifDsk, edgeColor, 10, 0, 1),
    QVIF_FIELD(QvifDsk, maskAdjust, 16, 0, 2),
    QVIF_FIELD(QvifDsk, keyType, 28, 24, 0),
    QVIF_FIELD(QvifDsk, lumKeyChroma, 29, 24, 1),
    QVIF_FIELD(QvifDsk, fill, 30, 24, 2),
    QVIF_FIELD(QvifDsk, pvw, 31, 24, 3),
    QVIF_FIELD(QvifDsk, clip, 36, 32, 0),
    QVIF_FIELD(QvifDsk, gain, 38, 32, 1),
    QVIF_FIELD(QvifDsk, density, 40, 32, 2),
    QVIF_FIELD(QvifDsk, invert, 42, 32, 3),
    QVIF_FIELD(QvifDsk, edgeType, 48, 44, 0),
    QVIF_FIELD(QvifDsk, edgeWidth, 49, 44, 1),
    QVIF_FIELD(QvifDsk, edgeDirection, 50, 44, 2),
    QVIF_FIELD(QvifDsk, edgeDensity, 51, 44, 3),
    QVIF_FIELD(QvifDsk, edgeFill, 52, 44, 4),
    QVIF_FIELD(QvifDsk, maskMode, 60, 56, 0),
    QVIF_FIELD(QvifDsk, maskInvert, 61, 56, 1),
};
static_assert(sizeof(QvifDsk) == 64);
static_assert(offsetof(QvifDsk, maskB) == 24 && offsetof(QvifDsk, maskC) == 32 && offsetof(QvifDsk, maskD) == 44 &&
              offsetof(QvifDsk, maskE) == 56);
static_assert(std::has_unique_object_representations_v<QvifDsk>);
static_assert(qvif::checkLayout(sizeof(QvifDsk), kQvifDskMasks, kQvifDskFields));

// The downstream keyer record from which the page's widgets start.
inline constexpr QvifDsk kDskDefaults = {
    .maskA = 0x7,
    .fillMatte = {0, 0, 1000},
    .edgeColor = {0, 0, 0},
    .maskAdjust = {{-2500, 2500, -2500, 2500}},
    .maskB = 0xf,
    .keyType = 1,
    .maskC = 0xf,
    .gain = 1000,
    .density = 1000,
    .maskD = 0x1f,
    .edgeWidth = 2,
    .edgeDensity = 3,
    .maskE = 0x3,
};
QVIF_RECORD_INFO(QvifDsk, kQvifDskMasks, kQvifDskFields, -1, 1, kDskDefaults);
