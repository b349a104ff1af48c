// A card folder made by the test: a temporary folder with the card's type
// folders, set as the card for the toolkit and the engine, removed at the
// end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QvtkServices.h"
#include "bmp24.h"
#include "sd_card_folder.h"

namespace vmem_test {

class CardFolder {
public:
    CardFolder() {
        char name[] = "/tmp/qvcard.XXXXXX";
        root_ = mkdtemp(name) ? name : "";
        for (int code = 0; code < 9; ++code)
            if (code != 5) std::filesystem::create_directories(sdTypePathIn(code));
        QvtkSdFileList::setCardFolder(root_);
    }
    CardFolder(const CardFolder&) = delete;
    CardFolder& operator=(const CardFolder&) = delete;
    ~CardFolder() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    const std::string& root() const { return root_; }
    std::string folder(int code) const { return sdTypePathIn(code); }
    std::string path(int code, const std::string& name) const { return folder(code) + "/" + name; }

    void file(int code, const std::string& name, const std::string& text = "data") const {
        std::ofstream(path(code, name), std::ios::binary) << text;
    }
    // A still of w x h pixels whose colour is (r, g, b) everywhere but the
    // bottom row, which is white.
    void bmp(const std::string& name, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) const {
        std::vector<uint8_t> bytes = bmp24::header(w, h);
        const uint32_t row = bmp24::rowBytes(w);
        for (int32_t y = 0; y < h; ++y) {
            std::vector<uint8_t> line(row, 0);
            for (int32_t x = 0; x < w; ++x) {
                line[size_t(x) * 3] = y == 0 ? 0xff : b;
                line[size_t(x) * 3 + 1] = y == 0 ? 0xff : g;
                line[size_t(x) * 3 + 2] = y == 0 ? 0xff : r;
            }
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
        std::ofstream(path(0, name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Sets the file's modification time (seconds since 1970).
    void age(int code, const std::string& name, long seconds) const {
        const auto t = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
        std::filesystem::last_write_time(path(code, name), t);
    }

private:
    std::string sdTypePathIn(int code) const {
        const char* sub = sdTypeFolder(code);
        return sub && *sub ? root_ + "/" + sub : root_;
    }
    std::string root_;
};

}  // namespace vmem_test
