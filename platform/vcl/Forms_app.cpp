// TApplication (message loop, form creation, exception display), TScreen and the message box.
#include <unistd.h>

#include <climits>
#include <iterator>
#include <map>
#include <memory>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Gui.h"

// Both globals are created during static initialisation; the dispatch hooks below still test
// Application for null before using it.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace platform::detail {

// The platform layer calls this when dispatching a message raises. HandleException reads the
// exception in flight with std::current_exception, so this shows something only while a handler is
// active.
void HandleDispatchException() {
    if (Application) Application->HandleException(nullptr);
}

// A quit request from the platform ends Run's loop through Terminate, just as an application's own
// call would.
void QuitRequested(int32_t exitCode) {
    if (Application) Application->Terminate();
}

} // namespace platform::detail

namespace {

// Every control of a shown form lets its action update its state while the application is idle, so an
// action's OnUpdate keeps its clients current.
void UpdateActions(TControl* Control) {
    // Each control asks its own action first and then its children, depth first, so a form's
    // action runs before the actions of the controls it contains.
    Control->InitiateAction();
    if (auto* w = dynamic_cast<TWinControl*>(Control))
        for (int32_t i = 0; i < w->GetControlCount(); ++i)
            UpdateActions(w->GetControl(i));
}

void UpdateShownFormsActions() {
    // A hidden form is skipped together with all its controls. Screen is tested on each pass, so
    // nothing runs before it exists.
    for (int32_t i = 0; Screen && i < Screen->GetFormCount(); ++i)
        if (TCustomForm* form = Screen->GetForms(i); form->GetVisible()) UpdateActions(form);
}

} // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() { platform::detail::EnsureGui(); }

void TApplication::FormCreated(TCustomForm* Form) {
    // The first form created becomes the main form; later forms leave it unchanged.
    if (!FMainForm) FMainForm = Form;
    Form->AfterConstruction();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Clearing the pointer when the main form is removed keeps Run and later calls from reaching a
    // destroyed form.
    if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

void TApplication::Run() {
    platform::detail::EnsureGui();
    // The main form is shown once, before the loop starts. With FShowMainForm false it stays
    // hidden until code shows it.
    if (FMainForm && FShowMainForm) FMainForm->Show();
    // An error of one message never ends the loop.
    while (!FTerminated)
        platform::detail::GuardDispatch([this] { HandleMessage(); });
}

void TApplication::SetHint(const std::string& Value) {
    // OnHint fires only on an actual change, so setting the same text twice raises it once.
    if (Value == FHint) return;
    FHint = Value;
    if (OnHint) OnHint(this);
}

void TApplication::HideHint() { platform::qt::HideToolTip(); }

void TApplication::Terminate() {
    // PostWake lets a wait inside HandleMessage return, so the loop in Run sees FTerminated at
    // once instead of after the next outside event.
    FTerminated = true;
    platform::qt::PostWake();
}

void TApplication::ProcessMessages() {
    // Unlike HandleMessage, this does not wait for events and runs neither action updates nor
    // OnIdle, so it can be called from inside a long handler. Here sent messages are served before
    // platform events.
    platform::detail::EnsureGui();
    platform::detail::ServeSentMessages();
    platform::qt::ProcessPendingEvents();
    platform::detail::DispatchPostedMessages();
    platform::detail::PaintPendingWindows();
}

void TApplication::HandleMessage() {
    platform::detail::EnsureGui();
    // One pass of the loop: process platform events, serve sent and then posted messages, and
    // paint. Only after that does idle work run (action updates, then OnIdle), with the queue
    // drained.
    platform::qt::ProcessEventsWaiting();
    platform::detail::ServeSentMessages();
    platform::detail::DispatchPostedMessages();
    platform::detail::PaintPendingWindows();
    UpdateShownFormsActions();
    if (OnIdle) OnIdle(this);
}

bool TApplication::HelpContext(int32_t Context) {
    // Without OnHelp the result is false. The flag handed to OnHelp is not read back.
    bool callHelp = true;
    return OnHelp && OnHelp(HELP_CONTEXT, Context, callHelp);
}

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr current = std::current_exception();
    // Outside a catch handler there is no exception to show, so nothing happens.
    if (!current) return;
    // An error raised while an error is being shown would nest message boxes without end.
    if (FHandlingException) return;
    FHandlingException = true;
    // The guard clears the flag however the handler ends, including when OnException itself
    // raises, so a later error is shown again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FHandlingException};
    try {
        std::rethrow_exception(current);
    } catch (EAbort&) {
    } catch (Exception& e) {
        // EAbort is caught first and dropped silently. A framework Exception goes to OnException
        // when one is assigned, otherwise to the message box.
        if (OnException)
            OnException(Sender, e);
        else
            ShowException(e);
    } catch (std::exception& e) {
        // A standard exception is wrapped to carry its what() text, and anything else gets a fixed
        // text, so OnException always receives an Exception.
        Exception wrapped(e.what());
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& E) {
    std::string text = E.Message;
    // A full stop is added unless the text is empty or ends in '.' or a character that sorts at or
    // below it. "Disk full" becomes "Disk full.", while "Done." stays unchanged.
    if (!text.empty() && text.back() > '.') text += '.';
    // Shown with the application's title as caption, a single OK button and the stop icon.
    MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
}

int32_t TApplication::MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    return ::MessageBox(nullptr, Text, Caption, Flags);
}

