// The control classes of the framework: TControl (bounds, alignment, mouse, messages), TWinControl (a
// window of its own, created on first need, with focus, keys and children), TCustomControl (a surface
// bitmap of its own that Paint draws into) and TGraphicControl (no window; painted on its parent's
// surface). The windows are hosted by platform/qt; messages come from Messages.h.
//
// Events on programmatic changes, as the framework raises them:
//   SetBounds / Align / parent resize   OnResize when the size changed (WM_SIZE for windowed controls)
//   Constraints                         the size is clamped at once (OnResize when that changed it)
//   Visible, Enabled, Color, Font       no event (CM_*CHANGED messages reach the handlers, and a repaint)
//   Caption / Text                      no event (CM_TEXTCHANGED)
//   mouse and keys from the user        OnMouseDown/Move/Up, OnClick, OnDblClick, OnKeyDown/Press/Up
//   right click, WM_CONTEXTMENU         OnContextPopup, then (unless it handled the request) the
//                                       PopupMenu, else the parent's turn
//   dragging (BeginDrag, or DragMode     OnStartDrag when the drag starts; OnDragOver on the control under
//   dmAutomatic and the mouse moved)    the mouse (enter, move, leave); on release over a control that
//                                       accepted: its OnDragDrop; then the source's OnEndDrag
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"

class TWinControl;
class TPopupMenu;
class TBasicAction;
class TBasicActionLink;
namespace platform::qt {
class WindowHost;
class HostClient;
}

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateItem>;

enum TControlStyleItem : uint8_t {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
    csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
    csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
};
using TControlStyle = Set<TControlStyleItem>;

enum TControlStateItem : uint8_t { csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating, csCustomPaint, csDestroyingHandle };
using TControlState = Set<TControlStateItem>;

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;  // controls use bsNone and bsSingle
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The window and class styles of CreateParams that the platform honours: a frame around the client
// area (WS_EX_CLIENTEDGE a 2-pixel sunken edge, WS_BORDER a 1-pixel line in clWindowFrame, both
// together the line outside the edge), and a window painted whole after a resize in the direction its
// class asks for (CS_HREDRAW, CS_VREDRAW; without them only the uncovered strip is painted).
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;
struct TWndClass {
    uint32_t style = 0;
};
struct TCreateParams {
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    TWndClass WindowClass;
};

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The sides of the parent's client area a control keeps its distance to when the parent is resized.
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind>;

// The smallest and largest size a control may take; 0 leaves a side unbounded. A minimum set above the
// maximum raises the maximum with it, and the other way round. OnChange belongs to the control.
class TSizeConstraints : public TPersistent {
public:
    int32_t GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int32_t Value) { SetBound(FMaxHeight, FMinHeight, true, Value); }
    int32_t GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int32_t Value) { SetBound(FMaxWidth, FMinWidth, true, Value); }
    int32_t GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(int32_t Value) { SetBound(FMinHeight, FMaxHeight, false, Value); }
    int32_t GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(int32_t Value) { SetBound(FMinWidth, FMaxWidth, false, Value); }

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) const override;
    virtual void Change();

private:
    // Bound is a maximum (IsMax) or a minimum, Other the opposite bound of the same side.
    void SetBound(int32_t& Bound, int32_t& Other, bool IsMax, int32_t Value);

    int32_t FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// MousePos is in client coordinates, (-1, -1) when the menu was asked for from the keyboard; a handler
// that sets Handled keeps the menu from showing.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Dragging between controls is the framework's own (not the desktop's drag and drop): the source is
// the control being dragged, or the object its OnStartDrag hands out.
enum TDragMode : uint8_t { dmManual, dmAutomatic };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
class TDragObject : public TObject {};
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;

