// The recording side of the test hooks, the file dialog scripts and the input that drives host windows.
#include "platform/qt/QtTestHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>
#include <QWidget>

#include <deque>
#include <mutex>

#include "platform/os/ShellOpen.h"
#include "platform/qt/QtApp.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtTestHooksDetail.h"

namespace TestHooks {

namespace {
// Guards every queue and record below; the detail functions lock it directly.
std::mutex gMutex;
// Set by RecordMessageBoxes; RecordingMessageBoxes also answers true on a headless platform
// whatever this holds.
bool gRecordBoxes = false;
// Answers for the next message boxes, taken oldest first by TakeScriptedMessageBox.
std::deque<int32_t> gAnswers;
std::vector<RecordedMessageBox> gBoxes;

struct ScriptedFile {
    bool accept;
    std::vector<std::string> files;
    int32_t filterIndex;
};
// Whole-dialog answers; each one answers one file dialog without showing it.
std::deque<ScriptedFile> gFileScripts;
// Step lists; each one drives one real file dialog through StartFileDialogScript.
std::deque<std::vector<FileDialogStep>> gFileStepScripts;
// Every file dialog request, scripted or not, in the order asked.
std::vector<platform::qt::FileDialogRequest> gFileDialogs;

std::vector<std::string> gShellOpens;

std::deque<platform::qt::ColorDialogResult> gColorScripts;
std::vector<platform::qt::ColorDialogRequest> gColorDialogs;
std::deque<platform::qt::FontDialogResult> gFontScripts;
std::vector<platform::qt::FontChoice> gFontDialogs;
std::deque<platform::qt::PageSetupDialogResult> gPageSetupScripts;
std::vector<platform::qt::PageSetupChoice> gPageSetupDialogs;
std::deque<platform::qt::CompressionDialogResult> gCompressionScripts;
std::vector<platform::qt::CompressionChoice> gCompressionDialogs;

}  // namespace

void RecordMessageBoxes(bool On) {
    std::lock_guard lock(gMutex);
    gRecordBoxes = On;
}

// The inner scope releases the lock before IsHeadless is called.
bool RecordingMessageBoxes() {
    {
        std::lock_guard lock(gMutex);
        if (gRecordBoxes) return true;
    }
    return platform::qt::IsHeadless();
}

void QueueMessageBoxAnswer(int32_t Id) {
    std::lock_guard lock(gMutex);
    gAnswers.push_back(Id);
}

std::vector<RecordedMessageBox> MessageBoxes() {
    std::lock_guard lock(gMutex);
    return gBoxes;
}

void ClearMessageBoxes() {
    std::lock_guard lock(gMutex);
    gBoxes.clear();
    // Queued answers are cleared too, so none left over answer a later test's box.
    gAnswers.clear();
}

void ScriptFileDialog(bool Accept, const std::vector<std::string>& Files, int32_t FilterIndex) {
    std::lock_guard lock(gMutex);
    gFileScripts.push_back({Accept, Files, FilterIndex});
}

std::vector<platform::qt::FileDialogRequest> FileDialogs() {
    std::lock_guard lock(gMutex);
    return gFileDialogs;
}

void ClearFileDialogs() {
    std::lock_guard lock(gMutex);
    gFileDialogs.clear();
    gFileScripts.clear();
    gFileStepScripts.clear();
}

void ScriptColorDialog(bool Accept, uint32_t Rgb) {
    std::lock_guard lock(gMutex);
    gColorScripts.push_back({Accept, Rgb});
}

std::vector<platform::qt::ColorDialogRequest> ColorDialogs() {
    std::lock_guard lock(gMutex);
    return gColorDialogs;
}

void ScriptPrinterSetupDialog(bool Accept, const platform::qt::PageSetupChoice& Choice) {
    std::lock_guard lock(gMutex);
    gPageSetupScripts.push_back({Accept, Choice});
}

std::vector<platform::qt::PageSetupChoice> PrinterSetupDialogs() {
    std::lock_guard lock(gMutex);
    return gPageSetupDialogs;
}

void ScriptFontDialog(bool Accept, const platform::qt::FontChoice& Font) {
    std::lock_guard lock(gMutex);
    gFontScripts.push_back({Accept, Font});
}

std::vector<platform::qt::FontChoice> FontDialogs() {
    std::lock_guard lock(gMutex);
    return gFontDialogs;
}

void ScriptCompressionDialog(bool Accept, uint32_t Handler, int32_t Quality) {
    std::lock_guard lock(gMutex);
    gCompressionScripts.push_back({Accept, {Handler, Quality}});
}

std::vector<platform::qt::CompressionChoice> CompressionDialogs() {
    std::lock_guard lock(gMutex);
    return gCompressionDialogs;
}

void RecordShellOpen(bool On) {
    // While on, the hook records each target under gMutex and reports success; turning it off
    // passes nullptr to remove the hook.
    if (On) SetShellOpenHook([](const std::string& target) {
            std::lock_guard lock(gMutex);
            gShellOpens.push_back(target);
            return true;
        });
    else SetShellOpenHook(nullptr);
}

std::vector<std::string> ShellOpenRequests() {
    std::lock_guard lock(gMutex);
    return gShellOpens;
}

void ClearShellOpenRequests() {
    std::lock_guard lock(gMutex);
    gShellOpens.clear();
}

void RefuseClipboardOpen(bool On) { platform::qt::detail::SetClipboardOpenRefused(On); }

}  // namespace TestHooks

