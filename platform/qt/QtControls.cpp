// The native widgets behind the framework's edit, combo box and list view. Each sits inside its host
// widget, fills it, and passes keys and focus to the framework first, so that the form's key preview,
// dialog keys (Tab, Enter, Escape) and OnKeyDown/OnKeyPress behave as for any other control.
#include "platform/qt/QtControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QTableWidget>
#include <QUrl>
#include <QWidget>

#include "platform/qt/QtHost.h"
#include "platform/qt/QtHostDetail.h"

namespace platform::qt {

namespace {

QColor ColorOf(uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Keys and focus of the native widget go to the framework before the widget sees them.
class KeyFilter : public QObject {
  public:
    // The client is held by raw pointer; the peer's destructor sets client_ to null, so any event
    // arriving while the widget is torn down reaches no client.
    KeyFilter(NativeClient* client, QObject* parent) : QObject(parent), client_(client) {}
    NativeClient* client_;
    // Set only while KeyPress re-sends a replaced character, so that synthetic event passes
    // straight to the widget instead of being offered to the framework a second time.
    bool resending_ = false;

  protected:
    // Only a key press that the framework consumes returns true. Releases, focus changes and
    // double clicks are reported and still reach the widget. With no client, or during a resend,
    // the filter stays out entirely.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!client_ || resending_) return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return KeyPress(watched, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            // VirtualKeyOf gives 0 for keys it can't map; such releases are not reported.
            if (const uint16_t vk = detail::VirtualKeyOf(k))
                client_->NativeKeyUp(vk, detail::ShiftOf(k->modifiers()));
            return false;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Focus moving between the parts of one combo box is no focus change for the framework.
            auto* f = static_cast<QFocusEvent*>(e);
            if (f->reason() == Qt::PopupFocusReason) return false;
            // One call covers both directions; ByMouse is true only when Qt gives a mouse click as
            // the reason for the focus change.
            client_->NativeFocus(e->type() == QEvent::FocusIn, f->reason() == Qt::MouseFocusReason);
            return false;
        }
        case QEvent::MouseButtonDblClick:
            // Reported before Qt handles the click, on whichever watched object gets it (for the
            // grid, that is its viewport).
            client_->NativeDblClick();
            return false;
        default:
            return false;
        }
    }

  private:
    // Works in two stages. The mapped key goes to NativeKeyDown first. Only if that does not
    // consume it is the key's text offered as a character through NativeChar. Returning true
    // swallows the original event, so the widget never sees it.
    bool KeyPress(QObject* watched, QKeyEvent* k) {
        const uint16_t vk = detail::VirtualKeyOf(k);
        const uint32_t shift = detail::ShiftOf(k->modifiers());
        if (vk && client_->NativeKeyDown(vk, shift)) return true;
        const QString text = k->text();
        // Text counts as typed when its first code unit is printable (0x20 or above) or it comes
        // from one of three listed key codes, and neither Ctrl nor Alt is held. Shortcuts such as
        // Ctrl+C therefore stay with the widget.
        const bool typed = !text.isEmpty() &&
                           (text[0].unicode() >= 0x20 || vk == 0x08 || vk == 0x0D || vk == 0x1B) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!typed) return false;
        std::string ch = text.toStdString();
        // For this key code the character handed to the client is always "\b", whatever text Qt
        // attached to the event.
        if (vk == 0x08) ch = "\b";
        // Kept so the code can tell whether the client rewrote ch in place.
        const std::string before = ch;
        if (client_->NativeChar(ch)) return true;
        // Not consumed and not changed: returning false lets the widget process the original event
        // unaltered.
        if (ch == before) return false;
        // The framework changed the character: the widget gets the new one instead.
        QKeyEvent replaced(QEvent::KeyPress, 0, k->modifiers(), QString::fromStdString(ch));
        // sendEvent is synchronous, so the flag covers exactly the widget's handling of the
        // replacement and is cleared once it returns.
        resending_ = true;
        QApplication::sendEvent(watched, &replaced);
        resending_ = false;
        return true;
    }
};

// Keeps the native widget the size of its host.
class FillFilter : public QObject {
  public:
    FillFilter(QWidget* native, QObject* parent) : QObject(parent), native_(native) {}
    // The QPointer turns null once the native widget is deleted, so a later resize of the host
    // does nothing.
    QPointer<QWidget> native_;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only the host's Resize is acted on; the widget takes the host's whole client rect each
        // time. The filter returns false, so the host still handles the event itself.
        if (e->type() == QEvent::Resize && native_)
            native_->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }
};

} // namespace

