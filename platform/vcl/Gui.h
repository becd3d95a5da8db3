// Start-up of the framework's GUI side: the Qt application, the wake handler of the message queues
// and the runtime's GUI hooks (main-thread waits that serve sent messages, Synchronize, Queue).
#pragma once

#include <cstdint>

class TControl;
struct TMessage;

namespace platform::detail {

// Idempotent; called by every window, timer and event-loop entry point. Off the GUI thread it does
// nothing, so a worker never creates Qt objects.
void EnsureGui();
// True on the thread that ran the process's start-up (the GUI thread).
bool IsGuiThread();
// Paints every window whose invalid area was scheduled (the GUI thread's idle work).
void PaintPendingWindows();
// WM_QUIT reached the dispatcher: the application stops its message loop.
void QuitRequested(int32_t exitCode);
// The framework's drag between controls: true when the drag consumed the message (every control's
// WndProc asks first); a control being freed leaves the drag.
bool DragMessage(TControl* Control, const TMessage& Message);
void DragControlGone(TControl* Control);

}  // namespace platform::detail
