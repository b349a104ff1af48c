// The in-process switcher for unit tests: QvifConnection talks to an engine
// core in the same process. Everything is synchronous: each delivery runs one
// callback, flushes the request queue as run() does, then lets the engine's
// answers through the same way until nothing is left.
//
// The connection is process-wide and app objects are static, so one Harness
// at a time; a test binary whose cases run one per process (gtest discovery)
// is the usual shape.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Console.h"
#include "Engine.h"
#include "QvifConnection.h"
#include "catalog/catalog.h"

namespace qv {

// One record or event that menuapp sent, with the number of the flush that
// carried it (0, 1, 2 ... in order).
struct SentRecord {
    uint16_t kind = 0;
    std::vector<uint8_t> bytes;
    size_t batch = 0;

    template <class Record>
    bool is() const {
        return kind == Record::wireKind && bytes.size() == sizeof(Record);
    }
    template <class Record>
    Record as() const {
        static_assert(std::is_trivially_copyable_v<Record>);
        Record out;
        std::memcpy(&out, bytes.data(), bytes.size() < sizeof out ? bytes.size() : sizeof out);
        return out;
    }
};

class Harness {
public:
    explicit Harness(std::span<const qvif::RecordInfo* const> catalog = qvif::recordCatalog());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // What QvifConnection::connectWithVersion reaches: this harness's engine.
    // The engine holds its connect broadcasts until start().
    bool connect(const char* client = "ALL APP", int version = 2);
    // What run() does first: flush what init queued, then deliver everything
    // the engine holds (its connect broadcasts and answers).
    void start();
    // Delivers everything the engine has for menuapp, one callback at a time.
    void settle();

    // A record or event as if the engine sent it: its callback, the flush,
    // then the engine's answers.
    template <class Record>
    void deliver(const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        deliverBytes(Record::wireKind,
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof record));
    }
    void deliverBytes(uint16_t kind, std::span<const uint8_t> bytes);
    // The same delivery, but the engine's answers (and whatever it already
    // held, such as its connect broadcasts) stay back until the next
    // delivery, tick or settle(): what menuapp does before they arrive.
    // False when the message is malformed, as QvifConnection::dispatch.
    template <class Record>
    bool deliverOnly(const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        return deliverBytesOnly(Record::wireKind,
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof record));
    }
    bool deliverBytesOnly(uint16_t kind, std::span<const uint8_t> bytes);
    // N timer events, each as run() delivers it, with the engine's tick after it.
    void tick(int count = 1);

    // The operator at the console (see docs/platform.md for the commands).
    // True when the command succeeded; its output is in consoleOutput().
    bool console(std::string_view line);
    std::string consoleOutput() const { return consoleOut_.str(); }
    // What the engine wrote to its console on its own (not as a command's answer).
    std::string engineLog() const { return engineLog_.str(); }
    bool openMenu(int menuId);
    bool openMenu(std::string_view name);
    bool functionKey(int number);  // 1..5
    bool encoder(int number, int steps);  // encoders 1..3
    bool padKey(int code);
    bool padAction(int code);
    bool joystickMove(int dx, int dy);
    bool joystickTwist(int steps);
    bool joystickButton();
    bool joystickReset();
    bool crosspoint(int key, bool pressed);

    // What menuapp sent, in order.
    const std::vector<SentRecord>& requests() const { return requests_; }
    template <class Record>
    std::vector<Record> requestsOf() const {
        std::vector<Record> out;
        for (const SentRecord& r : requests_)
            if (r.is<Record>()) out.push_back(r.as<Record>());
        return out;
    }
    // Flushes that carried at least one message.
    size_t batches() const { return batches_; }
    // Messages from menuapp that failed the engine-side check (and were dropped).
    size_t badMessages() const { return badMessages_; }
    void clearRequests() { requests_.clear(); }

    // The engine's view.
    qvengine::Engine& engine() { return *engine_; }
    const std::vector<qvengine::Page>& pages() const { return engine_->pages(); }
    std::optional<qvengine::Page> openPage() const { return engine_->openPage(); }
    const std::string& screenText() const { return engine_->screenText(); }
    std::string screenSvg() const { return engine_->screenSvg(); }
    template <class Record>
    Record stored(int channel = 0) const {
        Record out;
        const auto bytes = std::as_const(*engine_).stored(Record::wireKind, channel);
        if (bytes.size() == sizeof out) std::memcpy(&out, bytes.data(), sizeof out);
        return out;
    }

private:
    class Pump;
    class Link;
    friend class Link;

    void carry(std::span<const qvif::wire::Message> batch);

    std::span<const qvif::RecordInfo* const> catalog_;
    std::ostringstream engineLog_;
    std::ostringstream consoleOut_;
    std::vector<qvif::wire::Message> inbound_;  // engine -> menuapp, not yet delivered
    size_t inboundNext_ = 0;
    std::unique_ptr<qvengine::Engine> engine_;
    std::unique_ptr<Pump> pump_;
    std::unique_ptr<qvengine::Console> console_;
    std::vector<SentRecord> requests_;
    size_t batches_ = 0;
    size_t badMessages_ = 0;
};

}  // namespace qv
