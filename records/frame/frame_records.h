// Every record and event of the frame, for the connection's catalogue.
#pragma once

#include "qvif/fields.h"
#include "qvif_events.h"
#include "qvif_format.h"
#include "qvif_system.h"
#include "qvif_text.h"
#include "qvif_values.h"

inline constexpr const qvif::RecordInfo* kFrameRecords[] = {
    &kQvifEventInfo,     &kQvifKeyEventInfo,           &kQvifTimerEventInfo, &kQvifImeEventInfo,
    &kQvifKeyScanInfo,   &kQvifUserButtonEventInfo,    &kQvifGpiInEventInfo, &kQvifBusInfo,
    &kQvifSystemInfo,
};
