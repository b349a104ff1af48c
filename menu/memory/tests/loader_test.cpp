// The SD file loader on its own: the request ring, the hand-over to the
// thread and the timer's queue step, on a card folder made by the test.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CardFolder.h"
#include "LoadSdFileThread.h"
#include "QvtkServices.h"

namespace {

using vmem_test::CardFolder;

constexpr int kStill = 0;
constexpr int kByName = 2;

ListRequest listRequest(QvtkSdFileList* list, int page, int type, int sort, uint8_t thumbnails) {
    return {kNewListRequest, list, page, type, sort, thumbnails};
}
ListRequest clearRequest(QvtkSdFileList* list) { return {kClearRequest, list, 0, -1, -1, 0}; }

bool sameRequest(const ListRequest& a, const ListRequest& b) {
    return a.kind == b.kind && a.list == b.list && a.pageStart == b.pageStart && a.type == b.type &&
           a.sort == b.sort && a.thumbnails == b.thumbnails;
}

// ---- the ring ----

TEST(ListRequestRing, TwoListRequestsInARowMergeAndKeepTheTypeAndSortGivenFirst) {
    QvtkSdFileList a, b;
    ListRequestRing ring;
    ring.push(listRequest(&a, 0, kStill, kByName, 0));
    ring.push(listRequest(&b, 8, -1, -1, 1));
    EXPECT_EQ(ring.writePosition(), 0);
    EXPECT_TRUE(sameRequest(ring.slot(0), listRequest(&b, 8, kStill, kByName, 1)));
    EXPECT_TRUE(sameRequest(ring.pop(), listRequest(&b, 8, kStill, kByName, 1)));
    EXPECT_EQ(ring.slot(0).kind, kEmptySlot);
    EXPECT_EQ(ring.slot(0).type, -1);
    EXPECT_EQ(ring.slot(0).sort, -1);
}

TEST(ListRequestRing, ARestartPopsTheClearFirstAndThenTheList) {
    QvtkSdFileList a;
    ListRequestRing ring;
    ring.restart(listRequest(&a, 0, 1, 0, 1));
    EXPECT_EQ(ring.readPosition(), 0);
    EXPECT_EQ(ring.writePosition(), 1);
    EXPECT_EQ(ring.pop().kind, kClearRequest);
    EXPECT_EQ(ring.readPosition(), 1);
    EXPECT_TRUE(sameRequest(ring.pop(), listRequest(&a, 0, 1, 0, 1)));
    EXPECT_EQ(ring.readPosition(), 1);  // it met the write position
    EXPECT_EQ(ring.pop().kind, kEmptySlot);
    // A list request after a clear goes to the next slot.
    ring.push(clearRequest(&a));
    ring.push(listRequest(&a, 4, -1, -1, 1));
    EXPECT_EQ(ring.slot(0).kind, kClearRequest);
    EXPECT_EQ(ring.writePosition(), 1);
}

// A clear empties the ring but keeps a list that is still to be generated,
// so that a cursor move or a close never loses a new list; a request for
// thumbnails only goes.
TEST(ListRequestRing, AClearKeepsAListStillToBeGenerated) {
    QvtkSdFileList a;
    ListRequestRing ring;
    ring.restart(listRequest(&a, 0, 1, 2, 1));
    ring.push(clearRequest(&a));
    ring.push(listRequest(&a, 4, -1, -1, 1));
    EXPECT_EQ(ring.pop().kind, kClearRequest);
    EXPECT_TRUE(sameRequest(ring.pop(), listRequest(&a, 4, 1, 2, 1)));
    ring.push(listRequest(&a, 8, -1, -1, 1));
    ring.push(clearRequest(&a));
    EXPECT_EQ(ring.pop().kind, kClearRequest);
    EXPECT_EQ(ring.pop().kind, kEmptySlot);
}

// ---- the thread and the queue step ----

int alarms = 0;
void countAlarm() { ++alarms; }

class Loader : public testing::Test {
protected:
    void SetUp() override {
        alarms = 0;
        share.list = &list;
        share.cardState = 2;
    }
    void TearDown() override { loader.stopThread(); }
    // The thread counts as busy from its creation until it first waits.
    void startIdle() {
        ASSERT_TRUE(loader.startThread());
        while (loader.busy) sched_yield();
    }

