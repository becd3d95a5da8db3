// The tree view: the node tree, lazy children behind an expand button, selection and expansion events,
// sorting, the mouse and keys, check boxes, images and editing a node's text in place.
#include <gtest/gtest.h>

#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TreeView.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// A tree view that turns on check boxes and records, in order, each node for which StateChanged is
// called.
class CheckTree : public TCustomTreeView {
  public:
    using TCustomTreeView::TCustomTreeView;
    void UseCheckBoxes() { SetCheckBoxStyle(true); }
    std::vector<TTreeNode*> toggled;

  protected:
    void StateChanged(TTreeNode* Node) override { toggled.push_back(Node); }
};

// Adds a tree at (8, 8) with the given size, owned by the form and freed with it.
template <typename T = TTreeView> T* NewTree(TForm* form, int32_t w = 200, int32_t h = 200) {
    auto* tv = new T(form);
    tv->SetParent(form);
    tv->SetBounds(8, 8, w, h);
    return tv;
}

// The texts of all nodes in GetItem order, which the first test shows is depth first, separated by
// single spaces.
std::string Texts(TTreeNodes* items) {
    std::string s;
    for (int32_t i = 0; i < items->GetCount(); ++i)
        s += (i ? " " : "") + items->GetItem(i)->GetText();
    return s;
}

TPoint Mid(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Sends the message straight to the control's handler, with x in the low word and y in the high
// word of lParam.
void Press(TControl* c, uint32_t msg, WPARAM keys, TPoint p) { c->Perform(msg, keys, MAKELPARAM(p.X, p.Y)); }

// A left click: button down with MK_LBUTTON held, then button up.
void ClickAt(TControl* c, TPoint p) {
    Press(c, WM_LBUTTONDOWN, MK_LBUTTON, p);
    Press(c, WM_LBUTTONUP, 0, p);
}

// Packs a colour as 0xRRGGBB to compare with pixels from TestHooks::ReadSurface.
uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
}

} // namespace

TEST(TTreeView, NodesKeepTheirOrderLevelsAndDepthFirstIndex) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNodes* items = tv->GetItems();
    // Add appends at the top level; AddFirst puts "a" before its sibling b; AddChild appends under
    // b, AddChildFirst prepends under b, and Insert places "b1.5" right before b2.
    TTreeNode* b = items->Add(nullptr, "b");
    TTreeNode* a = items->AddFirst(b, "a");
    TTreeNode* b2 = items->AddChild(b, "b2");
    items->AddChildFirst(b, "b1");
    items->Insert(b2, "b1.5");
    items->AddChild(b2, "b2a");
    // Depth first: b's children follow b, and b2a follows b2.
    EXPECT_EQ(Texts(items), "a b b1 b1.5 b2 b2a");
    EXPECT_EQ(b2->GetLevel(), 1);
    // b2 is the third of b's children (b1, b1.5, b2), so index 2, and the fifth node overall, so
    // absolute index 4.
    EXPECT_EQ(b2->GetIndex(), 2);
    EXPECT_EQ(b2->GetAbsoluteIndex(), 4);
    EXPECT_TRUE(b->GetHasChildren());
    EXPECT_FALSE(a->GetHasChildren());
    EXPECT_TRUE(b2->GetItem(0)->HasAsParent(b));

    std::vector<std::string> deleted;
    tv->OnDeletion = [&](TObject*, TTreeNode* n) { deleted.push_back(n->GetText()); };
    b2->Delete();
    // A node's children are reported deleted before the node itself.
    EXPECT_EQ(deleted, (std::vector<std::string>{"b2a", "b2"}));
    EXPECT_EQ(Texts(items), "a b b1 b1.5");
    b->DeleteChildren();
    EXPECT_FALSE(b->GetHasChildren());
    form->Free();
}

