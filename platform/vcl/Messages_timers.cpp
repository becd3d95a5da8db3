// Window timers: SetTimer and KillTimer over one Qt timer each. A period's end only posts WM_TIMER to the
// window, so the handler runs from the posted queue and may set, kill or restart any timer (its own
// included) and even free the window: no timer object is ever deleted inside its own callback.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/qt/QtApp.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Messages.h"

namespace {

// Marks the WM_TIMER messages posted here; the window's handlers get 0 in LParam, as without a
// timer procedure.
constexpr LPARAM kPostedTick = 0x54494D52;

struct WindowTimer {
    uint32_t Interval = 0;
    bool TickWaiting = false;
    std::unique_ptr<platform::qt::TimerHost> Host;
};

using TimerKey = std::pair<HWND, uintptr_t>;

// GUI thread only, like every timer call.
std::map<TimerKey, WindowTimer>& Timers() {
    static auto* timers = new std::map<TimerKey, WindowTimer>;
    return *timers;
}

WindowTimer* Find(HWND Wnd, uintptr_t IDEvent) {
    auto it = Timers().find({Wnd, IDEvent});
    return it == Timers().end() ? nullptr : &it->second;
}

void PostTick(HWND Wnd, uintptr_t IDEvent) {
    WindowTimer* t = Find(Wnd, IDEvent);
    if (!t || t->TickWaiting) return;
    t->TickWaiting = PostMessage(Wnd, WM_TIMER, IDEvent, kPostedTick);
}

} // namespace

uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, uint32_t Elapse) {
    if (IDEvent == 0 || !IsWindow(Wnd)) return 0;
    platform::detail::EnsureGui();
    WindowTimer& t = Timers()[{Wnd, IDEvent}];
    if (!t.Host)
        t.Host = std::make_unique<platform::qt::TimerHost>([Wnd, IDEvent] { PostTick(Wnd, IDEvent); });
    t.Interval = std::max(Elapse, USER_TIMER_MINIMUM);
    t.Host->Start(t.Interval);
    return IDEvent;
}

bool KillTimer(HWND Wnd, uintptr_t IDEvent) { return Timers().erase({Wnd, IDEvent}) != 0; }

namespace platform::detail {

std::vector<std::pair<uintptr_t, uint32_t>> WindowTimersOf(HWND Wnd) {
    std::vector<std::pair<uintptr_t, uint32_t>> list;
    for (auto it = Timers().lower_bound({Wnd, 0}); it != Timers().end() && it->first.first == Wnd; ++it)
        list.emplace_back(it->first.second, it->second.Interval);
    return list;
}

void KillWindowTimers(HWND Wnd) {
    auto& timers = Timers();
    timers.erase(timers.lower_bound({Wnd, 0}), timers.upper_bound({Wnd, UINTPTR_MAX}));
}

bool ElapseWindowTimer(HWND Wnd, uintptr_t IDEvent) {
    WindowTimer* t = Find(Wnd, IDEvent);
    if (!t) return false;
    t->Host->Start(t->Interval);
    DeliverMessage(Wnd, WM_TIMER, IDEvent, 0);
    return true;
}

// A posted tick reaches the window only while its timer still runs.
bool TakeTimerTick(TMsg& Msg) {
    if (Msg.message != WM_TIMER || Msg.lParam != kPostedTick) return true;
    Msg.lParam = 0;
    WindowTimer* t = Find(Msg.hwnd, Msg.wParam);
    if (!t) return false;
    t->TickWaiting = false;
    return true;
}

} // namespace platform::detail
