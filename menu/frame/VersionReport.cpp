/*
 * Accumulates version entries and sends the whole set with each call.
 */
#include "VersionReport.h"

#include <cstring>

#include "QvifConnection.h"

void VersionReport::send(int entry) {
    if (entry < 0 || entry >= kEntries) return;
    std::memcpy(pending[entry], version, sizeof version);
    pendingMask |= 1u << entry;
    // pendingMask keeps its bits, so earlier entries go out again: after entries 0 and 3 it is 9.
    for (int k = 0; k < kEntries; ++k) {
        if (!(pendingMask & (1u << k))) continue;
        record.versionMask |= 1u << k;
        std::memcpy(record.versions[k], pending[k], sizeof pending[k]);
    }
    QvifConnection& connection = QvifConnection::instance();
    connection.request(record);
    connection.flush();
}
