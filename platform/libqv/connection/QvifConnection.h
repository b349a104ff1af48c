// The one connection of menuapp to the video engine.
//
// Records and events travel as (kind, bytes): the connection knows their
// sizes from the record catalog and hands them to typed callbacks. Everything
// menuapp sends goes into one queue in call order; the queue leaves on flush()
// and each time a callback returns to run().
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "QvifTransport.h"
#include "qvif/fields.h"
#include "qvif_events.h"

class QvifConnection {
public:
    using TimerHandler = void (*)(const QvifTimerEvent&);
    using TextReply = std::function<void(const QvifImeEvent&)>;
    using TransportFactory = std::function<std::unique_ptr<qvif::Transport>(const char* host)>;

    static QvifConnection& instance();

    // False when no engine is there (silently), or when the engine refuses
    // or does not answer the hello in time (saying so on stderr).
    bool connectWithVersion(const char* client, const char* host, int version);

    // One handler per record or event kind; a second call replaces the first.
    template <class Record>
    void setCallback(void (*handler)(const Record&)) {
        static_assert(!std::is_same_v<Record, QvifTimerEvent>, "the timer takes setCallback(handler, periodMs)");
        static_assert(std::is_trivially_copyable_v<Record>);
        setRawCallback(Record::wireKind, sizeof(Record), [handler](std::span<const uint8_t> bytes) {
            Record record;
            std::memcpy(&record, bytes.data(), sizeof record);
            handler(record);
        });
    }
    void setCallback(TimerHandler handler, int periodMs);

    // The event loop: delivers what the engine sends, one callback at a time,
    // and the timer; returns when the connection ends.
    void run();

    void registerPage(const char* name, int menuId, uint8_t id);
    void openPage(uint8_t id);
    void changePage(uint8_t id);
    void closePage();
    // Opens a menu by its id: a plug-in's own menu, which is no page of ours.
    void openMenu(int menuId);

    // Queues a copy of the record as it is now.
    template <class Record>
    void request(const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        queueRecord(Record::wireKind,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof record));
    }
    void flush();
    void sendEvent(const QvifImeEvent& event);

    // Forwarded to the engine; it keeps them and does nothing else.
    void registerGpiInFunction(const char* first, const char* second, uint8_t id);
    void registerGpiOutFunction(const char* first, const char* second, uint8_t id);
    void registerUserButtonFunction(const char* first, const char* second, uint8_t id);
    void setGpiOutFunctionState(int value, uint8_t id);
    void setUserButtonFunctionState(int value, uint8_t id);

    // From the toolkit: what the shown page looks like, as text and as SVG.
    // It leaves with the next flush, ahead of the queue; a later screen
    // before that flush replaces it.
    void showScreen(std::string_view text, std::string_view svg);
    // From a string field: open the soft keyboard with this text; onReply gets
    // the keyboard's answer on the loop thread, after which the field's page
    // is shown again.
    void beginTextEntry(int mode, std::string_view text, int maxLength, TextReply onReply);
    // Runs at every flush (so after every callback), before the queue
    // leaves: the toolkit describes the shown page there once, whatever the
    // callback changed, and an owner draw may have changed without a widget.
    // Kept across reset().
    void setAfterCallback(std::function<void()> hook);
    // The memory service's tables as the engine sends them (table number,
    // bytes), and the pad lamps menuapp sets. Kept across reset().
    void setMemoryTableHandler(std::function<void(uint32_t, std::span<const uint8_t>)> handler);
    void padLamp(int key, int value);
    // An alarm for the panel, the alarm event's three bytes.
    void alarm(std::span<const uint8_t, 3> bytes);

    // --- For run() and the in-process test harness ---------------------------

    // How connectWithVersion reaches an engine; TCP when none is set.
    void setTransportFactory(TransportFactory factory);
    // The kinds the connection accepts; the whole build's catalog by default.
    void setCatalog(std::span<const qvif::RecordInfo* const> catalog);
    // One message from the engine as run() delivers it: its callback, then the
    // queue is flushed. False when the message is malformed (the connection
    // then ends, with a message on stderr).
    bool dispatch(const qvif::wire::Message& message);
    // One timer event as run() delivers it, then the queue is flushed.
    void dispatchTimer();
    bool isConnected() const;
    bool engineDrivesTimer() const;
    int timerPeriod() const;
    // Back to the state before connectWithVersion: no engine, no callbacks,
    // an empty queue. Tests use it between cases run in one process.
    void reset();

private:
    QvifConnection();
    ~QvifConnection();
    QvifConnection(const QvifConnection&) = delete;
    QvifConnection& operator=(const QvifConnection&) = delete;

    void setRawCallback(uint16_t kind, size_t size, std::function<void(std::span<const uint8_t>)> handler);
    void queueRecord(uint16_t kind, std::span<const uint8_t> bytes);

    void afterCallback();

    struct State;
    std::unique_ptr<State> state_;
    std::function<void()> afterCallback_;
    std::function<void(uint32_t, std::span<const uint8_t>)> memoryTable_;
};