// State shared by a peer and its subclasses. widget and host are guarded pointers because Qt's
// parent-child ownership can delete either first. keys is parented to the widget and fill to the
// host.
struct NativePeer::Impl {
    QPointer<QWidget> widget;
    QPointer<QWidget> host;
    KeyFilter* keys = nullptr;
    FillFilter* fill = nullptr;
    NativeClient* client = nullptr;

    // One KeyFilter can watch several objects; the combo box uses this for the line edit it gains
    // when made editable.
    void Watch(QWidget* w) {
        if (w) w->installEventFilter(keys);
    }
};

// Reparenting hands the widget's ownership to the host. The widget is then sized to the host and
// shown before the filters are installed.
NativePeer::NativePeer(WindowHost* Host, NativeClient* Client, void* Widget)
    : impl_(std::make_unique<Impl>()) {
    auto* host = static_cast<QWidget*>(Host->Widget());
    auto* w = static_cast<QWidget*>(Widget);
    impl_->host = host;
    impl_->widget = w;
    impl_->client = Client;
    w->setParent(host);
    w->setGeometry(host->rect());
    w->setProperty("nativePeer", true);
    // Below the control's own child windows (a button inside an edit stays on top).
    w->lower();
    w->show();
    impl_->keys = new KeyFilter(Client, w);
    impl_->Watch(w);
    // The fill filter watches the host rather than the widget, because it reacts to the host's
    // resizes.
    impl_->fill = new FillFilter(w, host);
    host->installEventFilter(impl_->fill);
    // Focus given to the host passes on to the widget, so focusing the framework control focuses
    // the native one.
    host->setFocusProxy(w);
}

// The client is detached first so that nothing the widget does while being deleted reaches the
// framework. The focus proxy and fill filter are removed only while the host still exists;
// deleting a null widget pointer does nothing.
NativePeer::~NativePeer() {
    if (impl_->keys) impl_->keys->client_ = nullptr;
    if (impl_->host) {
        impl_->host->setFocusProxy(nullptr);
        impl_->host->removeEventFilter(impl_->fill);
        delete impl_->fill;
    }
    delete impl_->widget.data();
}

void NativePeer::SetFont(const FontSpec& Font) {
    QFont f(QString::fromStdString(Font.Family));
    // A pixel size below 1 is raised to 1.
    f.setPixelSize(std::max(Font.PixelSize, 1));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    // Text looks as the framework's own drawing does: without antialiasing.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    impl_->widget->setFont(f);
}

void NativePeer::SetColors(uint32_t Base, uint32_t Text) {
    // Starting from the widget's current palette keeps every other role as it was. Only base and
    // text come from the caller; highlight, highlighted text, window and button get fixed values.
    QPalette p = impl_->widget->palette();
    p.setColor(QPalette::Base, ColorOf(Base));
    p.setColor(QPalette::Text, ColorOf(Text));
    p.setColor(QPalette::Highlight, ColorOf(0x000080));
    p.setColor(QPalette::HighlightedText, ColorOf(0xFFFFFF));
    p.setColor(QPalette::Window, ColorOf(0xC0C0C0));
    p.setColor(QPalette::Button, ColorOf(0xC0C0C0));
    impl_->widget->setPalette(p);
}

bool NativePeer::HasFocus() const {
    // True when focus is on the widget or any of its descendants, e.g. the line edit inside an
    // editable combo box.
    const QWidget* f = QApplication::focusWidget();
    return f && (f == impl_->widget || impl_->widget->isAncestorOf(f));
}

void* NativePeer::Widget() const { return impl_->widget.data(); }

// --- Edit --------------------------------------------------------------------------------------------

namespace {

// Only valid for the DropLineEdit that EditPeer creates.
QLineEdit* LineOf(void* w) { return static_cast<QLineEdit*>(w); }

// A line edit that also takes files dropped from the desktop, when asked to.
class DropLineEdit : public QLineEdit {
  public:
    NativeClient* client = nullptr;
    bool acceptFiles = false;

  protected:
    // With acceptFiles on, any drag carrying URLs is accepted on entry; all other drags get
    // QLineEdit's usual handling, so text drags still work.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (acceptFiles && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            QLineEdit::dragEnterEvent(e);
    }
    void dropEvent(QDropEvent* e) override {
        if (!acceptFiles || !e->mimeData()->hasUrls()) {
            QLineEdit::dropEvent(e);
            return;
        }
        // Only local-file URLs are kept, in the order the drag lists them. The drop is accepted
        // even when none remain, but the client is called only for a non-empty list.
        std::vector<std::string> files;
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
        e->acceptProposedAction();
        if (client && !files.empty()) client->NativeDropFiles(files);
    }
};

} // namespace

