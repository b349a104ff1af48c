// The alarm the video memory raises through the alarm service while the SD
// card loader is busy without a ready card. It never crosses the
// connection as a record, so it has no kind.
#pragma once

#include <cstdint>

struct QvifAlarmEvent {
    uint8_t bytes[3] = {0x6E, 0x00, 0x06};  // the same in every request
};
static_assert(sizeof(QvifAlarmEvent) == 3);
