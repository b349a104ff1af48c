/*
 * A refusal is worked out from the engine's stored records alone, and an empty result leaves the
 * command to be answered elsewhere. Kinds other than the DVI input get no refusal here.
 */
#include "CommandRefusals.h"

#include <cstring>

#include "Engine.h"
#include "qvif_input_dvi.h"
#include "qvif_system.h"

namespace qvengine {
namespace {

template <class Record>
std::optional<Record> storedRecord(const Engine& engine, int channel) {
    const auto bytes = engine.stored(Record::wireKind, channel);
    // A record that is not stored, or has another size, counts as absent; the copy below needs the
    // exact size.
    if (bytes.size() != sizeof(Record)) return std::nullopt;
    Record r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

// DVI channel 0 is the built-in DVI input; 1-4 are the two inputs of
// option slot A, then of slot B, present with a DVI-IN or DVID-IN board.
constexpr int kBuiltInDvi = 0;
constexpr int kInputsPerSlot = 2;
constexpr uint8_t kDviInBoard = 3;
constexpr uint8_t kDvidInBoard = 4;
constexpr uint8_t kAnalogMode = 1;

bool hasDviInput(const Engine& engine, int channel) {
    if (channel == kBuiltInDvi) return true;
    const auto system = storedRecord<QvifSystem>(engine, 0);
    if (!system) return false;
    // Channels 1 and 2 give slot 0, 3 and 4 give slot 1; channel 5 gives slot 2, which the next
    // line checks against kSlots.
    const int slot = (channel - 1) / kInputsPerSlot;
    if (slot < 0 || slot >= int(QvifSystem::kSlots)) return false;
    const uint8_t board = system->slotBoardType[slot];
    return board == kDviInBoard || board == kDvidInBoard;
}

// The order decides which reason is given: a missing input is reported before a wrong mode, and
// both before a busy one.
std::optional<int16_t> autoAdjustRefusal(const Engine& engine, int channel, bool busy) {
    const auto dvi = storedRecord<QvifInputDvi>(engine, channel);
    if (!dvi || !hasDviInput(engine, channel)) return QvifInputDvi::kAdjustInvalidChannel;
    if (dvi->mode != kAnalogMode) return QvifInputDvi::kAdjustInvalidMode;
    if (busy) return QvifInputDvi::kAdjustBusy;
    return std::nullopt;
}

}  // namespace

std::optional<int16_t> commandRefusal(const Engine& engine, uint16_t kind, int channel, bool busy) {
    if (kind == QvifInputDvi::wireKind) return autoAdjustRefusal(engine, channel, busy);
    return std::nullopt;
}

}  // namespace qvengine
