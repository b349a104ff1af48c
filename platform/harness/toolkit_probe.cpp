/*
 * Reads what the toolkit's widgets, dialogs and drawings show, and plays the operator by sending
 * events straight to a page, with no connection or engine between. Each action dispatches one
 * event and then publishes the screen, so the screen getters reflect it on return. The compound
 * actions build on each other: press uses change, which uses focus, and they steer by reading the
 * page's state after each key or turn.
 */
#include "toolkit_probe.h"

#include <algorithm>

namespace qvtk::probe {

namespace {

constexpr int kSteps = 8;  // enough turns of encoder 1 to reach any position

// source goes into code and counts from 0; the callers below subtract 1 from the operator's
// numbers, so F3 is sent as 2.
QvifEvent event(uint8_t kind, int source, int value = 0) {
    QvifEvent e;
    e.kind = kind;
    e.code = int16_t(source);
    e.value = int16_t(value);
    return e;
}

const QvtkWidget* widget(const QvtkSubmenu& menu, int pos) { return menu.get(pos); }

}  // namespace

std::optional<int> value(const QvtkSubmenu& menu, int pos) {
    const QvtkWidget* w = widget(menu, pos);
    if (!w) return std::nullopt;
    return w->intValue();
}

std::optional<std::string> text(const QvtkSubmenu& menu, int pos) {
    const QvtkWidget* w = widget(menu, pos);
    if (!w) return std::nullopt;
    return w->shownValue();
}

std::optional<int> initialValue(const QvtkSubmenu& menu, int pos) {
    const QvtkWidget* w = widget(menu, pos);
    if (!w) return std::nullopt;
    return w->initialValue();
}

std::optional<std::string> initialItem(const QvtkSubmenu& menu, int pos) {
    const auto* list = dynamic_cast<const QvtkListBox*>(widget(menu, pos));
    if (!list) return std::nullopt;
    const char* item = list->item(list->initialValue());
    // A position past the items gives null, which must not reach the std::string constructor.
    if (!item) return std::nullopt;
    return item;
}

std::optional<int> positionOf(const QvtkSubmenu& menu, const std::string& caption) {
    for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos) {
        const QvtkWidget* w = widget(menu, pos);
        // Empty positions are skipped; if two widgets share a caption, the lowest position wins.
        if (w && caption == w->name()) return pos;
    }
    return std::nullopt;
}

bool enabled(const QvtkSubmenu& menu, int pos) {
    const QvtkWidget* w = widget(menu, pos);
    return w && w->isEnabled();
}

std::vector<std::string> items(const QvtkListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.itemCount(); ++i) out.emplace_back(list.item(i));
    return out;
}

const QvtkSubmenu* focusedMenu(const QvtkPage& page) { return page.focused(); }

int selectedPosition(const QvtkSubmenu& menu) { return menu.selectedPosition(); }

bool confirmPending(const QvtkSubmenu& menu) { return menu.confirmPending(); }

const QvtkDialog* shownDialog(const QvtkPage& page) { return page.visibleDialog(); }

std::string dialogText(const QvtkPage& page) {
    const QvtkDialog* d = page.visibleDialog();
    return d ? d->text() : "";
}

int dialogStyle(const QvtkPage& page) {
    const QvtkDialog* d = page.visibleDialog();
    return d ? d->style() : 0;
}

const std::vector<QvtkPaintCall>& paintCalls(QvtkOwnerDraw& draw) { return draw.render().calls; }

const std::string& screenText() { return lastScreenText(); }
const std::string& screenSvg() { return lastScreenSvg(); }

namespace {

// One event as the connection delivers it: the callback, then the screen.
void deliver(QvtkPage& page, const QvifEvent& e) {
    // The screen is published after the dispatch so that it includes what the handlers changed.
    page.dispatchEvent(e);
    publishScreen();
}

}  // namespace

void openPage(QvtkPage& page) { deliver(page, event(QvifEvent::kPageOpened, 0)); }
void closePage(QvtkPage& page) { deliver(page, event(QvifEvent::kPageClosed, 0)); }

void functionKey(QvtkPage& page, int key) { deliver(page, event(QvifEvent::kFunctionKey, key - 1)); }

void turn(QvtkPage& page, int encoder, int steps) { deliver(page, event(QvifEvent::kEncoder, encoder - 1, steps)); }

// Compares addresses, so menu must be the very object on the page. F2 is pressed at most once per
// submenu, which bounds the loop if focus does not move, and not at all when menu already has it.
bool focus(QvtkPage& page, const QvtkSubmenu& menu) {
    const auto& menus = page.submenus();
    if (std::find(menus.begin(), menus.end(), &menu) == menus.end()) return false;
    for (size_t i = 0; i < menus.size() && page.focused() != &menu; ++i) functionKey(page, 2);
    return page.focused() == &menu;
}

bool change(QvtkPage& page, const QvtkSubmenu& menu, int pos, int steps) {
    if (!focus(page, menu)) return false;
    // Turns one step at a time and rereads the selection, stopping early if it is negative.
    // Positions that the selection passes over cannot be reached, and then the result is false.
    for (int i = 0; i < kSteps && menu.selectedPosition() != pos && menu.selectedPosition() >= 0; ++i)
        turn(page, 1, 1);
    if (menu.selectedPosition() != pos) return false;
    // True means that the turn was sent, not that the widget's value changed.
    turn(page, 2, steps);
    return true;
}

bool press(QvtkPage& page, const QvtkSubmenu& menu, int pos) {
    // Zero steps borrow change() for focusing and selecting; encoder 2 still gets an event, with
    // value 0.
    if (!change(page, menu, pos, 0)) return false;
    functionKey(page, 3);
    return true;
}

// Any answer other than kOk presses F5.
void answerDialog(QvtkPage& page, int answer) { functionKey(page, answer == QvtkDialog::kOk ? 4 : 5); }

void answerConfirmation(QvtkPage& page, bool ok) { functionKey(page, ok ? 4 : 5); }

}  // namespace qvtk::probe
