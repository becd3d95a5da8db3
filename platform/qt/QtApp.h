// The Qt side of the application object: the one QApplication of the process, its event loop, the wake
// event that makes the GUI thread serve our message queues, and timers. No Qt type crosses this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::qt {

// Creates the QApplication on first call with Qt's high-DPI scaling off; a no-op off the main thread.
// The framework calls it (through its own EnsureGui) from every window, timer and event-loop entry
// point, so forms work before Application->Initialize.
void EnsureQtApplication();
bool QtApplicationExists();
// True when Qt runs without a real screen ("offscreen", "minimal"): nobody can answer a dialog there.
bool IsHeadless();

// Thread-safe: asks the GUI thread to run the wake handler (serve sent messages, dispatch posted ones)
// at its next pass through the event loop. Repeated requests before that pass are merged.
void PostWake();
// Set once by the message queue: what the GUI thread does on a wake.
void SetWakeHandler(std::function<void()> handler);

// Runs Fn on the GUI thread at the event loop's next pass (from the GUI thread only).
void RunAtNextPass(std::function<void()> Fn);

// One pass over the pending events without waiting.
void ProcessPendingEvents();
// Waits for at least one event and processes what is pending; returns after that.
void ProcessEventsWaiting();

// Hides a shown tool tip (the framework's hint window) at once.
void HideToolTip();

// The screen of the process (primary screen) in pixels and its logical DPI.
int32_t ScreenWidth();
int32_t ScreenHeight();
int32_t ScreenDpi();

// A periodic timer on the GUI thread; tick runs on every period.
class TimerHost {
public:
    explicit TimerHost(std::function<void()> tick);
    ~TimerHost();
    void Start(uint32_t intervalMs);
    void Stop();
    bool Active() const;
    // Ends the running period now, as the clock would (a stopped timer does nothing).
    void Elapse();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::qt
