// Asynchronous operations of the input/output component: one thread per call, run one at a time in the
// order of the calls, joined by the component's destructor.
#include <algorithm>

#include "imageio/DarurIdIO.h"
#include "platform/rtl/Windows.h"

TIEIOThread::TIEIOThread(TDarurIdIO* Owner, std::function<void()> Operation, uint64_t Ticket)
    : TThread(true), fOwner(Owner), fOperation(std::move(Operation)), fTicket(Ticket) {}

// Two calls on one component share its buffer and parameters, so each waits for its turn; the operation
// then finds itself inside one of the component's threads and runs synchronously.
void TIEIOThread::Execute() {
    TDarurIdIO& owner = *fOwner;
    const uint32_t id = GetCurrentThreadId();
    {
        std::unique_lock<std::mutex> lock(owner.fThreadsLock);
        owner.fThreadIds.push_back(id);
        owner.fThreadsChanged.wait(lock, [&] { return owner.fServing == fTicket; });
    }
    try {
        fOperation();
    } catch (...) {
        owner.fAborting = true;
    }
    {
        std::lock_guard<std::mutex> lock(owner.fThreadsLock);
        owner.fThreadIds.erase(std::find(owner.fThreadIds.begin(), owner.fThreadIds.end(), id));
        --owner.fActiveThreads;
        ++owner.fServing;
    }
    owner.fThreadsChanged.notify_all();
    WakeMainThread();
}

bool TDarurIdIO::StartAsync(std::function<void()> Operation) {
    if (fIEBitmapCreated || !fAsyncMode || IsInsideAsyncThreads()) return false;
    ReleaseThreads(false);
    std::lock_guard<std::mutex> lock(fThreadsLock);
    fThreads.push_back(std::make_unique<TIEIOThread>(this, std::move(Operation), fNextTicket++));
    ++fActiveThreads;
    fThreads.back()->Resume();
    return true;
}

// Joins and frees the threads that have ended (All: every thread, waiting for the running ones; a wait
// on the GUI thread keeps serving messages sent from the workers).
void TDarurIdIO::ReleaseThreads(bool All) {
    std::vector<std::unique_ptr<TIEIOThread>> done;
    {
        std::lock_guard<std::mutex> lock(fThreadsLock);
        auto keep = std::stable_partition(fThreads.begin(), fThreads.end(),
                                          [All](const auto& t) { return !All && !t->GetFinished(); });
        std::move(keep, fThreads.end(), std::back_inserter(done));
        fThreads.erase(keep, fThreads.end());
    }
    for (auto& thread : done)
        thread->WaitFor();
}

bool TDarurIdIO::IsInsideAsyncThreads() const {
    const uint32_t id = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(fThreadsLock);
    return std::find(fThreadIds.begin(), fThreadIds.end(), id) != fThreadIds.end();
}

int32_t TDarurIdIO::GetAsyncRunning() const {
    std::lock_guard<std::mutex> lock(fThreadsLock);
    return fActiveThreads;
}
