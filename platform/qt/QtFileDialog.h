// The file area of the platform's file dialog: Qt's own (non-native) file dialog embedded as a widget in a
// windowed control of the framework, so that the framework's dialog form around it can hold other
// controls beside and below it. What the user does is reported as it happens, on the GUI thread; the
// accept and cancel buttons only report, and the framework decides whether the dialog closes. No Qt
// type crosses this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtDialogs.h"

namespace platform::qt {

class FileDialogClient {
  public:
    virtual ~FileDialogClient() = default;
    // The current item of the file list changed (a click, the keys, a scripted selection).
    virtual void FileSelectionChanged() = 0;
    // Another folder is listed.
    virtual void FileFolderChanged() = 0;
    // The user chose another entry of the file type list.
    virtual void FileTypeChanged() = 0;
    // The accept button (or Enter) with these files, full paths as typed or selected; true when the
    // dialog closes with them. A folder is entered instead and never reported.
    virtual bool FileAccept(const std::vector<std::string>& Files) = 0;
    // The cancel button or Escape.
    virtual void FileCancel() = 0;
    // The Help button, shown when the request asks for one.
    virtual void FileHelp() = 0;
};

class FileDialogPeer : public NativePeer {
  public:
    FileDialogPeer(WindowHost* Host, FileDialogClient* Client, const FileDialogRequest& Request);
    ~FileDialogPeer() override;

    // The size the file area of such a request is laid out in.
    static void NaturalSize(const FileDialogRequest& Request, int32_t& Width, int32_t& Height);
    // The folder listed, without a trailing delimiter (but "/").
    std::string Folder() const;
    // The name field's text; the full path of what it names (the current item of the list when it
    // names several or nothing), "" when nothing is named.
    std::string NameText() const;
    void SetNameText(const std::string& Text);
    std::string CurrentPath() const;
    // 1-based index of the file type in use.
    int32_t FilterIndex() const;
    // The extension (without its dot) that a name typed without one gets.
    void SetDefaultExt(const std::string& Ext);
    // Runs the steps scripted through the test hooks, if any, once the event loop runs.
    void StartScript();
};

} // namespace platform::qt
