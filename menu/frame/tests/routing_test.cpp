/*
 * Checks how an event that carries a global page id finds the app owning that page. The fixture
 * gives each of three probe apps one id and installs handlers that append what they receive to a
 * log. A test then routes one event or more and reads from the log who was called, with which
 * local id and on which object.
 */
#include <gtest/gtest.h>

#include "FrameTestApps.h"
#include "qvif_events.h"

namespace {

struct Seen {
    int app = -1;
    int current = -1;
    int pageId = -1;
    // Kept for comparison only; the event it points to may be gone once the handler has returned.
    const void* address = nullptr;
};
// The log lives as long as the process, so SetUp clears it before each test.
std::vector<Seen>& seen() {
    static std::vector<Seen> log;
    return log;
}

// The tag gives each app a function of its own, which shows whose handler ran independently of
// AppRegister::current.
template <int Tag>
void onEvent(const QvifEvent& e) { seen().push_back({Tag, AppRegister::current, e.pageId, &e}); }
template <int Tag>
void onKeyEvent(const QvifKeyEvent& e) { seen().push_back({Tag, AppRegister::current, e.pageId, &e}); }

// As a base class, FreshFrame is constructed before the probe apps and destroyed after them.
class Routing : public testing::Test, FreshFrame {
protected:
    void SetUp() override {
        seen().clear();
        a.handler<QvifEvent>() = onEvent<0>;
        a.handler<QvifKeyEvent>() = onKeyEvent<0>;
        b.handler<QvifEvent>() = onEvent<1>;  // no key-event handler
        c.handler<QvifEvent>() = onEvent<2>;
        c.handler<QvifKeyEvent>() = onKeyEvent<2>;
        idA = toGlobalId(0, 3);
        idB = toGlobalId(1, 0);
        idC = toGlobalId(2, 1);
        // None of the three apps has index 7, so a 7 afterwards shows that routing left the value
        // alone.
        AppRegister::current = 7;
    }
    ProbeApp a{0}, b{1}, c{2};
    int idA = 0, idB = 0, idC = 0;
};

TEST_F(Routing, PageEventReachesOnlyItsOwnerWithTheLocalIdInACopy) {
    QvifEvent event;
    event.kind = QvifEvent::kFunctionKey;
    event.pageId = static_cast<uint8_t>(idC);

    routeEvent(event);

    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].app, 2);
    EXPECT_EQ(seen()[0].current, 2);
    // idC was made from local id 1. The handler sees 1 in its copy while the caller's event still
    // holds idC.
    EXPECT_EQ(seen()[0].pageId, 1);
    EXPECT_NE(seen()[0].address, &event);
    EXPECT_EQ(event.pageId, idC);
}

TEST_F(Routing, NeverAllocatedIdIsDropped) {
    QvifEvent event;
    event.pageId = 255;
    routeEvent(event);
    QvifKeyEvent key;
    key.pageId = 255;
    routeKeyEvent(key);

    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(AppRegister::current, 7);
}

TEST_F(Routing, KeyEventReachesTheOwnerOnly) {
    QvifKeyEvent key;
    key.kind = QvifKeyEvent::kPressed;
    key.key = 205;
    key.pageId = static_cast<uint8_t>(idA);

    routeKeyEvent(key);

    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].app, 0);
    EXPECT_EQ(seen()[0].pageId, 3);
}

TEST_F(Routing, KeyEventForAnAppWithoutKeyHandlerIsDroppedUnchanged) {
    QvifKeyEvent key;
    key.pageId = static_cast<uint8_t>(idB);

    routeKeyEvent(key);

    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(key.pageId, idB);
}

TEST_F(Routing, EntryOfAnAppBeyondTheTableIsDropped) {
    // Written straight into the table, because the entry has to name an app index with no app
    // behind it.
    globalIdTable()[200] = {20, 0};  // no app 20 registered
    QvifEvent event;
    event.pageId = 200;
    routeEvent(event);
    EXPECT_TRUE(seen().empty());
}

}  // namespace
