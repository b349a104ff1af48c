// qvengine as a process on loopback, against the demo client and against
// peers that misbehave: one that says nothing, one that stops reading, and a
// script that floods the client with reports.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "qvif_system.h"
#include "wire/wire.h"

namespace {

using namespace std::chrono_literals;
using qvif::wire::Control;
using qvif::wire::kindNumber;
using Clock = std::chrono::steady_clock;

// Generous: only a hang makes a test wait this long.
constexpr auto kPatience = 60s;

std::filesystem::path scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("qvengine_socket_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A built program's command line: in a cross build it runs through the
// emulator.
std::vector<std::string> program(const std::vector<std::string>& command) {
    std::istringstream prefix(QV_EMULATOR);
    std::vector<std::string> line{std::istream_iterator<std::string>(prefix), std::istream_iterator<std::string>()};
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

pid_t spawn(const std::vector<std::string>& programLine, int port, int stdinFd, const std::filesystem::path& log) {
    const std::vector<std::string> command = program(programLine);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("QV_ENGINE_PORT", std::to_string(port).c_str(), 1);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    if (stdinFd >= 0) ::dup2(stdinFd, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& s : command) args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// The exit status, or -1 when the process had to be killed.
int finish(pid_t pid, std::chrono::seconds patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

bool sendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::vector<uint8_t> frame(const qvif::wire::Message& m) {
    std::vector<uint8_t> out;
    qvif::wire::appendFrame(out, m);
    return out;
}

std::vector<uint8_t> hello() {
    qvif::wire::Hello h;
    qvif::wire::copyName(h.client, "ALL APP");
    h.version = 2;
    return frame(qvif::wire::makeMessage(kindNumber(Control::Hello), h));
}

// A peer that has said its hello, with a small receive window: what it does
// not read stays with the engine. -1 if it could not connect.
int greetedPeer(int port) {
    const int fd = connectTo(port);
    if (fd < 0) return -1;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    if (sendAll(fd, hello())) return fd;
    ::close(fd);
    return -1;
}

// True once the peer sees the engine close the connection.
bool closedByEngine(int fd) {
    const auto deadline = Clock::now() + kPatience;
    char byte[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, byte, sizeof byte);
        if (n <= 0) return true;
    }
    return false;
}

// qvengine reading its console from a pipe the test types into. It takes
// any free port, so that test runs side by side never meet.
class Engine {
public:
    explicit Engine(const std::string& name, std::vector<std::string> extra = {}) : log_(scratch(name + ".log")) {
        // An engine that has gone makes typing into its console fail as a
        // test failure, not end the whole test program.
        std::signal(SIGPIPE, SIG_IGN);
        std::filesystem::remove(log_);
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<std::string> command{QVENGINE_PATH, "--port", "0"};
        command.insert(command.end(), extra.begin(), extra.end());
        pid_ = spawn(command, 0, fds[0], log_);
        ::close(fds[0]);
        console_ = fds[1];
        if (!shows(kListening)) return;
        const std::string log = readFile(log_);
        port_ = std::atoi(log.c_str() + log.find(kListening) + std::strlen(kListening));
    }
    int port() const { return port_; }
    ~Engine() {
        if (console_ >= 0) ::close(console_);
        if (pid_ > 0) finish(pid_);
        for (pid_t c : clients_) finish(c);
    }
    void type(const std::string& lines) { ASSERT_EQ(::write(console_, lines.data(), lines.size()), ssize_t(lines.size())); }
    void startDemoClient() { clients_.push_back(spawn({DEMO_CLIENT_PATH}, port_, -1, log_)); }
    // The exit status of the demo client started last.
    int demoClientStatus() {
        const int status = finish(clients_.back());
        clients_.pop_back();
        return status;
    }
    // How often the engine has printed the text so far.
    size_t count(const std::string& text) const {
        const std::string log = readFile(log_);
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Waits until the engine has printed the text.
    bool shows(const std::string& text) const {
        const auto deadline = Clock::now() + kPatience;
        while (readFile(log_).find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    std::string log() const { return readFile(log_); }
    pid_t pid() const { return pid_; }
    int quit() {
        type("quit\n");
        const int status = finish(pid_);
        pid_ = 0;
        return status;
    }

private:
    static constexpr char kListening[] = "qvengine on 127.0.0.1:";
    int port_ = 0;
    std::filesystem::path log_;
    pid_t pid_ = 0;
    int console_ = -1;
    std::vector<pid_t> clients_;
};

// A session that shows the demo client is served: its page opens and takes a key.
constexpr char kDemoSession[] =
    "wait-client\n"
    "open DEMO\n"
    "f4\n"
    "expect input: event 0x0a page 7 code 3 value 0\n"
    "echo session done\n";

TEST(EngineSockets, APeerThatSaysNothingNeitherLocksMenuappOutNorStays) {
    Engine engine("squatter");
    const int squatter = connectTo(engine.port());
    ASSERT_GE(squatter, 0);
    const int partial = connectTo(engine.port());
    const auto greeting = hello();
    ASSERT_TRUE(sendAll(partial, std::vector<uint8_t>(greeting.begin(), greeting.begin() + 10)));
    engine.startDemoClient();
    engine.type(kDemoSession);
    ASSERT_TRUE(engine.shows("session done")) << engine.log();
    EXPECT_TRUE(closedByEngine(squatter));
    EXPECT_TRUE(closedByEngine(partial));
    EXPECT_TRUE(engine.shows("a peer said no hello in time")) << engine.log();
    EXPECT_EQ(engine.log().find("error:"), std::string::npos) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
    ::close(squatter);
    ::close(partial);
}

// Far less than menuapp's five seconds for its hello's answer, and enough
// for a loaded machine; the engine answers in milliseconds.
constexpr auto kConnectsWithin = 3s;

// The time until the demo client, started now, is served.
Clock::duration demoClientConnects(Engine& engine) {
    const size_t before = engine.count("ALL APP connected");
    const auto started = Clock::now();
    engine.startDemoClient();
    while (engine.count("ALL APP connected") == before && Clock::now() - started < kPatience)
        std::this_thread::sleep_for(5ms);
    return Clock::now() - started;
}

// The log without the lines of peers closed to make room, which a flood
// prints by the thousand.
std::string withoutRoomMaking(const std::string& log) {
    std::istringstream in(log);
    std::string kept, line;
    size_t left = 0;
    while (std::getline(in, line))
        if (line.find("to make room for new ones") != std::string::npos)
            ++left;
        else
            kept += line + "\n";
    return kept + "(and " + std::to_string(left) + " lines of peers closed to make room)\n";
}

// More silent peers than the engine has places for, opened before menuapp:
// menuapp does not wait for their two seconds to run out.
TEST(EngineSockets, HundredsOfSilentPeersDoNotKeepMenuappWaiting) {
    Engine engine("hundreds");
    std::vector<int> silent;
    for (int i = 0; i < 400; ++i) silent.push_back(connectTo(engine.port()));
    EXPECT_LT(demoClientConnects(engine), kConnectsWithin) << withoutRoomMaking(engine.log());
    engine.type(kDemoSession);
    EXPECT_TRUE(engine.shows("session done")) << withoutRoomMaking(engine.log());
    EXPECT_EQ(engine.log().find("error:"), std::string::npos) << withoutRoomMaking(engine.log());
    EXPECT_EQ(engine.quit(), 0);
    for (int fd : silent) ::close(fd);
}

// Processes that keep the listen queue full of silent connections, each
// holding 200 open and closing its oldest for the next, until the flood
// goes out of scope.
class Flood {
public:
    explicit Flood(int port) {
        for (int i = 0; i < 4; ++i) threads_.emplace_back([this, port] { run(port); });
        std::this_thread::sleep_for(200ms);
    }
    ~Flood() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    void run(int port) {
        constexpr size_t kOpen = 200;
        constexpr int kMost = 20000;
        std::vector<int> open(kOpen, -1);
        for (int i = 0; i < kMost && !stop_; ++i) {
            int& slot = open[size_t(i) % kOpen];
            if (slot >= 0) ::close(slot);
            slot = connectTo(port);
        }
        for (int fd : open)
            if (fd >= 0) ::close(fd);
    }
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

TEST(EngineSockets, PeersThatKeepComingSilentDoNotKeepMenuappOut) {
    Engine engine("refill");
    Clock::duration took{};
    {
        Flood flood(engine.port());
        took = demoClientConnects(engine);
    }
    EXPECT_LT(took, kConnectsWithin) << withoutRoomMaking(engine.log());
    engine.type(kDemoSession);
    EXPECT_TRUE(engine.shows("session done")) << withoutRoomMaking(engine.log());
    EXPECT_EQ(engine.quit(), 0);
}

// A client held up between its connection and its hello (a loaded machine,
// an emulator) while hundreds of silent peers come after it.
TEST(EngineSockets, AClientSlowToSayHelloIsNotClosedForSilentPeersAfterIt) {
    Engine engine("slowhello");
    std::vector<int> silent;
    for (int i = 0; i < 100; ++i) silent.push_back(connectTo(engine.port()));
    const int fd = connectTo(engine.port());
    ASSERT_GE(fd, 0);
    const auto connected = Clock::now();
    for (int i = 0; i < 400; ++i) silent.push_back(connectTo(engine.port()));
    std::this_thread::sleep_until(connected + 100ms);
    ASSERT_TRUE(sendAll(fd, hello()));
    EXPECT_TRUE(engine.shows("ALL APP connected")) << withoutRoomMaking(engine.log());
    EXPECT_EQ(engine.log().find("error:"), std::string::npos) << withoutRoomMaking(engine.log());
    EXPECT_EQ(engine.quit(), 0);
    ::close(fd);
    for (int s : silent) ::close(s);
}

// A client that has said hello, holds the slot and then reads nothing; -1
// when it was not served.
int squat(Engine& engine) {
    const int fd = greetedPeer(engine.port());
    if (fd < 0 || engine.shows("ALL APP connected")) return fd;
    ::close(fd);
    return -1;
}

// A client that says hello and then takes nothing: the next client's hello
// takes the slot from it.
TEST(EngineSockets, AClientThatSaidHelloAndTakesNothingGivesUpTheSlot) {
    Engine engine("squatclient");
    const int squatter = squat(engine);
    ASSERT_GE(squatter, 0) << engine.log();
    EXPECT_LT(demoClientConnects(engine), kConnectsWithin) << engine.log();
    EXPECT_TRUE(engine.shows("the slot is held by client \"ALL APP\" (said hello")) << engine.log();
    EXPECT_TRUE(engine.shows("answered nothing while another client said hello")) << engine.log();
    EXPECT_TRUE(closedByEngine(squatter));
    engine.type(kDemoSession);
    EXPECT_TRUE(engine.shows("session done")) << engine.log();
    EXPECT_EQ(engine.log().find("error:"), std::string::npos) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
    ::close(squatter);
}

// A client that answers keeps the slot; the second one is refused and says so.
TEST(EngineSockets, AClientThatAnswersKeepsTheSlotAndTheSecondSaysWhyItIsRefused) {
    Engine engine("second");
    EXPECT_LT(demoClientConnects(engine), kConnectsWithin) << engine.log();
    engine.type("wait-client\n");
    const size_t before = engine.count("ALL APP connected");
    engine.startDemoClient();
    EXPECT_EQ(engine.demoClientStatus(), 1);
    EXPECT_TRUE(engine.shows("the slot stays with client \"ALL APP\"")) << engine.log();
    EXPECT_TRUE(engine.shows("qvif: cannot connect as \"ALL APP\": the engine refused this client")) << engine.log();
    EXPECT_EQ(engine.count("ALL APP connected"), before);
    engine.type(kDemoSession);
    EXPECT_TRUE(engine.shows("session done")) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
}

// While the client does not answer, a command that waits for it says what
// holds the slot.
TEST(EngineSockets, AWaitForAClientThatTakesNothingNamesWhatHoldsTheSlot) {
    Engine engine("holder");
    const int squatter = squat(engine);
    ASSERT_GE(squatter, 0) << engine.log();
    engine.type("wait\n");
    EXPECT_TRUE(engine.shows("error: menuapp did not answer; the client slot is held by client \"ALL APP\" (said hello "))
        << engine.log();
    EXPECT_EQ(engine.log().find("menuapp is gone"), std::string::npos) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
    ::close(squatter);
}

// An engine that takes the connection and never answers the hello.
TEST(EngineSockets, MenuappSaysSoWhenTheEngineDoesNotAnswerItsHello) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const auto log = scratch("mute.log");
    std::filesystem::remove(log);
    const pid_t client = spawn({DEMO_CLIENT_PATH}, ntohs(a.sin_port), -1, log);
    EXPECT_EQ(finish(client), 1);
    EXPECT_NE(readFile(log).find("qvif: cannot connect as \"ALL APP\": the engine did not answer the hello within 5 s"),
              std::string::npos)
        << readFile(log);
    ::close(listener);
}

TEST(EngineSockets, AClientThatStopsReadingIsClosedAndTheConsoleKeepsAnswering) {
    Engine engine("nonreader");
    const int reader = greetedPeer(engine.port());
    ASSERT_GE(reader, 0);
    QvifSystem ask;
    ask.mask = 1u << 0;  // the format: each request is answered with a whole report
    const auto request = frame(qvif::wire::makeMessage(QvifSystem::wireKind, ask));
    std::vector<uint8_t> burst;
    for (int i = 0; i < 1000; ++i) burst.insert(burst.end(), request.begin(), request.end());
    // Far more reports than the engine may hold for a peer, with the
    // kernel's buffers full as well.
    constexpr int kBursts = 200;
    bool refused = false;
    for (int i = 0; i < kBursts && !refused; ++i) {
        if (i == kBursts / 4) engine.type("echo still here\n");
        refused = !sendAll(reader, burst);
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(engine.shows("still here")) << engine.log();
    EXPECT_TRUE(engine.shows("menuapp does not read what it is sent")) << engine.log();
    engine.startDemoClient();
    engine.type(kDemoSession);
    EXPECT_TRUE(engine.shows("session done")) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
    ::close(reader);
}

// A client that reads slowly but steadily is working, not stuck: the
// console waits for it however long its backlog takes, well past the ten
// seconds after which a client that takes nothing is given up.
TEST(EngineSockets, AClientWorkingThroughALongBacklogIsWaitedFor) {
    Engine engine("slowclient");
    const int client = greetedPeer(engine.port());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(engine.shows("ALL APP connected")) << engine.log();
    // Reports that take the client well over ten seconds to read.
    constexpr int kReports = 2500;
    constexpr auto kPause = 40ms;
    std::string lines;
    for (int i = 0; i < kReports; ++i) lines += "set QvifSystem.genlock " + std::to_string(i % 200) + "\n";
    lines += "wait\necho waited\n";
    std::thread typist([&] { engine.type(lines); });
    qvif::wire::FrameReader reader(qvif::wire::Direction::ToClient, qvif::recordCatalog());
    const auto started = Clock::now();
    const auto deadline = started + kPatience;
    bool waited = false;
    while (!waited && Clock::now() < deadline) {
        uint8_t chunk[4096];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0) break;
        if (n > 0) reader.feed(std::span<const uint8_t>(chunk, size_t(n)));
        qvif::wire::Message m;
        qvif::wire::FrameReader::Status status;
        while ((status = reader.next(m)) == qvif::wire::FrameReader::Status::Frame) {
            if (m.kind != kindNumber(Control::Sync)) continue;
            const auto mark = qvif::wire::bodyOf<qvif::wire::SyncMark>(m);
            ASSERT_TRUE(sendAll(client, frame(qvif::wire::makeMessage(kindNumber(Control::SyncAck), mark))));
        }
        ASSERT_NE(status, qvif::wire::FrameReader::Status::Error) << reader.error();
        waited = engine.log().find("waited") != std::string::npos;
        std::this_thread::sleep_for(kPause);
    }
    typist.join();
    EXPECT_TRUE(waited) << engine.log().substr(0, 4000);
    EXPECT_GT(Clock::now() - started, 10s);  // the backlog did outlast the stall time-out
    EXPECT_EQ(engine.log().find("did not answer"), std::string::npos);
    EXPECT_EQ(engine.log().find("closing its connection"), std::string::npos);
    EXPECT_EQ(engine.quit(), 0);
    ::close(client);
}

TEST(EngineSockets, AScriptOfAHundredThousandReportsToAnOpenPageFinishes) {
    const auto script = scratch("burst.qvs");
    {
        std::ofstream out(script);
        out << "open DEMO\nexpect DEMO opened\nautoshow off\n";
        for (int i = 0; i < 100000; ++i) out << "set QvifSystem.genlock " << (i % 200) << "\n";
        out << "expect genlock: 199\n";
    }
    const auto log = scratch("burst.log");
    std::filesystem::remove(log);
    std::vector<std::string> command{QVENGINE_PATH, "--port", "0", "--script", script.string(), "--start"};
    for (const std::string& word : program({DEMO_CLIENT_PATH})) command.push_back(word);
    const pid_t engine = spawn(command, 0, -1, log);
    EXPECT_EQ(finish(engine, 300s), 0) << readFile(log).substr(0, 4000);
}

}  // namespace

namespace {

// The children of `parent` that have exited but were never reaped.
int zombiesOf(pid_t parent) {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST(EngineConsole, MenuappsExitIsReportedAndRestartStartsItAgainWithoutAZombie) {
    Engine engine("restart", {"--start", "/bin/sh", "-c", "exit 3"});
    ASSERT_TRUE(engine.shows("menuapp exited with status 3; restart starts it again\n")) << engine.log();
    EXPECT_EQ(zombiesOf(engine.pid()), 0);
    engine.type("restart\n");
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        const std::string log = engine.log();
        if (log.find("status 3") != log.rfind("status 3")) break;
        std::this_thread::sleep_for(10ms);
    }
    const std::string log = engine.log();
    EXPECT_NE(log.find("status 3"), log.rfind("status 3")) << "not started again:\n" << log;
    EXPECT_EQ(zombiesOf(engine.pid()), 0);
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    EXPECT_EQ(engine.quit(), 0);
}

// A port the engine cannot listen on is refused with its value named.
struct PortCase {
    const char* name;
    const char* environment;  // QV_ENGINE_PORT, or null
    const char* option;       // --port's value, or null
    const char* message;
};
std::ostream& operator<<(std::ostream& out, const PortCase& c) { return out << c.name; }

class EnginePort : public testing::TestWithParam<PortCase> {};

TEST_P(EnginePort, IsRefusedNamingTheValue) {
    const PortCase& c = GetParam();
    const auto log = scratch(std::string("port_") + c.name + ".log");
    std::filesystem::remove(log);
    std::vector<std::string> command{QVENGINE_PATH, "--script", "/dev/null"};
    if (c.option) command.insert(command.end(), {"--port", c.option});
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (c.environment) ::setenv("QV_ENGINE_PORT", c.environment, 1);
        else ::unsetenv("QV_ENGINE_PORT");
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        const std::vector<std::string> line = program(command);
        std::vector<char*> args;
        for (const std::string& word : line) args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    EXPECT_EQ(finish(pid), 2) << readFile(log);
    const std::string said = readFile(log);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_NE(said.find("give a number from 1 to 65535, or 0 for any free port"), std::string::npos) << said;
    EXPECT_EQ(said.find("qvengine on 127.0.0.1:"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Values, EnginePort,
    testing::Values(PortCase{"EnvWord", "abc", nullptr, "QV_ENGINE_PORT=\"abc\" is not a port"},
                    PortCase{"EnvTooBig", "70000", nullptr, "QV_ENGINE_PORT=\"70000\" is not a port"},
                    PortCase{"EnvSigned", "+80", nullptr, "QV_ENGINE_PORT=\"+80\" is not a port"},
                    PortCase{"EnvTrailing", "80x", "0", "QV_ENGINE_PORT=\"80x\" is not a port"},
                    PortCase{"OptionWord", nullptr, "abc", "--port \"abc\" is not a port"},
                    PortCase{"OptionNegative", nullptr, "-1", "--port \"-1\" is not a port"},
                    PortCase{"OptionTooBig", "0", "65536", "--port \"65536\" is not a port"},
                    PortCase{"OptionEmpty", nullptr, "", "--port \"\" is not a port"}),
    [](const testing::TestParamInfo<PortCase>& entry) { return std::string(entry.param.name); });

TEST(EngineConsole, TheEnginesOwnMessagesReachALogFileAtOnce) {
    Engine engine("log");
    engine.startDemoClient();
    // Nothing typed: only line buffering puts this in the file while the engine runs.
    EXPECT_TRUE(engine.shows("ALL APP connected")) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
}

TEST(EngineConsole, TypedLinesRunAsSoonAsTheyAreComplete) {
    Engine engine("lines");
    engine.type("echo first\necho second\necho thi");
    EXPECT_TRUE(engine.shows("second")) << engine.log();
    EXPECT_EQ(engine.log().find("thi"), std::string::npos);
    engine.type("rd\n");
    EXPECT_TRUE(engine.shows("third")) << engine.log();
    EXPECT_EQ(engine.quit(), 0);
}

}  // namespace
