// TDarurIdMView selection (single, multiple with Shift and Ctrl, rectangular regions, batches), the keys
// and the mouse that move it and scroll, and frame playback on the window's timer 1 with optional
// transitions between frames.
#include <algorithm>
#include <mutex>

#include "imagecore/iedibstore.h"
#include "imagedialogs/IEMView.h"

using Guard = std::lock_guard<TIELibraryLock>;

namespace {
// Identifier that PlayFrame passes to both SetTimer and KillTimer, so setting it again replaces
// the frame timer rather than adding a second one.
constexpr uintptr_t kFrameTimer = 1;
// Lower bound, in milliseconds, on how long a frame stays up: a frame whose delay time is 0 still
// waits 10 ms before the next one.
constexpr int32_t kShortestFrame = 10;
} // namespace

// --- selection -----------------------------------------------------------------------------------------

// The selected image's lent bitmap goes back to the store with its changes, and its drawn thumbnail
// is dropped so that an edited picture is drawn again from the store.
void TDarurIdMView::GiveBackSelected() {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(FSelectedItem);
    if (FSelectedBitmap) FImageList->ReleaseBitmap(FSelectedBitmap, true);
    FSelectedBitmap = nullptr;
    // When FSelectedItem names no entry (nothing selected), the cache is left alone.
    if (info) ClearImageCache(FSelectedItem);
}

// Changes the selection without repainting or raising OnImageSelect; SetSelectedItem adds both.
// With multiple selection held, choosing an index already listed takes it out: with list {2,5} and
// idx 2, FKeepOnRepeat false gives {5} and no selected item, while FKeepOnRepeat true gives {5,2}
// with 2 selected.
void TDarurIdMView::SetSelectedItemNU(int32_t idx) {
    // Ignored during playback and for an index that has no entry, so the selection and list stay
    // as they were.
    if (FPlaying || !Entry(idx)) return;
    Guard guard(FLock);
    GiveBackSelected();
    if (FEnableMultiSelect) {
        if (!FAddWhileHeld) {
            FMultiSelectedImages.clear();
        } else if (!FBatch) {
            auto it = std::find(FMultiSelectedImages.begin(), FMultiSelectedImages.end(), idx);
            if (it != FMultiSelectedImages.end()) {
                FMultiSelectedImages.erase(it);
                if (!FKeepOnRepeat) {
                    FSelectedItem = -1;
                    return;
                }
            }
        }
        FMultiSelectedImages.push_back(idx);
    }
    // In a batch only the list grows; no bitmap is borrowed until EndSelectImages picks the
    // focused image.
    if (FBatch) {
        FSelectedItem = -1;
        return;
    }
    FSelectedItem = idx;
    // Every bitmap borrowed here is returned by GiveBackSelected before the next selection change.
    FSelectedBitmap = GetBitmap(idx);
}

void TDarurIdMView::SetSelectedItem(int32_t idx) {
    if (FPlaying) return;
    SetSelectedItemNU(idx);
    // A batch repaints and raises the event once, in EndSelectImages.
    if (FBatch) return;
    Update();
    if (OnImageSelect) OnImageSelect(this, FSelectedItem);
}

void TDarurIdMView::DeselectNU() {
    Guard guard(FLock);
    GiveBackSelected();
    FSelectedItem = -1;
    if (FEnableMultiSelect) FMultiSelectedImages.clear();
}

void TDarurIdMView::Deselect() {
    DeselectNU();
    Update();
}

void TDarurIdMView::UnSelectImage(int32_t idx) {
    if (!Entry(idx)) return;
    if (idx == FSelectedItem) {
        GiveBackSelected();
        FSelectedItem = -1;
    }
    // Drops every occurrence of idx from the list, not just the first.
    std::erase(FMultiSelectedImages, idx);
    Update();
}

void TDarurIdMView::BeginSelectImages() {
    DeselectNU();
    // From here each SetSelectedItem only appends to the list, without toggling, because FBatch
    // skips the lookup.
    FBatch = FAddWhileHeld = true;
}

void TDarurIdMView::EndSelectImages() {
    FBatch = FAddWhileHeld = false;
    if (!FMultiSelectedImages.empty()) {
        Guard guard(FLock);
        // The image appended last becomes the focused selection and lends its bitmap.
        FSelectedItem = FMultiSelectedImages.back();
        FSelectedBitmap = GetBitmap(FSelectedItem);
    }
    Update();
}

void TDarurIdMView::SelectAll() {
    if (!FEnableMultiSelect) return;
    DeselectNU();
    const bool held = FAddWhileHeld;
    FAddWhileHeld = true;
    // Indices 0 to count-2 go straight into the list; the last goes through SetSelectedItemNU so
    // it becomes FSelectedItem. With 4 images the list ends as {0,1,2,3} with 3 selected.
    for (int32_t i = 0; i + 1 < GetImageCount(); ++i)
        FMultiSelectedImages.push_back(i);
    SetSelectedItemNU(GetImageCount() - 1);
    FAddWhileHeld = held;
    Update();
}

