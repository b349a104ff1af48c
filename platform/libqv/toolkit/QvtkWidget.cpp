/*
 * Keeps the widgets' values and separates program changes from operator changes. Program setters
 * store the value and ask for a redraw, without a report. Encoder turns, key presses and keyboard
 * replies store the value first and then call operatorChanged, so the submenu's handler already
 * reads the new one. A list with confirmation delays that report until it is answered, and a
 * string field waits for the keyboard's reply. Redraws are requested only while the owning submenu
 * is on screen.
 */
#include "QvtkWidget.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "QvtkLink.h"
#include "QvtkPaint.h"
#include "QvtkScreen.h"
#include "QvtkSubmenu.h"

namespace {

constexpr int kMaxDecimals = 6;
constexpr int kCoarseEncoder = 2;
constexpr int kCoarseFactor = 10;
// Dotted IPv4 addresses are 7 ("0.0.0.0") to 15 characters long.
constexpr int kAddressMinLength = 7;
constexpr int kAddressMaxLength = 15;

std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

// Cuts by bytes; a negative maxLength means no limit.
std::string bounded(const char* text, int maxLength) {
    std::string s = copied(text);
    if (maxLength >= 0 && s.size() > size_t(maxLength)) s.resize(size_t(maxLength));
    return s;
}

// Takes 64 bits so that a sum beyond the int range is limited rather than overflowing.
int clampInt(int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

// ---- QvtkWidget ----

QvtkWidget::QvtkWidget(const char* caption) : caption_(copied(caption)) {}

QvtkWidget::~QvtkWidget() = default;

void QvtkWidget::setValue(const char*) {}
void QvtkWidget::setInitialValue(const char*) {}
const char* QvtkWidget::stringValue() const { return ""; }
void QvtkWidget::dispatchEvent(const QvifEncoderEvent&) {}
void QvtkWidget::dispatchEvent(const QvifImeEvent&) {}
void QvtkWidget::paint() { paintCell(shownValue()); }
std::string QvtkWidget::shownValue() const { return std::to_string(value_); }
void QvtkWidget::answerConfirmation(bool) {}

// Stores the value as given, with no range check. valueSet comes next so that a list forgets its
// pending change and cannot later put the older value back over this one.
void QvtkWidget::setValue(int value) {
    value_ = value;
    valueSet();
    changed();
}

void QvtkWidget::setInitialValue(int value) {
    initial_ = value;
    setValue(value);
}

void QvtkWidget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Lets a list return to its confirmed value before it is disabled.
    if (!enabled) abandon();
    enabled_ = enabled;
    changed();
}

void QvtkWidget::setName(const char* caption) {
    caption_ = copied(caption);
    changed();
}

void QvtkWidget::setSize(int positions) {
    span_ = std::clamp(positions, 1, 4);
    changed();
}

void QvtkWidget::changed() const {
    if (owner_ && owner_->isOnScreen()) qvtk::screenChanged();
}

void QvtkWidget::attach(QvtkSubmenu* owner, int position) {
    owner_ = owner;
    position_ = position;
}

void QvtkWidget::detach(const QvtkSubmenu* owner) {
    // A widget since attached to another submenu keeps that owner when the former one lets go.
    if (owner_ != owner) return;
    owner_ = nullptr;
    position_ = -1;
}

void QvtkWidget::operatorChanged() {
    if (!enabled_) return;
    if (owner_) owner_->widgetChanged(position_);
    // Runs after the handler, so the redraw request also covers what the handler changed.
    changed();
}

void QvtkWidget::paintCell(const std::string& value) const {
    constexpr double kWidth = 200, kHeight = 180, kText = 20;
    QvtkPaint& p = QvtkPaint::instance();
    // The highlight needs the submenu's focus as well as the selection, so an unfocused submenu
    // shows none.
    const bool selected = owner_ && owner_->isFocused() && owner_->selectedPosition() == position_;
    // A cell is 200 wide per position: a widget of size 2 gets 400, with its texts centred at 200.
    const double w = kWidth * span_;
    p.fontAligned(1);
    if (selected)
        p.color(0.97, 0.8, 0);
    else
        p.color(0.2, 0.2, 0.2);
    p.drawRectangle(4, 4, w - 8, kHeight - 8);
    const double grey = enabled_ ? (selected ? 0.2 : 0.8) : 0.3;
    p.color(grey, grey, grey);
    p.drawString(w / 2, kHeight - 50, w - 10, kText, caption_.c_str());
    p.drawString(w / 2, kHeight - 110, w - 10, kText, value.c_str());
}

// ---- QvtkListBox ----

QvtkListBox::QvtkListBox(const char* caption, const char* const* items) : QvtkWidget(caption) {
    setItems(items);
}

// A null array counts as an empty list. The current value is kept even if the new list is shorter;
// item then returns null and the cell shows no text. A pending change is dropped without restoring
// the old index, which belonged to the old items.
void QvtkListBox::setItems(const char* const* items) {
    items_ = items;
    count_ = 0;
    while (items_ && items_[count_] && items_[count_][0] != '\0') ++count_;
    pending_ = false;
    changed();
}

const char* QvtkListBox::item(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return items_[index];
}

void QvtkListBox::dispatchEvent(const QvifEncoderEvent& event) {
    if (!isEnabled() || count_ == 0 || event.steps == 0) return;
    const int from = std::clamp(intValue(), 0, count_ - 1);
    const int next = clampInt(int64_t(from) + event.steps, 0, count_ - 1);
    // Compares with the stored value, not the clamped one: with 4 items and a stored 9, a step up
    // gives 3, which counts as a change.
    if (next == intValue()) return;
    if (!confirm_) {
        setValueQuietly(next);
        operatorChanged();
        return;
    }
    // Remembered on the first step only, so further turns keep the value to return to. From 1, a
    // step up leaves 2 pending; a step back to 1 ends the wait with no report.
    if (!pending_) confirmed_ = intValue();
    setValueQuietly(next);
    pending_ = next != confirmed_;
    changed();
}

void QvtkListBox::answerConfirmation(bool ok) {
    if (!pending_) return;
    // Cleared before the report, so a handler that causes abandon does not undo the value just
    // accepted.
    pending_ = false;
    if (ok)
        operatorChanged();
    else
        setValueQuietly(confirmed_);
    changed();
    if (owner()) owner()->widgetBoxClosed(position());
}

// Unlike a refusal through answerConfirmation, this tells the submenu nothing.
void QvtkListBox::abandon() {
    if (!pending_) return;
    pending_ = false;
    setValueQuietly(confirmed_);
    changed();
}

std::string QvtkListBox::shownValue() const {
    const char* s = item(intValue());
    return s ? s : "";
}

void QvtkListBox::paint() {
    paintCell(pending_ ? shownValue() + " ?" : shownValue());
}

// ---- QvtkNumberField ----

QvtkNumberField::QvtkNumberField(const char* caption, int min, int max, int decimals, int step)
    : QvtkWidget(caption), min_(0), max_(0), decimals_(0), step_(step > 0 ? step : 1) {
    setRange(min, max, decimals);
}

// Takes the limits in either order. The current value is not moved into the new range here; the
// next encoder step does that. Decimals affect only how the value is shown.
void QvtkNumberField::setRange(int min, int max, int decimals) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    decimals_ = std::clamp(decimals, 0, kMaxDecimals);
    changed();
}

