// The test hooks that take the framework's controls, built on the backend's input hooks.
#include "platform/vcl/TestHooks.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Messages.h"

namespace TestHooks {

namespace {
// Guards both action queues, which the test hooks fill and ScheduleShownAction drains.
std::mutex gMutex;
std::deque<std::function<void(TCustomForm*)>> gModalActions, gShownActions;

platform::qt::WindowHost& HostOf(TWinControl* Control) {
    // Creates the window if the control has none yet, so the host exists for every hook that uses
    // it.
    Control->HandleNeeded();
    return *Control->Host();
}
}  // namespace

void ScriptFileDialogSteps(std::vector<FileDialogStep> Steps) {
    for (FileDialogStep& s : Steps)
        if (s.Run) s.Run = [run = std::move(s.Run)] { platform::detail::GuardDispatch(run); };
    platform::qt::QueueFileDialogSteps(std::move(Steps));
}

void Click(TWinControl* Control, int32_t X, int32_t Y, bool Right) {
    platform::qt::ClickHost(HostOf(Control), X, Y, Right);
}

namespace {
// The framework's active form, or the control it gave the focus to: the keys' last resort where Qt
// activates no window (the offscreen platform).
platform::qt::WindowHost* ActiveFormHost() {
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    // No active form, or one without a window, gives null and leaves the choice of target to the
    // backend.
    if (!form || !form->HandleAllocated()) return nullptr;
    TWinControl* focused = form->GetActiveControl();
    // The focused control is chosen when it has a window, otherwise the form itself.
    return (focused && focused->HandleAllocated() ? focused : form)->Host();
}
}  // namespace

void PressKey(uint16_t VirtualKey, uint32_t Modifiers) {
    platform::qt::PressKeyTo(ActiveFormHost(), VirtualKey, Modifiers);
}

void MouseDrag(TWinControl* Source, int32_t X, int32_t Y, TControl* Target, int32_t TX, int32_t TY) {
    platform::qt::WindowHost& host = HostOf(Source);
    // The target point is converted to screen coordinates, so Target may be any control, with or
    // without a window of its own.
    const TPoint to = Target->ClientToScreen({TX, TY});
    platform::qt::DragHost(host, X, Y, to.X, to.Y);
}

void ElapseTimer(TTimer* Timer) { Timer->FHost->Elapse(); }

std::vector<std::pair<uintptr_t, uint32_t>> WindowTimers(TWinControl* Control) {
    // Without a window there are no timers, and none is created just to ask.
    if (!Control->HandleAllocated()) return {};
    return platform::detail::WindowTimersOf(Control->GetHandle());
}

bool ElapseWindowTimer(TWinControl* Control, uintptr_t IDEvent) {
    // False without a window as well as when that timer is not running.
    return Control->HandleAllocated() && platform::detail::ElapseWindowTimer(Control->GetHandle(), IDEvent);
}

bool ScrollBarAction(TWinControl* Control, int32_t Bar, uint16_t Code) {
    return platform::qt::ScrollHost(HostOf(Control), Bar, Code);
}

bool SaveWindowImage(TWinControl* Control, const std::string& Path) {
    return platform::qt::SaveHostImage(HostOf(Control), Path);
}

namespace {
void PaintPending(TWinControl* Control) {
    Control->HandleNeeded();
    Control->Update();
    // A control whose own Update only redraws its picture and invalidates is painted here.
    Control->TWinControl::Update();
}
}  // namespace

std::vector<uint32_t> ReadWindow(TWinControl* Control, int32_t& Width, int32_t& Height) {
    PaintPending(Control);
    return platform::qt::GrabHost(*Control->Host(), Width, Height);
}

std::vector<uint32_t> ReadSurface(TWinControl* Control, int32_t& Width, int32_t& Height) {
    PaintPending(Control);
    TBitmap* s = Control->GetSurface();
    Width = s->GetWidth();
    Height = s->GetHeight();
    // A negative height counts as zero rows.
    std::vector<uint32_t> pixels(static_cast<size_t>(Width) * static_cast<size_t>(std::max(Height, 0)));
    for (int32_t y = 0; y < Height; ++y) {
        // Each surface pixel is four bytes in blue, green, red order, packed as 0x00RRGGBB: bytes
        // 10 20 30 hex become 0x00302010.
        const auto* row = static_cast<const uint8_t*>(s->GetScanLine(y));
        for (int32_t x = 0; x < Width; ++x)
            pixels[static_cast<size_t>(y) * Width + x] = (row[x * 4 + 2] << 16) | (row[x * 4 + 1] << 8) | row[x * 4];
    }
    return pixels;
}

bool ChooseMenuBarItem(TWinControl* Control, const std::vector<int32_t>& Path) {
    return platform::qt::ChooseMenuBarPath(HostOf(Control), Path);
}

void MouseMove(TWinControl* Control, int32_t X, int32_t Y) {
    platform::qt::MouseMoveHost(HostOf(Control), X, Y);
}

bool TypeText(TWinControl* Control, const std::string& Text) {
    return platform::qt::TypeIntoHost(HostOf(Control), Text);
}

bool PickComboItem(TWinControl* Control, int32_t Index) {
    return platform::qt::PickFromHost(HostOf(Control), Index);
}

void WhenModalShown(std::function<void(TCustomForm* Form)> Action) {
    std::lock_guard lock(gMutex);
    // Actions keep the order in which they were queued, and each shown form takes the oldest.
    gModalActions.push_back(std::move(Action));
}

void ClearModalActions() {
    std::lock_guard lock(gMutex);
    gModalActions.clear();
    // Both queues are emptied together.
    gShownActions.clear();
}

void WhenFormShown(std::function<void(TCustomForm* Form)> Action) {
    std::lock_guard lock(gMutex);
    gShownActions.push_back(std::move(Action));
}

}  // namespace TestHooks

