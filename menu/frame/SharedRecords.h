// The last QvifSystem and QvifConfig reports, shared by the apps. Used on
// the connection loop's thread only.
#pragma once

struct QvifSystem;
struct QvifConfig;

// Defaults (date 2011-01-01, the rest zero) until an app stores a report.
QvifSystem& systemRecord();
// Zero until an app stores a report.
QvifConfig& configRecord();

// Both back to their start, for tests that start the apps again in one
// process.
void resetSharedRecords();
