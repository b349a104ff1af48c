// What every menu app needs between its widgets and its records: reading a
// widget, enabling a whole menu, sending one field under its mask bit, and
// filling widgets either while the pages are built or from a report.
//
// Apps use these inside their unnamed namespace (`using namespace apphelp;`).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "AppConnection.h"
#include "QvifConnection.h"
#include "QvtkListBoxEx.h"
#include "QvtkSubmenu.h"
#include "QvtkWidget.h"

namespace apphelp {

constexpr uint32_t bit(int k) { return 1u << k; }

// A list's items end at the first empty string; this list has none.
inline constexpr const char* kNoItems[] = {""};

// The value of a number field as the records carry it.
inline int16_t valueOf(const QvtkWidget& w) { return static_cast<int16_t>(w.intValue()); }
// The state of a check box or the index of a plain list.
inline uint8_t stateOf(const QvtkWidget& w) { return static_cast<uint8_t>(w.intValue()); }
// The record value of the chosen item of a list with a value table.
inline uint8_t chosen(const QvtkListBoxEx& list) { return static_cast<uint8_t>(list.selectedValue()); }

// A sum that stops at the ends of the field it goes to (int16 unless said)
// instead of wrapping to the other side (a joystick pushing a position
// past the edge).
template <class Field = int16_t>
Field saturated(int v) {
    static_assert(sizeof(Field) < sizeof(int), "the sum must fit an int");
    return static_cast<Field>(
        std::clamp(v, int{std::numeric_limits<Field>::min()}, int{std::numeric_limits<Field>::max()}));
}

inline void setAllEnabled(QvtkSubmenu& menu, bool enabled) {
    for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
        if (QvtkWidget* w = menu.get(pos)) w->setEnabled(enabled);
}

// Leaves when the callback returns to the connection loop (or at a flush).
template <class Record>
void send(const Record& record) {
    AppConnection::instance().request(record);
}

inline void flush() { AppConnection::instance().flush(); }

// A fresh request with one field under its bit of one mask word; all else
// zero, so the engine takes that field alone.
template <class Record, class T>
void sendField(uint32_t Record::* mask, int fieldBit, T Record::* field, std::type_identity_t<T> value) {
    Record r;
    r.*mask = bit(fieldBit);
    r.*field = value;
    send(r);
}

// Records an app only shows in its pages' status area: each kind's reports
// go straight to the status drawing.
template <auto& statusDraw, class Record>
void updateStatus(const Record& record) {
    statusDraw.update(record);
}
template <auto& statusDraw, class... Records>
void showInStatus() {
    (AppConnection::setCallback<Records>(&updateStatus<statusDraw, Records>), ...);
}

// A wait for the engine counted in timer calls: started with its length,
// stopped when the answer comes, and expired on the one call that takes it
// to zero.
class Countdown {
public:
    void start(int calls) { left_ = calls; }
    void stop() { left_ = 0; }
    bool running() const { return left_ != 0; }
    bool expired() { return left_ != 0 && --left_ == 0; }

private:
    int left_ = 0;
};

// Empty masks: the engine reports the whole record again.
template <class Record>
void askAgain() {
    send(Record{});
}

// Widget values are set once as initial values while the pages are built,
// and from then on from the engine's reports.
enum class Fill { Initial, Report };

inline void put(QvtkWidget& w, int value, Fill fill) {
    if (fill == Fill::Initial)
        w.setInitialValue(value);
    else
        w.setValue(value);
}

// By the value its item stands for; a value that no item stands for shows
// the first item.
inline void put(QvtkListBoxEx& list, int value, Fill fill) {
    list.selectValue(value);
    if (fill == Fill::Initial) list.setInitialValue(list.intValue());
}

}  // namespace apphelp
