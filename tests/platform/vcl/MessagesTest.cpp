// Messages between threads, the paint path of custom controls, and the handlers reached through WndProc.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// A private message above WM_USER that the probe answers itself with twice wParam, without the
// base procedure.
constexpr uint32_t WM_PING = WM_USER + 5;

// Counts what reaches it and paints itself in one colour.
class TProbeControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<uint32_t> seen;
    int paints = 0;
    int pings = 0;
    TColor fill = clRed;
    bool pumpInPaint = false;
    // A test sets this to a vector that outlives the control, so WM_DESTROY can still be checked
    // after Free.
    std::vector<uint32_t>* destroyLog = nullptr;
    std::function<void(const TMessage&)> onScroll;
    std::vector<WPARAM> timerIds;
    std::function<void()> onTimer;

    void WndProc(TMessage& m) override {
        if (m.Msg == WM_PAINT || m.Msg == WM_ERASEBKGND || m.Msg == WM_SIZE || m.Msg == WM_DESTROY ||
            m.Msg == WM_USER + 1)
            seen.push_back(m.Msg);
        if (m.Msg == WM_DESTROY && destroyLog) destroyLog->push_back(m.Msg);
        if (m.Msg == WM_VSCROLL && onScroll) onScroll(m);
        if (m.Msg == WM_TIMER) {
            // Every timer tick must come with LParam 0.
            EXPECT_EQ(m.LParam, 0);
            timerIds.push_back(m.WParam);
            if (onTimer) onTimer();
        }
        if (m.Msg == WM_PING) {
            ++pings;
            m.Result = static_cast<LRESULT>(m.WParam) * 2;
            // Returning before the base procedure means WM_PING never reaches it.
            return;
        }
        TCustomControl::WndProc(m);
    }

protected:
    void Paint() override {
        ++paints;
        GetCanvas()->GetBrush()->SetColor(fill);
        GetCanvas()->FillRect(GetClientRect());
        // A paint that pumps messages must not be painted over by a nested paint.
        if (pumpInPaint) {
            // Invalidate plus Update inside Paint asks for a paint while one is running. The test
            // expects the paint count to rise by one only.
            Invalidate();
            Update();
        }
    }
};

// Owns a form holding a probe at (0, 0), 40 by 30 unless sized otherwise. HandleNeeded creates the
// window at once, so posts and timers have a target from the start.
struct Host {
    TForm* form = new TForm(Application);
    TProbeControl* probe;
    Host(int32_t w = 40, int32_t h = 30) {
        probe = new TProbeControl(form);
        probe->SetBounds(0, 0, w, h);
        probe->SetParent(form);
        probe->HandleNeeded();
    }
    ~Host() {
        // The form may be null when a test has already freed it and cleared the pointer.
        if (form) form->Free();
    }
};

}  // namespace

