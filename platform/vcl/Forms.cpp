// TCustomForm: top-level windows with their frame, position, window state, showing, closing and modal
// loops. The application object and the screen are in Forms_app.cpp.
#include "platform/vcl/Forms.h"

#include <algorithm>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Menus.h"

namespace {
// Both tool-window styles share one host frame; bsSizeable and any other value fall to the
// sizeable frame.
platform::qt::HostBorder HostBorderOf(TFormBorderStyle b) {
    switch (b) {
    case bsNone: return platform::qt::hbNone;
    case bsSingle: return platform::qt::hbSingle;
    case bsDialog: return platform::qt::hbDialog;
    case bsToolWindow:
    case bsSizeToolWin: return platform::qt::hbToolWindow;
    default: return platform::qt::hbSizeable;
    }
}
}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // A new form stays hidden until Show or Visible, and its colour and font do not follow a
    // parent.
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clBtnFace;
    FWidth = 320;
    FHeight = 240;
    // This replaces the inherited control style outright rather than adding to it.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Every form joins the screen's list at construction; the destructor removes it.
    Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
    auto& forms = Screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // The screen's active form and the application's main form are cleared here so neither is left
    // pointing at a freed form.
    if (Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
    if (Application->FMainForm == this) Application->FMainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
    // FCreated ensures OnCreate is raised once, however many times this is called.
    if (FCreated) return;
    FCreated = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
    if (OnDestroy) OnDestroy(this);
    TWinControl::BeforeDestruction();
}

void TCustomForm::CreateHandle() {
    TWinControl::CreateHandle();
    // Caption and frame may have been set while there was no host; both are pushed to the new
    // window here.
    FHost->SetCaption(FText);
    ApplyFrame();
}

void TCustomForm::SetText(const std::string& Value) {
    TControl::SetText(Value);
    if (FHost) FHost->SetCaption(Value);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The window state is applied again because IsFullScreen depends on the border style as well.
    ApplyFrame();
    ApplyWindowState();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    FBorderIcons = Value;
    ApplyFrame();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle) return;
    FFormStyle = Value;
    ApplyFrame();
}

void TCustomForm::ApplyFrame() {
    if (!FHost) return;
    FHost->SetFrame(HostBorderOf(FBorderStyle), FFormStyle == fsStayOnTop, FBorderIcons.contains(biSystemMenu),
                    FBorderIcons.contains(biMinimize), FBorderIcons.contains(biMaximize));
}

// Choosing the current state again still reapplies it to the window and the bounds.
void TCustomForm::SetWindowState(TWindowState Value) {
    if (Value == FWindowState) {
        ApplyWindowState();
        return;
    }
    // Bounds are saved only when leaving the normal state, so going from maximised to minimised
    // keeps the normal bounds saved earlier.
    if (FWindowState == wsNormal) FRestoreBounds = GetBoundsRect();
    FWindowState = Value;
    ApplyWindowState();
}

// A maximised form covers the screen; a borderless maximised one is full screen. The framework's bounds
// follow at once, so layout code sees the new size before Qt reports it.
void TCustomForm::ApplyWindowState() {
    // The host is told only while the form is showing; SetVisible calls this again after the
    // window appears.
    if (FHost && GetShowing())
        FHost->SetWindowState(FWindowState == wsMaximized, FWindowState == wsMinimized, IsFullScreen());
    if (FWindowState == wsMaximized)
        TWinControl::SetBounds(0, 0, Screen->GetWidth(), Screen->GetHeight());
    else if (FWindowState == wsNormal && FRestoreBounds.Width() > 0) {
        // Restored once: bounds set afterwards in the normal state are the ones a later show keeps.
        const TRect restore = FRestoreBounds;
        // A zero width marks that no restore is pending.
        FRestoreBounds = TRect{};
        TWinControl::SetBounds(restore.Left, restore.Top, restore.Width(), restore.Height());
    }
}

// Maximise and minimise reports from the window system leave FWindowState as it is.
void TCustomForm::WindowStateChanged(bool Maximized, bool Minimized) {}

