// The items of the assignment menus, built from the function lists, and the
// assignments they keep when a new list arrives.
#include "ConfigFixture.h"

namespace {

using namespace config_test;

// Feeds function lists to the open page as engine reports and reads back which items the
// assignment boxes offer. Each table case pairs a list builder with the expected items, and the
// parameterized tests run it through the user-button, GPI-in and GPI-out records in turn. The
// remaining tests use the same helpers to check which entry index a chosen item sends, which
// assignment a box shows after its list is replaced, and what the boxes hold before a list
// arrives.
struct ListCase {
    const char* name;
    FunctionList (*list)();
    std::vector<std::string> items;  // as the boxes offer them
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Works on its own copy of the list, so a case can switch off or alter one entry while the names
// and the other states stay as built.
FunctionList withState(FunctionList list, size_t id, int16_t state) {
    list.entries[id].state = state;
    return list;
}

std::string functionNamed(int id) {
    std::string name = "F";
    name += std::to_string(id);
    return name;
}

FunctionList fullList() {
    std::vector<std::string> names;
    for (int id = 0; id < 100; ++id) names.push_back(functionNamed(id));
    return functionList(names);
}

// Entry 0 goes to the end of the box, so the expected order is F1 to F99 and then F0.
std::vector<std::string> fullItems() {
    std::vector<std::string> items;
    for (int id = 1; id < 100; ++id) items.push_back(functionNamed(id));
    items.push_back("F0");
    return items;
}

// A name that fills its 13 bytes without a NUL.
FunctionList unterminated() {
    FunctionList list = functionList({"Off", "x"});
    // The literal has 13 letters plus its NUL. Copying only the size of the field leaves the NUL
    // out.
    std::memcpy(list.entries[1].name, "ABCDEFGHIJKLM", sizeof list.entries[1].name);
    return list;
}

// Items run from entry 1 up to the first negative state, then entry 0 follows. With N, A, B, C, D
// and state -5 at entry 3, C and D both drop out and the box offers A, B, N.
const ListCase kCases[] = {
    {"EntryOneUnusedLeavesEntryZero", [] { return withState(functionList({"None", "A"}), 1, -1); }, {"None"}},
    {"EntryZeroComesLast", [] { return functionList({"None", "A", "B"}); }, {"A", "B", "None"}},
    {"StopsAtTheFirstNegativeState",
     [] { return withState(functionList({"N", "A", "B", "C", "D"}), 3, -5); }, {"A", "B", "N"}},
    {"AnyNonNegativeStateIsInUse", [] { return withState(functionList({"N", "A", "B"}), 1, 7); }, {"A", "B", "N"}},
    {"EmptyNamesShowABlank", [] { return functionList({"", "A", ""}); }, {"A", " ", " "}},
    {"NamesShowTwelveCharacters", [] { return functionList({"N", "ABCDEFGHIJKLM"}); }, {"ABCDEFGHIJKL", "N"}},
    {"AnUnterminatedNameShowsTwelve", unterminated, {"ABCDEFGHIJKL", "Off"}},
    {"APercentIsShownAsItIs", [] { return functionList({"N", "%s%n%d"}); }, {"%s%n%d", "N"}},
    {"AFullListHasAHundredItems", fullList, fullItems()},
};

class ConfigLists : public Config, public testing::WithParamInterface<ListCase> {
protected:
    // Every placed box of the menus first .. last offers these items.
    void expectItems(QvtkPage& page, int first, int last, const std::vector<std::string>& items) {
        for (int m = first; m <= last; ++m)
            for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos) {
                // Some groups have fewer boxes than positions, such as the last GPI-out group with
                // three, so an empty position is skipped.
                if (!menu(page, m).get(pos)) continue;
                EXPECT_EQ(itemsOf(menu(page, m), pos), items) << m << " " << pos;
            }
    }
};

TEST_P(ConfigLists, UserButtonItems) {
    QvtkPage& page = config();
    harness.deliver(asList<QvifUserButtonFunctionList>(GetParam().list()));
    expectItems(page, kUserButton1, kUserButton2, GetParam().items);
}

TEST_P(ConfigLists, GpiInItems) {
    QvtkPage& page = config();
    harness.deliver(asList<QvifGpiInFunctionList>(GetParam().list()));
    expectItems(page, kGpiIn1, kGpiIn2, GetParam().items);
    // The user-button boxes must not take over a list meant for the GPI inputs.
    EXPECT_NE(itemsOf(menu(page, kUserButton1), 0), GetParam().items);
}

TEST_P(ConfigLists, GpiOutItems) {
    QvtkPage& page = config();
    harness.deliver(asList<QvifGpiOutFunctionList>(GetParam().list()));
    expectItems(page, kGpiOut1, kGpiOut5, GetParam().items);
    EXPECT_NE(itemsOf(menu(page, kGpiIn1), 0), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigLists, testing::ValuesIn(kCases), CaseName());

// The item at the end of a full list still sends entry 0, and the one
// before it entry 99.
TEST_F(Config, AFullListSendsEntryIndices) {
    QvtkPage& page = config();
    harness.deliver(asList<QvifUserButtonFunctionList>(fullList()));
    EXPECT_EQ(shown(page, kUserButton1, 0), "F0");
    // F0 is the last item, so one step back lands on F99, which must go out as 99 and not as its
    // place in the box, 98.
    auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kUserButton1), 0, -1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifConfig>().userButtonFunction[0], 99);
}

