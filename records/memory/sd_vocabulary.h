// The SD file vocabulary: save-type values (what the operator picks),
// file-type codes (the card folder of a file), extensions and names; and
// the result texts of the SD card and video memory commands.
//
// The codes come from the engine and the card, so every lookup is bounded:
// a value outside its table gives the empty string or -1.
#pragma once

#include <cstdint>
#include <string>

enum SdSaveType : int {
    kSaveStill1 = 0,
    kSaveStill2 = 1,
    kSaveClip1 = 2,
    kSaveClip2 = 3,
    kSaveShot = 4,
    kSaveEvent = 5,
    kSaveSetUp = 6,
    kSaveAll = 7,
    kSavePlugin = 8,
    kSaveUpgrade = 9,
    kSaveLog = 10,
};
inline constexpr int kSdSaveTypes = 11;

enum SdFileType : int {
    kFileStill = 0,
    kFileClip = 1,
    kFileShot = 2,
    kFileEvent = 3,
    kFileSetUp = 4,
    kFileAll = 5,
    kFilePlugin = 6,
    kFileUpgrade = 7,
    kFileLog = 8,
};
inline constexpr int kSdFileTypes = 9;  // one card folder each

enum SdStillFormat : int { kStillBmp = 0, kStillJpg = 1, kStillTga = 2, kStillTif = 3, kStillGif = 4, kStillPng = 5 };
inline constexpr int kSdStillFormats = 6;

enum SdListView : int { kListView = 0, kThumbnailView = 1 };

// The file-type code of a save-type value, or -1.
int fileTypeOfSaveType(int saveType);
// The first save-type value whose files have the code, or -1.
int firstSaveTypeOfFileType(int fileType);
// The extension of a code (stills: by the still format); "" when it has none.
const char* fileExtension(int fileType, int stillFormat);

// The operator's name of a save-type value.
const char* saveTypeName(int saveType);
// The name of a file-type code.
const char* fileTypeName(int fileType);
// "List" or "Thumbnail".
const char* listViewName(int view);

// Where an SD card result is shown: each knows its own set of texts.
enum class SdResultPage { SdCard, FileList };
inline constexpr int kVmemAppNumber = 13;

// The text (a format for the result) of an SD card result on that page, or
// nullptr when the page has none for it.
const char* sdCardErrorText(int result, SdResultPage page);
// What the page shows for a failed SD card operation: its text formatted
// with the result, or "Error Code(...)" with the result and the app number.
std::string sdCardErrorMessage(int result, SdResultPage page);

// The text of a video memory command result, or nullptr.
const char* videoMemoryErrorText(int result);
// Results 0 and 1 are no failure; read as unsigned 16 bits, anything above is.
constexpr bool videoMemoryResultFailed(int16_t result) { return static_cast<uint16_t>(result) > 1; }
// A video memory result text formatted with the result.
std::string videoMemoryErrorMessage(int result);