TEST(TTreeView, AButtonWithoutChildrenLetsExpandingFillTheNodeLater) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* folder = tv->GetItems()->Add(nullptr, "folder");
    TTreeNode* empty = tv->GetItems()->Add(nullptr, "empty");
    // Both nodes get an expand button with no children behind it, for expanding to fill.
    folder->SetHasChildren(true);
    empty->SetHasChildren(true);
    std::string log;
    tv->OnExpanding = [&](TObject*, TTreeNode* n, bool& allow) {
        log += "expanding " + n->GetText() + ";";
        // folder gets its child only the first time, while it still has none; empty gets nothing.
        if (n == folder && n->GetCount() == 0) tv->GetItems()->AddChild(n, "child");
    };
    tv->OnExpanded = [&](TObject*, TTreeNode* n) { log += "expanded " + n->GetText() + ";"; };
    form->Show();
    // 19 / 2 is 9 in integer maths, added to the left of the first node's row, at the height of
    // folder's row, to hit folder's expand button.
    ClickAt(tv, {tv->GetItems()->GetFirstNode()->DisplayRect(false).Left + 19 / 2,
                 Mid(folder->DisplayRect(false)).Y});
    EXPECT_TRUE(folder->GetExpanded());
    EXPECT_EQ(folder->GetCount(), 1);
    empty->Expand(false);
    // Expanding found nothing: no children, no button any more.
    EXPECT_FALSE(empty->GetExpanded());
    EXPECT_FALSE(empty->GetHasChildren());
    // No "expanded empty": a node that still has no children after OnExpanding is not opened or
    // reported expanded.
    EXPECT_EQ(log, "expanding folder;expanded folder;expanding empty;");

    bool refuse = true;
    // Refusing in OnCollapsing keeps the node open; allowing it closes it.
    tv->OnCollapsing = [&](TObject*, TTreeNode*, bool& allow) { allow = !refuse; };
    folder->Collapse(false);
    EXPECT_TRUE(folder->GetExpanded());
    refuse = false;
    folder->Collapse(false);
    EXPECT_FALSE(folder->GetExpanded());
    form->Free();
}

TEST(TTreeView, SelectionRaisesChangingAndChangeAndMovesOffDeletedNodes) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    TTreeNode* b = tv->GetItems()->Add(nullptr, "b");
    TTreeNode* c = tv->GetItems()->Add(nullptr, "c");
    TTreeNode* b1 = tv->GetItems()->AddChild(b, "b1");
    std::vector<std::string> changes;
    bool allow = true;
    tv->OnChanging = [&](TObject*, TTreeNode*, bool& ok) { ok = allow; };
    tv->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->GetText() : "-"); };
    // Selecting a node inside a closed parent opens the parent so the node shows.
    tv->SetSelected(b1); // expands b to show it
    EXPECT_TRUE(b->GetExpanded());
    allow = false;
    // OnChanging refuses, so the selection stays on b1 and no OnChange is logged.
    tv->SetSelected(a);
    EXPECT_EQ(tv->GetSelected(), b1);
    allow = true;
    b->Collapse(false); // the selection leaves the hidden node for its parent
    EXPECT_EQ(tv->GetSelected(), b);
    b->Delete(); // and a deleted node for its next sibling
    EXPECT_EQ(tv->GetSelected(), c);
    // c has no next sibling, so the selection falls back to a.
    c->Delete();
    EXPECT_EQ(tv->GetSelected(), a);
    // Each move of the selection raised one OnChange, and the refused one raised none.
    EXPECT_EQ(changes, (std::vector<std::string>{"b1", "b", "c", "a"}));
    form->Free();
}

