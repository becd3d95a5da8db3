// The runtime's threads meeting the GUI thread: waits on the GUI thread serve what workers send, and
// Synchronize runs on the GUI thread; Queue hands it methods to run later.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TestHooks.h"

namespace {

class TLambdaThread : public TThread {
public:
    explicit TLambdaThread(std::function<void(TLambdaThread*)> body) : TThread(true), body_(std::move(body)) {}
    using TThread::Synchronize;

protected:
    void Execute() override { body_(this); }

private:
    std::function<void(TLambdaThread*)> body_;
};

class TCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int pings = 0;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_USER + 7) {
            ++pings;
            m.Result = static_cast<LRESULT>(m.WParam) * 2;
            return;
        }
        TCustomControl::WndProc(m);
    }
};

}  // namespace

TEST(TThread, WaitForOnTheGuiThreadServesTheWorkersSendMessage) {
    TForm* form = new TForm(Application);
    auto* counter = new TCounter(form);
    counter->SetParent(form);
    const HWND wnd = counter->GetHandle();
    for (int round = 0; round < 1000; ++round) {
        LRESULT answer = 0;
        TLambdaThread worker([&](TLambdaThread*) { answer = SendMessage(wnd, WM_USER + 7, static_cast<WPARAM>(round), 0); });
        worker.Resume();
        worker.WaitFor();
        ASSERT_EQ(answer, round * 2);
    }
    EXPECT_EQ(counter->pings, 1000);
    form->Free();
}

TEST(TThread, SynchronizeRunsOnTheGuiThreadWhileItWaitsOnAnEvent) {
    TForm* form = new TForm(Application);  // the GUI hooks are in place once a window exists
    TEvent done(true, false);
    std::atomic<bool> ranOnGui{false};
    TLambdaThread worker([&](TLambdaThread* self) {
        self->Synchronize([&] { ranOnGui = IsMainThread(); });
        done.SetEvent();
    });
    worker.Resume();
    EXPECT_EQ(done.WaitFor(INFINITE), wrSignaled);
    worker.WaitFor();
    EXPECT_TRUE(ranOnGui.load());
    form->Free();
}

// The worker goes on at once; the methods run in their order on the GUI thread when it next passes
// through its messages (not inside a wait), and one that raises is shown without stopping the others.
TEST(TThread, QueuedMethodsRunOnTheGuiThreadAtItsNextPassThroughTheMessages) {
    TForm* form = new TForm(Application); // the GUI hooks are in place once a window exists
    TestHooks::RecordMessageBoxes(true);
    TestHooks::ClearMessageBoxes();
    std::vector<std::string> ran;
    std::atomic<bool> allOnGui{true};
    TLambdaThread worker([&](TLambdaThread*) {
        TThread::Queue(nullptr, [&] {
            allOnGui = allOnGui && IsMainThread();
            ran.push_back("first");
        });
        TThread::Queue(nullptr, [] { throw Exception("queued error"); });
        TThread::Queue(nullptr, [&] {
            allOnGui = allOnGui && IsMainThread();
            ran.push_back("last");
        });
    });
    worker.Resume();
    worker.WaitFor();
    EXPECT_TRUE(ran.empty());
    Application->ProcessMessages();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(allOnGui.load());
    ASSERT_EQ(TestHooks::MessageBoxes().size(), 1u);
    EXPECT_EQ(TestHooks::MessageBoxes()[0].Text, "queued error.");
    form->Free();
}
