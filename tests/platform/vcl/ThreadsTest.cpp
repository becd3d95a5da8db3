// The runtime's threads meeting the GUI thread: waits on the GUI thread serve what workers send, and
// Synchronize runs on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Forms.h"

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
