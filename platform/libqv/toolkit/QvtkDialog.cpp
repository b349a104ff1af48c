/*
 * Keeps a list of all living dialogs and gives each show() a higher serial, so that shownUnbound()
 * can pick the newest one that no page holds.
 */
#include "QvtkDialog.h"

#include <algorithm>
#include <vector>

#include "QvtkScreen.h"

namespace {

// Built inside the first dialog's constructor, so it exists for static dialogs in any source and
// is destroyed after them.
std::vector<QvtkDialog*>& allDialogs() {
    static std::vector<QvtkDialog*> dialogs;
    return dialogs;
}

unsigned long nextSerial() {
    static unsigned long serial = 0;
    return ++serial;
}

}  // namespace

QvtkDialog::QvtkDialog(const char* name, int) : name_(name ? name : "") { allDialogs().push_back(this); }

QvtkDialog::~QvtkDialog() { std::erase(allDialogs(), this); }

void QvtkDialog::show(const char* text, int style) {
    text_ = text ? text : "";
    style_ = style;
    shown_ = true;
    serial_ = nextSerial();
    qvtk::screenChanged();
}

void QvtkDialog::close() {
    if (!shown_) return;
    shown_ = false;
    qvtk::screenChanged();
}

bool QvtkDialog::takesAnswer() const { return style_ == kNotice || style_ == kQuestion || style_ == kError; }

void QvtkDialog::answer(int answer) {
    if (!shown_ || !takesAnswer()) return;
    // Closing first lets the callback show this dialog again without having it closed afterwards.
    close();
    if (callback_) callback_(answer);
}

QvtkDialog* QvtkDialog::shownUnbound() {
    QvtkDialog* latest = nullptr;
    for (QvtkDialog* d : allDialogs())
        if (d->shown_ && !d->isBound() && (!latest || d->serial_ > latest->serial_)) latest = d;
    return latest;
}