TEST(TTreeView, CustomSortOrdersChildrenAndKeepsEqualOnesInPlace) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* root = tv->GetItems()->Add(nullptr, "root");
    for (const char* s : {"pear", "Apple", "fig", "apple", "kiwi"})
        tv->GetItems()->AddChild(root, s);
    // AlphaSort ignores case and keeps equal texts in their order: "Apple" was added before
    // "apple".
    root->AlphaSort();
    std::string order;
    for (int32_t i = 0; i < root->GetCount(); ++i)
        order += root->GetItem(i)->GetText() + " ";
    EXPECT_EQ(order, "Apple apple fig kiwi pear ");
    root->CustomSort(
        [](TTreeNode* x, TTreeNode* y, intptr_t data) {
            // With data 1 this is y's length minus x's, so longer texts come first: for x = "fig"
            // and y = "kiwi" it gives 4 - 3 = 1, putting fig after kiwi, while equal lengths keep
            // the order AlphaSort left.
            return static_cast<int32_t>(y->GetText().size()) -
                   static_cast<int32_t>(x->GetText().size()) * int32_t(data);
        },
        1);
    order.clear();
    for (int32_t i = 0; i < root->GetCount(); ++i)
        order += root->GetItem(i)->GetText() + " ";
    EXPECT_EQ(order, "Apple apple kiwi pear fig ");
    form->Free();
}

TEST(TTreeView, KeysWalkTheShownNodesAndOpenAndCloseThem) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    TTreeNode* a1 = tv->GetItems()->AddChild(a, "a1");
    TTreeNode* b = tv->GetItems()->Add(nullptr, "b");
    form->Show();
    tv->SetSelected(a);
    // lParam 1 is a repeat count of one.
    auto key = [&](uint16_t k) { tv->Perform(WM_KEYDOWN, k, 1); };
    key(VK_DOWN);
    EXPECT_EQ(tv->GetSelected(), b); // a is closed: a1 is not shown
    key(VK_UP);
    // Right on a closed node opens it; a second Right moves to its first child.
    key(VK_RIGHT);
    EXPECT_TRUE(a->GetExpanded());
    key(VK_RIGHT);
    EXPECT_EQ(tv->GetSelected(), a1);
    // Left on a child moves to its parent, and Left on an open parent closes it.
    key(VK_LEFT);
    EXPECT_EQ(tv->GetSelected(), a);
    key(VK_LEFT);
    EXPECT_FALSE(a->GetExpanded());
    // End jumps to the last shown node.
    key(VK_END);
    EXPECT_EQ(tv->GetSelected(), b);
    form->Free();
}

TEST(TTreeView, DoubleClickRaisesOnDblClickThenOpensTheNode) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    tv->GetItems()->AddChild(a, "a1");
    std::string log;
    tv->OnDblClick = [&](TObject*) { log += "dbl " + std::string(a->GetExpanded() ? "open;" : "closed;"); };
    form->Show();
    const TPoint p = Mid(a->DisplayRect(true));
    // The messages follow a real double click: down, up, double click, up.
    ClickAt(tv, p);
    Press(tv, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    Press(tv, WM_LBUTTONUP, 0, p);
    // OnDblClick runs while the node is still closed, and the node opens after it.
    EXPECT_EQ(log, "dbl closed;");
    EXPECT_TRUE(a->GetExpanded());
    form->Free();
}

TEST(TTreeView, EditingANodeTextInPlace) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "old");
    std::vector<std::string> edited;
    bool allowEdit = true;
    tv->OnEditing = [&](TObject*, TTreeNode*, bool& ok) { ok = allowEdit; };
    tv->OnEdited = [&](TObject*, TTreeNode*, std::string& s) {
        edited.push_back(s);
        s += "!";
    };
    form->Show();
    tv->SetSelected(a);
    tv->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return tv->Focused(); }));
    // F2 starts editing the selected node.
    TestHooks::PressKey(VK_F2);
    ASSERT_TRUE(tv->IsEditing());
    // The virtual keys are the uppercase letters, and they type lowercase, giving "new".
    for (char ch : std::string("new"))
        TestHooks::PressKey(static_cast<uint16_t>(std::toupper(ch)));
    TestHooks::PressKey(VK_RETURN);
    EXPECT_FALSE(tv->IsEditing());
    // OnEdited sees the typed text and may change it; the node keeps the text with its added "!".
    EXPECT_EQ(edited, std::vector<std::string>{"new"});
    EXPECT_EQ(a->GetText(), "new!");

    // EditText starts editing from code.
    ASSERT_TRUE(a->EditText());
    TestHooks::PressKey('X');
    // Escape cancels: the text stays and OnEdited is not raised.
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_EQ(a->GetText(), "new!");
    EXPECT_EQ(edited.size(), 1u);

    allowEdit = false;
    // EditText fails when OnEditing refuses and again when the tree is read-only.
    EXPECT_FALSE(a->EditText());
    allowEdit = true;
    tv->SetReadOnly(true);
    EXPECT_FALSE(a->EditText());
    form->Free();
}

