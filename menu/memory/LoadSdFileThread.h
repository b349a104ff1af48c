// The SD file loader of the video memory app: a worker thread that builds
// and sorts the card's file list and makes its thumbnails, the four-slot
// ring of list requests that only the connection loop touches, and the
// timer's queue step that hands one request at a time to the thread.
//
// Lock order: a thread holds at most one of the two mutexes at a time. The
// list mutex guards the hand-over members and the file list; the wake mutex
// only the wake condition and its pending flag.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "Thread.h"

class QvtkSdFileList;

enum ListRequestKind : int { kClearRequest = 0, kNewListRequest = 1, kEmptySlot = 2 };

struct ListRequest {
    int kind = kEmptySlot;
    QvtkSdFileList* list = nullptr;
    int pageStart = 0;
    int type = -1;  // file-type code; -1 keeps the slot's
    int sort = -1;  // sort key; -1 keeps the slot's
    uint8_t thumbnails = 0;
};

// Main thread only.
class ListRequestRing {
public:
    static constexpr int kSlots = 4;

    // A clear request empties the ring into slot 0. A list request that
    // still waits to have its list generated stays, behind the clear.
    // Other kinds merge into the slot at the write position when it is
    // empty or of the same kind, else go to the next slot; a full ring
    // drops them.
    void push(const ListRequest& request);
    // Slot 0 a clear request, slot 1 this list request (the File List's
    // start and type change).
    void restart(const ListRequest& list);
    // The request at the read position; its slot becomes empty.
    ListRequest pop();
    void reset();

    const ListRequest& slot(int k) const { return slots_[k]; }
    int readPosition() const { return read_; }
    int writePosition() const { return write_; }

private:
    static int next(int k) { return (k + 1) % kSlots; }
    ListRequest slots_[kSlots];
    int read_ = 0;
    int write_ = 0;
};

class LoadSdFileThread : public Thread {
public:
    static constexpr int kPageFiles = 8;

    LoadSdFileThread();
    // Stops and joins the thread before the mutexes and the list go.
    ~LoadSdFileThread() override;

    void run() override;
    void cleanup() override;

    // Creates the thread once; false when it cannot be created (the loader
    // then stays idle).
    bool startThread();
    // Stops the thread and waits for it; safe to call more than once.
    void stopThread();
    // Drops the work in hand and waits until the thread is idle, then puts
    // the hand-over members back to their start.
    void reset();
    void wake();

    // --- the hand-over, by the connection loop ---
    // A new list (type or sort not -1) of `list`, or thumbnails only of
    // files first..end-1; busy is set here, under the list mutex.
    void handOver(QvtkSdFileList* list, int type, int sort, bool thumbnails, int first, int end, int videoFormat);
    // Whether both list members have been consumed.
    bool listDone();
    // Under the list mutex: the count of a list, the first file of
    // pageStart..end-1 without a thumbnail (-1 none).
    int totalOf(const QvtkSdFileList* list);
    int firstWithoutThumbnail(const QvtkSdFileList* list, int from, int end);

    pthread_mutex_t& listMutex() { return listMutex_; }

    std::atomic<bool> busy{false};
    std::atomic<bool> abort{false};
    std::atomic<int> workingIndex{-1};  // the file whose thumbnail is being made
    int page = 0;                       // connection loop only

private:
    bool takeWork();
    void work();
    bool thumbnailMade(int index) const;

    pthread_mutex_t wakeMutex_;
    pthread_cond_t wakeCondition_;
    pthread_mutex_t listMutex_;
    bool wakePending_ = false;  // under the wake mutex
    bool stopping_ = false;     // under the wake mutex
    bool started_ = false;
    pthread_t thread_{};

    // Under the list mutex.
    QvtkSdFileList* list_ = nullptr;
    int first_ = 0;
    int end_ = 0;
    int result_ = -1;
    int listType_ = -1;
    int sortKey_ = -1;
    bool makeThumbnails_ = false;
    int videoFormat_ = 0;
};

// What the queue step reads and sets on the File List's side.
struct FileListShare {
    QvtkSdFileList* list = nullptr;
    bool listLoading = false;
    int total = 0;
    int page = 0;
    int view = 0;
    bool refresh[LoadSdFileThread::kPageFiles] = {};
    uint8_t cardState = 0;
};

// One call of the app timer's queue step. `alarm` is sent while the thread
// works and the card is not ready.
void queueStep(ListRequestRing& ring, LoadSdFileThread& loader, FileListShare& share, int videoFormat,
               void (*alarm)());
