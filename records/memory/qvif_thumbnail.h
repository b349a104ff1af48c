// Thumbnail record: asks the engine to write a picture of a video memory
// to a file, and carries its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"
#include "qvif_values.h"
#include "sd_file_info.h"

struct QvifThumbnail {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::Thumbnail);
    static constexpr uint32_t kAllBits = 0xf;  // every request carries all four fields
    enum TileId : uint8_t { kStill1 = 56, kStill2 = 58, kClip1 = 60, kClip2 = 62 };
    static constexpr uint16_t kWidth = 142;
    static constexpr uint16_t kHeight = 80;
    static constexpr uint16_t kWrite = 1;  // the command of `status`

    uint32_t mask = 0;
    uint8_t tileId = 0;
    uint8_t zero = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    SdFileInfo file;
    CommandBlock status;  // result 0: the file is written
};

inline constexpr uint16_t kQvifThumbnailMasks[] = {0x00, 0x40};
inline constexpr qvif::Field kQvifThumbnailFields[] = {
    QVIF_FIELD(QvifThumbnail, tileId, 0x04, 0x00, 0),
    QVIF_FIELD(QvifThumbnail, width, 0x06, 0x00, 1),
    QVIF_FIELD(QvifThumbnail, height, 0x08, 0x00, 2),
    QVIF_FIELD(QvifThumbnail, file, 0x0a, 0x00, 3),
    QVIF_COMMAND_FIELDS(QvifThumbnail, status, 0x40),
};
static_assert(sizeof(QvifThumbnail) == 76);
static_assert(std::has_unique_object_representations_v<QvifThumbnail>);
static_assert(offsetof(QvifThumbnail, zero) == 0x05 && offsetof(QvifThumbnail, status) == 0x40);
static_assert(qvif::checkLayout(sizeof(QvifThumbnail), kQvifThumbnailMasks, kQvifThumbnailFields));
QVIF_RECORD_INFO(QvifThumbnail, kQvifThumbnailMasks, kQvifThumbnailFields, -1, 1);
