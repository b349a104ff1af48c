// QvifConnection over TCP against a scripted fake engine on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "QvifConnection.h"
#include "qvif_system.h"

namespace {

using qvif::wire::Control;
using qvif::wire::Message;
using qvif::wire::kindNumber;

// Binds without naming a port, so the system picks a free one and getsockname() reads it back.
// Tests running side by side therefore do not compete for a fixed number.
int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    port = ntohs(a.sin_port);
    return fd;
}

void writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Returns fewer than n bytes if the peer closes early, so a test sees the shortfall as a size or
// content mismatch. Asking for 0 bytes returns at once.
std::vector<uint8_t> readExactly(int fd, size_t n) {
    std::vector<uint8_t> out(n);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, out.data() + done, n - done);
        if (got <= 0) break;
        done += size_t(got);
    }
    out.resize(done);
    return out;
}

std::vector<uint8_t> frame(const Message& m) {
    std::vector<uint8_t> out;
    qvif::wire::appendFrame(out, m);
    return out;
}

// The shift serves as a marker: onBus() adds 1 for a record with shift 0 and 10 for any other.
Message busRecord(uint8_t shift) {
    QvifBus bus;
    bus.mask = 2;
    bus.rowShift[0] = shift;
    return qvif::wire::makeMessage(QvifBus::wireKind, bus);
}

// Accepts one client, answers its hello, sends `after` and closes; keeps
// what the client sent after the hello until then.
class FakeEngine {
public:
    explicit FakeEngine(std::vector<uint8_t> after, size_t expectFromClient = 0) {
        // The socket is already listening when the constructor returns, so a client can connect
        // even if the thread has not reached accept() yet.
        listenFd_ = listenOnLoopback(port_);
        ::setenv("QV_ENGINE_PORT", std::to_string(port_).c_str(), 1);
        // Started in the constructor body, when all members are initialised, including the vectors
        // declared after thread_ that the thread fills.
        thread_ = std::thread([this, after = std::move(after), expectFromClient] {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0) return;
            hello_ = readExactly(fd, qvif::wire::kHeaderSize + sizeof(qvif::wire::Hello));
            qvif::wire::HelloAck ack;
            ack.accepted = 1;
            writeAll(fd, frame(qvif::wire::makeMessage(kindNumber(Control::HelloAck), ack)));
            // Holds back the scripted bytes until the client's request has arrived in full, which
            // fixes the order of the exchange.
            received_ = readExactly(fd, expectFromClient);
            writeAll(fd, after);
            ::close(fd);
        });
    }
    // Joins first, because the thread uses the listening socket. accept() waits for a client, so a
    // test that builds this engine must also connect to it.
    ~FakeEngine() {
        thread_.join();
        ::close(listenFd_);
    }
    const std::vector<uint8_t>& received() {
        // Waiting for the thread makes received_ complete before it is read. The empty thread put
        // in its place keeps thread_ joinable, so the destructor, or a second call, can join
        // again.
        thread_.join();
        thread_ = std::thread([] {});
        return received_;
    }
    // Does not wait for the thread. Read it after run() has returned: the engine closes its socket
    // only after filling hello_.
    const std::vector<uint8_t>& hello() const { return hello_; }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<uint8_t> hello_;
    std::vector<uint8_t> received_;
};

int buses = 0;
// The sum tells which records arrived: 11 is one of each marker, 1 only the one with shift 0.
void onBus(const QvifBus& bus) { buses += bus.rowShift[0] ? 10 : 1; }

class TcpTest : public ::testing::Test {
protected:
    TcpTest() {
        // The connection is a singleton shared by the tests in this process, so handlers and state
        // from the previous case must be cleared.
        QvifConnection::instance().reset();
        buses = 0;
    }
    ~TcpTest() override {
        QvifConnection::instance().reset();
        ::unsetenv("QV_ENGINE_PORT");
    }
};