void TCustomForm::WindowMoved(int32_t Left, int32_t Top) {
    // Moves reported while maximised or minimised are ignored, so they cannot overwrite the normal
    // bounds.
    if (FWindowState == wsNormal) TWinControl::WindowMoved(Left, Top);
}

void TCustomForm::ApplyPosition() {
    // Position applies only on the first show; later shows keep wherever the form was moved.
    if (FPositioned) return;
    FPositioned = true;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        // Example: on a 1920×1080 screen a 320×240 form goes to (800, 420).
        SetBounds((Screen->GetWidth() - FWidth) / 2, (Screen->GetHeight() - FHeight) / 2, FWidth, FHeight);
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* ref = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(GetOwner()) : nullptr;
        // When the owner is not a form, or for poMainFormCenter, the main form is the reference;
        // with no main form, or when the form is the main form itself, the form is centred on the
        // screen.
        if (!ref) ref = Application->GetMainForm();
        if (ref && ref != this)
            SetBounds(ref->FLeft + (ref->FWidth - FWidth) / 2, ref->FTop + (ref->FHeight - FHeight) / 2, FWidth, FHeight);
        else
            SetBounds((Screen->GetWidth() - FWidth) / 2, (Screen->GetHeight() - FHeight) / 2, FWidth, FHeight);
        break;
    }
    default: break;
    }
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    FMenu = Value;
    // FreeNotification makes Notification clear FMenu if the menu is destroyed.
    if (Value) Value->FreeNotification(this);
    if (GetShowing()) {
        ShowMenuBar();
        // The menu bar's height changes the client area, so children are realigned.
        Realign();
    }
}

// A chosen item is clicked as every message is handled: what its handler raises is shown.
void TCustomForm::ShowMenuBar() {
    if (!FHost) return;
    const platform::qt::MenuEntry items =
        FMenu ? platform::detail::DescribeMenu(*FMenu) : platform::qt::MenuEntry{};
    FMenuHeight = platform::qt::SetMenuBar(*FHost, items, [this](const std::vector<int32_t>& Path) {
        platform::detail::GuardDispatch([&] {
            // The item is looked up by its path when it is clicked, so a menu removed since the
            // bar was built does nothing.
            if (TMenuItem* item = FMenu ? FMenu->ItemAtPath(Path) : nullptr) item->Click();
        });
    });
}

// Aligned children start below the menu bar.
void TCustomForm::AdjustClientRect(TRect& Rect) const { Rect.Top += FMenuHeight; }

void TCustomForm::SetModalResult(TModalResult Value) {
    FModalResult = Value;
    // The modal loop waits for events; make sure one comes.
    if (Value != mrNone) platform::qt::PostWake();
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    FActiveControl = Control;
    if (Control) {
        Control->FreeNotification(this);
        // A form that is not showing only remembers the control; BringToFrontAndActivate focuses
        // it when the form is shown.
        if (GetShowing() && Control->CanFocus()) Control->SetFocus();
    }
}

void TCustomForm::SetVisible(bool Value) {
    if (Value == FVisible) return;
    if (Value) {
        // Order matters here: the handle and position come before the window appears, so the first
        // frame is drawn in place. OnShow runs before the window is made visible, and the menu is
        // rebuilt on every show. ApplyWindowState comes after SetVisible because it only touches a
        // host that is showing.
        HandleNeeded();
        ApplyPosition();
        FVisible = true;
        FFormState += fsVisible;
        DoShow();
        ApplyFrame();
        ShowMenuBar();
        FHost->SetVisible(true);
        ApplyWindowState();
        Realign();
        Invalidate();
        BringToFrontAndActivate();
    } else {
        FVisible = false;
        FFormState -= fsVisible;
        DoHide();
        if (FHost) FHost->SetVisible(false);
        // Hiding also deactivates the form, which raises OnDeactivate after OnHide.
        SetActive(false);
    }
    UpdateShowing();
}

