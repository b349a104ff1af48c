#include "QvtkServices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>
#include <strings.h>

#include "QvtkLink.h"
#include "bmp24.h"
#include "sd_card_folder.h"

namespace {

// Codes 5 and 8 list directories, while the other codes list regular files. Code 0 also has
// picture sizes read and real thumbnails made.
constexpr int kAllCode = 5;
constexpr int kLogCode = 8;
constexpr int kStillCode = 0;
constexpr size_t kNameLimit = 12;  // 8.3 names
constexpr uint8_t kThumbnailGrey = 0x80;
constexpr int kSortNewest = 0;
constexpr int kSortOldest = 1;
constexpr int kSortByName = 2;
// Bounds the memory one still can take, because scaleBmp reads the whole file.
constexpr off_t kMaxStillBytes = 64 * 1024 * 1024;

// Copies the whole table or nothing: a status table has 27 * 100 = 2700 bytes, so a buffer of 2699
// gets -1 and stays untouched. In a larger buffer the bytes past the table are left as they were.
int copyOut(void* to, size_t size, const uint8_t* from, size_t tableSize) {
    if (!to || size < tableSize) return -1;
    std::memcpy(to, from, tableSize);
    return 0;
}

template <size_t N>
void copyIn(std::array<uint8_t, N>& to, const void* from, size_t size) {
    // Clearing first means that a short source leaves zeros behind it, not rows of the previous
    // table. A null source clears the table, and bytes beyond its size are dropped.
    to.fill(0);
    if (from) std::memcpy(to.data(), from, std::min(size, N));
}

// File extensions each type code lists; an empty list takes any name.
struct TypeExtensions {
    int code;
    const char* extensions[7];
};
constexpr TypeExtensions kExtensions[] = {
    {0, {"bmp", "jpg", "tga", "tif", "gif", "png", nullptr}},
    {1, {"clp", nullptr}},
    {2, {"s73", nullptr}},
    {3, {"e73", nullptr}},
    {4, {"u73", nullptr}},
    {6, {"plg", nullptr}},
};

// Codes 5, 7 and 8 have no entry, and null then means that the code accepts any extension.
const TypeExtensions* extensionsOf(int code) {
    for (const TypeExtensions& t : kExtensions)
        if (t.code == code) return &t;
    return nullptr;
}

bool hasExtension(const char* name, const TypeExtensions& t) {
    // Only the part after the last dot counts, in any letter case: "a.b.BMP" matches "bmp", and a
    // name without a dot matches nothing.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    for (const char* const* e = t.extensions; *e; ++e)
        if (strcasecmp(dot + 1, *e) == 0) return true;
    return false;
}

bool isTypeFolder(const char* name) {
    for (int code = 0; code < QvtkSdFileList::kTypeCodes; ++code) {
        const char* sub = sdTypeFolder(code);
        // A code may have no folder of its own, given as null or an empty name, which is skipped.
        if (sub && *sub && strcasecmp(name, sub) == 0) return true;
    }
    return false;
}

// The picture size of a BMP still, from its headers.
void readStillSize(const char* path, SdFileRecord& r) {
    uint8_t head[bmp24::kHeaderSize];
    // O_NOFOLLOW makes the open fail if the name is a symbolic link. On any failure here the
    // record keeps the size it had.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n != ssize_t(sizeof head)) return;
    if (const std::optional<bmp24::Info> info = bmp24::parse(head)) {
        r.width = int16_t(info->width);
        r.height = int16_t(info->height);
    }
}

void copyBounded(char* to, size_t size, const char* from) {
    // Cuts a long text to size - 1 characters so the terminator fits. The size must be at least 1,
    // or the subtraction wraps around.
    const size_t n = strnlen(from, size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

}  // namespace

// ---- QvtkMemory ----

QvtkMemory& QvtkMemory::instance() {
    static QvtkMemory memory;
    return memory;
}

int QvtkMemory::getShotMemStatus(void* rows, size_t size) const {
    return copyOut(rows, size, shot_.data(), shot_.size());
}

int QvtkMemory::getEventMemStatus(void* rows, size_t size) const {
    return copyOut(rows, size, event_.data(), event_.size());
}

int QvtkMemory::getEventTimeLine(void* entries, size_t size) const {
    if (!timelineReadable_) return -1;
    return copyOut(entries, size, timeline_.data(), timeline_.size());
}

void QvtkMemory::setShotMemStatus(const void* rows, size_t size) { copyIn(shot_, rows, size); }
void QvtkMemory::setEventMemStatus(const void* rows, size_t size) { copyIn(event_, rows, size); }
void QvtkMemory::setEventTimeLine(const void* entries, size_t size) {
    // Null or zero bytes mark the timeline unreadable, which is different from a timeline of
    // zeros: that one can still be read.
    timelineReadable_ = entries && size != 0;
    copyIn(timeline_, entries, size);
}

void QvtkMemory::numpadLedCtl(int key, int value) {
    // Key 10 is a gap in the numbering. Its slot in lamps_ exists so that the key can serve as the
    // index, but it stays 0.
    if (key < 0 || key >= kPadKeys || key == 10) return;
    lamps_[size_t(key)] = value;
    qvtk::link::padLamp(key, value);
}

int QvtkMemory::lamp(int key) const {
    if (key < 0 || key >= kPadKeys) return 0;
    return lamps_[size_t(key)];
}

// ---- QvtkSdFileList ----

namespace {

// The path table points into these buffers, so a new card folder rewrites the text while the
// pointers stay the same.
char cardPaths[QvtkSdFileList::kTypeCodes][QvtkSdFileList::kPathSize];

bool fillCardPaths() {
    for (int code = 0; code < QvtkSdFileList::kTypeCodes; ++code)
        copyBounded(cardPaths[code], sizeof cardPaths[code], sdTypePath(code).c_str());
    return true;
}
// Runs the first fill during static initialisation; the bool exists only to trigger it.
const bool cardPathsFilled = fillCardPaths();

}  // namespace

const char* const QvtkSdFileList::PATH_TABLE[kTypeCodes] = {
    cardPaths[0], cardPaths[1], cardPaths[2], cardPaths[3], cardPaths[4],
    cardPaths[5], cardPaths[6], cardPaths[7], cardPaths[8],
};

void QvtkSdFileList::setCardFolder(const std::string& folder) {
    setSdCardFolder(folder);
    fillCardPaths();
}

// The name limit counts the dot and extension: "ABCDEFGH.BMP" has 12 characters and passes, one
// more fails. Names starting with a dot are refused, which also drops "." and "..".
bool QvtkSdFileList::isSearchTargetFile(const char* name, int typeCode) {
    if (!name || name[0] == '\0' || name[0] == '.' || std::strlen(name) > kNameLimit) return false;
    if (typeCode < 0 || typeCode >= kTypeCodes) return false;
    const TypeExtensions* t = extensionsOf(typeCode);
    return !t || hasExtension(name, *t);
}

int QvtkSdFileList::generateFileInfoList(int typeCode) {
    files_.clear();
    thumbnails_.clear();
    failed_ = -1;
    typeCode_ = typeCode;
    if (typeCode < 0 || typeCode >= kTypeCodes) return -1;
    DIR* dir = opendir(PATH_TABLE[typeCode]);
    if (!dir) return -1;
    const bool directories = typeCode == kAllCode || typeCode == kLogCode;
    while (const dirent* e = readdir(dir)) {
        if (int(files_.size()) >= kMaxFiles) break;
        if (!isSearchTargetFile(e->d_name, typeCode)) continue;
        // The card's own type folders are no saves of "All".
        if (typeCode == kAllCode && isTypeFolder(e->d_name)) continue;
        const std::string path = std::string(PATH_TABLE[typeCode]) + "/" + e->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (directories != S_ISDIR(st.st_mode) || (!directories && !S_ISREG(st.st_mode))) continue;
        SdFileRecord r;
        copyBounded(r.file.dir, sizeof r.file.dir, PATH_TABLE[typeCode]);
        copyBounded(r.file.name, sizeof r.file.name, e->d_name);
        std::tm t{};
        localtime_r(&st.st_mtime, &t);
        r.time = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year,
                  t.tm_wday, t.tm_yday, t.tm_isdst, int32_t(t.tm_gmtoff), 0};
        if (typeCode == kStillCode) readStillSize(path.c_str(), r);
        r.thumbnail = int16_t(files_.size());
        files_.push_back(r);
    }
    closedir(dir);
    thumbnails_.assign(files_.size(), std::vector<uint8_t>(kThumbSize, 0));
    return 0;
}

// Sort keys are those of the SD card record: newest first, oldest first,
// by name.
int QvtkSdFileList::sortFileInfoList(int sortKey) {
    auto byName = [](const SdFileRecord& a, const SdFileRecord& b) {
        return strcasecmp(a.file.name, b.file.name) < 0;
    };
    auto byTime = [](const SdFileRecord& a, const SdFileRecord& b) {
        const SdFileTime& x = a.time;
        const SdFileTime& y = b.time;
        return std::tie(x.year, x.month, x.day, x.hour, x.minute, x.second) <
               std::tie(y.year, y.month, y.day, y.hour, y.minute, y.second);
    };
    switch (sortKey) {
        // Swapping the arguments, instead of reversing a sorted list, keeps files with equal times
        // in their previous order.
        case kSortNewest: std::stable_sort(files_.begin(), files_.end(), [&](auto& a, auto& b) { return byTime(b, a); }); return 0;
        case kSortOldest: std::stable_sort(files_.begin(), files_.end(), byTime); return 0;
        case kSortByName: std::stable_sort(files_.begin(), files_.end(), byName); return 0;
        default: return -1;
    }
}

const SdFileRecord* QvtkSdFileList::getFileInfo(int index) const {
    // The pointer is good until the next list is generated; after a sort the same slot may hold
    // another file.
    if (index < 0 || index >= getTotal()) return nullptr;
    return &files_[size_t(index)];
}

const uint8_t* QvtkSdFileList::getThumbnailInfo(int number) const {
    if (number < 0 || size_t(number) >= thumbnails_.size()) return nullptr;
    return thumbnails_[size_t(number)].data();
}

namespace {

// The picture of a 24-bit BMP, nearest pixel, into the thumbnail's rows in
// the file's order; false when the file is no such picture or is cut short.
bool scaleBmp(int folder, const char* name, std::vector<uint8_t>& thumbnail) {
    // Opened relative to the folder descriptor, and again refusing a symbolic link.
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::vector<uint8_t> bytes;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxStillBytes) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        ssize_t n = 0;
        while (done < bytes.size() && (n = read(fd, bytes.data() + done, bytes.size() - done)) > 0) done += size_t(n);
        // Shrinks to what was really read, so the length check below notices a file that ended
        // early.
        bytes.resize(done);
    }
    close(fd);
    const std::optional<bmp24::Info> info = bmp24::parse(bytes);
    if (!info) return false;
    const uint64_t row = bmp24::rowBytes(info->width);
    // Checks the full picture once, so the pixel reads in the loops need no test of their own.
    if (info->pixelOffset + row * uint64_t(info->height) > bytes.size()) return false;
    for (size_t y = 0; y < SdThumbnail::kHeight; ++y) {
        // Rounds down, so the source row stays below the height: with 80 thumbnail rows and a
        // height of 480, row 79 reads row 474.
        const uint64_t sy = uint64_t(y) * uint64_t(info->height) / SdThumbnail::kHeight;
        for (size_t x = 0; x < SdThumbnail::kWidth; ++x) {
            const uint64_t sx = uint64_t(x) * uint64_t(info->width) / SdThumbnail::kWidth;
            const uint8_t* p = bytes.data() + info->pixelOffset + sy * row + sx * 3;
            uint8_t* q = thumbnail.data() + offsetof(SdThumbnail, pixels) + y * SdThumbnail::kRowBytes + x * 3;
            // BMP stores blue, green, red; the thumbnail wants red first.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return true;
}

}  // namespace

int QvtkSdFileList::createThumbnailImage(int index, int) {
    const SdFileRecord* f = getFileInfo(index);
    if (!f || f->thumbnail < 0 || size_t(f->thumbnail) >= thumbnails_.size()) return -1;
    std::vector<uint8_t>& bytes = thumbnails_[size_t(f->thumbnail)];
    const char* dot = std::strrchr(f->file.name, '.');
    const bool bmp = typeCode_ == kStillCode && dot && strcasecmp(dot, ".bmp") == 0;
    if (bmp) {
        const int folder = open(PATH_TABLE[kStillCode], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool scaled = folder >= 0 && scaleBmp(folder, f->file.name, bytes);
        if (folder >= 0) close(folder);
        if (!scaled) {
            failed_ = f->thumbnail;
            return -1;
        }
    } else {
        std::fill(bytes.begin() + 1, bytes.end(), typeCode_ == kStillCode ? kThumbnailGrey : uint8_t(kThumbnailGrey / 2));
    }
    bytes[offsetof(SdThumbnail, ready)] = 1;
    return 0;
}

void QvtkSdFileList::cleanupThumbnailImage() {
    if (failed_ >= 0 && size_t(failed_) < thumbnails_.size())
        std::fill(thumbnails_[size_t(failed_)].begin(), thumbnails_[size_t(failed_)].end(), uint8_t(0));
    failed_ = -1;
}

// ---- engine requests, plug-in menus ----

QvtkRestore& QvtkRestore::instance() {
    static QvtkRestore restore;
    return restore;
}

QvtkAlarm& QvtkAlarm::instance() {
    static QvtkAlarm alarm;
    return alarm;
}

// Hides the request template of the base class, so an alarm goes out through the link and not
// through QvifConnection.
void QvtkAlarm::request(const QvifAlarmEvent& alarm) {
    ++requests_;
    qvtk::link::alarm(alarm.bytes);
}

QvtkPluginApp& QvtkPluginApp::instance() {
    static QvtkPluginApp app;
    return app;
}

// The engine opens the plug-in's menu; the id is kept for tests.
void QvtkPluginApp::openMenu(int menuId) {
    lastMenu_ = menuId;
    qvtk::link::openMenu(menuId);
}
