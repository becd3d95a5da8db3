// Hooks for tests that drive real windows: message boxes are recorded and answered, file dialogs
// answered from a script, shell-open requests captured instead of run, input sent as Qt events, and any
// windowed control's surface read back as pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/QtDialogs.h"

class TControl;
class TCustomForm;
class TTimer;
class TWinControl;

namespace TestHooks {

struct RecordedMessageBox {
    std::string Text;
    std::string Caption;
    platform::qt::MessageIcon Icon = platform::qt::miNone;
    std::vector<int32_t> Buttons;
    int32_t DefaultId = 0;
    int32_t Answer = 0;
};

// On: message boxes are recorded instead of shown (always on a headless platform). The answer is the
// next queued one, else the default button.
void RecordMessageBoxes(bool On);
bool RecordingMessageBoxes();
void QueueMessageBoxAnswer(int32_t Id);
std::vector<RecordedMessageBox> MessageBoxes();
void ClearMessageBoxes();

// The next file dialog answers with these files (Accept false: cancelled) instead of showing.
void ScriptFileDialog(bool Accept, const std::vector<std::string>& Files, int32_t FilterIndex = 1);
std::vector<platform::qt::FileDialogRequest> FileDialogs();
void ClearFileDialogs();

// A step of a file dialog that is shown and driven, run inside its modal loop through the dialog's own
// widgets, so that every event fires as it does for a person: fdSelect makes the file Text the current
// and selected item of the list (as the keys do), fdClick clicks the item of each file Text names (one per
// line, all in the same turn of the event loop) with the mouse as the window system reports a click,
// fdTypeName types Text into the name field, fdPickName picks entry Index (1-based) from the name field's
// history list (a name field without one ignores it), fdChooseType chooses file type Index (1-based) from
// the type list, fdOpenFolder enters the folder Text through the name field and the accept button, fdAccept and
// fdCancel press those buttons, fdSaveImage saves the dialog window as the PNG file Text, fdRun calls Run.
enum FileDialogAction : uint8_t {
    fdSelect, fdClick, fdTypeName, fdPickName, fdChooseType, fdOpenFolder, fdAccept, fdCancel, fdSaveImage, fdRun
};
struct FileDialogStep {
    FileDialogAction Action;
    std::string Text;
    int32_t Index = 0;
    std::function<void()> Run;
};
// The next file dialog that no ScriptFileDialog answers is shown (also on a headless platform) and runs
// these steps one after another; when they end with the dialog still open, it is cancelled.
void ScriptFileDialogSteps(std::vector<FileDialogStep> Steps);

// The next colour dialog answers Accept with Rgb (0xRRGGBB); the next font dialog with Font. Unscripted
// dialogs on a headless platform are cancelled. The requests (the starting colour or font) are kept.
void ScriptColorDialog(bool Accept, uint32_t Rgb);
std::vector<platform::qt::ColorDialogRequest> ColorDialogs();
void ScriptFontDialog(bool Accept, const platform::qt::FontChoice& Font);
std::vector<platform::qt::FontChoice> FontDialogs();
// The next video compression dialog answers Accept with the handler and the quality (0 to 100); the
// requests (the choice the dialog starts from) are kept.
void ScriptCompressionDialog(bool Accept, uint32_t Handler, int32_t Quality);
std::vector<platform::qt::CompressionChoice> CompressionDialogs();

// The next printer setup dialog answers Accept with Choice; the requests (the choice the dialog starts
// from) are kept. Unscripted ones on a headless platform are cancelled.
void ScriptPrinterSetupDialog(bool Accept, const platform::qt::PageSetupChoice& Choice);
std::vector<platform::qt::PageSetupChoice> PrinterSetupDialogs();

// On: shell-open requests are recorded, not run.
void RecordShellOpen(bool On);
std::vector<std::string> ShellOpenRequests();
void ClearShellOpenRequests();

// Input through Qt's own event path: a click at client point X, Y of the control's window (the
// control's handle is created if needed), and a key with its Qt modifiers bits (1 Shift, 2 Ctrl, 4 Alt)
// to the widget that has the keyboard focus, else the active window, else (where Qt activates no window,
// as offscreen) the framework's active form or the control it gave the focus to.
void Click(TWinControl* Control, int32_t X, int32_t Y, bool Right = false);
void PressKey(uint16_t VirtualKey, uint32_t Modifiers = 0);
// A drag with the left button as a person makes it: pressed at client point X, Y of Source, moved in
// steps (the source's window keeps the mouse, as it does on the screen) to client point TX, TY of
// Target, released there. The windows must be shown.
void MouseDrag(TWinControl* Source, int32_t X, int32_t Y, TControl* Target, int32_t TX, int32_t TY);

// The timer's period ends now, as if its interval had passed: its OnTimer runs the way the clock runs
// it (an error is shown in the message box). A timer that is not running does nothing.
void ElapseTimer(TTimer* Timer);

// The window timers (SetTimer) of the control's window as (id, interval in ms) pairs, ordered by id;
// none without a window. ElapseWindowTimer ends the period of timer IDEvent now, as the clock would,
// and hands WM_TIMER to the window at once; false when that timer does not run.
std::vector<std::pair<uintptr_t, uint32_t>> WindowTimers(TWinControl* Control);
bool ElapseWindowTimer(TWinControl* Control, uintptr_t IDEvent);

// Uses the control's scroll bar (SB_HORZ or SB_VERT) as a person would: Code is SB_LINEUP, SB_LINEDOWN,
// SB_PAGEUP, SB_PAGEDOWN, SB_TOP or SB_BOTTOM. False when the bar is not shown.
bool ScrollBarAction(TWinControl* Control, int32_t Bar, uint16_t Code);

// Saves what the window shows as a PNG file: the screen's pixels where the desktop can be read (X11),
// else the window rendered on its own. False when the file can't be written.
bool SaveWindowImage(TWinControl* Control, const std::string& Path);

// On: OpenClipboard fails, as when another program holds the clipboard open.
void RefuseClipboardOpen(bool On);

// The control's whole window as it shows it (frame and scroll bars included), top-down 0x00RRGGBB.
std::vector<uint32_t> ReadWindow(TWinControl* Control, int32_t& Width, int32_t& Height);
// The control's surface as top-down 0x00RRGGBB pixels.
std::vector<uint32_t> ReadSurface(TWinControl* Control, int32_t& Width, int32_t& Height);

// Hovering and modal forms, for dialogs that tests drive while they are shown.
//
// MouseMove moves the mouse to client point X, Y of the control's window with no button held, through
// Qt's own event path as Click does: the window gets WM_MOUSEMOVE without button flags (a hover).
void MouseMove(TWinControl* Control, int32_t X, int32_t Y);
// TypeText types Text over the whole text of an edit (or of a combo box one can type into) as a person
// does: everything is selected and Text typed in one go, so OnChange comes once when the text changes.
// False when the control has no text field.
bool TypeText(TWinControl* Control, const std::string& Text);
// PickComboItem picks item Index from a combo box's list as a person does with the mouse: the box raises
// OnChange, then OnSelect. False when the control is no combo box or has no such item.
bool PickComboItem(TWinControl* Control, int32_t Index);
// WhenModalShown runs Action once the next form shown with ShowModal is visible and active: from inside
// that form's modal loop, after its pending paints, with the form as argument. Actions queue up and each
// ShowModal takes the oldest, so a script for nested dialogs queues the outer dialog's action first; an
// action may hover, click, press keys, read surfaces, set the modal result or open further modal forms
// (which take the next actions). An action whose form is no longer modal when its turn comes is dropped.
void WhenModalShown(std::function<void(TCustomForm* Form)> Action);
// Drops the actions no ShowModal has taken yet.
void ClearModalActions();
// WhenFormShown is WhenModalShown for forms shown without a modal loop of their own (Show): Action runs
// once the next such form is visible, from the event loop, after its pending paints, with the form as
// argument; actions queue up in the same way. An action whose form is hidden or gone by then is dropped.
// ClearModalActions drops these too.
void WhenFormShown(std::function<void(TCustomForm* Form)> Action);

}  // namespace TestHooks