void TCustomForm::Show() {
    // The earlier visibility is recorded so FormShown is reported only when the form actually
    // appears. Modal forms are reported by ShowModal instead.
    const bool shown = FVisible;
    SetVisible(true);
    // SetVisible returns at once for a visible form, so this call is what brings an already
    // visible form to the front.
    BringToFrontAndActivate();
    if (!shown && !FFormState.contains(fsModal)) platform::detail::FormShown(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFrontAndActivate() {
    if (!FHost || !FVisible) return;
    FHost->Activate();
    if (FActiveControl && FActiveControl->CanFocus()) FActiveControl->SetFocus();
    else FHost->SetFocus();
    // Qt may not report activation (the offscreen platform never does); the framework's own notion of
    // the active form decides.
    SetActive(true);
}

void TCustomForm::WindowActivated(bool Active) {
    // Deactivation reports are ignored; a form loses active status only when another form
    // activates or it hides.
    if (Active) SetActive(true);
}

void TCustomForm::SetActive(bool Value) {
    if (Value == FActive) return;
    if (Value) {
        TCustomForm* previous = Screen->FActiveForm;
        // The previous form is deactivated first, so its OnDeactivate comes before this form's
        // OnActivate and only one form is ever active.
        if (previous && previous != this) previous->SetActive(false);
        Screen->FActiveForm = this;
        FActive = true;
        Activate();
    } else {
        FActive = false;
        if (Screen->FActiveForm == this) Screen->FActiveForm = nullptr;
        Deactivate();
    }
}

// Showing and activation come from the window system: as with every message, what their handlers
// raise is shown in the application's message box and the window goes on being shown.
void TCustomForm::Activate() {
    if (OnActivate) platform::detail::GuardDispatch([this] { OnActivate(this); });
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::DoShow() {
    if (OnShow) platform::detail::GuardDispatch([this] { OnShow(this); });
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

bool TCustomForm::CloseQuery() {
    // With no handler, closing is allowed.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
    // A modal form only sets the result here; ShowModal's loop then runs CloseModal, which asks
    // OnCloseQuery and raises OnClose.
    if (FFormState.contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application whatever OnClose chose, unless it chose caNone;
    // caFree frees the form later through Release.
    if (Application->GetMainForm() == this) Application->Terminate();
    else if (action == caHide) Hide();
    else if (action == caMinimize) SetWindowState(wsMinimized);
    else Release();
}

void TCustomForm::WindowCloseRequested() { Close(); }

void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    // A refusal resets the result, so ShowModal's loop keeps running.
    if (action == caNone) FModalResult = mrNone;
    else if (action == caFree) Release();
}

TModalResult TCustomForm::ShowModal() {
    // A visible, disabled or already modal form cannot enter the loop.
    if (FVisible || !FEnabled || FFormState.contains(fsModal))
        throw EInvalidOperation("Cannot make a visible window modal");
    HandleNeeded();
    FHost->SetModal(true);
    FFormState += fsModal;
    // The form that was active before is remembered so it can be reactivated once the modal form
    // closes.
    TCustomForm* previous = Screen->FActiveForm;
    FModalResult = mrNone;
    try {
        Show();
        platform::detail::ModalFormShown(this);
        // Each pass waits for one event. Application termination ends the loop with mrCancel
        // without asking OnCloseQuery.
        do {
            Application->HandleMessage();
            if (Application->GetTerminated()) FModalResult = mrCancel;
            else if (FModalResult != mrNone) CloseModal();
        } while (FModalResult == mrNone);
    } catch (...) {
        // On an exception the modal flag and the hidden window are restored before the exception
        // propagates.
        FFormState -= fsModal;
        if (FHost) FHost->SetModal(false);
        Hide();
        throw;
    }
    FFormState -= fsModal;
    // The result is read before Hide, whose OnHide handler could set ModalResult again.
    const TModalResult result = FModalResult;
    Hide();
    if (FHost) FHost->SetModal(false);
    if (previous && previous != this && previous->FVisible) previous->BringToFrontAndActivate();
    return result;
}

// Posting instead of freeing lets the running handler finish before Dispatch frees the form.
void TCustomForm::Release() { PostMessage(GetHandle(), CM_RELEASE, 0, 0); }

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_RELEASE: Free(); return;  // nothing of this object may be touched after this
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    default: TWinControl::Dispatch(Message);
    }
}

void TCustomForm::PaintWindow(TCanvas* Canvas) {
    // The Canvas argument is not used; OnPaint draws through GetCanvas.
    if (OnPaint) OnPaint(this);
}

void TCustomForm::CMDialogKey(TMessage& Message) {
    const uint16_t key = static_cast<uint16_t>(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    // Alt combinations are left to other handlers.
    if (shift.contains(ssAlt)) return;
    if (key == VK_TAB && !shift.contains(ssCtrl)) {
        // Tab moves forward and Shift+Tab backward, only among tab stops; Ctrl+Tab is not handled
        // here. Result 1 marks the key as handled.
        SelectNext(FActiveControl, !shift.contains(ssShift), true);
        Message.Result = 1;
        return;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        if (FActiveControl) {
            // Arrow keys move among all focusable controls, tab stop or not, and only when a
            // control is already active.
            SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
            Message.Result = 1;
        }
        return;
    }
    // Enter and Escape: the children that answer them (default and cancel buttons) get the key.
    for (TControl* c : FControls) {
        // Only direct children are asked, in FControls order; the first one that answers nonzero
        // takes the key.
        if (!c->GetVisible() || !c->GetEnabled()) continue;
        if (c->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) {
            Message.Result = 1;
            return;
        }
    }
}

void TCustomForm::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    std::vector<TWinControl*> order;
    // Controls are collected depth first, each parent before its children, which gives the tab
    // order.
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (int32_t i = 0; i < parent->GetControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(parent->GetControl(i))) {
                order.push_back(w);
                collect(w);
            }
    };
    collect(this);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), CurControl);
    const size_t n = order.size();
    // With no current control, going forward starts at n−1 so the first step lands on index 0;
    // going backward starts at 0 so it lands on n−1.
    size_t start = it == order.end() ? (GoForward ? n - 1 : 0) : static_cast<size_t>(it - order.begin());
    for (size_t step = 1; step <= n; ++step) {
        // Example: with n = 4 and the current control at index 3, going forward visits 0, 1, 2,
        // then 3 itself. The current control is tried last, so it is reselected when nothing else
        // can take focus.
        const size_t i = GoForward ? (start + step) % n : (start + n - step) % n;
        TWinControl* w = order[i];
        if (w->CanFocus() && (!CheckTabStop || w->GetTabStop())) {
            SetActiveControl(w);
            return;
        }
    }
}

