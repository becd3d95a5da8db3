// Locks and events: TCriticalSection (recursive) and TEvent (manual or auto reset, waits with a
// timeout). Waits on the main thread go through the GUI layer's wait hook (Classes.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/rtl/System.h"
#include "platform/rtl/Windows.h"

class TCriticalSection : public TObject {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

enum TWaitResult : uint8_t { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A manual-reset event stays signalled until ResetEvent; an auto-reset one lets exactly one waiter
// through per SetEvent and resets itself.
class TEvent : public TObject, public platform::detail::KernelObject {
public:
    TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const std::string& Name);
    explicit TEvent(bool ManualReset = true, bool InitialState = false);

    void SetEvent();
    void ResetEvent();
    // Timeout in milliseconds, INFINITE for none.
    TWaitResult WaitFor(uint32_t Timeout = INFINITE);
    HANDLE GetHandle() { return static_cast<platform::detail::KernelObject*>(this); }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool signaled_;
};

// A manual-reset event that starts unsignalled.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() : TEvent(true, false) {}
};