void QvtkNumberField::dispatchEvent(const QvifEncoderEvent& event) {
    if (!isEnabled() || event.steps == 0) return;
    const int64_t factor = event.encoder == kCoarseEncoder ? kCoarseFactor : 1;
    const int64_t delta = int64_t(event.steps) * step_ * factor;
    int next;
    if (cyclic_) {
        const int64_t span = int64_t(max_) - min_ + 1;
        const int64_t from = std::clamp<int64_t>(intValue(), min_, max_) - min_;
        // The second remainder brings negative results back into range. For 0 to 359, 350 plus 20
        // gives 10, and 5 minus 10 gives -5, then 355.
        next = int(min_ + (((from + delta) % span) + span) % span);
    } else {
        next = clampInt(int64_t(intValue()) + delta, min_, max_);
    }
    // Turning on against a limit changes nothing and is not reported.
    if (next == intValue()) return;
    setValueQuietly(next);
    operatorChanged();
}

// The value is an integer with an implied decimal point: 1234 with 2 decimals shows as 12.34. The
// sign is written separately because -5 has a whole part of 0, which would lose it; the padded
// remainder then gives -0.05.
std::string QvtkNumberField::shownValue() const {
    if (decimals_ == 0) return std::to_string(intValue());
    int64_t scale = 1;
    for (int i = 0; i < decimals_; ++i) scale *= 10;
    const int64_t v = intValue();
    const int64_t a = v < 0 ? -v : v;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%0*lld", v < 0 ? "-" : "", static_cast<long long>(a / scale),
                  decimals_, static_cast<long long>(a % scale));
    return buf;
}

