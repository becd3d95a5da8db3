// What a person does to a shown dialog, written as text so that iecli subcommands can take it from the
// command line (--do ACTION) and run it through the test hooks: type into an edit, pick a list item, move
// a track bar, change page, click. Components are found by their names on the dialog.
#pragma once

#include <functional>
#include <string>

class TComponent;
class TCustomForm;

namespace iecli {

// The syntax, for usage texts.
inline constexpr const char* kDialogActionSyntax = "NAME=TEXT|NAME:click";

// NAME=TEXT   an edit gets TEXT typed over its whole text (one OnChange); a combo box or list box gets its
//             item TEXT picked (OnChange, then OnSelect; a list box's OnClick); a track bar moves to the
//             whole number TEXT (OnChange once, as a drag released there); a page control goes to the sheet
//             named TEXT, or captioned TEXT, through its tab (OnChanging, then OnChange)
// NAME:click  the control is clicked at its centre: a button, speed button, check box, radio button, panel
struct DialogAction {
    std::string Name;
    bool Click = false;
    std::string Text;
};

// False for text of neither form or with an empty name.
bool ParseDialogAction(const std::string& Text, DialogAction& Action);

// The component called Name among Owner's components and theirs, depth first; null for none.
TComponent* FindComponentNamed(TComponent* Owner, const std::string& Name);

// A modal form opened by an action (a click that shows another dialog) is handed to this while it is
// shown and active; the helper cancels it afterwards if it is still open.
using NestedModalAction = std::function<void(TCustomForm* Form)>;

// Runs Action on the component of Owner (a dialog form, or a dialog component owning its controls) as a
// person would, through the test hooks. Throws std::runtime_error naming the component when there is no
// component of that name, it is not shown, it is of a kind the action does not fit, or it has no such
// item, sheet or number. Every click queues a WhenModalShown action
// for what it may open (OnModal, then Esc, then a cancel) and drops it again when the click opened nothing,
// so a caller scripts nested dialogs through OnModal, not through WhenModalShown of its own.
void RunDialogAction(TComponent* Owner, const DialogAction& Action, const NestedModalAction& OnModal = {});

} // namespace iecli
