// TDarurIdProc: attachment to a view or a bitmap, the undo and redo stacks, the selection the
// operations read, the operation pattern, resampling and clearing.
#include "imageview/DarurIdProc.h"

#include <algorithm>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imageio/iedialogslots.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Forms.h"

namespace {

// The view's alpha channel when it has one; asking the view for it would create one.
TIEMask* AlphaOf(TIEView* View) { return View->GetHasAlphaChannel() ? View->GetAlphaChannel() : nullptr; }

} // namespace

// The preview font is owned here and created up front, so SetPreviewFont can always assign into an
// existing font.
TDarurIdProc::TDarurIdProc(TComponent* AOwner)
    : TComponent(AOwner), FPreviewFont(std::make_unique<TFont>()) {}

TDarurIdProc::~TDarurIdProc() {
    // The registration is removed first so the view no longer calls OnBitmapChange on this
    // component; the stacks then free their copies.
    if (FAttachedDarurId) FAttachedDarurId->RemoveBitmapChangeEvent(FChangeHandle);
    ClearAllUndo();
    ClearAllRedo();
}

// ---- attachment -----------------------------------------------------------------------------------

void TDarurIdProc::SetAttachedDarurId(TIEView* Value) {
    // The old view's registration goes before the new one is taken, so a single change handle is
    // held at a time.
    if (FAttachedDarurId) {
        FAttachedDarurId->RemoveBitmapChangeEvent(FChangeHandle);
        FChangeHandle = -1;
    }
    FAttachedDarurId = Value;
    if (!Value) return;
    // The view becomes the image's owner, so that Notification, or a destroying change callback
    // from it, clears FIEBitmap.
    FIEBitmap = Value->GetFBitmap();
    FImageOwner = Value;
    // FreeNotification makes the view call Notification with opRemove when it is freed, which is
    // where these pointers are cleared.
    Value->FreeNotification(this);
    // The lambda captures this; the returned handle is what RemoveBitmapChangeEvent needs later,
    // in the setters, Notification and the destructor.
    FChangeHandle = Value->RegisterBitmapChangeEvent(
        [this](TObject* Sender, bool Destroying) { OnBitmapChange(Sender, Destroying); });
    // Read through AlphaOf, so attaching never gives the view an alpha channel; a view without one
    // leaves nullptr.
    FAlphaChannel = AlphaOf(Value);
}

void TDarurIdProc::SetAttachedBitmap(TBitmap* Value) {
    if (FAttachedDarurId) {
        FAttachedDarurId->RemoveBitmapChangeEvent(FChangeHandle);
        FChangeHandle = -1;
    }
    if (!Value && FAttachedDarurId) return;
    // A handed-over bitmap has no owner component, so only the view's destruction path can no
    // longer clear it; the view, its alpha and the owner are dropped only when Value is not null.
    FIEBitmap = Value;
    if (Value) {
        FAttachedDarurId = nullptr;
        FAlphaChannel = nullptr;
        FImageOwner = nullptr;
    }
}

// The view, its alpha channel and its bitmap go together: nothing is left pointing into a freed view.
void TDarurIdProc::ForgetView() {
    FAttachedDarurId = nullptr;
    FAlphaChannel = nullptr;
    FChangeHandle = -1;
}

// A destroying view takes the image with it only when it owns it; in every destroying case the
// view is forgotten. Otherwise the bitmap and alpha are fetched again, since the view may have
// replaced them.
void TDarurIdProc::OnBitmapChange(TObject* Sender, bool Destroying) {
    if (Destroying) {
        if (FImageOwner == Sender) FIEBitmap = nullptr, FImageOwner = nullptr;
        ForgetView();
        return;
    }
    // With a handed-over bitmap there is no view to refresh from.
    if (!FAttachedDarurId) return;
    FIEBitmap = FAttachedDarurId->GetFBitmap();
    FAlphaChannel = AlphaOf(FAttachedDarurId);
}

void TDarurIdProc::Notification(TComponent* AComponent, TOperation Operation) {
    // The base class handles its own bookkeeping before the pointers here are checked.
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FAttachedDarurId) {
        // A view that is being freed has run its own destructor by now: its registrations went with it,
        // and only its component part may still be touched.
        if (!AComponent->GetComponentState().contains(csDestroying))
            FAttachedDarurId->RemoveBitmapChangeEvent(FChangeHandle);
        ForgetView();
    }
    // Checked apart from the view test: the image is dropped whenever the component it belongs to
    // is removed.
    if (AComponent == FImageOwner) {
        FIEBitmap = nullptr;
        FImageOwner = nullptr;
    }
}

