// Every record and event kind that the frame dispatches.
#pragma once

#include "effects_records.h"
#include "frame_records.h"
#include "memory_records.h"
#include "signal_records.h"
#include "system_records.h"