TEST(Messages, PostMessageFromAnyThreadAndPeekMessageFilters) {
    Host a, b;
    const HWND wa = a.probe->GetHandle(), wb = b.probe->GetHandle();
    // Three posts come from another thread, and the queue keeps them for the GUI thread in the
    // order posted.
    std::thread worker([&] {
        PostMessage(wa, WM_USER + 1, 1, 0);
        PostMessage(wb, WM_USER + 2, 2, 0);
        PostMessage(wa, WM_USER + 3, 3, 0);
    });
    worker.join();
    TMsg m;
    // A window filter skips wa's first post and shows wb's, and PM_NOREMOVE leaves it queued.
    ASSERT_TRUE(PeekMessage(&m, wb, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // A message-range filter removes the third post ahead of the first, so peeking for it again
    // finds nothing.
    ASSERT_TRUE(PeekMessage(&m, wa, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, wa, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, wa, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    // Dispatching hands the message to the probe's WndProc, which logs it.
    DispatchMessage(&m);
    EXPECT_EQ(a.probe->seen.back(), WM_USER + 1);
    // What is left is dispatched by the event loop.
    EXPECT_TRUE(PumpUntil([&] { return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE); }));
    // A window that has gone takes no posts.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(uintptr_t{12}), WM_USER, 0, 0));
}

TEST(TCustomControl, PaintGoesIntoTheSurfaceAndThePendingAreaIsTracked) {
    Host h;
    TRect r;
    h.probe->Update();
    EXPECT_FALSE(h.probe->GetUpdateRect(r));
    const TRect part = Rect(5, 5, 10, 10);
    h.probe->InvalidateRect(&part);
    ASSERT_TRUE(GetUpdateRect(h.probe->GetHandle(), &r, false));
    EXPECT_EQ(r, part);
    h.probe->Update();
    EXPECT_FALSE(h.probe->GetUpdateRect(r));
    int32_t w = 0, hh = 0;
    auto px = TestHooks::ReadSurface(h.probe, w, hh);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(hh, 30);
    // The probe fills itself with clRed, read back as 0xFF0000 in the top-left pixel and at index
    // 29 * 40 + 39, the bottom-right pixel of the 40 by 30 surface.
    EXPECT_EQ(px[0], 0xFF0000u);
    EXPECT_EQ(px[static_cast<size_t>(29 * 40 + 39)], 0xFF0000u);
    // Drawing outside Paint lands in the surface too.
    h.probe->GetCanvas()->GetBrush()->SetColor(clBlue);
    h.probe->GetCanvas()->FillRect(Rect(0, 0, 1, 1));
    px = TestHooks::ReadSurface(h.probe, w, hh);
    EXPECT_EQ(px[0], 0x0000FFu);
}

TEST(TCustomControl, PaintMessagesReachWndProcAndAPaintIsNeverReentered) {
    Host h;
    h.probe->pumpInPaint = true;
    const int before = h.probe->paints;
    h.probe->Repaint();
    EXPECT_EQ(h.probe->paints, before + 1);
    h.probe->pumpInPaint = false;
    PostMessage(h.probe->GetHandle(), WM_USER + 1, 0, 0);
    auto& seen = h.probe->seen;
    EXPECT_TRUE(PumpUntil([&] { return std::find(seen.begin(), seen.end(), WM_USER + 1) != seen.end(); }));
    std::vector<uint32_t> log;
    h.probe->destroyLog = &log;
    // Freeing the probe destroys its window, and the log outside it sees WM_DESTROY.
    h.probe->Free();
    EXPECT_EQ(log, std::vector<uint32_t>{WM_DESTROY});
}

TEST(TCustomControl, OpaqueControlsAreNotErasedAndEveryHandlerIsSeen) {
    Host h;
    std::vector<uint32_t>* seen = &h.probe->seen;
    seen->clear();
    // Resizing to 60 wide sends WM_SIZE, and the repaint erases the background before painting.
    h.probe->SetBounds(0, 0, 60, 30);
    h.probe->Repaint();
    EXPECT_NE(std::find(seen->begin(), seen->end(), WM_SIZE), seen->end());
    EXPECT_NE(std::find(seen->begin(), seen->end(), WM_ERASEBKGND), seen->end());
    EXPECT_NE(std::find(seen->begin(), seen->end(), WM_PAINT), seen->end());
    seen->clear();
    // With csOpaque the erase is skipped and only WM_PAINT arrives.
    h.probe->SetControlStyle(h.probe->GetControlStyle() + csOpaque);
    h.probe->Repaint();
    EXPECT_EQ(*seen, std::vector<uint32_t>{WM_PAINT});
}

TEST(TCustomControl, UpdateFromAWorkerPaintsOnTheGuiThreadBeforeItReturns) {
    // Runs for a shown and a hidden probe, and both must be painted before Update returns on the
    // worker.
    for (bool visible : {true, false}) {
        Host h;
        h.probe->SetVisible(visible);
        std::atomic<bool> finished{false};
        int paintsSeenByWorker = -1;
        const int before = h.probe->paints;
        std::thread worker([&] {
            const TRect r = Rect(0, 0, 10, 10);
            InvalidateRect(h.probe->GetHandle(), &r, false);
            h.probe->Update();
            paintsSeenByWorker = h.probe->paints;
            finished = true;
            // Wakes the GUI thread's wait so it checks finished again.
            platform::detail::WakeMainThreadWaits();
        });
        // The GUI thread is inside this wait while the worker's Update is pending, so this is
        // where the paint must be served.
        ASSERT_TRUE(platform::detail::MainThreadWait([&] { return finished.load(); }, 0xFFFFFFFFu));
        worker.join();
        EXPECT_GT(paintsSeenByWorker, before) << visible;
    }
}

// The main thread blocks in join without pumping, so the test would hang if Update on the worker
// waited for a paint; a zero-size control has nothing to paint.
TEST(TCustomControl, AZeroSizeControlAnswersThatNothingIsPending) {
    Host h(0, 0);
    std::atomic<bool> pending{true};
    std::thread worker([&] {
        InvalidateRect(h.probe->GetHandle(), nullptr, false);
        pending = GetUpdateRect(h.probe->GetHandle(), nullptr, false);
        h.probe->Update();  // returns at once
    });
    worker.join();
    EXPECT_FALSE(pending.load());
}

TEST(TWinControl, ScrollBarsTakeClientRoomAndReportTheirUseAsMessages) {
    Host h(100, 80);
    std::vector<WPARAM> scrolls;
    const HWND wnd = h.probe->GetHandle();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    h.probe->seen.clear();
    // nMax 99 with a 10-row page caps the position at 99 - 10 + 1 = 90, which SetScrollInfo
    // returns.
    EXPECT_EQ(SetScrollInfo(wnd, SB_VERT, &si, true), 90);  // kept within the last page
    // The shown bar takes ScrollBarSize from the client width and sends WM_SIZE.
    EXPECT_EQ(h.probe->GetClientRect(), Rect(0, 0, 100 - ScrollBarSize, 80));
    EXPECT_NE(std::find(h.probe->seen.begin(), h.probe->seen.end(), WM_SIZE), h.probe->seen.end());
    EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 90);
    // SetScrollPos returns the previous position, 90.
    EXPECT_EQ(SetScrollPos(wnd, SB_VERT, 40, true), 90);
    h.probe->onScroll = [&](const TMessage& m) { scrolls.push_back(m.WParam); };
    // Acts as a use of the bar, which sends a WM_VSCROLL with the action in the low word of
    // wParam.
    ASSERT_TRUE(TestHooks::ScrollBarAction(h.probe, SB_VERT, SB_LINEDOWN));
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(LOWORD(scrolls[0]), SB_LINEDOWN);
    EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 40);  // the handler moves the bar, not the bar itself
    // No horizontal bar is shown, so there is nothing to act on.
    EXPECT_FALSE(TestHooks::ScrollBarAction(h.probe, SB_HORZ, SB_LINEDOWN));
    // A range that fits in one page hides the bar and gives the room back.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 9;
    SetScrollInfo(wnd, SB_VERT, &si, true);
    EXPECT_EQ(h.probe->GetClientRect(), Rect(0, 0, 100, 80));
}

TEST(WindowTimers, SetListElapseAndKillPerWindow) {
    Host a, b;
    const HWND wa = a.probe->GetHandle();
    using Timers = std::vector<std::pair<uintptr_t, uint32_t>>;
    EXPECT_EQ(SetTimer(wa, 3, 70), 3u);
    EXPECT_EQ(SetTimer(wa, 1, 0), 1u);  // below the minimum
    EXPECT_EQ(SetTimer(b.probe->GetHandle(), 1, 500), 1u);
    // Each window has its own list ordered by id, and the interval of 0 was raised to
    // USER_TIMER_MINIMUM.
    EXPECT_EQ(TestHooks::WindowTimers(a.probe), (Timers{{1, USER_TIMER_MINIMUM}, {3, 70}}));
    // Setting a running id again takes the new interval.
    SetTimer(wa, 3, 40);
    EXPECT_EQ(TestHooks::WindowTimers(a.probe), (Timers{{1, USER_TIMER_MINIMUM}, {3, 40}}));
    EXPECT_TRUE(TestHooks::ElapseWindowTimer(a.probe, 3));
    EXPECT_EQ(a.probe->timerIds, std::vector<WPARAM>{3});
    EXPECT_TRUE(b.probe->timerIds.empty());
    EXPECT_TRUE(KillTimer(wa, 3));
    // A second kill of the same id fails, and a killed timer can no longer be elapsed.
    EXPECT_FALSE(KillTimer(wa, 3));
    EXPECT_FALSE(TestHooks::ElapseWindowTimer(a.probe, 3));
    EXPECT_EQ(TestHooks::WindowTimers(a.probe), (Timers{{1, USER_TIMER_MINIMUM}}));
    EXPECT_EQ(TestHooks::WindowTimers(b.probe), (Timers{{1, 500}}));
    // Id 0 and a handle that is no window both give 0.
    EXPECT_EQ(SetTimer(wa, 0, 10), 0u);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(uintptr_t{12}), 1, 10), 0u);
}