// With a view attached the alpha is looked up each time, since the view may have gained or lost
// one since attachment; otherwise the stored pointer is returned.
TIEMask* TDarurIdProc::GetAlphaChannel() {
    return FAttachedDarurId ? AlphaOf(FAttachedDarurId) : FAlphaChannel;
}

void TDarurIdProc::Update() {
    if (FAttachedDarurId) {
        FAttachedDarurId->Update();
        FAttachedDarurId->ImageChange();
    } else if (FIEBitmap) {
        FIEBitmap->SetModified(true);
    }
}

// Reads and writes go to the view's background while one is attached, and to FBackground
// otherwise.
TColor TDarurIdProc::GetReBackground() const {
    return FAttachedDarurId ? FAttachedDarurId->GetBackground() : FBackground;
}

void TDarurIdProc::SetReBackground(TColor Value) {
    if (FAttachedDarurId)
        FAttachedDarurId->SetBackGround(Value);
    else
        FBackground = Value;
}

// ---- undo and redo --------------------------------------------------------------------------------

// A limit of 0 or less keeps one copy: the newest one must always fit.
void TDarurIdProc::SaveCopy(std::vector<std::unique_ptr<TIEBitmap>>& List,
                            std::vector<std::string>& Captions) {
    // A missing or empty picture saves nothing, so no caption is added either and the lists stay
    // in step.
    if (!FIEBitmap || FIEBitmap->GetWidth() <= 0 || FIEBitmap->GetHeight() <= 0) return;
    // Example: with FUndoLimit 3 and three copies held, the oldest copy and its caption are
    // erased, then the new one is pushed, leaving three.
    const size_t limit = size_t(std::max(FUndoLimit, 1));
    while (List.size() >= limit) {
        List.erase(List.begin());
        Captions.erase(Captions.begin());
    }
    auto copy = std::make_unique<TIEBitmap>();
    copy->SetLocation(UndoLocation);
    copy->CopyFromTBitmap(FIEBitmap);
    // The alpha is copied only when the current image has one.
    if (TIEMask* alpha = GetAlphaChannel()) copy->GetAlphaChannel()->CopyFromTIEMask(alpha);
    List.push_back(std::move(copy));
    // An empty caption keeps Captions the same length as List; the captioned savers overwrite it.
    Captions.emplace_back();
}

// Index counts from the newest entry: with three entries, Index 1 restores List[1]. The entry
// stays in the list, since restoring does not remove it.
void TDarurIdProc::RestoreCopy(std::vector<std::unique_ptr<TIEBitmap>>& List, int32_t Index) {
    if (!FIEBitmap || Index < 0 || Index >= int32_t(List.size())) return;
    TIEBitmap* entry = List[List.size() - 1 - size_t(Index)].get();
    entry->CopyToTBitmap(FIEBitmap);
    // The alpha is restored only into an attached view, whose GetAlphaChannel may create the
    // channel there.
    if (entry->GetHasAlphaChannel() && FAttachedDarurId)
        entry->GetAlphaChannel()->CopyToTIEMask(FAttachedDarurId->GetAlphaChannel());
    Update();
}

void TDarurIdProc::SaveUndo() { SaveCopy(FUndoList, FUndoCaptions); }
void TDarurIdProc::SaveRedo() { SaveCopy(FRedoList, FRedoCaptions); }
// Undo and Redo restore the newest copy without removing it; ClearUndo and ClearRedo remove it.
void TDarurIdProc::Undo() { UndoAt(0); }
void TDarurIdProc::Redo() { RedoAt(0); }
void TDarurIdProc::UndoAt(int32_t Index) { RestoreCopy(FUndoList, Index); }
void TDarurIdProc::RedoAt(int32_t Index) { RestoreCopy(FRedoList, Index); }

void TDarurIdProc::SaveUndoCaptioned(const std::string& Caption) {
    // The same test as SaveCopy, so a caption is written only when a copy was pushed, and back()
    // is that copy.
    if (!FIEBitmap || FIEBitmap->GetWidth() <= 0 || FIEBitmap->GetHeight() <= 0) return;
    SaveUndo();
    if (!FUndoCaptions.empty()) FUndoCaptions.back() = Caption;
}