    // Timer calls until the list is loaded and the thread idle again; false
    // when that never happens.
    bool runUntilIdle() {
        for (int i = 0; i < 20000; ++i) {
            queueStep(ring, loader, share, 0, &countAlarm);
            if (!share.listLoading && !loader.busy && ring.slot(ring.readPosition()).kind == kEmptySlot) return true;
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        return false;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        pthread_mutex_lock(&loader.listMutex());
        for (int i = 0; i < list.getTotal(); ++i) out.push_back(list.getFileInfo(i)->file.name);
        pthread_mutex_unlock(&loader.listMutex());
        return out;
    }
    int thumbnailsMade() {
        int n = 0;
        pthread_mutex_lock(&loader.listMutex());
        for (int i = 0; i < list.getTotal(); ++i) n += list.getThumbnailInfo(list.getFileInfo(i)->thumbnail)[0] != 0;
        pthread_mutex_unlock(&loader.listMutex());
        return n;
    }

    CardFolder card;
    QvtkSdFileList list;
    ListRequestRing ring;
    LoadSdFileThread loader;
    FileListShare share;
};

TEST_F(Loader, ANewListIsGeneratedSortedAndGetsTheThumbnailsOfItsFirstPage) {
    for (const char* name : {"QV003.bmp", "qv001.bmp", "QV002.png"}) card.bmp(name, 16, 9, 10, 20, 30);
    ASSERT_NO_FATAL_FAILURE(startIdle());
    ring.restart(listRequest(&list, 0, kStill, kByName, 1));
    queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_TRUE(std::all_of(std::begin(share.refresh), std::end(share.refresh), [](bool r) { return r; }));
    queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_TRUE(share.listLoading);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(share.total, 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"qv001.bmp", "QV002.png", "QV003.bmp"}));
    EXPECT_EQ(thumbnailsMade(), 3);
    EXPECT_EQ(alarms, 0);
}

TEST_F(Loader, AnEmptyListEndsTheWorkWithoutSortOrThumbnails) {
    ASSERT_NO_FATAL_FAILURE(startIdle());
    ring.restart(listRequest(&list, 0, kStill, kByName, 1));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(share.total, 0);
    EXPECT_TRUE(loader.listDone());
    EXPECT_EQ(loader.workingIndex, -1);
}

// A list of a folder that is not there fails: the queue step must still
// see both members consumed, or the dialog would wait for ever.
TEST_F(Loader, AFailedListEndsTheLoadingAsWell) {
    ASSERT_NO_FATAL_FAILURE(startIdle());
    ring.restart(listRequest(&list, 0, 12, kByName, 1));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(share.listLoading);
    EXPECT_EQ(share.total, 0);
}

// Busy is set at the hand-over, before the thread runs: here no thread
// runs at all, so the loader stays busy with the work handed over.
TEST_F(Loader, WhileTheThreadWorksRequestsWaitAndAClearAborts) {
    ring.restart(listRequest(&list, 0, kStill, kByName, 1));
    queueStep(ring, loader, share, 0, &countAlarm);  // the clear, to an idle thread
    queueStep(ring, loader, share, 0, &countAlarm);  // the list: handed over
    EXPECT_TRUE(loader.busy);
    EXPECT_TRUE(share.listLoading);
    ring.push(listRequest(&list, 8, -1, -1, 1));
    queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_TRUE(sameRequest(ring.slot(ring.writePosition()), listRequest(&list, 8, -1, -1, 1)));
    EXPECT_FALSE(loader.abort);
    ring.push(clearRequest(&list));
    loader.workingIndex = 3;
    queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_TRUE(loader.abort);
    EXPECT_EQ(loader.workingIndex, -1);
    EXPECT_EQ(alarms, 0);
}

TEST_F(Loader, WhileTheThreadWorksWithoutACardEveryTimerCallSendsTheAlarm) {
    ring.restart(listRequest(&list, 0, kStill, kByName, 1));
    queueStep(ring, loader, share, 0, &countAlarm);
    queueStep(ring, loader, share, 0, &countAlarm);
    ring.push(listRequest(&list, 8, -1, -1, 1));
    share.cardState = 0;
    for (int i = 0; i < 3; ++i) queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_EQ(alarms, 3);
    EXPECT_EQ(ring.slot(ring.readPosition()).kind, kNewListRequest);  // nothing popped
    share.cardState = 1;
    queueStep(ring, loader, share, 0, &countAlarm);
    EXPECT_EQ(alarms, 4);
}

