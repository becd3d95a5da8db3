// Popup menus shown with QMenu, and a window's menu bar shown with QMenuBar. The framework describes
// the items; the answer is the path of the chosen item. Under the test hooks (always on a headless
// platform) a popup's choice comes from a script, and a menu bar's items can be chosen by path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::qt {

class WindowHost;

struct MenuEntry {
    std::string Caption;      // "-" is a separator; "&" marks the accelerator
    std::string ShortCutText; // shown at the right ("F1", "Ctrl+O")
    bool Enabled = true;
    bool Checked = false;
    bool Visible = true;
    std::vector<uint32_t> Icon; // ARGB, IconWidth x IconHeight, top row first; empty: none
    int32_t IconWidth = 0;
    int32_t IconHeight = 0;
    std::vector<MenuEntry> Items;
};

// Shows the items of Root at screen point X, Y and waits; returns the indexes from Root down to the
// chosen item, empty when the menu was dismissed. OnHighlight (when set) hears the path of every item
// the mouse or the keys highlight, and an empty path when the menu closes.
using MenuHighlight = std::function<void(const std::vector<int32_t>& Path)>;
std::vector<int32_t> PopupMenu(const MenuEntry& Root, int32_t X, int32_t Y,
                               const MenuHighlight& OnHighlight = {});

// Shows the items of Root as the menu bar along the top of Host's window, replacing the one it had (no
// items: no bar); "&" marks the accelerator that Alt opens. Chosen hears the path of the item chosen.
// Returns the bar's height, the strip of the window it covers.
using MenuChosen = std::function<void(const std::vector<int32_t>& Path)>;
int32_t SetMenuBar(WindowHost& Host, const MenuEntry& Root, MenuChosen Chosen);

// Chooses the item at Path of Host's menu bar as a click on it does; false when the bar has no such item
// or it is disabled. (Tests reach it through TestHooks::ChooseMenuBarItem.)
bool ChooseMenuBarPath(WindowHost& Host, const std::vector<int32_t>& Path);

} // namespace platform::qt

namespace TestHooks {
struct RecordedPopup {
    std::vector<std::string> Captions; // the top-level captions, in order
    int32_t X = 0;
    int32_t Y = 0;
};
// The next popup menu chooses the top-level item with this caption ("" dismisses it); the chosen item
// is highlighted before the menu closes.
void ScriptPopupChoice(const std::string& Caption);
std::vector<RecordedPopup> Popups();
void ClearPopups();
} // namespace TestHooks
