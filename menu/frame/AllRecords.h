// Every record and event kind that the frame dispatches.
#pragma once

#include "frame_records.h"
#if __has_include("effects_records.h")
#include "effects_records.h"
#endif
#if __has_include("signal_records.h")
#include "signal_records.h"
#endif
#if __has_include("memory_records.h")
#include "memory_records.h"
#endif
#if __has_include("system_records.h")
#include "system_records.h"
#endif
