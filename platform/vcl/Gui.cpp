#include "platform/vcl/Gui.h"

#include "platform/qt/QtApp.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Messages.h"

namespace platform::detail {

bool IsGuiThread() { return IsMainThread(); }

void EnsureGui() {
    if (!IsGuiThread()) return;
    static bool done = false;
    if (done) return;
    done = true;
    platform::qt::EnsureQtApplication();
    platform::qt::SetWakeHandler([] {
        ServeSentMessages();
        DispatchPostedMessages();
        PaintPendingWindows();
    });
    // From here on a GUI-thread wait keeps serving what workers send, and Synchronize runs here.
    SetMainThreadWaitHook(MainThreadWait);
    SetMainThreadWakeHook(WakeMainThreadWaits);
    SetSynchronizeHook(RunOnMainThread);
    SetQueueHook(QueueOnMainThread);
}

}  // namespace platform::detail
