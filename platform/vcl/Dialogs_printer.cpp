// TPrinterSetupDialog: the process's printer settings to and from Qt's page setup.
#include "platform/qt/QtDialogs.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Printers.h"

bool TPrinterSetupDialog::Execute() {
    platform::detail::EnsureGui();
    TPrinter* printer = Printer();
    TStrings* names = printer->GetPrinters();
    // The start state is the current printer's name, whether the paper is Letter, and whether the
    // orientation is landscape.
    platform::qt::PageSetupChoice start{names->Get(printer->GetPrinterIndex()),
                                        printer->GetPaperSize() == DMPAPER_LETTER,
                                        printer->GetOrientation() == poLandscape};
    const platform::qt::PageSetupDialogResult result = platform::qt::ShowPageSetupDialog(start);
    // On cancel the printer's settings are left untouched.
    if (!result.Accepted) return false;
    const int32_t index = names->IndexOf(result.Choice.Printer);
    // A printer name not found in the list leaves the current index as it is.
    if (index >= 0) printer->SetPrinterIndex(index);
    // Paper size is always written back as Letter or A4, so any other earlier size becomes A4
    // unless Letter was chosen.
    printer->SetPaperSize(result.Choice.Letter ? DMPAPER_LETTER : DMPAPER_A4);
    printer->SetOrientation(result.Choice.Landscape ? poLandscape : poPortrait);
    return true;
}
