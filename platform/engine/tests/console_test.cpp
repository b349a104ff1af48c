// The console's words, its safe file writing, and its commands on an engine
// with no client.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Console.h"
#include "test_records.h"

namespace {

namespace fs = std::filesystem;
using qvengine::Console;

TEST(ConsoleWords, QuotesKeepBlanksAndAHashEndsTheLine) {
    EXPECT_EQ(qvengine::splitWords("  set TestSystem.name \"CAM 1\"  # a comment"),
              (std::vector<std::string>{"set", "TestSystem.name", "CAM 1"}));
    EXPECT_EQ(qvengine::splitWords("# only a comment"), std::vector<std::string>{});
    EXPECT_EQ(qvengine::splitWords("expect \"\""), (std::vector<std::string>{"expect", ""}));
}

struct Split {
    const char* line;
    std::vector<std::string> words;
};

class ConsoleEscapes : public ::testing::TestWithParam<Split> {};

TEST_P(ConsoleEscapes, InsideQuotesABackslashEscapesAQuoteOrABackslash) {
    EXPECT_EQ(qvengine::splitWords(GetParam().line), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleEscapes,
    ::testing::Values(Split{R"(expect "\"Width\" = \"50.0\"")", {"expect", R"("Width" = "50.0")"}},
                      Split{R"(echo "a\\b" c)", {"echo", R"(a\b)", "c"}},
                      Split{R"(expect "\"#1\"" # a comment)", {"expect", R"("#1")"}},
                      // The screen's other escapes are matched as they are shown.
                      Split{R"(expect "two\nlines")", {"expect", R"(two\nlines)"}},
                      Split{R"(echo "ends in \)", {"echo", R"(ends in \)"}},
                      // Outside quotes a backslash is a character like any other.
                      Split{R"(echo C:\dir)", {"echo", R"(C:\dir)"}}));

class OutputDir : public ::testing::Test {
protected:
    OutputDir() {
        dir = fs::temp_directory_path() / ("qvengine_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
    }
    ~OutputDir() override { fs::remove_all(dir); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(OutputDir, WritesAPlainFileInsideTheDirectory) {
    EXPECT_EQ(qvengine::writeInside(dir, "screen.svg", "<svg/>"), "");
    EXPECT_EQ(read(dir / "screen.svg"), "<svg/>");
    EXPECT_EQ(qvengine::writeInside(dir, "screen.svg", "<g/>"), "");
    EXPECT_EQ(read(dir / "screen.svg"), "<g/>");
}

TEST_F(OutputDir, RefusesNamesThatLeaveTheDirectory) {
    for (const char* name : {"../escape.svg", "sub/x.svg", "/tmp/x.svg", "", ".", ".."})
        EXPECT_NE(qvengine::writeInside(dir, name, "x"), "") << name;
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.svg"));
}

TEST_F(OutputDir, DoesNotFollowALink) {
    const fs::path target = dir / "sub" / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, dir / "link.svg");
    EXPECT_NE(qvengine::writeInside(dir, "link.svg", "overwritten"), "");
    EXPECT_EQ(read(target), "keep");
}

class NoClient : public qvengine::Pump {
public:
    bool waitIdle() override { return false; }
    bool deliverTimer() override { return false; }
    bool waitClient() override { return false; }
};

class ConsoleTest : public OutputDir {
protected:
    ConsoleTest() : engine([this](const qvif::wire::Message& m) { sent.push_back(m); }, log, kTestCatalog),
                    console(engine, pump, out, dir) {}
    Console::Result run(std::string_view line) { return console.execute(line); }

    std::ostringstream log, out;
    std::vector<qvif::wire::Message> sent;
    qvengine::Engine engine;
    NoClient pump;
    Console console;
};

TEST_F(ConsoleTest, SetAndExpectFieldWorkOnTheStore) {
    EXPECT_EQ(run("set TestMixer@2.level 9"), Console::Result::Ok);
    EXPECT_EQ(run("expect-field TestMixer@2.level 9"), Console::Result::Ok);
    EXPECT_EQ(run("expect-field TestMixer@1.level 9"), Console::Result::Failed);
    EXPECT_EQ(run("dump Mixer"), Console::Result::Failed);
    EXPECT_EQ(run("dump TestMixer@2"), Console::Result::Ok);
    EXPECT_NE(out.str().find("level = 9"), std::string::npos);
}

TEST_F(ConsoleTest, OperatorInputNeedsAnOpenPage) {
    EXPECT_EQ(run("f1"), Console::Result::Failed);
    EXPECT_NE(out.str().find("no page is open"), std::string::npos);
    EXPECT_EQ(run("enc 4 1"), Console::Result::Failed);
    EXPECT_EQ(run("joy spin"), Console::Result::Failed);
}

TEST_F(ConsoleTest, CommandResultsAreConfiguredPerRecord) {
    EXPECT_EQ(run("cmdresult TestMixer -3 5"), Console::Result::Ok);
    EXPECT_EQ(engine.commandHook(TestMixer::wireKind).result, -3);
    EXPECT_EQ(engine.commandHook(TestMixer::wireKind).ticks, 5);
    EXPECT_EQ(run("cmdresult TestSystem 0"), Console::Result::Failed);
    EXPECT_EQ(run("answer TestMixer@1 -2"), Console::Result::Ok);
    EXPECT_EQ(run("expect-field TestMixer@1.command.result -2"), Console::Result::Ok);
}

TEST_F(ConsoleTest, SvgRefusesAPathOutsideItsDirectory) {
    EXPECT_EQ(run("svg ../out.svg"), Console::Result::Failed);
    EXPECT_EQ(run("svg out.svg"), Console::Result::Ok);
    EXPECT_TRUE(fs::exists(dir / "out.svg"));
}

TEST_F(ConsoleTest, AScriptStopsAtItsFirstFailureAndNamesTheLine) {
    std::istringstream script("# set up\nset TestSystem.format 3\nexpect-field TestSystem.format 4\nquit\n");
    EXPECT_EQ(console.runScript(script, "s.txt"), 1);
    EXPECT_NE(out.str().find("s.txt:3: failed"), std::string::npos);
    std::istringstream good("set TestSystem.format 3\nexpect-field TestSystem.format 3\nquit\nbogus\n");
    EXPECT_EQ(console.runScript(good, "g.txt"), 0);
}

TEST_F(ConsoleTest, ExpectMatchesScreenLinesWithQuotes) {
    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, "ALL APP");
    hello.version = 2;
    ASSERT_TRUE(engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Hello), hello)));
    const std::string text = "Page \"BKGD\"\n  Menu \"Border\"\n    1 \"Width\" = \"50.0\" [selected]\n";
    const qvif::wire::DisplayHeader head{uint32_t(text.size()), 0};
    std::vector<uint8_t> display(sizeof head + text.size());
    std::memcpy(display.data(), &head, sizeof head);
    std::memcpy(display.data() + sizeof head, text.data(), text.size());
    engine.receive(qvif::wire::Message{qvif::wire::kindNumber(qvif::wire::Control::Display), display});
    ASSERT_EQ(engine.screenText(), text);

    EXPECT_EQ(run(R"(expect "1 \"Width\" = \"50.0\" [selected]")"), Console::Result::Ok);
    EXPECT_EQ(run(R"(expect-not "\"Width\" = \"5.0\"")"), Console::Result::Ok);
    EXPECT_EQ(run(R"(expect "\"Width\" = \"0.0\"")"), Console::Result::Failed);
    EXPECT_NE(out.str().find(R"(the screen lacks ""Width" = "0.0"")"), std::string::npos);
}

TEST_F(ConsoleTest, UnknownCommandsFail) {
    EXPECT_EQ(run("frobnicate"), Console::Result::Failed);
    EXPECT_EQ(run("   "), Console::Result::Ok);
    EXPECT_EQ(run("quit"), Console::Result::Quit);
}

}  // namespace
