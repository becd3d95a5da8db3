// TDarurIdMView: construction and tear-down, the companions, the entry list and its operations, storing
// pictures, the per-image properties, the cell layout, hit tests, scrolling and Update.
#include "imagedialogs/IEMView.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "imagecore/iebitmap.h"
#include "imagecore/iedibstore.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdProc.h"
#include "platform/rtl/Classes.h"

using Guard = std::lock_guard<TIELibraryLock>;

// Builds the picture stores first, then the single-image IO that SetImageFromStream attaches to a
// local bitmap, the DrawDib handle closed in the destructor, the transition engine, the wallpaper
// and the starter; the control starts 180 by 90 pixels at its current position.
TDarurIdMView::TDarurIdMView(TComponent* AOwner) : TIEView(AOwner) {
    NewStores();
    FDarurIdIO = new TDarurIdIO(this);
    FHDrawDib = IEDrawDibOpen();
    FTransition = std::make_unique<TIETransitionEffects>(this);
    FWallPaper = std::make_unique<TPicture>();
    FStarter = std::make_unique<TIEStarter>(this);
    SetBounds(FLeft, FTop, 180, 90);
}

// Loads end before the window goes: a finishing load asks the window for a repaint.
void TDarurIdMView::BeforeDestruction() {
    // Loads and requests are cleared before the starter stops, and both happen before the base
    // tear-down.
    ClearThreadsAndRequests();
    if (FStarter) FStarter->Stop();
    TIEView::BeforeDestruction();
}

// The destructor repeats the stop of loads and of the starter. Only then are the companions,
// entries and stores released, so nothing still running reaches a freed store.
TDarurIdMView::~TDarurIdMView() {
    DeselectNU();
    ClearThreadsAndRequests();
    if (FStarter) FStarter->Stop();
    FStarter.reset();
    // The companions exist only if a getter created them. Each pointer is reset to null after
    // Free.
    if (FDarurIdMIO) FDarurIdMIO->Free();
    FDarurIdMIO = nullptr;
    if (FDarurIdProc) FDarurIdProc->Free();
    FDarurIdProc = nullptr;
    {
        // The entries go under the same lock that the storing and load paths take. Their pictures
        // stay in the store until the store itself is reset below.
        Guard guard(FLock);
        while (!FImageInfo.empty())
            FImageInfo.pop_back();
    }
    FWallPaper.reset();
    // The engine frees its own timer, which the view owns: it goes before the owned components.
    FTransition.reset();
    // FDestroying is set here so that Update, which returns at once while it is set, does no
    // layout or painting during the rest of the tear-down.
    FDestroying = true;
    DeselectNU();
    {
        Guard guard(FLock);
        // Both stores are freed after every entry that referred to them is gone.
        FImageList.reset();
        FCacheList.reset();
    }
    IEDrawDibClose(FHDrawDib);
    // FDarurIdIO is created in the constructor and so is never null here. It is freed last.
    FDarurIdIO->Free();
}

// --- companions ----------------------------------------------------------------------------------------

TDarurIdMIO* TDarurIdMView::GetDarurIdMIO() {
    // Created on first use and attached to this view. It takes the current progress handler;
    // SetOnProgress keeps it in step afterwards.
    if (!FDarurIdMIO) {
        FDarurIdMIO = new TDarurIdMIO(this);
        FDarurIdMIO->SetAttachedMView(this);
        FDarurIdMIO->OnProgress = FOnProgress;
    }
    return FDarurIdMIO;
}

TDarurIdProc* TDarurIdMView::GetDarurIdProc() {
    // Same lazy pattern as GetDarurIdMIO: created once, attached to this view, and given the
    // current progress handler.
    if (!FDarurIdProc) {
        FDarurIdProc = new TDarurIdProc(this);
        FDarurIdProc->SetAttachedDarurId(this);
        FDarurIdProc->OnProgress = FOnProgress;
    }
    return FDarurIdProc;
}

void TDarurIdMView::SetOnProgress(TIEProgressEvent Value) {
    // Only companions that already exist are updated here. Ones created later copy FOnProgress
    // when they are built.
    FOnProgress = Value;
    if (FDarurIdMIO) FDarurIdMIO->OnProgress = Value;
    if (FDarurIdProc) FDarurIdProc->OnProgress = Value;
}

TIEProgressEvent TDarurIdMView::GetOnProgress() { return FOnProgress; }

// --- entries -------------------------------------------------------------------------------------------

TIEImageInfo* TDarurIdMView::Entry(int32_t idx) const {
    // Every index outside 0..count-1, such as -1 or count, yields null. Most methods below rely on
    // this instead of checking idx themselves.
    return idx >= 0 && idx < int32_t(FImageInfo.size()) ? FImageInfo[size_t(idx)].get() : nullptr;
}

int32_t TDarurIdMView::IndexOfKey(int32_t Key) const {
    // This is a linear search. Keys come from FNextKey, which grows by one per inserted entry, so
    // a key keeps naming the same entry while its index changes through moves and deletes.
    for (size_t i = 0; i < FImageInfo.size(); ++i)
        if (FImageInfo[i]->Key == Key) return int32_t(i);
    return -1;
}

void TDarurIdMView::RecordOp(int32_t Op, int32_t idx) {
    // The operation codes used in this file are 1 for insert, 2 for delete and 3 for move. A move
    // also sets FLastOpMoveTo.
    FLastOp = Op;
    FLastOpIdx = idx;
}

int32_t TDarurIdMView::GetLastOp() {
    // Reading resets the code to 0, so each operation is reported once. A second call returns 0
    // until the next insert, delete or move.
    const int32_t op = FLastOp;
    FLastOp = 0;
    return op;
}

