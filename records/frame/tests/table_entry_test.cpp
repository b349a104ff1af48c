// The checked table read: every index inside the table gives its entry, and
// any index outside it, of any integer type, ends the program saying where.
#include <gtest/gtest.h>

#include <cstdint>

#include "table_entry.h"

namespace {

constexpr const char* kNames[] = {"zero", "one", "two"};

TEST(TableEntry, EveryIndexInsideGivesItsEntry) {
    EXPECT_STREQ(qvtable::entry(kNames, 0), "zero");
    EXPECT_STREQ(qvtable::entry(kNames, uint8_t{2}), "two");
    EXPECT_STREQ(qvtable::entry(kNames, int16_t{1}), "one");
    static_assert(qvtable::entry(kNames, 1)[0] == 'o');
}

struct Outside {
    const char* name;
    long long index;
};
void PrintTo(const Outside& c, std::ostream* os) { *os << c.name; }

class TableEntryOutside : public testing::TestWithParam<Outside> {};

TEST_P(TableEntryOutside, EndsTheProgramWithTheIndexAndWhere) {
    // The child is forked, not started afresh: a cross build runs this binary
    // through an emulator, which a fresh exec of it would bypass.
    GTEST_FLAG_SET(death_test_style, "fast");
    const long long index = GetParam().index;
    EXPECT_DEATH(qvtable::entry(kNames, index), "table_entry_test.cpp:[0-9]+: table read at index " +
                                                     std::to_string(index) + " of a table of 3 entries");
}

INSTANTIATE_TEST_SUITE_P(Table, TableEntryOutside,
                         testing::Values(Outside{"OnePast", 3}, Outside{"Negative", -1}, Outside{"Far", 1000000}),
                         [](const auto& p) { return std::string(p.param.name); });

// An unsigned index past the table, and a narrow signed one below it.
TEST(TableEntry, ItsOwnTypeOfIndexIsCheckedToo) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(qvtable::entry(kNames, uint8_t{200}), "index 200 of a table of 3");
    EXPECT_DEATH(qvtable::entry(kNames, int8_t{-128}), "index -128 of a table of 3");
}

}  // namespace
