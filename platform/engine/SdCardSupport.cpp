/*
 * Carries out card and thumbnail requests on real folders and files. sdCardAnswer copies the
 * stored bytes into a record, hands it to writeThumbnail or cardOperation, and returns their
 * result as the answer. cardOperation checks the request before it calls load, save or remove,
 * which work relative to an open folder descriptor instead of a joined path. Nothing is remembered
 * between calls: the state of the card is the folder's content, apart from the card state written
 * back into the stored record.
 */
#include "SdCardSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "FieldValues.h"
#include "bmp24.h"
#include "qvif_restore.h"
#include "qvif_sd_card.h"
#include "qvif_thumbnail.h"
#include "sd_card_folder.h"
#include "sd_vocabulary.h"

namespace qvengine {
namespace {

constexpr char kThumbnailFolder[] = "/tmp";
constexpr int32_t kStillWidth = 284;
constexpr int32_t kStillHeight = 160;

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Gives the descriptor to the caller; with fd_ at -1 the destructor no longer closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A name that fills its whole field has no terminating zero, so the length stops at the field's
// size.
std::string bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. An
// empty vector succeeds without a write.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A picture of the given colour with a lighter diagonal, so that a scaled
// copy shows where its rows went.
std::vector<uint8_t> picture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out = bmp24::header(width, height);
    const uint32_t row = bmp24::rowBytes(width);
    const size_t start = out.size();
    // BMP rows are padded to four bytes: 142 pixels need 426 bytes and take 428. The zero fill
    // sets the padding, which the loop below does not touch.
    out.resize(start + size_t(row) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Integer division maps each column to one row: at 284 x 160, column 142 gives 142 *
            // 160 / 284 = 80. Being wider than high, the picture gets one or two light pixels in a
            // row.
            const bool line = x * height / width == y;
            uint8_t* p = out.data() + start + size_t(y) * row + size_t(x) * 3;
            // A 24-bit BMP stores a pixel as blue, green, red.
            p[0] = line ? 0xff : b;
            p[1] = line ? 0xff : g;
            p[2] = line ? 0xff : r;
        }
    }
    return out;
}

