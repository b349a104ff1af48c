// A file on the SD card as the records name it: folder and file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct SdFileInfo {
    static constexpr size_t kDirSize = 41;
    static constexpr size_t kNameSize = 13;  // 8 + 1 + 3 characters and the NUL

    char dir[kDirSize] = {};
    char name[kNameSize] = {};
};
static_assert(sizeof(SdFileInfo) == 54 && alignof(SdFileInfo) == 1);
static_assert(std::has_unique_object_representations_v<SdFileInfo>);
static_assert(offsetof(SdFileInfo, name) == 0x29);
