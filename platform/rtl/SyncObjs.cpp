/*
 * Implements events as a flag guarded by a mutex and a condition variable, together with
 * Win32-style functions that reach a TEvent through its handle. SetEvent sets the flag, notifies
 * waiters and then wakes the main thread. WaitFor passes a consuming predicate to WaitUntil.
 */
#include "platform/rtl/SyncObjs.h"

#include "platform/rtl/Classes.h"

TEvent::TEvent(void*, bool ManualReset, bool InitialState, const std::string&)
    : manualReset_(ManualReset), signaled_(InitialState) {}

TEvent::TEvent(bool ManualReset, bool InitialState) : manualReset_(ManualReset), signaled_(InitialState) {}

void TEvent::SetEvent() {
    {
        // Notified under the lock: a released waiter may free the event as soon as it can run.
        std::lock_guard<std::mutex> lock(mutex_);
        signaled_ = true;
        if (manualReset_)
            cv_.notify_all();
        else
            cv_.notify_one();
    }
    // Called after the lock is released: a main-thread wait inside the hook rechecks through a
    // predicate that locks mutex_ itself.
    WakeMainThread();
}

void TEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = false;
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The hook may ask again after a true answer: an auto-reset event is consumed only once.
    bool got = false;
    auto ready = [&] {
        if (!got && signaled_) {
            got = true;
            if (!manualReset_) signaled_ = false;
        }
        return got;
    };
    return platform::detail::WaitUntil(lock, cv_, ready, Timeout) ? wrSignaled : wrTimeout;
}

namespace {
TEvent* EventOf(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    // A handle of any other kernel object kind fails the cast, so the callers return FALSE or
    // WAIT_FAILED.
    return dynamic_cast<TEvent*>(static_cast<platform::detail::KernelObject*>(h));
}
}  // namespace

HANDLE CreateEvent(void* EventAttributes, BOOL ManualReset, BOOL InitialState, const char*) {
    return (new TEvent(EventAttributes, ManualReset != 0, InitialState != 0, std::string()))->GetHandle();
}

BOOL SetEvent(HANDLE h) {
    TEvent* e = EventOf(h);
    if (!e) return FALSE;
    e->SetEvent();
    return TRUE;
}

BOOL ResetEvent(HANDLE h) {
    TEvent* e = EventOf(h);
    if (!e) return FALSE;
    e->ResetEvent();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    TEvent* e = EventOf(h);
    if (!e) return WAIT_FAILED;
    // Every result other than signalled, a timeout included, maps to WAIT_TIMEOUT.
    return e->WaitFor(ms) == wrSignaled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
