#include "QvtkServices.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <tuple>
#include <strings.h>

#include "QvtkLink.h"

namespace {

constexpr int kAllCode = 5;
constexpr int kLogCode = 8;
constexpr int kStillCode = 0;
constexpr size_t kNameLimit = 12;  // 8.3 names
constexpr uint8_t kThumbnailGrey = 0x80;
constexpr int kSortByName = 0;

int copyOut(void* to, size_t size, const uint8_t* from, size_t tableSize) {
    if (!to || size < tableSize) return -1;
    std::memcpy(to, from, tableSize);
    return 0;
}

template <size_t N>
void copyIn(std::array<uint8_t, N>& to, const void* from, size_t size) {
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

const TypeExtensions* extensionsOf(int code) {
    for (const TypeExtensions& t : kExtensions)
        if (t.code == code) return &t;
    return nullptr;
}

bool hasExtension(const char* name, const TypeExtensions& t) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    for (const char* const* e = t.extensions; *e; ++e)
        if (strcasecmp(dot + 1, *e) == 0) return true;
    return false;
}

void copyBounded(char* to, size_t size, const char* from) {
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
    return copyOut(entries, size, timeline_.data(), timeline_.size());
}

void QvtkMemory::setShotMemStatus(const void* rows, size_t size) { copyIn(shot_, rows, size); }
void QvtkMemory::setEventMemStatus(const void* rows, size_t size) { copyIn(event_, rows, size); }
void QvtkMemory::setEventTimeLine(const void* entries, size_t size) { copyIn(timeline_, entries, size); }

void QvtkMemory::numpadLedCtl(int key, int value) {
    if (key < 0 || key >= kPadKeys || key == 10) return;
    lamps_[size_t(key)] = value;
}

int QvtkMemory::lamp(int key) const {
    if (key < 0 || key >= kPadKeys) return 0;
    return lamps_[size_t(key)];
}

// ---- QvtkSdFileList ----

const char* const QvtkSdFileList::PATH_TABLE[kTypeCodes] = {
    "/mnt/sd/STILL",  "/mnt/sd/CLIP",   "/mnt/sd/SHOT",    "/mnt/sd/EVENT", "/mnt/sd/SETUP",
    "/mnt/sd",        "/mnt/sd/PLUGIN", "/mnt/sd/UPGRADE", "/mnt/sd/LOG",
};

bool QvtkSdFileList::isSearchTargetFile(const char* name, int typeCode) {
    if (!name || name[0] == '\0' || name[0] == '.' || std::strlen(name) > kNameLimit) return false;
    if (typeCode < 0 || typeCode >= kTypeCodes) return false;
    const TypeExtensions* t = extensionsOf(typeCode);
    return !t || hasExtension(name, *t);
}

int QvtkSdFileList::generateFileInfoList(int typeCode) {
    files_.clear();
    thumbnails_.clear();
    typeCode_ = typeCode;
    if (typeCode < 0 || typeCode >= kTypeCodes) return -1;
    DIR* dir = opendir(PATH_TABLE[typeCode]);
    if (!dir) return -1;
    const bool directories = typeCode == kAllCode || typeCode == kLogCode;
    while (const dirent* e = readdir(dir)) {
        if (int(files_.size()) >= kMaxFiles) break;
        if (!isSearchTargetFile(e->d_name, typeCode)) continue;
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
        r.thumbnail = int16_t(files_.size());
        files_.push_back(r);
    }
    closedir(dir);
    thumbnails_.assign(files_.size(), std::vector<uint8_t>(kThumbSize, 0));
    return 0;
}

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
    if (sortKey == kSortByName)
        std::stable_sort(files_.begin(), files_.end(), byName);
    else
        std::stable_sort(files_.begin(), files_.end(), byTime);
    return 0;
}

const SdFileRecord* QvtkSdFileList::getFileInfo(int index) const {
    if (index < 0 || index >= getTotal()) return nullptr;
    return &files_[size_t(index)];
}

const uint8_t* QvtkSdFileList::getThumbnailInfo(int number) const {
    if (number < 0 || size_t(number) >= thumbnails_.size()) return nullptr;
    return thumbnails_[size_t(number)].data();
}

// The stand-in has no decoder: a made thumbnail is a grey picture.
int QvtkSdFileList::createThumbnailImage(int index, int) {
    const SdFileRecord* f = getFileInfo(index);
    if (!f || f->thumbnail < 0 || size_t(f->thumbnail) >= thumbnails_.size()) return -1;
    std::vector<uint8_t>& t = thumbnails_[size_t(f->thumbnail)];
    std::fill(t.begin() + 1, t.end(), typeCode_ == kStillCode ? kThumbnailGrey : uint8_t(kThumbnailGrey / 2));
    t[0] = 1;
    return 0;
}

void QvtkSdFileList::cleanupThumbnailImage() {
    for (std::vector<uint8_t>& t : thumbnails_) t[0] = 0;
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

QvtkPluginApp& QvtkPluginApp::instance() {
    static QvtkPluginApp app;
    return app;
}

// The engine opens the plug-in's menu; the id is kept for tests.
void QvtkPluginApp::openMenu(int menuId) {
    lastMenu_ = menuId;
    qvtk::link::openMenu(menuId);
}
