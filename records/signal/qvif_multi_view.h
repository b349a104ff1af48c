// The multi-view monitor output: the signal in each of its 16 positions
// (each with a mask bit of its own), layout, frames, labels, tally, meters,
// markers and the 3D monitor aids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

struct QvifMultiView {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::MultiView);
    static constexpr size_t kPositions = 16;

    uint32_t mask = 0;
    uint8_t position[kPositions] = {};  // signal id in positions 1 .. 16; bit k flags position[k]
    uint8_t split = 0;       // 0 4Split .. 8 16Split
    uint8_t frame = 0;       // 0 Off, 1 LUM 0% .. 5 LUM100%
    uint8_t character = 0;   // as frame
    uint8_t label = 0;
    uint8_t tally = 0;       // 0 Off, 1 Red, 2 Red+Green
    uint8_t levelMeter = 0;
    uint8_t inputStatus = 0;
    uint8_t marker = 0;      // 0 Off, 1 4:3, 2 16:9
    uint8_t markerSize = 0;  // percent, 80..100
    uint8_t pgm3D = 0;       // 0 Off, 1 Lum, 2 Red, 3 Green, 4 Blue, 5 Prllx, 6 Grid
    uint8_t pvw3D = 0;       // as pgm3D
    uint8_t pvwOut3D = 0;
};

inline constexpr uint16_t kQvifMultiViewMasks[] = {0};
inline constexpr qvif::Field kQvifMultiViewFields[] = {
    QVIF_EACH(QvifMultiView, position, 0x04, 0, 0),
    QVIF_FIELD(QvifMultiView, split, 0x14, 0, 16),
    QVIF_FIELD(QvifMultiView, frame, 0x15, 0, 17),
    QVIF_FIELD(QvifMultiView, character, 0x16, 0, 18),
    QVIF_FIELD(QvifMultiView, label, 0x17, 0, 19),
    QVIF_FIELD(QvifMultiView, tally, 0x18, 0, 20),
    QVIF_FIELD(QvifMultiView, levelMeter, 0x19, 0, 21),
    QVIF_FIELD(QvifMultiView, inputStatus, 0x1a, 0, 22),
    QVIF_FIELD(QvifMultiView, marker, 0x1b, 0, 23),
    QVIF_FIELD(QvifMultiView, markerSize, 0x1c, 0, 24),
    QVIF_FIELD(QvifMultiView, pgm3D, 0x1d, 0, 25),
    QVIF_FIELD(QvifMultiView, pvw3D, 0x1e, 0, 26),
    QVIF_FIELD(QvifMultiView, pvwOut3D, 0x1f, 0, 27),
};
static_assert(sizeof(QvifMultiView) == 32);
static_assert(std::has_unique_object_representations_v<QvifMultiView>);
static_assert(qvif::checkLayout(sizeof(QvifMultiView), kQvifMultiViewMasks, kQvifMultiViewFields));
QVIF_RECORD_INFO(QvifMultiView, kQvifMultiViewMasks, kQvifMultiViewFields, -1, 1);