// The index view asks for the thumbnails of the page it shows; a page the
// thread has not served is asked for again.
TEST_F(Loader, TheIndexViewGetsThumbnailsOfItsPageOnly) {
    for (int k = 1; k <= 12; ++k) card.bmp("S" + std::to_string(100 + k) + ".bmp", 8, 8, uint8_t(k), 0, 0);
    ASSERT_NO_FATAL_FAILURE(startIdle());
    ring.restart(listRequest(&list, 0, kStill, kByName, 0));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(share.total, 12);
    EXPECT_EQ(thumbnailsMade(), 0);
    share.view = 1;
    share.page = 4;
    std::fill(std::begin(share.refresh), std::end(share.refresh), false);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(share.refresh[0]);
    EXPECT_EQ(loader.page, 4);
    EXPECT_EQ(thumbnailsMade(), 8);
    pthread_mutex_lock(&loader.listMutex());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list.getThumbnailInfo(list.getFileInfo(i)->thumbnail)[0] != 0, i >= 4) << i;
    pthread_mutex_unlock(&loader.listMutex());
}

// A clear popped while the thread makes thumbnails stops it after the
// file in hand. Each thumbnail of these large stills takes the thread a
// while; should it still have made all eight before the clear came (a
// loaded machine), the case is tried again.
TEST_F(Loader, AClearWhileThumbnailsAreMadeStopsThem) {
    for (int k = 1; k <= 8; ++k) card.bmp("B" + std::to_string(k) + ".bmp", 2400, 1350, uint8_t(k), 0, 0);
    ASSERT_NO_FATAL_FAILURE(startIdle());
    int made = 8;
    for (int attempt = 0; attempt < 5 && made == 8; ++attempt) {
        ring.restart(listRequest(&list, 0, kStill, kByName, 1));
        queueStep(ring, loader, share, 0, &countAlarm);
        queueStep(ring, loader, share, 0, &countAlarm);
        while (loader.busy && loader.workingIndex < 0) sched_yield();
        share.listLoading = false;  // the queue step then leaves the list alone
        ring.push(clearRequest(&list));
        queueStep(ring, loader, share, 0, &countAlarm);
        EXPECT_TRUE(loader.abort || !loader.busy);
        while (loader.busy) sched_yield();
        EXPECT_EQ(loader.workingIndex, -1);
        made = thumbnailsMade();
    }
    EXPECT_LT(made, 8);
}

TEST_F(Loader, ThumbnailsOfAStillShowItsPictureScaledDown) {
    card.bmp("PIC.bmp", 284, 160, 200, 100, 50);
    card.file(kStill, "NOT.bmp", "BM but no picture");
    card.file(kStill, "OTHER.jpg", "jpeg");
    ASSERT_NO_FATAL_FAILURE(startIdle());
    ring.restart(listRequest(&list, 0, kStill, kByName, 1));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(names(), (std::vector<std::string>{"NOT.bmp", "OTHER.jpg", "PIC.bmp"}));
    pthread_mutex_lock(&loader.listMutex());
    const uint8_t* broken = list.getThumbnailInfo(list.getFileInfo(0)->thumbnail);
    const uint8_t* plain = list.getThumbnailInfo(list.getFileInfo(1)->thumbnail);
    const uint8_t* pic = list.getThumbnailInfo(list.getFileInfo(2)->thumbnail);
    EXPECT_EQ(broken[0], 0);  // failed, so it is tried again
    EXPECT_NE(plain[0], 0);
    ASSERT_NE(pic[0], 0);
    // The bottom row of the file is white, the rest the picture's colour,
    // red first.
    const uint8_t* bottom = pic + 1;
    const uint8_t* top = pic + 1 + 79 * 426 + 141 * 3;
    EXPECT_EQ(std::vector<int>(bottom, bottom + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{200, 100, 50}));
    pthread_mutex_unlock(&loader.listMutex());
}

TEST_F(Loader, TheListSortsByNameAndByTimeBothWays) {
    card.bmp("B.bmp", 4, 4, 1, 1, 1);
    card.bmp("A.bmp", 4, 4, 1, 1, 1);
    card.bmp("C.bmp", 4, 4, 1, 1, 1);
    card.age(kStill, "A.bmp", 300);
    card.age(kStill, "C.bmp", 200);
    card.age(kStill, "B.bmp", 100);
    ASSERT_NO_FATAL_FAILURE(startIdle());
    const std::pair<int, std::vector<std::string>> orders[] = {
        {0, {"B.bmp", "C.bmp", "A.bmp"}}, {1, {"A.bmp", "C.bmp", "B.bmp"}}, {2, {"A.bmp", "B.bmp", "C.bmp"}}};
    for (const auto& [sort, order] : orders) {
        ring.restart(listRequest(&list, 0, kStill, sort, 0));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(names(), order) << "sort " << sort;
    }
}

}  // namespace
