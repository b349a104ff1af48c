// What carries the connection's frames: a TCP socket to qvengine in the
// product, an in-process engine in tests.
#pragma once

#include <memory>
#include <span>

#include "wire/wire.h"

namespace qvif {

class Transport {
public:
    enum class Status { Message, Timeout, Closed, Error };

    virtual ~Transport() = default;
    // Sends one flushed batch in order; false when the engine is gone.
    virtual bool send(std::span<const wire::Message> batch) = 0;
    // Waits up to timeoutMs (-1: no limit) for the next message from the engine.
    virtual Status receive(wire::Message& out, int timeoutMs) = 0;
};

// The TCP transport: host from the caller, port from QV_ENGINE_PORT (default
// kDefaultEnginePort). Null when nothing answers there.
inline constexpr int kDefaultEnginePort = 7300;
int enginePort();
std::unique_ptr<Transport> connectTcp(const char* host, int port, std::span<const RecordInfo* const> catalog);

}  // namespace qvif
