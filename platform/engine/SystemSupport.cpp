/*
 * Handles the system record as raw stored bytes: each function copies them into a QvifSystem first
 * and does nothing, or returns an empty text, when the size does not match.
 */
#include "SystemSupport.h"

#include <cstdio>
#include <cstring>

#include "qvif_system.h"

namespace qvengine {
namespace {

// componentNames lists the software components, an empty entry, then the
// FPGAs: version entry k of an FPGA has its name one entry further on.
constexpr size_t kFpgaEntries = 18;

// Entry 17 takes name 17, but entry 18 takes name 19, stepping over the empty slot. Entries past
// the table get an empty name.
const char* componentName(size_t entry) {
    const size_t at = entry < kFpgaEntries ? entry : entry + 1;
    return at < kComponentNameCount ? componentNames[at] : "";
}

bool readSystem(std::span<const uint8_t> bytes, QvifSystem& out) {
    if (bytes.size() != sizeof out) return false;
    std::memcpy(&out, bytes.data(), sizeof out);
    return true;
}

}  // namespace

void requestApplied(uint16_t kind, std::span<uint8_t> stored, std::ostream& log) {
    QvifSystem system;
    if (kind != QvifSystem::wireKind || !readSystem(stored, system) || system.faderInitial == 0) return;
    log << "qvengine: fader initialised\n";
    // Written to the stored bytes, since `system` is only a local copy.
    stored[offsetof(QvifSystem, faderInitial)] = 0;
}

bool reportsProgress(uint16_t kind) { return kind == QvifSystem::wireKind; }

std::string versionReport(std::span<const uint8_t> storedSystem) {
    QvifSystem system;
    if (!readSystem(storedSystem, system)) return {};
    std::string out;
    for (size_t entry = 0; entry < QvifSystem::kVersionEntries; ++entry) {
        const uint8_t(&v)[4] = system.versions[entry];
        // Three zero bytes count as not reported; the fourth is not looked at. Bytes 2, 5, 1 print
        // as 2.05.01.
        if (v[0] == 0 && v[1] == 0 && v[2] == 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%2zu %-12s %d.%02d.%02d\n", entry, componentName(entry), int{v[0]},
                      int{v[1]}, int{v[2]});
        out += line;
    }
    return out.empty() ? "no versions reported\n" : out;
}

}  // namespace qvengine
