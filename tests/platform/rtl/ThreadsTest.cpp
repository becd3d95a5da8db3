/*
 * Exercises the runtime library's threads and synchronisation objects: TThread's suspending,
 * terminating, return value, exceptions, self-freeing and destruction, Synchronize and Queue with
 * and without GUI hooks, events in object and handle form, a main-thread wait hook, the recursive
 * critical section, the locked thread list and the shared random seed. TTestThread runs a lambda
 * as Execute and hands it the thread, so the lambda can poll Terminated or call Synchronize and
 * Queue. Tests that install hooks declare a HookScope first, so its destructor clears the hooks
 * only after every thread of the test has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"

namespace {

// Runs a function as Execute.
class TTestThread : public TThread {
public:
    // The base is always built suspended so that body_ is set before Execute can run; only then is
    // the thread resumed, and only when the caller asked for a running one.
    TTestThread(bool suspended, std::function<void(TTestThread*)> body) : TThread(true), body_(std::move(body)) {
        if (!suspended) Resume();
    }
    // Execute uses body_: the thread must end before it goes.
    ~TTestThread() override {
        // A thread still running, or never resumed, gets Terminate and is waited for, so Execute
        // cannot outlive body_ or the locals it captured; the wait ends only when the body polls
        // Terminated or finishes by itself.
        if (GetFinished()) return;
        Terminate();
        WaitFor();
    }
    using TThread::Terminated;

protected:
    // Handing the thread to the body lets it poll Terminated, set the return value and call
    // Synchronize or Queue.
    void Execute() override { body_(this); }

private:
    std::function<void(TTestThread*)> body_;
};

// Installs the GUI hooks for one test and removes them afterwards.
struct HookScope {
    // Each hook is reset to nullptr so a later test starts without hooks and gets the behaviour
    // used when none is set.
    ~HookScope() {
        SetMainThreadWaitHook(nullptr);
        SetMainThreadWakeHook(nullptr);
        SetSynchronizeHook(nullptr);
        SetQueueHook(nullptr);
    }
};

}  // namespace

TEST(TThread, CreatedSuspendedRunsOnlyAfterResume) {
    TEvent ran(true, false);
    TTestThread t(true, [&](TTestThread*) { ran.SetEvent(); });
    EXPECT_TRUE(t.GetSuspended());
    // A zero timeout checks the event without blocking: the body has not run while the thread is
    // suspended.
    EXPECT_EQ(ran.WaitFor(0), wrTimeout);
    t.Resume();
    EXPECT_EQ(ran.WaitFor(INFINITE), wrSignaled);
    t.WaitFor();
    EXPECT_TRUE(t.GetFinished());
}

TEST(TThread, TerminateAndWaitForReturnTheReturnValue) {
    TEvent started(true, false);
    TTestThread t(false, [&](TTestThread* self) {
        started.SetEvent();
        while (!self->Terminated()) Sleep(1);
        self->SetReturnValue(7);
    });
    // Waiting for started makes Terminate reach a body that is already in its polling loop;
    // WaitFor then returns the 7 set after the loop ends.
    started.WaitFor();
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7u);
}

TEST(TThread, AnExceptionInExecuteIsKeptAndOnTerminateRuns) {
    bool terminated = false;
    TTestThread t(true, [](TTestThread*) { throw EConvertError("bad"); });
    // The handler is set before Resume so it cannot miss the thread's end; it records whether the
    // sender is the thread itself.
    t.OnTerminate = [&](TObject* sender) { terminated = sender == &t; };
    t.Resume();
    t.WaitFor();
    // The exception thrown in Execute is caught by the thread and kept as its message, and
    // OnTerminate still runs.
    EXPECT_EQ(t.GetFatalException(), "bad");
    EXPECT_TRUE(terminated);
}

TEST(TThread, FreeOnTerminateThreadsFreeThemselves) {
    TEvent gone(true, false);
    struct Owned : TTestThread {
        Owned(TEvent& gone) : TTestThread(true, [](TTestThread*) {}), gone_(gone) {}
        ~Owned() override { gone_.SetEvent(); }
        TEvent& gone_;
    };
    // The test never deletes t: with FreeOnTerminate the thread frees itself after Execute, which
    // runs Owned's destructor and sets gone.
    auto* t = new Owned(gone);
    t->SetFreeOnTerminate(true);
    t->SetPriority(tpLower);
    EXPECT_EQ(t->GetPriority(), tpLower);
    t->Resume();
    EXPECT_EQ(gone.WaitFor(INFINITE), wrSignaled);
}

TEST(TThread, DestroyingARunningThreadTerminatesAndWaits) {
    std::atomic<bool> left{false};
    {
        // Leaving the block destroys t while it loops; the destructor's Terminate ends the loop,
        // and its wait makes left true before the check below.
        TTestThread t(false, [&](TTestThread* self) {
            while (!self->Terminated()) Sleep(1);
            left = true;
        });
    }
    EXPECT_TRUE(left);
    // Destroying a thread that was never resumed must not run its body.
    TTestThread never(true, [](TTestThread*) { FAIL() << "never resumed"; });
}

TEST(TThread, SynchronizeGoesThroughTheHookFromWorkers) {
    HookScope scope;
    std::atomic<int> viaHook{0};
    // The hook counts each call and runs the method inline on the calling worker.
    SetSynchronizeHook([&](const std::function<void()>& method) {
        ++viaHook;
        method();
    });
    int value = 0;
    TTestThread t(false, [&](TTestThread* self) { self->Synchronize([&] { value = 5; }); });
    t.WaitFor();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(viaHook, 1);
    // On the main thread the method runs directly.
    TThread::Synchronize(nullptr, [&] { value = 6; });
    EXPECT_EQ(viaHook, 1);
    EXPECT_EQ(value, 6);
}

TEST(TThread, QueueHandsTheMethodToTheHookOrWithoutOneRunsItAtOnce) {
    HookScope scope;
    int value = 0;
    // With no queue hook the method runs at once, so value is 1 before any worker exists.
    TThread::Queue(nullptr, [&] { value = 1; });
    EXPECT_EQ(value, 1);
    std::vector<std::function<void()>> queued;
    std::mutex m;
    // The hook is called from the worker and from the main thread, so the shared vector is guarded
    // by m.
    SetQueueHook([&](std::function<void()> method) {
        std::lock_guard<std::mutex> lock(m);
        queued.push_back(std::move(method));
    });
    TTestThread t(false, [&](TTestThread* self) { self->Queue([&] { value = 2; }); });
    t.WaitFor();
    // The worker went on without waiting: the method runs when the hook's owner runs it, also for one
    // queued from the main thread.
    TThread::Queue(nullptr, [&] { value *= 3; });
    // Neither queued method has run yet; running them in order gives value = 2, then 2 * 3 = 6.
    EXPECT_EQ(value, 1);
    ASSERT_EQ(queued.size(), 2u);
    for (auto& method : queued)
        method();
    EXPECT_EQ(value, 6);
}

TEST(TThread, SynchronizeWithoutAHookNeverRunsTwoMethodsAtOnce) {
    std::atomic<int> inside{0}, most{0};
    std::vector<std::unique_ptr<TTestThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<TTestThread>(false, [&](TTestThread* self) {
            for (int k = 0; k < 200; ++k)
                self->Synchronize([&] {
                    // inside counts the methods running at the same moment and most keeps the
                    // highest count seen, which stays 1 only if the 800 calls from four threads
                    // never overlap.
                    most = std::max(most.load(), ++inside);
                    --inside;
                });
        }));
    for (auto& t : threads) t->WaitFor();
    EXPECT_EQ(most, 1);
}

TEST(TEvent, ManualResetReleasesEveryWaiterAndStaysSet) {
    TEvent e(nullptr, true, false, "");
    std::atomic<int> through{0};
    std::vector<std::unique_ptr<TTestThread>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::make_unique<TTestThread>(false, [&](TTestThread*) {
            // Each of the three waiters counts itself only on a signalled wake, so through reaches
            // 3 only if one SetEvent released them all.
            if (e.WaitFor(INFINITE) == wrSignaled) ++through;
        }));
    e.SetEvent();
    for (auto& w : waiters) w->WaitFor();
    EXPECT_EQ(through, 3);
    EXPECT_EQ(e.WaitFor(0), wrSignaled);
    e.ResetEvent();
    EXPECT_EQ(e.WaitFor(0), wrTimeout);
}

TEST(TEvent, AutoResetLetsOneWaiterThroughPerSet) {
    // An auto-reset event created set: the first zero-timeout wait takes the signal, and the later
    // ones, including one that waits 10 ms, time out until SetEvent.
    TEvent e(false, true);
    EXPECT_EQ(e.WaitFor(0), wrSignaled);
    EXPECT_EQ(e.WaitFor(0), wrTimeout);
    EXPECT_EQ(e.WaitFor(10), wrTimeout);
    e.SetEvent();
    EXPECT_EQ(e.WaitFor(INFINITE), wrSignaled);
    EXPECT_EQ(e.WaitFor(0), wrTimeout);
}

TEST(TEvent, HandleFormWaitsLikeTheObject) {
    // An auto-reset event, created unset, driven through the handle API: the worker's SetEvent
    // wakes the main wait, which consumes the signal, and a null handle fails the wait.
    HANDLE h = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    TTestThread t(false, [&](TTestThread*) { SetEvent(h); });
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    t.WaitFor();
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(CloseHandle(h), TRUE);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(MainThreadWaitHook, MainThreadWaitsGoThroughTheHookAndAreWoken) {
    HookScope scope;
    ASSERT_TRUE(IsMainThread());
    // A stand-in for the GUI loop: it waits for wake-ups and serves synchronized methods meanwhile.
    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    std::vector<std::function<void()>> queue;
    std::atomic<int> hookCalls{0};
    // The wake hook bumps a counter under m, so the wait loop below notices a wake even if it
    // comes before cv.wait.
    SetMainThreadWakeHook([&] {
        std::lock_guard<std::mutex> lock(m);
        ++wakes;
        cv.notify_all();
    });
    // Runs on the worker: the method is wrapped so that done is set after it has run on the main
    // thread, and the worker blocks until then.
    SetSynchronizeHook([&](const std::function<void()>& method) {
        TEvent done(true, false);
        {
            std::lock_guard<std::mutex> lock(m);
            queue.push_back([&] {
                method();
                done.SetEvent();
            });
            cv.notify_all();
        }
        done.WaitFor();
    });
    SetMainThreadWaitHook([&](const std::function<bool()>& ready, uint32_t) {
        ++hookCalls;
        std::unique_lock<std::mutex> lock(m);
        // The queued methods run with m unlocked, since m is not recursive and the other two hooks
        // both take it; ready is checked again before sleeping because the work itself may have
        // made the wait ready.
        while (!ready()) {
            auto work = std::move(queue);
            queue.clear();
            lock.unlock();
            for (auto& f : work) f();
            lock.lock();
            if (ready()) break;
            // The loop sleeps until a wake or new work arrives, then clears the wake count before
            // it checks ready again.
            cv.wait(lock, [&] { return wakes > 0 || !queue.empty(); });
            wakes = 0;
        }
        return true;
    });
    bool ranOnMain = false;
    TEvent go(false, false);
    TTestThread t(false, [&](TTestThread* self) {
        // Served by the main thread while it sits in WaitFor: a plain blocking wait would deadlock here.
        self->Synchronize([&] { ranOnMain = IsMainThread(); });
        go.SetEvent();
    });
    // The main thread is blocked in this wait while the worker's Synchronize needs it; the hook's
    // loop serves the method, so go is set.
    EXPECT_EQ(go.WaitFor(INFINITE), wrSignaled);
    t.WaitFor();
    EXPECT_TRUE(ranOnMain);
    // The two main-thread waits above, go.WaitFor and t.WaitFor, pass through the hook with one
    // call each.
    EXPECT_EQ(hookCalls, 2);
}

TEST(TCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    TCriticalSection cs;
    cs.Enter();
    // The lock is entered twice on one thread: the worker's TryEnter fails, and two Leaves are
    // needed before another thread can enter.
    cs.Enter();
    std::atomic<bool> got{true};
    TTestThread t(false, [&](TTestThread*) { got = cs.TryEnter(); });
    t.WaitFor();
    EXPECT_FALSE(got);
    cs.Leave();
    cs.Leave();
    int counter = 0;
    std::vector<std::unique_ptr<TTestThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<TTestThread>(false, [&](TTestThread*) {
            for (int k = 0; k < 1000; ++k) {
                cs.Acquire();
                ++counter;
                cs.Release();
            }
        }));
    for (auto& th : threads) th->WaitFor();
    // Four threads doing 1000 increments each under Acquire and Release reach 4000 only if no
    // increment is lost.
    EXPECT_EQ(counter, 4000);
}

TEST(TThreadList, LocksAroundTheList) {
    TThreadList list;
    int items[8];
    std::vector<std::unique_ptr<TTestThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<TTestThread>(false, [&, i](TTestThread*) {
            list.Add(&items[2 * i]);
            list.Add(&items[2 * i + 1]);
            list.Add(&items[2 * i]);  // a duplicate, ignored
        }));
    for (auto& t : threads) t->WaitFor();
    TList* l = list.LockList();
    // Eight distinct pointers came from four threads: the duplicates were dropped and no
    // concurrent Add was lost; LockList is paired with UnlockList.
    EXPECT_EQ(l->GetCount(), 8);
    list.UnlockList();
}

TEST(Random, DrawsFromSeveralThreadsAdvanceTheSeedOncePerDraw) {
    SetRandSeed(1);
    std::vector<std::unique_ptr<TTestThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<TTestThread>(false, [](TTestThread*) {
            for (int k = 0; k < 1000; ++k) Random(10);
        }));
    for (auto& t : threads) t->WaitFor();
    uint32_t seed = 1;
    // The expected seed replays the same step 4000 times, seed * 134775813 + 1 wrapping modulo
    // 2^32; a draw that skipped or repeated a step under contention would end on another value.
    for (int k = 0; k < 4000; ++k) seed = seed * 134775813u + 1u;
    EXPECT_EQ(GetRandSeed(), seed);
}