void TDarurIdProc::SaveRedoCaptioned(const std::string& Caption) {
    if (!FIEBitmap || FIEBitmap->GetWidth() <= 0 || FIEBitmap->GetHeight() <= 0) return;
    SaveRedo();
    if (!FRedoCaptions.empty()) FRedoCaptions.back() = Caption;
}

void TDarurIdProc::ClearUndo() { ClearUndoAt(0); }

// Counted from the newest entry: with four entries, Index 0 erases position 3 and Index 3 erases
// position 0.
void TDarurIdProc::ClearUndoAt(int32_t Index) {
    if (Index < 0 || Index >= int32_t(FUndoList.size())) return;
    const size_t i = FUndoList.size() - 1 - size_t(Index);
    FUndoList.erase(FUndoList.begin() + ptrdiff_t(i));
    FUndoCaptions.erase(FUndoCaptions.begin() + ptrdiff_t(i));
}

// Removes only the newest redo copy and its caption; an empty stack is left alone.
void TDarurIdProc::ClearRedo() {
    if (FRedoList.empty()) return;
    FRedoList.pop_back();
    FRedoCaptions.pop_back();
}

void TDarurIdProc::ClearAllUndo() {
    FUndoList.clear();
    FUndoCaptions.clear();
}

void TDarurIdProc::ClearAllRedo() {
    FRedoList.clear();
    FRedoCaptions.clear();
}

std::string TDarurIdProc::GetUndoCaptions(int32_t Index) const {
    // An index out of range gives an empty caption rather than failing.
    if (Index < 0 || Index >= int32_t(FUndoCaptions.size())) return {};
    return FUndoCaptions[FUndoCaptions.size() - 1 - size_t(Index)];
}

std::string TDarurIdProc::GetRedoCaptions(int32_t Index) const {
    if (Index < 0 || Index >= int32_t(FRedoCaptions.size())) return {};
    return FRedoCaptions[FRedoCaptions.size() - 1 - size_t(Index)];
}

void TDarurIdProc::SetUndoCaptions(int32_t Index, const std::string& Caption) {
    if (Index < 0 || Index >= int32_t(FUndoCaptions.size())) return;
    FUndoCaptions[FUndoCaptions.size() - 1 - size_t(Index)] = Caption;
}

// ---- selection and the operation pattern ----------------------------------------------------------

bool TDarurIdProc::GetReSel(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, TPoint*& PolySel,
                            int32_t& PolySelCount, TIEMask*& Mask) {
    // The defaults describe the whole picture with no polygon or mask, so a false return still
    // leaves a usable rectangle.
    PolySel = nullptr;
    PolySelCount = 0;
    Mask = nullptr;
    x1 = y1 = 0;
    x2 = FIEBitmap ? FIEBitmap->GetWidth() : 0;
    y2 = FIEBitmap ? FIEBitmap->GetHeight() : 0;
    // Only a TDarurIdView carries a selection; another view or a handed-over bitmap gives the
    // whole picture.
    auto* view = dynamic_cast<TDarurIdView*>(FAttachedDarurId);
    if (!view) return false;
    // Mask is set even when nothing is selected, so callers test the mask as well as the result.
    Mask = view->GetSelectionMask();
    if (!view->GetSelected()) return false;
    // An empty mask keeps the whole-picture rectangle. The mask's X2 and Y2 are inclusive, hence
    // the +1: a mask spanning columns 10 to 19 gives x1 10 and x2 20.
    if (!Mask->IsEmpty()) {
        x1 = Mask->GetX1();
        y1 = Mask->GetY1();
        x2 = Mask->GetX2() + 1;
        y2 = Mask->GetY2() + 1;
    }
    PolySel = view->GetPolySelArray();
    PolySelCount = view->GetPolySelCount();
    return true;
}

TProgressRec TDarurIdProc::MakeProgress() {
    TProgressRec progress;
    // Progress reports go to the component's own OnProgress, with the component as Sender.
    progress.OnProgress = OnProgress;
    progress.Sender = this;
    return progress;
}

void TDarurIdProc::GetSelectionBox(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    int32_t count;
    TPoint* poly;
    TIEMask* mask;
    // Only the rectangle is wanted; the polygon and mask are discarded.
    GetReSel(x1, y1, x2, y2, poly, count, mask);
}

