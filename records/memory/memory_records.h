// Every wire record of the memory and media menus.
#pragma once

#include "memory_blocks.h"
#include "memory_tables.h"
#include "memory_time.h"
#include "qvif_alarm_event.h"
#include "qvif_event_memory.h"
#include "qvif_plugin.h"
#include "qvif_restore.h"
#include "qvif_sd_card.h"
#include "qvif_shot_memory.h"
#include "qvif_thumbnail.h"
#include "qvif_video_memory.h"
#include "sd_file_info.h"
#include "sd_file_record.h"
#include "sd_vocabulary.h"

// A new record of these menus needs its table added here as well as its header above.
// QvifAlarmEvent is absent because it has no kind and never crosses the connection as a record.
inline constexpr const qvif::RecordInfo* kMemoryRecords[] = {
    &kQvifShotMemoryInfo, &kQvifEventMemoryInfo, &kQvifVideoMemoryInfo, &kQvifSdCardInfo,
    &kQvifThumbnailInfo,  &kQvifRestoreInfo,     &kQvifPluginInfo,
};
