/*
 * Turns the codes of SD card files and the results of SD card and video memory commands into
 * names, extensions and dialog texts. The name, type and extension lookups use the code itself as
 * an index into a constant array after a shared range check, so the position of a row is its
 * meaning. Result texts are searched by value instead, because the results are sparse negative
 * numbers. The two message functions look a text up and pass it through one formatting helper.
 * Nothing here changes after start-up, and the pointers handed out refer to string literals, so
 * callers need not free them.
 */
#include "sd_vocabulary.h"
#include "table_entry.h"

#include <array>
#include <cstdio>

namespace {

struct SaveTypeEntry {
    const char* name;
    int fileType;
};

// Indexed by SdSaveType, so the rows must keep the enum's order. A surplus row does not compile,
// but a missing one would leave a null name and file type 0 at the end of the array.
constexpr std::array<SaveTypeEntry, kSdSaveTypes> kSaveTypes{{
    {"Still1", kFileStill},
    {"Still2", kFileStill},
    {"Clip1", kFileClip},
    {"Clip2", kFileClip},
    {"Shot", kFileShot},
    {"Event", kFileEvent},
    {"Set Up", kFileSetUp},
    {"All", kFileAll},
    {"Plug-in", kFilePlugin},
    {"Upgrade", kFileUpgrade},
    {"Log", kFileLog},
}};

struct FileTypeEntry {
    const char* name;
    const char* extension;  // nullptr for stills: by the still format
};

// Indexed by SdFileType. An empty extension is a final answer, whereas nullptr sends fileExtension
// on to the still format.
constexpr std::array<FileTypeEntry, kSdFileTypes> kFileTypes{{
    {"Still", nullptr},
    {"Clip", "clp"},
    {"Shot", "s73"},
    {"Event", "e73"},
    {"Set Up", "u73"},
    {"All", ""},
    {"Plug-in", "plg"},
    {"Upgrade", ""},
    {"Log", ""},
}};

// Indexed by SdStillFormat, in the enum's order.
constexpr std::array<const char*, kSdStillFormats> kStillExtensions{"bmp", "jpg", "tga", "tif", "gif", "png"};
constexpr std::array<const char*, 2> kViewNames{"List", "Thumbnail"};

template <class Table>
constexpr bool inTable(int i, const Table& table) {
    return i >= 0 && static_cast<size_t>(i) < table.size();
}

struct ResultText {
    int result;
    const char* text;
    bool onSdCardPage;
    bool onFileList;
};

// Each text takes the result through exactly one %06d. The pages differ in four rows: the file
// list alone knows -1010, the SD card page alone knows -1110, -1120 and -1130.
constexpr ResultText kSdCardResults[] = {
    {-1, "Please wait for previous process\nto complete.\n(ErrNo=%06d)", true, true},
    {-100, "Invalid Request\n(ErrNo=%06d)", true, true},
    {-200, "Invalid File Type\n(ErrNo=%06d)", true, true},
    {-1000, "Data Loading Error\n(ErrNo=%06d)", true, true},
    {-1010, "INDEX is in use.\nPlease use another INDEX.\n(ErrNo=%06d)", false, true},
    {-1100, "Data Saving Error\n(ErrNo=%06d)", true, true},
    {-1110, "SD Card is Write Protected.\n(ErrNo=%06d)", true, false},
    {-1120, "SD Card Capacity Check Error\n(ErrNo=%06d)", true, false},
    {-1130, "Insufficient Capacity on SD Card\n(ErrNo=%06d)", true, false},
    {-1200, "Initializing Error on SD Card\n(ErrNo=%06d)", true, true},
    {-1300, "Deleting Error on SD Card\n(ErrNo=%06d)", true, true},
    {-1400, "Loading Error on SD Card\n(ErrNo=%06d)", true, true},
    {-1500, "Saving Error on SD Card\n(ErrNo=%06d)", true, true},
    {-1600, "System Conflict Error\nPlease Cancel Event or Shot Memory\nand Try Again.\n(ErrNo=%06d)", true, true},
    {-1610,
     "Cannot access SD Card during\nClip or Still Recording/Playback.\nPlease stand by until complete.\n(ErrNo=%06d)",
     true, true},
    {-1900, "Time Out Error\n(ErrNo=%06d)", true, true},
};

struct VideoMemoryText {
    int result;
    const char* text;
};

constexpr VideoMemoryText kVideoMemoryResults[] = {
    {-4010, "Cannot Clip Recording or Playback,\nduring access Internal Memory.\nPlease stand by until complete.\n(ErrNo=%06d)"},
    {-4020, "Cannot Clip Recording or Playback,\nduring access SD Card.\nPlease stand by until complete.\n(ErrNo=%06d)"},
    {-4030, "Auto Backup Error\nPlease backup to internal memory\nin manual mode.\n(ErrNo=%06d)"},
};

// The formats are the tables' own, never text from a peer.
std::string formatted(const char* format, int a, int b = 0) {
    char text[256];
    // A format with one conversion ignores b, which printf permits. The width of %06d includes the
    // sign, so -1900 prints as -01900.
    const int length = std::snprintf(text, sizeof text, format, a, b);
    if (length < 0) return {};
    // snprintf returns the length the whole text would have had, so a longer text is cut to the
    // 255 characters that were stored.
    return std::string(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
}

}  // namespace

int fileTypeOfSaveType(int saveType) {
    if (!inTable(saveType, kSaveTypes)) return -1;
    return qvtable::entry(kSaveTypes, saveType).fileType;
}

// Not a full inverse of fileTypeOfSaveType: stills and clips have two save types each, and the
// lower one wins, so code 1 gives 2 (Clip1), never 3.
int firstSaveTypeOfFileType(int fileType) {
    for (size_t i = 0; i < kSaveTypes.size(); ++i)
        if (kSaveTypes[i].fileType == fileType) return static_cast<int>(i);
    return -1;
}

const char* fileExtension(int fileType, int stillFormat) {
    if (!inTable(fileType, kFileTypes)) return "";
    const char* extension = qvtable::entry(kFileTypes, fileType).extension;
    if (extension) return extension;
    if (!inTable(stillFormat, kStillExtensions)) return "";
    return qvtable::entry(kStillExtensions, stillFormat);
}

const char* saveTypeName(int saveType) {
    if (!inTable(saveType, kSaveTypes)) return "";
    return qvtable::entry(kSaveTypes, saveType).name;
}

const char* fileTypeName(int fileType) {
    if (!inTable(fileType, kFileTypes)) return "";
    return qvtable::entry(kFileTypes, fileType).name;
}

const char* listViewName(int view) {
    if (!inTable(view, kViewNames)) return "";
    return qvtable::entry(kViewNames, view);
}

const char* sdCardErrorText(int result, SdResultPage page) {
    for (const ResultText& entry : kSdCardResults) {
        if (entry.result != result) continue;
        // The first row with the result decides; a text the page does not know counts as no text.
        const bool known = page == SdResultPage::SdCard ? entry.onSdCardPage : entry.onFileList;
        return known ? entry.text : nullptr;
    }
    return nullptr;
}

std::string sdCardErrorMessage(int result, SdResultPage page) {
    if (const char* text = sdCardErrorText(result, page)) return formatted(text, result);
    return formatted("Error Code(%06d:%02d)", result, kVmemAppNumber);
}

const char* videoMemoryErrorText(int result) {
    for (const VideoMemoryText& entry : kVideoMemoryResults)
        if (entry.result == result) return entry.text;
    return nullptr;
}

std::string videoMemoryErrorMessage(int result) {
    const char* text = videoMemoryErrorText(result);
    // There is no fallback message here as there is for the SD card: a result without a text, such
    // as 2, gives an empty string.
    return text ? formatted(text, result) : std::string{};
}