namespace platform::qt {
namespace {
// On xcb, grabbing by window id takes what the screen shows. A widget render is used instead when
// the platform differs, the widget has no screen, or the grab comes back empty. Returns false when
// the PNG cannot be written.
bool SaveWidgetImage(QWidget* w, const std::string& Path) {
    QPixmap shot;
    if (QGuiApplication::platformName() == "xcb" && w->screen())
        shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull()) shot = w->grab();
    return shot.save(QString::fromStdString(Path), "PNG");
}
} // namespace
} // namespace platform::qt

namespace platform::qt::detail {

// RecordingMessageBoxes takes gMutex itself, so it must be called before the lock here; std::mutex
// is not recursive. Without a queued answer the box answers its DefaultId. The record keeps the
// second element of each button pair.
bool TakeScriptedMessageBox(const MessageBoxRequest& r, int32_t& answer) {
    if (!TestHooks::RecordingMessageBoxes()) return false;
    std::lock_guard lock(TestHooks::gMutex);
    answer = r.DefaultId;
    if (!TestHooks::gAnswers.empty()) {
        answer = TestHooks::gAnswers.front();
        TestHooks::gAnswers.pop_front();
    }
    TestHooks::RecordedMessageBox rec{r.Text, r.Caption, r.Icon, {}, r.DefaultId, answer};
    for (const auto& b : r.Buttons) rec.Buttons.push_back(b.second);
    TestHooks::gBoxes.push_back(rec);
    return true;
}

// Records the request first, so even real dialogs appear in FileDialogs. A whole-dialog script
// takes priority. With none queued, a waiting step script returns false so the real dialog shows
// and StartFileDialogScript drives it. On a headless platform with nothing queued the dialog is
// cancelled.
bool TakeScriptedFileDialog(const FileDialogRequest& r, FileDialogResult& result) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gFileDialogs.push_back(r);
    if (TestHooks::gFileScripts.empty()) {
        if (!IsHeadless() || !TestHooks::gFileStepScripts.empty()) return false;
        result = {};  // nobody can answer on a headless platform: cancelled
        return true;
    }
    const auto s = TestHooks::gFileScripts.front();
    TestHooks::gFileScripts.pop_front();
    result.Accepted = s.accept;
    result.Files = s.files;
    result.FilterIndex = s.filterIndex;
    return true;
}

namespace {
// A scripted answer for a dialog of any kind: the next one queued, else cancelled when nobody could
// answer (headless), else none (the real dialog shows).
template <typename Result>
bool TakeScripted(std::deque<Result>& scripts, Result& result) {
    if (!scripts.empty()) {
        result = scripts.front();
        scripts.pop_front();
        return true;
    }
    if (!IsHeadless()) return false;
    result = {};
    return true;
}
}  // namespace

