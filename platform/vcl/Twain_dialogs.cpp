// The manager's own windows: the list of sources to choose from, and a source's dialog generated from
// its options (a check box, a list or an edit per option, by its type) with Scan and Cancel.
#include <cstdio>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Twain_internal.h"

namespace platform::detail {
namespace {

// These are pixels: row height, label width, field width and the margin around them.
constexpr int32_t kRow = 26, kLabelWidth = 150, kFieldWidth = 200, kMargin = 8;

TButton* AddButton(TCustomForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top) {
    auto* b = new TButton(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetCaption(Caption);
    b->SetBounds(Left, Top, 90, 25);
    return b;
}

// %g keeps six significant digits, so 0.5 stays "0.5" but 1200000 becomes "1.2e+06". Apply parses
// it back.
std::string NumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One control per settable option, named as the option; Apply writes what the user left in them to the device.
class TSourceDialog : public TForm {
  public:
    // Inactive, unsettable, button, group and multi-value options get no row. The buttons sit one
    // margin below the last row.
    TSourceDialog(TTwainSource& Source) : TForm(nullptr), FSource(Source) {
        SetCaption(Source.DeviceName);
        int32_t top = kMargin;
        for (const TSaneOption& o : Source.Device->Options()) {
            if (!o.Active || !o.Settable || o.Type == svtButton || o.Type == svtGroup || o.Count != 1) continue;
            auto* label = new TLabel(this);
            label->SetParent(this);
            label->SetCaption(o.Title);
            label->SetBounds(kMargin, top + 4, kLabelWidth, kRow - 4);
            FControls.push_back({o.Name, o.Type, MakeField(o, top)});
            top += kRow;
        }
        TButton* scan = AddButton(this, "ScanButton", "Scan", kMargin, top + kMargin);
        scan->SetDefault(true);
        scan->OnClick = [this](TObject*) {
            Apply();
            // Scan writes the fields to the device, then posts the transfer-ready event; the
            // dialog stays open.
            PostSourceEvent(FSource, WM_TWAIN_XFERREADY);
        };
        TButton* cancel = AddButton(this, "CancelButton", "Cancel", kMargin + 100, top + kMargin);
        cancel->SetCancel(true);
        // Cancel writes nothing back and only posts a close request.
        cancel->OnClick = [this](TObject*) { PostSourceEvent(FSource, WM_TWAIN_CLOSEDSREQ); };
        SetClientWidth(kLabelWidth + kFieldWidth + 3 * kMargin);
        // The height is the rows, plus one button height, plus the margins above and below the
        // buttons.
        SetClientHeight(top + 25 + 2 * kMargin);
    }

  private:
    struct TField {
        std::string Name;
        TSaneValueType Type;
        TWinControl* Control;
    };

    TWinControl* MakeField(const TSaneOption& o, int32_t Top) {
        TSaneDevice& d = *FSource.Device;
        TWinControl* field;
        double number = 0;
        std::string text;
        // Booleans become check boxes, option lists become drop-down lists, and anything else
        // becomes an edit box.
        if (o.Type == svtBool) {
            auto* box = new TCheckBox(this);
            box->SetChecked(d.GetNumber(o.Name, number) && number != 0);
            field = box;
        } else if (o.Constraint == scStringList || o.Constraint == scWordList) {
            auto* list = new TComboBox(this);
            list->SetStyle(csDropDownList);
            // The current value is taken as a string, or failing that formatted as a number.
            // IndexOf gives -1 when it matches no entry, leaving nothing selected.
            d.GetString(o.Name, text) || (d.GetNumber(o.Name, number) && !(text = NumberText(number)).empty());
            for (const std::string& s : o.Strings)
                list->GetItems()->Add(s);
            for (double w : o.Words)
                list->GetItems()->Add(NumberText(w));
            list->SetItemIndex(list->GetItems()->IndexOf(text));
            field = list;
        } else {
            auto* edit = new TEdit(this);
            if (o.Type == svtString) d.GetString(o.Name, text);
            else if (d.GetNumber(o.Name, number)) text = NumberText(number);
            edit->SetText(text);
            field = edit;
        }
        field->SetName(o.Name); // what scripts find it by
        field->SetParent(this);
        field->SetBounds(kMargin * 2 + kLabelWidth, Top, kFieldWidth, kRow - 4);
        return field;
    }

    // Strings are written even when empty. An empty numeric field is skipped, and unparsable text
    // becomes 0. Each write's result is ignored.
    void Apply() {
        TSaneDevice& d = *FSource.Device;
        for (const TField& f : FControls) {
            if (auto* box = dynamic_cast<TCheckBox*>(f.Control)) {
                d.SetNumber(f.Name, box->GetChecked() ? 1 : 0);
                continue;
            }
            std::string text;
            if (auto* list = dynamic_cast<TComboBox*>(f.Control)) text = list->GetText();
            else if (auto* edit = dynamic_cast<TEdit*>(f.Control)) text = edit->GetText();
            if (f.Type == svtString) d.SetString(f.Name, text);
            else if (!text.empty()) d.SetNumber(f.Name, StrToFloatDef(text, 0));
        }
    }

    TTwainSource& FSource;
    std::vector<TField> FControls;
};

} // namespace

void ShowSourceDialog(TTwainSource& Source) {
    // Any dialog already open for this source is freed first, so one source has at most one
    // dialog. The new one is shown modelessly.
    CloseSourceDialog(Source);
    Source.Dialog = new TSourceDialog(Source);
    Source.Dialog->Show();
}

void CloseSourceDialog(TTwainSource& Source) {
    // This does nothing when no dialog is open.
    if (!Source.Dialog) return;
    Source.Dialog->Free();
    Source.Dialog = nullptr;
}

int32_t ChooseSource(const std::vector<std::string>& Names, int32_t Current) {
    // The result is -1 for an empty list or on Cancel, and otherwise the index chosen in Names.
    if (Names.empty()) return -1;
    auto* owner = new TForm(nullptr);
    TForm& form = *owner;
    form.SetCaption("Select Source");
    form.SetClientWidth(300);
    form.SetClientHeight(220);
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    list->SetName("Sources");
    list->SetBounds(kMargin, kMargin, 284, 165);
    for (const std::string& name : Names)
        list->GetItems()->Add(name);
    // A Current outside Names selects nothing, so Select can then return -1.
    list->SetItemIndex(Current);
    TButton* select = AddButton(&form, "SelectButton", "Select", 106, 185);
    select->SetDefault(true);
    select->SetModalResult(mrOk);
    TButton* cancel = AddButton(&form, "CancelButton", "Cancel", 202, 185);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    // The index is read before the form is freed, since the list box is freed with it.
    const int32_t chosen = form.ShowModal() == mrOk ? list->GetItemIndex() : -1;
    owner->Free();
    return chosen;
}

} // namespace platform::detail
