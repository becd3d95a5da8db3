// Message boxes and file dialogs shown with Qt's widgets, unless the test hooks answer them.
#include "platform/qt/QtDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/QtApp.h"
#include "platform/qt/TestHooksDetail.h"

namespace platform::qt {

namespace {

QMessageBox::Icon QtIcon(MessageIcon i) {
    switch (i) {
    case miStop: return QMessageBox::Critical;
    case miQuestion: return QMessageBox::Question;
    case miWarning: return QMessageBox::Warning;
    case miInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "Caption (*.a;*.b)" with the patterns separated by blanks, as Qt reads them.
QString QtFilter(const std::pair<std::string, std::string>& f) {
    QString patterns = QString::fromStdString(f.second);
    patterns.replace(';', ' ');
    return QString::fromStdString(f.first) + " (" + patterns + ")";
}

}  // namespace

int32_t ShowMessageBox(const MessageBoxRequest& Request) {
    EnsureQtApplication();
    int32_t answer = 0;
    if (detail::TakeScriptedMessageBox(Request, answer)) return answer;
    QMessageBox box(QtIcon(Request.Icon), QString::fromStdString(Request.Caption), QString::fromStdString(Request.Text));
    std::vector<std::pair<QAbstractButton*, int32_t>> buttons;
    for (const auto& [label, id] : Request.Buttons) {
        QPushButton* b = box.addButton(QString::fromStdString(label), QMessageBox::ActionRole);
        buttons.emplace_back(b, id);
        if (id == Request.DefaultId) box.setDefaultButton(b);
        if (id == Request.EscapeId) box.setEscapeButton(b);
    }
    box.exec();
    for (const auto& [b, id] : buttons)
        if (box.clickedButton() == b) return id;
    return Request.EscapeId;
}

FileDialogResult ShowFileDialog(const FileDialogRequest& Request) {
    EnsureQtApplication();
    FileDialogResult result;
    if (detail::TakeScriptedFileDialog(Request, result)) return result;
    QFileDialog dlg(nullptr, QString::fromStdString(Request.Title), QString::fromStdString(Request.InitialDir));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (Request.Save) dlg.setFileMode(QFileDialog::AnyFile);
    else if (Request.MultiSelect) dlg.setFileMode(QFileDialog::ExistingFiles);
    else dlg.setFileMode(Request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !Request.OverwritePrompt);
    QStringList filters;
    for (const auto& f : Request.Filters) filters << QtFilter(f);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        const int index = std::clamp(Request.FilterIndex, 1, static_cast<int32_t>(filters.size())) - 1;
        dlg.selectNameFilter(filters[index]);
    }
    if (!Request.DefaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(Request.DefaultExt));
    if (!Request.FileName.empty()) dlg.selectFile(QString::fromStdString(Request.FileName));
    if (dlg.exec() != QDialog::Accepted) return result;
    result.Accepted = true;
    for (const QString& f : dlg.selectedFiles()) result.Files.push_back(f.toStdString());
    result.FilterIndex = static_cast<int32_t>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (result.FilterIndex < 1) result.FilterIndex = Request.FilterIndex;
    return result;
}

ColorDialogResult ShowColorDialog(const ColorDialogRequest& Request) {
    EnsureQtApplication();
    ColorDialogResult result;
    if (detail::TakeScriptedColorDialog(Request, result)) return result;
    QColorDialog dlg(QColor::fromRgb(Request.Rgb));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted) return result;
    result.Accepted = true;
    result.Rgb = dlg.selectedColor().rgb() & 0xFFFFFF;
    return result;
}

FontDialogResult ShowFontDialog(const FontChoice& Initial) {
    EnsureQtApplication();
    FontDialogResult result;
    if (detail::TakeScriptedFontDialog(Initial, result)) return result;
    QFont f(QString::fromStdString(Initial.Name));
    f.setPointSize(std::max(Initial.Size, 1));
    f.setBold(Initial.Bold);
    f.setItalic(Initial.Italic);
    f.setUnderline(Initial.Underline);
    f.setStrikeOut(Initial.StrikeOut);
    QFontDialog dlg(f);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted) return result;
    const QFont chosen = dlg.selectedFont();
    result.Accepted = true;
    result.Font = {chosen.family().toStdString(), chosen.pointSize(), chosen.bold(), chosen.italic(),
                   chosen.underline(), chosen.strikeOut()};
    return result;
}

}  // namespace platform::qt
