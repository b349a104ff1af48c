// Message output of the card formatter: every line goes to standard output,
// most of them only in verbose mode.
#pragma once

namespace sd {

// Set by -V.
extern int verbose;

// Error numbers returned by every step (negative errno values, plus the
// check-mode MBR mismatch).
inline constexpr int kBadGeometry = -1;
inline constexpr int kOpenFailed = -2;
inline constexpr int kIoFailed = -5;
inline constexpr int kNoMemory = -12;
inline constexpr int kInvalid = -22;
inline constexpr int kMbrMismatch = -124;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sayVerbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sd
