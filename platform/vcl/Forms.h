// Forms and the application: TCustomForm/TForm (top-level windows, show, close, modal loops, full
// screen), TApplication (title, form creation, the message loop, exception display) and TScreen.
//
// Events on programmatic changes, as the framework raises them:
//   Show / Visible := true        OnShow, then OnActivate when the form becomes the active one
//   Hide / Visible := false       OnHide, OnDeactivate
//   Close                         OnCloseQuery, then OnClose (not for a modal form: ModalResult := mrCancel)
//   ModalResult := value          ends ShowModal, which then asks OnCloseQuery and raises OnClose
//   SetBounds, WindowState        OnResize when the client size changed
//   Caption, BorderStyle, ...     no event
//   AfterConstruction / Free      OnCreate / OnDestroy
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

class TMainMenu;

enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;
enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TPosition : uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter,
};
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormStateItem : uint8_t { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = Set<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Raises OnCreate once the derived constructor has built the form; Application->CreateForm calls it,
    // and code that creates a form with new calls it after construction.
    virtual void AfterConstruction();

    void SetText(const std::string& Value) override;
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle GetFormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value);
    TFormState GetFormState() const { return FFormState; }
    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    bool GetActive() const { return FActive; }
    TMainMenu* GetMenu() const { return FMenu; }
    // The menu shows as a bar along the top of the window, above the aligned controls; its items are
    // read each time the form is shown.
    void SetMenu(TMainMenu* Value);
    // The form's own surface canvas (OnPaint draws here).
    TCanvas* GetCanvas() { return GetSurface()->GetCanvas(); }
    // A full-screen form: borderless and maximised.
    bool IsFullScreen() const { return FBorderStyle == bsNone && FWindowState == wsMaximized; }

    void SetVisible(bool Value) override;
    void Show();
    void Hide();
    void Close();
    // OnCloseQuery's answer (true when no handler).
    virtual bool CloseQuery();
    // Shows the form modally: a nested event loop runs until ModalResult is set (Escape and Enter reach
    // the Cancel and default buttons through CM_DIALOGKEY), then the form hides and the result returns.
    virtual TModalResult ShowModal();
    // Frees the form once the message that is running now has finished.
    void Release();
    // Brings the form to the front and makes it the active form.
    void BringToFrontAndActivate();
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    bool IsTopLevel() const override { return true; }
    void CreateHandle() override;
    void BeforeDestruction() override;
    void PaintWindow(TCanvas* Canvas) override;
    void Dispatch(TMessage& Message) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void CMDialogKey(TMessage& Message);
    // The shortcuts of the action lists the form owns.
    bool IsShortCut(uint16_t Key, TShiftState Shift) override;
    bool PreviewKeyDown(uint16_t& Key, TShiftState Shift) override;
    bool PreviewKeyPress(char& Key) override;
    bool PreviewKeyUp(uint16_t& Key, TShiftState Shift) override;
    void WindowCloseRequested() override;
    void WindowActivated(bool Active) override;
    void WindowStateChanged(bool Maximized, bool Minimized) override;
    void WindowMoved(int32_t Left, int32_t Top) override;
    void AdjustClientRect(TRect& Rect) const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TApplication;
    friend class TScreen;
    void ApplyFrame();
    void ApplyPosition();
    void ApplyWindowState();
    void SetActive(bool Value);
    void CloseModal();
    void ShowMenuBar();

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TPosition FPosition = poDesigned;
    bool FKeyPreview = false;
    TModalResult FModalResult = mrNone;
    TFormState FFormState;
    TWinControl* FActiveControl = nullptr;
    TMainMenu* FMenu = nullptr;
    int32_t FMenuHeight = 0;
    bool FActive = false;
    bool FCreated = false;
    bool FPositioned = false;
    TRect FRestoreBounds;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;
