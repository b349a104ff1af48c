/*
 * Carries wire messages over a blocking IPv4 TCP socket. connectTcp() opens the socket and hands
 * it to a TcpTransport, which owns it and closes it on destruction. Sending joins a batch into one
 * run of bytes; receiving feeds whatever the socket yields to a FrameReader and returns one
 * message per call, so bytes left over stay in the reader for the next call.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QvifTransport.h"

namespace qvif {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

class TcpTransport final : public Transport {
public:
    TcpTransport(int fd, std::span<const RecordInfo* const> catalog)
        : fd_(fd), reader_(wire::Direction::ToClient, catalog) {}
    ~TcpTransport() override { ::close(fd_); }

    // The kernel may take only part of the buffer: if 60 of 100 bytes go, the next turn sends the
    // other 40. An empty batch succeeds without touching the socket.
    bool send(std::span<const wire::Message> batch) override {
        std::vector<uint8_t> bytes;
        for (const wire::Message& m : batch) wire::appendFrame(bytes, m);
        size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default
            // SIGPIPE would end the process.
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    Status receive(wire::Message& out, int timeoutMs) override {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            // The reader is asked before the socket, since one read can bring several frames.
            // Polling first could block while a complete message already sits in memory.
            switch (reader_.next(out)) {
            case wire::FrameReader::Status::Frame:
                return Status::Message;
            case wire::FrameReader::Status::Error:
                std::cerr << "qvif: bad frame from the engine: " << reader_.error() << "; closing the connection\n";
                return Status::Error;
            case wire::FrameReader::Status::NeedMore:
                break;
            }
            int wait = -1;
            // The time left is recomputed each turn, so a frame arriving in pieces or an
            // interrupted poll does not extend the caller's timeout. A timeout of 0 still polls
            // once.
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                wait = left > 0 ? static_cast<int>(left) : 0;
            }
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, wait);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return Status::Error;
            if (ready == 0) return Status::Timeout;
            uint8_t chunk[kReadChunk];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Status::Error;
            // End of stream shows up as a readable socket whose read returns 0.
            if (n == 0) return closed();
            reader_.feed(std::span<const uint8_t>(chunk, static_cast<size_t>(n)));
        }
    }

private:
    Status closed() {
        // Leftover bytes mean the stream stopped in the middle of a frame, which counts as an
        // error and not as an orderly close.
        if (reader_.pending() > 0) {
            std::cerr << "qvif: " << reader_.truncationError() << "\n";
            return Status::Error;
        }
        std::cerr << "qvif: the engine closed the connection\n";
        return Status::Closed;
    }

    int fd_;
    wire::FrameReader reader_;
};

}  // namespace

int enginePort() {
    const char* text = std::getenv("QV_ENGINE_PORT");
    if (!text || !*text) return kDefaultEnginePort;
    const auto port = wire::parsePort(text);
    // Port 0 parses but cannot be connected to, so it gets the default just as unreadable text
    // does.
    if (!port || *port == 0) {
        std::cerr << "qvif: QV_ENGINE_PORT=" << text << " is not a port; using " << kDefaultEnginePort << "\n";
        return kDefaultEnginePort;
    }
    return *port;
}

std::unique_ptr<Transport> connectTcp(const char* host, int port, std::span<const RecordInfo* const> catalog) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Accepts dotted IPv4 addresses only. A name such as localhost gives null, with no lookup.
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) return nullptr;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // Requests are small and each waits for its report: without this every
    // one would wait for the engine's delayed acknowledgement.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    // From here on the transport owns the descriptor; the failure path above has to close it by
    // hand.
    return std::make_unique<TcpTransport>(fd, catalog);
}

}  // namespace qvif
