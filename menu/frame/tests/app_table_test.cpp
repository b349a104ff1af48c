// The app table of the whole program: every linked app registers during
// static initialisation, in the order of the switcher's app table.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "AppRegister.h"

namespace {

// The demangler allocates its result with malloc, hence std::free as the deleter. On failure the
// status is not 0 and the mangled name is returned instead.
std::string className(const AppRegister& app) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(app).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 ? name.get() : typeid(app).name();
}

// Empty items are dropped, so "DSK,,SYS," gives DSK and SYS, and an empty list gives no names.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// The app order of the build (QV_MENU_APP_ORDER), every app of the table.
const std::vector<std::string> kAppTable = split(QV_APP_TABLE);

TEST(AppTable, LinkedAppsRegisterInTableOrder) {
    const std::vector<std::string> linked = split(QV_LINKED_APPS);
    std::vector<std::string> registered;
    for (int i = 0; i < AppRegister::count; ++i) registered.push_back(className(*AppRegister::apps[i]));
    EXPECT_EQ(registered, linked);

    // The apps present keep the table's relative order.
    size_t next = 0;
    // The position only moves forward. DSK then SYS stops at 3 and 13; KEY after SYS would run to
    // 17, the end, and fail.
    for (const std::string& app : registered) {
        while (next < kAppTable.size() && kAppTable[next] != app) ++next;
        EXPECT_LT(next, kAppTable.size()) << app << " is out of order or not in the table";
    }
    // A program with fewer apps is held only to the relative order; with all 17 linked the two
    // lists must be equal.
    if (linked.size() == kAppTable.size()) {
        EXPECT_EQ(registered, kAppTable);
    }
}

TEST(AppTable, NothingIsInitialisedBeforeMain) {
    // Registration only enters an app in the table. Its period and handlers are set later, from
    // init, which no case here runs.
    for (int i = 0; i < AppRegister::count; ++i) {
        EXPECT_EQ(AppRegister::apps[i]->timerPeriod, 0);
        EXPECT_EQ(AppRegister::apps[i]->handler<QvifEvent>(), nullptr);
    }
}

}  // namespace