// The bitmap-change events run under the lock, so that the parameters the multi-image component keeps
// are in step with the entries whenever a load looks for them.
void TDarurIdMView::InsertEntry(int32_t idx, bool Select) {
    SetPlaying(false);
    {
        Guard guard(FLock);
        auto info = std::make_unique<TIEImageInfo>();
        // Each entry gets the next key and starts with the view's background. SetImageFromStream
        // later replaces that background with the one the loaded file reports.
        info->Key = FNextKey++;
        info->Background = FBackground;
        info->TopText = std::make_unique<TIEMText>(this, iemtpTop);
        info->BottomText = std::make_unique<TIEMText>(this, iemtpBottom);
        info->InfoText = std::make_unique<TIEMText>(this, iemtpInfo);
        // An out-of-range position is pulled into 0..count. With 3 entries, 7 becomes 3 (an
        // append) and -2 becomes 0.
        idx = std::clamp(idx, 0, GetImageCount());
        FImageInfo.insert(FImageInfo.begin() + idx, std::move(info));
        if (Select) SetSelectedItemNU(idx);
        // With Select, the index reported is the one FSelectedItem holds after selecting. Without
        // it, the reported index is the clamped insert position.
        RecordOp(1, Select ? FSelectedItem : idx);
        CallBitmapChangeEvents();
    }
    // Update runs after the guard is released, so the relayout does not happen while the lock is
    // held.
    Update();
}

void TDarurIdMView::InsertImage(int32_t idx) { InsertEntry(idx, true); }

void TDarurIdMView::InsertImageEx(int32_t idx) { InsertEntry(idx, false); }

int32_t TDarurIdMView::AppendImage() {
    InsertImage(GetImageCount());
    // After the insert the new entry is the last one, so its index is the new count minus 1.
    return GetImageCount() - 1;
}

void TDarurIdMView::DeletePictures(TIEImageInfo& Info) {
    // A null Image or CacheImage means the entry has no picture or no drawn thumbnail. Both are
    // cleared so that nothing points into freed store space.
    if (Info.Image) FImageList->Delete(Info.Image);
    Info.Image = nullptr;
    DropDrawn(Info);
}

// Removes one entry without calling Update and returns false for an index outside the list.
bool TDarurIdMView::DeleteImageNU(int32_t idx) {
    SetPlaying(false);
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info) return false;
    const int32_t s = FSelectedItem;
    const bool wasLast = idx == GetImageCount() - 1;
    DeselectNU();
    DeletePictures(*info);
    FImageInfo.erase(FImageInfo.begin() + idx);
    // Selection after a delete, with s as the old selection: 5 entries, s=4, delete 4 gives 3 (the
    // new last). s=3, delete 1 gives 2. s=1, delete 3 keeps 1. s=2, delete 2 (not last) keeps 2,
    // which now names the following entry. s=-1 leaves nothing selected.
    if (idx == s && wasLast)
        SetSelectedItemNU(GetImageCount() - 1);
    else if (idx < s)
        SetSelectedItemNU(s - 1);
    else if (s >= 0)
        SetSelectedItemNU(s);
    RecordOp(2, idx);
    CallBitmapChangeEvents();
    return true;
}

void TDarurIdMView::DeleteImage(int32_t idx) {
    if (DeleteImageNU(idx)) Update();
}

void TDarurIdMView::DeleteSelectedImages() {
    // The multi-selection is copied before the loop because each delete deselects. Deleting from
    // the highest index down keeps the lower indexes valid: for {1,3}, entry 3 goes first, while
    // deleting 1 first would shift 3 to 2.
    std::vector<int32_t> list = FMultiSelectedImages;
    std::sort(list.begin(), list.end());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        DeleteImageNU(*it);
    Update();
}

// A move is reported as a last operation too, so that the parameters an attached multi-image component
// keeps move with the entry and a later save pairs every picture with its own parameters.
void TDarurIdMView::MoveImage(int32_t idx, int32_t destination) {
    // The call does nothing for a bad source, a negative destination or no movement. A destination
    // past the end is clamped after the removal.
    if (!Entry(idx) || destination < 0 || destination == idx) return;
    SetPlaying(false);
    {
        Guard guard(FLock);
        const bool moveSelected = idx == FSelectedItem;
        const int32_t previous = FSelectedItem;
        DeselectNU();
        std::unique_ptr<TIEImageInfo> info = std::move(FImageInfo[size_t(idx)]);
        FImageInfo.erase(FImageInfo.begin() + idx);
        // Example with 5 entries: moving 1 to 10 leaves 4 after the erase, so `to` is 4 and the
        // entry ends last. Moving 1 to 3 puts it at 3, and the old entries 2 and 3 shift down by
        // one.
        const int32_t to = std::min(destination, GetImageCount());
        FImageInfo.insert(FImageInfo.begin() + to, std::move(info));
        // The selection follows the moved entry only when that entry was selected. Otherwise the
        // old index is kept, and it may now name a different entry.
        SetSelectedItemNU(moveSelected ? to : previous);
        RecordOp(3, idx);
        FLastOpMoveTo = to;
        CallBitmapChangeEvents();
    }
    Update();
}

void TDarurIdMView::NewStores() {
    // Replaces both stores, freeing the old ones with their unique_ptrs. The picture store gets
    // its mapped limit from FImageCacheSize, which SetImageCacheSize otherwise applies only to the
    // current store.
    Guard guard(FLock);
    FImageList = std::make_unique<TIEVirtualDIBList>();
    FImageList->SetMaxMapped(FImageCacheSize);
    FCacheList = std::make_unique<TIEVirtualDIBList>();
}

void TDarurIdMView::Clear() {
    // Entries are deleted one at a time from the front, so each picture leaves the old store
    // before that store is replaced.
    DeselectNU();
    ClearThreadsAndRequests();
    while (GetImageCount() > 0)
        DeleteImageNU(0);
    NewStores();
    Update();
}

// --- storing pictures ----------------------------------------------------------------------------------

