/*
 * Builds message box requests from a dialog type and a set of buttons and shows them through the
 * Qt layer once the GUI exists. MessageDlg turns each requested button into a label and modal
 * result, then picks the default and Escape results from preference lists. The file also splits
 * dialog filter strings into caption and pattern pairs.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/qt/QtDialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Gui.h"

namespace {

struct ButtonInfo {
    TMsgDlgBtn btn;
    const char* label;
    TModalResult result;
};

// FirstOf indexes this table by TMsgDlgBtn, so its order must follow the enum.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes},       {mbNo, "&No", mrNo},           {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel}, {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},      {mbNoToAll, "N&o to All", mrNoToAll},
    {mbYesToAll, "Yes to &All", mrYesToAll}, {mbHelp, "&Help", mrNone},
};

struct TypeInfo {
    const char* caption;
    platform::qt::MessageIcon icon;
};

// Indexed by TMsgDlgType; MessageDlg takes the mtCustom caption from the application title
// instead.
constexpr TypeInfo kTypes[] = {
    {"Warning", platform::qt::miWarning},
    {"Error", platform::qt::miStop},
    {"Information", platform::qt::miInformation},
    {"Confirmation", platform::qt::miQuestion},
    {"", platform::qt::miNone},
};

// Answers the result of the first button in order that the set holds, mrNone when none.
TModalResult FirstOf(TMsgDlgButtons buttons, std::initializer_list<TMsgDlgBtn> order) {
    for (TMsgDlgBtn b : order)
        if (buttons.contains(b)) return kButtons[b].result;
    return mrNone;
}


}  // namespace

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx) {
    platform::detail::EnsureGui();
    platform::qt::MessageBoxRequest r;
    r.Text = Msg;
    r.Caption = DlgType == mtCustom ? Application->GetTitle() : kTypes[DlgType].caption;
    r.Icon = kTypes[DlgType].icon;
    for (const auto& b : kButtons)
        if (Buttons.contains(b.btn)) r.Buttons.emplace_back(b.label, b.result);
    // An empty set shows OK alone, which becomes the default, while Escape falls to mrCancel.
    if (r.Buttons.empty()) r.Buttons.emplace_back("OK", mrOk);
    r.DefaultId = FirstOf(Buttons, {mbOK, mbYes});
    // With no OK or Yes the first shown button is the default, e.g. mbAbortRetryIgnore gives
    // mrAbort and Escape mrCancel.
    if (r.DefaultId == mrNone) r.DefaultId = r.Buttons.front().second;
    r.EscapeId = FirstOf(Buttons, {mbCancel, mbNo, mbOK});
    if (r.EscapeId == mrNone) r.EscapeId = mrCancel;
    return platform::qt::ShowMessageBox(r);
}

void ShowMessage(const std::string& Msg) {
    platform::detail::EnsureGui();
    platform::qt::MessageBoxRequest r;
    r.Text = Msg;
    r.Caption = Application->GetTitle();
    r.Buttons.emplace_back("OK", mrOk);
    r.DefaultId = r.EscapeId = mrOk;
    platform::qt::ShowMessageBox(r);
}

namespace platform::detail {
// "Text|*.txt|All|*.*" gives two pairs; for "A|*.a|B" the trailing "B" has no partner and is
// dropped; an empty string yields one empty part and no pairs.
std::vector<std::pair<std::string, std::string>> ParseDialogFilter(const std::string& Filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
    return out;
}
}  // namespace platform::detail

