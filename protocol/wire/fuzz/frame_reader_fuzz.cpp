// The frame reader on arbitrary byte streams fed in pieces of varying size:
// every frame it hands out passes the frame check and re-encodes to exactly
// the bytes it came from, and a reader that failed stays failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "catalog/catalog.h"
#include "wire/wire.h"

using qvif::wire::Direction;
using qvif::wire::FrameReader;
using qvif::wire::Message;

namespace {

[[noreturn]] void finding() { std::abort(); }

}  // namespace

// Byte 0: the direction of travel; byte 1: the seed of the piece sizes;
// the rest: the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Direction travelling = (data[0] & 1) ? Direction::ToEngine : Direction::ToClient;
    unsigned pieces = data[1] | 1u;
    const std::span<const uint8_t> stream(data + 2, size - 2);
    const auto catalog = qvif::recordCatalog();

    FrameReader reader(travelling, catalog);
    std::vector<uint8_t> reencoded;
    bool failed = false;
    size_t at = 0;
    while (at < stream.size()) {
        pieces = pieces * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>(1 + (pieces >> 16) % 97, stream.size() - at);
        reader.feed(stream.subspan(at, piece));
        at += piece;
        for (Message m;;) {
            const FrameReader::Status s = reader.next(m);
            if (s == FrameReader::Status::NeedMore) break;
            if (s == FrameReader::Status::Error) {
                failed = true;
                break;
            }
            if (failed) finding();  // a failed reader handed out a frame
            if (!qvif::wire::check(m, travelling, catalog).empty()) finding();
            qvif::wire::appendFrame(reencoded, m);
        }
        if (failed) {
            Message m;
            if (reader.next(m) != FrameReader::Status::Error) finding();
            break;
        }
    }
    if (reencoded.size() > stream.size()) finding();
    if (!std::equal(reencoded.begin(), reencoded.end(), stream.begin())) finding();
    return 0;
}