// A new list keeps what the engine last reported for each box; the entries'
// own id bytes play no part.
TEST_F(Config, ANewListKeepsTheReportedAssignments) {
    QvtkPage& page = config();
    QvifConfig r;
    r.userButtonFunction[0] = 5;
    // The list delivered below has entries 0 to 7, so 9 is left without an item.
    r.userButtonFunction[1] = 9;
    harness.deliver(r);
    EXPECT_EQ(shown(page, kUserButton1, 0), "DSK PVW");
    FunctionList list = functionList({"Nothing", "A", "B", "C", "D", "Fifth", "F", "G"});
    // One equal id in all entries shows that an item is matched by its place in the list.
    for (FunctionEntry& e : list.entries) e.id = 77;
    harness.deliver(asList<QvifUserButtonFunctionList>(list));
    EXPECT_EQ(shown(page, kUserButton1, 0), "Fifth");
    // Id 9 has no item in the new list: the first function.
    EXPECT_EQ(shown(page, kUserButton1, 1), "A");
    // The step moves from entry 5 to entry 6.
    auto sent = sentBy([&] { ASSERT_TRUE(probe::change(page, menu(page, kUserButton1), 0, 1)); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].as<QvifConfig>().userButtonFunction[0], 6);
}

TEST_F(Config, ANewGpiListKeepsTheReportedPorts) {
    QvtkPage& page = config();
    QvifGpiIn in;
    // Index 6 is the third box of the second group: 6 / 4 = 1 and 6 % 4 = 2.
    in.portFunction[6] = 3;
    harness.deliver(in);
    QvifGpiOut out;
    // Index 17 is the second box of the fifth group: 17 / 4 = 4 and 17 % 4 = 1.
    out.portFunction[17] = 2;
    harness.deliver(out);
    harness.deliver(asList<QvifGpiInFunctionList>(functionList({"Z", "a", "b", "third"})));
    harness.deliver(asList<QvifGpiOutFunctionList>(functionList({"Z", "a", "second"})));
    EXPECT_EQ(shown(page, kGpiIn2, 2), "third");
    EXPECT_EQ(shown(page, kGpiIn2, 3), "Z");
    EXPECT_EQ(shown(page, kGpiOut5, 1), "second");
    EXPECT_EQ(shown(page, kGpiOut5, 0), "Z");
}

// The built-in lists fill the menus until the engine's arrive.
TEST_F(Config, TheBuiltInListsUntilTheEnginesArrive) {
    QvtkPage& page = config();
    FunctionList list;
    gpiInDefaultFunctions(list);
    const auto items = itemsOf(menu(page, kGpiIn1), 0);
    // Ids 1 to 46 come first and id 0 last, so item 19 below is id 20.
    ASSERT_EQ(items.size(), 47u);
    EXPECT_EQ(items.front(), "AUTO");
    EXPECT_EQ(items[19], "AUX XPT1");
    EXPECT_EQ(items.back(), "No Assign");
    EXPECT_EQ(itemsOf(menu(page, kGpiOut1), 0).size(), 57u);
    EXPECT_EQ(itemsOf(menu(page, kUserButton2), 3).size(), 12u);
}

}  // namespace
