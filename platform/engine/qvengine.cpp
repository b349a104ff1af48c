// qvengine: the video engine stand-in. Serves one menuapp on 127.0.0.1,
// runs the operator console on stdin or a script, and can start menuapp.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "Console.h"
#include "FieldValues.h"
#include "Engine.h"
#include "SocketServer.h"

namespace {

using qvengine::Engine;
using qvif::wire::Message;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultPort = 7300;  // the connection's default too
constexpr int kEngineTickMs = 30;
// A typed line longer than this spans several reads; the assembler in the interactive loop, which
// outlives each read, holds the unfinished part in between.
constexpr size_t kReadChunk = 4096;

// Why `text`, given as `what`, is no port to listen on; empty when it is one.
std::string readPort(const char* what, const char* text, int& port) {
    // `port` is written on success alone, so a refused text leaves the earlier value standing.
    // `what` carries its own joiner ("--port " or "QV_ENGINE_PORT=") because the message puts the
    // quoted text right behind it.
    if (const auto p = qvif::wire::parsePort(text)) {
        port = *p;
        return {};
    }
    return std::string("qvengine: ") + what + qvengine::quoteInput(text) +
           " is not a port: give a number from 1 to 65535, or 0 for any free port\n";
}

// Empty strings and lists carry meaning: no `script` selects the interactive console, and no
// `start` means there is no menuapp to run.
struct Options {
    int port = kDefaultPort;
    std::string script;
    std::string outputDir = ".";
    bool trace = false;
    std::vector<std::string> start;  // menuapp and its arguments
};

constexpr char kUsage[] =
    "usage: qvengine [--port N] [--script FILE] [--out DIR] [--trace] [--start MENUAPP [ARGS...]]\n"
    "  --port N      listen on 127.0.0.1:N (default: $QV_ENGINE_PORT, else 7300; 0: any free port)\n"
    "  --script FILE run the console commands of FILE, then quit; the engine drives menuapp's timer\n"
    "  --out DIR     where svg writes its files (default: the working directory)\n"
    "  --trace       print the records received and sent\n"
    "  --start ...   start menuapp (everything after --start is its command line)\n";

// Empty when the command line is sound, else what to say.
std::string parse(int argc, char** argv, Options& o) {
    // Read before the arguments so that --port overrides it. An empty variable counts as unset,
    // but an unusable one ends the parse even when a --port follows.
    if (const char* text = std::getenv("QV_ENGINE_PORT"); text && *text)
        if (std::string why = readPort("QV_ENGINE_PORT=", text, o.port); !why.empty()) return why;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last fails this test and falls through to the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) {
            if (std::string why = readPort("--port ", argv[++i], o.port); !why.empty()) return why;
        } else if (a == "--script" && hasValue) {
            o.script = argv[++i];
        } else if (a == "--out" && hasValue) {
            o.outputDir = argv[++i];
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--start" && hasValue) {
            // Takes the whole rest of the line, so options of qvengine must come before it: in
            // "--trace --start menuapp --port 7" the --port 7 goes to menuapp.
            o.start.assign(argv + i + 1, argv + argc);
            return {};
        } else {
            return kUsage;
        }
    }
    return {};
}

// The menuapp that --start runs: started again on `restart` once it has
// exited, its exit reported (and the process reaped) as soon as it happens.
class Menuapp {
public:
    Menuapp(std::vector<std::string> command, int port) : command_(std::move(command)), port_(port) {}
    ~Menuapp() { stop(); }

    bool wanted() const { return !command_.empty(); }
    bool running() const { return pid_ > 0; }