bool TDarurIdMView::IsSelected(int32_t idx) const {
    return std::find(FMultiSelectedImages.begin(), FMultiSelectedImages.end(), idx) !=
           FMultiSelectedImages.end();
}

int32_t TDarurIdMView::GetMultiSelectedImages(int32_t i) const {
    // An index outside the list answers -1.
    return i >= 0 && i < GetMultiSelectedImagesCount() ? FMultiSelectedImages[size_t(i)] : -1;
}

// The images between s and i (both left out) that are not selected yet: the cells of the rectangle of
// rows and columns they span with iemoRegion, else the indices walking away from s.
void TDarurIdMView::SelectRange(int32_t s, int32_t i) {
    auto add = [&](int32_t k) {
        if (!IsSelected(k)) SetSelectedItemNU(k);
    };
    const TIEImageInfo *from = Entry(s), *to = Entry(i);
    if (from && FMultiSelectionOptions.contains(iemoRegion)) {
        const int32_t r1 = std::min(from->Row, to->Row), r2 = std::max(from->Row, to->Row);
        const int32_t c1 = std::min(from->Col, to->Col), c2 = std::max(from->Col, to->Col);
        for (int32_t k = 0; k < GetImageCount(); ++k) {
            const TIEImageInfo* info = Entry(k);
            // Example: s at row 0, column 1 and i at row 2, column 0 add every cell in rows 0 to 2
            // and columns 0 to 1 except those two.
            if (k != s && k != i && info->Row >= r1 && info->Row <= r2 && info->Col >= c1 && info->Col <= c2)
                add(k);
        }
    } else if (s < i) {
        // Example: s = 3, i = 7 adds 4, 5 and 6; with nothing selected (s = -1) and i = 3 it adds
        // 0, 1 and 2.
        for (int32_t k = s + 1; k < i; ++k)
            add(k);
    } else {
        for (int32_t k = s - 1; k > i; --k)
            add(k);
    }
}

void TDarurIdMView::SelectAtPos(int32_t x, int32_t y, TShiftState Shift) {
    const bool held = FAddWhileHeld;
    // Ctrl or Shift adds to the selection only for this click; the previous mode is restored at
    // the end.
    if (Shift.contains(ssCtrl) || Shift.contains(ssShift)) FAddWhileHeld = true;
    const int32_t i = ImageAtPos(x, y);
    // Clicking the selected image again does something only in add mode with multiple selection,
    // where it toggles that image.
    if (i >= 0 && (i != FSelectedItem || (FAddWhileHeld && FEnableMultiSelect))) {
        // SelectRange leaves out both ends; the clicked image itself is added by the next line.
        if (Shift.contains(ssShift)) SelectRange(FSelectedItem, i);
        SetSelectedItemNU(i);
        if (FVisibleSelection) Update();
        if (OnImageSelect) OnImageSelect(this, FSelectedItem);
        CallBitmapChangeEvents();
    }
    FAddWhileHeld = held;
}

// --- keys ----------------------------------------------------------------------------------------------

void TDarurIdMView::SelectSeek(TIESeek Step) {
    const int32_t count = GetImageCount();
    if (count == 0) return;
    const int32_t columns = GetColumns();
    // Whole rows that fit: a client height of 500 with border 10 and thumbnail height 110 gives
    // (500 - 10) / 120 = 4.
    const int32_t rows = (GetClientHeight() - FVertBorder) / (FVertBorder + FThumbHeight);
    const int32_t s = FSelectedItem;
    int32_t target;
    enum { revealLeft, revealRight, revealUp, revealDown, revealFirst } reveal;
    switch (Step) {
    case iskLeft:
        if (s < 0) return;
        // Left, Up and PageUp need a selection; Right, Down and PageDown from no selection (-1)
        // start before image 0.
        target = s - 1;
        reveal = revealLeft;
        break;
    case iskRight:
        target = s + 1;
        reveal = revealRight;
        break;
    case iskUp:
        if (s < 0) return;
        // With FGridWidth 0, Up and Down step by one index like Left and Right; otherwise by a
        // row, clamped to the first or last image.
        target = FGridWidth == 0 ? s - 1 : std::max(s - columns, 0);
        reveal = revealUp;
        break;
    case iskDown:
        target = FGridWidth == 0 ? s + 1 : std::min(s + columns, count - 1);
        reveal = revealDown;
        break;
    case iskFirst:
        target = 0;
        reveal = revealFirst;
        break;
    case iskLast:
        target = count - 1;
        reveal = revealDown;
        break;
    case iskPagDown:
        // A page step is not clamped: a target past the end names no entry, so SetSelectedItemNU
        // ignores it and the selection stays.
        target = s + columns * rows;
        reveal = revealDown;
        break;
    case iskPagUp:
        if (s < 0) return;
        target = s - columns * rows;
        reveal = revealUp;
        break;
    default:
        return;
    }
    SetSelectedItem(target);
    const TIEImageInfo* info = Entry(FSelectedItem);
    if (!info || GetImageVisibility(FSelectedItem) == 2) return;
    switch (reveal) {
    case revealLeft:
        // Puts the cell at the top-left corner of the view, one border away from the edges.
        return SetViewXY(info->X - FHorizBorder, info->Y - FVertBorder);
    case revealRight:
        // Puts the cell at the bottom-right corner of the view, one border away from the edges.
        return SetViewXY(info->X + FThumbWidth + FHorizBorder - GetClientWidth(),
                         info->Y + FThumbHeight + FVertBorder - GetClientHeight());
    case revealFirst:
        return SetViewXY(0, 0);
    case revealUp:
    case revealDown:
        return Reveal(reveal == revealDown);
    }
}

