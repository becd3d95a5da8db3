// Between the dialogs and the test hooks: a request is answered from the script when the hooks say so.
#pragma once

#include "platform/qt/QtDialogs.h"

class QWidget;

namespace platform::qt::detail {
bool TakeScriptedMessageBox(const MessageBoxRequest& Request, int32_t& Answer);
// True when the request is answered without showing the dialog: a scripted answer, or a cancel on a
// headless platform where no steps are scripted either.
bool TakeScriptedFileDialog(const FileDialogRequest& Request, FileDialogResult& Result);
// Starts the next scripted steps, if any, on a shown file dialog (a QFileDialog).
void StartFileDialogScript(QWidget* Dialog);
bool TakeScriptedColorDialog(const ColorDialogRequest& Request, ColorDialogResult& Result);
bool TakeScriptedFontDialog(const FontChoice& Request, FontDialogResult& Result);
bool TakeScriptedPageSetupDialog(const PageSetupChoice& Request, PageSetupDialogResult& Result);
bool TakeScriptedCompressionDialog(const CompressionChoice& Request, CompressionDialogResult& Result);
}  // namespace platform::qt::detail