namespace platform::detail {

// The action runs from the modal loop's next pass through Qt's events, not from inside ShowModal, so it
// sees the form as the loop does and may end it or open other modal forms.
namespace {

// Schedules the oldest action of Actions on Form, run while Still(form) holds.
void ScheduleShownAction(std::deque<std::function<void(TCustomForm*)>>& Actions, TCustomForm* Form,
                         bool (*Still)(TCustomForm*)) {
    // The action is taken out under the lock and runs later, outside it, so it may queue further
    // actions without blocking on the mutex.
    std::function<void(TCustomForm*)> action;
    {
        std::lock_guard lock(TestHooks::gMutex);
        if (Actions.empty()) return;
        action = std::move(Actions.front());
        Actions.pop_front();
    }
    // The handle is kept instead of the pointer: FindControl looks the form up again when the pass
    // comes, so a form destroyed in the meantime drops the action.
    const HWND handle = Form->GetHandle();
    platform::qt::RunAtNextPass([handle, Still, action = std::move(action)] {
        auto* form = dynamic_cast<TCustomForm*>(FindControl(handle));
        // Still checks the form's state again at run time and drops the action when it no longer
        // holds.
        if (!form || !Still(form)) return;
        // Pending paints run first, so the action reads finished pixels.
        PaintPendingWindows();
        GuardDispatch([&] { action(form); });
    });
}

}  // namespace

void ModalFormShown(TCustomForm* Form) {
    ScheduleShownAction(TestHooks::gModalActions, Form, [](TCustomForm* f) {
        // The form must still be modal with no modal result yet, so an action is dropped once its
        // loop is closing.
        return f->GetFormState().contains(fsModal) && f->GetModalResult() == mrNone;
    });
}

void FormShown(TCustomForm* Form) {
    // Being visible is enough for forms shown without a modal loop.
    ScheduleShownAction(TestHooks::gShownActions, Form, [](TCustomForm* f) { return f->GetVisible(); });
}

}  // namespace platform::detail
