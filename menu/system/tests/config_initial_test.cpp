// The initial item of every assignment box, read from the toolkit: the
// default assignments in the built-in lists, and again in every function
// list the engine sends, whatever the engine reported for the box.
#include "ConfigFixture.h"

namespace {

using namespace config_test;

// Function ids of the user buttons' default assignments, and their names in
// the built-in list.
constexpr int kUserButtonDefaults[QvifConfig::kUserButtons] = {1, 2, 5, 10, 9, 11, 8, 0};
const std::vector<std::string> kBuiltInUserButtonDefaults = {"KEY PVW",   "PinP PVW", "DSK PVW", "PinP Trans",
                                                             "AUX Trans", "EFFDSLV",  "SHIFT",   "None"};

// A list whose names tell the ids: "F0" .. "F19".
FunctionList numberedList() {
    std::vector<std::string> names;
    for (int id = 0; id < 20; ++id) names.push_back(std::string("F").append(std::to_string(id)));
    return functionList(names);
}

// The initial item of every placed box of the menus first .. last.
std::vector<std::string> initialItems(QvtkPage& page, int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last; ++m)
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
            if (page.submenus().at(size_t(m))->get(pos))
                out.push_back(probe::initialItem(*page.submenus()[size_t(m)], pos).value_or("(none)"));
    return out;
}

TEST_F(Config, TheBuiltInListsStartFromTheDefaultAssignments) {
    QvtkPage& page = config();
    EXPECT_EQ(initialItems(page, kUserButton1, kUserButton2), kBuiltInUserButtonDefaults);
    EXPECT_EQ(initialItems(page, kGpiIn1, kGpiIn2), std::vector<std::string>(8, "No Assign"));
    EXPECT_EQ(initialItems(page, kGpiOut1, kGpiOut5), std::vector<std::string>(19, "No Assign"));
}

// The engine reports other assignments first; each new list still starts
// every box from its default.
TEST_F(Config, ANewFunctionListStartsEveryBoxFromItsDefault) {
    QvtkPage& page = config();
    QvifConfig c;
    for (uint8_t& f : c.userButtonFunction) f = 3;
    harness.deliver(c);
    QvifGpiIn in;
    for (uint8_t& f : in.portFunction) f = 4;
    harness.deliver(in);
    QvifGpiOut out;
    for (uint8_t& f : out.portFunction) f = 6;
    harness.deliver(out);
    harness.deliver(asList<QvifUserButtonFunctionList>(numberedList()));
    harness.deliver(asList<QvifGpiInFunctionList>(numberedList()));
    harness.deliver(asList<QvifGpiOutFunctionList>(numberedList()));

    std::vector<std::string> userDefaults;
    for (int id : kUserButtonDefaults) userDefaults.push_back(std::string("F").append(std::to_string(id)));
    EXPECT_EQ(initialItems(page, kUserButton1, kUserButton2), userDefaults);
    EXPECT_EQ(initialItems(page, kGpiIn1, kGpiIn2), std::vector<std::string>(8, "F0"));
    EXPECT_EQ(initialItems(page, kGpiOut1, kGpiOut5), std::vector<std::string>(19, "F0"));
    EXPECT_EQ(shown(page, kUserButton1, 0), "F3");
    EXPECT_EQ(shown(page, kGpiIn1, 0), "F4");
    EXPECT_EQ(shown(page, kGpiOut5, 2), "F6");
}

}  // namespace
