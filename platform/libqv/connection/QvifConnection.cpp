/*
 * Keeps all per-connection data in one State and turns calls into messages that wait there until
 * flush() sends them as a single batch. Incoming traffic goes the other way: run() waits on the
 * transport, dispatch() checks a message and hands it to the matching handler, and the flush at
 * its end sends whatever the handler queued. The transport pointer doubles as the connected flag,
 * so dropping it on an error is what ends run(). Connect first, then enter run(); handlers and
 * requests may be set up before either. There is no locking here, so calls belong on the thread
 * that runs the loop.
 */
#include "QvifConnection.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>

#include "catalog/catalog.h"

namespace {

using qvif::wire::Control;
using qvif::wire::Message;
using Clock = std::chrono::steady_clock;

constexpr int kHelloTimeoutMs = 5000;

// A handler with the record size it was compiled for. dispatch() compares that size with the
// message before calling, because the typed wrapper copies sizeof(Record) bytes without looking at
// the span's length.
struct Callback {
    size_t size;
    std::function<void(std::span<const uint8_t>)> handler;
};

Message controlMessage(Control kind) { return Message{qvif::wire::kindNumber(kind), {}}; }

template <class Body>
Message controlMessage(Control kind, const Body& body) {
    return qvif::wire::makeMessage(qvif::wire::kindNumber(kind), body);
}

}  // namespace

struct QvifConnection::State {
    std::unique_ptr<qvif::Transport> transport;
    TransportFactory factory;
    std::span<const qvif::RecordInfo* const> catalog = qvif::recordCatalog();
    std::map<uint16_t, Callback> callbacks;
    TimerHandler timer = nullptr;
    int periodMs = 0;
    uint32_t timerSequence = 0;
    std::vector<Message> queue;
    TextReply textReply;
    std::string shownText;
    std::string shownSvg;
    std::optional<Message> display;  // the screen not yet sent
    bool engineTimer = false;
};

// Constructor and destructor are defined here because State is incomplete in the header, and
// unique_ptr needs the full type to delete it.
QvifConnection::QvifConnection() : state_(std::make_unique<State>()) {}
QvifConnection::~QvifConnection() = default;

QvifConnection& QvifConnection::instance() {
    static QvifConnection connection;
    return connection;
}

void QvifConnection::setTransportFactory(TransportFactory factory) { state_->factory = std::move(factory); }
// Only the span is stored, so the array behind it must outlive its use here. connectTcp() receives
// the catalog at connect time, so a change made later does not reach a transport that already
// exists.
void QvifConnection::setCatalog(std::span<const qvif::RecordInfo* const> catalog) { state_->catalog = catalog; }
bool QvifConnection::isConnected() const { return state_->transport != nullptr; }
bool QvifConnection::engineDrivesTimer() const { return state_->engineTimer; }
int QvifConnection::timerPeriod() const { return state_->periodMs; }
// The after-callback hook and the memory table handler are members of the class, not of State,
// which is why they survive. Do not call this from a handler: dispatch() and run() still hold a
// reference to the old State at that point.
void QvifConnection::reset() { state_ = std::make_unique<State>(); }

bool QvifConnection::connectWithVersion(const char* client, const char* host, int version) {
    State& s = *state_;
    // A second call while connected succeeds at once, with no new hello, whatever client, host or
    // version it names.
    if (s.transport) return true;
    const char* where = host ? host : "";
    s.transport = s.factory ? s.factory(where) : qvif::connectTcp(where, qvif::enginePort(), s.catalog);
    if (!s.transport) return false;

    qvif::wire::Hello hello;
    qvif::wire::copyName(hello.client, client ? client : "");
    hello.version = static_cast<uint32_t>(version);
    const Message greeting = controlMessage(Control::Hello, hello);
    Message answer;
    // An engine that is there but will not serve us is worth a word; one
    // that is absent is not.
    const char* why = nullptr;
    if (!s.transport->send(std::span(&greeting, 1))) {
        why = "the engine closed the connection before the hello";
    } else {
        switch (s.transport->receive(answer, kHelloTimeoutMs)) {
        case qvif::Transport::Status::Message: break;
        // The text spells out the value of kHelloTimeoutMs, so change the two together.
        case qvif::Transport::Status::Timeout: why = "the engine did not answer the hello within 5 s"; break;
        default: why = "the engine closed the connection without answering the hello"; break;
        }
    }
    // Kind and exact size are both checked before bodyOf() reads the answer as a HelloAck.
    const bool answered = !why && answer.kind == qvif::wire::kindNumber(Control::HelloAck) &&
                          answer.bytes.size() == sizeof(qvif::wire::HelloAck);
    if (!why && !answered) why = "the engine answered the hello with something else";
    const auto ack = answered ? qvif::wire::bodyOf<qvif::wire::HelloAck>(answer) : qvif::wire::HelloAck{};
    if (!why && !ack.accepted) why = "the engine refused this client (its console says why)";
    if (why) {
        std::cerr << "qvif: cannot connect as \"" << qvif::wire::readName(hello.client) << "\": " << why << "\n";
        // The transport was stored before the handshake, so it has to go again on failure, or
        // isConnected() would report true and the next attempt would return early.
        s.transport.reset();
        return false;
    }
    // With this flag set, run() starts no ticks of its own and the handler is fed by the timer
    // events the engine sends.
    s.engineTimer = (ack.flags & qvif::wire::HelloAck::kEngineDrivesTimer) != 0;
    return true;
}