namespace iemview_detail {

TSize CellFit(int32_t Width, int32_t Height, int32_t CellWidth, int32_t CellHeight) {
    // A source with no size yields the full cell. Otherwise f is the smaller of the two ratios,
    // which keeps the aspect ratio: 400x200 into 100x100 gives f=0.25 and 100x50; 50x25 gives f=2
    // and 100x50, so small pictures are enlarged.
    if (Width <= 0 || Height <= 0) return {CellWidth, CellHeight};
    const double f = std::min(double(CellHeight) / Height, double(CellWidth) / Width);
    // Each side is at least 1 pixel. Fitting 1000x1 into 100x100 gives f=0.1, which rounds the
    // height to 0, so it becomes 1.
    return {std::max<int32_t>(int32_t(Round(Width * f)), 1),
            std::max<int32_t>(int32_t(Round(Height * f)), 1)};
}

std::unique_ptr<TIEBitmap> FitToCell(TIEBaseBitmap* Source, int32_t CellWidth, int32_t CellHeight,
                                     TResampleFilter Filter, TColor Blank) {
    const TSize size = CellFit(Source->GetWidth(), Source->GetHeight(), CellWidth, CellHeight);
    // Null means the source already has the fitted size. StorePicture then stores the source
    // itself.
    if (size.cx == Source->GetWidth() && size.cy == Source->GetHeight()) return nullptr;
    auto fitted = std::make_unique<TIEBitmap>();
    fitted->Allocate(size.cx, size.cy, ie24RGB);
    // An empty source gets a cell-sized picture filled with the Blank colour, one scanline at a
    // time.
    if (Source->GetWidth() <= 0 || Source->GetHeight() <= 0) {
        const TRGB c = TColor2TRGB(Blank);
        for (int32_t y = 0; y < size.cy; ++y)
            std::fill_n(static_cast<TRGB*>(fitted->GetScanLine(y)), size.cx, c);
        return fitted;
    }
    // A 1-bit source goes through its own resampler into the 24-bit target and skips the filter
    // choice.
    if (Source->GetPixelFormat() == ie1g) {
        _SubResample1bitFilteredEx(Source, 0, 0, Source->GetWidth() - 1, Source->GetHeight() - 1,
                                   fitted.get());
        return fitted;
    }
    std::unique_ptr<TIEBitmap> converted;
    // Other formats are first made 24-bit, and Source is pointed at the converted copy, which
    // lives until the function returns.
    if (Source->GetPixelFormat() != ie24RGB) {
        converted = AsTrueColour(Source);
        Source = converted.get();
    }
    // rfNone selects a plain stretch; any other filter selects filtered resampling.
    if (Filter == rfNone)
        _IEBmpStretchEx(Source, fitted.get());
    else
        _ResampleEx(Source, fitted.get(), Filter, nullptr, nullptr);
    return fitted;
}

std::unique_ptr<TIEBitmap> AsTrueColour(TIEBaseBitmap* Source) {
    auto copy = std::make_unique<TIEBitmap>();
    // The copy is assigned and converted to 24 bits only when Source is a TIEBitmap.
    if (auto* bitmap = dynamic_cast<TIEBitmap*>(Source)) {
        copy->Assign(bitmap);
        copy->ConvertToPixelFormat(ie24RGB);
    }
    return copy;
}

} // namespace iemview_detail

using iemview_detail::AsTrueColour;
using iemview_detail::FitToCell;

bool TDarurIdMView::SetIEBitmapEx(int32_t idx, TIEBaseBitmap* Bitmap) {
    // A null bitmap returns false. The bitmap's own size is recorded as the original size.
    return Bitmap && StorePicture(idx, Bitmap, Bitmap->GetWidth(), Bitmap->GetHeight());
}

// The store keeps pictures of 1 or 24 bits; with ietThumb only the picture fitted to the cell.
bool TDarurIdMView::StorePicture(int32_t idx, TIEBaseBitmap* Bitmap, int32_t OriginalWidth,
                                 int32_t OriginalHeight) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info) return false;
    // FSelectedBitmap points into the store, so it is cleared before the old picture is deleted
    // and fetched again after the new one is added.
    if (idx == FSelectedItem) FSelectedBitmap = nullptr; // the store frees it with the picture
    DeletePictures(*info);
    std::unique_ptr<TIEBitmap> made;
    // With ietThumb every picture is fitted to the cell. Otherwise 1-bit and 24-bit pictures go in
    // as they are, and any other format is made 24-bit.
    if (FStoreType == ietThumb)
        made = FitToCell(Bitmap, FThumbWidth, FThumbHeight, FThumbnailFilter, info->Background);
    else if (Bitmap->GetPixelFormat() != ie1g && Bitmap->GetPixelFormat() != ie24RGB)
        made = AsTrueColour(Bitmap);
    info->Image = FImageList->AddIEBitmap(made ? made.get() : Bitmap);
    // Failed is reset so that the entry counts as loaded once it has a picture.
    info->Failed = false;
    if (info->Image) {
        // The original size is kept beside the stored picture, so a fitted thumbnail still reports
        // its source dimensions.
        FImageList->SetImageOriginalWidth(info->Image, OriginalWidth);
        FImageList->SetImageOriginalHeight(info->Image, OriginalHeight);
    }
    if (idx == FSelectedItem) RefetchSelectedBitmap(idx);
    return info->Image != nullptr;
}

void TDarurIdMView::RefetchSelectedBitmap(int32_t idx) {
    TIEImageInfo* info = Entry(idx);
    // The result is null when the entry or its picture is missing.
    FSelectedBitmap = info && info->Image ? FImageList->GetBitmap(info->Image) : nullptr;
}

bool TDarurIdMView::SetImageEx(int32_t idx, TBitmap* Bitmap) {
    if (!Bitmap) return false;
    // The caller's TBitmap is wrapped in a TIEBitmap that lives only for this call.
    TIEBitmap wrapped;
    wrapped.EncapsulateTBitmap(Bitmap);
    return SetIEBitmapEx(idx, &wrapped);
}

void TDarurIdMView::SetImage(int32_t idx, TBitmap* Bitmap) {
    // Update runs whether or not storing succeeded.
    SetImageEx(idx, Bitmap);
    Update();
}

