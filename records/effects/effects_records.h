// Every record of the keyer and effect menus, for the connection's
// catalogue.
#pragma once

#include "qvif/fields.h"
#include "qvif_bkgd.h"
#include "qvif_cbgd.h"
#include "qvif_chroma_key.h"
#include "qvif_dsk.h"
#include "qvif_key.h"
#include "qvif_pinp.h"
#include "qvif_time.h"

inline constexpr const qvif::RecordInfo* kEffectsRecords[] = {
    &kQvifBkgdInfo, &kQvifCbgdInfo,      &kQvifDskInfo,  &kQvifTimeInfo,
    &kQvifKeyInfo,  &kQvifChromaKeyInfo, &kQvifPinPInfo,
};
