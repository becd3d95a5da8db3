// Qt's file dialog as the file area of the framework's file dialog form: it lists and filters the files,
// keeps the name field and the type list, and reports selection, folder and type changes and the two
// buttons to the framework, which decides whether the dialog closes.
#include "platform/qt/QtFileDialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "platform/qt/QtTestHooksDetail.h"

namespace platform::qt {

namespace {

// Keys stay with the file dialog's own widgets (Enter accepts, Escape cancels).
struct NoKeys : NativeClient {
    bool NativeKeyDown(uint16_t, uint32_t) override { return false; }
    void NativeKeyUp(uint16_t, uint32_t) override {}
    bool NativeChar(std::string&) override { return false; }
    void NativeFocus(bool, bool) override {}
    void NativeChanged() override {}
};
NoKeys gNoKeys;

// "Caption (*.a *.b)" with the patterns separated by blanks, as Qt reads them.
QString QtFilter(const std::pair<std::string, std::string>& f) {
    QString patterns = QString::fromStdString(f.second);
    patterns.replace(';', ' ');
    return QString::fromStdString(f.first) + " (" + patterns + ")";
}

// The dialog's buttons report to the framework instead of closing the widget, which lives as long as
// the framework's form does. A folder named by the name field is entered, as Qt's dialog does.
class EmbeddedFileDialog : public QFileDialog {
  public:
    explicit EmbeddedFileDialog(FileDialogClient* Client) : client_(Client) {}

  protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || closed_) return;
        if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
            QFileDialog::accept();
            return;
        }
        std::vector<std::string> out;
        for (const QString& f : files)
            out.push_back(f.toStdString());
        if (client_->FileAccept(out)) Close();
    }
    void reject() override {
        if (closed_) return;
        Close();
        client_->FileCancel();
    }

  private:
    // The test hooks' steps stop once the dialog has been answered.
    void Close() {
        closed_ = true;
        setProperty("answered", true);
    }
    bool closed_ = false;

    FileDialogClient* client_;
};

QFileDialog* DialogOf(const FileDialogPeer* Peer) { return static_cast<QFileDialog*>(Peer->Widget()); }

QLineEdit* NameEdit(const FileDialogPeer* Peer) { return DialogOf(Peer)->findChild<QLineEdit*>("fileNameEdit"); }

// An editable combo box keeps Enter to itself; in the name field it presses the dialog's accept button,
// as Enter in the plain name field does.
class EnterAccepts : public QObject {
  public:
    EnterAccepts(QComboBox* Combo, QDialogButtonBox* Box) : QObject(Combo), box_(Box) {}

  protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        for (QAbstractButton* b : box_->buttons())
            if (box_->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isEnabled()) b->click();
        return true;
    }

  private:
    QDialogButtonBox* box_;
};

// The name field becomes the edit of a combo box whose list holds the history, in the name field's place
// in the layout. The dialog keeps working on its own edit; the list never adds what is typed.
void UseNameComboBox(QFileDialog* d, const std::vector<std::string>& History) {
    QLineEdit* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QLayout* layout = edit && edit->parentWidget() ? edit->parentWidget()->layout() : nullptr;
    if (!layout) return;
    auto* combo = new QComboBox(edit->parentWidget());
    combo->setObjectName("fileNameCombo");
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (auto* box = d->findChild<QDialogButtonBox*>("buttonBox")) combo->installEventFilter(new EnterAccepts(combo, box));
    delete layout->replaceWidget(edit, combo);
    // The combo box shows its first entry in the edit while it is filled; the dialog must not take that
    // for typing (it would select the file in the list), so the name field ends as it was, unseen.
    const QSignalBlocker quiet(edit);
    const QString text = edit->text();
    combo->setLineEdit(edit);
    for (const std::string& name : History)
        combo->addItem(QString::fromStdString(name));
    combo->setCurrentIndex(-1);
    edit->setText(text);
}