// Like the other dialog kinds, the request is recorded before any scripted answer is taken.
bool TakeScriptedColorDialog(const ColorDialogRequest& r, ColorDialogResult& result) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gColorDialogs.push_back(r);
    return TakeScripted(TestHooks::gColorScripts, result);
}

bool TakeScriptedFontDialog(const FontChoice& r, FontDialogResult& result) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gFontDialogs.push_back(r);
    return TakeScripted(TestHooks::gFontScripts, result);
}

bool TakeScriptedPageSetupDialog(const PageSetupChoice& r, PageSetupDialogResult& result) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gPageSetupDialogs.push_back(r);
    return TakeScripted(TestHooks::gPageSetupScripts, result);
}

bool TakeScriptedCompressionDialog(const CompressionChoice& r, CompressionDialogResult& result) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gCompressionDialogs.push_back(r);
    return TakeScripted(TestHooks::gCompressionScripts, result);
}

namespace {

using TestHooks::FileDialogStep;
using Steps = std::shared_ptr<std::deque<FileDialogStep>>;
// How long a step waits for a folder's listing at most.
constexpr int kListingWaitMs = 5000;

// Finds the dialog's "buttonBox" child by object name and returns its first button with Role.
// Returns null when there is no box, no such button, or the button is not a QPushButton.
QPushButton* DialogButton(QFileDialog* d, QDialogButtonBox::ButtonRole Role) {
    auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
    if (!box) return nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == Role) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

void Press(QFileDialog* d, QDialogButtonBox::ButtonRole Role) {
    if (QPushButton* b = DialogButton(d, Role)) b->click();
}

// The list's item of the file at Path, once the folder is listed; invalid when the list does not show it.
QModelIndex ListedFile(QFileDialog* d, const QAbstractItemView* List, const QString& Path) {
    // Only the file system model the list actually shows can give an index that the view can
    // select.
    auto* model = d->findChild<QFileSystemModel*>();
    if (!List || !model || List->model() != model) return {};
    const QFileInfo file(Path);
    // The directory changes only when the file lies in another folder, since setDirectory starts a
    // new listing.
    if (file.absolutePath() != d->directory().absolutePath()) d->setDirectory(file.absolutePath());
    // The model lists a folder's files in the background: the file has an index once they have come in
    // (and never when the file type in use hides it).
    QModelIndex index = model->index(file.absoluteFilePath());
    // Waits at most 5000 ms, in slices of at most 50 ms of event processing, until the listing
    // holds the file; a timeout returns the invalid index.
    for (QDeadlineTimer deadline(kListingWaitMs); !index.isValid() && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        index = model->index(file.absoluteFilePath());
    }
    return index;
}

// The focus goes to the list first, as a click gives it; the dialog then copies the name into its name
// field, which it leaves alone while the user types there.
void SelectFile(QFileDialog* d, const QString& Path) {
    auto* list = d->findChild<QListView*>("listView");
    const QModelIndex index = ListedFile(d, list, Path);
    if (!index.isValid()) return;
    list->setFocus();
    // ClearAndSelect with Rows replaces the selection with the file's whole row and makes it
    // current.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The left button pressed and released on the file's item in the view the dialog shows (the list or the
// detail view, which share one selection), as events from the window system: the view takes the focus
// and makes the item current and selected in its own order.
void ClickFile(QFileDialog* d, const QString& Path) {
    QAbstractItemView* view = d->findChild<QListView*>("listView");
    const QModelIndex index = ListedFile(d, view, Path);
    if (!index.isValid()) return;
    // A hidden list means the detail view is in use, so the click goes to "treeView" instead.
    if (!view->isVisible()) view = d->findChild<QAbstractItemView*>("treeView");
    if (!view) return;
    // Scrolling first puts the item inside the viewport, so the centre of its visual rectangle is
    // a point that can be clicked.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void TypeName(QFileDialog* d, const QString& Text) {
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return;
    edit->setFocus();
    // Selecting everything first makes the insert replace the whole name instead of adding to it.
    edit->selectAll();
    edit->insert(Text);
    // Closes the completer popup that the inserted text can open.
    if (edit->completer() && edit->completer()->popup()) edit->completer()->popup()->hide();
}

// As the combo box reports a choice from its list.
void ChooseFromList(QFileDialog* d, const char* Name, int32_t Index) {
    auto* combo = d->findChild<QComboBox*>(Name);
    // Index is 1-based: 1 chooses item 0. Values outside 1 to count are ignored.
    if (!combo || Index < 1 || Index > combo->count()) return;
    combo->setCurrentIndex(Index - 1);
    // setCurrentIndex alone does not emit activated, so both activated signals are emitted as a
    // user's choice would emit them.
    emit combo->activated(Index - 1);
    emit combo->textActivated(combo->itemText(Index - 1));
}

void RunStep(QFileDialog* d, const FileDialogStep& s) {
    const QString text = QString::fromStdString(s.Text);
    switch (s.Action) {
    case TestHooks::fdSelect: SelectFile(d, text); break;
    case TestHooks::fdClick:
        // The text holds one path per line, clicked in order, with empty lines skipped. For
        // example, "a.txt\nb.txt" clicks a.txt and then b.txt.
        for (const QString& path : text.split('\n', Qt::SkipEmptyParts))
            ClickFile(d, path);
        break;
    case TestHooks::fdTypeName: TypeName(d, text); break;
    case TestHooks::fdPickName: ChooseFromList(d, "fileNameCombo", s.Index); break;
    case TestHooks::fdChooseType: ChooseFromList(d, "fileTypeCombo", s.Index); break;
    case TestHooks::fdOpenFolder:
        // A selection in the list would be what the accept button takes.
        if (auto* list = d->findChild<QListView*>("listView")) list->clearSelection();
        TypeName(d, text);
        Press(d, QDialogButtonBox::AcceptRole);
        break;
    case TestHooks::fdAccept: Press(d, QDialogButtonBox::AcceptRole); break;
    case TestHooks::fdCancel: Press(d, QDialogButtonBox::RejectRole); break;
    // Saves the dialog's whole top-level window, not just the dialog widget.
    case TestHooks::fdSaveImage: SaveWidgetImage(d->window(), s.Text); break;
    case TestHooks::fdRun: s.Run(); break;
    }
}

// One step per turn of the event loop, so that what a step sets off is handled before the next.
void RunNextStep(QPointer<QFileDialog> d, Steps steps) {
    // Stops when the dialog has been destroyed or its "answered" property is true.
    if (!d || d->property("answered").toBool()) return;
    if (steps->empty()) {
        // A script that runs out of steps while the dialog is still open cancels it, so the dialog
        // cannot wait forever.
        Press(d, QDialogButtonBox::RejectRole);
        return;
    }
    const FileDialogStep step = std::move(steps->front());
    steps->pop_front();
    RunStep(d, step);
    // The dialog is the timer's context, so the next step is dropped if the dialog is destroyed;
    // the lambda's copy of the shared pointer keeps the remaining steps alive.
    QTimer::singleShot(0, d, [d, steps] { RunNextStep(d, steps); });
}

} // namespace

// Does nothing unless Dialog is a file dialog and a step list is queued. Takes the oldest list
// under the lock and releases the lock before scheduling. The first step runs on a later turn of
// the event loop, after the dialog has started.
void StartFileDialogScript(QWidget* Dialog) {
    auto* d = qobject_cast<QFileDialog*>(Dialog);
    Steps steps;
    {
        std::lock_guard lock(TestHooks::gMutex);
        if (!d || TestHooks::gFileStepScripts.empty()) return;
        steps = std::make_shared<std::deque<FileDialogStep>>(TestHooks::gFileStepScripts.front().begin(),
                                                             TestHooks::gFileStepScripts.front().end());
        TestHooks::gFileStepScripts.pop_front();
    }
    QPointer<QFileDialog> guarded(d);
    QTimer::singleShot(0, d, [guarded, steps] { RunNextStep(guarded, steps); });
}

}  // namespace platform::qt::detail

