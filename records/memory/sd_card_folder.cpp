/*
 * Keeps one process-wide card folder, builds the per-type paths from it on each call, and checks
 * file names before they are used inside it.
 */
#include "sd_card_folder.h"

#include <cstdlib>
#include <cstring>

#include "sd_vocabulary.h"
#include "table_entry.h"

namespace {

constexpr char kDefaultFolder[] = "/mnt/sd";
constexpr size_t kNameLimit = 12;

// The index is the file-type code, so the order is fixed.
constexpr const char* kTypeFolders[kSdFileTypes] = {"STILL", "CLIP", "SHOT", "EVENT", "SETUP",
                                                    "",      "PLUGIN", "UPGRADE", "LOG"};

// The environment is read once, on the first call; later changes to it have no effect.
std::string& folderSetting() {
    static std::string folder = [] {
        const char* env = std::getenv("QV_SD_CARD");
        return std::string(env && *env ? env : kDefaultFolder);
    }();
    return folder;
}

}  // namespace

const std::string& sdCardFolder() { return folderSetting(); }

void setSdCardFolder(const std::string& folder) { folderSetting() = folder.empty() ? kDefaultFolder : folder; }

const char* sdTypeFolder(int fileType) {
    if (fileType < 0 || fileType >= kSdFileTypes) return nullptr;
    return qvtable::entry(kTypeFolders, fileType);
}

std::string sdTypePath(int fileType) {
    const char* sub = sdTypeFolder(fileType);
    // A code outside 0-8 arrives as null and must be caught before the next line reads through it.
    if (!sub) return {};
    if (!*sub) return sdCardFolder();
    return sdCardFolder() + "/" + sub;
}

bool isPlainCardName(const char* name, size_t bound) {
    const size_t n = strnlen(name, bound);
    // n == bound means no terminator was found; strstr below needs one, so this test comes first.
    if (n == 0 || n == bound || n > kNameLimit || name[0] == '.') return false;
    if (std::strstr(name, "..")) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x21 || c > 0x7e || c == '/' || c == '\\') return false;
    }
    return true;
}
