/*
 * Adapts the virtual run method to pthread's plain start routine.
 */
#include "Thread.h"

void* Thread::entry(void* thread) {
    static_cast<Thread*>(thread)->run();
    return nullptr;
}

int Thread::start(pthread_t& id) { return pthread_create(&id, nullptr, &Thread::entry, this); }
