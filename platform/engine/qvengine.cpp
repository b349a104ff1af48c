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
constexpr int kEngineTickMs = 30;
constexpr size_t kReadChunk = 4096;

int portFromEnvironment() {
    const char* text = std::getenv("QV_ENGINE_PORT");
    if (!text || !*text) return kDefaultPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return (*end == '\0' && port >= 1 && port <= 65535) ? int(port) : kDefaultPort;
}

struct Options {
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
            o.start.assign(argv + i + 1, argv + argc);
            return true;
        } else {
            return false;
        }
    }
    return true;
}

pid_t startMenuapp(const std::vector<std::string>& command, int port) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("QV_ENGINE_PORT", std::to_string(port).c_str(), 1);
    std::vector<char*> args;
    for (const std::string& s : command) args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::cerr << "qvengine: cannot start " << command[0] << ": " << std::strerror(errno) << "\n";
    ::_exit(127);
}

void stopMenuapp(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Typed lines: each complete line runs as soon as it is read, however many
// came in one read; a last line without its newline runs at the end.
class LineReader {
public:
    // False at the end of input.
    bool read() {
        char chunk[kReadChunk];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        if (n == 0) return false;
        pending_.append(chunk, size_t(n));
        return true;
    }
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

int interactive(qvengine::SocketServer& server, Engine& engine, qvengine::Console& console) {
    auto nextTick = Clock::now() + std::chrono::milliseconds(kEngineTickMs);
    LineReader input;
    std::string line;
    for (;;) {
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
        if (Clock::now() >= nextTick) {
            engine.timerTick();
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
    std::signal(SIGPIPE, SIG_IGN);
    // A log in a file or a pipe is then complete up to a kill.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qvengine::SocketServer server(std::cout);
    Engine engine([&server](const Message& m) { server.write(m); }, std::cout);
    server.attach(engine);
    engine.setTrace(options.trace);
    engine.setDrivesTimer(!options.script.empty());
    if (!server.listen(options.port)) return 1;
    qvengine::Console console(engine, server, std::cout, options.outputDir);

    const pid_t child = options.start.empty() ? 0 : startMenuapp(options.start, server.port());
    int status = 0;
    if (options.script.empty()) {
        std::cout << "qvengine on 127.0.0.1:" << server.port() << "; type help for the commands\n";
        status = interactive(server, engine, console);
    } else {
        std::ifstream script(options.script);
        if (!script) {
            std::cerr << "qvengine: cannot read " << options.script << "\n";
            status = 1;
        } else if (child > 0 && !server.waitClient()) {
            std::cerr << "qvengine: menuapp did not connect\n";
            status = 1;
        } else {
            status = console.runScript(script, options.script);
        }
    }
    std::cout.flush();
    stopMenuapp(child);
    return status;
}