TEST(TTreeView, CheckBoxesToggleByClickAndSpace) {
    TForm* form = new TForm(Application);
    auto* tv = NewTree<CheckTree>(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    // a is added before check boxes are turned on and b after; both start at state index 1.
    tv->UseCheckBoxes();
    TTreeNode* b = tv->GetItems()->Add(nullptr, "b");
    EXPECT_EQ(a->GetStateIndex(), 1);
    EXPECT_EQ(b->GetStateIndex(), 1);
    form->Show();
    const TRect row = b->DisplayRect(false);
    const TRect text = b->DisplayRect(true);
    // The 16-pixel state image is expected just left of the text, so text.Left - 16 + 7 hits
    // inside it at the row's middle; the click moves b to state 2.
    ClickAt(tv, {text.Left - 16 + 7, Mid(row).Y}); // the state image lies just before the text
    EXPECT_EQ(b->GetStateIndex(), 2);
    tv->SetSelected(a);
    // Space toggles the selected node's check box.
    tv->Perform(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(a->GetStateIndex(), 2);
    // StateChanged came for b, from the click, then for a, from Space.
    EXPECT_EQ(tv->toggled, (std::vector<TTreeNode*>{b, a}));
    form->Free();
}

TEST(TTreeView, ImagesSelectedImagesAndOverlaysAreDrawn) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TImageList images(nullptr, 16, 16);
    for (TColor c : {clRed, clLime, clBlue}) {
        TBitmap b;
        b.SetSize(16, 16);
        b.GetCanvas()->GetBrush()->SetColor(c);
        b.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
        if (c == clBlue) {
            // The overlay covers only the bottom-left quarter; the rest is transparent.
            b.GetCanvas()->GetBrush()->SetColor(clFuchsia);
            // Fuchsia covers the right half here and the top-left quarter next, leaving only the
            // bottom-left 8 × 8 blue.
            b.GetCanvas()->FillRect(Rect(8, 0, 16, 16));
            b.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
        }
        // Fuchsia is the transparent colour; red, lime and blue become images 0, 1 and 2.
        images.AddMasked(&b, clFuchsia);
    }
    // Image 2 becomes overlay 0.
    images.Overlay(2, 0);
    tv->SetImages(&images);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    TTreeNode* b = tv->GetItems()->Add(nullptr, "b");
    a->SetImageIndex(0);
    // a shows image 1 (lime) while selected and image 0 (red) otherwise; b shows red with overlay
    // 0 over it.
    a->SetSelectedIndex(1);
    b->SetImageIndex(0);
    b->SetOverlayIndex(0);
    form->Show();
    tv->SetSelected(a);
    int32_t w = 0, h = 0;
    const auto px = TestHooks::ReadSurface(tv, w, h);
    // Picks a pixel dx, dy inside a node's image, which is expected 16 wide, 2 pixels left of the
    // text and centred vertically in the row.
    auto at = [&](TTreeNode* n, int32_t dx, int32_t dy) {
        const TRect t = n->DisplayRect(true);
        const TRect r = n->DisplayRect(false);
        const int32_t x = t.Left - 2 - 16 + dx, y = r.Top + (r.Height() - 16) / 2 + dy;
        return px[size_t(y * w + x)];
    };
    EXPECT_EQ(at(a, 8, 8), Rgb(clLime));  // the selected image
    EXPECT_EQ(at(b, 12, 4), Rgb(clRed));  // the image
    EXPECT_EQ(at(b, 3, 12), Rgb(clBlue)); // under its overlay
    form->Free();
}

TEST(TTreeView, ManyNodesScrollAndShiftF10OpensTheMenuAtTheSelectedNode) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form, 150, 120);
    for (int i = 0; i < 50; ++i)
        tv->GetItems()->Add(nullptr, "node " + std::to_string(i));
    auto* menu = new TPopupMenu(form);
    menu->GetItems()->Add(NewItem("Item", 0, false, true, nullptr, 0, "Item1"));
    tv->SetPopupMenu(menu);
    form->Show();
    // 50 rows don't fit into 120 pixels, so a vertical scroll bar shows.
    EXPECT_TRUE(tv->ScrollBarVisible(SB_VERT));
    TTreeNode* n40 = tv->GetItems()->GetItem(40);
    // MakeVisible scrolls until the whole row lies inside the client area.
    n40->MakeVisible();
    EXPECT_GT(n40->DisplayRect(false).Top, 0);
    EXPECT_LT(n40->DisplayRect(false).Bottom, 120);
    TTreeNode* top = tv->GetTopItem();
    // A delta of -120 in the high word is one notch down, expected to scroll three rows.
    tv->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(uint16_t(-120)) << 16, 0);
    EXPECT_EQ(tv->GetTopItem()->GetAbsoluteIndex(), top->GetAbsoluteIndex() + 3);

    tv->SetSelected(n40);
    // Recorded popups are cleared so the one counted comes from this key.
    TestHooks::ClearPopups();
    tv->Perform(WM_KEYDOWN, VK_F10, 1 | (LPARAM{1} << 25));
    const auto popups = TestHooks::Popups();
    ASSERT_EQ(popups.size(), 1u);
    const TRect r = n40->DisplayRect(true);
    // The menu is expected a quarter of the way into the selected node's text rectangle, in screen
    // coordinates.
    const TPoint s = tv->ClientToScreen({r.Left + r.Width() / 4, r.Top + r.Height() / 4});
    EXPECT_EQ(popups[0].X, s.X);
    EXPECT_EQ(popups[0].Y, s.Y);
    form->Free();
}