// Maps the WParam key flags of a mouse message to TShiftState.
TShiftState KeysToShiftState(WPARAM Keys);
// Maps the LParam key data of a key message to TShiftState.
TShiftState KeyDataToShiftState(LPARAM KeyData);

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int32_t GetLeft() const { return FLeft; }
    int32_t GetTop() const { return FTop; }
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    void SetLeft(int32_t Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int32_t Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual TRect GetClientRect() const;
    int32_t GetClientWidth() const { return GetClientRect().Width(); }
    int32_t GetClientHeight() const { return GetClientRect().Height(); }
    void SetClientWidth(int32_t Value);
    void SetClientHeight(int32_t Value);
    virtual void SetClientSize(int32_t AWidth, int32_t AHeight);

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    // Without alignment, the anchored sides keep the distances they had when the control was placed or
    // its bounds were last set; both sides of an axis anchored stretch the control, neither keeps its
    // centre in proportion. The default [akLeft, akTop] never moves it.
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a shown form.
    virtual bool GetShowing() const;
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    const std::string& GetCaption() const { return FText; }
    void SetCaption(const std::string& Value) { SetText(Value); }
    const std::string& GetText() const { return FText; }
    virtual void SetText(const std::string& Value);
    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }

    // Mouse enter and leave as the framework reports them (CM_MOUSEENTER / CM_MOUSELEAVE).
    bool GetMouseInControl() const { return FMouseInControl; }

    // The action the control shows (caption, enabled state, hint, visibility) and that a click runs when
    // OnClick is not assigned; the action's later changes reach the control, and freeing either side
    // unlinks them.
    TBasicAction* GetAction() const;
    void SetAction(TBasicAction* Value);
    // Lets the linked action update its state (its OnUpdate); the application calls it while idle.
    virtual void InitiateAction();

    // dmAutomatic: a left button press starts a drag once the mouse has moved 5 pixels.
    TDragMode GetDragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    // The cursor while the control under the mouse accepts the drag (crNoDrop otherwise).
    TCursor GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    // Starts dragging this control with the left button held: at once, or once the mouse has moved
    // Threshold pixels (-1: 5). Releasing the button drops; Escape or the right button cancels.
    void BeginDrag(bool Immediate, int32_t Threshold = -1);
    // Ends this control's drag: dropped on the control under the mouse when it accepts, else cancelled.
    void EndDrag(bool Drop);
    bool Dragging() const;

    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    // Runs the message through WndProc at once, on the calling thread, and returns its Result.
    LRESULT Perform(uint32_t Msg, WPARAM WParam, LPARAM LParam);
    void BringToFront();
    void SendToBack();
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;
    // The control's origin in the coordinates of the window it draws in (its own for windowed controls).
    virtual TPoint ClientOrigin() const;

    virtual void WndProc(TMessage& Message);
    // Routes a message by number to its handler; the default handler gets what no one handles.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TContextPopupEvent OnContextPopup;

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void Resize();
    virtual void ColorChanged();
    virtual void FontChanged();
    virtual void VisibleChanging() {}
    // The bounds changed: windowed controls move their window, the parent realigns.
    virtual void BoundsChanged(bool Resized);
    void ParentColorChanged();
    void ParentFontChanged();
    // Pops the control's popup menu at client point X, Y; true when there was one.
    bool ShowPopupMenu(int32_t X, int32_t Y);
    // A context menu is about to show; raises OnContextPopup.
    virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
    // Width and height as SetBounds takes them: no less than 0, within the constraints.
    void ConstrainSize(int32_t& Width, int32_t& Height) const;
    // A drag passes over the control: Accept starts true when OnDragOver is assigned (which decides),
    // false otherwise.
    virtual void DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int32_t X, int32_t Y);
    virtual void DoStartDrag(TDragObject*& DragObject);
    // Target is null for a cancelled drag or a drop nobody accepted.
    virtual void DoEndDrag(TObject* Target, int32_t X, int32_t Y);

    virtual void WMMouse(TMessage& Message);
    virtual void WMContextMenu(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMHitTest(TMessage& Message) { Message.Result = 1; }

    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The linked action changed, or was just linked. CheckDefaults false takes every property from a
    // TCustomAction Sender; true (an action linked while it loads) only those the control left at their
    // defaults.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    // The window whose surface this control's pixels live in.
    TWinControl* PaintWindow() const;

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TPopupMenu* FPopupMenu = nullptr;
    std::string FText;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState FControlState;
    bool FMouseInControl = false;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    std::unique_ptr<TBasicActionLink> FActionLink;
    TAnchors FAnchors{akLeft, akTop};
    std::unique_ptr<TSizeConstraints> FConstraints;

    friend class TWinControl;
    friend struct DragDriver;

private:
    // Takes the anchor distances from the bounds and the parent's client size now.
    void UpdateAnchorRules();
    // Moves and sizes the control as its anchors say for the parent's client size now.
    void AnchorToParent();

    TPoint FAnchorRules;         // per axis: the width, the position or the centre, as the anchors keep
    TPoint FOriginalParentSize;  // the parent's client size when the rules were taken
    bool FAnchorMove = false;    // the bounds being set come from the anchors, not from code
};

