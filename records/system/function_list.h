// The lists of functions that user buttons and GPI ports can be assigned:
// the engine's three list records and the built-in lists that stand in for
// them until they arrive.
//
// validMask works as the list's mask words: bit (id mod 32) of word id / 32
// flags entry id, so the field table gives every entry a bit of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "qvif/fields.h"
#include "qvif/kinds.h"

// Entries follow one another at a stride of 22 bytes.
struct FunctionEntry {
    static constexpr size_t kNameSize = 13;
    static constexpr size_t kShownName = 12;  // the menus show at most this much

    static constexpr int16_t kUnused = -1;

    int16_t state = 0;  // negative: unused; the first such entry ends the list
    uint8_t id = 0;
    char name[kNameSize] = {};
    uint8_t reserved[6] = {};  // the engine's
};

// What a cleared list holds in every entry.
constexpr FunctionEntry unusedFunctionEntry() {
    FunctionEntry entry;
    entry.state = FunctionEntry::kUnused;
    return entry;
}
static_assert(sizeof(FunctionEntry) == 22);
static_assert(std::has_unique_object_representations_v<FunctionEntry>);
static_assert(offsetof(FunctionEntry, id) == 2 && offsetof(FunctionEntry, name) == 3 &&
              offsetof(FunctionEntry, reserved) == 16);

struct FunctionList {
    static constexpr size_t kEntries = 100;
    static constexpr size_t kMaskWords = 4;

    uint32_t validMask[kMaskWords] = {};
    FunctionEntry entries[kEntries];

    constexpr bool isValid(size_t id) const { return id < kEntries && (validMask[id / 32] >> (id % 32)) & 1u; }
};
static_assert(sizeof(FunctionList) == 2216);
static_assert(std::has_unique_object_representations_v<FunctionList>);
static_assert(offsetof(FunctionList, entries) == 16);

struct QvifUserButtonFunctionList : FunctionList {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::UserButtonFunctionList);
};
struct QvifGpiInFunctionList : FunctionList {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::GpiInFunctionList);
};
struct QvifGpiOutFunctionList : FunctionList {
    static constexpr uint16_t wireKind = qvif::kindNumber(qvif::Kind::GpiOutFunctionList);
};
static_assert(sizeof(QvifUserButtonFunctionList) == sizeof(FunctionList) &&
              sizeof(QvifGpiInFunctionList) == sizeof(FunctionList) &&
              sizeof(QvifGpiOutFunctionList) == sizeof(FunctionList));

inline constexpr uint16_t kFunctionListMasks[] = {0, 4, 8, 12};
inline constexpr qvif::Field kFunctionListFields[] = {
    QVIF_EACH(FunctionList, entries, 16, 0, 0),
};
static_assert(qvif::checkLayout(sizeof(FunctionList), kFunctionListMasks, kFunctionListFields));

// Copies the entry to entries[id] and sets its valid bit; an id past the
// list changes nothing.
void addFunctionEntry(FunctionList& list, unsigned id, const FunctionEntry& entry);

// The name of an entry as the menus show it: at most kShownName characters.
std::string functionName(const FunctionEntry& entry);

void userButtonDefaultFunctions(FunctionList& list);
void gpiInDefaultFunctions(FunctionList& list);
void gpiOutDefaultFunctions(FunctionList& list);

QVIF_RECORD_INFO(QvifUserButtonFunctionList, kFunctionListMasks, kFunctionListFields, -1, 1,
                 userButtonDefaultFunctions);
QVIF_RECORD_INFO(QvifGpiInFunctionList, kFunctionListMasks, kFunctionListFields, -1, 1, gpiInDefaultFunctions);
QVIF_RECORD_INFO(QvifGpiOutFunctionList, kFunctionListMasks, kFunctionListFields, -1, 1, gpiOutDefaultFunctions);
