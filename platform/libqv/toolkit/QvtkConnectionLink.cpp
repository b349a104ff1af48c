#include <utility>

#include "QvifConnection.h"
#include "QvtkLink.h"
#include "QvtkScreen.h"

namespace qvtk::link {

void showScreen(std::string_view text, std::string_view svg) { QvifConnection::instance().showScreen(text, svg); }

void openMenu(int menuId) { QvifConnection::instance().openMenu(menuId); }

void beginTextEntry(int mode, std::string_view text, int maxLength,
                    std::function<void(const QvifImeEvent&)> onReply) {
    QvifConnection::instance().beginTextEntry(mode, text, maxLength, std::move(onReply));
}

namespace {

// Binds the redraw to the connection as soon as the library is linked in.
const bool redrawAfterCallbacks = [] {
    QvifConnection::instance().setAfterCallback(qvtk::publishScreen);
    return true;
}();

}  // namespace

}  // namespace qvtk::link
