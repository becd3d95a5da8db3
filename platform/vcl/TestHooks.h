// Hooks for tests that drive real windows through the framework's controls: clicks, keys, drags and
// hovers sent through Qt's own event path, timers ended at once, scroll bars, combo boxes and edits used
// as a person uses them, menu bar items chosen, any windowed control's surface read back as pixels, and
// actions run once a form is shown. The backend's recording and dialog scripts come with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/QtMenu.h"
#include "platform/qt/QtTestHooks.h"

class TControl;
class TCustomForm;
class TTimer;
class TWinControl;

namespace TestHooks {

// The next file dialog that no ScriptFileDialog answers is shown (also on a headless platform) and runs
// these steps one after another; when they end with the dialog still open, it is cancelled. What a Run
// step raises is shown as the message loop shows it and goes no further.
void ScriptFileDialogSteps(std::vector<FileDialogStep> Steps);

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

// The control's whole window as it shows it (frame and scroll bars included), top-down 0x00RRGGBB.
std::vector<uint32_t> ReadWindow(TWinControl* Control, int32_t& Width, int32_t& Height);
// The control's surface as top-down 0x00RRGGBB pixels.
std::vector<uint32_t> ReadSurface(TWinControl* Control, int32_t& Width, int32_t& Height);

// Chooses the item at Path of the menu bar of Control's window as a click on it does; false when the
// window has no such item or it is disabled.
bool ChooseMenuBarItem(TWinControl* Control, const std::vector<int32_t>& Path);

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

namespace platform::detail {
// ShowModal has shown Form and made it active: the oldest WhenModalShown action, if any, is scheduled.
void ModalFormShown(TCustomForm* Form);
// Show has shown Form without a modal loop: the oldest WhenFormShown action, if any, is scheduled.
void FormShown(TCustomForm* Form);
}  // namespace platform::detail
