// Helpers of the card tests: a temporary folder, sparse card images and the
// external programs that judge them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cardtest {

inline constexpr uint64_t kSector = 512;
inline constexpr uint64_t kFat16Card = 262144;   // 128 MiB, start 95
inline constexpr uint64_t kFat32Card = 8388608;  // 4 GiB, start 8192

// A folder made for one test and removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A sparse file of `sectors` 512-byte sectors.
void makeSparseImage(const std::string& path, uint64_t sectors);
std::vector<uint8_t> readBytes(const std::string& path, uint64_t offset, size_t length);
void writeBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);
// Copies the bytes of `image` from `offset` on into a new sparse file,
// skipping the holes.
void extractFrom(const std::string& image, uint64_t offset, const std::string& out);

struct Run {
    int status;
    std::string output;  // standard output and standard error
};
Run run(const std::string& command);

// A command line for the programs' main functions.
class CommandLine {
public:
    CommandLine(std::string program, const std::vector<std::string>& arguments);
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

uint16_t le16(const std::vector<uint8_t>& bytes, size_t offset);
uint32_t le32(const std::vector<uint8_t>& bytes, size_t offset);

}  // namespace cardtest