    void start() {
        // The parent gets the child's pid and returns; what follows runs in the child, so the
        // environment change does not reach qvengine.
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::setenv("QV_ENGINE_PORT", std::to_string(port_).c_str(), 1);
        std::vector<char*> args;
        // The pointers refer to the strings of `command_`, which stay in place until the exec;
        // execvp wants the array closed by a null pointer.
        for (const std::string& s : command_) args.push_back(const_cast<char*>(s.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::cerr << "qvengine: cannot start " << command_[0] << ": " << std::strerror(errno) << "\n";
        ::_exit(127);
    }

    std::string restart() {
        if (!wanted()) return "no menuapp to restart: qvengine starts one with --start";
        if (running()) return "menuapp is still running";
        start();
        return {};
    }

    // True when menuapp has exited since the last call.
    bool exited() {
        if (!running()) return false;
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs, which differs from `pid_`, so
        // the console loop is not held up.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // Cleared once reaped: the exit is reported a single time, restart() becomes possible, and
        // stop() cannot signal a pid the system may have given to another process.
        pid_ = 0;
        if (WIFEXITED(status)) std::cout << "qvengine: menuapp exited with status " << WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) std::cout << "qvengine: menuapp was ended by signal " << WTERMSIG(status);
        std::cout << "; restart starts it again\n";
        return true;
    }

    void stop() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        // Blocks until the child has ended, so it is reaped before qvengine goes on; this path
        // prints no exit status.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    std::vector<std::string> command_;
    int port_;
    // 0 while no child is running, either before the first start or after one was reaped.
    pid_t pid_ = 0;
};

// Typed lines: each complete line runs as soon as it is read, however many
// came in one read; a last line without its newline runs at the end.
int interactive(qvengine::SocketServer& server, Engine& engine, qvengine::Console& console, Menuapp& menuapp) {
    using qvengine::Console;
    auto nextTick = Clock::now() + std::chrono::milliseconds(kEngineTickMs);
    qvengine::LineAssembler lines;
    for (;;) {
        // Rounded down to whole milliseconds: with 12.7 ms left poll waits up to 12, and below 1
        // ms it gets 0 and the loop comes round again until the tick is due.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        if (server.poll(left > 0 ? int(left) : 0, true)) {
            char chunk[kReadChunk];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            // End of input or a real read error ends the console with status 0, after running an
            // unfinished last line. EINTR and EAGAIN merely give an empty chunk.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                if (lines.finish()) console.execute(lines);
                return 0;
            }
            std::string_view input(chunk, n > 0 ? size_t(n) : 0);
            while (!input.empty())
                if (lines.take(input) && console.execute(lines) == Console::Result::Quit) return 0;
            std::cout.flush();
        }
        if (menuapp.exited()) console.setClientExpected(false);
        if (Clock::now() >= nextTick) {
            engine.timerTick();
            // Advanced from the deadline, not from now, so delays do not add up. If a round ends
            // 100 ms after a start with deadline 30, the ticks due at 30, 60 and 90 run in
            // successive rounds, with a poll between them.
            nextTick += std::chrono::milliseconds(kEngineTickMs);
        }
    }
}

}  // namespace

// Exit status 2 means a bad command line; 1 means that listening, reading the script or waiting
// for menuapp failed; otherwise the console or script decides.
int main(int argc, char** argv) {
    Options options;
    if (const std::string why = parse(argc, argv, options); !why.empty()) {
        std::cerr << why;
        return 2;
    }
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // A log in a file or a pipe is then complete up to a kill.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The server comes first because the engine's send callback refers to it; attach() then closes
    // the circle, before any peer can connect.
    qvengine::SocketServer server(std::cout);
    Engine engine([&server](const Message& m) { server.write(m); }, std::cout);
    server.attach(engine);
    engine.setTrace(options.trace);
    engine.setDrivesTimer(!options.script.empty());
    if (!server.listen(options.port)) return 1;
    qvengine::Console console(engine, server, std::cout, options.outputDir);

    // Built after listen() has succeeded, since with port 0 the real port is known only then and
    // menuapp must be told that one.
    Menuapp menuapp(options.start, server.port());
    console.setRestart([&] {
        std::string why = menuapp.restart();
        if (why.empty()) console.setClientExpected(true);
        return why;
    });
    if (menuapp.wanted()) {
        menuapp.start();
        console.setClientExpected(true);
    }
    int status = 0;
    if (options.script.empty()) {
        std::cout << "qvengine on 127.0.0.1:" << server.port() << "; type help for the commands\n";
        status = interactive(server, engine, console, menuapp);
    } else {
        std::ifstream script(options.script);
        if (!script) {
            std::cerr << "qvengine: cannot read " << options.script << "\n";
            // Failures here set a status instead of returning, so the shutdown below still runs
            // for a menuapp already started.
            status = 1;
        } else if (menuapp.wanted() && !server.waitClient()) {
            std::cerr << "qvengine: menuapp did not connect\n";
            status = 1;
        } else {
            status = console.runScript(script, options.script);
        }
    }
    std::cout.flush();
    // Called for its message: an exit that has already happened is printed here, whereas stop()
    // would reap it silently.
    menuapp.exited();
    menuapp.stop();
    return status;
}
