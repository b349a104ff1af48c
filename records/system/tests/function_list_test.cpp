// addFunctionEntry and the three built-in function lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "function_list.h"
#include "qvif_text.h"
#include "record_table_check.h"

namespace {

// Sets only the state, id and name, and leaves the other bytes as default construction made them.
// The byte comparisons below take those bytes in as well, so an expected entry built here also
// fixes what reserved must hold.
FunctionEntry entry(int16_t state, uint8_t id, const char* name) {
    FunctionEntry e;
    e.state = state;
    e.id = id;
    qvif::setRecordText(e.name, name);
    return e;
}

TEST(AddFunctionEntry, CopiesTheEntryAndSetsItsBit) {
    FunctionList list;
    FunctionEntry e = entry(0, 99, "LAST");
    // A non-zero reserved byte makes the byte comparison show that the entry is copied whole, not
    // just its state, id and name.
    e.reserved[5] = 0x77;
    addFunctionEntry(list, 99, e);
    // Id 99 is 3 * 32 + 3, hence bit 3 of mask word 3.
    EXPECT_EQ(list.validMask[3], 1u << 3);
    EXPECT_EQ(list.validMask[0] | list.validMask[1] | list.validMask[2], 0u);
    EXPECT_EQ(qvif::test::bytesOf(list.entries[99]), qvif::test::bytesOf(e));
    EXPECT_TRUE(list.isValid(99));
    EXPECT_FALSE(list.isValid(98));
}

// 100 is the first id without an entry. 4096 would become 0 if it were cut to eight bits, and ~0u
// is the largest id an unsigned can hold. Comparing the whole list shows that neither an entry nor
// a mask bit changed.
TEST(AddFunctionEntry, IgnoresIdsPastTheList) {
    FunctionList list;
    const std::vector<uint8_t> before = qvif::test::bytesOf(list);
    for (unsigned id : {100u, 101u, 4096u, ~0u}) addFunctionEntry(list, id, entry(0, 1, "X"));
    EXPECT_EQ(qvif::test::bytesOf(list), before);
    EXPECT_FALSE(list.isValid(100));
}

TEST(FunctionName, ShowsAtMostTwelveCharactersOfAnUnterminatedName) {
    FunctionEntry e;
    // Fills the whole array and leaves no terminator, so the length of the result has to come from
    // the twelve-character limit.
    std::memset(e.name, 'A', sizeof e.name);
    EXPECT_EQ(functionName(e), std::string(12, 'A'));
    EXPECT_EQ(functionName(entry(0, 1, "PinP Trans")), "PinP Trans");
}

// Counts from 1 without padding: "RED Tly" and 13 give "RED Tly1" up to "RED Tly13".
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) names.push_back(prefix + std::to_string(n));
    return names;
}

// Keeps the order of the parts, because a name's position in the result is the id it is expected
// under.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The index into names is the function id. Ids from names.size() up to the end of the list are
// expected to hold the unused entry.
struct DefaultListCase {
    const char* title;
    void (*build)(FunctionList&);
    std::vector<std::string> names;
};

// GoogleTest finds this by argument-dependent lookup and prints the title for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const DefaultListCase& c, std::ostream* os) { *os << c.title; }

class DefaultFunctionList : public ::testing::TestWithParam<DefaultListCase> {};

// The builder has to write every mask word and every entry: whatever it skipped would still hold
// 0x5c bytes and fail the comparisons.
TEST_P(DefaultFunctionList, HoldsTheBuiltInFunctionsInIdOrder) {
    const DefaultListCase& c = GetParam();
    FunctionList list;
    std::memset(static_cast<void*>(&list), 0x5c, sizeof list);  // a list that held something else
    c.build(list);

    EXPECT_EQ(list.validMask[0], ~0u);
    EXPECT_EQ(list.validMask[1], ~0u);
    EXPECT_EQ(list.validMask[2], ~0u);
    // 100 entries take three full words and 4 bits of the last one. The bits cover unused entries
    // too, so it is an entry's state and not its mask bit that tells a built-in function from an
    // unused one.
    EXPECT_EQ(list.validMask[3], 0xfu);
    for (size_t id = 0; id < FunctionList::kEntries; ++id) {
        const FunctionEntry& e = list.entries[id];
        const bool builtIn = id < c.names.size();
        const FunctionEntry want = builtIn ? entry(0, uint8_t(id), c.names[id].c_str()) : unusedFunctionEntry();
        EXPECT_EQ(qvif::test::bytesOf(e), qvif::test::bytesOf(want)) << c.title << " id " << id;
        EXPECT_EQ(functionName(e), builtIn ? c.names[id] : "") << c.title << " id " << id;
    }
}

