/*
 * Keeps menu items as a tree and hands that tree to the Qt menu layer. Each TMenuItem holds its
 * children in order with a back pointer to its parent, and each TMenu owns an ownerless root item.
 * Popup turns the tree into nested MenuEntry values with Describe and shows them. It then maps the
 * chosen index path back through ItemAtPath and calls Click on that item. A TShortCut keeps the
 * key in its low byte, with the Shift, Ctrl and Alt flags alongside.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace {

struct KeyName {
    uint16_t key;
    const char* name;
};

constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Digits and letters are named by their own character code. F keys count from VK_F1, so VK_F1 + 4
// gives F5. A key with no name gives an empty string.
std::string KeyText(uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
    for (const auto& k : kKeyNames)
        if (k.key == key) return k.name;
    return {};
}

void CollectIcon(const TMenuItem* item, TCustomImageList* images, platform::qt::MenuEntry& e) {
    TBitmap glyph;
    // An image list entry takes precedence over the item's own bitmap. With neither, the entry
    // keeps no icon.
    if (images && item->GetImageIndex() >= 0 && item->GetImageIndex() < images->GetCount()) {
        images->GetBitmap(item->GetImageIndex(), &glyph);
    } else if (const TBitmap* own = item->GetOwnBitmap(); own && !own->GetEmpty()) {
        glyph.Assign(own);
    } else {
        return;
    }
    e.IconWidth = glyph.GetWidth();
    e.IconHeight = glyph.GetHeight();
    e.Icon.resize(static_cast<size_t>(e.IconWidth) * e.IconHeight);
    for (int32_t y = 0; y < e.IconHeight; ++y)
        for (int32_t x = 0; x < e.IconWidth; ++x) {
            const COLORREF c = ColorToRGB(glyph.GetCanvas()->GetPixels(x, y));
            // Pixels are stored row-major as opaque 0xFFRRGGBB values, so pure red becomes
            // 0xFFFF0000.
            e.Icon[static_cast<size_t>(y) * e.IconWidth + x] =
                0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
}

platform::qt::MenuEntry Describe(const TMenuItem* item, TCustomImageList* images) {
    platform::qt::MenuEntry e;
    e.Caption = item->GetCaption();
    e.ShortCutText = ShortCutToText(item->GetShortCut());
    e.Enabled = item->GetEnabled();
    e.Checked = item->GetChecked();
    e.Visible = item->GetVisible();
    CollectIcon(item, images, e);
    // Every child is described, hidden ones included with Visible false, so a path returned by the
    // Qt menu lines up with the indices that ItemAtPath walks.
    for (int32_t i = 0; i < item->GetCount(); ++i)
        e.Items.push_back(Describe(item->GetItem(i), images));
    return e;
}

TMenuItem* FindShortCut(TMenuItem* item, TShortCut sc) {
    for (int32_t i = 0; i < item->GetCount(); ++i) {
        TMenuItem* c = item->GetItem(i);
        // The search runs depth first in child order, and a shortcut of 0 never matches.
        if (c->GetShortCut() == sc && sc != 0) return c;
        if (TMenuItem* found = FindShortCut(c, sc)) return found;
    }
    return nullptr;
}

} // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
    // A key that does not fit in the low byte cannot be encoded and gives 0.
    if (Key & 0xFF00) return 0;
    TShortCut sc = Key;
    if (Shift.contains(ssShift)) sc |= scShift;
    if (Shift.contains(ssCtrl)) sc |= scCtrl;
    if (Shift.contains(ssAlt)) sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift) {
    Key = ShortCut & 0xFF;
    Shift = {};
    if (ShortCut & scShift) Shift += ssShift;
    if (ShortCut & scCtrl) Shift += ssCtrl;
    if (ShortCut & scAlt) Shift += ssAlt;
}

std::string ShortCutToText(TShortCut ShortCut) {
    // With no key name the whole text is empty, so modifiers never appear alone. The prefixes
    // always come in the order Shift, Ctrl, Alt, for example Shift+Ctrl+S.
    const std::string name = KeyText(ShortCut & 0xFF);
    if (name.empty()) return {};
    std::string prefix;
    if (ShortCut & scShift) prefix += "Shift+";
    if (ShortCut & scCtrl) prefix += "Ctrl+";
    if (ShortCut & scAlt) prefix += "Alt+";
    return prefix + name;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // Detaching first removes this item from its parent's list.
    if (FParent) FParent->Remove(this);
    // Sub-items without an owner of their own go with their parent item.
    while (!FItems.empty()) {
        // Each child is detached before it is freed, so its destructor finds no parent and leaves
        // this list alone. Children that have an owner are only detached here, not freed.
        TMenuItem* last = FItems.back();
        FItems.pop_back();
        last->FParent = nullptr;
        if (!last->GetOwner()) last->Free();
    }
}

TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    if (Value)
        GetBitmap()->Assign(Value);
    else
        FBitmap.reset();
}

TMenuItem* TMenuItem::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError("Menu index out of range");
    return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

void TMenuItem::Insert(int32_t Index, TMenuItem* Item) {
    // An item can belong to only one parent. The index is clamped, so Insert(99) on three items
    // appends at index 3.
    if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
    Index = std::clamp(Index, 0, GetCount());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    // An item that is not a child is ignored.
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
}

void TMenuItem::Delete(int32_t Index) { Remove(GetItem(Index)); }

int32_t TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TMenuItem::Clear() {
    // Every child is removed and freed, last first, whether or not it has an owner.
    while (!FItems.empty()) {
        TMenuItem* last = FItems.back();
        Remove(last);
        last->Free();
    }
}

void TMenuItem::Click() {
    // A disabled item ignores the click.
    if (FEnabled && OnClick) OnClick(this);
}

// The root has no owner; this menu's destructor deletes it.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

TMenu::~TMenu() {
    // Items owned by the form are freed by it; only the root and ownerless items go here.
    for (int32_t i = FItems->GetCount() - 1; i >= 0; --i) {
        // The loop walks backwards, so each removal leaves the lower indices unchanged.
        TMenuItem* item = FItems->GetItem(i);
        FItems->Remove(item);
        if (!item->GetOwner()) item->Free();
    }
    delete FItems;
}

void TMenu::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // Registers for the image list's removal, which Notification answers by clearing FImages.
    if (Value) Value->FreeNotification(this);
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const { return FindShortCut(FItems, ShortCut); }

TMenuItem* TMenu::ItemAtPath(const std::vector<int32_t>& Path) const {
    // An empty path gives the root. An out-of-range index gives null instead of GetItem's
    // EListError.
    TMenuItem* item = FItems;
    for (int32_t i : Path) {
        if (i < 0 || i >= item->GetCount()) return nullptr;
        item = item->GetItem(i);
    }
    return item;
}

platform::qt::MenuEntry platform::detail::DescribeMenu(const TMenu& Menu) {
    return Describe(Menu.GetItems(), Menu.GetImages());
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int32_t X, int32_t Y) {
    if (OnPopup) OnPopup(this);
    // The highlighted item's hint becomes the application's, for a status bar to show; closing clears it.
    const std::vector<int32_t> path =
        platform::qt::PopupMenu(Describe(GetItems(), GetImages()), X, Y, [&](const std::vector<int32_t>& p) {
            // Called as the highlight moves while the menu is open; an empty path means nothing is
            // highlighted.
            const TMenuItem* item = p.empty() ? nullptr : ItemAtPath(p);
            if (Application) Application->SetHint(item ? item->GetHint() : std::string());
        });
    // An empty path means the menu closed with nothing chosen.
    if (path.empty()) return;
    if (TMenuItem* item = ItemAtPath(path)) item->Click();
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    FPopupComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

TMenuItem* NewItem(const std::string& Caption, TShortCut ShortCut, bool Checked, bool Enabled,
                   TNotifyEvent OnClick, int32_t HelpContext, const std::string& Name) {
    // The item has no owner, so the parent item that holds it frees it in the parent's destructor.
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(Caption);
    item->SetShortCut(ShortCut);
    item->SetChecked(Checked);
    item->SetEnabled(Enabled);
    item->OnClick = std::move(OnClick);
    item->SetName(Name);
    return item;
}

TMenuItem* NewLine() {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption("-");
    return item;
}