// A help request: the command (HELP_CONTEXT for a topic) and its data; answers whether it was shown.
using THelpEvent = std::function<bool(uint16_t Command, int32_t Data, bool& CallHelp)>;
constexpr uint16_t HELP_CONTEXT = 1;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize();
    // Creates a form owned by the application; the first one becomes the main form.
    template <typename T>
    void CreateForm(T*& Reference) {
        Reference = new T(this);
        FormCreated(Reference);
    }
    // Shows the main form and runs the message loop until Terminate (closing the main form terminates).
    void Run();
    void Terminate();
    bool GetTerminated() const { return FTerminated; }
    // Runs every pending event and message (sent, posted, paints, timers), then returns.
    void ProcessMessages();
    // Waits for the next event and handles what is pending.
    void HandleMessage();
    // Shows the exception that is being handled (call inside a catch): nothing for EAbort; OnException
    // when assigned; otherwise a stop-icon message box with the title as caption.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);
    int32_t MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);
    // Asks for help topic Context: the application has no help viewer of its own, so OnHelp shows it;
    // true when a handler did.
    bool HelpContext(int32_t Context);

    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TCustomForm* GetMainForm() const { return FMainForm; }
    std::string GetExeName() const;
    bool GetShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool Value) { FShowMainForm = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    int32_t GetExitCode() const { return FExitCode; }
    // The hint of what the mouse is on ("short|long"; a highlighted menu item's sets it): OnHint
    // hears every change.
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value);
    // Hides the hint window when one is shown.
    void HideHint();

    TExceptionEvent OnException;
    THelpEvent OnHelp;
    TNotifyEvent OnIdle;
    TNotifyEvent OnHint;

private:
    friend class TCustomForm;
    void FormCreated(TCustomForm* Form);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    std::string FTitle;
    std::string FHint;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FShowMainForm = true;
    bool FShowHint = true;
    bool FHandlingException = false;
    int32_t FExitCode = 0;
};

// A cursor of our own: ARGB pixels, top row first, whose alpha is the mask (0 leaves the screen as it is),
// and the hot spot, the pixel that points.
struct TCursorImage {
    int32_t Width, Height, HotX, HotY;
    std::vector<uint32_t> Argb;
};
using HCURSOR = TCursorImage*;
using HICON = TCursorImage*;
// A cursor from ARGB pixels (top row first) with its hot spot; the screen's cursor table keeps it.
HCURSOR CreateCursorFromPixels(int32_t Width, int32_t Height, const uint32_t* Argb, int32_t HotX, int32_t HotY);

constexpr uint32_t DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3, DI_DEFAULTSIZE = 8;
// Draws the cursor at its own size with its top-left corner at (X, Y), blended through its mask. Our
// cursors have one size (SM_CXCURSOR), so Width and Height, and Step and Brush (no animated cursors, no
// flicker-free background), change nothing.
bool DrawIconEx(HDC DC, int32_t X, int32_t Y, HICON Icon, int32_t Width, int32_t Height, uint32_t Step,
                HBRUSH Brush, uint32_t Flags);

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetPixelsPerInch() const;
    TCursor GetCursor() const { return FCursor; }
    // crDefault lets every control show its own cursor again.
    void SetCursor(TCursor Value);
    // The arrow (crArrow) is a picture of our own; positive numbers are the ones given to SetCursors.
    HCURSOR GetCursors(int32_t Index) const;
    void SetCursors(int32_t Index, HCURSOR Value);
    int32_t GetFormCount() const { return static_cast<int32_t>(FForms.size()); }
    TCustomForm* GetForms(int32_t Index) const { return FForms.at(static_cast<size_t>(Index)); }
    TCustomForm* GetActiveForm() const { return FActiveForm; }

private:
    friend class TCustomForm;
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
};

extern TApplication* Application;
extern TScreen* Screen;

// The form a control sits on (the top-level parent), or null.
TCustomForm* GetParentForm(TControl* Control);

// Message box flags and answers.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr uint32_t MB_YESNOCANCEL = 0x03;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_RETRYCANCEL = 0x05;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONSTOP = 0x10;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// The platform's message box: Text, Caption, buttons, icon and default button from Flags; returns the
// ID of the button pressed (Escape: Cancel, or the only button).
int32_t MessageBox(HWND Wnd, const std::string& Text, const std::string& Caption, uint32_t Flags);
