// The program's catalog joins every subsystem's record list, each record
// once, so that the stand-ins find a new record as soon as its subsystem
// lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "effects_records.h"
#include "frame_records.h"
#include "memory_records.h"
#include "signal_records.h"
#include "system_records.h"

namespace {

using List = std::span<const qvif::RecordInfo* const>;

// One case of the parameterised suite below: a label and a view of one subsystem's list. The span
// owns nothing; it points into constexpr arrays that live as long as the program.
struct SubsystemList {
    const char* name;
    List records;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const SubsystemList& c, std::ostream* os) { *os << c.name; }

class CatalogList : public ::testing::TestWithParam<SubsystemList> {};

TEST_P(CatalogList, EveryRecordIsFoundByKindAndName) {
    for (const qvif::RecordInfo* info : GetParam().records) {
        // Pointers are compared, not contents: if two records shared a kind, the lookup could
        // return just one of them and the check of the other would fail.
        EXPECT_EQ(qvif::findRecord(info->kind), info) << info->name;
        EXPECT_EQ(qvif::findRecord(std::string_view(info->name)), info) << info->name;
    }
}

// The label becomes the suffix of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Subsystems, CatalogList,
                         ::testing::Values(SubsystemList{"frame", kFrameRecords},
                                           SubsystemList{"effects", kEffectsRecords},
                                           SubsystemList{"signal", kSignalRecords},
                                           SubsystemList{"memory", kMemoryRecords},
                                           SubsystemList{"system", kSystemRecords}),
                         [](const ::testing::TestParamInfo<SubsystemList>& p) { return std::string(p.param.name); });

TEST(RecordCatalog, HoldsTheListsAndNothingElseEachKindAndNameOnce) {
    const List lists[] = {kFrameRecords, kEffectsRecords, kSignalRecords, kMemoryRecords, kSystemRecords};
    size_t listed = 0;
    for (List l : lists) listed += l.size();
    const auto catalog = qvif::recordCatalog();
    // A list joined into the catalog but absent from the array above makes the counts differ, so a
    // new subsystem must be added there too.
    EXPECT_EQ(catalog.size(), listed);
    std::set<uint16_t> kinds;
    std::set<std::string> names;
    for (const qvif::RecordInfo* info : catalog) {
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(kinds.insert(info->kind).second) << info->name;
        EXPECT_TRUE(names.insert(info->name).second) << info->name;
    }
}

// The engine writes a fresh record's defaults into a buffer of the record's
// size; a writer never goes past it, nor writes into one of another size.
TEST(RecordCatalog, DefaultsWriteTheRecordsSizeOnly) {
    constexpr uint8_t kUntouched = 0xa5;
    size_t withDefaults = 0;
    for (const qvif::RecordInfo* info : qvif::recordCatalog()) {
        if (!info->defaults) continue;
        ++withDefaults;
        // One byte more than the record: the full buffer is the too-long case, and its last byte
        // is the guard for the good call. For a 36-byte record, 37 and 35 bytes must be refused
        // and 36 accepted.
        std::vector<uint8_t> bytes(info->size + 1u, kUntouched);
        EXPECT_FALSE(info->defaults(bytes)) << info->name;
        EXPECT_FALSE(info->defaults(std::span(bytes).first(info->size - 1u))) << info->name;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kUntouched), ptrdiff_t(bytes.size())) << info->name;
        EXPECT_TRUE(info->defaults(std::span(bytes).first(info->size))) << info->name;
        EXPECT_EQ(bytes.back(), kUntouched) << info->name;
    }
    // Keeps the test from passing when every record was skipped.
    EXPECT_GT(withDefaults, 0u);
}

}  // namespace
