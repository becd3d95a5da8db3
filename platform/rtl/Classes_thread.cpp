// TThread, and the hooks through which the GUI layer serves main-thread waits, Synchronize and Queue.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"

namespace {

struct Hooks {
    std::mutex mutex;
    TMainThreadWaitHook wait;
    std::function<void()> wake;
    TSynchronizeHook synchronize;
    TQueueHook queue;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

template <typename F>
F Snapshot(F Hooks::*member) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.*member;
}

// Without a GUI, synchronized methods of different threads still never run at the same time.
std::mutex gSynchronizeLock;

}  // namespace

bool IsMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

void SetMainThreadWaitHook(TMainThreadWaitHook hook) {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    TheHooks().wait = std::move(hook);
}

void SetMainThreadWakeHook(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    TheHooks().wake = std::move(wake);
}

void WakeMainThread() {
    if (auto wake = Snapshot(&Hooks::wake)) wake();
}

void SetSynchronizeHook(TSynchronizeHook hook) {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    TheHooks().synchronize = std::move(hook);
}

void SetQueueHook(TQueueHook hook) {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    TheHooks().queue = std::move(hook);
}

bool platform::detail::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                 const std::function<bool()>& ready, uint32_t timeoutMs) {
    if (IsMainThread()) {
        if (auto hook = Snapshot(&Hooks::wait)) {
            // The hook serves messages while it waits, so the lock must not be held meanwhile.
            std::unique_lock<std::mutex>& held = lock;
            held.unlock();
            const bool result = hook(
                [&] {
                    std::lock_guard<std::mutex> relock(*held.mutex());
                    return ready();
                },
                timeoutMs);
            held.lock();
            return result;
        }
    }
    if (timeoutMs == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

TThread::TThread(bool CreateSuspended) {
    if (!CreateSuspended) Resume();
}

TThread::~TThread() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // A FreeOnTerminate thread freeing itself at the end of its run.
        thread_.detach();
        return;
    }
    Terminate();
    WaitFor();
}

void TThread::Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_.exchange(true)) return;
    thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
    // Resume holds the lock until thread_ is stored: a short-lived FreeOnTerminate thread must not free
    // itself before that.
    { std::lock_guard<std::mutex> lock(mutex_); }
    threadId_ = GetCurrentThreadId();
    ApplyPriority();
    try {
        Execute();
    } catch (const std::exception& e) {
        fatalException_ = e.what();
    } catch (...) {
        fatalException_ = "Unknown exception";
    }
    finished_ = true;
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
        }
    }
    const bool freeIt = freeOnTerminate_;
    {
        // Notified under the lock: once WaitFor returns, the owner may free this object.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        done_cv_.notify_all();
    }
    WakeMainThread();
    if (freeIt) delete this;
}

uint32_t TThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        throw EThread("Thread cannot wait for itself");
    if (!started_) return uint32_t(returnValue_);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        platform::detail::WaitUntil(lock, done_cv_, [this] { return done_; }, INFINITE);
    }
    if (thread_.joinable()) thread_.join();
    return uint32_t(returnValue_);
}

void TThread::Synchronize(const std::function<void()>& Method) { Synchronize(this, Method); }

void TThread::Synchronize(TThread*, const std::function<void()>& Method) {
    if (IsMainThread()) {
        Method();
        return;
    }
    if (auto hook = Snapshot(&Hooks::synchronize)) {
        hook(Method);
        return;
    }
    std::lock_guard<std::mutex> lock(gSynchronizeLock);
    Method();
}

void TThread::Queue(std::function<void()> Method) { Queue(this, std::move(Method)); }

void TThread::Queue(TThread*, std::function<void()> Method) {
    if (auto hook = Snapshot(&Hooks::queue)) {
        hook(std::move(Method));
        return;
    }
    std::lock_guard<std::mutex> lock(gSynchronizeLock);
    Method();
}

void TThread::SetPriority(TThreadPriority Value) {
    priority_ = Value;
    if (threadId_ != 0 && !finished_) ApplyPriority();
}

void TThread::ApplyPriority() {
    // Only lowering is asked of the kernel: raising needs privileges a desktop program does not have,
    // and the program must behave the same without them.
    static const int kNice[] = {19, 10, 5, 0, 0, 0, 0};
    const int nice = kNice[priority_.load()];
    if (threadId_ != 0) ::setpriority(PRIO_PROCESS, id_t(threadId_.load()), nice);
}