namespace platform::qt {

// Lists are taken oldest first, one per file dialog that StartFileDialogScript is given.
void QueueFileDialogSteps(std::vector<TestHooks::FileDialogStep> Steps) {
    std::lock_guard lock(TestHooks::gMutex);
    TestHooks::gFileStepScripts.push_back(std::move(Steps));
}

namespace {
QWidget* WidgetOf(WindowHost& Host) { return static_cast<QWidget*>(Host.Widget()); }

// A client point of the host's window in the coordinates of its widget, which start at its frame.
QPointF WidgetPoint(WindowHost& Host, int32_t X, int32_t Y) {
    const int32_t inset = Host.ClientFrameWidth();
    return QPointF(X + inset, Y + inset);
}

// A native widget inside the host's window (an edit's line edit, a list's grid) takes the event where
// it lies, as it would on the screen.
QWidget* NativeTarget(QWidget* host, QPointF& local) {
    QWidget* target = host->childAt(local.toPoint());
    for (QWidget* w = target; w && w != host; w = w->parentWidget())
        if (w->property("nativePeer").toBool()) {
            local = target->mapFrom(host, local);
            return target;
        }
    return host;
}

struct KeyPair {
    uint16_t vk;
    int qt;
};
// Virtual key codes of the keys that are neither letters, digits nor function keys, with their Qt
// keys.
constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},  {0x0D, Qt::Key_Return}, {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp}, {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left}, {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert}, {0x2E, Qt::Key_Delete},
};

