/*
 * Starts a thread through a small subclass, joins it, and checks that the body ran on the thread
 * whose id start gave back.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Thread.h"

namespace {

class Worker : public Thread {
public:
    void run() override {
        ranOn = pthread_self();
        ran = true;
    }
    void cleanup() override {}
    std::atomic<bool> ran{false};
    pthread_t ranOn{};
};

TEST(Thread, StartRunsTheBodyOnANewThreadThatReturnsNull) {
    Worker worker;
    pthread_t id{};
    ASSERT_EQ(worker.start(id), 0);
    // Not null beforehand, so the later null must come from the join.
    void* result = &worker;
    ASSERT_EQ(pthread_join(id, &result), 0);
    EXPECT_TRUE(worker.ran);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(pthread_equal(worker.ranOn, id));
    EXPECT_FALSE(pthread_equal(worker.ranOn, pthread_self()));
}

}  // namespace
