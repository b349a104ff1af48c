// qvengine's sockets: the listening socket and every peer on it, served by
// one poll loop that never blocks on a peer. Each peer has a bounded output
// buffer; the loop keeps reading while output is pending, so menuapp and the
// engine cannot wait on each other. Of the peers, the first that says a
// valid hello becomes the client; a peer that says none in time is closed,
// and when every place is taken the oldest that has said none makes room.
// A valid hello while a client holds the slot waits: the holder is sent a
// sync mark, and if it has not answered it within kTakeoverMs it is closed
// and the new client takes the slot; if it has, the new client is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "ClientOutput.h"
#include "Console.h"
#include "Engine.h"

namespace qvengine {

class SocketServer final : public Pump {
public:
    using Clock = std::chrono::steady_clock;

    // Unsent output beyond which a peer is taken for one that reads nothing;
    // and frames queued for it (most of them merged) since it last took any.
    static constexpr size_t kMaxUnsent = 4u << 20;
    static constexpr uint64_t kMaxUntakenFrames = 131072;
    // Console commands wait while the client has more than this unsent, or
    // this many frames queued since it last took any.
    static constexpr size_t kPaceUnsent = 256u << 10;
    static constexpr uint64_t kPaceUntakenFrames = 4096;
    static constexpr int kHelloTimeoutMs = 2000;
    // Places for peers. When they are taken, the oldest peer that has said
    // no hello in its first kRoomGraceMs is closed for a new one; younger
    // ones keep their time up to kMostPeers, past which the oldest silent
    // peer goes all the same. So a client that has just connected is not
    // closed before it could say hello because silent peers came after it.
    static constexpr size_t kMaxPeers = 64;
    static constexpr size_t kMostPeers = 512;
    static constexpr int kRoomGraceMs = 500;
    // Peers accepted in one round, enough to empty a listen queue a flood
    // keeps full in a few rounds; the others wait there. Each accepted peer
    // is read at once: a client says hello as soon as it has connected.
    static constexpr size_t kAcceptsPerRound = 1024;
    static constexpr int kTakeoverMs = 1000;

    explicit SocketServer(std::ostream& log);
    ~SocketServer() override;
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    void attach(Engine& engine);
    // Port 0 takes any free port; port() then tells which.
    bool listen(int port);
    int port() const { return port_; }

    // Queues a message for the peer being greeted, else for the client.
    void write(const qvif::wire::Message& m);

    // Sends what it can, waits up to timeoutMs (-1: no limit) for the
    // sockets (and stdin if asked) and handles what came. True when stdin
    // became readable.
    bool poll(int timeoutMs, bool withStdin);

    // For the figures: the most ever held for the client, the most frames
    // queued for it between two takes, and how many of its frames took an
    // older copy's place.
    size_t mostHeldForClient() const { return mostHeld_; }
    uint64_t mostQueuedUntaken() const { return mostUntaken_; }
    uint64_t clientMerged() const;

    bool waitIdle() override;
    bool deliverTimer() override;
    bool waitClient() override;
    void pace() override;
    std::string slotHolder() const override;

private:
    struct Peer;

    void accept();
    std::optional<size_t> makeRoom();
    void readPeer(Peer& peer);
    void takeFrames(Peer& peer);
    bool greet(Peer& peer, const qvif::wire::Message& hello);
    void askForTheSlot(Peer& peer, const qvif::wire::Message& hello);
    void settleTakeover();
    bool handle(Peer& peer, const qvif::wire::Message& m);
    void sendPending(Peer& peer);
    void drop(Peer& peer, const char* why);
    void reap();
    int untilNextHelloDeadline(int timeoutMs) const;
    void expireHellos();
    bool clientBehind() const;
    bool clientStalled(Clock::time_point since);

    std::ostream& log_;
    Engine* engine_ = nullptr;
    std::unique_ptr<const MergeRules> mergeRules_;  // of the engine's catalog
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<Peer>> peers_;
    Peer* client_ = nullptr;
    Peer* greeting_ = nullptr;  // the peer whose hello the engine is answering
    Peer* waiting_ = nullptr;   // the peer whose hello waits for the slot
    Clock::time_point waitingUntil_{};
    uint32_t probe_ = 0;        // the sync mark the holder must answer
    uint64_t clientsServed_ = 0;
    uint32_t syncSent_ = 0;
    uint32_t syncAcked_ = 0;
    uint32_t timerSequence_ = 0;
    // When the client last took or sent bytes: one that works through a
    // long backlog is slow, not stuck.
    Clock::time_point clientMoved_{};
    int clientKernelQueue_ = 0;
    size_t mostHeld_ = 0;
    uint64_t mostUntaken_ = 0;  // bytes the kernel held for it when last asked
};

}  // namespace qvengine
