/*
 * Runs the engine's text commands, typed or read from a script. LineAssembler cuts input into
 * lines, execute refuses unusable ones, splits the rest into words and looks the first word up in
 * a table; names not found there go to the switcher commands and then to the memory commands. Each
 * handler gets a Call with the words and references to the engine, the pump and the console's
 * state, and returns Ok, Failed or Quit. Handlers that inspect results settle first, so that they
 * see the effect of earlier commands. A script stops at its first failure.
 */
#include "Console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "ChromaKeyer.h"
#include "FieldValues.h"
#include "MemorySupport.h"
#include "PluginSlots.h"
#include "SystemSupport.h"
#include "qvif_system.h"

namespace qvengine {
namespace {

using Words = std::vector<std::string>;
using Result = Console::Result;


// Joins with single blanks, so runs of blanks survive only inside a quoted word. With from past
// the last word the result is empty.
std::string rest(const Words& w, size_t from) {
    std::string out;
    for (size_t i = from; i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
    return out;
}

// The casts to 16 bits do not check anything; numbers typed by the operator go through toInt16
// first.
QvifEvent event(uint8_t kind, int code, int value = 0) {
    QvifEvent e;
    e.kind = kind;
    e.code = static_cast<int16_t>(code);
    e.value = static_cast<int16_t>(value);
    return e;
}

constexpr int kEncoders = 3;
constexpr size_t kScriptChunk = 4096;
// Each tick may wait for the client, so this also bounds how long one command can run.
constexpr long long kTickLimit = 100000;

// Empty when `text` is a number that fits the 16-bit event and result
// fields, else why not.
std::string toInt16(const std::string& text, int& out) {
    // The range is checked before the value is narrowed, so 32768 is refused instead of turning
    // into -32768. On an error, out is left untouched.
    const auto v = parseInteger(text);
    if (!v) return "not a number: " + quoteInput(text);
    if (*v < INT16_MIN || *v > INT16_MAX) return quoteInput(text) + " does not fit in 16 bits (-32768..32767)";
    out = int(*v);
    return {};
}

// What a terminal sends for the keys an operator may press out of habit.
struct TerminalKey {
    const char* sequence;
    const char* hint;
};
// A hex escape takes in every hex digit that follows it. These sequences go on with O or [, which
// end the escape; one that went on with a digit or a letter from A to F would need its literal
// split.
constexpr TerminalKey kTerminalKeys[] = {
    {"\x1bOP", "the F1 key: type f1"},        {"\x1bOQ", "the F2 key: type f2"},
    {"\x1bOR", "the F3 key: type f3"},        {"\x1bOS", "the F4 key: type f4"},
    {"\x1b[11~", "the F1 key: type f1"},      {"\x1b[12~", "the F2 key: type f2"},
    {"\x1b[13~", "the F3 key: type f3"},      {"\x1b[14~", "the F4 key: type f4"},
    {"\x1b[15~", "the F5 key: type f5"},      {"\x1b[A", "an arrow key: type enc <1-3> <steps>"},
    {"\x1b[B", "an arrow key: type enc <1-3> <steps>"}, {"\x1b[C", "an arrow key: type enc <1-3> <steps>"},
    {"\x1b[D", "an arrow key: type enc <1-3> <steps>"},
};

// The panel's crosspoint keys, row by row (A, B, C).
struct KeyRange {
    int first, last;
};
constexpr KeyRange kCrosspointRows[] = {{100, 111}, {200, 211}, {300, 311}};

// Both ends of a row belong to it: 111 is a key, while 112 to 199 lie between the rows and are
// refused.
bool crosspointKey(int key) {
    return std::any_of(std::begin(kCrosspointRows), std::end(kCrosspointRows),
                       [key](const KeyRange& r) { return key >= r.first && key <= r.last; });
}

// Bytes no command takes: a terminal's control keys (Ctrl-L and the like).
bool controlCharacter(char ch) {
    // Without the cast, bytes above 0x7f are negative where char is signed and would count as
    // control characters, which would refuse UTF-8 text. The carriage return is let through for
    // files with CRLF line ends.
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f;
}

// Commands that act on menuapp, and so wait for it to connect first.
constexpr const char* kClientCommands[] = {"f1",   "f2",   "f3",   "f4",     "f5",         "enc",
                                           "joy",  "pad",  "pad2", "xpt",    "open",       "pages",
                                           "show", "svg",  "wait", "expect", "expect-not", "expect-page",
                                           "tour"};

}  // namespace

// A small state machine over the characters. The line: open "Main Page" # note, gives the two
// words open and Main Page. A quote that is never closed runs to the end of the line and is not an
// error.
std::vector<std::string> splitWords(std::string_view line) {
    Words words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    bool escaped = false;
    for (char c : line) {
        if (escaped) {
            // Only a quote and a backslash need escaping; the screen's own
            // escapes such as \n stay as they are shown.
            if (c != '"' && c != '\\') word += '\\';
            word += c;
            escaped = false;
            continue;
        }
        if (quoted) {
            if (c == '\\') escaped = true;
            else if (c == '"') quoted = false;
            else word += c;
            continue;
        }
        // Outside quotes a # ends the line even in the middle of a word: ab#c gives ab. The word
        // begun before it is still added after the loop.
        if (c == '#') break;
        if (c == '"') {
            // Setting inWord here makes an empty pair of quotes count as an empty word. Quotes may
            // also start inside a word: ab"c d" is the single word abc d.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            // After the move the string's content is unspecified, so it is cleared before the next
            // word is collected.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The line ended right after a backslash inside quotes, so there was nothing to escape and the
    // backslash is kept as text.
    if (escaped) word += '\\';
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Writes the content to a file directly in dir, replacing an existing one. Gives an empty string
// on success, else the reason. A write that fails midway leaves a partial file behind.
std::string writeInside(const std::filesystem::path& dir, std::string_view name, std::string_view content) {
    // A slash or a dot name would lead out of the directory, and a NUL byte would cut the name
    // short once it is passed on as a C string.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::string("\"").append(name).append("\" is not a plain file name");
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "cannot open " + dir.string() + ": " + std::strerror(errno);
    const std::string file(name);
    // The name is resolved against the directory opened above. O_NOFOLLOW makes the call fail if
    // the name is a symbolic link, so nothing is written through it to another place.
    const int fd = ::openat(dirFd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Saved at once, because the close that follows may change errno before the message is built.
    const int openError = errno;
    ::close(dirFd);
    if (fd < 0) return "cannot write " + file + ": " + std::strerror(openError);
    size_t done = 0;
    while (done < content.size()) {
        // A single write may take only part of the data, so each round goes on after the bytes
        // already taken. An interrupted call took none and is simply repeated.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return "cannot write " + file + ": " + std::strerror(errno);
        }
        done += size_t(n);
    }
    ::close(fd);
    return {};
}

// The listener keeps this pointer inside the engine, so the console must live for as long as the
// engine can report a screen change.
Console::Console(Engine& engine, Pump& pump, std::ostream& out, std::filesystem::path outputDir)
    : engine_(engine), pump_(pump), out_(out), outputDir_(std::move(outputDir)) {
    // The picture may change without the text; the text is what is printed.
    engine_.setScreenListener([this] {
        // printScreen keeps the text it printed, so a screen already shown by a command is not
        // printed again by autoshow.
        if (autoShow_ && engine_.screenText() != printed_) printScreen();
    });
}

void Console::printScreen() {
    printed_ = engine_.screenText();
    out_ << "---- screen ----\n";
    // A plug-in's menu comes before the text: while one is shown, only its id and name are
    // printed.
    if (const auto& plugin = engine_.shownPluginMenu())
        out_ << "plug-in menu " << plugin->menuId << " " << quoteInput(plugin->name) << " (the plug-in's own page)\n";
    else if (const std::string& text = engine_.screenText(); !text.empty())
        out_ << text << (text.back() == '\n' ? "" : "\n");
    out_ << "----------------\n";
}

namespace {

// What a command works on: the words of its line and the console's parts.
struct Call {
    // The members are references to the caller's objects, so a Call is valid only during the
    // execute that made it. Writing to autoShow or keyerMark changes the console's own state.
    const Words& w;
    Engine& engine;
    Pump& pump;
    std::ostream& out;
    const std::filesystem::path& outputDir;
    bool& autoShow;
    Console& console;
    std::optional<P_Data_QVSW>& keyerMark;

    // The words must not be empty, or the subtraction wraps around to a huge count. execute
    // returns on blank lines before it makes a Call.
    size_t args() const { return w.size() - 1; }
    // Prints the reason and returns Failed, so a handler can report and leave in one expression.
    Result fail(const std::string& why) const {
        out << "error: " << why << "\n";
        return Result::Failed;
    }
    // Scripted checks look at what menuapp made of everything sent so far.
    void settle() const {
        // Returns at once without a client. The outcome of the wait is ignored here; the check
        // that follows then judges whatever state there is.
        if (engine.clientConnected()) pump.waitIdle();
    }
    Result toPage(const QvifEvent& e) const { return engine.toOpenPage(e) ? Result::Ok : fail("no page is open"); }
    // After a wait for the client came to nothing: what holds the slot.
    Result lost() const {
        // The connection may still stand although the wait failed, so a client that is silent is
        // told apart from one that has gone.
        if (engine.clientConnected())
            return fail("menuapp did not answer; the client slot is held by " + pump.slotHolder());
        return fail(std::string("menuapp is gone") + (console.canRestart() ? "; restart starts it again" : ""));
    }
};

Result quit(const Call&) { return Result::Quit; }

Result help(const Call& c) {
    c.out << Console::kHelp << kSwitcherHelp << kMemoryHelp;
    return Result::Ok;
}

// The second character gives the code: f1 becomes 0 and f5 becomes 4. This relies on the command
// table listing this handler under f1 to f5 only.
Result functionKey(const Call& c) { return c.toPage(event(QvifEvent::kFunctionKey, c.w[0][1] - '1')); }

Result encoder(const Call& c) {
    const auto n = c.args() == 2 ? parseInt(c.w[1]) : std::nullopt;
    if (!n || *n < 1 || *n > kEncoders) return c.fail("usage: enc <1-3> <steps>");
    int steps = 0;
    if (std::string why = toInt16(c.w[2], steps); !why.empty()) return c.fail("steps " + why);
    // Encoders are numbered from 1 for the operator and from 0 in the event: enc 2 -5 sends code 1
    // with value -5.
    return c.toPage(event(QvifEvent::kEncoder, *n - 1, steps));
}

// A joystick has no event kinds of its own except for moves: a twist goes out as an encoder event
// and the button as a function key, each with the joystick as its source code. A known word with
// the wrong number of arguments falls through to the usage message.
Result joystick(const Call& c) {
    const std::string what = c.args() ? c.w[1] : "";
    int x = 0, y = 0;
    if (what == "move" && c.args() == 3) {
        if (std::string why = toInt16(c.w[2], x); !why.empty()) return c.fail("dx " + why);
        if (std::string why = toInt16(c.w[3], y); !why.empty()) return c.fail("dy " + why);
        return c.toPage(event(QvifEvent::kJoystickMove, x, y));
    }
    if (what == "twist" && c.args() == 2) {
        if (std::string why = toInt16(c.w[2], x); !why.empty()) return c.fail("steps " + why);
        return c.toPage(event(QvifEvent::kEncoder, QvifEvent::kSourceJoystick, x));
    }
    if (what == "button" && c.args() == 1) return c.toPage(event(QvifEvent::kFunctionKey, QvifEvent::kSourceJoystick));
    if (what == "reset" && c.args() == 1) return c.toPage(event(QvifEvent::kReset, QvifEvent::kSourceJoystick));
    return c.fail("usage: joy move <dx> <dy> | joy twist <steps> | joy button | joy reset");
}

Result pad(const Call& c) {
    if (c.args() != 1) return c.fail("usage: " + c.w[0] + " <key code>");
    int code = 0;
    if (std::string why = toInt16(c.w[1], code); !why.empty()) return c.fail("key code " + why);
    // Both commands share this handler, and the command's own name selects the kind of event.
    return c.toPage(event(c.w[0] == "pad" ? QvifEvent::kPadKey : QvifEvent::kPadAction, code));
}

Result crosspoint(const Call& c) {
    if (c.args() != 2 || (c.w[1] != "press" && c.w[1] != "release")) return c.fail("usage: xpt press|release <key>");
    int key = 0;
    if (std::string why = toInt16(c.w[2], key); !why.empty()) return c.fail("key " + why);
    if (!crosspointKey(key))
        return c.fail("no crosspoint key " + quoteInput(c.w[2]) + ": the panel's are A 100-111, B 200-211, C 300-311");
    QvifKeyEvent e;
    e.kind = c.w[1] == "press" ? QvifKeyEvent::kPressed : QvifKeyEvent::kReleased;
    e.key = static_cast<int16_t>(key);
    return c.engine.toOpenPage(e) ? Result::Ok : c.fail("no page is open");
}

// A page name with blanks may come unquoted, as several words.
Result open(const Call& c) {
    if (!c.args()) return c.fail("usage: open <menu id or page name>");
    const std::string name = rest(c.w, 1);
    // Only a single word can be an id; several words are always taken as a name.
    const auto id = c.args() == 1 ? parseInt(name) : std::nullopt;
    // A number and a name go to different overloads. The cause of a failure is worked out only
    // afterwards, so that a missing client is not reported as an unknown page.
    if (id ? c.engine.openMenu(*id) : c.engine.openMenu(std::string_view(name))) return Result::Ok;
    if (!c.engine.clientConnected()) return c.fail("no menuapp is connected");
    if (c.args() > 1)
        return c.fail("no page registered as " + quoteInput(name) + "; a name with blanks goes in double quotes");
    return c.fail("no page registered as " + quoteInput(name));
}

Result pages(const Call& c) {
    // Registrations that are still on their way are handled first, so they appear in the list.
    c.settle();
    if (!c.engine.clientConnected()) return c.fail("no menuapp is connected");
    const auto shown = c.engine.openPage();
    for (const Page& p : c.engine.pages())
        c.out << (shown && shown->menuId == p.menuId ? "* " : "  ") << p.menuId << " \"" << p.name << "\" id "
              << int(p.pageId) << "\n";
    return Result::Ok;
}

// Every registered page in turn: opened, printed, and pictured as
// <prefix>-<menu id>.svg.
Result tour(const Call& c) {
    if (c.args() != 1) return c.fail("usage: tour <file prefix>");
    c.settle();
    const std::vector<Page> registered = c.engine.pages();  // a page may register again when it opens
    for (const Page& p : registered) {
        c.out << "-- tour: menu " << p.menuId << " " << quoteInput(p.name) << "\n";
        // The return value is not used; what counts is which page is open after settling, checked
        // below.
        c.engine.openMenu(p.menuId);
        c.settle();
        const auto shown = c.engine.openPage();
        if (!shown || shown->menuId != p.menuId) return c.fail("menu " + std::to_string(p.menuId) + " did not open");
        c.console.printScreen();
        const std::string file = c.w[1] + "-" + std::to_string(p.menuId) + ".svg";
        // The prefix is part of the file name, so one with a slash is refused here. The tour stops
        // at the first failure and keeps the files written so far.
        if (std::string why = writeInside(c.outputDir, file, c.engine.screenSvg()); !why.empty()) return c.fail(why);
        c.out << "wrote " << file << "\n";
    }
    return Result::Ok;
}

Result set(const Call& c) {
    if (c.args() < 2) return c.fail("usage: set <Record[@channel].field[element]> <value>...");
    // All words after the field's name are passed on as values, so one command can carry several.
    const std::string why = c.engine.setField(c.w[1], Words(c.w.begin() + 2, c.w.end()));
    return why.empty() ? Result::Ok : c.fail(why);
}

Result dump(const Call& c) {
    if (c.args() != 1) return c.fail("usage: dump <Record[@channel]>");
    c.settle();
    const std::string text = c.engine.dump(c.w[1]);
    // The engine answers with either the dump or a message in the same string. A dump holds line
    // ends and a message does not, which is how the two are told apart.
    if (text.find('\n') == std::string::npos) return c.fail(text);
    c.out << text;
    return Result::Ok;
}

// Empty when `text` is a tick count up to `limit`, else why not.
std::string toTicks(const std::string& text, long long limit, int& out) {
    const auto v = parseInteger(text);
    if (!v) return "not a number: " + quoteInput(text);
    if (*v < 0 || *v > limit) return quoteInput(text) + " ticks: give 0.." + std::to_string(limit);
    // The narrowing cannot lose anything as long as the limit fits an int; the callers pass
    // INT_MAX and kTickLimit.
    out = int(*v);
    return {};
}

Result commandResult(const Call& c) {
    if (c.args() < 2 || c.args() > 3) return c.fail("usage: cmdresult <Record> <result> [ticks]");
    const qvif::RecordInfo* info = qvif::findRecord(std::string_view(c.w[1]), c.engine.catalog());
    if (!info) return c.fail("no record " + quoteInput(c.w[1]));
    // Without a third argument ticks stays 0.
    int result = 0, ticks = 0;
    if (std::string why = toInt16(c.w[2], result); !why.empty()) return c.fail("result " + why);
    if (c.args() == 3)
        if (std::string why = toTicks(c.w[3], INT_MAX, ticks); !why.empty()) return c.fail(why);
    // Checked before the hook is set, since a record without a command block has nothing to
    // answer.
    if (Engine::commandBlocks(*info).empty()) return c.fail(std::string(info->name) + " has no command block");
    // The hook is stored by record kind alone and carries no channel, unlike the answer command.
    c.engine.setCommandHook(info->kind, CommandHook{static_cast<int16_t>(result), ticks});
    return Result::Ok;
}

Result answer(const Call& c) {
    if (c.args() != 2) return c.fail("usage: answer <Record[@channel]> <result>");
    int result = 0;
    if (std::string why = toInt16(c.w[2], result); !why.empty()) return c.fail("result " + why);
    const size_t at = c.w[1].find('@');
    // Without an @ the position is npos and substr takes the whole word: QvifSystem means channel
    // 0, while a name ending in @2 means channel 2 of the record before it.
    const qvif::RecordInfo* info = qvif::findRecord(std::string_view(c.w[1]).substr(0, at), c.engine.catalog());
    const auto channel = at == std::string::npos ? std::optional<int>(0) : parseInt(c.w[1].substr(at + 1));
    if (!info || !channel) return c.fail("no record " + quoteInput(c.w[1]));
    if (!c.engine.answerCommand(info->kind, *channel, static_cast<int16_t>(result)))
        return c.fail(quoteInput(c.w[1]) + " has no command block");
    return Result::Ok;
}

Result show(const Call& c) {
    c.settle();
    // Being disconnected is an error only if there is nothing left to show; a screen or plug-in
    // menu the engine still holds is printed.
    if (!c.engine.clientConnected() && !c.engine.shownPluginMenu() && c.engine.screenText().empty())
        return c.fail("no menuapp is connected");
    c.console.printScreen();
    return Result::Ok;
}

Result svg(const Call& c) {
    if (c.args() != 1) return c.fail("usage: svg <file name>");
    c.settle();
    const std::string why = writeInside(c.outputDir, c.w[1], c.engine.screenSvg());
    if (!why.empty()) return c.fail(why);
    c.out << "wrote " << c.w[1] << "\n";
    return Result::Ok;
}

Result onOff(const Call& c) {
    if (c.args() != 1 || (c.w[1] != "on" && c.w[1] != "off")) return c.fail("usage: " + c.w[0] + " on|off");
    const bool on = c.w[1] == "on";
    if (c.w[0] == "trace") c.engine.setTrace(on);
    else c.autoShow = on;
    return Result::Ok;
}

Result wait(const Call& c) {
    if (!c.engine.clientConnected()) return c.fail("no menuapp is connected");
    // Unlike settle, this command fails when the client does not become idle.
    return c.pump.waitIdle() ? Result::Ok : c.lost();
}

Result waitClient(const Call& c) { return c.pump.waitClient() ? Result::Ok : c.fail("no menuapp connected"); }

Result tick(const Call& c) {
    if (c.args() > 1) return c.fail("usage: tick [count]");
    int n = 1;
    // With a count of 0 the loop does nothing and the command only settles.
    if (c.args() == 1)
        if (std::string why = toTicks(c.w[1], kTickLimit, n); !why.empty()) return c.fail(why);
    for (int i = 0; i < n; ++i) {
        // The client gets its timer event and finishes with it before the engine's own tick runs,
        // so each tick sees the results of the one before. Without a client only the engine ticks.
        if (c.engine.clientConnected() && (!c.pump.deliverTimer() || !c.pump.waitIdle())) return c.lost();
        c.engine.timerTick();
    }
    c.settle();
    return Result::Ok;
}

Result expectScreen(const Call& c) {
    if (!c.args()) return c.fail("usage: " + c.w[0] + " <text>");
    c.settle();
    const std::string text = rest(c.w, 1);
    const bool wanted = c.w[0] == "expect";
    // One comparison serves both commands: expect wants the text found and expect-not wants it
    // missing. The words were joined with single blanks, so a text with more of them has to be
    // quoted.
    if ((c.engine.screenText().find(text) != std::string::npos) == wanted) return Result::Ok;
    c.console.printScreen();
    return c.fail((wanted ? "the screen lacks " : "the screen shows ") + quoteInput(text));
}

Result expectField(const Call& c) {
    if (c.args() < 2) return c.fail("usage: expect-field <Record[@channel].field[element]> <value>...");
    c.settle();
    const std::string why = c.engine.compareField(c.w[1], Words(c.w.begin() + 2, c.w.end()));
    return why.empty() ? Result::Ok : c.fail(why);
}

Result expectPage(const Call& c) {
    if (c.args() != 1) return c.fail("usage: expect-page <menu id|page name|none>");
    c.settle();
    // A plug-in's menu covers the registered page, so it is asked for first.
    const auto shown = c.engine.shownPluginMenu() ? c.engine.shownPluginMenu() : c.engine.openPage();
    // A page matches by name or by id. A word that is no number gives an empty optional, which
    // never equals an id. With nothing open, only the word none matches.
    const bool match = shown ? (c.w[1] == shown->name || parseInt(c.w[1]) == shown->menuId) : c.w[1] == "none";
    return match ? Result::Ok : c.fail("the open page is " + (shown ? shown->name : std::string("none")));
}

Result versions(const Call& c) {
    c.settle();
    c.out << versionReport(c.engine.stored(QvifSystem::wireKind));
    return Result::Ok;
}

Result alarms(const Call& c) {
    c.settle();
    c.out << "alarm requests: " << c.engine.alarmRequests() << "\n";
    return Result::Ok;
}

// The chroma keyer's set-up: shown, marked, and checked against the mark or
// the frame's backing colour.
Result keyer(const Call& c) {
    c.settle();
    ChromaKeyer& k = c.engine.chromaKeyer();
    const std::string what = c.args() ? c.w[1] : "";
    // The bare command is handled before the set-up is fetched, so the description is also printed
    // when the library cannot be loaded.
    if (what.empty() && !c.args()) {
        c.out << k.describe();
        return Result::Ok;
    }
    const auto now = k.setup();
    if (!now) return c.fail("no chroma-key library (" + ChromaKeyer::libraryPath() + ")");
    if (what == "mark" && c.args() == 1) {
        // The mark is a copy held by the console, so it stays until the next mark replaces it,
        // across later commands.
        c.keyerMark = *now;
        return Result::Ok;
    }
    if ((what == "expect-same" || what == "expect-changed") && c.args() == 1) {
        if (!c.keyerMark) return c.fail("no set-up marked (keyer mark)");
        // The whole set-up is compared byte by byte, so a changed flag or radius counts as much as
        // a changed colour.
        const bool same = std::memcmp(&*c.keyerMark, &*now, sizeof *now) == 0;
        // Equal set-ups satisfy expect-same and different ones expect-changed; the two other
        // combinations fail.
        if (same == (what == "expect-same")) return Result::Ok;
        c.out << k.describe();
        return c.fail(same ? "the set-up is the marked one" : "the set-up is not the marked one");
    }
    // A missing or unreadable tolerance becomes -1 and so ends at the usage message, as a negative
    // one does.
    const int tolerance = c.args() == 2 ? parseInt(c.w[2]).value_or(-1) : -1;
    if (what == "expect-backing" && tolerance >= 0) {
        const auto frame = k.frameBacking();
        for (size_t i = 0; i < frame.size(); ++i) {
            // Each colour component is judged on its own and the limit is included: with a
            // tolerance of 200, a component 200 away passes and one 201 away fails.
            if (std::abs(now->backing_color[i] - float(frame[i])) <= float(tolerance)) continue;
            c.out << k.describe();
            return c.fail("the backing colour is more than " + std::to_string(tolerance) + " away from the frame's");
        }
        return Result::Ok;
    }
    return c.fail("usage: keyer [mark | expect-same | expect-changed | expect-backing <tolerance>]");
}

Result restart(const Call& c) {
    const std::string why = c.console.restartClient();
    return why.empty() ? Result::Ok : c.fail(why);
}

Result echo(const Call& c) {
    c.out << rest(c.w, 1) << "\n";
    return Result::Ok;
}

struct Command {
    const char* name;
    Result (*run)(const Call&);
    bool noArguments = false;  // refused with any
};

constexpr bool kBare = true;
// Several names may share a handler, which then reads the first word to tell them apart, so
// renaming an entry can change what its handler does. A command that needs menuapp must also be
// listed in kClientCommands, or it does not wait for the connection.
constexpr Command kCommands[] = {
    {"quit", quit, kBare},        {"exit", quit, kBare},
    {"help", help, kBare},        {"f1", functionKey, kBare},
    {"f2", functionKey, kBare},   {"f3", functionKey, kBare},
    {"f4", functionKey, kBare},   {"f5", functionKey, kBare},
    {"enc", encoder},             {"joy", joystick},
    {"pad", pad},                 {"pad2", pad},
    {"xpt", crosspoint},          {"open", open},
    {"pages", pages, kBare},      {"tour", tour},
    {"set", set},
    {"dump", dump},               {"cmdresult", commandResult},
    {"answer", answer},           {"show", show, kBare},
    {"svg", svg},                 {"trace", onOff},
    {"autoshow", onOff},          {"wait", wait, kBare},
    {"wait-client", waitClient, kBare}, {"tick", tick},
    {"expect", expectScreen},     {"expect-not", expectScreen},
    {"expect-field", expectField}, {"expect-page", expectPage},
    {"keyer", keyer},             {"echo", echo},        {"versions", versions, kBare},
    {"restart", restart, kBare},
    {"alarms", alarms, kBare},
};

}  // namespace

Result Console::terminalKey(std::string_view line) {
    for (const TerminalKey& k : kTerminalKeys) {
        // The sequence may stand anywhere in the line, since the key may have been pressed after
        // other text was typed.
        if (line.find(k.sequence) == std::string_view::npos) continue;
        out_ << "error: the terminal sent " << k.hint << "\n";
        return Result::Failed;
    }
    out_ << "error: the terminal sent an escape sequence, " << quoteInput(line) << "; type help for the commands\n";
    return Result::Failed;
}

Result Console::execute(std::string_view line) {
    // Has to come before the check for control characters: the escape byte is one of them and
    // would be reported as Ctrl-[ instead of as the key it belongs to.
    if (line.find('\x1b') != std::string_view::npos) return terminalKey(line);
    if (const auto at = std::find_if(line.begin(), line.end(), controlCharacter); at != line.end()) {
        const auto c = static_cast<unsigned char>(*at);
        // Adding 0x40 gives the letter pressed with Ctrl: 0x0c becomes L. Delete, 0x7f, has no
        // such letter and is named directly.
        const std::string key = c == 0x7f ? "Delete" : std::string("Ctrl-") + char(c + 0x40);
        out_ << "error: the line holds " << key << " (" << quoteInput(std::string_view(&*at, 1))
             << "), which no command takes; type help for the commands\n";
        return Result::Failed;
    }
    const Words w = splitWords(line);
    // Blank lines and pure comments succeed without pacing or waiting for a client.
    if (w.empty()) return Result::Ok;
    pump_.pace();
    const Call call{w, engine_, pump_, out_, outputDir_, autoShow_, *this, keyerMark_};
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&w](const Command& c) { return w[0] == c.name; });
    const bool known = command != std::end(kCommands);
    // Checked before the wait below, so a mistyped command fails at once instead of after the
    // client has connected.
    if (known && command->noArguments && call.args()) return call.fail("usage: " + w[0]);
    const bool forClient = std::find(std::begin(kClientCommands), std::end(kClientCommands), w[0]) != std::end(kClientCommands);
    // Waits only when a client is expected. Otherwise the command runs without one and gives its
    // own message if it needs it.
    if (forClient && clientExpected_ && !engine_.clientConnected() && !pump_.waitClient())
        return call.fail("menuapp did not connect");
    if (known) return command->run(call);
    // An empty optional means the name is not one of these commands, so the next group is tried.
    // An empty string is success and any other text is the error. The built-in table was searched
    // first, so its names win.
    if (const auto why = switcherCommand(engine_, w)) return why->empty() ? Result::Ok : call.fail(*why);
    if (const auto why = memoryCommand(engine_, w, out_)) return why->empty() ? Result::Ok : call.fail(*why);
    return call.fail("unknown command " + quoteInput(w[0]) + " (try help)");
}

std::string Console::restartClient() {
    if (!restart_) return "no menuapp to restart: qvengine starts one with --start";
    return restart_();
}

Console::Result Console::execute(const LineAssembler& lines) {
    // For a line that was too long only its start is kept, so it must not be run as a command; it
    // is quoted in the message instead.
    if (!lines.tooLong()) return execute(lines.line());
    out_ << "error: a line longer than " << LineAssembler::kMaxLine << " bytes is refused: " << quoteInput(lines.line())
         << "\n";
    return Result::Failed;
}

// Gives the exit status: 0 at the end of the script or on quit, 1 at the first line that fails.
int Console::runScript(std::istream& in, std::string_view scriptName) {
    LineAssembler lines;
    int lineNo = 0;
    // Nothing when the script goes on, else its exit status.
    const auto step = [&]() -> std::optional<int> {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // the script.
        ++lineNo;
        const Result r = execute(lines);
        if (r == Result::Quit) return 0;
        if (r == Result::Ok) return std::nullopt;
        out_ << scriptName << ":" << lineNo << ": failed: " << quoteInput(lines.line()) << "\n";
        return 1;
    };
    char chunk[kScriptChunk];
    while (in) {
        // The last read usually comes up short and sets the stream's fail state, but gcount still
        // tells how many bytes arrived. They are handled before the loop tests the stream again.
        in.read(chunk, sizeof chunk);
        std::string_view input(chunk, size_t(in.gcount()));
        // A chunk may hold many lines or only part of one. take removes what it has used, so the
        // loop ends when the chunk is used up, and an unfinished line waits for the next chunk.
        while (!input.empty())
            if (lines.take(input))
                if (const auto status = step()) return *status;
    }
    // A last line without a line end is still run.
    if (lines.finish())
        if (const auto status = step()) return *status;
    return 0;
}

bool LineAssembler::take(std::string_view& input) {
    // A finished line is cleared only when the next one begins, so line() and tooLong() can be
    // read after take has returned true. runScript needs this for its failure message.
    if (complete_) {
        line_.clear();
        tooLong_ = complete_ = false;
    }
    const size_t end = input.find('\n');
    // Without a line end, end is npos and part is the whole input.
    const std::string_view part = input.substr(0, end);
    // The length is checked before appending, so an endless line cannot fill the memory. A line of
    // exactly kMaxLine bytes is still accepted.
    if (!tooLong_ && line_.size() + part.size() > kMaxLine) {
        // Only the start is kept, for the message.
        tooLong_ = true;
        line_.append(part.substr(0, kQuotedInput + 1));
        line_.resize(kQuotedInput + 1);
        line_.shrink_to_fit();
    }
    // Once a line is too long, the rest of it is skipped up to its line end, and the line after it
    // starts afresh.
    if (!tooLong_) line_.append(part);
    complete_ = end != std::string_view::npos;
    // The line end is removed as well. From ab, a line end and cd, the first call completes ab and
    // leaves cd; the second keeps cd and returns false.
    input.remove_prefix(complete_ ? end + 1 : input.size());
    return complete_;
}

bool LineAssembler::finish() {
    // There is nothing to finish if the last line was already handed out or if no text came after
    // it. A line that was too long still counts, so that it gets reported.
    if (complete_ || (line_.empty() && !tooLong_)) return false;
    complete_ = true;
    return true;
}

// Written by hand and not built from the command table, so a new or changed command needs its line
// here too.
const char* const Console::kHelp =
    "open <menu id|name>         open a registered page (0x3D to the old, 0x3C to the new)\n"
    "pages                       list the registered pages (* = open)\n"
    "tour <prefix>               open every registered page in turn, print it, write <prefix>-<menu id>.svg\n"
    "f1 .. f5                    function keys\n"
    "enc <1-3> <steps>           turn an encoder by signed steps\n"
    "joy move <dx> <dy>          joystick move; joy twist <steps>; joy button; joy reset\n"
    "pad <code>, pad2 <code>     numeric pad key (0x01) and second pad action (0x03)\n"
    "xpt press|release <key>     crosspoint key (rows A 100-111, B 200-211, C 300-311)\n"
    "set <Rec[@ch].field[k]> <v>... set a stored field as the engine would, and report it\n"
    "dump <Rec[@ch]>             print a stored record\n"
    "cmdresult <Rec> <r> [ticks] answer later commands of Rec with r after ticks\n"
    "answer <Rec[@ch]> <r>       answer the record's command now with r\n"
    "show                        print the screen; svg <file> writes its SVG\n"
    "trace on|off                print the records received and sent\n"
    "autoshow on|off             print the screen whenever it changes\n"
    "wait                        until menuapp has handled everything sent to it\n"
    "wait-client                 until menuapp has connected\n"
    "tick [n]                    deliver n timer events and wait for each\n"
    "expect <text>, expect-not <text>, expect-field <Rec.field> <v>..., expect-page <id|name|none>\n"
    "keyer                       the chroma keyer's set-up; keyer mark, keyer expect-same | expect-changed,\n"
    "                            keyer expect-backing <tolerance>\n"
    "versions                    the software versions the apps reported\n"
    "alarms                      how many alarms menuapp raised through the alarm service\n"
    "restart                     start menuapp again once it has exited\n"
    "echo <text>, help, quit\n"
    "\"double quotes\" keep blanks; inside them \\\" is a quote and \\\\ a backslash\n";

}  // namespace qvengine
