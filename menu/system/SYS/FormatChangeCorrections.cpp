// The corrections a format change brings: what the new format no longer
// allows goes back to a setting it does, in the background, the inputs and
// the system settings.
#include <cstdint>

#include "AppHelpers.h"
#include "SharedRecords.h"
#include "SysInternal.h"
#include "fs_availability.h"
#include "qvif_bkgd.h"
#include "qvif_format.h"
#include "qvif_input_video.h"
#include "qvif_system.h"
#include "table_entry.h"

namespace {

using namespace apphelp;
using namespace sys;

// QvifBkgd block A: the trim, and its Off.
constexpr int kBkgdTrimBit = 4;
constexpr uint8_t kTrimOff = 0;
// QvifInputVideo main block: the channel and the frame-synchroniser mode.
constexpr int kInputChannelBit = 0;
constexpr int kInputFsModeBit = 3;

// The groups a format belongs to, by the setting each grouping decides; -1
// for a format the switcher does not know.
struct FormatGroups {
    int8_t picture;  // HD or SD: the background trim
    int8_t family;   // the inputs' frame synchronisers
    int8_t rate;     // output phase
    int8_t sync;     // reference
    int8_t setup;    // black-burst set-up
};
constexpr FormatGroups kFormatGroups[qvif::kVideoFormatCount] = {
    {0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 1, 2, 1, 2}, {0, 1, 2, 2, 2},
    {0, 2, 3, 0, 0}, {0, 2, 4, 0, 1}, {1, 3, 5, 3, 0}, {1, 3, 6, 3, 1},
};
constexpr FormatGroups kNoGroups{-1, -1, -1, -1, -1};

FormatGroups groupsOf(int format) {
    return qvif::isKnownFormat(format) ? qvtable::entry(kFormatGroups, format) : kNoGroups;
}

void correctFrameSynchronisers(int newFormat) {
    for (int channel = 0; channel < QvifInputVideo::kChannelCount; ++channel) {
        const int kind = videoInputPageKind(channel, systemRecord());
        if (kind == kNoInputPage) continue;
        QvifInputVideo r;
        r.mask = bit(kInputChannelBit) | bit(kInputFsModeBit);
        r.channel = static_cast<uint8_t>(channel);
        r.fsMode = static_cast<uint8_t>(defaultFsMode(kind, systemRecord().mode3D, newFormat));
        send(r);
    }
}

}  // namespace

// Background first, then the inputs, then one system request with the
// output phase, sync and set-up together.
void sys::applyFormatChange(int oldFormat, int newFormat) {
    const FormatGroups was = groupsOf(oldFormat);
    const FormatGroups is = groupsOf(newFormat);
    if (was.picture != is.picture) sendField(&QvifBkgd::maskA, kBkgdTrimBit, &QvifBkgd::trim, kTrimOff);
    if (was.family != is.family) correctFrameSynchronisers(newFormat);

    const QvifSystem factory = factorySettings();
    QvifSystem r;
    if (was.rate != is.rate) {
        r.mask |= bit(kHPhaseBit) | bit(kVPhaseBit);
        r.hPhase = factory.hPhase;
        r.vPhase = factory.vPhase;
    }
    if (was.sync != is.sync) {
        r.mask |= bit(kSyncBit);
        r.sync = newFormat == kTriLevelFormat ? uint8_t{kSyncTriLevel} : factory.sync;
    }
    if (was.setup != is.setup) {
        r.mask |= bit(kBbSetupBit);
        const bool noSetup = newFormat == qvif::kFormat1080i50 || newFormat == qvif::kFormat720p50 ||
                             newFormat == qvif::kFormat576i50;
        r.bbSetup = noSetup ? uint8_t{kSetup0Ire} : factory.bbSetup;
    }
    if (r.mask != 0) send(r);
}
