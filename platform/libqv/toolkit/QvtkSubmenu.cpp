/*
 * Routes operator input to up to four widgets and keeps track of which one is selected. Events
 * enter through dispatchEvent: encoder 0 moves the selection, other encoders go to the selected
 * widget, and function keys press it or answer a waiting confirmation. Widgets report back through
 * widgetChanged and widgetBoxClosed, which pass the position on to virtual methods a derived menu
 * can override. Widgets and the page are held as plain pointers and are not deleted here.
 */
#include "QvtkSubmenu.h"

#include <cstdlib>

#include "QvtkPage.h"
#include "QvtkScreen.h"

namespace {

constexpr int kSelectEncoder = 0;
constexpr int kPressKey = 2;  // F3
constexpr int kOkKey = 3;     // F4
constexpr int kCancelKey = 4;  // F5

}  // namespace

QvtkSubmenu::QvtkSubmenu(const char* caption) : caption_(caption ? caption : "") {}

bool QvtkSubmenu::isOnScreen() const { return page_ && page_->isShown(); }

void QvtkSubmenu::changed() const {
    if (isOnScreen()) qvtk::screenChanged();
}

// Widgets are usually members of the derived menu and are gone by now, so
// the destructor leaves them alone.
QvtkSubmenu::~QvtkSubmenu() = default;

void QvtkSubmenu::setFocus(bool focused) {
    if (!focused) abandon();
    focused_ = focused;
    changed();
}

bool QvtkSubmenu::isFocused() const { return focused_; }

void QvtkSubmenu::dispatchEvent(const QvifEvent& event) {
    const int source = event.source();
    if (event.kind == QvifEvent::kFunctionKey) {
        if (source == kPressKey) pressSelected();
        if (source == kOkKey) answerConfirmation(true);
        if (source == kCancelKey) answerConfirmation(false);
        return;
    }
    if (event.kind != QvifEvent::kEncoder || source >= QvifEvent::kSourceJoystick) return;
    if (source == kSelectEncoder) {
        moveSelection(event.value);
        return;
    }
    const int pos = selectedPosition();
    if (pos < 0) return;
    // Keeps the encoder number, as a number field takes larger steps for one of them.
    widgets_[size_t(pos)]->dispatchEvent(QvifEncoderEvent{source, event.value});
}

void QvtkSubmenu::valueChanged(int) {}

void QvtkSubmenu::boxClosed(int) {}

void QvtkSubmenu::set(QvtkWidget* w0, QvtkWidget* w1, QvtkWidget* w2, QvtkWidget* w3) {
    set(0, w0);
    set(1, w1);
    set(2, w2);
    set(3, w3);
}

void QvtkSubmenu::set(int pos, QvtkWidget* widget) {
    if (pos < 0 || pos >= kPositions) return;
    QvtkWidget*& slot = widgets_[size_t(pos)];
    // The old widget is released only if it differs from the new one; setting the same widget
    // again merely refreshes its position.
    if (slot && slot != widget) slot->detach(this);
    slot = widget;
    if (widget) widget->attach(this, pos);
    changed();
}

QvtkWidget* QvtkSubmenu::get(int pos) const {
    if (pos < 0 || pos >= kPositions) return nullptr;
    return widgets_[size_t(pos)];
}

void QvtkSubmenu::setName(const char* caption) {
    caption_ = caption ? caption : "";
    changed();
}

bool QvtkSubmenu::selectable(int pos) const {
    const QvtkWidget* w = get(pos);
    return w && w->isEnabled() && w->isOperable();
}

// selected_ is only where the search starts. With selected_ 1 disabled and 2 operable the result
// is 2, yet selected_ stays 1, so enabling widget 1 again brings the selection back to it.
int QvtkSubmenu::selectedPosition() const {
    for (int i = 0; i < kPositions; ++i) {
        const int pos = (selected_ + i) % kPositions;
        if (selectable(pos)) return pos;
    }
    return -1;
}

void QvtkSubmenu::select(int pos) {
    if (!selectable(pos) || pos == selectedPosition()) return;
    // Runs before selected_ changes, so an unconfirmed value is put back before the selection
    // leaves it.
    abandon();
    selected_ = pos;
    changed();
}

void QvtkSubmenu::moveSelection(int steps) {
    const int from = selectedPosition();
    if (from < 0 || steps == 0) return;
    const int direction = steps > 0 ? 1 : -1;
    int pos = from;
    // More than four steps count as four. The inner loop skips empty and inoperable positions and
    // must end, since the starting position is itself selectable.
    for (int n = std::min(std::abs(steps), kPositions); n > 0; --n) {
        do {
            // Adding kPositions keeps the sum from going negative: from 0 one step back gives (0 -
            // 1 + 4) % 4 = 3.
            pos = (pos + direction + kPositions) % kPositions;
        } while (!selectable(pos));
    }
    select(pos);
}

void QvtkSubmenu::pressSelected() {
    const int pos = selectedPosition();
    if (pos >= 0) widgets_[size_t(pos)]->press();
}

void QvtkSubmenu::answerConfirmation(bool ok) {
    for (QvtkWidget* w : widgets_)
        if (w && w->confirmPending()) w->answerConfirmation(ok);
}

bool QvtkSubmenu::confirmPending() const {
    for (const QvtkWidget* w : widgets_)
        if (w && w->confirmPending()) return true;
    return false;
}

void QvtkSubmenu::widgetChanged(int pos) { valueChanged(pos); }

void QvtkSubmenu::widgetBoxClosed(int pos) { boxClosed(pos); }

void QvtkSubmenu::abandon() {
    for (QvtkWidget* w : widgets_)
        if (w) w->abandon();
}
