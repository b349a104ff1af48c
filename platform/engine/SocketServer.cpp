#include "SocketServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <utility>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FieldValues.h"

namespace qvengine {
namespace {

using qvif::wire::Control;
using qvif::wire::Message;
using qvif::wire::kindNumber;

constexpr int kEngineTickMs = 30;
constexpr int kAnswerTimeoutMs = 10000;
// However busy the client keeps itself, a command waits no longer for it.
constexpr auto kLongestWait = std::chrono::minutes(2);
// Ends waitIdle() when menuapp and the engine keep setting each other off.
constexpr int kMaxSyncRounds = 1000;
// The most taken from one peer per poll() round, so that a busy peer cannot starve the others.
constexpr size_t kReadChunk = 64 * 1024;

// A past time gives 0, never a negative number, which ::poll would take as no limit.
int msUntil(SocketServer::Clock::time_point t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - SocketServer::Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

struct SocketServer::Peer {
    Peer(int f, const MergeRules& rules)
        : fd(f), reader(qvif::wire::Direction::ToEngine, qvif::recordCatalog()), out(rules), since(Clock::now()),
          helloBy(since + std::chrono::milliseconds(kHelloTimeoutMs)), heard(since) {}
    ~Peer() { ::close(fd); }
    size_t unsent() const { return out.unsentSize(); }
    bool silent() const { return !client && !hello && !gone; }

    int fd;
    qvif::wire::FrameReader reader;
    ClientOutput out;
    Clock::time_point since;
    Clock::time_point helloBy;
    Clock::time_point heard;  // when it last sent a byte
    std::string name;                        // from its hello
    std::optional<qvif::wire::Message> hello;  // while it waits for the slot
    bool client = false;
    bool gone = false;  // closed at the end of the round, never in the middle of an engine call
};

SocketServer::SocketServer(std::ostream& log) : log_(log) {}

// The engine may be gone already: only the sockets are closed here.
SocketServer::~SocketServer() {
    peers_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void SocketServer::attach(Engine& engine) {
    engine_ = &engine;
    mergeRules_ = std::make_unique<const MergeRules>(engine.catalog());
}

bool SocketServer::listen(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return false;
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, SOMAXCONN) != 0) {
        std::cerr << "qvengine: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // With port 0 the kernel chooses the port at bind, so the number is read back from the socket.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return true;
}

// With no peer to take it, the message is dropped silently. The peer being greeted comes first, so
// the answer to a second hello does not reach the present client.
void SocketServer::write(const Message& m) {
    Peer* to = greeting_ ? greeting_ : client_;
    if (!to || to->gone) return;
    to->out.append(m);
    if (to == client_) {
        mostHeld_ = std::max(mostHeld_, to->unsent());
        mostUntaken_ = std::max(mostUntaken_, to->out.queuedSinceTaken());
    }
    // Merged reports keep what is held small; what was queued since the
    // peer last took anything shows one that reads nothing all the same.
    const auto over = [to] { return to->unsent() > kMaxUnsent || to->out.queuedSinceTaken() > kMaxUntakenFrames; };
    if (over()) sendPending(*to);  // it may have room by now
    // sendPending() may itself have dropped the peer, hence the second look at gone.
    if (!over() || to->gone) return;
    if (to->unsent() > kMaxUnsent)
        drop(*to, "does not read what it is sent (over 4 MiB unsent); closing its connection");
    else
        drop(*to, "does not read what it is sent (took nothing of the last 131072 frames); closing its connection");
}

void SocketServer::sendPending(Peer& peer) {
    while (!peer.gone && peer.unsent() > 0) {
        const auto pending = peer.out.unsent();
        // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(peer.fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The kernel's buffer is full: the rest stays queued, and poll() asks for POLLOUT to
        // resume.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) return drop(peer, nullptr);
        peer.out.taken(size_t(n));
        if (peer.client) clientMoved_ = Clock::now();
    }
}

bool SocketServer::poll(int timeoutMs, bool withStdin) {
    for (auto& p : peers_) sendPending(*p);
    reap();
    std::vector<pollfd> fds;
    fds.reserve(peers_.size() + 2);
    // A peer waiting for the slot is not read: what it sends after its
    // hello is for the client it may become.
    for (auto& p : peers_) fds.push_back({p->fd, short((p->hello ? 0 : POLLIN) | (p->unsent() ? POLLOUT : 0)), 0});
    const size_t listenAt = fds.size();
    fds.push_back({listenFd_, POLLIN, 0});
    const size_t stdinAt = fds.size();
    if (withStdin) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), untilNextHelloDeadline(timeoutMs));
    if (ready > 0) {
        // Peers accepted below are not in fds; only the first ones are.
        for (size_t i = 0; i < listenAt; ++i) {
            Peer& p = *peers_[i];
            if (fds[i].revents & POLLOUT) sendPending(p);
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readPeer(p);
        }
        if (fds[listenAt].revents & POLLIN) accept();
    }
    expireHellos();
    reap();
    settleTakeover();
    reap();
    for (auto& p : peers_) sendPending(*p);
    reap();
    return withStdin && ready > 0 && (fds[stdinAt].revents & (POLLIN | POLLHUP | POLLERR));
}

void SocketServer::accept() {
    size_t madeRoom = 0;
    for (size_t n = 0; n < kAcceptsPerRound; ++n) {
        const auto room = makeRoom();
        if (!room) break;
        madeRoom += *room;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        peers_.push_back(std::make_unique<Peer>(fd, *mergeRules_));
        // What it has sent already: a client's hello, or the end of a
        // connection closed again, which frees its place.
        readPeer(*peers_.back());
    }
    if (madeRoom)
        log_ << "qvengine: closed " << madeRoom << (madeRoom == 1 ? " peer" : " peers")
             << " that had said no hello, to make room for new ones\n";
}

// Room for one more peer: how many were closed for it (0 or 1), or nothing
// when every place is held by a peer that has said hello.
std::optional<size_t> SocketServer::makeRoom() {
    reap();
    if (peers_.size() < kMaxPeers) return 0;
    // Peers are kept in the order they came: the first silent one is the oldest.
    const auto graceOver = Clock::now() - std::chrono::milliseconds(kRoomGraceMs);
    const bool crowded = peers_.size() >= kMostPeers;
    const auto oldest = std::find_if(peers_.begin(), peers_.end(), [&](const std::unique_ptr<Peer>& p) {
        return p->silent() && (crowded || p->since <= graceOver);
    });
    if (oldest == peers_.end()) return crowded ? std::nullopt : std::optional<size_t>(0);
    peers_.erase(oldest);
    return 1;
}

void SocketServer::readPeer(Peer& peer) {
    if (peer.gone) return;
    uint8_t chunk[kReadChunk];
    const ssize_t n = ::read(peer.fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        if (peer.reader.pending() > 0) std::cerr << "qvengine: " << peer.reader.truncationError() << "\n";
        return drop(peer, nullptr);
    }
    peer.heard = Clock::now();
    if (peer.client) clientMoved_ = peer.heard;
    peer.reader.feed(std::span<const uint8_t>(chunk, size_t(n)));
    takeFrames(peer);
}

void SocketServer::takeFrames(Peer& peer) {
    Message m;
    while (!peer.gone && !peer.hello) {
        const auto status = peer.reader.next(m);
        if (status == qvif::wire::FrameReader::Status::NeedMore) return;
        if (status == qvif::wire::FrameReader::Status::Error) {
            std::cerr << "qvengine: bad frame from " << (peer.client ? "menuapp" : "a peer") << ": "
                      << peer.reader.error() << "; closing its connection\n";
            return drop(peer, nullptr);
        }
        if (!handle(peer, m)) return drop(peer, nullptr);
    }
}

bool SocketServer::handle(Peer& peer, const Message& m) {
    if (peer.client) {
        if (m.kind == kindNumber(Control::SyncAck)) {
            syncAcked_ = qvif::wire::bodyOf<qvif::wire::SyncMark>(m).sequence;
            return true;
        }
        return engine_->receive(m);
    }
    if (m.kind != kindNumber(Control::Hello)) {
        log_ << "qvengine: " << qvif::wire::kindName(m.kind, engine_->catalog()) << " before the client's hello; closing\n";
        return false;
    }
    if (client_ && !waiting_) {
        askForTheSlot(peer, m);
        return true;
    }
    return greet(peer, m);
}

// The engine answers the hello: the slot, or a refusal.
bool SocketServer::greet(Peer& peer, const Message& m) {
    greeting_ = &peer;
    const bool accepted = engine_->receive(m);
    greeting_ = nullptr;
    if (!accepted) {
        // The refusal goes out before the socket closes.
        sendPending(peer);
        return false;
    }
    peer.client = true;
    peer.name = qvif::wire::readName(qvif::wire::bodyOf<qvif::wire::Hello>(m).client);
    client_ = &peer;
    ++clientsServed_;
    return true;
}

void SocketServer::askForTheSlot(Peer& peer, const Message& hello) {
    log_ << "qvengine: another client says hello while the slot is held by " << slotHolder() << "; it keeps the slot if it answers within "
         << kTakeoverMs << " ms\n";
    peer.hello = hello;
    waiting_ = &peer;
    waitingUntil_ = Clock::now() + std::chrono::milliseconds(kTakeoverMs);
    probe_ = ++syncSent_;
    write(qvif::wire::makeMessage(kindNumber(Control::Sync), qvif::wire::SyncMark{probe_}));
}

// The waiting hello is answered once the holder has answered its sync mark
// (a refusal) or has let the time go by (the slot).
void SocketServer::settleTakeover() {
    if (!waiting_) return;
    Peer& peer = *waiting_;
    const bool answered = client_ && int32_t(syncAcked_ - probe_) >= 0;
    if (client_ && !answered && Clock::now() < waitingUntil_) return;
    if (client_ && !answered) {
        drop(*client_, "answered nothing while another client said hello; closing its connection, the slot goes to the new client");
        reap();
    } else if (client_) {
        log_ << "qvengine: the slot stays with " << slotHolder() << ", which answers\n";
    }
    waiting_ = nullptr;
    const Message hello = *std::exchange(peer.hello, std::nullopt);
    if (!greet(peer, hello)) return drop(peer, nullptr);
    takeFrames(peer);
}

std::string SocketServer::slotHolder() const {
    if (!client_) return "no client";
    const auto ago = [](Clock::time_point t) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t).count()) + " s ago";
    };
    return "client " + quoteInput(client_->name) + " (said hello " + ago(client_->since) + ", last sent anything " +
           ago(client_->heard) + ")";
}

