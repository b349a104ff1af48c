// Each app's software version, reported once in a QvifSystem request whose
// main mask stays 0, so that it changes no setting.
#pragma once

#include <cstdint>

#include "qvif_system.h"

struct VersionReport {
    static constexpr int kEntries = 24;
    using Version = uint8_t[4];

    uint32_t pendingMask = 0;
    uint8_t pending[kEntries][4] = {};
    QvifSystem record{};
    uint8_t version[4] = {2, 1, 0, 0};

    // Sends the app's version as entry `entry` (0..23) and flushes.
    void send(int entry);
};
