// The program's catalog of records: the record lists of the frame and of
// each menu subsystem, handed to the stand-ins through qvif::recordCatalog().
#include "catalog/catalog.h"

#include <array>
#include <cstddef>

#include "effects_records.h"
#include "frame_records.h"
#include "memory_records.h"
#include "signal_records.h"
#include "system_records.h"

namespace {

template <size_t... N>
constexpr auto joined(const qvif::RecordInfo* const (&... lists)[N]) {
    std::array<const qvif::RecordInfo*, (N + ...)> all{};
    size_t at = 0;
    for (std::span<const qvif::RecordInfo* const> list : {std::span<const qvif::RecordInfo* const>(lists)...})
        for (const qvif::RecordInfo* info : list) all[at++] = info;
    return all;
}

constexpr auto kProductRecords = joined(kFrameRecords, kEffectsRecords, kSignalRecords, kMemoryRecords, kSystemRecords);

}  // namespace

std::span<const qvif::RecordInfo* const> qvif::recordCatalog() { return kProductRecords; }
