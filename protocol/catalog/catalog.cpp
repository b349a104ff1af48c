/*
 * Looks records up by number or by name, walking the given catalog from the front, so the first
 * match wins and null means there is none.
 */
#include "catalog/catalog.h"

namespace qvif {
namespace {

constexpr std::string_view kPrefix = "Qvif";

// The result is a view into the caller's characters and lives only as long as they do.
std::string_view withoutPrefix(std::string_view name) {
    return name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : name;
}

}  // namespace

const RecordInfo* findRecord(uint16_t kind, std::span<const RecordInfo* const> catalog) {
    for (const RecordInfo* info : catalog)
        if (info->kind == kind) return info;
    return nullptr;
}

const RecordInfo* findRecord(Kind kind, std::span<const RecordInfo* const> catalog) {
    return findRecord(kindNumber(kind), catalog);
}

const RecordInfo* findRecord(std::string_view name, std::span<const RecordInfo* const> catalog) {
    for (const RecordInfo* info : catalog)
        if (withoutPrefix(info->name) == withoutPrefix(name)) return info;
    return nullptr;
}

}  // namespace qvif
