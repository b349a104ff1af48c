// The menu side with every app of the build on the in-process engine, fed
// well-framed messages of every kind that may travel to menuapp, raw bytes
// through the frame reader, timer ticks, operator keys (function keys,
// encoders, the numeric pad, the joystick and crosspoints) and changes of
// the engine's own records: every request menuapp sends must pass the
// engine-side check (the harness counts those that do not).
//
// Runs in a folder that holds the pattern pictures, as menuapp does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "AppRegister.h"
#include "FuzzInput.h"
#include "Harness.h"
#include "MenuApp.h"
#include "QvifConnection.h"
#include "QvtkScreen.h"
#include "catalog/catalog.h"
#include "wire/wire.h"

using qvif::wire::Control;
using qvif::wire::Direction;
using qvif::wire::Message;

namespace {


// Started once: static initialisation built the apps, and their init runs
// as menuapp's main runs it.
qv::Harness& switcher() {
    static qv::Harness* h = [] {
        if (AppRegister::count != QV_MENU_APP_COUNT) std::abort();
        auto* harness = new qv::Harness();
        if (!harness->connect()) std::abort();
        static char program[] = "menuapp";
        char* argv[] = {program, nullptr};
        initApps(1, argv);
        installDispatchers(QvifConnection::instance());
        harness->start();
        // Painting and describing the screen after every callback would
        // cost more than the callbacks: each input ends with the screen it
        // left instead. The pictures are left out; the toolkit's and the
        // console sessions' tests check them.
        qvtk::setScreenSent(false);
        qvtk::setScreenPictured(false);
        return harness;
    }();
    return *h;
}

// The records and events of the catalog that travel to menuapp.
std::vector<uint16_t> recordsToMenuapp() {
    std::vector<uint16_t> out;
    for (const qvif::RecordInfo* info : qvif::recordCatalog()) {
        const auto rule = qvif::wire::sizeRule(info->kind, qvif::recordCatalog());
        if (rule && (static_cast<int>(rule->direction) & static_cast<int>(Direction::ToClient))) out.push_back(info->kind);
    }
    return out;
}

// What travels to menuapp: those and the engine's control messages.
std::vector<uint16_t> kindsToMenuapp() {
    std::vector<uint16_t> out = recordsToMenuapp();
    for (Control c : {Control::HelloAck, Control::Sync}) out.push_back(qvif::wire::kindNumber(c));
    return out;
}

// The engine's own state changing as the switcher changes it (a card put in,
// a memory done): a few bytes of one of its records, then its report of the
// whole record.
void engineChange(qv::Harness& h, FuzzInput& in) {
    static const std::vector<uint16_t> records = recordsToMenuapp();
    const uint16_t kind = records[in.byte() % records.size()];
    const int channel = in.byte() % 4;
    const int changes = 1 + in.byte() % 4;
    const std::span<uint8_t> bytes = h.engine().stored(kind, channel);
    const qvif::RecordInfo* info = qvif::findRecord(kind);
    for (int i = 0; i < changes; ++i) {
        const uint16_t at = in.u16();
        const uint8_t value = in.byte();
        if (!bytes.empty()) bytes[at % bytes.size()] = value;
    }
    if (bytes.empty() || info == nullptr) return;
    h.engine().reportAll(*info, channel);
    h.settle();
}

// The numeric pad (its keys and second actions), the joystick and the
// crosspoint keys, as the console gives them to the open page.
void panelKey(qv::Harness& h, FuzzInput& in) {
    const uint8_t which = in.byte();
    const uint8_t code = in.byte();
    switch (which % 7) {
        case 0: h.padKey(code % 20); break;
        case 1: h.padAction(code % 20); break;
        case 2: h.joystickMove(int8_t(code), int8_t(in.byte())); break;
        case 3: h.joystickTwist(int8_t(code)); break;
        case 4: h.joystickButton(); break;
        case 5: h.joystickReset(); break;
        default: h.crosspoint(100 * (1 + code % 3) + in.byte() % 12, (which & 0x80) == 0); break;
    }
}

}  // namespace

// For every input the fuzzer counts each feature it met that is still rare;
// this target's inputs meet thousands of features each, and with the
// fuzzer's own bound on "rare" (met by at most 255 inputs) that count took a
// third of the run. A lower bound keeps the same scheduling at a lower cost
// (90-second runs side by side: 668 against 454 inputs a second, and more
// coverage). A bound given on the command line still wins: it comes later.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char bound[] = "-entropic_feature_frequency_threshold=16";
    static std::vector<char*> args;
    if (*argc < 1) return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, bound);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::Harness& h = switcher();
    static const std::vector<uint16_t> kinds = kindsToMenuapp();
    const auto catalog = qvif::recordCatalog();
    FuzzInput in(data, size);
    qvif::wire::FrameReader raw(Direction::ToClient, catalog);
    for (int steps = 0; !in.done() && steps < 8; ++steps) {
        switch (in.byte() % 8) {
            case 0: {
                const uint16_t kind = kinds[in.byte() % kinds.size()];
                const auto rule = qvif::wire::sizeRule(kind, catalog);
                Message m{kind, in.bytes(rule ? rule->min : 0)};
                if (qvif::wire::check(m, Direction::ToClient, catalog).empty()) h.deliverBytes(m.kind, m.bytes);
                break;
            }
            case 1: {
                raw.feed(in.bytes(in.byte()));
                Message m;
                while (raw.next(m) == qvif::wire::FrameReader::Status::Frame) h.deliverBytes(m.kind, m.bytes);
                break;
            }
            case 2: h.tick(1 + in.byte() % 4); break;
            case 3: h.openMenu(in.byte() % 48); break;
            case 4: h.functionKey(1 + in.byte() % 5); break;
            case 5: h.encoder(1 + in.byte() % 3, int8_t(in.byte())); break;
            case 6: panelKey(h, in); break;
            default: engineChange(h, in); break;
        }
    }
    // The screen as the input left it, sent as after any callback.
    qvtk::setScreenSent(true);
    qvtk::screenChanged();
    QvifConnection::instance().flush();
    h.settle();
    qvtk::setScreenSent(false);
    if (h.badMessages() != 0) std::abort();
    h.clearRequests();
    return 0;
}
