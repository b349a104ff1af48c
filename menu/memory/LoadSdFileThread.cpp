/*
 * Queues list requests, hands them to a worker thread one at a time and runs the work there. The
 * timer's call of queueStep pops a request; with the thread idle it can become a hand-over, which
 * fills the shared members and wakes the thread. The thread then builds the list, sorts it and
 * makes thumbnails, setting type and sort key back to -1 as it goes, and a later queueStep reads
 * that as the end of loading. startThread must come before the first hand-over, as the thread is
 * what clears busy again.
 */
#include "LoadSdFileThread.h"

#include <time.h>

#include <algorithm>

#include "QvtkServices.h"

namespace {

// A scope that holds a mutex.
class Locked {
public:
    explicit Locked(pthread_mutex_t& m) : m_(m) { pthread_mutex_lock(&m_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() { pthread_mutex_unlock(&m_); }

private:
    pthread_mutex_t& m_;
};

void sleepBriefly() {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

// A request with both codes -1 asks for thumbnails alone; a clear may drop it, while one with a
// type or sort key must survive.
bool waitsForItsList(const ListRequest& r) { return r.kind == kNewListRequest && (r.type != -1 || r.sort != -1); }

}  // namespace

// ---- the ring ----

void ListRequestRing::reset() {
    for (ListRequest& s : slots_) s = ListRequest{};
    read_ = write_ = 0;
}

void ListRequestRing::push(const ListRequest& request) {
    if (request.kind == kClearRequest) {
        // From the read position on: the request a clear would lose.
        ListRequest waiting;
        // Walks in queue order, so the latest such request wins. It is copied out because the
        // reset below wipes the slots.
        for (int k = read_, n = 0; n < kSlots; k = next(k), ++n)
            if (waitsForItsList(slots_[k])) waiting = slots_[k];
        reset();
        slots_[0] = request;
        if (waiting.kind == kNewListRequest) {
            slots_[1] = waiting;
            write_ = 1;
        }
        return;
    }
    if (slots_[write_].kind != kEmptySlot && slots_[write_].kind != request.kind) {
        if (next(write_) == read_) return;
        write_ = next(write_);
    }
    ListRequest& s = slots_[write_];
    s.kind = request.kind;
    s.list = request.list;
    s.pageStart = request.pageStart;
    // A merge keeps codes the newer request leaves open: type 3, sort -1 followed by type -1, sort
    // 2 gives type 3, sort 2. List, page and thumbnails come from the newer one.
    if (request.type != -1) s.type = request.type;
    if (request.sort != -1) s.sort = request.sort;
    s.thumbnails = request.thumbnails;
}

void ListRequestRing::restart(const ListRequest& list) {
    reset();
    slots_[0].kind = kClearRequest;
    slots_[0].list = list.list;
    slots_[1] = list;
    write_ = 1;
}

ListRequest ListRequestRing::pop() {
    const ListRequest current = slots_[read_];
    slots_[read_] = ListRequest{};
    // Equal positions mean one request or none. After restart, with read 0 and write 1, the first
    // pop returns the clear, the second the list with both positions at 1, and a third an empty
    // request.
    if (read_ != write_) read_ = next(read_);
    return current;
}

// ---- the thread ----

LoadSdFileThread::LoadSdFileThread() {
    pthread_mutex_init(&wakeMutex_, nullptr);
    pthread_cond_init(&wakeCondition_, nullptr);
    pthread_mutex_init(&listMutex_, nullptr);
}

LoadSdFileThread::~LoadSdFileThread() {
    stopThread();
    pthread_mutex_destroy(&listMutex_);
    pthread_cond_destroy(&wakeCondition_);
    pthread_mutex_destroy(&wakeMutex_);
}

bool LoadSdFileThread::startThread() {
    if (started_) return true;
    {
        Locked lock(wakeMutex_);
        stopping_ = false;
    }
    // Set before the thread exists, because the thread clears it in takeWork; set afterwards, it
    // could overwrite that and leave an idle loader looking busy.
    busy = true;
    if (start(thread_) != 0) {
        busy = false;
        return false;
    }
    started_ = true;
    return true;
}

void LoadSdFileThread::stopThread() {
    if (!started_) return;
    abort = true;
    {
        Locked lock(wakeMutex_);
        // Changed under the wake mutex, so the thread cannot miss it between testing the flag and
        // going to sleep.
        stopping_ = true;
        pthread_cond_broadcast(&wakeCondition_);
    }
    pthread_join(thread_, nullptr);
    started_ = false;
    busy = false;
}

void LoadSdFileThread::reset() {
    abort = true;
    while (started_ && busy) sleepBriefly();
    // Taken after the wait: the thread needs this mutex to finish its work, so holding it while
    // waiting for busy to clear would deadlock.
    Locked lock(listMutex_);
    list_ = nullptr;
    first_ = end_ = 0;
    result_ = -1;
    listType_ = sortKey_ = -1;
    makeThumbnails_ = false;
    videoFormat_ = 0;
    page = 0;
    workingIndex = -1;
    abort = false;
}

void LoadSdFileThread::wake() {
    Locked lock(wakeMutex_);
    // The flag keeps a wake that comes while the thread is still working; the broadcast alone
    // would be lost.
    wakePending_ = true;
    pthread_cond_broadcast(&wakeCondition_);
}

void LoadSdFileThread::handOver(QvtkSdFileList* list, int type, int sort, bool thumbnails, int first, int end,
                                int videoFormat) {
    {
        Locked lock(listMutex_);
        list_ = list;
        listType_ = type;
        sortKey_ = sort;
        makeThumbnails_ = thumbnails;
        first_ = first;
        end_ = end;
        videoFormat_ = videoFormat;
        // Set here, so that the next timer call sees the thread at work
        // even before it has woken.
        busy = true;
    }
    wake();
}

bool LoadSdFileThread::listDone() {
    Locked lock(listMutex_);
    return listType_ == -1 && sortKey_ == -1;
}

int LoadSdFileThread::totalOf(const QvtkSdFileList* list) {
    if (!list) return 0;
    Locked lock(listMutex_);
    return list->getTotal();
}

int LoadSdFileThread::firstWithoutThumbnail(const QvtkSdFileList* list, int from, int end) {
    if (!list) return -1;
    Locked lock(listMutex_);
    for (int i = std::max(from, 0); i < std::min(end, list->getTotal()); ++i) {
        const SdFileRecord* f = list->getFileInfo(i);
        const uint8_t* t = f ? list->getThumbnailInfo(f->thumbnail) : nullptr;
        if (t && t[0] == 0) return i;
    }
    return -1;
}

bool LoadSdFileThread::thumbnailMade(int index) const {
    const SdFileRecord* f = list_->getFileInfo(index);
    const uint8_t* t = f ? list_->getThumbnailInfo(f->thumbnail) : nullptr;
    return !t || t[0] != 0;
}

void LoadSdFileThread::cleanup() {
    if (list_) list_->cleanupThumbnailImage();
}

bool LoadSdFileThread::takeWork() {
    Locked lock(wakeMutex_);
    busy = false;
    while (!wakePending_ && !stopping_) pthread_cond_wait(&wakeCondition_, &wakeMutex_);
    if (stopping_) return false;
    wakePending_ = false;
    return true;
}

void LoadSdFileThread::run() {
    while (takeWork()) {
        abort = false;
        busy = true;
        work();
    }
}

void LoadSdFileThread::work() {
    int first = 0;
    int end = 0;
    int format = 0;
    {
        Locked lock(listMutex_);
        // An abort or a failure leaves nothing for the queue step to wait for.
        auto drop = [&] { listType_ = sortKey_ = -1; };
        if (abort || !list_) return drop();
        if (listType_ != -1) {
            result_ = list_->generateFileInfoList(listType_);
            listType_ = -1;
            if (result_ != 0 || list_->getTotal() == 0) return drop();
        }
        if (abort) return drop();
        if (sortKey_ != -1) {
            result_ = list_->sortFileInfoList(sortKey_);
            sortKey_ = -1;
            // Both codes are already -1 here, so a plain return is enough for listDone().
            if (result_ != 0) return;
        }
        if (!makeThumbnails_ || abort) return;
        first = first_;
        end = std::min(end_, list_->getTotal());
        format = videoFormat_;
    }
    for (int i = first; i < end; ++i) {
        // Locked anew for each file, which lets the connection loop in between two thumbnails. The
        // list may have changed by then, hence the repeated checks; after an abort the remaining
        // files are passed over.
        Locked lock(listMutex_);
        if (abort || !list_ || i >= list_->getTotal() || thumbnailMade(i)) continue;
        workingIndex = i;
        if (list_->createThumbnailImage(i, format) != 0) cleanup();
    }
    workingIndex = -1;
}

// ---- the queue step ----

namespace {

void refreshAll(FileListShare& share) { std::fill(std::begin(share.refresh), std::end(share.refresh), true); }

// An idle thread gets the request popped.
void handToIdle(const ListRequest& current, ListRequestRing& ring, LoadSdFileThread& loader, FileListShare& share,
                int videoFormat) {
    constexpr int kIndexView = 1;
    const int files = LoadSdFileThread::kPageFiles;
    if (current.kind == kClearRequest) refreshAll(share);
    if (current.kind == kNewListRequest && waitsForItsList(current)) {
        share.listLoading = true;
        loader.page = 0;
        loader.handOver(current.list, current.type, current.sort, current.thumbnails != 0, 0, files, videoFormat);
        return;
    }
    if (current.kind == kNewListRequest) {
        // For page start 8 and 11 files this gives min(16, 11) = 11. If files 8 and 9 have
        // thumbnails, the hand-over covers 10 alone; if none is lacking, the page counts as loaded
        // without waking the thread.
        const int end = std::min(current.pageStart + files, loader.totalOf(current.list));
        if (current.pageStart < end) {
            loader.page = current.pageStart;
            const int first = loader.firstWithoutThumbnail(current.list, current.pageStart, end);
            if (first >= 0) loader.handOver(current.list, -1, -1, current.thumbnails != 0, first, end, videoFormat);
        }
    }
    if (share.view == kIndexView && share.page != loader.page) {
        refreshAll(share);
        // The shown page is not the loaded one, so its thumbnails are queued for a later step. The
        // codes stay -1 so that a merge leaves a waiting type or sort key alone.
        ring.push({kNewListRequest, share.list, share.page, -1, -1, 1});
    }
}

}  // namespace

void queueStep(ListRequestRing& ring, LoadSdFileThread& loader, FileListShare& share, int videoFormat,
               void (*alarm)()) {
    constexpr uint8_t kCardReady = 2;
    if (share.listLoading && loader.listDone()) {
        share.listLoading = false;
        share.total = loader.totalOf(share.list);
    }
    if (loader.busy && share.cardState != kCardReady) {
        if (alarm) alarm();
        // Leaves before the pop, so the requests stay in the ring.
        return;
    }
    const ListRequest current = ring.pop();
    if (!loader.busy) return handToIdle(current, ring, loader, share, videoFormat);
    if (current.kind == kClearRequest) {
        loader.abort = true;
        loader.workingIndex = -1;
    }
    // The thread is busy, so the request goes back to be tried again at a later call.
    if (current.kind == kNewListRequest) ring.push(current);
}