TEST(WindowTimers, TicksComeThroughTheQueueAndAHandlerMayRestartItsOwnTimer) {
    Host a;
    const HWND wa = a.probe->GetHandle();
    int ticks = 0;
    a.probe->onTimer = [&] {
        ++ticks;
        // The handler kills its timer on each tick and sets it again after the first two, so no
        // timer is left after the third tick.
        KillTimer(wa, 1);
        if (ticks < 3) SetTimer(wa, 1, 15);
    };
    SetTimer(wa, 1, 15);
    EXPECT_TRUE(PumpUntil([&] { return ticks == 3; }));
    EXPECT_TRUE(TestHooks::WindowTimers(a.probe).empty());
    EXPECT_EQ(a.probe->timerIds, (std::vector<WPARAM>{1, 1, 1}));
}

TEST(WindowTimers, TimersDieWithTheirWindow) {
    Host a;
    const HWND wa = a.probe->GetHandle();
    SetTimer(wa, 7, 10);
    SetTimer(wa, 8, 10);
    a.form->Free();
    // Cleared so that Host's destructor does not free the form a second time.
    a.form = nullptr;
    // Freeing the form destroyed the window, and both of its timers went with it.
    EXPECT_TRUE(platform::detail::WindowTimersOf(wa).empty());
    EXPECT_FALSE(KillTimer(wa, 7));
}
