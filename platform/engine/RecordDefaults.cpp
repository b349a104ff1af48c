/*
 * Finds a record kind in a constant table and writes that record's default bytes. Each row pairs
 * the kind and size taken from the struct with a writer made from a template: one lets a setter
 * fill a fresh record, the other takes a constant. Both end in a byte copy, so the output is the
 * struct's memory image. Nothing is kept between calls.
 */
#include "RecordDefaults.h"
#include "PluginSlots.h"

#include <cstring>
#include <type_traits>

#include "effects_records.h"
#include "frame_records.h"
#include "memory_records.h"
#include "signal_records.h"
#include "system_records.h"

namespace qvengine {
namespace {

struct RecordDefaults {
    uint16_t kind;
    uint16_t size;
    void (*write)(std::span<uint8_t> bytes);
};

// Does no size check of its own: `bytes` must hold at least sizeof(Record), which
// writeRecordDefaults makes sure of before it calls a writer.
template <class Record>
void store(const Record& record, std::span<uint8_t> bytes) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memcpy(bytes.data(), &record, sizeof record);
}

// Defaults given by a function that fills the record.
template <class Record, auto setDefaults>
void filled(std::span<uint8_t> bytes) {
    // Value-initialised, so a member the setter leaves alone has a defined value and not stack
    // garbage.
    Record record{};
    setDefaults(record);
    store(record, bytes);
}

// Defaults given as a constant record.
template <class Record, const Record& defaults>
void copied(std::span<uint8_t> bytes) {
    store(defaults, bytes);
}

// Only the kind and size come from Record; the writer has to be instantiated for the same type,
// since its signature does not show a mismatch.
template <class Record>
constexpr RecordDefaults entry(void (*write)(std::span<uint8_t>)) {
    return {Record::wireKind, uint16_t(sizeof(Record)), write};
}

const RecordDefaults kRecordDefaults[] = {
    entry<QvifSystem>(filled<QvifSystem, setSystemDefaults>),
    entry<QvifBkgd>(filled<QvifBkgd, setBkgdDefaults>),
    entry<QvifCbgd>(copied<QvifCbgd, kCbgdDefaults>),
    entry<QvifDsk>(copied<QvifDsk, kDskDefaults>),
    entry<QvifKey>(filled<QvifKey, setKeyDefaults>),
    entry<QvifChromaKey>(filled<QvifChromaKey, setChromaKeyDefaults>),
    entry<QvifPinP>(filled<QvifPinP, setPinPDefaults>),
    entry<QvifInputVideo>(filled<QvifInputVideo, setInputVideoDefaults>),
    entry<QvifInputDvi>(copied<QvifInputDvi, kInputDviDefaults>),
    entry<QvifShotMemory>(filled<QvifShotMemory, setShotMemoryDefaults>),
    entry<QvifEventMemory>(filled<QvifEventMemory, setEventMemoryDefaults>),
    entry<QvifVideoMemory>(filled<QvifVideoMemory, setVideoMemoryDefaults>),
    entry<QvifSdCard>(filled<QvifSdCard, setSdCardDefaults>),
    entry<QvifPlugin>(filled<QvifPlugin, setEmptyPluginSlots>),
    entry<QvifConfig>(filled<QvifConfig, setKeystoneDefaults>),
    entry<QvifUserButtonFunctionList>(filled<QvifUserButtonFunctionList, userButtonDefaultFunctions>),
    entry<QvifGpiInFunctionList>(filled<QvifGpiInFunctionList, gpiInDefaultFunctions>),
    entry<QvifGpiOutFunctionList>(filled<QvifGpiOutFunctionList, gpiOutDefaultFunctions>),
};

}  // namespace

bool writeRecordDefaults(const qvif::RecordInfo& info, std::span<uint8_t> bytes) {
    for (const RecordDefaults& d : kRecordDefaults) {
        if (d.kind != info.kind) continue;
        // Both sizes must match before anything is written; a mismatch ends the search instead of
        // trying later rows.
        if (d.size != info.size || bytes.size() != d.size) return false;
        d.write(bytes);
        return true;
    }
    return false;
}

}  // namespace qvengine