// The names run over ids 0 to 11 for the user buttons, 0 to 56 for GPI out (17 + 3 * 13 + 1 names)
// and 0 to 46 for GPI in (20 + 24 + 3). Inserting a name shifts the ids of all names after it. The
// titles become part of the test names, so they must stay alphanumeric and unique.
INSTANTIATE_TEST_SUITE_P(
    Lists, DefaultFunctionList,
    ::testing::Values(
        DefaultListCase{"UserButton", userButtonDefaultFunctions,
                        {"None", "KEY PVW", "PinP PVW", "PinP1 PVW", "PinP2 PVW", "DSK PVW", "GPII-EN", "GPIO-EN",
                         "SHIFT", "AUX Trans", "PinP Trans", "EFFDSLV"}},
        DefaultListCase{"GpiOut", gpiOutDefaultFunctions,
                        concat({{"No Assign", "AUTO", "CUT", "KEY ON", "DSK ON", "PinP1 ON", "PinP2 ON", "FTB ON",
                                 "BKGD AUTO", "BKGD CUT", "KEY AUTO", "KEY CUT", "KEY Trans", "DSK Trans",
                                 "PinP1 Trans", "PinP2 Trans", "FTB Trans"},
                                numbered("RED Tly", 13),
                                numbered("GRN Tly", 13),
                                numbered("AUX Tly", 13),
                                {"Event MEM"}})},
        DefaultListCase{"GpiIn", gpiInDefaultFunctions,
                        concat({{"No Assign", "AUTO", "CUT", "KEY ON", "DSK ON", "PinP1 ON", "PinP2 ON", "FTB",
                                 "BKGD AUTO", "BKGD CUT", "KEY AUTO", "KEY CUT", "REC Still1", "REC Still2",
                                 "REC Clip1", "PLAY Clip1", "STOP Clip1", "REC Clip2", "PLAY Clip2", "STOP Clip2"},
                                numbered("AUX XPT", 24),
                                {"RED Tly DSBL", "GRN Tly DSBL", "AUX Tly DSBL"}})}),
    [](const ::testing::TestParamInfo<DefaultListCase>& p) { return std::string(p.param.title); });

// Ids are written out here as literals, which catches a slip in the counting that the tables above
// leave to position. Ids 57 and 47 are the first unused ones of their lists.
TEST(DefaultFunctionList, SpotChecksOfTheBuiltInIds) {
    FunctionList out;
    gpiOutDefaultFunctions(out);
    EXPECT_EQ(functionName(out.entries[17]), "RED Tly1");
    EXPECT_EQ(functionName(out.entries[42]), "GRN Tly13");
    EXPECT_EQ(functionName(out.entries[43]), "AUX Tly1");
    EXPECT_EQ(functionName(out.entries[56]), "Event MEM");
    EXPECT_LT(out.entries[57].state, 0);
    FunctionList in;
    gpiInDefaultFunctions(in);
    EXPECT_EQ(functionName(in.entries[7]), "FTB");
    EXPECT_EQ(functionName(in.entries[43]), "AUX XPT24");
    EXPECT_EQ(in.entries[46].state, 0);
    EXPECT_EQ(in.entries[47].state, -1);
    FunctionList buttons;
    userButtonDefaultFunctions(buttons);
    EXPECT_EQ(functionName(buttons.entries[8]), "SHIFT");
    EXPECT_EQ(buttons.entries[8].id, 8);
}

}  // namespace