TEST(TTreeView, CustomDrawItemHandlersRecolourSkipImagesOrTakeOverANode) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TImageList images(nullptr, 16, 16);
    TBitmap lime;
    lime.SetSize(16, 16);
    lime.GetCanvas()->GetBrush()->SetColor(clLime);
    lime.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    // A single lime image, index 0, without a mask, expected in the nodes' rows.
    images.Add(&lime, nullptr);
    tv->SetImages(&images);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "alpha");
    TTreeNode* b = tv->GetItems()->Add(nullptr, "beta");
    TTreeNode* c = tv->GetItems()->Add(nullptr, "gamma");
    TRect seen;
    tv->OnCustomDrawItem = [&](TCustomTreeView* sender, TTreeNode* n, TCustomDrawState, bool& defaultDraw) {
        // b's text is to be drawn in red.
        if (n == b) {
            sender->GetCanvas()->GetFont()->SetColor(clRed);
            seen = n->DisplayRect(true); // measuring the node keeps the colour just set
        }
        // c is left to this handler, which draws nothing.
        if (n == c) defaultDraw = false;
    };
    tv->OnAdvancedCustomDrawItem = [&](TCustomTreeView*, TTreeNode* n, TCustomDrawState, TCustomDrawStage,
                                       bool& paintImages, bool&) { paintImages = n != a; };
    form->Show();
    int32_t w = 0, h = 0;
    const auto px = TestHooks::ReadSurface(tv, w, h);
    auto count = [&](TTreeNode* n, bool textOnly, TColor colour) {
        return vcltest::CountPixels(px, w, n->DisplayRect(textOnly), colour);
    };
    EXPECT_EQ(seen, b->DisplayRect(true));
    EXPECT_GT(count(b, true, clRed), 0);
    // None of b's text is left in the normal text colour.
    EXPECT_EQ(count(b, true, clWindowText), 0);
    EXPECT_GT(count(a, true, clWindowText), 0);
    EXPECT_EQ(count(a, false, clRed), 0);
    // alpha's image is left out, beta's is drawn.
    EXPECT_EQ(count(a, false, clLime), 0);
    // b's whole 16 × 16 lime image lies inside its row.
    EXPECT_EQ(count(b, false, clLime), 16 * 16);
    // gamma is left to the handler, who drew nothing: its row keeps the background, without lines.
    const TRect row = c->DisplayRect(false);
    EXPECT_EQ(count(c, false, clWindow), row.Width() * row.Height());
    form->Free();
}