// A window of its own: created on first need, holds children in z-order, takes focus and keys.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();

    int32_t GetControlCount() const { return static_cast<int32_t>(FControls.size()); }
    TControl* GetControl(int32_t Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(const TControl* Control) const;
    // The visible, enabled child at a client point, topmost first (windowless ones only when
    // AllowWinControls is false).
    TControl* ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls = true) const;

    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    // The 3D look, taken from the parent while ParentCtl3D is on; setting it turns ParentCtl3D off and
    // hands the value on to the children that follow their parent.
    bool GetCtl3D() const { return FCtl3D; }
    virtual void SetCtl3D(bool Value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    int32_t GetTabOrder() const;
    void SetTabOrder(int32_t Value);
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;

    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    void Realign() { AlignControls(nullptr); }

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void SetVisible(bool Value) override;
    void SetEnabled(bool Value) override;
    bool GetShowing() const override;
    TRect GetClientRect() const override;
    TPoint ClientOrigin() const override;

    // Thread-safe: adds R (null: the client area) to the pending invalid area and schedules a paint.
    void InvalidateRect(const TRect* R);
    void Invalidate() override;
    // Paints now, synchronously, when the pending area is not empty (from a worker: sent to the GUI
    // thread, and the worker waits until the paint has run).
    void Update() override;
    void Repaint() override;
    // Thread-safe: the pending invalid area, false when nothing is pending.
    bool GetUpdateRect(TRect& R) const;
    void ValidateRect(const TRect* R);

    // The window's own pixels, client-sized (32 bits per pixel); created on first need.
    TBitmap* GetSurface();
    // Shows what the surface holds now in R (null: the client area) without painting, as drawing on a
    // window's device context shows at once.
    void ShowSurface(const TRect* R = nullptr);

    // The window's scroll bars (SB_HORZ, SB_VERT); see SetScrollInfo in Messages.h.
    int32_t SetScrollBarInfo(int32_t Bar, const SCROLLINFO& Info);
    bool GetScrollBarInfo(int32_t Bar, SCROLLINFO& Info) const;
    void ShowScrollBarOf(int32_t Bar, bool Show);
    bool ScrollBarVisible(int32_t Bar) const { return FScroll[Bar & 1].shown; }

    void Dispatch(TMessage& Message) override;
    // Catches what the handlers throw and hands it to the application (a C++ exception never leaves a
    // message dispatch).
    LRESULT MainWndProc(uint32_t Msg, WPARAM WParam, LPARAM LParam);

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    platform::qt::WindowHost* Host() const { return FHost.get(); }

protected:
    // The styles the window is made with; the platform reads them whenever it lays out the client area,
    // and a window that exists takes changed ones when it is made anew (RecreateWnd).
    virtual void CreateParams(TCreateParams& Params) const;
    // Makes the window anew (its children too) with what CreateParams says now; nothing without a window.
    void RecreateWnd();
    // Pixels of the frame on each side of the client area.
    int32_t FrameWidth() const;
    virtual void CreateHandle();
    virtual void DestroyHandle();
    // The window goes while the object is still whole, so WM_DESTROY reaches the derived handlers.
    void BeforeDestruction() override;
    // A top-level window has no parent window; forms override.
    virtual bool IsTopLevel() const { return false; }
    // The control may not take the focus by mouse (tool bars, NoFocus custom controls).
    virtual bool NoFocus() const { return false; }
    virtual void AlignControls(TControl* AControl);
    virtual void AdjustClientRect(TRect& Rect) const {}
    // Paints the window's own content into its surface; TCustomControl calls Paint.
    virtual void PaintWindow(TCanvas* Canvas) {}
    void PaintHandler(const TRect& Area);
    void PaintControls(TCanvas* Canvas, const TRect& Area);

    // A shortcut of the top-level window (a form's actions) runs before the key reaches any control: true
    // when one ran.
    virtual bool IsShortCut(uint16_t Key, TShiftState Shift) { return false; }
    // The form's key preview: true when it consumed the key.
    virtual bool PreviewKeyDown(uint16_t& Key, TShiftState Shift) { return false; }
    virtual bool PreviewKeyPress(char& Key) { return false; }
    virtual bool PreviewKeyUp(uint16_t& Key, TShiftState Shift) { return false; }
    virtual bool DoKeyDown(uint16_t& Key, TShiftState Shift);
    virtual bool DoKeyPress(char& Key);
    virtual bool DoKeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void DoEnter();
    virtual void DoExit();

    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void WMDestroy(TMessage& Message);
    virtual void WMKeyDown(TMessage& Message);
    virtual void WMKeyUp(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    // Showing flipped (the control's Visible, an ancestor's, or its parent changed).
    virtual void CMShowingChanged(TMessage& Message) {}
    // Sends CM_SHOWINGCHANGED when Showing differs from what the control was last told, and passes the
    // change on to the windowed children.
    void UpdateShowing();

    void BoundsChanged(bool Resized) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Window events of a top-level window (forms override).
    virtual void WindowCloseRequested() {}
    virtual void WindowActivated(bool Active) {}
    virtual void WindowStateChanged(bool Maximized, bool Minimized) {}
    virtual void WindowMoved(int32_t Left, int32_t Top);
    virtual void WindowResized(int32_t Width, int32_t Height);
    // The colour shown where the surface does not reach (before the first paint).
    virtual TColor SurfaceFill() const { return FColor; }

    std::vector<TControl*> FControls;  // z-order, bottom first
    std::unique_ptr<platform::qt::WindowHost> FHost;
    HWND FHandle = nullptr;
    std::unique_ptr<TBitmap> FSurface;
    bool FTabStop = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    int32_t FAlignLevel = 0;
    bool FPainting = false;
    bool FShowing = false;                // Showing as CM_SHOWINGCHANGED last told it
    TControl* FMouseControl = nullptr;    // windowless child under the mouse
    TControl* FCaptureControl = nullptr;  // windowless child that got the button down

    struct ScrollBarState {
        int32_t min = 0, max = 0, pos = 0, track = 0;
        uint32_t page = 0;
        bool shown = false, enabled = true;
    };
    ScrollBarState FScroll[2];

    mutable std::mutex FUpdateLock;
    TRect FUpdateRect;  // pending invalid area (bounding rectangle), guarded by FUpdateLock

private:
    friend class TControl;
    friend struct WinControlHostClient;
    void RouteMouseToChild(TMessage& Message);
    void SyncHostState();
    // Child's window joins this one's: made now, or, when it exists already (taken from another parent,
    // which hid it), moved here and shown as Child's Visible says.
    void AdoptWindow(TWinControl* Child);
    void SyncScrollBar(int32_t Bar);
    void ScrollBarsChanged(bool WasH, bool WasV);
    void SyncFrame();
    void InvalidateResized(int32_t OldWidth, int32_t OldHeight);
    std::unique_ptr<platform::qt::HostClient> FHostClient;
    TPoint FRefusedSize{-1, -1};  // the last size the window system reported beyond the constraints
};

// A windowed control that draws itself: Paint draws on Canvas, which is the control's own surface
// bitmap; drawing outside Paint lands in the surface too and shows at the next paint.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    TCanvas* GetCanvas();

protected:
    virtual void Paint() {}
    void PaintWindow(TCanvas* Canvas) override;
};

