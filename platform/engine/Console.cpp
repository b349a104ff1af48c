#include "Console.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvengine {
namespace {

using Words = std::vector<std::string>;
using Result = Console::Result;

std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string rest(const Words& w, size_t from) {
    std::string out;
    for (size_t i = from; i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
    return out;
}

QvifEvent event(uint8_t kind, int code, int value = 0) {
    QvifEvent e;
    e.kind = kind;
    e.code = static_cast<int16_t>(code);
    e.value = static_cast<int16_t>(value);
    return e;
}

constexpr int kFunctionKeys = 5;
constexpr int kEncoders = 3;
constexpr int kTickLimit = 100000;

}  // namespace

std::vector<std::string> splitWords(std::string_view line) {
    Words words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string writeInside(const std::filesystem::path& dir, std::string_view name, std::string_view content) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return "\"" + std::string(name) + "\" is not a plain file name";
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "cannot open " + dir.string() + ": " + std::strerror(errno);
    const std::string file(name);
    const int fd = ::openat(dirFd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int openError = errno;
    ::close(dirFd);
    if (fd < 0) return "cannot write " + file + ": " + std::strerror(openError);
    size_t done = 0;
    while (done < content.size()) {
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

Console::Console(Engine& engine, Pump& pump, std::ostream& out, std::filesystem::path outputDir)
    : engine_(engine), pump_(pump), out_(out), outputDir_(std::move(outputDir)) {
    engine_.setScreenListener([this] {
        if (autoShow_) printScreen();
    });
}

void Console::printScreen() {
    out_ << "---- screen ----\n" << engine_.screenText();
    if (!engine_.screenText().empty() && engine_.screenText().back() != '\n') out_ << "\n";
    out_ << "----------------\n";
}

Result Console::execute(std::string_view line) {
    const Words w = splitWords(line);
    if (w.empty()) return Result::Ok;
    auto fail = [&](const std::string& why) {
        out_ << "error: " << why << "\n";
        return Result::Failed;
    };
    auto settle = [&] {
        if (engine_.clientConnected()) pump_.waitIdle();
    };
    auto toPage = [&](QvifEvent e) { return engine_.toOpenPage(e) ? Result::Ok : fail("no page is open"); };
    const std::string& c = w[0];
    const size_t args = w.size() - 1;

    if (c == "quit" || c == "exit") return Result::Quit;
    if (c == "help") {
        out_ << kHelp;
        return Result::Ok;
    }
    if (c.size() == 2 && c[0] == 'f' && c[1] >= '1' && c[1] < '1' + kFunctionKeys)
        return toPage(event(QvifEvent::kFunctionKey, c[1] - '1'));
    if (c == "enc") {
        const auto n = args == 2 ? number(w[1]) : std::nullopt;
        const auto steps = args == 2 ? number(w[2]) : std::nullopt;
        if (!n || !steps || *n < 1 || *n > kEncoders) return fail("usage: enc <1-3> <steps>");
        return toPage(event(QvifEvent::kEncoder, *n - 1, *steps));
    }
    if (c == "joy") {
        const std::string what = args ? w[1] : "";
        if (what == "move" && args == 3 && number(w[2]) && number(w[3]))
            return toPage(event(QvifEvent::kJoystickMove, *number(w[2]), *number(w[3])));
        if (what == "twist" && args == 2 && number(w[2]))
            return toPage(event(QvifEvent::kEncoder, QvifEvent::kSourceJoystick, *number(w[2])));
        if (what == "button" && args == 1) return toPage(event(QvifEvent::kFunctionKey, QvifEvent::kSourceJoystick));
        if (what == "reset" && args == 1) return toPage(event(QvifEvent::kReset, QvifEvent::kSourceJoystick));
        return fail("usage: joy move <dx> <dy> | joy twist <steps> | joy button | joy reset");
    }
    if (c == "pad" || c == "pad2") {
        const auto code = args == 1 ? number(w[1]) : std::nullopt;
        if (!code) return fail("usage: " + c + " <key code>");
        return toPage(event(c == "pad" ? QvifEvent::kPadKey : QvifEvent::kPadAction, *code));
    }
    if (c == "xpt") {
        const auto key = args == 2 ? number(w[2]) : std::nullopt;
        if (!key || (w[1] != "press" && w[1] != "release")) return fail("usage: xpt press|release <key>");
        QvifKeyEvent e;
        e.kind = w[1] == "press" ? QvifKeyEvent::kPressed : QvifKeyEvent::kReleased;
        e.key = static_cast<int16_t>(*key);
        return engine_.toOpenPage(e) ? Result::Ok : fail("no page is open");
    }
    if (c == "open") {
        if (args != 1) return fail("usage: open <menu id or page name>");
        const auto id = number(w[1]);
        const bool opened = id ? engine_.openMenu(*id) : engine_.openMenu(std::string_view(w[1]));
        return opened ? Result::Ok : fail("no page registered as " + w[1]);
    }
    if (c == "pages") {
        settle();
        const auto open = engine_.openPage();
        for (const Page& p : engine_.pages())
            out_ << (open && open->menuId == p.menuId ? "* " : "  ") << p.menuId << " \"" << p.name << "\" id "
                 << int(p.pageId) << "\n";
        return Result::Ok;
    }
    if (c == "set") {
        if (args < 2) return fail("usage: set <Record[@channel].field[element]> <value>...");
        const Words values(w.begin() + 2, w.end());
        const std::string why = engine_.setField(w[1], values);
        return why.empty() ? Result::Ok : fail(why);
    }
    if (c == "dump") {
        if (args != 1) return fail("usage: dump <Record[@channel]>");
        settle();
        const std::string text = engine_.dump(w[1]);
        if (text.find('\n') == std::string::npos) return fail(text);
        out_ << text;
        return Result::Ok;
    }
    if (c == "cmdresult") {
        const auto result = args >= 2 ? number(w[2]) : std::nullopt;
        const auto ticks = args == 3 ? number(w[3]) : std::optional<int>(0);
        const qvif::RecordInfo* info = args >= 1 ? qvif::findRecord(std::string_view(w[1]), engine_.catalog()) : nullptr;
        if (!info || !result || !ticks || *ticks < 0 || args > 3) return fail("usage: cmdresult <Record> <result> [ticks]");
        if (Engine::commandBlocks(*info).empty()) return fail(std::string(info->name) + " has no command block");
        engine_.setCommandHook(info->kind, CommandHook{static_cast<int16_t>(*result), *ticks});
        return Result::Ok;
    }
    if (c == "answer") {
        if (args != 2 || !number(w[2])) return fail("usage: answer <Record[@channel]> <result>");
        const size_t at = w[1].find('@');
        const qvif::RecordInfo* info = qvif::findRecord(std::string_view(w[1]).substr(0, at), engine_.catalog());
        const auto channel = at == std::string::npos ? std::optional<int>(0) : number(w[1].substr(at + 1));
        if (!info || !channel) return fail("no record " + w[1]);
        return engine_.answerCommand(info->kind, *channel, static_cast<int16_t>(*number(w[2])))
                   ? Result::Ok
                   : fail(w[1] + " has no command block");
    }
    if (c == "show") {
        settle();
        printScreen();
        return Result::Ok;
    }
    if (c == "svg") {
        if (args != 1) return fail("usage: svg <file name>");
        settle();
        const std::string why = writeInside(outputDir_, w[1], engine_.screenSvg());
        if (!why.empty()) return fail(why);
        out_ << "wrote " << w[1] << "\n";
        return Result::Ok;
    }
    if (c == "trace" || c == "autoshow") {
        if (args != 1 || (w[1] != "on" && w[1] != "off")) return fail("usage: " + c + " on|off");
        if (c == "trace") engine_.setTrace(w[1] == "on");
        else autoShow_ = w[1] == "on";
        return Result::Ok;
    }
    if (c == "wait") return !engine_.clientConnected() || pump_.waitIdle() ? Result::Ok : fail("menuapp is gone");
    if (c == "wait-client") return pump_.waitClient() ? Result::Ok : fail("no menuapp connected");
    if (c == "tick") {
        const auto n = args == 1 ? number(w[1]) : std::optional<int>(1);
        if (!n || *n < 0 || *n > kTickLimit || args > 1) return fail("usage: tick [count]");
        for (int i = 0; i < *n; ++i) {
            if (engine_.clientConnected() && (!pump_.deliverTimer() || !pump_.waitIdle())) return fail("menuapp is gone");
            engine_.timerTick();
        }
        settle();
        return Result::Ok;
    }
    if (c == "expect" || c == "expect-not") {
        if (!args) return fail("usage: " + c + " <text>");
        settle();
        const std::string text = rest(w, 1);
        const bool found = engine_.screenText().find(text) != std::string::npos;
        if (found == (c == "expect")) return Result::Ok;
        printScreen();
        return fail(c == "expect" ? "the screen lacks \"" + text + "\"" : "the screen shows \"" + text + "\"");
    }
    if (c == "expect-field") {
        if (args < 2) return fail("usage: expect-field <Record[@channel].field[element]> <value>...");
        settle();
        const Words values(w.begin() + 2, w.end());
        const std::string why = engine_.compareField(w[1], values);
        return why.empty() ? Result::Ok : fail(why);
    }
    if (c == "expect-page") {
        if (args != 1) return fail("usage: expect-page <menu id|page name|none>");
        settle();
        const auto open = engine_.openPage();
        const std::string shown = open ? open->name : "none";
        const bool match = open ? (w[1] == open->name || number(w[1]) == open->menuId) : w[1] == "none";
        return match ? Result::Ok : fail("the open page is " + shown);
    }
    if (c == "echo") {
        out_ << rest(w, 1) << "\n";
        return Result::Ok;
    }
    return fail("unknown command " + c + " (try help)");
}

int Console::runScript(std::istream& in, std::string_view scriptName) {
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const Result r = execute(line);
        if (r == Result::Quit) return 0;
        if (r == Result::Failed) {
            out_ << scriptName << ":" << lineNo << ": failed: " << line << "\n";
            return 1;
        }
    }
    return 0;
}

const char* const Console::kHelp =
    "open <menu id|name>         open a registered page (0x3D to the old, 0x3C to the new)\n"
    "pages                       list the registered pages (* = open)\n"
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
    "echo <text>, help, quit\n";

}  // namespace qvengine