// The dialog's widgets as the request wants them: filters, mode, buttons, places.
void Configure(QFileDialog* d, const FileDialogRequest& r) {
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    // The framework asks before a file is replaced, through its own message box.
    d->setOption(QFileDialog::DontConfirmOverwrite, true);
    d->setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (r.Save)
        d->setFileMode(QFileDialog::AnyFile);
    else if (r.MultiSelect)
        d->setFileMode(QFileDialog::ExistingFiles);
    else
        d->setFileMode(r.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setLabelText(QFileDialog::Accept, r.Save ? "Save" : "Open");
    if (!r.InitialDir.empty()) d->setDirectory(QString::fromStdString(r.InitialDir));
    QStringList filters;
    for (const auto& f : r.Filters)
        filters << QtFilter(f);
    if (!filters.isEmpty()) {
        d->setNameFilters(filters);
        const int index = std::clamp(r.FilterIndex, 1, int32_t(filters.size())) - 1;
        d->selectNameFilter(filters[index]);
    }
    if (!r.DefaultExt.empty()) d->setDefaultSuffix(QString::fromStdString(r.DefaultExt));
    if (!r.FileName.empty()) d->selectFile(QString::fromStdString(r.FileName));
    if (r.NameComboBox) UseNameComboBox(d, r.NameHistory);
    if (QWidget* places = d->findChild<QWidget*>("sidebar")) places->setVisible(r.PlacesBar);
    if (r.HelpButton)
        if (auto* box = d->findChild<QDialogButtonBox*>("buttonBox")) box->addButton(QDialogButtonBox::Help);
}

void Connect(QFileDialog* d, FileDialogClient* c) {
    // A click makes its item current before it selects it, and the dialog copies the selection into the
    // name field only then (the keys select first). So the change is reported once the event that made it
    // has been handled, whatever the order of the signals, and the client reads what the user chose; the
    // changes of one burst of input are reported once.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(d, &QFileDialog::currentChanged, d, [d, c, pending](const QString&) {
        if (std::exchange(*pending, true)) return;
        QTimer::singleShot(0, d, [c, pending] {
            *pending = false;
            c->FileSelectionChanged();
        });
    });
    QObject::connect(d, &QFileDialog::filterSelected, [c](const QString&) { c->FileTypeChanged(); });
    // Every way into another folder (the list, the places, the name field, the buttons) moves the
    // model's root.
    if (auto* model = d->findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::rootPathChanged, [c](const QString&) { c->FileFolderChanged(); });
    if (auto* box = d->findChild<QDialogButtonBox*>("buttonBox"))
        QObject::connect(box, &QDialogButtonBox::helpRequested, [c] { c->FileHelp(); });
}

} // namespace

FileDialogPeer::FileDialogPeer(WindowHost* Host, FileDialogClient* Client, const FileDialogRequest& Request)
    : NativePeer(Host, &gNoKeys, new EmbeddedFileDialog(Client)) {
    Configure(DialogOf(this), Request);
    Connect(DialogOf(this), Client);
    // Focusing the file area puts the caret in the name field, where a person types on opening it.
    if (QLineEdit* e = NameEdit(this)) DialogOf(this)->setFocusProxy(e);
}

FileDialogPeer::~FileDialogPeer() = default;

void FileDialogPeer::NaturalSize(const FileDialogRequest& Request, int32_t& Width, int32_t& Height) {
    Width = Request.PlacesBar ? 560 : 420;
    Height = 340;
}

std::string FileDialogPeer::Folder() const { return DialogOf(this)->directory().absolutePath().toStdString(); }

std::string FileDialogPeer::NameText() const {
    const QLineEdit* e = NameEdit(this);
    return e ? e->text().toStdString() : std::string();
}

void FileDialogPeer::SetNameText(const std::string& Text) {
    if (QLineEdit* e = NameEdit(this)) e->setText(QString::fromStdString(Text));
}

std::string FileDialogPeer::CurrentPath() const {
    const QString text = QString::fromStdString(NameText());
    if (text.isEmpty() || text.startsWith('"')) {
        const auto* list = DialogOf(this)->findChild<QListView*>("listView");
        const QModelIndex current = list ? list->currentIndex() : QModelIndex();
        return current.isValid() ? current.data(QFileSystemModel::FilePathRole).toString().toStdString()
                                 : std::string();
    }
    return QFileInfo(DialogOf(this)->directory(), text).absoluteFilePath().toStdString();
}

int32_t FileDialogPeer::FilterIndex() const {
    const QFileDialog* d = DialogOf(this);
    return int32_t(d->nameFilters().indexOf(d->selectedNameFilter())) + 1;
}

void FileDialogPeer::SetDefaultExt(const std::string& Ext) {
    DialogOf(this)->setDefaultSuffix(QString::fromStdString(Ext));
}

void FileDialogPeer::StartScript() { detail::StartFileDialogScript(DialogOf(this)); }

} // namespace platform::qt
