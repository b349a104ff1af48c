/*
 * Joins the toolkit to the process's single QvifConnection in both directions. Outgoing calls are
 * passed straight on to the connection. For the way back, two initialisers that run during static
 * initialisation register publishScreen as the after-callback and a handler that hands memory
 * tables to QvtkMemory.
 */
#include <utility>

#include "QvifConnection.h"
#include "QvtkLink.h"
#include "QvtkScreen.h"
#include "QvtkServices.h"
#include "wire/wire.h"

namespace qvtk::link {

void showScreen(std::string_view text, std::string_view svg) { QvifConnection::instance().showScreen(text, svg); }

void padLamp(int key, int value) { QvifConnection::instance().padLamp(key, value); }

void alarm(std::span<const uint8_t, 3> bytes) { QvifConnection::instance().alarm(bytes); }

void openMenu(int menuId) { QvifConnection::instance().openMenu(menuId); }

void beginTextEntry(int mode, std::string_view text, int maxLength,
                    std::function<void(const QvifImeEvent&)> onReply) {
    QvifConnection::instance().beginTextEntry(mode, text, maxLength, std::move(onReply));
}

namespace {

// Binds the redraw to the connection as soon as the library is linked in.
const bool redrawAfterCallbacks = [] {
    // The bool exists only so that its initialiser runs this call; no app has to make it.
    QvifConnection::instance().setAfterCallback(qvtk::publishScreen);
    return true;
}();

// The engine's status and timeline tables become what QvtkMemory hands out.
const bool memoryTables = [] {
    QvifConnection::instance().setMemoryTableHandler([](uint32_t table, std::span<const uint8_t> bytes) {
        QvtkMemory& memory = QvtkMemory::instance();
        using Head = qvif::wire::MemoryTableHeader;
        // The table number picks one setter; a number that matches none of the three is ignored.
        if (table == Head::kShotStatus) memory.setShotMemStatus(bytes.data(), bytes.size());
        if (table == Head::kEventStatus) memory.setEventMemStatus(bytes.data(), bytes.size());
        if (table == Head::kTimeline) memory.setEventTimeLine(bytes.data(), bytes.size());
    });
    return true;
}();

}  // namespace

}  // namespace qvtk::link
