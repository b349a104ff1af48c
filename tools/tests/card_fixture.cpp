/*
 * Prepares and inspects card images through plain POSIX calls. A test makes a sparse image in a
 * temporary folder, lets the formatter work on it, then reads or alters single bytes by absolute
 * byte offset, or cuts the partition out for an external program. The file helpers throw when a
 * call fails or moves fewer bytes than asked, whereas run reports failure through its status.
 */
#include "card_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cardtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "cardtest.XXXXXX").string();
    // mkdtemp overwrites the X characters in place, which is why it gets the string's own buffer.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void makeSparseImage(const std::string& path, uint64_t sectors)
{
    // O_TRUNC drops old content, so the file grown by ftruncate reads as zeros throughout.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(sectors * kSector)) != 0)
        throw std::runtime_error("cannot make " + path);
    ::close(fd);
}

std::vector<uint8_t> readBytes(const std::string& path, uint64_t offset, size_t length)
{
    std::vector<uint8_t> bytes(length);
    int fd = ::open(path.c_str(), O_RDONLY);
    ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), length, static_cast<off_t>(offset));
    if (fd >= 0)
        ::close(fd);
    if (got != static_cast<ssize_t>(length))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_RDWR);
    ssize_t done = fd < 0 ? -1 : ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (fd >= 0)
        ::close(fd);
    if (done != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot write " + path);
}

void extractFrom(const std::string& image, uint64_t offset, const std::string& out)
{
    int in = ::open(image.c_str(), O_RDONLY);
    int to = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || to < 0)
        throw std::runtime_error("cannot open " + image + " or " + out);
    const off_t end = ::lseek(in, 0, SEEK_END);
    // Setting the length first lets skipped holes, also one at the end, read as zeros.
    if (::ftruncate(to, end - static_cast<off_t>(offset)) != 0)
        throw std::runtime_error("cannot size " + out);
    std::vector<char> chunk(1 << 20);
    off_t at = static_cast<off_t>(offset);
    while (at < end) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        // SEEK_DATA fails when only a hole is left, which ends the copy normally.
        if (data < 0)
            break;
        // The end of the file counts as a hole, so the last data run is bounded too.
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        for (off_t position = data; position < hole;) {
            const auto want = static_cast<size_t>(std::min<off_t>(hole - position, static_cast<off_t>(chunk.size())));
            ssize_t got = ::pread(in, chunk.data(), want, position);
            if (got <= 0 ||
                ::pwrite(to, chunk.data(), static_cast<size_t>(got), position - static_cast<off_t>(offset)) != got)
                throw std::runtime_error("cannot copy " + image);
            position += got;
        }
        at = hole;
    }
    ::close(in);
    ::close(to);
}

Run run(const std::string& command)
{
    Run result{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    // Drains the pipe before pclose waits, or a child with much output would block.
    while (size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandLine::CommandLine(std::string program, const std::vector<std::string>& arguments)
{
    words_.push_back(std::move(program));
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    // Pointers are taken once words_ is complete, because growing the vector could move the
    // strings.
    for (auto& word : words_)
        pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
}

uint16_t le16(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

uint32_t le32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Widening before the shift keeps a high half from 0x8000 up out of a signed int's sign bit.
    // Bytes 5F 00 00 00 give 95.
    return static_cast<uint32_t>(le16(bytes, offset)) | static_cast<uint32_t>(le16(bytes, offset + 2)) << 16;
}

}  // namespace cardtest
