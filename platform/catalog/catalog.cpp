/*
 * Gathers the record lists into one catalog and finds records in it by kind or name. The frame
 * records always take part; each other list joins only if its macro was defined above. Lookups
 * walk the catalog from the front, so the first match wins.
 */
#include "catalog/catalog.h"

#include <vector>

#include "frame_records.h"
#if defined(QV_HAVE_EFFECTS_RECORDS) && __has_include("effects_records.h")
#include "effects_records.h"
// Defined only when the build asks for the list and its header can be found; build() tests just
// this macro.
#define QV_EFFECTS_LIST kEffectsRecords
#endif
#if defined(QV_HAVE_SIGNAL_RECORDS) && __has_include("signal_records.h")
#include "signal_records.h"
#define QV_SIGNAL_LIST kSignalRecords
#endif
#if defined(QV_HAVE_MEMORY_RECORDS) && __has_include("memory_records.h")
#include "memory_records.h"
#define QV_MEMORY_LIST kMemoryRecords
#endif
#if defined(QV_HAVE_SYSTEM_RECORDS) && __has_include("system_records.h")
#include "system_records.h"
#define QV_SYSTEM_LIST kSystemRecords
#endif

namespace qvif {
namespace {

// Taking the array by reference lets N follow each list's length.
template <size_t N>
void append(std::vector<const RecordInfo*>& all, const RecordInfo* const (&list)[N]) {
    for (const RecordInfo* info : list) all.push_back(info);
}

std::vector<const RecordInfo*> build() {
    std::vector<const RecordInfo*> all;
    append(all, kFrameRecords);
#ifdef QV_EFFECTS_LIST
    append(all, QV_EFFECTS_LIST);
#endif
#ifdef QV_SIGNAL_LIST
    append(all, QV_SIGNAL_LIST);
#endif
#ifdef QV_MEMORY_LIST
    append(all, QV_MEMORY_LIST);
#endif
#ifdef QV_SYSTEM_LIST
    append(all, QV_SYSTEM_LIST);
#endif
    return all;
}

constexpr std::string_view kPrefix = "Qvif";

std::string_view withoutPrefix(std::string_view name) {
    return name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : name;
}

}  // namespace

std::span<const RecordInfo* const> recordCatalog() {
    // Built once, on first use, and never changed afterwards, so the returned spans stay valid.
    static const std::vector<const RecordInfo*> all = build();
    return all;
}

const RecordInfo* findRecord(uint16_t kind, std::span<const RecordInfo* const> catalog) {
    for (const RecordInfo* info : catalog)
        if (info->kind == kind) return info;
    return nullptr;
}

const RecordInfo* findRecord(Kind kind, std::span<const RecordInfo* const> catalog) {
    return findRecord(kindNumber(kind), catalog);
}

const RecordInfo* findRecord(std::string_view name, std::span<const RecordInfo* const> catalog) {
    // Both names lose the prefix, so "System" finds "QvifSystem".
    for (const RecordInfo* info : catalog)
        if (withoutPrefix(info->name) == withoutPrefix(name)) return info;
    return nullptr;
}

}  // namespace qvif