// Drops are enabled whatever On is, so turning file acceptance off leaves QLineEdit's own text
// drops working.
void EditPeer::SetAcceptFiles(bool On) {
    auto* e = static_cast<DropLineEdit*>(Widget());
    e->acceptFiles = On;
    e->setAcceptDrops(true);
}

EditPeer::EditPeer(WindowHost* Host, NativeClient* Client) : NativePeer(Host, Client, new DropLineEdit) {
    static_cast<DropLineEdit*>(Widget())->client = Client;
    QLineEdit* e = LineOf(Widget());
    // textChanged fires for programmatic changes too; SetText blocks signals so that only user
    // edits reach NativeChanged.
    QObject::connect(e, &QLineEdit::textChanged, [c = Client](const QString&) { c->NativeChanged(); });
}

void EditPeer::SetText(const std::string& Text) {
    QLineEdit* e = LineOf(Widget());
    QSignalBlocker block(e);
    e->setText(QString::fromStdString(Text));
}

std::string EditPeer::Text() const { return LineOf(Widget())->text().toStdString(); }
void EditPeer::SetReadOnly(bool ReadOnly) { LineOf(Widget())->setReadOnly(ReadOnly); }
// A length of 0 or below becomes 32767, the value used here for no limit.
void EditPeer::SetMaxLength(int32_t Length) { LineOf(Widget())->setMaxLength(Length > 0 ? Length : 32767); }

void EditPeer::SetPasswordChar(char Ch) {
    // Only zero versus non-zero matters; Qt draws its own mask character, not Ch.
    LineOf(Widget())->setEchoMode(Ch ? QLineEdit::Password : QLineEdit::Normal);
}

void EditPeer::SetAlignment(int32_t Alignment) {
    // Any value other than 1 or 2 gives left alignment; vertical centring is always added.
    const Qt::Alignment a = Alignment == 1   ? Qt::AlignRight
                            : Alignment == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    LineOf(Widget())->setAlignment(a | Qt::AlignVCenter);
}

void EditPeer::SetFrame(bool Frame) { LineOf(Widget())->setFrame(Frame); }

void EditPeer::SetTextMargins(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    LineOf(Widget())->setTextMargins(Left, Top, Right, Bottom);
}

void EditPeer::SetSelection(int32_t Start, int32_t Length) {
    QLineEdit* e = LineOf(Widget());
    QSignalBlocker block(e);
    // Both ends are clamped to the text. With 5 characters, Start 3 and Length 10 selects 3..5
    // (length 2), and Start -2 becomes 0.
    const int n = static_cast<int>(e->text().size());
    const int s = std::clamp(Start, 0, n);
    e->setSelection(s, std::clamp(Length, 0, n - s));
    // A zero length leaves no selection, so the caret is put at the clamped start instead.
    if (Length == 0) e->setCursorPosition(s);
}

