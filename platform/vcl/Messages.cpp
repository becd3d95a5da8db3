// The message queues: posted messages wait in one thread-safe queue served by the GUI thread's event
// loop; messages sent from other threads wait in the sent queue, and the sender blocks until the GUI
// thread has served them, which it does in its event loop, in ProcessMessages and inside every wait.
// Methods queued from any thread run on the GUI thread with the posted messages.
#include "platform/vcl/Messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/qt/QtApp.h"
#include "platform/vcl/Gui.h"

namespace platform::detail {

// Messages_timers.cpp: false for a posted timer tick whose timer has been killed since; a tick that
// goes on gets 0 in LParam.
bool TakeTimerTick(TMsg& Msg);

namespace {

// One message (or Synchronize call) that another thread is waiting on.
struct SentItem {
    std::function<void()> work;
    bool done = false;
};

std::mutex gSentMutex;
std::condition_variable gSentDone;
std::deque<SentItem*> gSent;

std::mutex gPostedMutex;
std::deque<TMsg> gPosted;

// Methods queued for the GUI thread, in their order.
std::mutex gQueuedMutex;
std::deque<std::function<void()>> gQueued;

// Waits on the GUI thread sleep here; every wake bumps the counter so a wake that comes between the
// condition test and the sleep is never lost.
std::mutex gWaitMutex;
std::condition_variable gWaitCv;
uint64_t gWakeCount = 0;

bool TakeSent(SentItem*& item) {
    std::lock_guard lock(gSentMutex);
    if (gSent.empty()) return false;
    item = gSent.front();
    gSent.pop_front();
    return true;
}

void Complete(SentItem* item) {
    {
        std::lock_guard lock(gSentMutex);
        item->done = true;
    }
    gSentDone.notify_all();
}

// Runs work on the GUI thread on behalf of the calling worker and blocks until it has run.
void SendToMainThread(std::function<void()> work) {
    SentItem item{std::move(work)};
    {
        std::lock_guard lock(gSentMutex);
        gSent.push_back(&item);
    }
    WakeMainThreadWaits();
    std::unique_lock lock(gSentMutex);
    gSentDone.wait(lock, [&] { return item.done; });
}

bool Matches(const TMsg& m, HWND wnd, uint32_t lo, uint32_t hi) {
    if (wnd && m.hwnd != wnd) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void ServeSentMessages() {
    if (!IsGuiThread()) return;
    SentItem* item = nullptr;
    while (TakeSent(item)) {
        try {
            item->work();
        } catch (...) {
            HandleDispatchException();
        }
        Complete(item);
    }
}

namespace {
// While a GetMessage loop waits, the loop itself takes the posted messages.
bool gPostedHeld = false;

// Runs the methods queued so far; those they queue in turn wait for the next pass.
void RunQueuedMethods() {
    std::deque<std::function<void()>> methods;
    {
        std::lock_guard lock(gQueuedMutex);
        methods.swap(gQueued);
    }
    for (std::function<void()>& method : methods)
        GuardDispatch(method);
}
} // namespace

bool HoldPostedMessages(bool Hold) { return std::exchange(gPostedHeld, Hold); }

bool DispatchPostedMessages() {
    // A queued method is no message a GetMessage loop could take: it runs also while the loop holds them.
    RunQueuedMethods();
    if (gPostedHeld) return false;
    bool any = false;
    TMsg m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&m);
        any = true;
    }
    return any;
}

void WakeMainThreadWaits() {
    {
        std::lock_guard lock(gWaitMutex);
        ++gWakeCount;
    }
    gWaitCv.notify_all();
    platform::qt::PostWake();
}

bool MainThreadWait(const std::function<bool()>& ready, uint32_t timeoutMs) {
    using clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == 0xFFFFFFFFu;
    const auto deadline = clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(gWaitMutex);
            seen = gWakeCount;
        }
        ServeSentMessages();
        if (ready()) return true;
        std::unique_lock lock(gWaitMutex);
        auto woken = [&] { return gWakeCount != seen; };
        if (forever) {
            gWaitCv.wait(lock, woken);
        } else if (!gWaitCv.wait_until(lock, deadline, woken)) {
            lock.unlock();
            ServeSentMessages();
            return ready();
        }
    }
}

void RunOnMainThread(const std::function<void()>& method) {
    if (IsGuiThread()) {
        method();
        return;
    }
    SendToMainThread(method);
}

void QueueOnMainThread(std::function<void()> method) {
    {
        std::lock_guard lock(gQueuedMutex);
        gQueued.push_back(std::move(method));
    }
    platform::qt::PostWake();
}

}  // namespace platform::detail

using namespace platform::detail;

LRESULT SendMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    if (IsGuiThread()) return DeliverMessage(Wnd, Msg, WParam, LParam);
    if (!IsWindow(Wnd)) return 0;
    LRESULT result = 0;
    SendToMainThread([&] { result = DeliverMessage(Wnd, Msg, WParam, LParam); });
    return result;
}

bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd && !IsWindow(Wnd)) return false;
    {
        std::lock_guard lock(gPostedMutex);
        gPosted.push_back(TMsg{Wnd, Msg, WParam, LParam, NowMs(), {}});
    }
    platform::qt::PostWake();
    return true;
}

bool PeekMessage(TMsg* Msg, HWND Wnd, uint32_t MsgFilterMin, uint32_t MsgFilterMax, uint32_t RemoveMsg) {
    ServeSentMessages();
    std::lock_guard lock(gPostedMutex);
    for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
        if (!Matches(*it, Wnd, MsgFilterMin, MsgFilterMax)) continue;
        *Msg = *it;
        if (RemoveMsg & PM_REMOVE) gPosted.erase(it);
        return true;
    }
    return false;
}

LRESULT DispatchMessage(const TMsg* Msg) {
    if (!Msg->hwnd) {
        if (Msg->message == WM_QUIT) platform::detail::QuitRequested(static_cast<int32_t>(Msg->wParam));
        return 0;
    }
    TMsg m = *Msg;
    if (!TakeTimerTick(m)) return 0;
    return DeliverMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

void PostQuitMessage(int32_t ExitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(ExitCode), 0); }
