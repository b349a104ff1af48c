/*
 * Joins menuapp's connection and the engine by plain function calls in one process. A batch from
 * the connection passes through Link::send to carry, which logs it, checks it and hands it to the
 * engine. The engine's answers collect in inbound_, and settle feeds them one by one to the
 * connection, whose callbacks may send further batches. Link::receive and settle share
 * inboundNext_, so a message taken by one is not seen by the other. Console commands enter at the
 * engine and come back through Pump when they have to wait.
 */
#include "Harness.h"

#include <deque>
#include <iostream>
#include <utility>

namespace qv {
namespace {

using qvif::wire::Message;

// Deliveries without the engine coming to rest: menuapp and the engine are
// answering each other forever.
constexpr size_t kSettleLimit = 100000;

// Control messages are numbered from Hello upwards, so everything below it is a record or an
// event.
bool isRecordKind(uint16_t kind) { return kind < qvif::wire::kindNumber(qvif::wire::Control::Hello); }

}  // namespace

// QvifConnection's transport: every batch goes straight into the engine; the
// engine's answers wait in the harness until it delivers them.
class Harness::Link final : public qvif::Transport {
public:
    explicit Link(Harness& h) : h_(h) {}
    bool send(std::span<const Message> batch) override {
        h_.carry(batch);
        return true;
    }
    Status receive(Message& out, int) override {
        // The wait time is ignored: an empty queue reports Closed at once, since no other thread
        // could fill it meanwhile.
        if (h_.inboundNext_ >= h_.inbound_.size()) return Status::Closed;
        out = std::move(h_.inbound_[h_.inboundNext_++]);
        return Status::Message;
    }

private:
    Harness& h_;
};

class Harness::Pump final : public qvengine::Pump {
public:
    explicit Pump(Harness& h) : h_(h) {}
    bool waitIdle() override {
        h_.settle();
        return true;
    }
    // Runs only the client's timer; answers that this brings stay in inbound_ until something
    // settles.
    bool deliverTimer() override {
        QvifConnection::instance().dispatchTimer();
        return true;
    }
    bool waitClient() override { return h_.engine_->clientConnected(); }

private:
    Harness& h_;
};

Harness::Harness(std::span<const qvif::RecordInfo* const> catalog) : catalog_(catalog) {
    engine_ = std::make_unique<qvengine::Engine>([this](const Message& m) { inbound_.push_back(m); }, engineLog_,
                                                 catalog_);
    // Set before a client connects, so that the connection finds the engine driving the timer and
    // starts none of its own.
    engine_->setDrivesTimer(true);
    pump_ = std::make_unique<Pump>(*this);
    console_ = std::make_unique<qvengine::Console>(*engine_, *pump_, consoleOut_, std::filesystem::current_path());
    console_->setAutoShow(false);
    QvifConnection& c = QvifConnection::instance();
    // The connection is shared by the whole process, so what an earlier user left is cleared
    // before this harness's catalog and transport go in.
    c.reset();
    c.setCatalog(catalog_);
    c.setTransportFactory([this](const char*) { return std::make_unique<Link>(*this); });
}

// The body runs before the members are destroyed, so the connection is reset while the engine and
// queue that its transport refers to still exist.
Harness::~Harness() { QvifConnection::instance().reset(); }

bool Harness::connect(const char* client, int version) {
    // The address is a formality: the factory set in the constructor ignores its argument and
    // returns a Link.
    return QvifConnection::instance().connectWithVersion(client, "127.0.0.1", version);
}

void Harness::carry(std::span<const Message> batch) {
    bool carriedRequest = false;
    for (const Message& m : batch) {
        if (isRecordKind(m.kind)) {
            // Logged before the check, so a record the check rejects still shows in requests().
            // All records of one batch get the same number, because batches_ moves on only after
            // the loop.
            requests_.push_back(SentRecord{m.kind, m.bytes, batches_});
            carriedRequest = true;
        }
        if (std::string why = qvif::wire::check(m, qvif::wire::Direction::ToEngine, catalog_); !why.empty()) {
            std::cerr << "harness: menuapp sent a bad message: " << why << "\n";
            ++badMessages_;
            // Only the bad message is dropped; the rest of its batch still reaches the engine.
            continue;
        }
        engine_->receive(m);
    }
    // A batch of control messages alone, such as the hello, uses up no number, so the first batch
    // with a record is 0.
    if (carriedRequest) ++batches_;
}

void Harness::start() {
    QvifConnection::instance().flush();
    settle();
}

void Harness::settle() {
    QvifConnection& c = QvifConnection::instance();
    // The size is read again on each pass because callbacks add answers while the loop runs.
    for (size_t n = 0; inboundNext_ < inbound_.size(); ++n) {
        if (n == kSettleLimit) {
            std::cerr << "harness: menuapp and the engine do not come to rest\n";
            return;
        }
        // The message is moved out and the index advanced before the dispatch: a callback can make
        // inbound_ grow, which may move its elements.
        Message m = std::move(inbound_[inboundNext_++]);
        c.dispatch(m);
    }
    // Cleared only once everything is delivered, so inboundNext_ stays a valid position until
    // then.
    inbound_.clear();
    inboundNext_ = 0;
}

void Harness::deliverBytes(uint16_t kind, std::span<const uint8_t> bytes) {
    deliverBytesOnly(kind, bytes);
    settle();
}

bool Harness::deliverBytesOnly(uint16_t kind, std::span<const uint8_t> bytes) {
    // Goes straight to the connection, ahead of anything still waiting in inbound_.
    return QvifConnection::instance().dispatch(Message{kind, std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

void Harness::tick(int count) {
    for (int i = 0; i < count; ++i) {
        // The client's timer comes first and is settled, so requests made on this tick are with
        // the engine before its own tick runs.
        QvifConnection::instance().dispatchTimer();
        settle();
        engine_->timerTick();
        settle();
    }
}

bool Harness::console(std::string_view line) {
    const bool ok = console_->execute(line) == qvengine::Console::Result::Ok;
    // Settles after a failed command too, so nothing it caused is left for the next call.
    settle();
    return ok;
}

bool Harness::openMenu(int menuId) { return console("open " + std::to_string(menuId)); }
// The quotes mark the argument as a name, where the overload above passes a bare number.
bool Harness::openMenu(std::string_view name) { return console("open \"" + std::string(name) + "\""); }
bool Harness::functionKey(int number) {
    std::string line = "f";
    line += std::to_string(number);
    return console(line);
}
bool Harness::encoder(int number, int steps) {
    return console("enc " + std::to_string(number) + " " + std::to_string(steps));
}
bool Harness::padKey(int code) { return console("pad " + std::to_string(code)); }
bool Harness::padAction(int code) { return console("pad2 " + std::to_string(code)); }
bool Harness::joystickMove(int dx, int dy) {
    return console("joy move " + std::to_string(dx) + " " + std::to_string(dy));
}
bool Harness::joystickTwist(int steps) { return console("joy twist " + std::to_string(steps)); }
bool Harness::joystickButton() { return console("joy button"); }
bool Harness::joystickReset() { return console("joy reset"); }
bool Harness::crosspoint(int key, bool pressed) {
    return console(std::string("xpt ") + (pressed ? "press " : "release ") + std::to_string(key));
}

}  // namespace qv
