// The console's words, its safe file writing, and its commands on an engine
// with no client.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Console.h"
#include "test_records.h"

namespace {

namespace fs = std::filesystem;
using qvengine::Console;

// Blanks outside quotes separate words and never make empty ones, while a quoted pair with nothing
// between does count as a word. The caller can therefore tell `expect ""` from a bare `expect`.
TEST(ConsoleWords, QuotesKeepBlanksAndAHashEndsTheLine) {
    EXPECT_EQ(qvengine::splitWords("  set TestSystem.name \"CAM 1\"  # a comment"),
              (std::vector<std::string>{"set", "TestSystem.name", "CAM 1"}));
    EXPECT_EQ(qvengine::splitWords("# only a comment"), std::vector<std::string>{});
    EXPECT_EQ(qvengine::splitWords("expect \"\""), (std::vector<std::string>{"expect", ""}));
}

// A console line and the words it must split into.
struct Split {
    const char* line;
    std::vector<std::string> words;
};
void PrintTo(const Split& c, std::ostream* os) { *os << c.line; }

class ConsoleEscapes : public ::testing::TestWithParam<Split> {};

TEST_P(ConsoleEscapes, InsideQuotesABackslashEscapesAQuoteOrABackslash) {
    EXPECT_EQ(qvengine::splitWords(GetParam().line), GetParam().words);
}

// Raw strings keep the backslashes as an operator would type them. `"a\\b"` becomes a\b, while
// `\n` inside quotes stays two characters. In the `ends in` row the raw string closes at the final
// parenthesis and quote, so the console line has an unclosed quote and a lone backslash at its
// end; both the text and that backslash are kept.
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

// Gives each test a scratch directory with a subdirectory `sub`, and removes both afterwards.
class OutputDir : public ::testing::Test {
protected:
    OutputDir() {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("qvengine_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
    }
    ~OutputDir() override { fs::remove_all(dir); }
    // Reads the whole file as it stands; a file that cannot be opened reads as an empty string.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(OutputDir, WritesAPlainFileInsideTheDirectory) {
    EXPECT_EQ(qvengine::writeInside(dir, "screen.svg", "<svg/>"), "");
    EXPECT_EQ(read(dir / "screen.svg"), "<svg/>");
    // The second text is shorter, 4 characters against 6, so leftovers of the first would show if
    // the file were overwritten without being cut.
    EXPECT_EQ(qvengine::writeInside(dir, "screen.svg", "<g/>"), "");
    EXPECT_EQ(read(dir / "screen.svg"), "<g/>");
}

TEST_F(OutputDir, RefusesNamesThatLeaveTheDirectory) {
    // `sub` does exist, so "sub/x.svg" must be refused for its name and not for a missing
    // directory. An absolute name matters because joining one to a path with std::filesystem
    // discards the directory on the left.
    for (const char* name : {"../escape.svg", "sub/x.svg", "/tmp/x.svg", "", ".", ".."})
        EXPECT_NE(qvengine::writeInside(dir, name, "x"), "") << name;
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.svg"));
}

// The link's target lies inside the directory too, so the refusal is about the link itself and not
// about where it leads. The target must keep its text.
TEST_F(OutputDir, DoesNotFollowALink) {
    const fs::path target = dir / "sub" / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, dir / "link.svg");
    EXPECT_NE(qvengine::writeInside(dir, "link.svg", "overwritten"), "");
    EXPECT_EQ(read(target), "keep");
}

// A pump that reports failure at once from each wait, so a console command that would wait for a
// client returns immediately and the tests cannot hang.
class NoClient : public qvengine::Pump {
public:
    bool waitIdle() override { return false; }
    bool deliverTimer() override { return false; }
    bool waitClient() override { return false; }
};

// Joins an engine on the test catalog, a pump with no client and a console writing to `out`. The
// client counts as absent until a test calls connectClient.
class ConsoleTest : public OutputDir {
protected:
    ConsoleTest() : engine([this](const qvif::wire::Message& m) { sent.push_back(m); }, log, kTestCatalog),
                    console(engine, pump, out, dir) {}
    Console::Result run(std::string_view line) { return console.execute(line); }
    void connectClient() {
        qvif::wire::Hello hello;
        qvif::wire::copyName(hello.client, "ALL APP");
        hello.version = 2;
        ASSERT_TRUE(engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Hello), hello)));
        // Whatever the engine sent in reply to the Hello is dropped, so tests see only later
        // traffic.
        sent.clear();
    }
    // Plays the client's part: it hands the engine a screen as text and as SVG, the two forms the
    // console prints and saves.
    void showOnScreen(const std::string& text, const std::string& svg) {
        engine.receive(qvif::wire::displayMessage(text, svg));
    }

    // The console is given the engine, the pump and the stream, so it is declared last: built
    // after them and destroyed before them.
    std::ostringstream log, out;
    std::vector<qvif::wire::Message> sent;
    qvengine::Engine engine;
    NoClient pump;
    Console console;
};

