// The engine's merge of a request into a stored record, driven by the
// record's field table.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "qvif/fields.h"

namespace qvif {

inline uint32_t readMask(std::span<const uint8_t> record, uint16_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, record.data() + offset, sizeof word);  // wire order is the host's (little-endian)
    return word;
}

inline void writeMask(std::span<uint8_t> record, uint16_t offset, uint32_t word) {
    std::memcpy(record.data() + offset, &word, sizeof word);
}

// True when every mask word of the request is zero: a resend request.
inline bool isResend(const RecordInfo& info, std::span<const uint8_t> request) {
    for (uint16_t m : info.masks)
        if (readMask(request, m) != 0) return false;
    return true;
}

// Copies the fields the request flags into `stored` (engine-only fields
// excepted) and ORs the bits it applied into `applied`, one word per entry
// of info.masks. Both spans must hold info.size bytes.
inline void merge(const RecordInfo& info, std::span<uint8_t> stored, std::span<const uint8_t> request,
                  std::span<uint32_t> applied) {
    for (const Field& f : info.fields) {
        if (f.flags & kEngineOnly) continue;
        for (uint16_t e = 0; e < f.count; ++e) {
            const uint16_t maskOffset = f.maskOf(e);
            const uint32_t bit = 1u << f.bitOf(e);
            if (!(readMask(request, maskOffset) & bit)) continue;
            const uint16_t at = f.offsetOf(e);
            std::memcpy(stored.data() + at, request.data() + at, f.size);
            for (size_t i = 0; i < info.masks.size(); ++i)
                if (info.masks[i] == maskOffset) applied[i] |= bit;
        }
    }
}

}  // namespace qvif