// The type's folder of the card, opened without following a link inside
// the card folder; the save creates it when the card lacks it.
Fd openTypeFolder(int fileType, bool create) {
    Fd card(open(sdCardFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const char* sub = sdTypeFolder(fileType);
    if (!card.ok() || !sub) return Fd();
    // An empty subfolder name means the card folder itself, so its descriptor is passed on instead
    // of being closed here.
    if (!*sub) return Fd(card.release());
    // The result is ignored because the folder usually exists already; if it could not be made,
    // the openat below fails.
    if (create) mkdirat(card.get(), sub, 0755);
    return Fd(openat(card.get(), sub, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Only the type's own folder of this card, and a plain name inside it.
bool namesItsFolder(const SdFileInfo& file, int fileType) {
    return bounded(file.dir, sizeof file.dir) == sdTypePath(fileType) && isPlainCardName(file.name, sizeof file.name);
}

bool holdsDirectories(int fileType) { return fileType == kFileAll || fileType == kFileLog; }

// Removes the plain files of a folder (and, with `folders`, its folders with
// their plain files); links are removed as links, never followed.
bool emptyFolder(int dir, bool folders) {
    // closedir closes the descriptor given to fdopendir, so a duplicate goes in and `dir` stays
    // usable for the calls below. Both share one read position, so a second walk over the same
    // `dir` would start at its end.
    const int copy = dup(dir);
    if (copy < 0) return false;
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return false;
    }
    // Names are collected first and removed after the walk, since removing entries while readdir
    // runs may change what it returns.
    std::vector<std::string> files, subfolders;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        (S_ISDIR(st.st_mode) ? subfolders : files).push_back(e->d_name);
    }
    closedir(d);
    bool ok = true;
    // `&=` keeps going after a failure, so one file that cannot be removed does not keep the
    // others.
    for (const std::string& f : files) ok &= unlinkat(dir, f.c_str(), 0) == 0;
    // A subfolder left in place counts as failure: the caller could not remove this folder with it
    // inside.
    if (!folders) return ok && subfolders.empty();
    for (const std::string& f : subfolders) {
        Fd sub(openat(dir, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The recursion passes false, so it goes one level deep: a folder within a subfolder
        // stays, and so does that subfolder. The removal is tried only once the subfolder is
        // empty.
        ok &= sub.ok() && emptyFolder(sub.get(), false) && unlinkat(dir, f.c_str(), AT_REMOVEDIR) == 0;
    }
    return ok;
}

int16_t save(const QvifSdCard& r, int fileType) {
    Fd dir = openTypeFolder(fileType, true);
    if (!dir.ok()) return kSdSaveError;
    const char* name = r.file.name;
    if (holdsDirectories(fileType)) return mkdirat(dir.get(), name, 0755) == 0 ? kSdDone : kSdSaveError;
    // O_EXCL makes the save fail when the name exists, even as a link, so nothing is overwritten;
    // mkdirat above behaves the same way.
    Fd file(openat(dir.get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.ok()) return kSdSaveError;
    const char* dot = std::strrchr(name, '.');
    std::vector<uint8_t> bytes;
    if (fileType == kFileStill && dot && strcasecmp(dot, ".bmp") == 0) {
        // The save type varies the blue part, modulo 256: type 0 gives 0x80, type 1 gives 0xc0 and
        // type 2 wraps to 0.
        bytes = picture(kStillWidth, kStillHeight, 0x20, 0x60, uint8_t(0x80 + r.fileType * 0x40));
    } else {
        const std::string text = std::string("QV-730 ") + saveTypeName(r.fileType) + " data\n";
        bytes.assign(text.begin(), text.end());
    }
    return writeAll(file.get(), bytes) ? kSdDone : kSdSaveError;
}

// Reads no content: a load succeeds when the named entry exists and is of the kind its type calls
// for, a folder or a plain file. A link is neither, as it is examined without being followed.
int16_t load(const QvifSdCard& r, int fileType) {
    constexpr uint16_t kPluginSlots = 10;
    // Slots run from 0 to 9. Checked before the card is opened, so index 10 is an invalid request
    // whether or not the file exists.
    if (fileType == kFilePlugin && r.index >= kPluginSlots) return kSdInvalidRequest;
    Fd dir = openTypeFolder(fileType, false);
    struct stat st {};
    if (!dir.ok() || fstatat(dir.get(), r.file.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return kSdLoadError;
    const bool right = holdsDirectories(fileType) ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    return right ? kSdDone : kSdLoadError;
}

int16_t remove(const QvifSdCard& r, int fileType) {
    Fd dir = openTypeFolder(fileType, false);
    struct stat st {};
    if (!dir.ok() || fstatat(dir.get(), r.file.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return kSdDeleteError;
    if (S_ISREG(st.st_mode)) return unlinkat(dir.get(), r.file.name, 0) == 0 ? kSdDone : kSdDeleteError;
    // A folder may be deleted only for the types that store their saves as folders.
    if (!S_ISDIR(st.st_mode) || !holdsDirectories(fileType)) return kSdDeleteError;
    Fd saved(openat(dir.get(), r.file.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!saved.ok() || !emptyFolder(saved.get(), false)) return kSdDeleteError;
    return unlinkat(dir.get(), r.file.name, AT_REMOVEDIR) == 0 ? kSdDone : kSdDeleteError;
}

// An initialised card holds the type folders, all empty, and nothing else.
int16_t initialise() {
    Fd card(open(sdCardFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!card.ok()) return kSdInitialiseError;
    // Emptying comes first, as the mkdirat calls below count an existing folder as an error.
    bool ok = emptyFolder(card.get(), true);
    for (int type = 0; type < kSdFileTypes; ++type) {
        const char* sub = sdTypeFolder(type);
        if (sub && *sub) ok &= mkdirat(card.get(), sub, 0755) == 0;
    }
    return ok ? kSdDone : kSdInitialiseError;
}

int16_t cardOperation(QvifSdCard& r, std::ostream& log) {
    const int fileType = fileTypeOfSaveType(r.fileType);
    // Handled before the file type and name are checked, because initialising uses neither.
    if (r.operation == QvifSdCard::kInitialise) {
        const int16_t result = initialise();
        if (result == kSdDone) r.cardState = QvifSdCard::kReady;
        log << "qvengine: SD card initialised in " << sdCardFolder() << (result ? " with errors" : "") << "\n";
        return result;
    }
    if (r.operation > QvifSdCard::kDelete) return kSdInvalidRequest;
    if (fileType < 0) return kSdInvalidFileType;
    // Has to come before the switch: load, save and remove pass r.file.name to the system calls as
    // it stands.
    if (!namesItsFolder(r.file, fileType)) {
        log << "qvengine: SD card request refused: not a plain name in the type's folder\n";
        return kSdInvalidRequest;
    }
    switch (r.operation) {
        case QvifSdCard::kLoad: return load(r, fileType);
        case QvifSdCard::kSave: return save(r, fileType);
        default: return remove(r, fileType);
    }
}

// A failed operation at the console too, in the words the page shows it in
// (its lines joined by blanks); the client's file name quoted as input is.
void logFailure(const QvifSdCard& r, int16_t result, std::ostream& log) {
    // Indexed by the operation number, so the order must follow the operation constants.
    static constexpr const char* kOperations[] = {"load", "save", "initialise", "delete"};
    const bool known = r.operation < std::size(kOperations);
    std::string text = sdCardErrorMessage(result, SdResultPage::SdCard);
    std::replace(text.begin(), text.end(), '\n', ' ');
    log << "qvengine: SD card " << (known ? kOperations[r.operation] : "operation");
    if (known && r.operation != QvifSdCard::kInitialise)
        log << " of " << quoteInput(bounded(r.file.name, sizeof r.file.name)) << " in "
            << quoteInput(bounded(r.file.dir, sizeof r.file.dir));
    log << " failed: " << text << "\n";
}

// /tmp/thumbNN.bmp, written to a file of its own and renamed into place, so
// that a reader never sees half a picture and a link there is replaced.
int16_t writeThumbnail(const QvifThumbnail& r, std::ostream& log) {
    constexpr int16_t kFailed = -1;
    const bool knownTile = r.tileId == QvifThumbnail::kStill1 || r.tileId == QvifThumbnail::kStill2 ||
                           r.tileId == QvifThumbnail::kClip1 || r.tileId == QvifThumbnail::kClip2;
    char name[SdFileInfo::kNameSize];
    std::snprintf(name, sizeof name, "thumb%d.bmp", int{r.tileId});
    // The expected name is built from the tile id and the client's must equal it; the path below
    // uses the built one.
    if (!knownTile || bounded(r.file.dir, sizeof r.file.dir) != kThumbnailFolder ||
        bounded(r.file.name, sizeof r.file.name) != name || r.width != QvifThumbnail::kWidth ||
        r.height != QvifThumbnail::kHeight) {
        log << "qvengine: thumbnail request refused: only /tmp/thumbNN.bmp of a tile, 142 x 80\n";
        return kFailed;
    }
    const std::string path = std::string(kThumbnailFolder) + "/" + name;
    // Placed in the same folder as the target, so that the rename stays within one file system.
    // mkstemp replaces the X's in the string itself, which rename and unlink then use.
    std::string temporary = path + ".XXXXXX";
    Fd file(mkstemp(temporary.data()));
    if (!file.ok()) return kFailed;
    // Gives tiles different colours: id 10 has red 40 and blue 215.
    const uint8_t shade = uint8_t(r.tileId * 4);
    const bool written = writeAll(file.get(), picture(r.width, r.height, shade, 0x40, uint8_t(0xff - shade)));
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return kFailed;
    }
    return 0;
}

template <class Record>
bool read(std::span<const uint8_t> stored, Record& r) {
    // Only an exact size is accepted; otherwise `r` is left as it was. The copy also avoids any
    // alignment demand on the stored bytes.
    if (stored.size() != sizeof r) return false;
    std::memcpy(&r, stored.data(), sizeof r);
    return true;
}

}  // namespace

void logServiceRequest(uint16_t kind, std::span<const uint8_t> bytes, std::ostream& log) {
    if (kind == QvifRestore::wireKind) {
        QvifRestore r;
        if (!read(bytes, r)) return;
        log << "qvengine: restore requested: command " << r.command << ", parts " << r.parts << ", flag "
            << int{r.flag} << "\n";
    }
}

void logAlarm(std::span<const uint8_t, 3> bytes, std::ostream& log) {
    char text[16];
    // Two hex digits a byte: 1, 10 and 255 give "01 0a ff", nine characters with the terminator.
    std::snprintf(text, sizeof text, "%02x %02x %02x", bytes[0], bytes[1], bytes[2]);
    log << "qvengine: alarm requested: " << text << "\n";
}

std::optional<int16_t> sdCardAnswer(uint16_t kind, std::span<uint8_t> stored, int16_t configured, std::ostream& log) {
    if (kind == QvifThumbnail::wireKind) {
        QvifThumbnail r;
        // A forced error or a record of another size returns the configured answer, and no picture
        // is written.
        if (configured != 0 || !read(stored, r)) return configured;
        return writeThumbnail(r, log);
    }
    if (kind != QvifSdCard::wireKind) return configured;
    QvifSdCard r;
    if (!read(stored, r)) return configured;
    // Tested before the configured answer, so a setting change stays unanswered even when an error
    // is forced.
    if (r.status.command != QvifSdCard::kStartOperation) return std::nullopt;
    // A forced error skips the card operation but is still logged as a failure below.
    const int16_t result = configured != 0 ? configured : cardOperation(r, log);
    if (result != kSdDone) logFailure(r, result, log);
    // Brings the card state set by an initialise back to the stored record; after a forced error
    // the stored bytes stay as they were.
    if (configured == 0) std::memcpy(stored.data(), &r, sizeof r);
    return result;
}

}  // namespace qvengine
