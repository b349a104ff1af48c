// What the engine does for the system record beyond storing and reporting
// it: the fader initialisation, the progress of a system initialisation,
// and the software versions the apps reported.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace qvengine {

// After a request was merged into the stored instance of its kind. The
// fader initialisation is a trigger: the engine carries it out, says so in
// its log and stores 0 again, while the report still carries the bit.
void requestApplied(uint16_t kind, std::span<uint8_t> stored, std::ostream& log);

// Whether a command of this kind, while it runs, reports its progress:
// one report per timer tick with a positive result (the ticks still left).
bool reportsProgress(uint16_t kind);

// The version entries of a stored QvifSystem, one line per entry that an
// app reported: its component name and "major.minor.revision".
std::string versionReport(std::span<const uint8_t> storedSystem);

}  // namespace qvengine
