// The file record and the thumbnail block that the SD file list hands out.
// The list was laid out on the 32-bit board with a C broken-down time
// inside; its fields are declared here at their fixed offsets so that the
// layout is the same on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sd_file_info.h"

// The board's 32-bit `struct tm`: nine ints, the zone offset and the zone
// name pointer, four bytes each.
struct SdFileTime {
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 0;
    int32_t month = 0;  // month - 1
    int32_t year = 0;   // year - 1900
    int32_t weekday = 0;
    int32_t yearDay = 0;
    int32_t dst = 0;
    int32_t gmtOffset = 0;
    uint32_t zone = 0;  // a pointer on the board; meaningless here
};
static_assert(sizeof(SdFileTime) == 44);
static_assert(offsetof(SdFileTime, minute) == 4 && offsetof(SdFileTime, hour) == 8 &&
              offsetof(SdFileTime, day) == 12 && offsetof(SdFileTime, month) == 16 &&
              offsetof(SdFileTime, year) == 20 && offsetof(SdFileTime, zone) == 40);

struct SdFileRecord {
    SdFileInfo file;
    int16_t frames = 0;     // clips: frame count
    int32_t frameRate = 0;  // clips: a system video format code
    int16_t width = 0;      // stills
    int16_t height = 0;     // stills
    uint8_t key = 0;
    uint8_t pad0[3] = {};
    SdFileTime time;
    int16_t thumbnail = 0;  // thumbnail number of the file
    uint8_t pad1[2] = {};
};
static_assert(sizeof(SdFileRecord) == 116);
static_assert(std::has_unique_object_representations_v<SdFileRecord>);
static_assert(offsetof(SdFileRecord, frames) == 54 && offsetof(SdFileRecord, frameRate) == 56 &&
              offsetof(SdFileRecord, width) == 60 && offsetof(SdFileRecord, height) == 62 &&
              offsetof(SdFileRecord, key) == 64 && offsetof(SdFileRecord, pad0) == 65 &&
              offsetof(SdFileRecord, time) == 68 && offsetof(SdFileRecord, thumbnail) == 112 &&
              offsetof(SdFileRecord, pad1) == 114);
static_assert(offsetof(SdFileRecord, time) + offsetof(SdFileTime, minute) == 72 &&
              offsetof(SdFileRecord, time) + offsetof(SdFileTime, hour) == 76 &&
              offsetof(SdFileRecord, time) + offsetof(SdFileTime, day) == 80 &&
              offsetof(SdFileRecord, time) + offsetof(SdFileTime, month) == 84 &&
              offsetof(SdFileRecord, time) + offsetof(SdFileTime, year) == 88);

// A thumbnail: a ready byte, then a 142 x 80 picture of RGB pixels.
struct SdThumbnail {
    static constexpr size_t kWidth = 142;
    static constexpr size_t kHeight = 80;
    static constexpr size_t kRowBytes = kWidth * 3;

    uint8_t ready = 0;  // non-zero once the thumbnail exists
    uint8_t pixels[kHeight][kRowBytes] = {};
};
static_assert(SdThumbnail::kRowBytes == 426);
static_assert(sizeof(SdThumbnail) == 1 + 80 * 426);
static_assert(offsetof(SdThumbnail, pixels) == 1);
