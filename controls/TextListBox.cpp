/*
 * Keeps the list box's horizontal scroll range equal to the pixel width of its widest item.
 * WndProc intercepts the font change and the add, insert, delete and reset messages.
 * FWidestItemWidth caches the running maximum: additions raise it one item at a time, while a font
 * change or deleting the widest item rebuilds it by a full rescan. SetHorizontalExtent then hands
 * the cached value to the control.
 */
#include "controls/TextListBox.h"

#include "controls/FcCommon.h"
#include "platform/gdi/Gdi.h"

int32_t TTextListBox::ItemWidth(int32_t Index) {
    if (Index < 0 || Index >= GetCount()) return 0;
    const std::string s = GetItems()->Get(Index) + "x";
    TCanvas* canvas = GetCanvas();
    if (GetTabWidth() <= 0) return canvas->TextWidth(s);
    // TabWidth counts quarters of a character: one stop at that many quarter "0" widths.
    const auto stop = static_cast<int32_t>(Round(GetTabWidth() * canvas->TextWidth("0") * 0.25));
    // The extent packs the width in its low word. Example: TabWidth 8 with a 7-pixel "0" gives a
    // stop of Round(8 * 7 * 0.25) = 14 pixels, so tabs move to multiples of 14.
    return LOWORD(
        GetTabbedTextExtent(canvas->GetHandle(), s.c_str(), static_cast<int32_t>(s.size()), 1, &stop));
}

void TTextListBox::SetHorizontalExtent() {
    Perform(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(FWidestItemWidth), 0);
}

void TTextListBox::ResetHorizontalExtent() {
    FWidestItemWidth = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        FWidestItemWidth = MaxOf(FWidestItemWidth, ItemWidth(i));
    SetHorizontalExtent();
}

void TTextListBox::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFONT:
        TCustomListBox::WndProc(Message);
        // ItemWidth measures with the canvas, so the canvas font must follow the new font before
        // the rescan.
        GetCanvas()->GetFont()->Assign(GetFont());
        ResetHorizontalExtent();
        return;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
        TCustomListBox::WndProc(Message);
        // Result is the new item's index, or negative when the control refused the string, in
        // which case nothing is measured.
        if (Message.Result >= 0) {
            FWidestItemWidth = MaxOf(FWidestItemWidth, ItemWidth(static_cast<int32_t>(Message.Result)));
            SetHorizontalExtent();
        }
        return;
    case LB_DELETESTRING:
        // Deleting the widest item: back to the left edge first, then the range shrinks to the next widest.
        if (ItemWidth(static_cast<int32_t>(Message.WParam)) >= FWidestItemWidth) {
            Perform(WM_HSCROLL, SB_TOP, 0);
            // The width test above ran before this deletion, while WParam still named the
            // departing string; the rescan comes after, so that string is not counted.
            TCustomListBox::WndProc(Message);
            ResetHorizontalExtent();
        } else {
            TCustomListBox::WndProc(Message);
        }
        return;
    case LB_RESETCONTENT:
        // The extent is zeroed and the view scrolled left before the items go; an empty list needs
        // no rescan.
        FWidestItemWidth = 0;
        SetHorizontalExtent();
        Perform(WM_HSCROLL, SB_TOP, 0);
        TCustomListBox::WndProc(Message);
        return;
    default:
        TCustomListBox::WndProc(Message);
    }
}