// The selected cell comes into view vertically first, then horizontally when it still is not wholly
// visible.
void TDarurIdMView::Reveal(bool Down) {
    const TIEImageInfo* info = Entry(FSelectedItem);
    // Down aligns the cell's lower edge with the client's: Y 600, height 110, border 10 and client
    // height 400 give a view Y of 320.
    if (Down)
        SetViewY(info->Y + FThumbHeight + FVertBorder - GetClientHeight());
    else
        SetViewY(info->Y - FVertBorder);
    if (GetImageVisibility(FSelectedItem) == 2) return;
    if (Down)
        SetViewX(info->X + FThumbWidth + FHorizBorder - GetClientWidth());
    else
        SetViewX(info->X - FHorizBorder);
}

bool TDarurIdMView::HandleKey(uint16_t Key) {
    static constexpr TIESeek kSteps[] = {iskPagUp, iskPagDown, iskLast,  iskFirst,
                                         iskLeft,  iskUp,      iskRight, iskDown};
    // VK_PRIOR to VK_DOWN are the eight contiguous keys PageUp, PageDown, End, Home, Left, Up,
    // Right, Down, matching kSteps in order.
    if (Key < VK_PRIOR || Key > VK_DOWN) return false;
    SelectSeek(kSteps[Key - VK_PRIOR]);
    return true;
}

// With multiple selection, Shift or Ctrl extends the selection while the key moves it.
void TDarurIdMView::KeyDown(uint16_t& Key, TShiftState Shift) {
    TIEView::KeyDown(Key, Shift);
    if (FPlaying) return;
    const bool held = FAddWhileHeld, keep = FKeepOnRepeat;
    if (FEnableMultiSelect && (Shift.contains(ssShift) || Shift.contains(ssCtrl)))
        FAddWhileHeld = FKeepOnRepeat = true;
    if (HandleKey(Key)) Update();
    FAddWhileHeld = held;
    FKeepOnRepeat = keep;
}

// --- mouse ---------------------------------------------------------------------------------------------

// The mouse-down that belongs to a double click is ignored.
void TDarurIdMView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseDown(Button, Shift, X, Y);
    if (FIgnoreMouseDown) {
        FIgnoreMouseDown = false;
        return;
    }
    if (CanFocus()) SetFocus();
    // Scrolling by drag is measured from this point and view position, not from the last move.
    FMouseDownPoint = {X, Y};
    FMouseDownViewX = FViewX;
    FMouseDownViewY = FViewY;
    FMouseDownImage = FLastMoveImage = ImageAtPos(X, Y);
}

// The selection becomes the range from where the drag began (image 0 outside every cell) to the image
// under the pointer.
void TDarurIdMView::DragTo(int32_t X, int32_t Y) {
    const bool held = FAddWhileHeld, keep = FKeepOnRepeat;
    FAddWhileHeld = false;
    FKeepOnRepeat = true;
    DeselectNU();
    // Clearing the add mode makes the start image the whole list; FKeepOnRepeat keeps it when the
    // pointer returns to it. Start 2 and pointer on 5 give {2,3,4,5}.
    SetSelectedItemNU(std::max(FMouseDownImage, 0));
    SelectAtPos(X, Y, TShiftState{ssShift});
    FAddWhileHeld = held;
    FKeepOnRepeat = keep;
}

