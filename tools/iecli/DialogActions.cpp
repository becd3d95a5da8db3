// Actions on a shown dialog's components by name, through the test hooks: edits are typed into, combo
// boxes picked from as with the mouse, list items, tabs and controls clicked at their centres.
#include "tools/iecli/DialogActions.h"

#include <stdexcept>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/StdCtrls.h"
#include "tools/iecli/ControlHarness.h"

namespace iecli {
namespace {

[[noreturn]] void Fail(const std::string& Name, const std::string& Why) {
    throw std::runtime_error(Name + ": " + Why);
}

int32_t ItemNamed(TStrings* Items, const std::string& Text) {
    for (int32_t i = 0; i < Items->GetCount(); ++i)
        if (Items->Get(i) == Text) return i;
    return -1;
}

// A click at client point X, Y of Control, through the window that receives it: its own, or its
// parent's for a control without a window.
void ClickAt(TControl* Control, int32_t X, int32_t Y) {
    if (auto* w = dynamic_cast<TWinControl*>(Control)) {
        TestHooks::Click(w, X, Y);
        return;
    }
    TestHooks::Click(Control->GetParent(), Control->GetLeft() + X, Control->GetTop() + Y);
}

// The fallback for a modal form a click opens: the caller's script, then Esc, then a plain cancel, so
// that a click never leaves the run waiting for a person.
void ClickOpeningModal(TControl* Control, const NestedModalAction& OnModal) {
    bool taken = false;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        taken = true;
        if (OnModal) OnModal(form);
        if (form->GetModalResult() == mrNone) TestHooks::PressKey(VK_ESCAPE);
        if (form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    ClickAt(Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
    if (!taken) TestHooks::ClearModalActions();
}

void PickInList(TCustomListBox* List, const std::string& Name, const std::string& Text) {
    const int32_t index = ItemNamed(List->GetItems(), Text);
    if (index < 0) Fail(Name, "no item \"" + Text + "\"");
    const TRect r = List->ItemRect(index);
    if (r.Bottom > List->GetClientHeight() || r.Top < 0) List->SetTopIndex(index);
    const TRect shown = List->ItemRect(index);
    TestHooks::Click(List, (shown.Left + shown.Right) / 2, (shown.Top + shown.Bottom) / 2);
}

void ChangePage(TPageControl* Pages, const std::string& Name, const std::string& Text) {
    int32_t found = -1;
    for (int32_t i = 0; i < Pages->GetPageCount() && found < 0; ++i)
        if (Pages->GetPage(i)->GetName() == Text) found = i;
    for (int32_t i = 0; i < Pages->GetPageCount() && found < 0; ++i)
        if (Pages->GetPage(i)->GetText() == Text) found = i;
    if (found < 0) Fail(Name, "no sheet \"" + Text + "\"");
    if (Pages->TabRect(found).Right <= Pages->TabRect(found).Left)
        Fail(Name, "the tab of \"" + Text + "\" is not shown");
    // A tab out of view is brought in with the row's arrows, one tab per click.
    for (int32_t n = 0; n < Pages->GetPageCount() && !Pages->IsTabShown(found); ++n) {
        const TRect arrow = Pages->ScrollButtonRect(Pages->TabRect(found).Left > 0);
        TestHooks::Click(Pages, (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    }
    const TRect tab = Pages->TabRect(found);
    TestHooks::Click(Pages, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
}

void SetValue(TComponent* C, const std::string& Name, const std::string& Text) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(C)) {
        if (!TestHooks::TypeText(edit, Text)) Fail(Name, "can't be typed into");
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(C)) {
        const int32_t index = ItemNamed(combo->GetItems(), Text);
        if (index < 0 || !TestHooks::PickComboItem(combo, index)) Fail(Name, "no item \"" + Text + "\"");
    } else if (auto* list = dynamic_cast<TCustomListBox*>(C)) {
        PickInList(list, Name, Text);
    } else if (auto* track = dynamic_cast<TTrackBar*>(C)) {
        int32_t position = 0;
        if (!ParseInt(Text, track->GetMin(), track->GetMax(), position))
            Fail(Name, "\"" + Text + "\" is no position between " + std::to_string(track->GetMin()) + " and " +
                           std::to_string(track->GetMax()));
        track->SetPosition(position);
    } else if (auto* pages = dynamic_cast<TPageControl*>(C)) {
        ChangePage(pages, Name, Text);
    } else {
        Fail(Name, "takes no value");
    }
}

} // namespace

bool ParseDialogAction(const std::string& Text, DialogAction& Action) {
    const size_t eq = Text.find('=');
    static const std::string kClick = ":click";
    if (eq != std::string::npos) {
        Action = {Text.substr(0, eq), false, Text.substr(eq + 1)};
    } else if (Text.size() > kClick.size() && Text.compare(Text.size() - kClick.size(), kClick.size(), kClick) == 0) {
        Action = {Text.substr(0, Text.size() - kClick.size()), true, {}};
    } else {
        return false;
    }
    return !Action.Name.empty();
}

TComponent* FindComponentNamed(TComponent* Owner, const std::string& Name) {
    for (int32_t i = 0; i < Owner->GetComponentCount(); ++i) {
        TComponent* c = Owner->GetComponent(i);
        if (c->GetName() == Name) return c;
        if (TComponent* inner = FindComponentNamed(c, Name)) return inner;
    }
    return nullptr;
}

void RunDialogAction(TComponent* Owner, const DialogAction& Action, const NestedModalAction& OnModal) {
    TComponent* c = FindComponentNamed(Owner, Action.Name);
    if (!c) Fail(Action.Name, "no such component");
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || !control->GetShowing()) Fail(Action.Name, "is not shown");
    if (Action.Click) ClickOpeningModal(control, OnModal);
    else SetValue(c, Action.Name, Action.Text);
}

} // namespace iecli