bool TCustomForm::IsShortCut(uint16_t Key, TShiftState Shift) {
    // Only action lists the form owns directly are asked.
    for (int32_t i = 0; i < GetComponentCount(); ++i)
        if (auto* list = dynamic_cast<TCustomActionList*>(GetComponent(i)); list && list->IsShortCut(Key, Shift))
            return true;
    return false;
}

bool TCustomForm::PreviewKeyDown(uint16_t& Key, TShiftState Shift) {
    if (!FKeyPreview) return false;
    // With KeyPreview on, the form's handlers see the key first; zeroing Key consumes it, and the
    // control never receives it.
    KeyDown(Key, Shift);
    return Key == 0;
}

bool TCustomForm::PreviewKeyPress(char& Key) {
    if (!FKeyPreview) return false;
    KeyPress(Key);
    return Key == 0;
}

bool TCustomForm::PreviewKeyUp(uint16_t& Key, TShiftState Shift) {
    if (!FKeyPreview) return false;
    KeyUp(Key, Shift);
    return Key == 0;
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Pointers registered through FreeNotification are cleared when their target is removed.
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == reinterpret_cast<TComponent*>(FMenu)) FMenu = nullptr;
}

TCustomForm* GetParentForm(TControl* Control) {
    while (Control && Control->GetParent()) Control = Control->GetParent();
    // The result is null when the topmost parent is not a form.
    return dynamic_cast<TCustomForm*>(Control);
}