// A size mismatch is only reported; the handler is stored all the same and the size test in
// dispatch() keeps it from running. A kind the catalog does not know is stored without a message.
void QvifConnection::setRawCallback(uint16_t kind, size_t size, std::function<void(std::span<const uint8_t>)> handler) {
    const qvif::RecordInfo* info = qvif::findRecord(kind, state_->catalog);
    if (info && info->size != size)
        std::cerr << "qvif: a handler for " << info->name << " takes " << size << " bytes, the record has " << info->size
                  << "; it will not be called\n";
    state_->callbacks[kind] = Callback{size, std::move(handler)};
}

void QvifConnection::setCallback(TimerHandler handler, int periodMs) {
    state_->timer = handler;
    state_->periodMs = periodMs;
}

// Checks kind and size against the catalog here, so that a bad request is dropped alone and the
// rest of the queue still goes out. The bytes are copied, so the caller may change or free its
// record right after.
void QvifConnection::queueRecord(uint16_t kind, std::span<const uint8_t> bytes) {
    const qvif::RecordInfo* info = qvif::findRecord(kind, state_->catalog);
    if (!info) {
        std::cerr << "qvif: request of unknown kind " << kind << " dropped\n";
        return;
    }
    if (info->size != bytes.size()) {
        std::cerr << "qvif: " << info->name << " request of " << bytes.size() << " bytes dropped (the record has "
                  << info->size << ")\n";
        return;
    }
    state_->queue.push_back(Message{kind, std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

void QvifConnection::flush() {
    // The hook runs before the emptiness test because it may call showScreen() and so create the
    // only thing there is to send. It must not call flush() itself, which would run the hook again
    // without end.
    afterCallback();
    State& s = *state_;
    if (s.queue.empty() && !s.display) return;
    // The screen leads: by the time the engine reads a SyncAck behind it, it
    // has the screen the callbacks left.
    std::vector<Message> batch;
    batch.reserve(s.queue.size() + 1);
    if (s.display) batch.push_back(std::move(*s.display));
    // Moving the message out leaves the optional engaged, so without this reset the next flush
    // would send a hollow message.
    s.display.reset();
    std::move(s.queue.begin(), s.queue.end(), std::back_inserter(batch));
    s.queue.clear();
    // With no transport the batch is dropped, not kept: requests flushed before connecting are
    // lost, while those merely queued go out with the first flush after it.
    if (!s.transport) return;
    if (!s.transport->send(batch)) {
        std::cerr << "qvif: the engine is gone; closing the connection\n";
        // run() sees the empty pointer at its next turn and returns.
        s.transport.reset();
    }
}

void QvifConnection::sendEvent(const QvifImeEvent& event) { request(event); }

void QvifConnection::registerPage(const char* name, int menuId, uint8_t id) {
    qvif::wire::RegisterPage body;
    qvif::wire::copyName(body.name, name ? name : "");
    body.menuId = menuId;
    body.pageId = id;
    state_->queue.push_back(controlMessage(Control::RegisterPage, body));
}

void QvifConnection::openPage(uint8_t id) {
    qvif::wire::PageRef body;
    body.pageId = id;
    state_->queue.push_back(controlMessage(Control::OpenPage, body));
}

void QvifConnection::changePage(uint8_t id) {
    qvif::wire::PageRef body;
    body.pageId = id;
    state_->queue.push_back(controlMessage(Control::ChangePage, body));
}

// Stored outside State, so it can be set once, before or after connecting.
void QvifConnection::setMemoryTableHandler(std::function<void(uint32_t, std::span<const uint8_t>)> handler) {
    memoryTable_ = std::move(handler);
}

void QvifConnection::padLamp(int key, int value) {
    qvif::wire::PadLamp body;
    body.key = key;
    body.value = value;
    state_->queue.push_back(controlMessage(Control::PadLamp, body));
}

void QvifConnection::alarm(std::span<const uint8_t, 3> bytes) {
    // Ties the three bytes of the parameter to the wire struct, so a change of kBytes stops the
    // build instead of letting the copy below fall out of step with it.
    static_assert(qvif::wire::Alarm::kBytes == 3);
    qvif::wire::Alarm body;
    std::copy(bytes.begin(), bytes.end(), body.bytes);
    state_->queue.push_back(controlMessage(Control::Alarm, body));
}

void QvifConnection::closePage() { state_->queue.push_back(controlMessage(Control::ClosePage)); }

namespace {

// The GPI-in, GPI-out and user button registrations share one message kind; the list number tells
// them apart. Null names are sent as empty ones.
Message functionRegistration(uint8_t list, const char* first, const char* second, uint8_t id) {
    qvif::wire::RegisterFunction body;
    body.list = list;
    body.pageId = id;
    qvif::wire::copyName(body.first, first ? first : "");
    qvif::wire::copyName(body.second, second ? second : "");
    return controlMessage(Control::RegisterFunction, body);
}

// Takes its list number from the RegisterFunction constants, so a state and its registration name
// the same list.
Message functionState(uint8_t list, int value, uint8_t id) {
    qvif::wire::SetFunctionState body;
    body.list = list;
    body.pageId = id;
    body.value = value;
    return controlMessage(Control::SetFunctionState, body);
}

}  // namespace

void QvifConnection::registerGpiInFunction(const char* first, const char* second, uint8_t id) {
    state_->queue.push_back(functionRegistration(qvif::wire::RegisterFunction::kGpiIn, first, second, id));
}
void QvifConnection::registerGpiOutFunction(const char* first, const char* second, uint8_t id) {
    state_->queue.push_back(functionRegistration(qvif::wire::RegisterFunction::kGpiOut, first, second, id));
}
void QvifConnection::registerUserButtonFunction(const char* first, const char* second, uint8_t id) {
    state_->queue.push_back(functionRegistration(qvif::wire::RegisterFunction::kUserButton, first, second, id));
}
void QvifConnection::setGpiOutFunctionState(int value, uint8_t id) {
    state_->queue.push_back(functionState(qvif::wire::RegisterFunction::kGpiOut, value, id));
}
void QvifConnection::setUserButtonFunctionState(int value, uint8_t id) {
    state_->queue.push_back(functionState(qvif::wire::RegisterFunction::kUserButton, value, id));
}

void QvifConnection::showScreen(std::string_view text, std::string_view svg) {
    State& s = *state_;
    // An unchanged screen stops here, which makes it cheap for a hook to describe the page at each
    // flush.
    if (text == s.shownText && svg == s.shownSvg) return;
    s.shownText = text;
    s.shownSvg = svg;
    if (!s.transport) return;
    // The limit counts the header and both strings together, since they travel as one payload.
    if (sizeof(qvif::wire::DisplayHeader) + text.size() + svg.size() > qvif::wire::kMaxPayload) {
        std::cerr << "qvif: screen description too large to send\n";
        return;
    }
    // Only the last screen of a callback matters; it leaves with the flush.
    s.display = qvif::wire::displayMessage(text, svg);
}

void QvifConnection::openMenu(int menuId) {
    qvif::wire::MenuRef body;
    body.menuId = menuId;
    state_->queue.push_back(controlMessage(Control::OpenMenu, body));
}

void QvifConnection::beginTextEntry(int mode, std::string_view text, int maxLength, TextReply onReply) {
    qvif::wire::TextEntry body;
    body.mode = mode;
    body.maxLength = maxLength;
    qvif::wire::copyName(body.text, text);
    // There is one reply slot: starting another entry before the answer arrives replaces the
    // earlier handler, which is then never called.
    state_->textReply = std::move(onReply);
    state_->queue.push_back(controlMessage(Control::TextEntry, body));
}

bool QvifConnection::dispatch(const Message& message) {
    State& s = *state_;
    // Nothing below looks at the body until this check has passed. A failure closes the connection
    // without a flush, so queued messages stay unsent.
    if (std::string why = qvif::wire::check(message, qvif::wire::Direction::ToClient, s.catalog); !why.empty()) {
        std::cerr << "qvif: bad message from the engine: " << why << "; closing the connection\n";
        s.transport.reset();
        return false;
    }
    const uint16_t kind = message.kind;
    if (kind == qvif::wire::kindNumber(Control::Sync)) {
        // The ack returns the Sync's bytes unchanged and joins the end of the queue, behind
        // requests already waiting there.
        s.queue.push_back(Message{qvif::wire::kindNumber(Control::SyncAck), message.bytes});
    } else if (kind == qvif::wire::kindNumber(Control::MemoryTable)) {
        const auto head = qvif::wire::bodyOf<qvif::wire::MemoryTableHeader>(message);
        if (memoryTable_)
            memoryTable_(head.table, std::span<const uint8_t>(message.bytes).subspan(sizeof head));
    } else if (kind == QvifTimerEvent::wireKind) {
        if (s.timer) s.timer(qvif::wire::bodyOf<QvifTimerEvent>(message));
    } else if (kind == QvifImeEvent::wireKind) {
        if (s.textReply) {
            // The slot is emptied before the call so that the reply can begin another text entry;
            // clearing it afterwards would wipe out the new handler. An answer with no entry
            // pending is ignored.
            TextReply reply = std::move(s.textReply);
            s.textReply = nullptr;
            reply(qvif::wire::bodyOf<QvifImeEvent>(message));
            // Queued after the reply has run, so requests the reply makes reach the engine ahead
            // of the EndTextEntry.
            s.queue.push_back(controlMessage(Control::EndTextEntry));
        }
    } else if (auto it = s.callbacks.find(kind); it != s.callbacks.end() && it->second.size == message.bytes.size()) {
        // Copy the handler: a callback may replace itself.
        const auto handler = it->second.handler;
        handler(message.bytes);
    }
    // Flushes even when no handler matched, which is how a SyncAck gets out.
    flush();
    return true;
}

void QvifConnection::dispatchTimer() {
    State& s = *state_;
    QvifTimerEvent tick;
    // The first tick carries 1. The count goes up even with no handler set and starts over after
    // reset().
    tick.sequence = ++s.timerSequence;
    if (s.timer) s.timer(tick);
    flush();
}

void QvifConnection::setAfterCallback(std::function<void()> hook) { afterCallback_ = std::move(hook); }

void QvifConnection::afterCallback() {
    if (afterCallback_) afterCallback_();
}

void QvifConnection::run() {
    if (!state_->transport) return;
    // Sends what was queued during setup, such as page registrations; otherwise it would wait
    // until the first message or tick came in.
    flush();
    auto next = Clock::now() + std::chrono::milliseconds(state_->periodMs);
    while (state_->transport) {
        State& s = *state_;
        // Ticks are made here only with a handler, a positive period and an engine that does not
        // drive the timer. This is worked out anew each turn because a callback may change the
        // handler or period.
        const bool localTimer = s.timer && s.periodMs > 0 && !s.engineTimer;
        int timeout = -1;
        if (localTimer) {
            // The wait is measured against a fixed due time, so messages handled in between do not
            // push the tick back. With 100 ms to go and a message taking 30 ms, the next wait is
            // about 70 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        Message message;
        switch (s.transport->receive(message, timeout)) {
        case qvif::Transport::Status::Message:
            dispatch(message);
            break;
        case qvif::Transport::Status::Timeout:
            if (!localTimer) break;
            dispatchTimer();
            // Stepping from the due time, not from now, keeps small delays from adding up. With a
            // 20 ms period and a tick due at 1000 that ends at 1005, the next is due at 1020; if
            // it ends at 1090, 1020 is already past and the next is due at 1110.
            next += std::chrono::milliseconds(s.periodMs);
            // After a long callback, resume the beat instead of firing a burst.
            if (next < Clock::now()) next = Clock::now() + std::chrono::milliseconds(s.periodMs);
            break;
        case qvif::Transport::Status::Closed:
        case qvif::Transport::Status::Error:
            // Clears the connected state and ends the loop. Queued messages are left where they
            // are.
            s.transport.reset();
            break;
        }
    }
}
