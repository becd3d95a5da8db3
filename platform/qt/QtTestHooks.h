// The Qt backend's side of the hooks for tests that drive real windows: message boxes are recorded and
// answered, file dialogs answered from a script or driven step by step, shell-open requests captured
// instead of run, and a host window's widgets driven with Qt events as a person drives them. The hooks
// that take the framework's controls (platform/vcl/TestHooks.h) are built on these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/QtDialogs.h"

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
// ScriptFileDialogSteps (platform/vcl/TestHooks.h) queues a script of such steps.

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

// On: OpenClipboard fails, as when another program holds the clipboard open.
void RefuseClipboardOpen(bool On);

}  // namespace TestHooks

namespace platform::qt {

class WindowHost;

// The next file dialog that no ScriptFileDialog answers is shown (also on a headless platform) and runs
// these steps one after another; when they end with the dialog still open, it is cancelled. Run steps are
// called as they are: the caller guards them.
void QueueFileDialogSteps(std::vector<TestHooks::FileDialogStep> Steps);

// Input through Qt's own event path, as the window system delivers a person's: a click or a hover at
// client point X, Y of Host's window (a native widget inside it takes the event where it lies).
void ClickHost(WindowHost& Host, int32_t X, int32_t Y, bool Right);
void MouseMoveHost(WindowHost& Host, int32_t X, int32_t Y);
// The left button pressed at client point X, Y of Host, moved in steps to screen point ToX, ToY (Host's
// window keeps the mouse, as it does on the screen) and released there.
void DragHost(WindowHost& Host, int32_t X, int32_t Y, int32_t ToX, int32_t ToY);
// A key with its modifier bits (1 Shift, 2 Ctrl, 4 Alt) to the widget that has the keyboard focus, else
// the active window, else (where Qt activates no window) Fallback's window, or the widget it hands its
// focus on to; nothing without any of them. A window under a modal one gets no keys.
void PressKeyTo(WindowHost* Fallback, uint16_t VirtualKey, uint32_t Modifiers);
// The tool tip of Host's window shown as when the mouse rests at client point X, Y; the text of the tool
// tip shown now (empty when none is).
void ShowHostToolTip(WindowHost& Host, int32_t X, int32_t Y);
std::string ShownToolTip();
// Host's scroll bar (0 horizontal, 1 vertical) takes the action of scroll code Code (SB_LINEUP to
// SB_BOTTOM); false when the bar is not shown.
bool ScrollHost(WindowHost& Host, int32_t Bar, uint16_t Code);
// Host's window as a PNG file: the screen's pixels where the desktop can be read, else rendered alone.
bool SaveHostImage(WindowHost& Host, const std::string& Path);
// Host's whole window rendered, top-down 0x00RRGGBB.
std::vector<uint32_t> GrabHost(WindowHost& Host, int32_t& Width, int32_t& Height);
// Text typed over the whole text of Host's line edit; false when it has none.
bool TypeIntoHost(WindowHost& Host, const std::string& Text);
// Item Index of Host's combo box picked as with the mouse; false without such a box or item.
bool PickFromHost(WindowHost& Host, int32_t Index);

} // namespace platform::qt