// The format is tested before the undo copy: an operation that cannot handle the picture leaves no copy
// behind.
void TDarurIdProc::ApplyToSelection(const std::string& Caption, TProcFormats Formats, const TWorker& Worker) {
    if (!FIEBitmap || !Formats.contains(FIEBitmap->GetPixelFormat())) return;
    if (FAutoUndo) SaveUndoCaptioned(Caption);
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    GetReSel(x1, y1, x2, y2, poly, count, mask);
    TProgressRec progress = MakeProgress();
    // Without a mask, or with an empty one, the worker edits the current image inside the
    // rectangle directly.
    if (!mask || mask->IsEmpty()) {
        Worker(FIEBitmap, x1, y1, x2, y2, progress);
    } else {
        TBitmap box;
        // With a mask, the worker sees only a copy of the mask's box placed at 0, 0; CopyBitmap
        // then writes it back through the mask, so pixels outside the selection keep their values.
        _CopyBitmapRect(FIEBitmap, &box, mask->GetX1(), mask->GetY1(), mask->GetX2() + 1, mask->GetY2() + 1);
        Worker(&box, 0, 0, box.GetWidth(), box.GetHeight(), progress);
        mask->CopyBitmap(FIEBitmap, &box, false, true);
    }
    Update();
}

bool TDarurIdProc::ApplyToWhole(const std::string& Caption, TProcFormats Formats,
                                const std::function<void(TProgressRec& Progress)>& Worker) {
    if (!FIEBitmap || !Formats.contains(FIEBitmap->GetPixelFormat())) return false;
    if (FAutoUndo) SaveUndoCaptioned(Caption);
    TProgressRec progress = MakeProgress();
    // The worker gets the whole picture; no selection is read here.
    Worker(progress);
    Update();
    return true;
}

// ---- resample, clear, previews --------------------------------------------------------------------

void TDarurIdProc::Resample(int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter) {
    // A missing or zero-sized picture is left alone and saves no undo copy.
    if (!FIEBitmap || FIEBitmap->GetWidth() == 0 || FIEBitmap->GetHeight() == 0) return;
    if (FAutoUndo)
        SaveUndoCaptioned("Resample " + std::to_string(NewWidth) + "," + std::to_string(NewHeight));
    // With both sizes negative nothing is resized, though the undo copy above has already been
    // taken.
    if (NewWidth < 0 && NewHeight < 0) return;
    const int64_t w = FIEBitmap->GetWidth(), h = FIEBitmap->GetHeight();
    // The products are taken in 64 bits: a large picture must not wrap to a negative size.
    if (NewWidth < 0) NewWidth = int32_t(w * NewHeight / h);
    // Taken after the width, so a width computed in the line above is already in NewWidth here.
    if (NewHeight < 0) NewHeight = int32_t(h * NewWidth / w);
    TBitmap resized;
    resized.SetPixelFormat(FIEBitmap->GetPixelFormat());
    if (Filter == rfNone) {
        // The stretch writes every pixel.
        IESetSizeUnfilled(&resized, NewWidth, NewHeight);
        _IEBmpStretch(FIEBitmap, &resized);
    } else if (FIEBitmap->GetPixelFormat() == pf1bit) {
        resized.SetSize(NewWidth, NewHeight);
        resized.SetPixelFormat(pf24bit);
        _Resample1bit(FIEBitmap, &resized, Filter);
    } else {
        // The filters work on 24-bit pictures: another depth is resampled from a 24-bit copy rather
        // than left as a blank picture of the new size.
        resized.SetSize(NewWidth, NewHeight);
        std::unique_ptr<TBitmap> converted;
        // Source is the current image itself or a 24-bit copy held in converted; the result is
        // made 24-bit only when such a copy exists.
        TBitmap* source = IE1or24BitRows(FIEBitmap, converted);
        if (converted) resized.SetPixelFormat(pf24bit);
        _Resample(source, &resized, Filter, OnProgress, this);
    }
    // The result replaces the current image, so its size and format become the image's.
    IECopyBitmap(&resized, FIEBitmap);
    if (TIEMask* alpha = GetAlphaChannel()) {
        // A fully opaque alpha is simply reallocated at the new size and filled with 255 instead
        // of being resampled.
        if (alpha->GetFull()) {
            alpha->AllocateBits(NewWidth, NewHeight, 8);
            alpha->Fill(255);
        } else {
            TIEMask resampled;
            resampled.AllocateBits(NewWidth, NewHeight, 8);
            // rfNone has no alpha counterpart, so the alpha is resampled with rfFastLinear.
            _ResampleAlpha(alpha, &resampled, Filter == rfNone ? rfFastLinear : Filter);
            alpha->Assign(&resampled);
        }
    }
    Update();
}