// Channels are stored apart: level 9 on channel 2 must not show on channel 1. A record needs its
// full name, so `dump Mixer` does not find TestMixer.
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
    // The two numbers are the result and the ticks of the record's command hook, read back from
    // the engine below. `answer` instead writes a result into one channel's record, where
    // expect-field finds it at once.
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
    // `quit` ends the script with success before `bogus` is read; otherwise the unknown command
    // would make the result 1.
    std::istringstream good("set TestSystem.format 3\nexpect-field TestSystem.format 3\nquit\nbogus\n");
    EXPECT_EQ(console.runScript(good, "g.txt"), 0);
}

TEST_F(ConsoleTest, ExpectMatchesScreenLinesWithQuotes) {
    connectClient();
    const std::string text = "Page \"BKGD\"\n  Menu \"Border\"\n    1 \"Width\" = \"50.0\" [selected]\n";
    showOnScreen(text, "");
    ASSERT_EQ(engine.screenText(), text);

    // The text is looked for within the screen, so the line's indentation need not be typed.
    EXPECT_EQ(run(R"(expect "1 \"Width\" = \"50.0\" [selected]")"), Console::Result::Ok);
    // The escaped quotes are part of the match, which makes the value exact: "5.0" with its quotes
    // is not found in "50.0", nor is "0.0" below, though 50.0 ends in 0.0.
    EXPECT_EQ(run(R"(expect-not "\"Width\" = \"5.0\"")"), Console::Result::Ok);
    EXPECT_EQ(run(R"(expect "\"Width\" = \"0.0\"")"), Console::Result::Failed);
    // The error escapes the quotes again, so the text shown can be typed back as a quoted word.
    EXPECT_NE(out.str().find(R"(the screen lacks "\"Width\" = \"0.0\"")"), std::string::npos) << out.str();
}

TEST_F(ConsoleTest, APageNameWithABlankOpensUnquotedOrIsToldToBeQuoted) {
    connectClient();
    qvif::wire::RegisterPage page;
    qvif::wire::copyName(page.name, "SD Card");
    page.menuId = 42;
    page.pageId = 5;
    ASSERT_TRUE(engine.receive(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::RegisterPage), page)));
    // The line splits into three words, yet the page is found, so `open` must take the words after
    // it as one name.
    ASSERT_EQ(run("open SD Card"), Console::Result::Ok) << out.str();
    ASSERT_TRUE(engine.openPage());
    EXPECT_EQ(engine.openPage()->menuId, 42);
    EXPECT_EQ(run("open SD Crd"), Console::Result::Failed);
    // `out` has not been cleared since the test began, so this equality also shows that the
    // successful open printed nothing.
    EXPECT_EQ(out.str(), "error: no page registered as \"SD Crd\"; a name with blanks goes in double quotes\n");
    out.str("");
    EXPECT_EQ(run("pages"), Console::Result::Ok);
    // The star marks the open page; the menu id, the quoted name and the page id follow.
    EXPECT_EQ(out.str(), "* 42 \"SD Card\" id 5\n");
}

TEST_F(ConsoleTest, AScriptLineOverTheBoundFailsTheScriptQuotedAndCut) {
    // The middle line is three times the bound and made of escape bytes, so it tests both the
    // refusal and how unprintable bytes are shown.
    std::istringstream script("echo one\n" + std::string(3 * qvengine::LineAssembler::kMaxLine, '\x1b') + "\necho two\n");
    EXPECT_EQ(console.runScript(script, "s.qvs"), 1);
    std::string quoted = "\"";
    for (int i = 0; i < 40; ++i) quoted += "\\x1b";
    quoted += "...\"";
    EXPECT_EQ(out.str(), "one\nerror: a line longer than 65536 bytes is refused: " + quoted + "\ns.qvs:2: failed: " + quoted + "\n");
}

// However long a line, the assembler holds no more than its bound of it,
// and the line after it comes whole.
TEST(LineAssembler, HoldsAtMostTheBoundAndFindsTheNextLine) {
    qvengine::LineAssembler lines;
    const std::string chunk(4096, 'z');
    // 1024 chunks of 4096 bytes make 64 times the bound of 65536. No chunk has a newline, so take
    // must return false each time.
    for (int i = 0; i < 1024; ++i) {  // 4 MiB
        std::string_view input(chunk);
        ASSERT_FALSE(lines.take(input));
        // The capacity is checked, not just the length, because it is the memory really held. The
        // 64 leaves room for the string rounding its allocation up.
        ASSERT_LE(lines.line().capacity(), qvengine::LineAssembler::kMaxLine + 64);
    }
    // The newline ends the long line and take stops there, leaving "echo o" in the input for the
    // next call.
    std::string_view input("zz\necho o");
    ASSERT_TRUE(lines.take(input));
    EXPECT_TRUE(lines.tooLong());
    EXPECT_EQ(input, "echo o");
    EXPECT_FALSE(lines.take(input));
    // The "k" completes the "echo o" kept from the call before. Each call then yields one line,
    // the empty one included, and "last" is held back because no newline follows it.
    std::string_view more("k\n\nlast");
    ASSERT_TRUE(lines.take(more));
    EXPECT_FALSE(lines.tooLong());
    EXPECT_EQ(lines.line(), "echo ok");
    ASSERT_TRUE(lines.take(more));
    EXPECT_EQ(lines.line(), "");
    EXPECT_FALSE(lines.take(more));
    // At the end of input, finish hands over the unfinished line, once; a second call has nothing
    // left.
    ASSERT_TRUE(lines.finish());
    EXPECT_EQ(lines.line(), "last");
    EXPECT_FALSE(lines.finish());
}

TEST_F(ConsoleTest, UnknownCommandsFail) {
    EXPECT_EQ(run("frobnicate"), Console::Result::Failed);
    // A blank line is no command and no error, so it must not stop a script.
    EXPECT_EQ(run("   "), Console::Result::Ok);
    EXPECT_EQ(run("quit"), Console::Result::Quit);
}

}  // namespace

namespace {

// What a failed expect prints before its error with nothing on the screen.
constexpr char kEmptyScreen[] = "---- screen ----\n----------------\n";

// The answer to a line that holds a control character.
std::string controlHint(const std::string& key, const std::string& escaped) {
    // Both spellings go into the message: the key's name and the byte as an escape.
    return "error: the line holds " + key + " (\"" + escaped + "\"), which no command takes; type help for the commands";
}

// A line typed at the console and the one answer it must give.
struct Answer {
    // The name also becomes the test's name, so it may hold only letters, digits and underscores.
    // The answer is written without its final newline.
    const char* name;
    std::string line;
    std::string answer;
};
void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }

// No client is connected in these cases, which is why some valid commands are in the table too,
// answered with "no menuapp is connected" or "no page is open".
class ConsoleAnswers : public ConsoleTest, public ::testing::WithParamInterface<Answer> {};

// Each line comes as the console reads it, cut from its input.
TEST_P(ConsoleAnswers, WrongInputIsRefusedNamingItAsTyped) {
    // Going through the assembler matters for the over-long line: execute gets the assembler
    // itself and can see that the line passed the bound.
    qvengine::LineAssembler lines;
    const std::string typed = GetParam().line + "\n";
    std::string_view input(typed);
    ASSERT_TRUE(lines.take(input));
    EXPECT_TRUE(input.empty());
    EXPECT_EQ(console.execute(lines), Console::Result::Failed);
    // The whole output is compared, so a second message or a stray line would fail the case as
    // well.
    EXPECT_EQ(out.str(), GetParam().answer + "\n");
    EXPECT_TRUE(sent.empty()) << "something reached menuapp";
}

// Values sit just past a limit. 4294967296 is 2^32 and would turn into channel 0 if cut to 32
// bits. The smallest 64-bit number parses and fails on the field's range; one lower is not a
// number at all. Key 311 passes the key check and stops at the missing page, 312 does not. `dump `
// plus the bound less 5 fills the line exactly and is run; one byte over is refused. Bad numbers
// are reported before the missing page, so arguments are checked first.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleAnswers,
    ::testing::Values(
        Answer{"EncoderStepsBeyond16Bits", "enc 1 40000", "error: steps \"40000\" does not fit in 16 bits (-32768..32767)"},
        Answer{"EncoderStepsNotANumber", "enc 2 two", "error: steps not a number: \"two\""},
        Answer{"JoystickMoveBeyond16Bits", "joy move 1 -99999", "error: dy \"-99999\" does not fit in 16 bits (-32768..32767)"},
        Answer{"JoystickTwistBeyond16Bits", "joy twist 32768", "error: steps \"32768\" does not fit in 16 bits (-32768..32767)"},
        Answer{"PadCodeBeyond16Bits", "pad 70000", "error: key code \"70000\" does not fit in 16 bits (-32768..32767)"},
        Answer{"CrosspointKeyBeyond16Bits", "xpt press 0x10000", "error: key \"0x10000\" does not fit in 16 bits (-32768..32767)"},
        Answer{"CommandResultBeyond16Bits", "cmdresult TestMixer 40000", "error: result \"40000\" does not fit in 16 bits (-32768..32767)"},
        Answer{"AnswerBeyond16Bits", "answer TestMixer@1 -40000", "error: result \"-40000\" does not fit in 16 bits (-32768..32767)"},
        Answer{"TicksBeyondTheBound", "tick 1000000", "error: \"1000000\" ticks: give 0..100000"},
        Answer{"CommandTicksBeyondInt", "cmdresult TestMixer 0 99999999999", "error: \"99999999999\" ticks: give 0..2147483647"},
        Answer{"SignedFieldGetsUnsignedMaximum", "set TestMixer@0.gain 65535",
               "error: \"65535\" does not fit in a signed 16-bit number (-32768..32767)"},
        Answer{"UnsignedFieldGetsNegative", "set TestMixer@0.level -1",
               "error: \"-1\" does not fit in an unsigned 8-bit number (0..255)"},
        Answer{"UnsignedFieldGetsTooMuch", "set TestMixer@0.level 256",
               "error: \"256\" does not fit in an unsigned 8-bit number (0..255)"},
        Answer{"AWordIntoANumberField", "set TestSystem.format z", "error: not a number: \"z\""},
        Answer{"TwoNumbersIntoOne", "set TestSystem.format 1 2", "error: format takes one number, not 2"},
        Answer{"ChannelBeyondInt", "set TestMixer@4294967296.level 1", "error: TestMixer has no channel \"4294967296\""},
        Answer{"ChannelBeyondTheRecord", "expect-field TestMixer@4.level 1", "error: TestMixer has no channel \"4\""},
        Answer{"ElementBeyondInt", "set TestMixer@0.times[4294967296] 1", "error: times has 4 elements, not \"4294967296\""},
        Answer{"WaitWithNoClient", "wait", "error: no menuapp is connected"},
        Answer{"RestartWithNothingStarted", "restart", "error: no menuapp to restart: qvengine starts one with --start"},
        Answer{"F1KeyOfATerminal", "\x1bOP", "error: the terminal sent the F1 key: type f1"},
        Answer{"F5KeyOfATerminal", "\x1b[15~", "error: the terminal sent the F5 key: type f5"},
        Answer{"ArrowKeyOfATerminal", "\x1b[A", "error: the terminal sent an arrow key: type enc <1-3> <steps>"},
        Answer{"OtherEscapeSequence", "\x1b[200~x", "error: the terminal sent an escape sequence, \"\\x1b[200~x\"; type help for the commands"},
        Answer{"BinaryCommand", "\xfe\xff", "error: unknown command \"\\xfe\\xff\" (try help)"},
        Answer{"ControlCharacters", "\x01\x7f\xff",
               controlHint("Ctrl-A", "\\x01")},
        Answer{"CtrlL", "\x0c", controlHint("Ctrl-L", "\\x0c")},
        Answer{"CtrlLAfterACommand", "help\x0c",
               controlHint("Ctrl-L", "\\x0c")},
        Answer{"DeleteInAWord", "ec\x7fho x", controlHint("Delete", "\\x7f")},
        Answer{"TwoMinusSigns", "enc 2 --5", "error: steps not a number: \"--5\""},
        Answer{"SignAfterHexPrefix", "enc 2 0x-5", "error: steps not a number: \"0x-5\""},
        Answer{"PlusThenMinus", "enc 2 +-5", "error: steps not a number: \"+-5\""},
        Answer{"HexPrefixAlone", "pad 0x", "error: key code not a number: \"0x\""},
        Answer{"BlankInsideQuotes", "pad \" 5\"", "error: key code not a number: \" 5\""},
        Answer{"SmallestNumberTwice", "set TestMixer@0.gain --9223372036854775808", "error: not a number: \"--9223372036854775808\""},
        Answer{"SmallestNumber", "set TestMixer@0.gain -9223372036854775808",
               "error: \"-9223372036854775808\" does not fit in a signed 16-bit number (-32768..32767)"},
        Answer{"BelowTheSmallestNumber", "set TestMixer@0.gain -9223372036854775809", "error: not a number: \"-9223372036854775809\""},
        Answer{"MinusHex", "set TestMixer@0.level -0x1", "error: \"-0x1\" does not fit in an unsigned 8-bit number (0..255)"},
        Answer{"OnePlusSign", "set TestMixer@0.level +256", "error: \"+256\" does not fit in an unsigned 8-bit number (0..255)"},
        Answer{"F1WithAnArgument", "f1 now", "error: usage: f1"},
        Answer{"F5WithAnArgument", "f5 5", "error: usage: f5"},
        Answer{"PagesWithAnArgument", "pages all", "error: usage: pages"},
        Answer{"ShowWithAnArgument", "show screen", "error: usage: show"},
        Answer{"WaitWithAnArgument", "wait 5", "error: usage: wait"},
        Answer{"WaitClientWithAnArgument", "wait-client 5", "error: usage: wait-client"},
        Answer{"LampsWithAnArgument", "lamps 3", "error: usage: lamps"},
        Answer{"HelpWithAnArgument", "help enc", "error: usage: help"},
        Answer{"QuitWithAnArgument", "quit now", "error: usage: quit"},
        Answer{"CrosspointBelowRowA", "xpt press 99", "error: no crosspoint key \"99\": the panel's are A 100-111, B 200-211, C 300-311"},
        Answer{"CrosspointPastRowA", "xpt press 112", "error: no crosspoint key \"112\": the panel's are A 100-111, B 200-211, C 300-311"},
        Answer{"CrosspointPastRowC", "xpt release 312", "error: no crosspoint key \"312\": the panel's are A 100-111, B 200-211, C 300-311"},
        Answer{"CrosspointLastOfRowC", "xpt press 311", "error: no page is open"},
        Answer{"CrosspointFirstOfRowB", "xpt release 200", "error: no page is open"},
        Answer{"OpenWithNoClient", "open DEMO", "error: no menuapp is connected"},
        Answer{"OpenTwoWordsWithNoClient", "open SD Card", "error: no menuapp is connected"},
        Answer{"PagesWithNoClient", "pages", "error: no menuapp is connected"},
        Answer{"ShowWithNoClient", "show", "error: no menuapp is connected"},
        Answer{"ExpectALongText", "expect " + std::string(300, 'x'),
               std::string(kEmptyScreen) + "error: the screen lacks \"" + std::string(40, 'x') + "...\""},
        Answer{"ExpectAnEscapedText", "expect \"a\\\"b\" \xc3\xa9", std::string(kEmptyScreen) + "error: the screen lacks \"a\\\"b \\xc3\\xa9\""},
        Answer{"LampKeyAsTyped", "expect-lamp " + std::string(60, '9') + " 1",
               "error: no pad key \"" + std::string(40, '9') + "...\""},
        Answer{"LineOverTheBound", std::string(qvengine::LineAssembler::kMaxLine + 1, 'q'),
               "error: a line longer than 65536 bytes is refused: \"" + std::string(40, 'q') + "...\""},
        Answer{"LineAtTheBound", "dump " + std::string(qvengine::LineAssembler::kMaxLine - 5, 'R'),
               "error: no record \"" + std::string(40, 'R') + "...\""},
        Answer{"LongCommand", std::string(100, 'q'),
               "error: unknown command \"" + std::string(40, 'q') + "...\" (try help)"},
        Answer{"LongRecordName", "dump " + std::string(60, 'R'), "error: no record \"" + std::string(40, 'R') + "...\""}),
    [](const auto& p) { return std::string(p.param.name); });