TEST(TTreeView, CustomDrawWithoutDefaultDrawLeavesTheWholeTreeToItsHandler) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    tv->GetItems()->Add(nullptr, "alpha");
    tv->GetItems()->Add(nullptr, "beta");
    std::vector<std::string> log;
    TRect given;
    // Fills the rectangle it is given and turns default drawing off.
    tv->OnCustomDraw = [&](TCustomTreeView* sender, const TRect& r, bool& defaultDraw) {
        given = r;
        sender->GetCanvas()->GetBrush()->SetColor(clYellow);
        sender->GetCanvas()->FillRect(r);
        defaultDraw = false;
    };
    tv->OnAdvancedCustomDraw = [&](TCustomTreeView*, const TRect&, TCustomDrawStage stage,
                                   bool& defaultDraw) {
        log.push_back(std::string(stage == cdPrePaint ? "pre" : "post") + (defaultDraw ? " default" : ""));
    };
    tv->OnAdvancedCustomDrawItem = [&](TCustomTreeView*, TTreeNode* n, TCustomDrawState, TCustomDrawStage,
                                       bool&, bool&) { log.push_back(n->GetText()); };
    form->Show();
    int32_t w = 0, h = 0;
    const auto px = TestHooks::ReadSurface(tv, w, h);
    // The rectangle given is the tree's whole client area.
    EXPECT_EQ(given, tv->GetClientRect());
    // Every pixel is yellow, so nothing was painted over the fill.
    EXPECT_EQ(vcltest::CountPixels(px, w, Rect(0, 0, w, h), clYellow), w * h);
    // Only the advanced pre-paint runs, already seeing defaultDraw off; no node and no post-paint
    // is drawn.
    EXPECT_EQ(log, std::vector<std::string>{"pre"});
    form->Free();
}

