// Every wire record of the system and configuration menus.
#pragma once

#include "function_list.h"
#include "gpi_aux.h"
#include "qvif_config.h"
#include "qvif_gpi_in.h"
#include "qvif_gpi_out.h"
#include "qvif_key_memory.h"

inline constexpr const qvif::RecordInfo* kSystemRecords[] = {
    &kQvifConfigInfo,
    &kQvifGpiInInfo,
    &kQvifGpiOutInfo,
    &kQvifKeyMemoryInfo,
    &kQvifUserButtonFunctionListInfo,
    &kQvifGpiInFunctionListInfo,
    &kQvifGpiOutFunctionListInfo,
};
