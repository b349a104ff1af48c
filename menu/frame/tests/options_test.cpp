/*
 * Runs the command-line parser over a table of argument lists and checks both the mode it returns
 * and whether that mode counts as valid. Parsing and validating are separate steps: a number such
 * as 2 is returned as it is and refused only by the second. The usage text is compared in full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace {

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int mode;
    bool valid;
};

// GoogleTest calls this to print a parameter, which would otherwise appear as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class RestoreOption : public testing::TestWithParam<OptionCase> {};

TEST_P(RestoreOption, GivesTheModeOfTheLastOption) {
    std::vector<std::string> args = {"menuapp"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null matches the argv of main. It isn't part of the count passed below.
    argv.push_back(nullptr);

    const int mode = parseRestoreMode(static_cast<int>(args.size()), argv.data());

    EXPECT_EQ(mode, GetParam().mode);
    EXPECT_EQ(isValidRestoreMode(mode), GetParam().valid);
}

// The last option decides: "-r 1 -x" gives -1, "-x -r 1" gives 1. Text without digits reads as 0,
// which is a valid mode. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so -1 is
// expected instead.
const OptionCase kOptionCases[] = {
    {"NoOption", {}, 0, true},
    {"RestoreEnable", {"-r", "1"}, 1, true},
    {"RestoreDisable", {"-r", "0"}, 0, true},
    {"Joined", {"-r1"}, 1, true},
    {"Two", {"-r", "2"}, 2, false},
    {"MinusOne", {"-r", "-1"}, -1, false},
    {"Unknown", {"-x"}, -1, false},
    {"MissingArgument", {"-r"}, -1, false},
    {"Letters", {"-r", "abc"}, 0, true},
    {"TrailingLetters", {"-r", "1abc"}, 1, true},
    {"UnknownThenRestore", {"-x", "-r", "1"}, 1, true},
    {"RestoreThenUnknown", {"-r", "1", "-x"}, -1, false},
    {"NonOptionIgnored", {"file", "-r", "1"}, 1, true},
    {"BeyondIntDoesNotWrapToOne", {"-r", "4294967297"}, -1, false},
    {"JustBeyondInt", {"-r", "2147483648"}, -1, false},
    {"FarBelowInt", {"-r", "-4294967297"}, -1, false},
};

// GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreOption, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& c) { return c.param.name; });

TEST(Usage, NamesTheProgramAndBothModes) {
    testing::internal::CaptureStdout();
    printUsage("/usr/bin/menuapp");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Usage: /usr/bin/menuapp [-r 0 or 1]\n0 - restore disable\n1 - restore enable\n");
}

}  // namespace
