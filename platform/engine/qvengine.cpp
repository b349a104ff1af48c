// qvengine: the video engine stand-in. Serves one menuapp on 127.0.0.1,
// runs the operator console on stdin or a script, and can start menuapp.
#include <arpa/inet.h>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Console.h"
#include "Engine.h"

namespace {

using qvengine::Engine;
using qvif::wire::Message;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultPort = 7300;  // the connection's default too
constexpr int kEngineTickMs = 30;
constexpr int kAnswerTimeoutMs = 10000;
constexpr int kMaxSyncRounds = 1000;
constexpr size_t kReadChunk = 64 * 1024;

int portFromEnvironment() {
    const char* text = std::getenv("QV_ENGINE_PORT");
    if (!text || !*text) return kDefaultPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return (*end == '\0' && port >= 1 && port <= 65535) ? int(port) : kDefaultPort;
}

// The one client socket and the listening socket.
class Server final : public qvengine::Pump {
public:
    explicit Server(std::ostream& log) : log_(log), reader_(qvif::wire::Direction::ToEngine, qvif::recordCatalog()) {}
    // The engine may be gone already: only the sockets are closed here.
    ~Server() override {
        if (clientFd_ >= 0) ::close(clientFd_);
        if (listenFd_ >= 0) ::close(listenFd_);
    }

    void attach(Engine& engine) { engine_ = &engine; }

    // Port 0 takes any free port; port() then tells which.
    bool listen(int port) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0) return false;
        const int on = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0) {
            std::cerr << "qvengine: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno) << "\n";
            return false;
        }
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        return true;
    }
    int port() const { return port_; }

    void write(const Message& m) {
        if (clientFd_ < 0) return;
        std::vector<uint8_t> bytes;
        qvif::wire::appendFrame(bytes, m);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(clientFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                dropClient();
                return;
            }
            done += size_t(n);
        }
    }

    // Waits up to timeoutMs for activity on the sockets (and stdin if asked)
    // and handles it. Gives true when stdin became readable.
    bool poll(int timeoutMs, bool withStdin) {
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {listenFd_, POLLIN, 0};
        if (clientFd_ >= 0) fds[n++] = {clientFd_, POLLIN, 0};
        const nfds_t stdinAt = n;
        if (withStdin) fds[n++] = {STDIN_FILENO, POLLIN, 0};
        if (::poll(fds, n, timeoutMs) <= 0) return false;
        if (fds[0].revents & POLLIN) accept();
        if (clientFd_ >= 0 && n > 1 && fds[1].fd == clientFd_ && fds[1].revents) readClient();
        return withStdin && (fds[stdinAt].revents & (POLLIN | POLLHUP));
    }

    bool waitIdle() override {
        for (int round = 0; round < kMaxSyncRounds; ++round) {
            if (clientFd_ < 0) return false;
            const uint64_t before = engine_->sentCount();
            qvif::wire::SyncMark mark{++syncSent_};
            write(qvif::wire::makeMessage(qvif::wire::kindNumber(qvif::wire::Control::Sync), mark));
            const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
            while (clientFd_ >= 0 && syncAcked_ != syncSent_) {
                if (Clock::now() > deadline) {
                    std::cerr << "qvengine: menuapp did not answer within " << kAnswerTimeoutMs / 1000 << " s\n";
                    return false;
                }
                poll(kEngineTickMs, false);
            }
            if (clientFd_ < 0) return false;
            if (engine_->sentCount() == before) return true;
        }
        std::cerr << "qvengine: menuapp and the engine did not come to rest\n";
        return false;
    }

    bool deliverTimer() override {
        QvifTimerEvent tick;
        tick.sequence = ++timerSequence_;
        write(qvif::wire::makeMessage(QvifTimerEvent::wireKind, tick));
        return clientFd_ >= 0;
    }

    bool waitClient() override {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
        while (!engine_->clientConnected()) {
            if (Clock::now() > deadline) return false;
            poll(kEngineTickMs, false);
        }
        return waitIdle();
    }

private:
    void accept() {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (clientFd_ >= 0) {
            log_ << "qvengine: refused a second client; one menuapp at a time\n";
            ::close(fd);
            return;
        }
        clientFd_ = fd;
        reader_ = qvif::wire::FrameReader(qvif::wire::Direction::ToEngine, qvif::recordCatalog());
    }

    void readClient() {
        uint8_t chunk[kReadChunk];
        const ssize_t n = ::read(clientFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            if (reader_.pending() > 0) std::cerr << "qvengine: " << reader_.truncationError() << "\n";
            dropClient();
            return;
        }
        reader_.feed(std::span<const uint8_t>(chunk, size_t(n)));
        Message m;
        for (;;) {
            const auto status = reader_.next(m);
            if (status == qvif::wire::FrameReader::Status::NeedMore) return;
            if (status == qvif::wire::FrameReader::Status::Error) {
                std::cerr << "qvengine: bad frame from menuapp: " << reader_.error() << "; closing its connection\n";
                dropClient();
                return;
            }
            if (m.kind == qvif::wire::kindNumber(qvif::wire::Control::SyncAck)) {
                syncAcked_ = qvif::wire::bodyOf<qvif::wire::SyncMark>(m).sequence;
            } else if (!engine_->receive(m)) {
                dropClient();
                return;
            }
            if (clientFd_ < 0) return;
        }
    }

    void dropClient() {
        if (clientFd_ < 0) return;
        ::close(clientFd_);
        clientFd_ = -1;
        if (engine_) engine_->clientGone();
    }

    std::ostream& log_;
    Engine* engine_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    int clientFd_ = -1;
    qvif::wire::FrameReader reader_;
    uint32_t syncSent_ = 0;
    uint32_t syncAcked_ = 0;
    uint32_t timerSequence_ = 0;
};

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

int interactive(Server& server, Engine& engine, qvengine::Console& console) {
    auto nextTick = Clock::now() + std::chrono::milliseconds(kEngineTickMs);
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        if (server.poll(left > 0 ? int(left) : 0, true)) {
            // Lines already buffered by cin no longer show on the descriptor.
            do {
                if (!std::getline(std::cin, line)) return 0;
                if (console.execute(line) == qvengine::Console::Result::Quit) return 0;
            } while (std::cin.rdbuf()->in_avail() > 0);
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
    Server server(std::cout);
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