void TDarurIdMView::SetImageRect(int32_t idx, TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) {
    // A null or empty bitmap is ignored.
    if (!Bitmap || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0) return;
    {
        Guard guard(FLock);
        TIEImageInfo* info = Entry(idx);
        if (!info) return;
        // Coordinates are clamped only at the high end. With a 100-wide bitmap, x1=20 and x2=500
        // give x2=99 and a stored width of 80.
        x1 = std::min(x1, Bitmap->GetWidth() - 1);
        x2 = std::min(x2, Bitmap->GetWidth() - 1);
        y1 = std::min(y1, Bitmap->GetHeight() - 1);
        y2 = std::min(y2, Bitmap->GetHeight() - 1);
        if (idx == FSelectedItem) FSelectedBitmap = nullptr;
        DeletePictures(*info);
        info->Image = FImageList->AddBitmapRect(Bitmap, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        if (info->Image) {
            // The original size recorded is that of the whole bitmap, not of the rectangle.
            FImageList->SetImageOriginalWidth(info->Image, Bitmap->GetWidth());
            FImageList->SetImageOriginalHeight(info->Image, Bitmap->GetHeight());
        }
        if (idx == FSelectedItem) RefetchSelectedBitmap(idx);
    }
    Update();
}

bool TDarurIdMView::SetImageFromFile(int32_t idx, const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return SetImageFromStream(idx, &file);
}

bool TDarurIdMView::SetImageFromStream(int32_t idx, TStream* Stream) {
    TBitmap bitmap;
    bool read = false;
    {
        Guard guard(FLock);
        TIEImageInfo* info = Entry(idx);
        if (info) {
            // The shared IO is attached to a local bitmap, given the entry's load parameters and
            // the view's progress handler, and detached again after the load. The whole sequence
            // runs under the lock.
            FDarurIdIO->SetAttachedBitmap(&bitmap);
            ApplyLoadParams(FDarurIdIO, *info);
            FDarurIdIO->OnProgress = OnIOProgress;
            FDarurIdIO->LoadFromStream(Stream);
            // The parameters read from the file are copied into the multi-image component's slot
            // for idx. This creates that component if it does not exist yet.
            if (TIOParamsVals* params = GetDarurIdMIO()->GetParams(idx))
                params->Assign(&FDarurIdIO->GetIOParams());
            FDarurIdIO->SetAttachedBitmap(nullptr);
            // An aborted load stores nothing and returns false.
            read = !FDarurIdIO->GetAborting();
            if (read) {
                info->Background = FDarurIdIO->GetBackground();
                // StorePicture takes FLock again inside this guard, so this path relies on the
                // lock being re-entrant.
                read = SetImageEx(idx, &bitmap);
            }
        }
    }
    // Update runs after the lock is released, whatever the outcome.
    Update();
    return read;
}

void TDarurIdMView::CopyToIEBitmap(int32_t idx, TIEBitmap* Bitmap) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info || !Bitmap) return;
    // An entry without a picture asks ObtainImageNow for one. If there is still none, Bitmap is
    // left untouched.
    if (!info->Image) ObtainImageNow(idx);
    if (info->Image) FImageList->CopyToIEBitmap(info->Image, Bitmap);
}

TBitmap* TDarurIdMView::GetBitmap(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info) return nullptr;
    // The result is the store's bitmap, or null when there is none. ReleaseBitmap is its
    // counterpart.
    if (!info->Image) ObtainImageNow(idx);
    return info->Image ? FImageList->GetBitmap(info->Image) : nullptr;
}

void TDarurIdMView::ReleaseBitmap(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info || !info->Image) return;
    // The drawn thumbnail is dropped as well, so it is redrawn from the picture later.
    FImageList->ReleaseBitmapByImage(info->Image, true);
    ClearImageCache(idx);
}

void TDarurIdMView::PrepareSpaceFor(int32_t Width, int32_t Height, int32_t BitCount, int32_t ImageCount) {
    Guard guard(FLock);
    FImageList->PrepareSpaceFor(Width, Height, BitCount, ImageCount);
}

// --- per image -----------------------------------------------------------------------------------------

std::string TDarurIdMView::GetImageFileName(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    // An invalid index yields an empty name.
    return info ? info->FileName : std::string();
}

// A file name and an ID exclude each other; a new source may be tried again after a failure.
void TDarurIdMView::SetImageFileName(int32_t idx, const std::string& Value) {
    Guard guard(FLock);
    if (TIEImageInfo* info = Entry(idx)) {
        info->FileName = Value;
        // An ID of -1 means none; GetImageID also returns -1 for a bad index.
        info->ID = -1;
        info->Failed = false;
    }
}

int32_t TDarurIdMView::GetImageID(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    return info ? info->ID : -1;
}

void TDarurIdMView::SetImageID(int32_t idx, int32_t Value) {
    Guard guard(FLock);
    if (TIEImageInfo* info = Entry(idx)) {
        info->ID = Value;
        info->FileName.clear();
        info->Failed = false;
    }
}

TColor TDarurIdMView::GetImageBackground(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    // An invalid index yields 0.
    return info ? info->Background : 0;
}

void TDarurIdMView::SetImageBackground(int32_t idx, TColor Value) {
    {
        Guard guard(FLock);
        TIEImageInfo* info = Entry(idx);
        if (!info) return;
        info->Background = Value;
    }
    Update();
}

int32_t TDarurIdMView::GetImageDelayTime(int32_t idx) { return EntryValue(idx, &TIEImageInfo::DelayTime); }

void TDarurIdMView::SetImageDelayTime(int32_t idx, int32_t Value) {
    if (TIEImageInfo* info = Entry(idx)) info->DelayTime = Value;
}

// Work on the stored picture of entry idx under the lock; nothing for an entry without one.
void TDarurIdMView::WithPicture(int32_t idx, const std::function<void(TIEVirtualImageInfo*)>& Work) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (info && info->Image) Work(info->Image);
}

int32_t TDarurIdMView::PictureValue(int32_t idx, int32_t (TIEVirtualDIBList::*Get)(TIEVirtualImageInfo*)) {
    int32_t value = 0;
    // std::invoke rather than ->*: GCC's vptr check misreads `this` inside the lambda.
    WithPicture(idx, [&](TIEVirtualImageInfo* Image) { value = std::invoke(Get, FImageList.get(), Image); });
    return value;
}

int32_t TDarurIdMView::GetImageWidth(int32_t idx) {
    return PictureValue(idx, &TIEVirtualDIBList::GetImageWidth);
}

int32_t TDarurIdMView::GetImageHeight(int32_t idx) {
    return PictureValue(idx, &TIEVirtualDIBList::GetImageHeight);
}

int32_t TDarurIdMView::GetImageBitCount(int32_t idx) {
    return PictureValue(idx, &TIEVirtualDIBList::GetImageBitCount);
}