void TDarurIdProc::Clear() {
    if (!FIEBitmap) return;
    if (FAutoUndo) SaveUndoCaptioned("Clear");
    TCanvas* c = FIEBitmap->GetCanvas();
    // The fill colour is the view's background when a view is attached, FBackground otherwise.
    c->GetBrush()->SetColor(GetReBackground());
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, FIEBitmap->GetWidth(), FIEBitmap->GetHeight()));
    Update();
}

namespace {

// Holds a canvas' lock for a scope, also when an exception leaves it.
struct CanvasLock {
    TCanvas* Canvas;
    explicit CanvasLock(TCanvas* C) : Canvas(C) {
        // A null canvas, as with a handed-over bitmap, locks nothing and unlocks nothing.
        if (Canvas) Canvas->Lock();
    }
    ~CanvasLock() {
        if (Canvas) Canvas->Unlock();
    }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;
};

} // namespace

// The preview dialog lives in the image dialogs, above this library; it is reached through their slot.
// Nothing draws on the attached view while the dialog is open.
bool TDarurIdProc::DoPreviews(TPreviewEffects Effects) {
    // The lock is taken before the early returns, so the view's canvas is locked for the whole
    // call, including those returns.
    CanvasLock lock(FAttachedDarurId ? FAttachedDarurId->GetCanvas() : nullptr);
    if (!FIEBitmap || FIEBitmap->GetPixelFormat() != pf24bit) return false;
    // Refused only when both sides are below 2: a 1 x 100 picture still opens the dialog.
    if (FIEBitmap->GetWidth() < 2 && FIEBitmap->GetHeight() < 2) return false;
    const auto& slot = IEDialogSlots().ProcPreviewsForm;
    // Without a registered dialog factory, nothing is done and false is returned.
    if (!slot) return false;
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    GetReSel(x1, y1, x2, y2, poly, count, mask);
    // The dialog gets the selection's rectangle, or the whole picture when nothing is selected.
    TForm* dialog = slot(this, Effects, Rect(x1, y1, x2, y2));
    bool ok = false;
    try {
        // OnPreview sees the dialog before it is shown.
        if (OnPreview) OnPreview(this, dialog);
        ok = dialog->ShowModal() == mrOk;
        // The result is looked up by component name; a missing or differently typed component
        // gives a null Source, which BringBackPreviews treats as no result while still saving an
        // undo copy and updating.
        if (ok) BringBackPreviews(dynamic_cast<TDarurIdView*>(dialog->FindComponent("DarurId1")), mask, x1, y1, x2, y2);
    } catch (...) {
        // The dialog is freed on both paths; an exception is passed on after freeing it.
        dialog->Free();
        throw;
    }
    dialog->Free();
    return ok;
}

void TDarurIdProc::BringBackPreviews(TDarurIdView* Source, TIEMask* Mask, int32_t x1, int32_t y1, int32_t x2,
                                     int32_t y2) {
    if (FAutoUndo) SaveUndoCaptioned("Previews");
    TBitmap* result = Source ? Source->GetBitmap() : nullptr;
    if (result) {
        const int32_t w = FIEBitmap->GetWidth(), h = FIEBitmap->GetHeight();
        // True only when the rectangle starts at or before the origin and reaches beyond both the
        // width and the height; the mask is then bypassed.
        const bool wholeOverflow = x1 <= 0 && y1 <= 0 && w < x2 && h < y2;
        if (Mask && !Mask->IsEmpty() && !wholeOverflow) {
            Mask->CopyBitmap(FIEBitmap, result, false, true);
        } else {
            // The current image takes the result's size when they differ, then the result is drawn
            // at x1, y1.
            if (w != result->GetWidth() || h != result->GetHeight())
                FIEBitmap->SetSize(result->GetWidth(), result->GetHeight());
            FIEBitmap->GetCanvas()->Draw(x1, y1, result);
        }
    }
    Update();
}
