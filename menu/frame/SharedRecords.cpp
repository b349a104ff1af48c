/*
 * Holds each record in a function-local static, so it is constructed on first use, independent of
 * static initialisation order.
 */
#include "SharedRecords.h"

#include "qvif_config.h"
#include "qvif_system.h"

QvifSystem& systemRecord() {
    static QvifSystem record{};
    return record;
}

QvifConfig& configRecord() {
    static QvifConfig record{};
    return record;
}

void resetSharedRecords() {
    systemRecord() = QvifSystem{};
    configRecord() = QvifConfig{};
}