int32_t TDarurIdMView::GetImageOriginalWidth(int32_t idx) {
    int32_t value = 0;
    WithPicture(idx, [&](TIEVirtualImageInfo* Image) { value = FImageList->GetImageOriginalWidth(Image); });
    return value;
}

int32_t TDarurIdMView::GetImageOriginalHeight(int32_t idx) {
    int32_t value = 0;
    WithPicture(idx, [&](TIEVirtualImageInfo* Image) { value = FImageList->GetImageOriginalHeight(Image); });
    return value;
}

void TDarurIdMView::SetImageOriginalWidth(int32_t idx, int32_t Value) {
    WithPicture(idx, [&](TIEVirtualImageInfo* Image) { FImageList->SetImageOriginalWidth(Image, Value); });
}

void TDarurIdMView::SetImageOriginalHeight(int32_t idx, int32_t Value) {
    WithPicture(idx, [&](TIEVirtualImageInfo* Image) { FImageList->SetImageOriginalHeight(Image, Value); });
}

int32_t TDarurIdMView::EntryValue(int32_t idx, int32_t TIEImageInfo::*Field) const {
    const TIEImageInfo* info = Entry(idx);
    // An invalid index yields 0, which callers cannot tell apart from a real 0 such as the first
    // cell's coordinates.
    return info ? info->*Field : 0;
}

TIEMText* TDarurIdMView::EntryText(int32_t idx, std::unique_ptr<TIEMText> TIEImageInfo::*Field) const {
    const TIEImageInfo* info = Entry(idx);
    // The text objects are owned by the entry and freed with it. An invalid index yields null.
    return info ? (info->*Field).get() : nullptr;
}

int32_t TDarurIdMView::GetImageX(int32_t idx) { return EntryValue(idx, &TIEImageInfo::X); }
int32_t TDarurIdMView::GetImageY(int32_t idx) { return EntryValue(idx, &TIEImageInfo::Y); }
int32_t TDarurIdMView::GetImageRow(int32_t idx) { return EntryValue(idx, &TIEImageInfo::Row); }
int32_t TDarurIdMView::GetImageCol(int32_t idx) { return EntryValue(idx, &TIEImageInfo::Col); }
TIEMText* TDarurIdMView::GetImageTopText(int32_t idx) { return EntryText(idx, &TIEImageInfo::TopText); }
TIEMText* TDarurIdMView::GetImageBottomText(int32_t idx) { return EntryText(idx, &TIEImageInfo::BottomText); }
TIEMText* TDarurIdMView::GetImageInfoText(int32_t idx) { return EntryText(idx, &TIEImageInfo::InfoText); }

// --- layout and coordinates ----------------------------------------------------------------------------

int32_t TDarurIdMView::GetColumns() {
    // A FGridWidth of -1 means the column count comes from the width. For a client width of 500,
    // borders of 4 and a thumb width of 100, (500-4)/104 gives 4 columns. A narrow client can give
    // 0.
    if (FGridWidth != -1) return FGridWidth;
    return (GetClientWidth() - FHorizBorder) / (FHorizBorder + FThumbWidth);
}

void TDarurIdMView::UpdateCoords() {
    const int32_t columns = GetColumns();
    const bool grid = FDisplayMode == mdGrid;
    Guard guard(FLock);
    int32_t c = 0, r = 0;
    FAreaWidth = FAreaHeight = 0;
    for (auto& info : FImageInfo) {
        // In mdGrid, with thumbs 100x80, borders 4 and 4 columns, entry 5 has c=1 and r=1, so
        // X=1*104+4=108 and Y=1*84+4=88.
        info->X = c * (FThumbWidth + FHorizBorder) + (grid ? FHorizBorder : 0);
        info->Y = r * (FThumbHeight + FVertBorder) + (grid ? FVertBorder : 0);
        info->Row = r;
        info->Col = c;
        FAreaWidth = std::max(FAreaWidth, info->X);
        FAreaHeight = std::max(FAreaHeight, info->Y);
        ++c;
        // Outside mdGrid, c is reset after each entry and r never grows, so every entry gets X, Y,
        // Row and Col of 0. In grid mode with 0 columns, c never equals columns, so all entries
        // stay in row 0.
        if (!grid || c == columns) {
            c = 0;
            if (grid) ++r;
        }
    }
    // The area reaches one cell and border past the furthest cell. With 4 columns the largest X is
    // 316, so the width becomes 420.
    FAreaWidth += FThumbWidth + FHorizBorder;
    FAreaHeight += FThumbHeight + FVertBorder;
}

// There is no bounds check here; callers pass the result to Entry.
int32_t TDarurIdMView::ImageAtGridPos(int32_t row, int32_t col) { return col + row * GetColumns(); }

// The last pixel row and column of a cell belong to it; the gaps between cells to none.
int32_t TDarurIdMView::ImageAtPos(int32_t x, int32_t y) {
    // The cell pitch is used without the leading border, so a point can land in a gap. With thumbs
    // 100 and borders 4, a point at 105 gives col 1, but cell 1 starts at 108, so the result is
    // -1.
    const int32_t row = (y + FViewY) / (FVertBorder + FThumbHeight);
    const int32_t col = (x + FViewX) / (FHorizBorder + FThumbWidth);
    const int32_t idx = ImageAtGridPos(row, col);
    const TIEImageInfo* info = Entry(idx);
    if (!info) return -1;
    const int32_t cx = info->X - FViewX, cy = info->Y - FViewY;
    return _InRect(x, y, cx, cy, cx + FThumbWidth - 1, cy + FThumbHeight - 1) ? idx : -1;
}

int32_t TDarurIdMView::InsertingPoint(int32_t x, int32_t y) {
    const int32_t columns = GetColumns();
    const int32_t row = (y + FViewY) / (FVertBorder + FThumbHeight);
    int32_t col = (x + FViewX) / (FHorizBorder + FThumbWidth);
    // The column may equal the column count, which marks the place after the last cell of a row.
    // The result never exceeds the count, so a point past the end means an append.
    if (columns > 0) col = std::min(col, columns);
    return std::min(col + row * columns, GetImageCount());
}

TDarurIdMView::TIEVisibleArea TDarurIdMView::LiveArea() const {
    // This area uses the control's full size, while GetImageVisibility uses the client size.
    return {FViewX, FViewY, GetWidth(), GetHeight(), FThumbWidth, FThumbHeight};
}