// A `set` line and an `expect-field` line that must both succeed, in that order.
struct Accepted {
    const char* name;
    const char* set;
    const char* expect;
};
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class ConsoleValues : public ConsoleTest, public ::testing::WithParamInterface<Accepted> {};

TEST_P(ConsoleValues, SetAndExpectFieldTakeTheFieldsOwnType) {
    ASSERT_EQ(run(GetParam().set), Console::Result::Ok) << out.str();
    EXPECT_EQ(run(GetParam().expect), Console::Result::Ok) << out.str();
}

// Limits of the ranges are accepted, and 255 equals 0xff because number fields compare by value. A
// text field takes 123 as text, not as a number.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleValues,
    ::testing::Values(Accepted{"SignedMinimum", "set TestMixer@1.gain -32768", "expect-field TestMixer@1.gain -32768"},
                      Accepted{"UnsignedMaximum", "set TestMixer@1.level 255", "expect-field TestMixer@1.level 0xff"},
                      Accepted{"ANumberIntoATextField", "set TestSystem.name 123", "expect-field TestSystem.name \"123\""},
                      Accepted{"ATextWithBlanks", "set TestSystem.name \"CAM 1\"", "expect-field TestSystem.name \"CAM 1\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConsoleTest, TheScreenIsPrintedOncePerChangeOfItsText) {
    connectClient();
    showOnScreen("Page \"BKGD\"\n", "<svg>1</svg>");
    showOnScreen("Page \"BKGD\"\n", "<svg>2</svg>");
    showOnScreen("Page \"CBGD\"\n", "<svg>2</svg>");
    const std::string printed = out.str();
    // One print is three lines, the text between two rules. The first and third messages print, 2
    // x 3 = 6; the second changes only the SVG and prints nothing.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 6) << printed;
    EXPECT_NE(printed.find("Page \"BKGD\""), std::string::npos);
    EXPECT_NE(printed.find("Page \"CBGD\""), std::string::npos);
}

// Counts the console's waits for a client that never comes.
class AbsentClient : public NoClient {
public:
    bool waitClient() override {
        ++waits;
        return false;
    }
    int waits = 0;
};

// Builds its own console instead of using ConsoleTest because it needs the pump that counts waits.
TEST_F(OutputDir, CommandsForMenuappWaitForItOnceOneWasStarted) {
    std::ostringstream log, out;
    // The engine gets no sender here; no client connects in this test.
    qvengine::Engine engine(nullptr, log, kTestCatalog);
    AbsentClient pump;
    Console console(engine, pump, out, dir);
    // Until a client is expected the command fails without a wait. `set` works on the engine's own
    // store, so it does not wait even afterwards.
    EXPECT_EQ(console.execute("f1"), Console::Result::Failed);
    EXPECT_EQ(pump.waits, 0);
    console.setClientExpected(true);
    EXPECT_EQ(console.execute("set TestSystem.format 1"), Console::Result::Ok);
    EXPECT_EQ(pump.waits, 0);
    // Each of the six lines waits once and fails. An earlier failed wait is not remembered, so the
    // count ends at 6.
    for (const char* line : {"f1", "enc 1 1", "open 3", "wait", "expect x", "show"})
        EXPECT_EQ(console.execute(line), Console::Result::Failed) << line;
    EXPECT_EQ(pump.waits, 6);
    EXPECT_NE(out.str().find("error: menuapp did not connect"), std::string::npos);
}

}  // namespace

