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
#include "Engine.h"
#include "SocketServer.h"

namespace {

using qvengine::Engine;
using qvif::wire::Message;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultPort = 7300;  // the connection's default too
// Both the period of the engine's timer in interactive mode and the upper bound on how long that
// loop waits for input.
constexpr int kEngineTickMs = 30;
constexpr size_t kReadChunk = 4096;

// An unset, empty or malformed value falls back to the default rather than failing: "7400x" leaves
// end at the x and gives 7300. Zero is outside the accepted range here, while --port takes it.
int portFromEnvironment() {
    const char* text = std::getenv("QV_ENGINE_PORT");
    if (!text || !*text) return kDefaultPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return (*end == '\0' && port >= 1 && port <= 65535) ? int(port) : kDefaultPort;
}

struct Options {
    // Read while Options is being built, before parse runs, so --port overrides the environment.
    int port = portFromEnvironment();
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

// An option that needs a value matches only when another argument follows, so a trailing "--port"
// reaches the last branch and is refused like an unknown word.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) {
            o.port = std::atoi(argv[++i]);
            if (o.port < 0 || o.port > 65535) return false;
        } else if (a == "--script" && hasValue) {
            o.script = argv[++i];
        } else if (a == "--out" && hasValue) {
            o.outputDir = argv[++i];
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--start" && hasValue) {
            // Everything from here on belongs to menuapp: in "--start app --trace" the --trace
            // goes to app. The engine's own options must therefore come before --start.
            o.start.assign(argv + i + 1, argv + argc);
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// The menuapp that --start runs: started again on `restart` once it has
// exited, its exit reported (and the process reaped) as soon as it happens.
class Menuapp {
public:
    Menuapp(std::vector<std::string> command, int port) : command_(std::move(command)), port_(port) {}
    ~Menuapp() { stop(); }

    bool wanted() const { return !command_.empty(); }
    // A failed fork leaves -1 in pid_, which counts as not running, so restart may try again.
    bool running() const { return pid_ > 0; }

    void start() {
        // The parent, or a failed fork, returns at once with pid_ set; the lines below run only in
        // the child.
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::setenv("QV_ENGINE_PORT", std::to_string(port_).c_str(), 1);
        // execvp wants a null-terminated array of mutable pointers. They point into command_,
        // which stays alive in the child until the exec replaces it.
        std::vector<char*> args;
        for (const std::string& s : command_) args.push_back(const_cast<char*>(s.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when execvp has failed. The child then leaves by _exit, so that it neither
        // returns into the engine's code nor flushes stdio buffers copied from the parent.
        std::cerr << "qvengine: cannot start " << command_[0] << ": " << std::strerror(errno) << "\n";
        ::_exit(127);
    }

    // An empty string means that menuapp was started; otherwise the text says why not.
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
        // WNOHANG makes waitpid return 0 while the child still runs, so the main loop can ask on
        // every pass without blocking.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // Once reaped, the number may be given to another process, so it is forgotten before stop
        // could signal it.
        pid_ = 0;
        if (WIFEXITED(status)) std::cout << "qvengine: menuapp exited with status " << WEXITSTATUS(status) << "\n";
        else if (WIFSIGNALED(status)) std::cout << "qvengine: menuapp was ended by signal " << WTERMSIG(status) << "\n";
        return true;
    }

    // Returns only when the child has been reaped. A second call finds pid_ at 0 and does nothing,
    // which lets the destructor follow main's own call.
    void stop() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    std::vector<std::string> command_;
    int port_;
    pid_t pid_ = 0;
};

// Typed lines: each complete line runs as soon as it is read, however many
// came in one read; a last line without its newline runs at the end.
class LineReader {
public:
    // False at the end of input.
    bool read() {
        char chunk[kReadChunk];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // An interrupted read is not the end of input: it reports true with nothing added, and
        // next then finds no new line.
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        if (n == 0) return false;
        pending_.append(chunk, size_t(n));
        return true;
    }
    // Takes one line without its newline and keeps what follows: "help\nqu" yields "help" and
    // leaves "qu" for the next read to complete.
    bool next(std::string& line) {
        const size_t end = pending_.find('\n');
        if (end == std::string::npos) return false;
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
    }
    std::string rest() { return std::exchange(pending_, {}); }

private:
    std::string pending_;
};

int interactive(qvengine::SocketServer& server, Engine& engine, qvengine::Console& console, Menuapp& menuapp) {
    auto nextTick = Clock::now() + std::chrono::milliseconds(kEngineTickMs);
    LineReader input;
    std::string line;
    for (;;) {
        // Negative when the tick is overdue; the wait is then 0, so input is still looked at
        // before the tick runs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        if (server.poll(left > 0 ? int(left) : 0, true)) {
            const bool more = input.read();
            while (input.next(line))
                if (console.execute(line) == qvengine::Console::Result::Quit) return 0;
            if (!more) {
                console.execute(input.rest());
                return 0;
            }
            std::cout.flush();
        }
        if (menuapp.exited()) console.setClientExpected(false);
        if (Clock::now() >= nextTick) {
            engine.timerTick();
            // Counted from the time the tick was due, not from now, so delays do not add up. After
            // a pause of 100 ms the missed ticks follow one per pass, with no wait between them.
            nextTick += std::chrono::milliseconds(kEngineTickMs);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // A log in a file or a pipe is then complete up to a kill.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The server comes first because the engine's send callback refers to it; attach then gives
    // the server the engine for the other direction.
    qvengine::SocketServer server(std::cout);
    Engine engine([&server](const Message& m) { server.write(m); }, std::cout);
    server.attach(engine);
    engine.setTrace(options.trace);
    engine.setDrivesTimer(!options.script.empty());
    if (!server.listen(options.port)) return 1;
    qvengine::Console console(engine, server, std::cout, options.outputDir);

    // Built after listen, so with --port 0 the child is told the port that was really chosen.
    Menuapp menuapp(options.start, server.port());
    console.setRestart([&] {
        std::string why = menuapp.restart();
        // Only a start that went through makes the console expect a client; a refusal leaves that
        // state as it was.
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
            status = 1;
        } else if (menuapp.wanted() && !server.waitClient()) {
            std::cerr << "qvengine: menuapp did not connect\n";
            status = 1;
        } else {
            status = console.runScript(script, options.script);
        }
    }
    std::cout.flush();
    // Reports an exit that happened during a script, which stop would otherwise reap without a
    // word.
    menuapp.exited();
    menuapp.stop();
    return status;
}