bool TDarurIdMView::CellInArea(const TIEImageInfo& Info, const TIEVisibleArea& Area) {
    const int32_t x = Info.X - Area.ViewX, y = Info.Y - Area.ViewY;
    return _RectXRect(x, y, x + Area.ThumbWidth - 1, y + Area.ThumbHeight - 1, 0, 0, Area.Width - 1,
                      Area.Height - 1);
}

bool TDarurIdMView::IsVisible(int32_t idx) {
    const TIEImageInfo* info = Entry(idx);
    return info && CellInArea(*info, LiveArea());
}

int32_t TDarurIdMView::GetImageVisibility(int32_t idx) {
    const TIEImageInfo* info = Entry(idx);
    if (!info) return 0;
    const int32_t x = info->X - FViewX, y = info->Y - FViewY;
    return _RectPRect(0, 0, GetClientWidth() - 1, GetClientHeight() - 1, x, y, x + FThumbWidth - 1,
                      y + FThumbHeight - 1);
}

// --- scrolling -----------------------------------------------------------------------------------------

void TDarurIdMView::GetMaxViewXY(int32_t& mx, int32_t& my) {
    // The scroll limit is the area minus the client size and is never negative. An area of 420 in
    // a 300-wide client allows 120.
    mx = std::max(FAreaWidth - GetClientWidth(), 0);
    my = std::max(FAreaHeight - GetClientHeight(), 0);
}

int32_t TDarurIdMView::GetMaximumViewX() {
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    return mx;
}

int32_t TDarurIdMView::GetMaximumViewY() {
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    return my;
}

void TDarurIdMView::SetBarPosition(int32_t Bar, int32_t Origin) {
    const bool shown = Bar == SB_HORZ ? FHScrollShown : FVScrollShown;
    // Nothing is done while the bar is hidden or the view has no parent window.
    if (!shown || !HasParentWindow()) return;
    const double scale = Bar == SB_HORZ ? FHScrollScale : FVScrollScale;
    // The pixel origin is divided by the scale to turn it into bar units.
    SetScrollPos(GetHandle(), Bar, int32_t(Round(Origin / scale)), false);
}

void TDarurIdMView::SetViewX(int32_t Value) { SetViewXY(Value, FViewY); }

void TDarurIdMView::SetViewY(int32_t Value) { SetViewXY(FViewX, Value); }

void TDarurIdMView::SetViewXY(int32_t x, int32_t y) {
    // The check compares the unclamped request, so a request that clamps to the current view still
    // repaints.
    if (x == FViewX && y == FViewY) return;
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    // A request beyond range is pulled in: with a limit of 120, 200 becomes 120 and -5 becomes 0.
    FViewX = std::clamp(x, 0, mx);
    FViewY = std::clamp(y, 0, my);
    Invalidate();
    SetBarPosition(SB_HORZ, FViewX);
    SetBarPosition(SB_VERT, FViewY);
}

void TDarurIdMView::CenterSelected() {
    const TIEImageInfo* info = Entry(FSelectedItem);
    if (!info) return;
    // The cell is placed mid-client, and SetViewXY clamps the result. With a client 300 wide, a
    // thumb 100 wide and X=420, the view moves to 320 before clamping.
    SetViewXY(info->X - (GetClientWidth() - FThumbWidth) / 2,
              info->Y - (GetClientHeight() - FThumbHeight) / 2);
}

void TDarurIdMView::CenterFrame() {
    const TIEImageInfo* info = Entry(FVisibleFrame);
    // Centring needs both a valid FVisibleFrame and a selection.
    if (!info || FSelectedItem < 0) return;
    SetViewXY(info->X - (GetClientWidth() - FThumbWidth) / 2,
              info->Y - (GetClientHeight() - FThumbHeight) / 2);
}

void TDarurIdMView::ViewChange(int32_t Change) {
    if (OnViewChange) OnViewChange(this, Change);
}

// Unlike SetViewXY, this neither repaints nor moves the bars. It only fires ViewChange(0) when the
// view actually had to move.
void TDarurIdMView::ClampView() {
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    const int32_t x = std::clamp(FViewX, 0, mx), y = std::clamp(FViewY, 0, my);
    if (x == FViewX && y == FViewY) return;
    FViewX = x;
    FViewY = y;
    ViewChange(0);
}

// The bar counts 65536 units over the area; the position is set without redraw.
void TDarurIdMView::SetUpScrollBar(int32_t Bar, int32_t ClientSize, int32_t MaxOrigin, int32_t Origin) {
    bool& shown = Bar == SB_HORZ ? FHScrollShown : FVScrollShown;
    // When there is nothing to scroll, the bar is either kept disabled (always-visible mode) or
    // hidden, and its shown flag is set to match.
    if (MaxOrigin <= 0) {
        if (FScrollBarsAlwaysVisible) {
            SCROLLINFO info;
            info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
            SetScrollInfo(GetHandle(), Bar, &info, false);
            shown = true;
        } else {
            ShowScrollBar(GetHandle(), Bar, false);
            shown = false;
        }
        return;
    }
    double& scale = Bar == SB_HORZ ? FHScrollScale : FVScrollScale;
    // The scale is pixels per bar unit over the whole range. With a client of 300 and a limit of
    // 120 it is 419/65536, so the page is about 46923 units and an origin of 120 is about 18769.
    scale = (ClientSize + double(MaxOrigin) - 1) / 65536;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 65535;
    info.nPage = uint32_t(Round(ClientSize / scale));
    info.nPos = int32_t(Round(Origin / scale));
    SetScrollInfo(GetHandle(), Bar, &info, false);
    shown = true;
}

void TDarurIdMView::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    // Both bars go first (a bar the new style leaves out must not stay), then Update shows what the
    // style needs.
    if (HasParentWindow()) {
        ShowScrollBar(GetHandle(), SB_HORZ, false);
        ShowScrollBar(GetHandle(), SB_VERT, false);
    }
    FHScrollShown = FVScrollShown = false;
    Update();
}

void TDarurIdMView::SetScrollBarsAlwaysVisible(bool Value) { SetAndUpdate(FScrollBarsAlwaysVisible, Value); }

