// Native Qt widgets inside a windowed control's host: the line edit, the combo box and the report-style
// list that the framework's edit, combo box and list view stand on. The framework keeps the model (text,
// items, selection); the peer shows it and reports what the user did. Setters never report back: Qt's
// signals are blocked while the framework changes a peer. No Qt type crosses this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::qt {

class WindowHost;

struct FontSpec {
    std::string Family; // already substituted ("DejaVu Sans")
    int32_t PixelSize = 11;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// What a native widget reports to its framework control; all calls on the GUI thread.
class NativeClient {
  public:
    virtual ~NativeClient() = default;
    // True when the framework consumed the key (the widget then never sees it).
    virtual bool NativeKeyDown(uint16_t Key, uint32_t Shift) = 0;
    virtual void NativeKeyUp(uint16_t Key, uint32_t Shift) = 0;
    // A typed character; true when consumed. The client may replace Utf8 by another character.
    virtual bool NativeChar(std::string& Utf8) = 0;
    virtual void NativeFocus(bool Gained, bool ByMouse) = 0;
    // The user changed the text (edits, editable combo boxes) or the selection (lists).
    virtual void NativeChanged() = 0;
    // The user picked item Index of a combo box's list.
    virtual void NativeSelect(int32_t Index) {}
    // A combo box's list opened (true) or closed.
    virtual void NativeDropDown(bool Open) {}
    virtual void NativeDblClick() {}
    // Files dropped from the desktop onto an edit that accepts them (local paths, in order).
    virtual void NativeDropFiles(const std::vector<std::string>& Files) {}
};

// The common part: the widget fills its host, takes the host's focus, and shows a font and colours.
class NativePeer {
  public:
    virtual ~NativePeer();
    NativePeer(const NativePeer&) = delete;
    NativePeer& operator=(const NativePeer&) = delete;

    void SetFont(const FontSpec& Font);
    // Background and text colours as 0xRRGGBB.
    void SetColors(uint32_t Base, uint32_t Text);
    bool HasFocus() const;
    // The widget, for platform/qt's own use (test hooks).
    void* Widget() const;

  protected:
    struct Impl;
    NativePeer(WindowHost* Host, NativeClient* Client, void* Widget);
    std::unique_ptr<Impl> impl_;
};

class EditPeer : public NativePeer {
  public:
    EditPeer(WindowHost* Host, NativeClient* Client);
    void SetText(const std::string& Text);
    std::string Text() const;
    void SetReadOnly(bool ReadOnly);
    void SetMaxLength(int32_t Length); // 0: no limit
    void SetPasswordChar(char Ch);     // 0: plain text
    // 0 left, 1 right, 2 centred.
    void SetAlignment(int32_t Alignment);
    void SetFrame(bool Frame);
    // Room kept free inside the widget (pixels), e.g. for a button over its right end.
    void SetTextMargins(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    // Selection in characters (UTF-8 text is counted in code points).
    void SetSelection(int32_t Start, int32_t Length);
    int32_t SelStart() const;
    int32_t SelLength() const;
    std::string SelText() const;
    void ReplaceSelection(const std::string& Text);
    void SelectAll();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;
    // On: files dragged from the desktop can be dropped (NativeDropFiles); text drops stay as they are.
    void SetAcceptFiles(bool On);
};

class ComboPeer : public NativePeer {
  public:
    ComboPeer(WindowHost* Host, NativeClient* Client, bool Editable);
    void SetEditable(bool Editable);
    void SetItems(const std::vector<std::string>& Items);
    void SetItemIndex(int32_t Index);
    int32_t ItemIndex() const;
    void SetText(const std::string& Text);
    std::string Text() const;
    void SetDropDownCount(int32_t Count);
    void SetDroppedDown(bool Down);
    bool DroppedDown() const;
};

class GridPeer : public NativePeer {
  public:
    GridPeer(WindowHost* Host, NativeClient* Client);
    // Captions and widths of the columns.
    void SetColumns(const std::vector<std::pair<std::string, int32_t>>& Columns);
    // One entry per row, one text per column.
    void SetRows(const std::vector<std::vector<std::string>>& Rows);
    void SetSelectedRows(const std::vector<bool>& Selected);
    std::vector<bool> SelectedRows() const;
    int32_t CurrentRow() const;
    void SetCurrentRow(int32_t Row);
    void SetGridLines(bool On);
    void SetMultiSelect(bool On);
    void SetRowSelect(bool On);
    void SetShowHeader(bool On);
    // The row at a client point of the host, -1 for none.
    int32_t RowAt(int32_t X, int32_t Y) const;
};

} // namespace platform::qt
