// Asynchronous operations: they run on their own threads, one at a time in the order of the calls, an
// exception there sets Aborting, and the component's destructor waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "imageio/DarurIdIO.h"
#include "platform/rtl/Windows.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace iotest;

namespace {

// A registry reader that blocks until released, and records how many run at once.
struct Gate {
    // The mutex guards every field below; GatedReader holds it from the moment it counts itself in
    // until it leaves, except while it sleeps on cv, which releases it.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int running = 0, maxRunning = 0, calls = 0;
    std::vector<int32_t> order;
};
// The reader's signature carries no user pointer, so it reaches the gate through this global;
// GatedFormat sets it for its own lifetime and clears it only after removing the format.
Gate* gate = nullptr;

void GatedReader(TStream* s, TIEBitmap* b, TIOParamsVals& p, TProgressRec& progress, bool) {
    int32_t tag = 0;
    // The first four bytes are the tag StreamOf wrote; a positive tag becomes the bitmap's width,
    // and a negative one makes the reader throw.
    s->Read(&tag, 4);
    std::unique_lock<std::mutex> lock(gate->m);
    ++gate->calls;
    // running counts the readers inside the gate at once and maxRunning keeps the peak, so a peak
    // of 1 after three queued loads shows that no two of them overlapped.
    gate->maxRunning = std::max(gate->maxRunning, ++gate->running);
    // Every call blocks here until Open. The wait releases the mutex, so if the component let
    // loads run together, a second reader could enter and push running to 2.
    gate->cv.wait(lock, [] { return gate->open; });
    gate->order.push_back(tag);
    --gate->running;
    // The throw comes after order and running are updated, so the counters stay consistent when
    // the exception leaves the reader on the worker thread.
    if (tag < 0) throw EReadError("reader raised");
    b->Allocate(tag, 1, ie24RGB);
}

class GatedFormat {
  public:
    GatedFormat() {
        gate = &g;
        // Registers format 101 with GatedReader as its reader, so LoadFromStreamFormat(..., 101)
        // leads into the gate.
        IEFileFormatAdd({101, "Gated", "GATE", GatedReader, nullptr, nullptr});
    }
    ~GatedFormat() {
        IEFileFormatRemove(101);
        gate = nullptr;
    }
    // The flag is set under the mutex before the notify, so a reader between checking the
    // predicate and sleeping cannot miss the wake-up.
    void Open() {
        {
            std::lock_guard<std::mutex> lock(g.m);
            g.open = true;
        }
        g.cv.notify_all();
    }
    Gate g;
};

// A stream holding only the four-byte tag, rewound so the reader starts at it; the caller owns the
// returned stream.
TMemoryStream* StreamOf(int32_t tag) {
    auto* m = new TMemoryStream;
    m->WriteBuffer(&tag, 4);
    m->SetPosition(0);
    return m;
}

} // namespace

TEST(TIEIOThread, CallsRunOneAtATimeInOrderAndTheDestructorWaits) {
    GatedFormat format;
    TIEBitmap external;
    // The streams live outside the component's scope because the queued loads still read them on
    // the worker after LoadFromStreamFormat has returned.
    std::vector<std::unique_ptr<TMemoryStream>> streams;
    std::atomic<int> finished{0};
    std::atomic<bool> finishedOnWorker{true};
    // OnFinishWork compares its own thread id with this one to show that it ran on another thread.
    const DWORD caller = GetCurrentThreadId();
    {
        TDarurIdIO io(nullptr);
        // With an attached bitmap the loads are queued rather than run at once (the third test
        // shows the opposite); all three write this one bitmap.
        io.SetAttachedIEBitmap(&external);
        io.SetAsyncMode(true);
        io.OnFinishWork = [&](TObject*) {
            if (GetCurrentThreadId() == caller) finishedOnWorker = false;
            ++finished;
        };
        for (int32_t tag : {3, 5, 7}) {
            streams.emplace_back(StreamOf(tag));
            io.LoadFromStreamFormat(streams.back().get(), 101);
        }
        EXPECT_EQ(io.GetAsyncRunning(), 3);
        EXPECT_EQ(finished, 0);
        // The gate opens inside the scope, so the destructor at the closing brace finds loads it
        // can wait for rather than readers blocked for ever.
        format.Open();
    } // the destructor returns only after the three loads
    EXPECT_EQ(finished, 3);
    EXPECT_TRUE(finishedOnWorker);
    EXPECT_EQ(format.g.maxRunning, 1);
    // Tags come out in call order, and the last load, tag 7, leaves the width at 7.
    EXPECT_EQ(format.g.order, (std::vector<int32_t>{3, 5, 7}));
    EXPECT_EQ(external.GetWidth(), 7);
}