// The first reason is the one logged, and a null one closes without a log line.
void SocketServer::drop(Peer& peer, const char* why) {
    if (peer.gone) return;
    if (why) log_ << "qvengine: " << (peer.client ? "menuapp" : "a peer") << " " << why << "\n";
    peer.gone = true;
}

void SocketServer::reap() {
    std::erase_if(peers_, [this](const std::unique_ptr<Peer>& p) {
        if (!p->gone) return false;
        if (p.get() == client_) {
            client_ = nullptr;
            if (engine_) engine_->clientGone();
        }
        if (p.get() == waiting_) waiting_ = nullptr;
        return true;
    });
}

int SocketServer::untilNextHelloDeadline(int timeoutMs) const {
    int wait = timeoutMs;
    if (waiting_) wait = wait < 0 ? msUntil(waitingUntil_) : std::min(wait, msUntil(waitingUntil_));
    for (const auto& p : peers_) {
        if (!p->silent()) continue;
        const int left = msUntil(p->helloBy);
        if (wait < 0 || left < wait) wait = left;
    }
    return wait;
}

void SocketServer::expireHellos() {
    const auto now = Clock::now();
    for (auto& p : peers_)
        if (p->silent() && now >= p->helloBy) drop(*p, "said no hello in time; closing its connection");
}