TEST(TTreeView, AdvancedCustomDrawComesInPaintOrderWithEachNodesState) {
    TForm* form = new TForm(Application);
    TTreeView* tv = NewTree(form);
    TTreeNode* a = tv->GetItems()->Add(nullptr, "a");
    TTreeNode* b = tv->GetItems()->Add(nullptr, "b");
    TTreeNode* c = tv->GetItems()->Add(nullptr, "c");
    tv->GetItems()->AddChild(c, "hidden child");
    std::vector<std::string> log;
    auto stageName = [](TCustomDrawStage s) { return s == cdPrePaint ? "pre" : "post"; };
    tv->OnCustomDraw = [&](TCustomTreeView*, const TRect&, bool&) { log.push_back("tree"); };
    tv->OnAdvancedCustomDraw = [&](TCustomTreeView*, const TRect&, TCustomDrawStage s, bool&) {
        log.push_back(std::string(stageName(s)) + " tree");
    };
    tv->OnCustomDrawItem = [&](TCustomTreeView*, TTreeNode* n, TCustomDrawState, bool&) {
        log.push_back(n->GetText());
    };
    tv->OnAdvancedCustomDrawItem = [&](TCustomTreeView*, TTreeNode* n, TCustomDrawState state,
                                       TCustomDrawStage s, bool&, bool& defaultDraw) {
        std::string line = std::string(stageName(s)) + " " + n->GetText();
        const std::pair<TCustomDrawStateItem, const char*> names[] = {{cdsSelected, " selected"},
                                                                      {cdsFocused, " focused"},
                                                                      {cdsHot, " hot"},
                                                                      {cdsDisabled, " disabled"}};
        for (const auto& [item, name] : names)
            if (state.contains(item)) line += name;
        log.push_back(line);
        if (n == c) defaultDraw = false; // and so no post-paint for c
    };
    // Hot tracking lets the pointer mark the node under it as hot.
    tv->SetHotTrack(true);
    form->Show();
    tv->SetSelected(b);
    tv->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return tv->Focused(); }));
    // The pointer over a's text makes a hot.
    Press(tv, WM_MOUSEMOVE, 0, Mid(a->DisplayRect(true)));
    // Invalidate then Update repaints at once, so the log holds exactly one paint.
    auto paint = [&] {
        log.clear();
        tv->Invalidate();
        tv->Update();
        return log;
    };
    // The tree's OnCustomDraw, then its pre-paint; for each shown node OnCustomDrawItem, then its
    // pre- and post-paint with its state; c gets no post-paint, its collapsed child is not
    // painted, and the tree's post-paint ends it.
    EXPECT_EQ(paint(), (std::vector<std::string>{"tree", "pre tree", "a", "pre a hot", "post a hot", "b",
                                                 "pre b selected focused", "post b selected focused", "c",
                                                 "pre c", "post tree"}));
    // The pointer leaving takes a's hot state away.
    tv->Perform(CM_MOUSELEAVE, 0, 0);
    tv->SetEnabled(false);
    const auto disabled = paint();
    // Entry 3 is a's pre-paint, after "tree", "pre tree" and "a".
    EXPECT_EQ(disabled[3], "pre a disabled");
    form->Free();
}

TEST(TTreeView, HandlersThatChangeNothingLeaveThePixelsAsTheyWere) {
    TForm* form = new TForm(Application);
    auto* tv = NewTree<CheckTree>(form);
    TImageList images(nullptr, 16, 16);
    TBitmap b;
    b.SetSize(16, 16);
    b.GetCanvas()->GetBrush()->SetColor(clBlue);
    b.GetCanvas()->FillRect(Rect(2, 2, 14, 14));
    images.Add(&b, nullptr);
    tv->SetImages(&images);
    tv->UseCheckBoxes();
    TTreeNode* root = tv->GetItems()->Add(nullptr, "root");
    for (const char* s : {"one", "two", "three"})
        tv->GetItems()->AddChild(root, s);
    // A closed node with a button but no children, so a button is in the picture too.
    tv->GetItems()->Add(nullptr, "closed")->SetHasChildren(true);
    form->Show();
    tv->SetSelected(root->GetItem(1));
    tv->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return tv->Focused(); }));
    int32_t w = 0, h = 0;
    // Invalidated before each read so both surfaces come from a fresh paint.
    tv->Invalidate();
    const auto plain = TestHooks::ReadSurface(tv, w, h);
    // Handlers that change nothing, leaving every flag as the tree passed it.
    tv->OnCustomDraw = [](TCustomTreeView*, const TRect&, bool&) {};
    tv->OnCustomDrawItem = [](TCustomTreeView*, TTreeNode*, TCustomDrawState, bool&) {};
    tv->OnAdvancedCustomDraw = [](TCustomTreeView*, const TRect&, TCustomDrawStage, bool&) {};
    tv->OnAdvancedCustomDrawItem = [](TCustomTreeView*, TTreeNode*, TCustomDrawState, TCustomDrawStage, bool&,
                                      bool&) {};
    tv->Invalidate();
    // The repaint with handlers must match the plain one pixel for pixel.
    EXPECT_EQ(TestHooks::ReadSurface(tv, w, h), plain);
    form->Free();
}