void TDarurIdMView::ScrollBy(int32_t Bar, TMessage& Message) {
    const bool horz = Bar == SB_HORZ;
    const TIEScrollBarParams& params = horz ? FHScrollBarParams : FVScrollBarParams;
    const int32_t origin = horz ? FViewX : FViewY;
    // An amount of -1 means the default: one cell pitch per line and one client width or height
    // per page.
    const int32_t line = params.LineAmount != -1 ? params.LineAmount
                         : horz                  ? FThumbWidth + FHorizBorder
                                                 : FThumbHeight + FVertBorder;
    const int32_t page = params.PageAmount != -1 ? params.PageAmount
                         : horz                  ? GetClientWidth()
                                                 : GetClientHeight();
    const double scale = horz ? FHScrollScale : FVScrollScale;
    int32_t v = origin;
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP:
        v = origin - line;
        break;
    case SB_LINEDOWN:
        v = origin + line;
        break;
    case SB_PAGEUP:
        v = origin - page;
        break;
    case SB_PAGEDOWN:
        v = origin + page;
        break;
    case SB_TOP:
        v = 0;
        break;
    case SB_BOTTOM:
        v = horz ? GetMaximumViewX() : GetMaximumViewY();
        break;
    case SB_THUMBTRACK:
        // With ThumbTracking off, dragging is ignored and only the release position moves the
        // view.
        if (!params.ThumbTracking) return;
        // The 16-bit bar position is multiplied by the scale to turn it back into pixels.
        v = int32_t(Round(HIWORD(Message.WParam) * scale));
        break;
    case SB_THUMBPOSITION:
        v = int32_t(Round(HIWORD(Message.WParam) * scale));
        break;
    // Any other code, such as the end of a scroll, leaves the view alone.
    default:
        return;
    }
    // SetViewX and SetViewY clamp the value, so a line or page step past either end stops at the
    // limit.
    if (horz)
        SetViewX(v);
    else
        SetViewY(v);
}

void TDarurIdMView::MouseWheel(TMessage& Message) {
    const int32_t row = FThumbHeight + FVertBorder;
    // Only the sign of the wheel delta is used. A positive delta moves up one cell row and any
    // other moves down one row, whatever the size of the delta.
    SetViewY(HiWordSigned(LPARAM(Message.WParam)) > 0 ? FViewY - row : FViewY + row);
    Message.Result = 1;
}

// --- Update and the paint lock -------------------------------------------------------------------------

bool TDarurIdMView::HasParentWindow() const { return GetParent() != nullptr; }

// Showing or hiding a scroll bar changes the client area, so the layout of the bars is repeated with the
// new size, at most nine times.
void TDarurIdMView::Update() {
    // FUpdating makes a nested call return at once, for example from WMSize while a bar appearing
    // resizes the client. A paint lock or tear-down also skips the call.
    if (FLockPaint > 0 || FUpdating || FDestroying) return;
    const TComponentState state = GetComponentState();
    const bool designing = state == TComponentState{csDesigning};
    // Loading or other component states skip the update. Design state alone only repaints.
    if (!(state.empty() || designing) || !HasParentWindow()) return;
    if (!designing) {
        FUpdating = true;
        try {
            // Drawn thumbnails are dropped on every relayout.
            ClearCache();
            UpdateCoords();
            for (int32_t pass = 0; pass < 9; ++pass) {
                const int32_t cw = GetClientWidth(), ch = GetClientHeight();
                ClampView();
                try {
                    int32_t mx, my;
                    GetMaxViewXY(mx, my);
                    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                        SetUpScrollBar(SB_HORZ, cw, mx, FViewX);
                    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
                        SetUpScrollBar(SB_VERT, ch, my, FViewY);
                } catch (const Exception&) {
                }
                if (GetClientWidth() == cw && GetClientHeight() == ch) break;
                UpdateCoords();
            }
            CallBitmapChangeEvents();
        } catch (...) {
            // FUpdating is cleared before any other exception is passed on, so later updates are
            // not blocked.
            FUpdating = false;
            throw;
        }
        FUpdating = false;
    }
    Invalidate();
}

void TDarurIdMView::UpdateImage(int32_t idx) {
    Update();
    const TIEImageInfo* info = Entry(idx);
    if (!HandleAllocated() || !info) return;
    // The full repaint that Update requested is cancelled, and only this cell is invalidated.
    ValidateRect(nullptr);
    const TRect cell = Bounds(info->X - FViewX, info->Y - FViewY, FThumbWidth, FThumbHeight);
    InvalidateRect(&cell);
}

// Paint locks nest as a counter. Update skips its work while the counter is above zero.
void TDarurIdMView::LockPaint() { ++FLockPaint; }

int32_t TDarurIdMView::UnLockPaint() {
    if (FLockPaint > 0) {
        --FLockPaint;
        // The last unlock runs the pending Update. An unlock at zero does nothing.
        if (FLockPaint == 0) Update();
    }
    return FLockPaint;
}

int32_t TDarurIdMView::NPUnLockPaint() {
    // Same as UnLockPaint but never calls Update.
    if (FLockPaint > 0) --FLockPaint;
    return FLockPaint;
}

// --- the drawn-thumbnail cache -------------------------------------------------------------------------

void TDarurIdMView::DropDrawn(TIEImageInfo& Info) {
    if (Info.CacheImage) FCacheList->Delete(Info.CacheImage);
    Info.CacheImage = nullptr;
}

void TDarurIdMView::ClearImageCache(int32_t idx) {
    Guard guard(FLock);
    if (TIEImageInfo* info = Entry(idx)) DropDrawn(*info);
}

void TDarurIdMView::ClearCache() {
    Guard guard(FLock);
    for (auto& info : FImageInfo)
        DropDrawn(*info);
}

void TDarurIdMView::SetEnableImageCaching(bool Value) {
    FEnableImageCaching = Value;
    // Turning caching off drops every drawn thumbnail and relayouts. Turning it on only sets the
    // flag.
    if (!Value) {
        ClearCache();
        Update();
    }
}

void TDarurIdMView::SetImageCacheSize(int32_t Value) {
    Guard guard(FLock);
    // Applied to the current store. NewStores applies it again to new stores.
    FImageCacheSize = Value;
    FImageList->SetMaxMapped(Value);
}