uint64_t SocketServer::clientMerged() const { return client_ ? client_->out.merged() : 0; }

// These limits lie far below those in write() (256 KiB against 4 MiB), so pace() holds commands
// back before the client would be dropped.
bool SocketServer::clientBehind() const {
    return client_ && (client_->unsent() > kPaceUnsent || client_->out.queuedSinceTaken() > kPaceUntakenFrames);
}

// True when the client has neither taken nor sent a byte for the answer
// time-out, counted from `since` at the earliest, or `since` is long past.
// What it takes from the kernel's queue counts as well: a backlog may have
// left the engine long ago.
bool SocketServer::clientStalled(Clock::time_point since) {
    int queued = 0;
    if (client_ && ::ioctl(client_->fd, TIOCOUTQ, &queued) == 0) {
        // A shrinking kernel queue means the client took bytes. New output can hide that, but then
        // sendPending() has set clientMoved_ already.
        if (queued < clientKernelQueue_) clientMoved_ = Clock::now();
        clientKernelQueue_ = queued;
    }
    const auto now = Clock::now();
    // Asked at 0 s with the last movement at 6 s, the client counts as stalled after 16 s; one
    // that keeps moving, after 120 s.
    return now - std::max(since, clientMoved_) > std::chrono::milliseconds(kAnswerTimeoutMs) ||
           now - since > kLongestWait;
}

bool SocketServer::waitIdle() {
    // A client that took the slot meanwhile never saw the marks asked for.
    const uint64_t served = clientsServed_;
    const auto same = [&] { return client_ && clientsServed_ == served; };
    for (int round = 0; round < kMaxSyncRounds; ++round) {
        if (!same()) return false;
        const uint64_t before = engine_->sentCount();
        qvif::wire::SyncMark mark{++syncSent_};
        write(qvif::wire::makeMessage(kindNumber(Control::Sync), mark));
        const auto asked = Clock::now();
        while (same() && syncAcked_ != syncSent_) {
            if (clientStalled(asked)) {
                std::cerr << "qvengine: menuapp did not answer, nor take or send anything, for "
                          << kAnswerTimeoutMs / 1000 << " s\n";
                return false;
            }
            poll(kEngineTickMs, false);
        }
        if (!same()) return false;
        if (engine_->sentCount() == before) return true;
    }
    std::cerr << "qvengine: menuapp and the engine did not come to rest\n";
    return false;
}

// True means only that there is a client, not that it has received the tick.
bool SocketServer::deliverTimer() {
    QvifTimerEvent tick;
    tick.sequence = ++timerSequence_;
    write(qvif::wire::makeMessage(QvifTimerEvent::wireKind, tick));
    return client_ != nullptr;
}

bool SocketServer::waitClient() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    while (!engine_->clientConnected()) {
        if (Clock::now() > deadline) return false;
        poll(kEngineTickMs, false);
    }
    return waitIdle();
}

void SocketServer::pace() {
    poll(0, false);
    const auto asked = Clock::now();
    while (clientBehind()) {
        if (clientStalled(asked)) {
            drop(*client_, "took nothing for 10 s; closing its connection");
            // drop() only marks the peer; this call reaps it, so the engine knows before the next
            // command.
            poll(0, false);
            return;
        }
        poll(kEngineTickMs, false);
    }
}

}  // namespace qvengine