// ---- QvtkCheckBox, QvtkPushButton, QvtkLabel, QvtkBlankBox ----

QvtkCheckBox::QvtkCheckBox(const char* caption) : QvtkWidget(caption) {}

void QvtkCheckBox::dispatchEvent(const QvifEncoderEvent& event) {
    if (!isEnabled() || event.steps == 0) return;
    // The direction sets the state, so turning further the same way does nothing, whereas press
    // toggles.
    const int next = event.steps > 0 ? 1 : 0;
    if (next == intValue()) return;
    setValueQuietly(next);
    operatorChanged();
}

void QvtkCheckBox::press() {
    if (!isEnabled()) return;
    setValueQuietly(intValue() ? 0 : 1);
    operatorChanged();
}

std::string QvtkCheckBox::shownValue() const { return intValue() ? "On" : "Off"; }

QvtkPushButton::QvtkPushButton(const char* caption) : QvtkWidget(caption) {}

// A button has no value to change, so the report is its whole effect; operatorChanged ignores it
// while disabled.
void QvtkPushButton::press() { operatorChanged(); }

QvtkLabel::QvtkLabel(const char* caption, const char* text) : QvtkWidget(caption), text_(copied(text)) {}

void QvtkLabel::setValue(const char* text) {
    text_ = copied(text);
    changed();
}

void QvtkLabel::setInitialValue(const char* text) { setValue(text); }

QvtkBlankBox::QvtkBlankBox(const char* caption) : QvtkWidget(caption) {}

// ---- QvtkStringField ----

QvtkStringField::QvtkStringField(const char* caption, int minLength, int maxLength)
    : QvtkWidget(caption),
      minLength_(std::clamp(minLength, 0, int(QvifImeEvent::kTextSize) - 1)),
      maxLength_(std::clamp(maxLength, minLength_, int(QvifImeEvent::kTextSize) - 1)) {}

void QvtkStringField::setValue(const char* text) {
    // Only the maximum length is enforced; a text shorter than the minimum is stored as it is.
    text_ = bounded(text, maxLength_);
    changed();
}

void QvtkStringField::setInitialValue(const char* text) { setValue(text); }

int QvtkStringField::inputMode() const {
    // Both lengths must match: a field of 0 to 15 characters gets the text mode.
    return minLength_ == kAddressMinLength && maxLength_ == kAddressMaxLength ? kModeAddress : kModeText;
}

void QvtkStringField::press() {
    if (!isEnabled()) return;
    // Set before the keyboard is asked, so a reply arriving during that call is not ignored. The
    // reply function holds this field's pointer, so the field must still exist when it runs.
    editing_ = true;
    qvtk::link::beginTextEntry(inputMode(), text_, maxLength_,
                               [this](const QvifImeEvent& reply) { dispatchEvent(reply); });
}

void QvtkStringField::dispatchEvent(const QvifImeEvent& event) {
    // One reply ends the edit; a further one without a new press is ignored.
    if (!editing_) return;
    editing_ = false;
    // strnlen stops at the buffer's end, so a text filling it without a closing zero is read
    // correctly.
    std::string text(event.text, strnlen(event.text, sizeof event.text));
    if (text.size() > size_t(maxLength_)) text.resize(size_t(maxLength_));
    // A text below the minimum length still reaches valueChanged: the
    // program refuses it with its own message.
    const bool accepted = isEnabled() && text != text_;
    // An unchanged text, or a field disabled during the edit, gives no report, yet the submenu
    // still hears below that the box closed.
    if (accepted) {
        text_ = std::move(text);
        operatorChanged();
    }
    changed();
    if (owner()) owner()->widgetBoxClosed(position());
}
