// qvengine's sockets: the listening socket and every peer on it, served by
// one poll loop that never blocks on a peer. Each peer has a bounded output
// buffer; the loop keeps reading while output is pending, so menuapp and the
// engine cannot wait on each other. Of the peers, the first that says a
// valid hello becomes the client; a peer that says none in time is closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "Console.h"
#include "Engine.h"

namespace qvengine {

class SocketServer final : public Pump {
public:
    using Clock = std::chrono::steady_clock;

    // Unsent output beyond which a peer is taken for one that reads nothing.
    static constexpr size_t kMaxUnsent = 4u << 20;
    // Console commands wait while the client has more than this unsent.
    static constexpr size_t kPaceUnsent = 256u << 10;
    static constexpr int kHelloTimeoutMs = 2000;
    static constexpr size_t kMaxPeers = 16;

    explicit SocketServer(std::ostream& log);
    ~SocketServer() override;
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    void attach(Engine& engine) { engine_ = &engine; }
    // Port 0 takes any free port; port() then tells which.
    bool listen(int port);
    int port() const { return port_; }

    // Queues a message for the peer being greeted, else for the client.
    void write(const qvif::wire::Message& m);

    // Sends what it can, waits up to timeoutMs (-1: no limit) for the
    // sockets (and stdin if asked) and handles what came. True when stdin
    // became readable.
    bool poll(int timeoutMs, bool withStdin);

    bool waitIdle() override;
    bool deliverTimer() override;
    bool waitClient() override;
    void pace() override;

private:
    struct Peer;

    void accept();
    void readPeer(Peer& peer);
    bool handle(Peer& peer, const qvif::wire::Message& m);
    void sendPending(Peer& peer);
    void drop(Peer& peer, const char* why);
    void reap();
    int untilNextHelloDeadline(int timeoutMs) const;
    void expireHellos();
    size_t clientUnsent() const;
    bool clientStalled(Clock::time_point since);

    std::ostream& log_;
    Engine* engine_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<Peer>> peers_;
    Peer* client_ = nullptr;
    Peer* greeting_ = nullptr;  // the peer whose hello the engine is answering
    uint32_t syncSent_ = 0;
    uint32_t syncAcked_ = 0;
    uint32_t timerSequence_ = 0;
    // When the client last took or sent bytes: one that works through a
    // long backlog is slow, not stuck.
    Clock::time_point clientMoved_{};
    int clientKernelQueue_ = 0;  // bytes the kernel held for it when last asked
};

}  // namespace qvengine
