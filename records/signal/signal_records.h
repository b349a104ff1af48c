// Every record of the signal menus, for the connection's catalogue, with
// the signal ids and the frame-synchroniser availability rule.
#pragma once

#include "fs_availability.h"
#include "qvif/fields.h"
#include "qvif_input_dvi.h"
#include "qvif_input_video.h"
#include "qvif_multi_view.h"
#include "qvif_output.h"
#include "qvif_xpt_assign.h"
#include "signal_ids.h"

inline constexpr const qvif::RecordInfo* kSignalRecords[] = {
    &kQvifInputVideoInfo, &kQvifInputDviInfo, &kQvifOutputInfo, &kQvifXptAssignInfo, &kQvifMultiViewInfo,
};