int QtKeyOf(uint16_t vk) {
    // Codes 0x70 to 0x87 map to F1 onward; for example, 0x72 gives F3. Qt's key values for A to Z
    // and 0 to 9 equal their character codes, so those are returned as they are. Unknown codes
    // give 0.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    for (const auto& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

QString TextOf(uint16_t vk, Qt::KeyboardModifiers mods) {
    // Letters are lower case unless Shift is held: 'A' + 32 is 'a'. Return gives "\r" and Escape
    // its control character; other keys carry no text.
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(mods & Qt::ShiftModifier ? vk : vk + 32));
    if ((vk >= '0' && vk <= '9') || vk == ' ') return QString(QChar(vk));
    if (vk == 0x0D) return "\r";
    if (vk == 0x1B) return QString(QChar(0x1B));
    return {};
}

// A window under a modal one gets no keys: where Qt has not moved the focus to the modal window (the
// offscreen platform activates none), its focus is passed over.
QWidget* KeyTarget(QWidget* Focused) {
    // Returns null when a modal window is open and Focused belongs to another window; a null
    // Focused passes through.
    const QWidget* modal = QApplication::activeModalWidget();
    return Focused && modal && Focused->window() != modal ? nullptr : Focused;
}
}  // namespace

// Press and release are delivered synchronously. The press carries button b as held and the
// release carries no held buttons, as a real click reports them.
void ClickHost(WindowHost& Host, int32_t X, int32_t Y, bool Right) {
    QPointF local = WidgetPoint(Host, X, Y);
    QWidget* w = NativeTarget(WidgetOf(Host), local);
    const QPointF global = w->mapToGlobal(local);
    const Qt::MouseButton b = Right ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void MouseMoveHost(WindowHost& Host, int32_t X, int32_t Y) {
    QPointF local = WidgetPoint(Host, X, Y);
    QWidget* w = NativeTarget(WidgetOf(Host), local);
    const QPointF global = w->mapToGlobal(local);
    // The cursor is moved as well, so code that reads the cursor position sees the point the move
    // reports.
    QCursor::setPos(global.toPoint());
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void ShowHostToolTip(WindowHost& Host, int32_t X, int32_t Y) {
    QPointF local = WidgetPoint(Host, X, Y);
    QWidget* w = NativeTarget(WidgetOf(Host), local);
    // A ToolTip help event goes through the widget's normal tooltip handling; ShownToolTip reads
    // the result back.
    QHelpEvent help(QEvent::ToolTip, local.toPoint(), w->mapToGlobal(local).toPoint());
    QApplication::sendEvent(w, &help);
}

std::string ShownToolTip() { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); }

// X and Y are client coordinates, while ToX and ToY are screen coordinates. The drag moves in four
// equal steps; for example, from (0, 0) to (100, 40) it passes (25, 10), (50, 20), (75, 30) and
// (100, 40). Every event goes to the host widget itself, never to a native child.
void DragHost(WindowHost& Host, int32_t X, int32_t Y, int32_t ToX, int32_t ToY) {
    QWidget* w = WidgetOf(Host);
    const QPointF start = WidgetPoint(Host, X, Y);
    const QPointF from = w->mapToGlobal(start);
    const QPointF to(ToX, ToY);
    QCursor::setPos(from.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, start, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        const QPointF g = from + (to - from) * (double(i) / kSteps);
        QCursor::setPos(g.toPoint());
        QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, w->mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void PressKeyTo(WindowHost* Fallback, uint16_t VirtualKey, uint32_t Modifiers) {
    // The key goes to the focus widget, else the active window, each skipped when a modal window
    // blocks it. Failing both, it goes to the end of Fallback's focus-proxy chain.
    QWidget* target = KeyTarget(QApplication::focusWidget());
    if (!target) target = KeyTarget(QApplication::activeWindow());
    if (!target && Fallback) {
        // A window that hands its focus on (the file area to its name field) hands the key on too.
        target = WidgetOf(*Fallback);
        while (target->focusProxy())
            target = target->focusProxy();
    }
    if (!target) return;
    Qt::KeyboardModifiers mods;
    // Modifiers here are 1 Shift, 2 Ctrl and 4 Alt, not the kShift, kAlt, kCtrl bits.
    if (Modifiers & 1) mods |= Qt::ShiftModifier;
    if (Modifiers & 2) mods |= Qt::ControlModifier;
    if (Modifiers & 4) mods |= Qt::AltModifier;
    // An unknown key gives key 0, and its press and release are still sent.
    const int key = QtKeyOf(VirtualKey);
    QKeyEvent down(QEvent::KeyPress, key, mods, TextOf(VirtualKey, mods));
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, TextOf(VirtualKey, mods));
    QApplication::sendEvent(target, &up);
}

bool ScrollHost(WindowHost& Host, int32_t Bar, uint16_t Code) {
    // Code indexes this table from 0 to 7; codes 4 and 5 do nothing, and codes 8 and above return
    // false. Bar 0 is horizontal and any other value vertical. The first direct-child scroll bar
    // of that orientation that is not hidden is used.
    static constexpr QAbstractSlider::SliderAction actions[] = {
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderNoAction,      QAbstractSlider::SliderNoAction,
        QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum,
    };
    const Qt::Orientation o = Bar == 0 ? Qt::Horizontal : Qt::Vertical;
    for (QScrollBar* b : WidgetOf(Host)->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == o && !b->isHidden() && Code < 8) {
            b->triggerAction(actions[Code]);
            return true;
        }
    return false;
}

bool SaveHostImage(WindowHost& Host, const std::string& Path) { return SaveWidgetImage(WidgetOf(Host), Path); }

std::vector<uint32_t> GrabHost(WindowHost& Host, int32_t& Width, int32_t& Height) {
    // The widget is rendered, not grabbed from the screen. The mask keeps each pixel's RGB and
    // drops alpha. Pixels are returned row by row from the top, and a negative height gives an
    // empty vector.
    const QImage image = WidgetOf(Host)->grab().toImage();
    Width = image.width();
    Height = image.height();
    std::vector<uint32_t> pixels(static_cast<size_t>(Width) * static_cast<size_t>(std::max(Height, 0)));
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            pixels[static_cast<size_t>(y) * Width + x] = image.pixel(x, y) & 0xFFFFFF;
    return pixels;
}

bool TypeIntoHost(WindowHost& Host, const std::string& Text) {
    // Uses the first line edit anywhere under the host and replaces its whole text; returns false
    // when there is none.
    auto* edit = WidgetOf(Host)->findChild<QLineEdit*>();
    if (!edit) return false;
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromStdString(Text));
    return true;
}

// Index is 0-based here, unlike the file dialog's 1-based list choice. Out-of-range values return
// false; otherwise the activated signals are emitted as for a user's choice.
bool PickFromHost(WindowHost& Host, int32_t Index) {
    auto* combo = WidgetOf(Host)->findChild<QComboBox*>();
    if (!combo || Index < 0 || Index >= combo->count()) return false;
    combo->setCurrentIndex(Index);
    emit combo->activated(Index);
    emit combo->textActivated(combo->itemText(Index));
    return true;
}

}  // namespace platform::qt