void TDarurIdMView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseMove(Shift, X, Y);
    // Nothing happens unless a mouse button is held.
    if (!Shift.contains(ssLeft) && !Shift.contains(ssRight) && !Shift.contains(ssMiddle)) return;
    if (FMouseInteract.contains(mmiSelect) && FEnableMultiSelect) {
        const int32_t i = ImageAtPos(X, Y);
        // The selection is rebuilt only when the pointer crosses into another cell or out of all
        // cells.
        if (i != FLastMoveImage) {
            FLastMoveImage = i;
            DragTo(X, Y);
        }
    }
    if (FMouseInteract.contains(mmiScroll))
        SetViewXY(FMouseDownViewX + FMouseDownPoint.X - X, FMouseDownViewY + FMouseDownPoint.Y - Y);
}

void TDarurIdMView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseUp(Button, Shift, X, Y);
    if (FPlaying || Button != mbLeft) return;
    // Selection by click happens on release, since MouseDown only records the start.
    if (FMouseInteract.contains(mmiSelect)) SelectAtPos(X, Y, Shift);
    if (FMouseInteract.contains(mmiScroll))
        SetViewXY(FMouseDownViewX + FMouseDownPoint.X - X, FMouseDownViewY + FMouseDownPoint.Y - Y);
}

// --- playback ------------------------------------------------------------------------------------------

void TDarurIdMView::SetDisplayMode(TIEMDisplayMode Value) {
    if (FPlaying) {
        // Playback forces single mode, so the request is kept and applied when playback stops.
        FSavedDisplayMode = Value;
        return;
    }
    FDisplayMode = Value;
    Update();
}

void TDarurIdMView::SetPlaying(bool Value) {
    if (Value == FPlaying) return;
    if (Value) {
        FSavedDisplayMode = FDisplayMode;
        FSavedSelectedItem = FSelectedItem;
        Deselect();
    }
    // FPlaying is set before PlayFrame, which shows the first frame when starting and only kills
    // the timer when stopping; restoring afterwards works because both setters refuse changes
    // while playing.
    FPlaying = Value;
    PlayFrame();
    if (!Value) {
        SetDisplayMode(FSavedDisplayMode);
        SetSelectedItem(FSavedSelectedItem);
    }
}

// Shows the visible frame now and sets timer 1 for as long as that frame lasts (at least 10 ms). After
// the last frame playback starts again from the first, or ends without LoopPlayback.
void TDarurIdMView::PlayFrame() {
    if (FPlayGuard || FDestroying) return;
    // The guard stops a nested call from Update or PaintNow from restarting the timer; Release
    // clears it on every return path.
    FPlayGuard = true;
    struct Release {
        bool& Flag;
        ~Release() { Flag = false; }
    } release{FPlayGuard};
    if (FFrameTimer && HandleAllocated()) KillTimer(GetHandle(), kFrameTimer);
    FFrameTimer = false;
    if (!FPlaying) return;
    if (FDisplayMode != mdSingle) {
        FDisplayMode = mdSingle;
        Update();
    }
    const int32_t count = GetImageCount();
    // With no images the frame index becomes 0 and nothing is shown.
    FVisibleFrame = std::clamp(FVisibleFrame, 0, std::max(count - 1, 0));
    if (count == 0) return;
    PaintNow();
    const int32_t shown = FVisibleFrame;
    // Example with 3 images: after frame 2 the next is 0; without LoopPlayback FPlaying turns
    // false and no timer is set.
    if (FVisibleFrame == count - 1) {
        FVisibleFrame = 0;
        CallBitmapChangeEvents();
        if (!FLoopPlayback) {
            FPlaying = false;
            return;
        }
    } else {
        ++FVisibleFrame;
    }
    if (HasParentWindow())
        FFrameTimer = SetTimer(GetHandle(), kFrameTimer,
                               uint32_t(std::max(GetImageDelayTime(shown), kShortestFrame))) != 0;
}

// With a transition the view paints itself as it is into the engine's source picture and with the new
// frame into its target picture, and the engine runs between them.
void TDarurIdMView::SetVisibleFrame(int32_t idx) {
    // The frame already shown and indices without an image are ignored.
    if (idx == FVisibleFrame || idx < 0 || idx >= GetImageCount()) return;
    if (FTransitionEffect == iettNone) {
        FVisibleFrame = idx;
        Update();
        return;
    }
    FTransition->FTransition = FTransitionEffect;
    FTransition->FDuration = FTransitionDuration;
    FTransition->SetSizes(FThumbWidth, FThumbHeight);
    // The two paints must bracket the change of FVisibleFrame: the source shows the old frame, the
    // target the new one.
    PaintTo(FTransition->GetSourceBitmap()->GetCanvas());
    FVisibleFrame = idx;
    PaintTo(FTransition->GetTargetBitmap()->GetCanvas());
    FTransition->Run(true);
}

// False when there is no transition object.
bool TDarurIdMView::GetTransitionRunning() const { return FTransition && FTransition->GetRunning(); }