// A control without a window: it paints on its parent's surface, and gets the mouse by hit test.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // During Paint: the parent's surface canvas, moved to this control's origin and clipped to it.
    TCanvas* GetCanvas();
    // Called by the parent while painting; Canvas is already moved and clipped.
    void PaintTo(TCanvas* Canvas);

protected:
    virtual void Paint() {}
    TCanvas* FCanvas = nullptr;
};

// The control behind a window handle (GUI thread); null when the window is gone.
TWinControl* FindControl(HWND Wnd);
// The enabled control under a screen point (windowless controls included), or null.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);

// The desktop: every screen together, its own origin at the primary screen's top-left corner.
HWND GetDesktopWindow();
// The window the user works in: on X11 the one the window manager names active (its rectangle takes in
// the frame the manager draws); without a window manager our own active form; else none.
HWND GetForegroundWindow();
// A window's rectangle on the screen with its frame; its client area (origin 0, 0) and where a client
// point lies on the screen; whether it is maximised. False for a window that is gone.
bool GetWindowRect(HWND Wnd, TRect* Rect);
bool GetClientRect(HWND Wnd, TRect* Rect);
bool ClientToScreen(HWND Wnd, TPoint* Point);
bool IsZoomed(HWND Wnd);

// A device context for drawing on one of our windows' surface. The desktop's, and a window of another
// program's (which has no surface of ours), is a context over a copy of the screen taken now at the
// client area, null where the screen can't be read. With a null handle: a copy of the whole desktop
// taken now, a plain clWindow picture where the desktop can't be read. Give it back with ReleaseDC.
// GUI thread only.
HDC GetDC(HWND Wnd);
// A context over a copy of the screen taken now at the window's rectangle (the desktop: every screen),
// its origin at the rectangle's top-left corner; null where the screen can't be read.
HDC GetWindowDC(HWND Wnd);
int32_t ReleaseDC(HWND Wnd, HDC DC);
// The mouse position in screen coordinates.
bool GetCursorPos(TPoint* Point);
// Moves the mouse to a point in screen coordinates.
bool SetCursorPos(int32_t X, int32_t Y);

constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;
constexpr int32_t SM_CXVSCROLL = 2;
constexpr int32_t SM_CYHSCROLL = 3;
constexpr int32_t SM_CYCAPTION = 4;
constexpr int32_t SM_CXBORDER = 5;
constexpr int32_t SM_CYBORDER = 6;
constexpr int32_t SM_CXICON = 11;
constexpr int32_t SM_CYICON = 12;
constexpr int32_t SM_CXCURSOR = 13;
constexpr int32_t SM_CYCURSOR = 14;
constexpr int32_t SM_CXEDGE = 45;
constexpr int32_t SM_CYEDGE = 46;
constexpr int32_t SM_CXSMICON = 49;
constexpr int32_t SM_CYSMICON = 50;
constexpr int32_t SM_XVIRTUALSCREEN = 76;
constexpr int32_t SM_YVIRTUALSCREEN = 77;
constexpr int32_t SM_CXVIRTUALSCREEN = 78;
constexpr int32_t SM_CYVIRTUALSCREEN = 79;
// The primary screen's size, the rectangle of every screen together (its origin may be negative) and
// the fixed sizes of the window furniture (0 for an unknown index).
int32_t GetSystemMetrics(int32_t Index);
