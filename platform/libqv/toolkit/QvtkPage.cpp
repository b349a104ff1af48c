/*
 * Routes the engine's events to the one page that is shown and, within it, to a dialog or the
 * focused submenu. Opening a page replaces the shown one, which first abandons its pending
 * changes. Page changes ask for a redraw through screenChanged() only while the page is shown.
 * Submenus, drawings and dialogs are held by pointer and not owned, so they must outlive their use
 * here.
 */
#include "QvtkPage.h"

#include <algorithm>

#include "QvtkDialog.h"
#include "QvtkOwnerDraw.h"
#include "QvtkScreen.h"
#include "QvtkSubmenu.h"

namespace {

constexpr int kPreviousMenuKey = 0;  // F1
constexpr int kNextMenuKey = 1;      // F2
constexpr int kOkKey = 3;            // F4
constexpr int kCancelKey = 4;        // F5
constexpr int kEncoders = 3;

QvtkPage*& shownPage() {
    static QvtkPage* page = nullptr;
    return page;
}
// Built before main, so what it keeps is the state as built.
qvtk::AsBuilt shownPageAsBuilt{shownPage()};

// The apps steer positions with the joystick themselves.
bool isJoystick(const QvifEvent& e) {
    if (e.kind == QvifEvent::kJoystickMove) return true;
    // The source is compared only for these kinds; other events never count as joystick input
    // here.
    const bool sourced = e.kind == QvifEvent::kFunctionKey || e.kind == QvifEvent::kReset ||
                         e.kind == QvifEvent::kEncoder;
    return sourced && e.source() == QvifEvent::kSourceJoystick;
}

}  // namespace

QvtkPage::QvtkPage(const char* title) : title_(title ? title : "") {}

QvtkPage::~QvtkPage() {
    // Keeps shown() from returning a page that no longer exists.
    if (shownPage() == this) shownPage() = nullptr;
}

QvtkPage* QvtkPage::shown() { return shownPage(); }

void QvtkPage::add(QvtkSubmenu& menu) {
    // Adding a submenu twice changes nothing, so each has one place in the focus order.
    if (std::find(menus_.begin(), menus_.end(), &menu) != menus_.end()) return;
    menus_.push_back(&menu);
    menu.attach(this);
    if (menus_.size() == 1) {
        focus_ = 0;
        menu.setFocus(true);
    }
    if (isShown()) qvtk::screenChanged();
}

void QvtkPage::clear() {
    for (QvtkSubmenu* m : menus_) {
        m->setFocus(false);
        m->attach(nullptr);
    }
    menus_.clear();
    focus_ = 0;
    if (isShown()) qvtk::screenChanged();
}

void QvtkPage::set(QvtkOwnerDraw& draw) {
    draw_ = &draw;
    if (isShown()) qvtk::screenChanged();
}

void QvtkPage::set(QvtkDialog& dialog) {
    // Setting the same dialog again must not raise its count of pages a second time.
    if (dialog_ == &dialog) return;
    dialog_ = &dialog;
    dialog.bind();
    if (isShown()) qvtk::screenChanged();
}

void QvtkPage::setName(const char* title) {
    title_ = title ? title : "";
    if (isShown()) qvtk::screenChanged();
}

// focus_ is a valid index whenever menus_ is not empty: add() only appends, clear() sets it to 0
// and moveFocus() wraps it.
QvtkSubmenu* QvtkPage::focused() const { return menus_.empty() ? nullptr : menus_[focus_]; }

QvtkDialog* QvtkPage::visibleDialog() const {
    // The page's own dialog goes before an unbound one, even if the unbound one was shown later.
    if (dialog_ && dialog_->isShown()) return dialog_;
    return QvtkDialog::shownUnbound();
}

void QvtkPage::open() {
    QvtkPage* before = shownPage();
    // Opening the page that is already shown keeps its pending changes.
    if (before && before != this) before->abandonChanges();
    shownPage() = this;
    qvtk::screenChanged();
}

void QvtkPage::hide() {
    // A close event that arrives after another page has opened must not hide that other page.
    if (shownPage() != this) return;
    abandonChanges();
    shownPage() = nullptr;
    qvtk::screenChanged();
}

void QvtkPage::abandonChanges() {
    for (QvtkSubmenu* m : menus_) m->abandon();
}

void QvtkPage::moveFocus(int steps) {
    if (menus_.size() < 2) return;
    const auto n = static_cast<long>(menus_.size());
    menus_[focus_]->setFocus(false);
    // Wraps both ways: with 3 menus and focus 0, a step of -1 gives (-1 % 3 + 3) % 3 = 2. The
    // signed type matters, as an unsigned sum would not go below zero.
    focus_ = static_cast<size_t>(((static_cast<long>(focus_) + steps) % n + n) % n);
    menus_[focus_]->setFocus(true);
}

bool QvtkPage::answerDialog(const QvifEvent& event) {
    QvtkDialog* d = visibleDialog();
    if (!d) return false;
    if (event.kind == QvifEvent::kFunctionKey && event.source() == kOkKey) d->answer(QvtkDialog::kOk);
    if (event.kind == QvifEvent::kFunctionKey && event.source() == kCancelKey) d->answer(QvtkDialog::kCancel);
    // A visible dialog uses up the event even if it takes no answer, so nothing reaches the
    // submenus behind it.
    return true;
}

void QvtkPage::dispatchEvent(const QvifEvent& event) {
    // Opening comes before the isShown() test, because the page is not yet shown when this event
    // arrives.
    if (event.kind == QvifEvent::kPageOpened) return open();
    if (event.kind == QvifEvent::kPageClosed) return hide();
    if (!isShown()) return;
    if (isJoystick(event) || answerDialog(event)) return qvtk::screenChanged();
    QvtkSubmenu* menu = focused();
    const int source = event.source();
    // F1 and F2 move the focus and never reach a submenu; the other keys up to F5 go to the
    // focused one.
    if (event.kind == QvifEvent::kFunctionKey && source == kPreviousMenuKey) {
        moveFocus(-1);
    } else if (event.kind == QvifEvent::kFunctionKey && source == kNextMenuKey) {
        moveFocus(+1);
    } else if (menu && event.kind == QvifEvent::kFunctionKey && source <= QvifEvent::kSourceF5) {
        menu->dispatchEvent(event);
    } else if (menu && event.kind == QvifEvent::kEncoder && source < kEncoders) {
        menu->dispatchEvent(event);
    }
    qvtk::screenChanged();
}

void QvtkPage::dispatchKeyEvent(const QvifKeyEvent& event) {
    // Key events are counted and kept even while the page is hidden; only the redraw depends on
    // its being shown.
    ++keyEvents_;
    lastKey_ = event;
    if (isShown()) qvtk::screenChanged();
}