// --- properties ----------------------------------------------------------------------------------------

template <typename T> void TDarurIdMView::SetAndUpdate(T& Field, T Value) {
    Field = Value;
    Update();
}

template <typename T> void TDarurIdMView::SetAndUpdateChanged(T& Field, T Value) {
    // Skips the Update when the value is unchanged.
    if (Field == Value) return;
    SetAndUpdate(Field, Value);
}

// The cell size is read by the loads, so it changes under the lock.
void TDarurIdMView::SetThumbWidth(int32_t Value) {
    {
        Guard guard(FLock);
        FThumbWidth = Value;
    }
    // The cache is cleared here as well as in Update because Update returns early under a paint
    // lock, and old-size thumbnails must not survive that.
    ClearCache();
    Update();
}

void TDarurIdMView::SetThumbHeight(int32_t Value) {
    {
        Guard guard(FLock);
        FThumbHeight = Value;
    }
    ClearCache();
    Update();
}

void TDarurIdMView::SetStoreType(TIEStoreType Value) {
    Guard guard(FLock);
    // Affects only pictures stored afterwards; pictures already in the store keep their form.
    FStoreType = Value;
}

void TDarurIdMView::SetThumbnailFilter(TResampleFilter Value) {
    Guard guard(FLock);
    FThumbnailFilter = Value;
}

void TDarurIdMView::SetThreadPoolSize(int32_t Value) {
    Guard guard(FLock);
    // Negative sizes become 0.
    FThreadPoolSize = std::max(Value, 0);
}

void TDarurIdMView::SetHorizBorder(int32_t Value) { SetAndUpdate(FHorizBorder, Value); }
void TDarurIdMView::SetVertBorder(int32_t Value) { SetAndUpdate(FVertBorder, Value); }
void TDarurIdMView::SetUpperGap(int32_t Value) { SetAndUpdate(FUpperGap, Value); }
void TDarurIdMView::SetBottomGap(int32_t Value) { SetAndUpdate(FBottomGap, Value); }
void TDarurIdMView::SetGridWidth(int32_t Value) { SetAndUpdate(FGridWidth, Value); }
void TDarurIdMView::SetVisibleSelection(bool Value) { SetAndUpdate(FVisibleSelection, Value); }
void TDarurIdMView::SetSelectionWidth(int32_t Value) { SetAndUpdate(FSelectionWidth, Value); }
void TDarurIdMView::SetSelectionColor(TColor Value) { SetAndUpdate(FSelectionColor, Value); }
void TDarurIdMView::SetRemoveCorrupted(bool Value) { SetAndUpdate(FRemoveCorrupted, Value); }
void TDarurIdMView::SetDrawImageBackground(bool Value) { SetAndUpdate(FDrawImageBackground, Value); }
void TDarurIdMView::SetEnableResamplingOnMinor(bool Value) { SetAndUpdate(FEnableResamplingOnMinor, Value); }
void TDarurIdMView::SetThumbnailsBackground(TColor Value) { SetAndUpdate(FThumbnailsBackground, Value); }
void TDarurIdMView::SetStyle(TIEMStyle Value) { SetAndUpdateChanged(FStyle, Value); }
void TDarurIdMView::SetSelectionStyle(TIESStyle Value) { SetAndUpdateChanged(FSelectionStyle, Value); }
void TDarurIdMView::SetEnableMultiSelect(bool Value) { SetAndUpdateChanged(FEnableMultiSelect, Value); }
void TDarurIdMView::SetThumbnailsBorderWidth(int32_t Value) {
    SetAndUpdateChanged(FThumbnailsBorderWidth, Value);
}
void TDarurIdMView::SetThumbnailsBorderColor(TColor Value) {
    SetAndUpdateChanged(FThumbnailsBorderColor, Value);
}
void TDarurIdMView::SetWallPaperStyle(TIEWallPaperStyle Value) {
    SetAndUpdateChanged(FWallPaperStyle, Value);
}
// These two setters change no layout, so they skip Update.
void TDarurIdMView::SetMouseInteract(TIEMMouseInteract Value) { FMouseInteract = Value; }
void TDarurIdMView::SetKeyInteract(TIEMKeyInteract Value) { FKeyInteract = Value; }

void TDarurIdMView::SetWallPaper(TPicture* Value) {
    // The picture is assigned into the view's own TPicture; the caller keeps Value.
    FWallPaper->Assign(Value);
    Update();
}

void TDarurIdMView::SetBackGround(TColor Value) {
    TIEView::SetBackGround(Value);
    Update();
}

// --- window messages -----------------------------------------------------------------------------------

void TDarurIdMView::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
        return ScrollBy(SB_HORZ, Message);
    case WM_VSCROLL:
        return ScrollBy(SB_VERT, Message);
    case WM_MOUSEWHEEL:
        return MouseWheel(Message);
    case WM_TIMER:
        // Only timer 1 plays a frame. Other timers are dropped.
        if (Message.WParam == 1) PlayFrame();
        return;
    case CM_WANTSPECIALKEY:
        TIEView::Dispatch(Message);
        // Page, Home, End and arrow keys (VK_PRIOR to VK_DOWN) are claimed, so they reach the view
        // instead of moving the focus.
        if (Message.WParam >= VK_PRIOR && Message.WParam <= VK_DOWN) Message.Result = 1;
        return;
    case WM_LBUTTONDBLCLK:
        FIgnoreMouseDown = true;
        return TIEView::Dispatch(Message);
    default:
        return TIEView::Dispatch(Message);
    }
}

void TDarurIdMView::WMSize(TMessage& Message) {
    TIEView::WMSize(Message);
    // A new size can change the column count, so the layout is rebuilt.
    Update();
}

// A result of 1 tells Windows the background is already erased, so no erase happens before
// painting.
void TDarurIdMView::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// The selection frame is wider while the view has the focus.
void TDarurIdMView::WMSetFocus(TMessage& Message) {
    TIEView::WMSetFocus(Message);
    Invalidate();
}

void TDarurIdMView::WMKillFocus(TMessage& Message) {
    TIEView::WMKillFocus(Message);
    // Repaints so that the selection frame is drawn again without the focus.
    Invalidate();
}