TEST(TIEIOThread, AnExceptionOnTheThreadSetsAborting) {
    GatedFormat format;
    format.Open();
    TIEBitmap external;
    // Tag -1 makes GatedReader throw EReadError once it passes the open gate.
    std::unique_ptr<TMemoryStream> stream(StreamOf(-1));
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&external);
    io.SetAsyncMode(true);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // done is set under the lock before the notify, so the wait below cannot miss it.
    io.OnFinishWork = [&](TObject*) {
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    };
    io.LoadFromStreamFormat(stream.get(), 101);
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
    }
    // After the finish event, the test also waits for the running count to reach zero before it
    // reads Aborting.
    while (io.GetAsyncRunning() != 0)
        std::this_thread::yield();
    EXPECT_TRUE(io.GetAborting());
}

TEST(TIEIOThread, AnOwnedBufferNeverRunsAsynchronously) {
    GatedFormat format;
    format.Open();
    std::unique_ptr<TMemoryStream> stream(StreamOf(4));
    TDarurIdIO io(nullptr);
    // No attached bitmap: the component loads into its own bitmap, and the load finishes inside
    // the call.
    io.SetAsyncMode(true);
    io.LoadFromStreamFormat(stream.get(), 101);
    EXPECT_EQ(io.GetAsyncRunning(), 0);
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 4);
}

// A worker that sends a message to the GUI thread while the GUI thread is freeing the component: the
// destructor's wait must keep serving sent messages, or the two would wait for each other.
TEST(TIEIOThread, TheDestructorKeepsServingMessagesSentFromTheWorker) {
    GatedFormat format;
    format.Open();
    std::mutex m;
    std::condition_variable cv;
    std::function<void()> sent;
    bool served = false;
    // Replaces the main thread's wait: it loops until ready() holds, runs any function the worker
    // left in sent, and rechecks at least every 50 ms.
    SetMainThreadWaitHook([&](const std::function<bool()>& ready, uint32_t) {
        std::unique_lock<std::mutex> lock(m);
        while (!ready()) {
            if (sent) {
                sent();
                sent = nullptr;
                served = true;
                cv.notify_all();
            }
            cv.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    });
    // Waking notifies cv, so a waiting main thread rechecks ready and sent at once.
    SetMainThreadWakeHook([&] { cv.notify_all(); });
    bool servedInTime = false;
    {
        TIEBitmap external;
        std::unique_ptr<TMemoryStream> stream(StreamOf(2));
        TDarurIdIO io(nullptr);
        io.SetAttachedIEBitmap(&external);
        io.SetAsyncMode(true);
        // The worker posts an empty function and blocks for up to 20 seconds until the main thread
        // has run it; servedInTime stays false if the destructor's wait never served it.
        io.OnFinishWork = [&](TObject*) {
            std::unique_lock<std::mutex> lock(m);
            sent = [] {};
            cv.notify_all();
            servedInTime = cv.wait_for(lock, std::chrono::seconds(20), [&] { return served; });
        };
        io.LoadFromStreamFormat(stream.get(), 101);
    }
    // Both hooks capture this test's locals, so they are cleared before those locals go away.
    SetMainThreadWaitHook(nullptr);
    SetMainThreadWakeHook(nullptr);
    EXPECT_TRUE(servedInTime);
}
