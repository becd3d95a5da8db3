// Message boxes and the colour and font dialogs shown with Qt's widgets, unless the test hooks answer them.
#include "platform/qt/QtDialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtTestHooksDetail.h"

namespace platform::qt {

namespace {

// Any icon outside the four listed shows no icon.
QMessageBox::Icon QtIcon(MessageIcon i) {
    switch (i) {
    case miStop: return QMessageBox::Critical;
    case miQuestion: return QMessageBox::Question;
    case miWarning: return QMessageBox::Warning;
    case miInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int32_t ShowMessageBox(const MessageBoxRequest& Request) {
    EnsureQtApplication();
    int32_t answer = 0;
    // A scripted answer from the test hooks is returned before any widget is built.
    if (detail::TakeScriptedMessageBox(Request, answer)) return answer;
    QMessageBox box(QtIcon(Request.Icon), QString::fromStdString(Request.Caption), QString::fromStdString(Request.Text));
    std::vector<std::pair<QAbstractButton*, int32_t>> buttons;
    for (const auto& [label, id] : Request.Buttons) {
        // The caller's ids are matched back after exec by comparing button pointers, so labels may
        // repeat.
        QPushButton* b = box.addButton(QString::fromStdString(label), QMessageBox::ActionRole);
        buttons.emplace_back(b, id);
        if (id == Request.DefaultId) box.setDefaultButton(b);
        if (id == Request.EscapeId) box.setEscapeButton(b);
    }
    box.exec();
    for (const auto& [b, id] : buttons)
        if (box.clickedButton() == b) return id;
    // Closing the box without clicking any listed button answers EscapeId.
    return Request.EscapeId;
}

ColorDialogResult ShowColorDialog(const ColorDialogRequest& Request) {
    EnsureQtApplication();
    ColorDialogResult result;
    if (detail::TakeScriptedColorDialog(Request, result)) return result;
    QColorDialog dlg(QColor::fromRgb(Request.Rgb));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    // A cancelled dialog returns the default result with Accepted left false.
    if (dlg.exec() != QDialog::Accepted) return result;
    result.Accepted = true;
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    result.Rgb = dlg.selectedColor().rgb() & 0xFFFFFF;
    return result;
}

FontDialogResult ShowFontDialog(const FontChoice& Initial) {
    EnsureQtApplication();
    FontDialogResult result;
    if (detail::TakeScriptedFontDialog(Initial, result)) return result;
    QFont f(QString::fromStdString(Initial.Name));
    // Point sizes below 1 become 1.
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

PageSetupDialogResult ShowPageSetupDialog(const PageSetupChoice& Initial) {
    EnsureQtApplication();
    PageSetupDialogResult result;
    if (detail::TakeScriptedPageSetupDialog(Initial, result)) return result;
    QPrinter printer;
    const QString name = QString::fromStdString(Initial.Printer);
    // The named printer is used only if the system lists it; otherwise PDF output is set, so the
    // dialog always has a printer to work on.
    if (QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    else
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(Initial.Letter ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(Initial.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog dlg(&printer);
    if (dlg.exec() != QDialog::Accepted) return result;
    result.Accepted = true;
    // The printer name comes back as given; only paper and orientation are read from the dialog.
    result.Choice.Printer = Initial.Printer;
    // The PDF printer knows two papers: any other choice is taken as A4.
    result.Choice.Letter = printer.pageLayout().pageSize().id() == QPageSize::Letter;
    result.Choice.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return result;
}

}  // namespace platform::qt