TEST_F(TcpTest, WithNoEngineConnectingFailsSilently) {
    int port = 0;
    // Opening and closing a listener yields a port number that was free a moment ago.
    const int fd = listenOnLoopback(port);
    ::close(fd);  // nothing listens there now
    ::setenv("QV_ENGINE_PORT", std::to_string(port).c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(QvifConnection::instance().connectWithVersion("ALL APP", "127.0.0.1", 2));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TcpTest, TheHelloNamesTheClientAndVersion) {
    FakeEngine engine({});
    ASSERT_TRUE(QvifConnection::instance().connectWithVersion("ALL APP", "127.0.0.1", 2));
    // The engine has nothing more to send and closes, so run() comes back by itself.
    QvifConnection::instance().run();
    ASSERT_EQ(engine.hello().size(), 8u + sizeof(qvif::wire::Hello));
    qvif::wire::Hello hello;
    // The body starts after the 8-byte frame header.
    std::memcpy(&hello, engine.hello().data() + 8, sizeof hello);
    EXPECT_STREQ(hello.client, "ALL APP");
    EXPECT_EQ(hello.version, 2u);
}

TEST_F(TcpTest, RecordsWaitForRunAndRequestsGoOutFramed) {
    std::vector<uint8_t> reports = frame(busRecord(0));
    const auto second = frame(busRecord(1));
    reports.insert(reports.end(), second.begin(), second.end());
    QvifSystem ask;
    FakeEngine engine(reports, qvif::wire::kHeaderSize + sizeof ask);

    QvifConnection& c = QvifConnection::instance();
    ASSERT_TRUE(c.connectWithVersion("ALL APP", "127.0.0.1", 2));
    c.setCallback(onBus);
    c.request(ask);
    c.flush();
    // received() returns once the engine thread has finished, so by now both reports have been
    // written to the socket. The zero count on the next line thus shows that records wait for
    // run(), not that they are late.
    EXPECT_EQ(engine.received(), frame(qvif::wire::makeMessage(QvifSystem::wireKind, ask)));
    EXPECT_EQ(buses, 0);
    ::testing::internal::CaptureStderr();
    c.run();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("the engine closed the connection"), std::string::npos);
    EXPECT_EQ(buses, 11);
    EXPECT_FALSE(c.isConnected());
}

struct BadStream {
    const char* name;
    std::vector<uint8_t> bytes;
    // A piece of text that must appear in the stderr output, not the whole line.
    const char* message;
};
// GoogleTest finds this by argument type and prints the case name in place of the raw struct.
void PrintTo(const BadStream& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The valid frame in front contributes exactly 1 to buses, which proves the loop was delivering
// before it met the bad bytes.
std::vector<uint8_t> goodThen(std::vector<uint8_t> bad) {
    std::vector<uint8_t> out = frame(busRecord(0));
    out.insert(out.end(), bad.begin(), bad.end());
    return out;
}

class TcpBadStream : public TcpTest, public ::testing::WithParamInterface<BadStream> {};

TEST_P(TcpBadStream, EndsTheLoopWithAClearMessage) {
    FakeEngine engine(GetParam().bytes);
    QvifConnection& c = QvifConnection::instance();
    ASSERT_TRUE(c.connectWithVersion("ALL APP", "127.0.0.1", 2));
    c.setCallback(onBus);
    ::testing::internal::CaptureStderr();
    c.run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_EQ(buses, 1);  // the good frame before it, nothing after
    EXPECT_FALSE(c.isConnected());
}

// The first two cases are complete frames turned down for their kind or size. The other two stop
// short: 13 bytes are the 8-byte header and 5 bytes of payload, and 4 bytes are half a header, so
// the close arrives with bytes still pending in the reader.
INSTANTIATE_TEST_SUITE_P(
    Streams, TcpBadStream,
    ::testing::Values(
        BadStream{"UnknownKind", goodThen(frame(Message{999, std::vector<uint8_t>(4)})), "unknown kind 999"},
        BadStream{"WrongSize", goodThen(frame(Message{QvifBus::wireKind, std::vector<uint8_t>(20)})), "20 bytes"},
        BadStream{"Truncated", goodThen(cut(frame(busRecord(1)), 13)), "closed inside a frame"},
        BadStream{"TooLong", goodThen(cut(frame(Message{QvifBus::wireKind, {}}), 4)), "closed inside a frame"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TcpTest, ThePortComesFromTheEnvironment) {
    ::setenv("QV_ENGINE_PORT", "7411", 1);
    EXPECT_EQ(qvif::enginePort(), 7411);
    ::unsetenv("QV_ENGINE_PORT");
    EXPECT_EQ(qvif::enginePort(), qvif::kDefaultEnginePort);
    ::setenv("QV_ENGINE_PORT", "70000", 1);
    ::testing::internal::CaptureStderr();
    // 70000 is above 65535, the highest TCP port, so the default is used and a message is printed.
    EXPECT_EQ(qvif::enginePort(), qvif::kDefaultEnginePort);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a port"), std::string::npos);
}

}  // namespace
