// An input or output whose option slot gets another kind of board is drawn
// on the page object of that kind; the engine still knows one page under
// the same id, so the new page object takes over the screen, and with it
// the operator's keys, from the one shown.
#pragma once

#include <cstdint>

#include "QvtkPage.h"
#include "qvif_events.h"

inline void handOverScreen(QvtkPage* before, QvtkPage* now, int pageId) {
    if (!before || !now || now == before || !before->isShown()) return;
    QvifEvent event;
    event.pageId = static_cast<uint8_t>(pageId);
    event.kind = QvifEvent::kPageClosed;
    before->dispatchEvent(event);
    event.kind = QvifEvent::kPageOpened;
    now->dispatchEvent(event);
}
