// The engine stand-in fed client messages of every kind and raw bytes, with
// timer ticks, page openings, operator keys and command answers mixed in:
// every message it sends must pass the check for its direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <vector>

#include "Engine.h"
#include "FuzzInput.h"
#include "catalog/catalog.h"
#include "qvif_events.h"
#include "wire/wire.h"

using qvif::wire::Control;
using qvif::wire::Direction;
using qvif::wire::Message;

namespace {


constexpr Control kClientControls[] = {Control::Hello,        Control::RegisterPage,   Control::OpenPage,
                                       Control::ChangePage,   Control::ClosePage,      Control::Display,
                                       Control::TextEntry,    Control::EndTextEntry,   Control::SyncAck,
                                       Control::RegisterFunction, Control::SetFunctionState, Control::OpenMenu};

Message hello() {
    qvif::wire::Hello h;
    qvif::wire::copyName(h.client, "ALL APP");
    h.version = 2;
    return qvif::wire::makeMessage(qvif::wire::kindNumber(Control::Hello), h);
}

// A message of the kind with a body the size its rule wants, filled from
// the input; the socket server drops what fails the check, and so do we.
Message shaped(uint16_t kind, FuzzInput& in, std::span<const qvif::RecordInfo* const> catalog) {
    const auto rule = qvif::wire::sizeRule(kind, catalog);
    size_t size = 0;
    if (rule) size = rule->min + (rule->max > rule->min ? in.u16() % (std::min<uint32_t>(rule->max, 4096) - rule->min + 1) : 0);
    return Message{kind, in.bytes(size)};
}

// One engine for the whole run, reset before each input: a reset engine is
// the engine as constructed (see engine_test), and constructing it again for
// every input would cost more than the input.
std::ostringstream& engineLog() {
    static std::ostringstream log;
    return log;
}

qvengine::Engine& engineFor(std::span<const qvif::RecordInfo* const> catalog) {
    static qvengine::Engine engine(
        [catalog](const Message& m) {
            if (!qvif::wire::check(m, Direction::ToClient, catalog).empty()) std::abort();
        },
        engineLog(), catalog);
    engine.reset();
    engine.setDrivesTimer(true);
    engineLog().str({});
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto catalog = qvif::recordCatalog();
    qvengine::Engine& engine = engineFor(catalog);
    FuzzInput in(data, size);
    const auto receive = [&](const Message& m) {
        if (!qvif::wire::check(m, Direction::ToEngine, catalog).empty()) return;
        if (!engine.receive(m)) engine.clientGone();
    };
    if (!(in.byte() & 1)) receive(hello());
    qvif::wire::FrameReader raw(Direction::ToEngine, catalog);
    for (int steps = 0; !in.done() && steps < 32; ++steps) {
        switch (in.byte() % 9) {
            case 0: receive(shaped(catalog[in.byte() % catalog.size()]->kind, in, catalog)); break;
            case 1:
                receive(shaped(qvif::wire::kindNumber(kClientControls[in.byte() % std::size(kClientControls)]), in,
                               catalog));
                break;
            case 2: {
                raw.feed(in.bytes(in.byte()));
                Message m;
                while (raw.next(m) == qvif::wire::FrameReader::Status::Frame) receive(m);
                break;
            }
            case 3: engine.timerTick(); break;
            case 4: engine.openMenu(in.byte()); break;
            case 5: {
                QvifEvent e;
                e.kind = in.byte();
                e.pageId = in.byte();
                e.code = int16_t(in.u16());
                e.value = int16_t(in.u16());
                engine.toOpenPage(e);
                break;
            }
            case 6: {
                const uint16_t kind = catalog[in.byte() % catalog.size()]->kind;
                engine.answerCommand(kind, in.byte(), int16_t(in.u16()));
                break;
            }
            case 7:
                engine.clientGone();
                receive(hello());
                break;
            default: {
                QvifKeyEvent k;
                k.kind = in.byte();
                k.key = int16_t(in.u16());
                engine.toOpenPage(k);
                break;
            }
        }
    }
    return 0;
}
