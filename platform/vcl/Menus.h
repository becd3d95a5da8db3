// Menus: TMenuItem trees with captions, short cuts, glyphs, check marks and OnClick; TMainMenu, and
// TPopupMenu, which a control's right click or Popup(X, Y) shows.
//
// Events on programmatic changes, as the framework raises them:
//   TMenuItem.Checked, Enabled, Caption, ShortCut   no event
//   TMenuItem.Click()                              OnClick when enabled
//   TPopupMenu.Popup(X, Y)                         OnPopup, then the chosen item's OnClick
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

class TCustomImageList;
namespace platform::qt {
struct MenuEntry;
}

// Key code in the low byte; the modifier bits above.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// "F1", "Ctrl+O", "Shift+Del"; empty for no short cut.
std::string ShortCutToText(TShortCut ShortCut);
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    bool IsLine() const { return FCaption == "-"; }
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    int32_t GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value) { FImageIndex = Value; }
    // The item's own glyph (used when it has no image index); created on first use.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value);
    // The item's own glyph when it has one, else null (nothing is created).
    const TBitmap* GetOwnBitmap() const { return FBitmap.get(); }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }

    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TMenuItem* GetItem(int32_t Index) const;
    TMenuItem* GetParent() const { return FParent; }
    void Add(TMenuItem* Item);
    void Insert(int32_t Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    void Delete(int32_t Index);
    int32_t IndexOf(const TMenuItem* Item) const;
    void Clear();
    // Raises OnClick when the item is enabled.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    std::string FCaption;
    std::string FHint;
    TShortCut FShortCut = 0;
    int32_t FImageIndex = -1;
    std::unique_ptr<TBitmap> FBitmap;
    bool FEnabled = true;
    bool FChecked = false;
    bool FVisible = true;
    bool FDefault = false;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* GetItems() const { return FItems; }
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The item whose short cut this is (searched depth first), or null.
    TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
    // The item reached from Items by the indexes of Path, or null.
    TMenuItem* ItemAtPath(const std::vector<int32_t>& Path) const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
};

// A form whose Menu it is shows it as a menu bar above its client area.
class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

enum TPopupAlignment : uint8_t { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Shows the menu at screen point X, Y and runs the chosen item's OnClick after the menu has closed.
    virtual void Popup(int32_t X, int32_t Y);
    TComponent* GetPopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);
    bool GetAutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TPopupAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FPopupComponent = nullptr;
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
};

// Builds a menu item in one call: NewItem("Open", ShortCut(VK_F1, {}), false, true, handler, 0, "Open1").
TMenuItem* NewItem(const std::string& Caption, TShortCut ShortCut, bool Checked, bool Enabled, TNotifyEvent OnClick,
                   int32_t HelpContext, const std::string& Name);
TMenuItem* NewLine();

namespace platform::detail {
// The menu's items as platform/qt shows them.
platform::qt::MenuEntry DescribeMenu(const TMenu& Menu);
} // namespace platform::detail