int32_t EditPeer::SelStart() const {
    const QLineEdit* e = LineOf(Widget());
    // Without a selection the start is the caret position, so SelStart with SelLength 0 describes
    // an empty selection at the caret.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int32_t EditPeer::SelLength() const { return static_cast<int32_t>(LineOf(Widget())->selectedText().size()); }
std::string EditPeer::SelText() const { return LineOf(Widget())->selectedText().toStdString(); }

void EditPeer::ReplaceSelection(const std::string& Text) {
    // insert replaces the selected text, or inserts at the caret when nothing is selected. It
    // isn't signal-blocked, so it is reported through NativeChanged.
    LineOf(Widget())->insert(QString::fromStdString(Text));
}
void EditPeer::SelectAll() { LineOf(Widget())->selectAll(); }
void EditPeer::CutToClipboard() { LineOf(Widget())->cut(); }
void EditPeer::CopyToClipboard() { LineOf(Widget())->copy(); }
void EditPeer::PasteFromClipboard() { LineOf(Widget())->paste(); }
void EditPeer::Undo() { LineOf(Widget())->undo(); }
bool EditPeer::CanUndo() const { return LineOf(Widget())->isUndoAvailable(); }

// --- Combo box ---------------------------------------------------------------------------------------

namespace {

// Only valid for the DropCombo that ComboPeer creates.
QComboBox* ComboOf(void* w) { return static_cast<QComboBox*>(w); }

// Tells the framework when the list opens and closes.
class DropCombo : public QComboBox {
  public:
    NativeClient* client = nullptr;
    // The client hears of the opening before the list appears, and of the closing only after it is
    // hidden.
    void showPopup() override {
        if (client) client->NativeDropDown(true);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (client) client->NativeDropDown(false);
    }
};

} // namespace

ComboPeer::ComboPeer(WindowHost* Host, NativeClient* Client, bool Editable)
    : NativePeer(Host, Client, new DropCombo) {
    auto* c = static_cast<DropCombo*>(Widget());
    c->client = Client;
    // NoInsert stops Enter in an editable combo box from adding the typed text as a new item, so
    // the item list stays as the framework set it.
    c->setInsertPolicy(QComboBox::NoInsert);
    SetEditable(Editable);
    // activated is emitted for user choices, not for setCurrentIndex, so SetItemIndex never
    // produces NativeSelect.
    QObject::connect(c, &QComboBox::activated, [Client](int index) { Client->NativeSelect(index); });
}

// A line edit exists only while editable. Each time one is present it gets the key filter and
// forwards textEdited, which fires for typing but not for setEditText.
void ComboPeer::SetEditable(bool Editable) {
    QComboBox* c = ComboOf(Widget());
    QSignalBlocker block(c);
    c->setEditable(Editable);
    if (QLineEdit* e = c->lineEdit()) {
        impl_->Watch(e);
        QObject::connect(e, &QLineEdit::textEdited,
                         [client = impl_->client](const QString&) { client->NativeChanged(); });
    }
}

void ComboPeer::SetItems(const std::vector<std::string>& Items) {
    QComboBox* c = ComboOf(Widget());
    QSignalBlocker block(c);
    // The edit text is saved before clearing and restored after, so replacing the items keeps what
    // is typed. The index is reset to -1 so that no item is chosen.
    const QString text = c->isEditable() ? c->currentText() : QString();
    c->clear();
    for (const auto& s : Items)
        c->addItem(QString::fromStdString(s));
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(text);
}

void ComboPeer::SetItemIndex(int32_t Index) {
    QComboBox* c = ComboOf(Widget());
    QSignalBlocker block(c);
    // Indexes out of range, negative or at least count, become -1, meaning no current item.
    c->setCurrentIndex(Index >= 0 && Index < c->count() ? Index : -1);
}

int32_t ComboPeer::ItemIndex() const { return ComboOf(Widget())->currentIndex(); }

void ComboPeer::SetText(const std::string& Text) {
    QComboBox* c = ComboOf(Widget());
    QSignalBlocker block(c);
    // Only an editable combo box takes free text. The line edit's own signals are blocked too,
    // because it emits separately from the combo box.
    if (c->isEditable()) {
        QSignalBlocker blockEdit(c->lineEdit());
        c->setEditText(QString::fromStdString(Text));
    }
}

std::string ComboPeer::Text() const { return ComboOf(Widget())->currentText().toStdString(); }
// At least one row of the list is shown.
void ComboPeer::SetDropDownCount(int32_t Count) { ComboOf(Widget())->setMaxVisibleItems(std::max(Count, 1)); }

void ComboPeer::SetDroppedDown(bool Down) {
    // These calls go through the DropCombo overrides, so NativeDropDown is reported for
    // programmatic opening and closing too.
    if (Down)
        ComboOf(Widget())->showPopup();
    else
        ComboOf(Widget())->hidePopup();
}

bool ComboPeer::DroppedDown() const {
    const QAbstractItemView* v = ComboOf(Widget())->view();
    // The popup's view is visible only while the list is open.
    return v && v->isVisible();
}

// --- Report-style list -------------------------------------------------------------------------------

namespace {
QTableWidget* TableOf(void* w) { return static_cast<QTableWidget*>(w); }
} // namespace

// Set up as a read-only report: no cell editing, no row header, header sections not clickable, and
// one whole row selected at a time until changed.
GridPeer::GridPeer(WindowHost* Host, NativeClient* Client) : NativePeer(Host, Client, new QTableWidget) {
    QTableWidget* t = TableOf(Widget());
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setSectionsClickable(false);
    t->setWordWrap(false);
    t->setShowGrid(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events such as double clicks arrive at the viewport rather than the table, so a second
    // KeyFilter, owned by the table, watches it.
    t->viewport()->installEventFilter(new KeyFilter(Client, t));
    // Every selection change made while signals are not blocked reaches the client as
    // NativeChanged.
    QObject::connect(t, &QTableWidget::itemSelectionChanged, [Client] { Client->NativeChanged(); });
}

void GridPeer::SetColumns(const std::vector<std::pair<std::string, int32_t>>& Columns) {
    QTableWidget* t = TableOf(Widget());
    QSignalBlocker block(t);
    // The column count is set first; labels and widths are then applied by index, one per entry of
    // Columns.
    t->setColumnCount(static_cast<int>(Columns.size()));
    QStringList labels;
    for (const auto& c : Columns)
        labels << QString::fromStdString(c.first);
    t->setHorizontalHeaderLabels(labels);
    for (int i = 0; i < static_cast<int>(Columns.size()); ++i)
        t->setColumnWidth(i, Columns[static_cast<size_t>(i)].second);
}

void GridPeer::SetRows(const std::vector<std::vector<std::string>>& Rows) {
    QTableWidget* t = TableOf(Widget());
    QSignalBlocker block(t);
    QSignalBlocker blockModel(t->selectionModel());
    // clearContents deletes the cell items but keeps the header labels. Both the table's and the
    // selection model's signals are blocked, so a rebuild never reports a selection change.
    t->clearContents();
    t->setRowCount(static_cast<int>(Rows.size()));
    // Every row gets the same height, the font's line height plus 4. For example, a 13-pixel line
    // height gives 17-pixel rows.
    const int rowHeight = t->fontMetrics().height() + 4;
    for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
        t->setRowHeight(r, rowHeight);
        const auto& row = Rows[static_cast<size_t>(r)];
        // Texts beyond the column count are dropped, and a short row leaves its remaining cells
        // empty.
        for (int c = 0; c < t->columnCount() && c < static_cast<int>(row.size()); ++c)
            t->setItem(r, c, new QTableWidgetItem(QString::fromStdString(row[static_cast<size_t>(c)])));
    }
}

void GridPeer::SetSelectedRows(const std::vector<bool>& Selected) {
    QTableWidget* t = TableOf(Widget());
    QSignalBlocker block(t);
    QSignalBlocker blockModel(t->selectionModel());
    // Each true entry becomes a range from column 0 to the last column, or only column 0 when
    // there are no columns. Entries past rowCount are ignored. ClearAndSelect replaces the old
    // selection, so an all-false vector clears it.
    QItemSelection sel;
    for (int r = 0; r < static_cast<int>(Selected.size()) && r < t->rowCount(); ++r)
        if (Selected[static_cast<size_t>(r)])
            sel.select(t->model()->index(r, 0), t->model()->index(r, std::max(t->columnCount() - 1, 0)));
    t->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // The viewport is repainted explicitly because the selection model's signals were blocked
    // during the change.
    t->viewport()->update();
}

std::vector<bool> GridPeer::SelectedRows() const {
    const QTableWidget* t = TableOf(Widget());
    // One flag per row; a row is true when any of its cells is selected. Selecting cells (2,0) and
    // (2,3) gives only rows[2] true.
    std::vector<bool> rows(static_cast<size_t>(t->rowCount()), false);
    for (const QModelIndex& i : t->selectionModel()->selectedIndexes())
        if (i.row() >= 0 && i.row() < t->rowCount()) rows[static_cast<size_t>(i.row())] = true;
    return rows;
}

int32_t GridPeer::CurrentRow() const { return TableOf(Widget())->currentRow(); }

void GridPeer::SetCurrentRow(int32_t Row) {
    QTableWidget* t = TableOf(Widget());
    QSignalBlocker block(t);
    QSignalBlocker blockModel(t->selectionModel());
    // NoUpdate moves the current row without touching the selection; a row outside the table gives
    // an invalid model index.
    t->selectionModel()->setCurrentIndex(t->model()->index(Row, 0), QItemSelectionModel::NoUpdate);
}

void GridPeer::SetGridLines(bool On) { TableOf(Widget())->setShowGrid(On); }

void GridPeer::SetMultiSelect(bool On) {
    TableOf(Widget())->setSelectionMode(On ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

void GridPeer::SetRowSelect(bool On) {
    TableOf(Widget())->setSelectionBehavior(On ? QAbstractItemView::SelectRows
                                               : QAbstractItemView::SelectItems);
}

void GridPeer::SetShowHeader(bool On) { TableOf(Widget())->horizontalHeader()->setVisible(On); }

int32_t GridPeer::RowAt(int32_t X, int32_t Y) const {
    const QTableWidget* t = TableOf(Widget());
    // X and Y are in the table's coordinates, which match the host's because the table fills it.
    // Mapping them into the viewport takes off the header and frame; rowAt then gives -1 below or
    // outside the rows.
    const QPoint p = t->viewport()->mapFrom(t, QPoint(X, Y));
    return t->rowAt(p.y());
}

} // namespace platform::qt
