// The base of worker threads. The owner starts a POSIX thread with
// Thread::entry and the object as its argument.
#pragma once

#include <pthread.h>

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread() = default;

    // The thread's body.
    virtual void run() = 0;
    // Releases what a failed step of run left behind; the subclass's run
    // calls it.
    virtual void cleanup() = 0;

    // The start routine: runs the object and returns 0.
    static void* entry(void* thread);

    // pthread_create with entry; its result (0 when started).
    int start(pthread_t& id);
};