namespace {

// A record with the value forms dump shows by their type.
struct TestLook {
    // The kind only has to be unique within the catalog this record is used in.
    static constexpr uint16_t wireKind = 201;
    uint32_t mask = 0;
    QvifColorHSV color;
    QvifVector2D position;
    uint16_t date[3] = {};
    int8_t offset = 0;
    char name[9] = {};
    // Lets the test use 4000000000, which is above the signed 32-bit maximum of 2147483647 and
    // would show as negative if read as signed.
    uint32_t serial = 0;
};
inline constexpr uint16_t kTestLookMasks[] = {0};
// The first number is the field's byte offset and the last its bit in the mask. The name's 9 bytes
// start at 21 and end before 30, so serial aligns to 32. Offsets and struct must change together.
inline constexpr qvif::Field kTestLookFields[] = {
    QVIF_FIELD(TestLook, color, 4, 0, 0),  QVIF_FIELD(TestLook, position, 10, 0, 1),
    QVIF_FIELD(TestLook, date, 14, 0, 2),  QVIF_FIELD(TestLook, offset, 20, 0, 3),
    QVIF_FIELD(TestLook, name, 21, 0, 4),  QVIF_FIELD(TestLook, serial, 32, 0, 5),
};
static_assert(sizeof(TestLook) == 36);
// A table that does not fit the struct stops the build here, before it could make the engine read
// wrong bytes.
static_assert(qvif::checkLayout(sizeof(TestLook), kTestLookMasks, kTestLookFields));
inline constexpr qvif::RecordInfo kTestLookInfo{TestLook::wireKind, "TestLook", sizeof(TestLook), kTestLookMasks,
                                                kTestLookFields, -1, 1};
// This catalog holds the one record, and the engine below knows no other.
inline constexpr const qvif::RecordInfo* kLookCatalog[] = {&kTestLookInfo};

TEST_F(OutputDir, DumpShowsEachFieldByItsTypeInTheUnitsSetTakes) {
    std::ostringstream log, out;
    qvengine::Engine engine(nullptr, log, kLookCatalog);
    NoClient pump;
    Console console(engine, pump, out, dir);
    for (const char* line : {"set TestLook.color 120 500 1000", "set TestLook.position -20 30",
                             "set TestLook.date 2024 2 29", "set TestLook.offset -5", "set TestLook.name \"CAM 1\"",
                             "set TestLook.serial 4000000000"})
        ASSERT_EQ(console.execute(line), Console::Result::Ok) << line << "\n" << out.str();
    // Clears what the setup lines may have printed, so the next comparison sees the dump alone.
    out.str("");
    ASSERT_EQ(console.execute("dump TestLook"), Console::Result::Ok);
    // Each value is printed in the form `set` takes, with the part names in brackets as help. The
    // mask 00000020 is bit 5, the serial's, as it was set last; earlier fields keep their values
    // but not their bits.
    EXPECT_EQ(out.str(),
              "TestLook\n"
              "  color = 120 500 1000 (hue saturation value)\n"
              "  position = -20 30 (x y)\n"
              "  date = 2024 2 29\n"
              "  offset = -5\n"
              "  name = \"CAM 1\"\n"
              "  serial = 4000000000\n"
              "  masks of the last report: 00000020\n");
    for (const char* line : {"expect-field TestLook.color 120 500 1000", "expect-field TestLook.position -20 30",
                             "expect-field TestLook.date 2024 2 29", "expect-field TestLook.serial 4000000000"})
        EXPECT_EQ(console.execute(line), Console::Result::Ok) << line << "\n" << out.str();
    out.str("");
    // A field of several numbers must be given whole, so two of three are refused and the error
    // tells which parts it wants.
    EXPECT_EQ(console.execute("set TestLook.color 1 2"), Console::Result::Failed);
    EXPECT_EQ(out.str(), "error: color takes 3 numbers (hue saturation value), not 2\n");
}

}  // namespace