std::string TApplication::GetExeName() const {
    char buf[PATH_MAX];
    // readlink writes no terminating null, so the length n builds the string. A failure (-1) or a
    // zero-length result gives an empty name.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

HCURSOR CreateCursorFromPixels(int32_t Width, int32_t Height, const uint32_t* Argb, int32_t HotX,
                               int32_t HotY) {
    // The caller owns the returned image; the screen's cursor table takes it over through
    // SetCursors.
    auto* c = new TCursorImage{Width, Height, HotX, HotY, {}};
    // The product is taken in size_t so Width*Height cannot overflow int32. Argb must hold that
    // many pixels, row by row.
    c->Argb.assign(Argb, Argb + static_cast<size_t>(Width) * static_cast<size_t>(Height));
    return c;
}

namespace {

// The arrow: black outline, white inside, its tip one pixel in from the corner (the hot spot).
std::unique_ptr<TCursorImage> ArrowCursor() {
    // clang-format off
    static const char* const rows[] = {
        "",
        " X",
        " XX",
        " X.X",
        " X..X",
        " X...X",
        " X....X",
        " X.....X",
        " X......X",
        " X.......X",
        " X........X",
        " X.....XXXXX",
        " X..X..X",
        " X.X X..X",
        " XX  X..X",
        " X    X..X",
        "      X..X",
        "       XX",
    };
    // clang-format on
    std::vector<uint32_t> argb(32 * 32, 0);
    // Each row string is read to its end. 'X' becomes an opaque black pixel and any other
    // non-space an opaque white one. Spaces and pixels past a row's end keep 0, which is fully
    // transparent.
    for (size_t y = 0; y < std::size(rows); ++y)
        for (size_t x = 0; rows[y][x]; ++x)
            if (rows[y][x] != ' ') argb[y * 32 + x] = rows[y][x] == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
    return std::unique_ptr<TCursorImage>(CreateCursorFromPixels(32, 32, argb.data(), 1, 1));
}

// The screen's cursor table owns the cursors given to it.
std::map<int32_t, std::unique_ptr<TCursorImage>>& CursorTable() {
    // The table is built on first use inside the function, so it exists whenever a cursor is
    // looked up, whatever order globals are made in. It holds crArrow from the start.
    static std::map<int32_t, std::unique_ptr<TCursorImage>> table = [] {
        std::map<int32_t, std::unique_ptr<TCursorImage>> t;
        t[crArrow] = ArrowCursor();
        return t;
    }();
    return table;
}

} // namespace

// The icon is drawn at (X, Y) at its own Width x Height, using its alpha. A missing context or
// icon returns false without drawing.
bool DrawIconEx(HDC DC, int32_t X, int32_t Y, HICON Icon, int32_t, int32_t, uint32_t, HBRUSH, uint32_t) {
    if (!DC || !Icon) return false;
    ICONPIXELS pixels;
    pixels.width = Icon->Width, pixels.height = Icon->Height, pixels.argb = Icon->Argb, pixels.alpha = true;
    return DrawIconPixels(DC, X, Y, Icon->Width, Icon->Height, pixels);
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int32_t TScreen::GetWidth() const { return platform::qt::ScreenWidth(); }
int32_t TScreen::GetHeight() const { return platform::qt::ScreenHeight(); }
int32_t TScreen::GetPixelsPerInch() const { return platform::qt::ScreenDpi(); }

void TScreen::SetCursor(TCursor Value) {
    // An unchanged value does not touch the platform's override cursor.
    if (Value == FCursor) return;
    FCursor = Value;
    platform::qt::SetOverrideCursor(Value);
}

HCURSOR TScreen::GetCursors(int32_t Index) const {
    auto it = CursorTable().find(Index);
    // The image stays owned by the table; an index with no cursor gives null.
    return it == CursorTable().end() ? nullptr : it->second.get();
}

void TScreen::SetCursors(int32_t Index, HCURSOR Value) {
    // Null images and indexes of 0 or below are ignored, and such an image is not taken over.
    if (!Value || Index <= 0) return;
    platform::qt::RegisterCursor(Index, Value->Width, Value->Height, Value->Argb.data(), Value->HotX,
                                 Value->HotY);
    // reset deletes any image already stored at Index and keeps Value, so the caller must not free
    // it afterwards.
    CursorTable()[Index].reset(Value);
}

namespace {

struct ButtonSet {
    std::vector<std::pair<std::string, int32_t>> buttons;
    int32_t escape;
};

ButtonSet ButtonsOf(uint32_t flags) {
    // The low four bits choose the button set and the result for escape. Any unknown value falls
    // back to a single OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {{{"OK", IDOK}, {"Cancel", IDCANCEL}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}}, IDABORT};
    case MB_YESNOCANCEL:
        return {{{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}}, IDCANCEL};
    case MB_YESNO:
        return {{{"&Yes", IDYES}, {"&No", IDNO}}, IDNO};
    case MB_RETRYCANCEL:
        return {{{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}}, IDCANCEL};
    default:
        return {{{"OK", IDOK}}, IDOK};
    }
}

platform::qt::MessageIcon IconOf(uint32_t flags) {
    // Bits 4 to 7 choose the icon; a value matching none of the known icons gives no icon.
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return platform::qt::miStop;
    case MB_ICONQUESTION:
        return platform::qt::miQuestion;
    case MB_ICONWARNING:
        return platform::qt::miWarning;
    case MB_ICONINFORMATION:
        return platform::qt::miInformation;
    default:
        return platform::qt::miNone;
    }
}

} // namespace

int32_t MessageBox(HWND Wnd, const std::string& Text, const std::string& Caption, uint32_t Flags) {
    platform::detail::EnsureGui();
    ButtonSet set = ButtonsOf(Flags);
    platform::qt::MessageBoxRequest r;
    r.Text = Text;
    r.Caption = Caption;
    r.Icon = IconOf(Flags);
    // Bits 8 to 11 give the default button's position, clamped to the last button. MB_DEFBUTTON2
    // (0x100) on OK/Cancel gives index 1, Cancel; a position of 3 with two buttons also picks the
    // second.
    const size_t def = std::min<size_t>((Flags >> 8) & 0x0F, set.buttons.size() - 1);
    r.DefaultId = set.buttons[def].second;
    r.EscapeId = set.escape;
    r.Buttons = std::move(set.buttons);
    return platform::qt::ShowMessageBox(r);
}
