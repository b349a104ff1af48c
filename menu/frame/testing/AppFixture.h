// A menu app test's common ground: the linked apps started on the
// in-process engine, pages opened as the operator opens them, the requests
// an action sent, and the operator's view of a page.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "MenuAppTest.h"
#include "QvtkListBoxEx.h"
#include "QvtkMenus.h"
#include "QvtkOwnerDraw.h"
#include "toolkit_probe.h"

namespace menuapp_test {

namespace probe = qvtk::probe;

template <class Record>
std::vector<uint8_t> bytesOf(const Record& record) {
    std::vector<uint8_t> out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    return out;
}

// What a widget shows and whether the operator can reach it.
struct WidgetState {
    std::string shown;
    bool enabled;
    bool operator==(const WidgetState&) const = default;
};
inline std::vector<WidgetState> snapshot(const QvtkPage& page) {
    std::vector<WidgetState> out;
    for (const QvtkSubmenu* m : page.submenus())
        for (int pos = 0; pos < QvtkSubmenu::kPositions; ++pos)
            if (m->get(pos)) out.push_back({*probe::text(*m, pos), probe::enabled(*m, pos)});
    return out;
}

inline std::vector<std::string> itemsOf(const QvtkSubmenu& menu, int pos) {
    const auto* list = dynamic_cast<const QvtkListBox*>(menu.get(pos));
    return list ? probe::items(*list) : std::vector<std::string>{};
}

// Names the cases of a table by their name member.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

// One row of a request table: an operator action on a menu position and
// the one request it sends (or none).
enum class Action { Turn, Press, Call, SetAndCall };

struct RequestCase {
    const char* name;
    int menu;
    int pos;
    Action action;
    int amount;  // encoder steps, or the value set before the call
    std::vector<uint8_t> (*expected)();  // empty: nothing is sent
    uint16_t kind;
};

inline void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

inline void act(QvtkPage& page, const RequestCase& c) {
    QvtkSubmenu& menu = *page.submenus().at(size_t(c.menu));
    switch (c.action) {
        case Action::Turn: ASSERT_TRUE(probe::change(page, menu, c.pos, c.amount)); break;
        case Action::Press: ASSERT_TRUE(probe::press(page, menu, c.pos)); break;
        case Action::SetAndCall:
            menu.get(c.pos)->setValue(c.amount);
            menu.valueChanged(c.pos);
            break;
        case Action::Call: menu.valueChanged(c.pos); break;
    }
}

inline void expectSent(const std::vector<qv::SentRecord>& sent, const RequestCase& c) {
    const std::vector<uint8_t> want = c.expected ? c.expected() : std::vector<uint8_t>{};
    if (want.empty()) {
        EXPECT_TRUE(sent.empty()) << sent.size() << " requests";
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, c.kind);
    EXPECT_EQ(sent[0].bytes, want);
}

// A number field as its menu builds it: the range, the decimals, and the
// stored field the engine holds its value in (nullptr: the field sends no
// value of its own).
struct NumberFieldRange {
    const char* name;
    int menu;
    int pos;
    int min, max, decimals;
    const char* maxShown;     // the text the operator sees at the maximum
    const char* engineField;  // as the console's expect-field names it
};

inline void PrintTo(const NumberFieldRange& c, std::ostream* os) { *os << c.name; }

// One number field as its menu's table gives it: where it is, its caption
// (null: the toolkit's own) and what its widget is built with (decimals
// kToolkitsDecimals: the toolkit's choice, as in its position menus).
inline constexpr int kToolkitsDecimals = -1;
struct NumberFieldCase {
    int menu, pos;
    const char* caption;
    int min, max, decimals;
    int step = 1;
    bool cyclic = false;
};

inline void PrintTo(const NumberFieldCase& c, std::ostream* os) {
    *os << "menu " << c.menu << " position " << c.pos << (c.caption ? " " : "") << (c.caption ? c.caption : "");
}

// Names number field cases by place and caption.
struct NumberFieldName {
    std::string operator()(const testing::TestParamInfo<NumberFieldCase>& c) const {
        std::string name = "Menu" + std::to_string(c.param.menu) + "Position" + std::to_string(c.param.pos);
        for (const char* p = c.param.caption ? c.param.caption : ""; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    }
};

// Whether the app at that table index installed a handler of the kind.
template <class Kind>
bool handledBy(int app) {
    return AppRegister::apps[app]->handler<Kind>() != nullptr;
}

// How many records of the kind the status drawing has been given.
inline unsigned long statusUpdates(const QvtkDefaultOwnerDraw& status, uint16_t kind) {
    const auto it = status.records().find(kind);
    return it == status.records().end() ? 0ul : it->second.updates;
}

// Each record, delivered once, reaches the status drawing once.
template <class... Records>
void expectForwarded(qv::Harness& harness, const QvtkDefaultOwnerDraw& status, const Records&... records) {
    auto once = [&](const auto& record) {
        const uint16_t kind = std::remove_cvref_t<decltype(record)>::wireKind;
        const unsigned long before = statusUpdates(status, kind);
        harness.deliver(record);
        EXPECT_EQ(statusUpdates(status, kind), before + 1) << "kind " << kind;
    };
    (once(records), ...);
}

class AppFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startApps(harness)); }

    // Opens the page of the menu id through the engine, as the operator does.
    QvtkPage& open(int menuId) {
        EXPECT_TRUE(harness.openMenu(menuId));
        QvtkPage* page = QvtkPage::shown();
        if (!page) throw std::runtime_error("no page shown");
        return *page;
    }

    // The requests that an action sent, once the callback it ran in has
    // returned to the loop.
    std::vector<qv::SentRecord> sentBy(const std::function<void()>& action) {
        harness.clearRequests();
        action();
        QvifConnection::instance().flush();
        harness.settle();
        return harness.requests();
    }
    // Delivers each record and checks that the page's status drawing heard
    // of it once.
    template <class... Records>
    void expectStatusHearsOf(const QvtkPage& page, const Records&... records) {
        const auto* status = dynamic_cast<const QvtkDefaultOwnerDraw*>(page.ownerDraw());
        ASSERT_NE(status, nullptr);
        auto updates = [&](uint16_t kind) {
            const auto it = status->records().find(kind);
            return it == status->records().end() ? 0ul : it->second.updates;
        };
        auto deliveredOnce = [&](const auto& record) {
            const uint16_t kind = std::remove_cvref_t<decltype(record)>::wireKind;
            const unsigned long before = updates(kind);
            harness.deliver(record);
            EXPECT_EQ(updates(kind), before + 1) << "kind " << kind;
        };
        (deliveredOnce(records), ...);
    }
    // The field as built, then the operator's encoder at both ends: from one
    // step inside a bound, two steps outward stop at the bound (one step
    // reaches it on a cyclic field), which the engine stores and reports
    // back; one step more sends nothing (a cyclic field wraps to the other
    // bound); one step inward moves by the step.
    // The case's records must leave the field enabled.
    void expectNumberField(QvtkPage& page, const NumberFieldCase& c) {
        SCOPED_TRACE(testing::PrintToString(c));
        QvtkSubmenu& menu = *page.submenus().at(size_t(c.menu));
        auto* field = dynamic_cast<QvtkNumberField*>(menu.get(c.pos));
        ASSERT_NE(field, nullptr);
        if (c.caption) {
            EXPECT_STREQ(field->name(), c.caption);
        }
        EXPECT_EQ(field->minimum(), c.min);
        EXPECT_EQ(field->maximum(), c.max);
        if (c.decimals != kToolkitsDecimals) {
            EXPECT_EQ(field->decimals(), c.decimals);
        }
        EXPECT_EQ(field->step(), c.step);
        EXPECT_EQ(field->cyclic(), c.cyclic);
        ASSERT_TRUE(probe::enabled(menu, c.pos));
        for (const int outward : {1, -1}) {
            const int bound = outward > 0 ? c.max : c.min;
            const int other = outward > 0 ? c.min : c.max;
            auto turn = [&](int steps) {
                return sentBy([&] { ASSERT_TRUE(probe::change(page, menu, c.pos, steps)); });
            };
            field->setValue(bound - outward * c.step);
            EXPECT_EQ(turn(c.cyclic ? outward : 2 * outward).size(), 1u) << "to " << bound;
            EXPECT_EQ(probe::value(menu, c.pos), bound);
            const size_t past = turn(outward).size();
            EXPECT_EQ(probe::value(menu, c.pos), c.cyclic ? other : bound) << "past " << bound;
            EXPECT_EQ(past, c.cyclic ? 1u : 0u) << "past " << bound;
            field->setValue(bound);
            EXPECT_EQ(turn(-outward).size(), 1u);
            EXPECT_EQ(probe::value(menu, c.pos), bound - outward * c.step) << "in from " << bound;
        }
    }
    // The field's range on the widget and through the operator's encoder:
    // turned past either end it stops there, one step back moves it by one,
    // and the engine holds the value it stopped at.
    void expectNumberRange(QvtkPage& page, QvtkSubmenu& menu, const NumberFieldRange& c) {
        expectNumberRange(menu, c, [&](int steps) { ASSERT_TRUE(probe::change(page, menu, c.pos, steps)); });
    }
    // The same for a menu that no page shows: `turn` delivers the steps.
    void expectNumberRange(QvtkSubmenu& menu, const NumberFieldRange& c, const std::function<void(int)>& turn) {
        const auto* field = dynamic_cast<const QvtkNumberField*>(menu.get(c.pos));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->minimum(), c.min);
        EXPECT_EQ(field->maximum(), c.max);
        EXPECT_EQ(field->decimals(), c.decimals);
        const int past = c.max - c.min + 10;
        const struct {
            int steps;
            int value;
        } turns[] = {{-past, c.min}, {1, c.min + 1}, {past, c.max}, {-1, c.max - 1}, {1, c.max}};
        for (const auto& t : turns) {
            SCOPED_TRACE(testing::Message() << "turned " << t.steps);
            // An encoder event carries at most a 16-bit count of steps.
            for (int left = t.steps; left != 0;) {
                const int steps = std::clamp(left, -30000, 30000);
                sentBy([&] { turn(steps); });
                left -= steps;
            }
            EXPECT_EQ(probe::value(menu, c.pos), t.value);
            if (c.engineField) {
                EXPECT_TRUE(harness.console("expect-field " + std::string(c.engineField) + " " + std::to_string(t.value)))
                    << harness.consoleOutput();
            }
        }
        EXPECT_EQ(probe::text(menu, c.pos), std::string(c.maxShown));
    }
    // The engine sets a stored field itself and reports it.
    void engineSets(const std::string& field, const std::string& values) {
        ASSERT_TRUE(harness.console("set " + field + " " + values)) << harness.consoleOutput();
    }

    qv::Harness harness;
};

// The apps after their init with nothing reported yet: the engine's
// answers wait until a delivery, tick or settle() lets them through.
class BeforeAnyReport : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(initAppsOn(harness));
        QvifConnection::instance().flush();
        fromInit = harness.requests();
        harness.clearRequests();
    }
    // A page event as run() delivers it, the engine's answers held back.
    void deliverAlone(const QvifEvent& e) { ASSERT_TRUE(harness.deliverOnly(e)); }
    QvtkPage& openLocal(uint8_t id) {
        QvifEvent e;
        e.kind = QvifEvent::kPageOpened;
        e.pageId = id;
        deliverAlone(e);
        QvtkPage* page = QvtkPage::shown();
        if (!page) throw std::runtime_error("no page shown");
        return *page;
    }

    qv::Harness harness;
    std::vector<qv::SentRecord> fromInit;  // what init sent, before the fixture cleared it
};

}  // namespace menuapp_test
