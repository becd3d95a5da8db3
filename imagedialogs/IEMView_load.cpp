// TDarurIdMView loading: obtaining a picture at once on the calling thread, and the pool of asynchronous
// loads that the starter thread keeps running for entries given by file name, with the cancellation of
// loads whose cells left the view, the storing of finished loads and the tear-down. One lock, gThreadCS,
// guards the requests, the loaders, their states, the entries and both stores.
#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imageio/DarurIdIO.h"

using Guard = std::lock_guard<TIELibraryLock>;
using iemview_detail::FitToCell;

namespace {
constexpr intptr_t kCancelled = -2;
constexpr intptr_t kFinished = -1;
} // namespace

TIELoad::TIELoad() = default;
TIELoad::~TIELoad() = default;

// JPEG files decode at the largest power-of-two reduction that still covers the cell when only
// cell-sized pictures are kept.
void TDarurIdMView::ApplyLoadParams(TDarurIdIO* IO, const TIEImageInfo& Info) {
    IO->SetBackground(Info.Background);
    TIOParamsVals& params = IO->GetIOParams();
    if (FStoreType == ietThumb) {
        params.JPEG_Scale = ioJPEG_AUTOCALC;
        params.Width = FThumbWidth;
        params.Height = FThumbHeight;
    } else {
        params.JPEG_Scale = ioJPEG_FULLSIZE;
    }
}

// A failure (a reader error, a file that cannot be opened, an ID without a picture) marks the entry:
// it is not read again until it is given a new file name or ID.
bool TDarurIdMView::ObtainImageNow(int32_t idx) {
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info || info->Failed) return false;
    if (info->ID >= 0 && OnImageIDRequest) {
        TBitmap* bitmap = nullptr;
        OnImageIDRequest(this, info->ID, bitmap);
        info->Failed = !bitmap;
        if (bitmap) SetImageEx(idx, bitmap);
        return bitmap != nullptr;
    }
    if (info->FileName.empty()) return true;
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(1, 1);
    FDarurIdIO->SetAttachedBitmap(&bitmap);
    FDarurIdIO->OnProgress = OnIOProgress;
    ApplyLoadParams(FDarurIdIO, *info);
    try {
        FDarurIdIO->LoadFromFile(info->FileName);
    } catch (const std::exception&) {
        FDarurIdIO->SetAborting(true);
    }
    if (TIOParamsVals* params = GetDarurIdMIO()->GetParams(idx)) params->Assign(&FDarurIdIO->GetIOParams());
    FDarurIdIO->SetAttachedBitmap(nullptr);
    if (FDarurIdIO->GetAborting()) {
        info->Failed = true;
        return false;
    }
    info->Background = FDarurIdIO->GetBackground();
    SetImageEx(idx, &bitmap);
    return true;
}

bool TDarurIdMView::ObtainImageThreaded(int32_t idx) {
    std::vector<std::unique_ptr<TIELoad>> finished; // freed after the lock is left
    Guard guard(FLock);
    TIEImageInfo* info = Entry(idx);
    if (!info) return false;
    FLoadArea = LiveArea();
    FLoadWindow = HandleAllocated() ? GetHandle() : nullptr;
    if (info->Image) return true;
    DropInvisibleRequests();
    if (std::find(FRequests.begin(), FRequests.end(), info->Key) != FRequests.end()) return true;
    for (const auto& load : FLoads)
        if (load->IO->GetTag() == info->Key) return true;
    finished = CleanLoaders();
    if ((info->ID >= 0 && OnImageIDRequest) || info->FileName.empty() || info->Failed) return false;
    // The component that receives each load's parameters exists before the first load ends.
    GetDarurIdMIO();
    FRequests.push_back(info->Key);
    FStarter->Wake();
    return true;
}

void TDarurIdMView::DropInvisibleRequests() {
    std::erase_if(FRequests, [&](int32_t key) {
        const TIEImageInfo* info = Entry(IndexOfKey(key));
        return !info || !CellInArea(*info, FLoadArea);
    });
}

void TDarurIdMView::CancelLoad(TIELoad& Load) {
    Load.IO->SetTag(kCancelled);
    Load.Cancelled = true;
    FLoadsChanged.notify_all();
}

// Takes the finished loads out of the list (the caller frees them once it has left the lock) and
// cancels the loads of entries that are gone or out of view.
std::vector<std::unique_ptr<TIELoad>> TDarurIdMView::CleanLoaders() {
    std::vector<std::unique_ptr<TIELoad>> finished;
    for (auto it = FLoads.begin(); it != FLoads.end();) {
        const intptr_t tag = (*it)->IO->GetTag();
        if (tag == kFinished) {
            finished.push_back(std::move(*it));
            it = FLoads.erase(it);
            continue;
        }
        const TIEImageInfo* info = tag >= 0 ? Entry(IndexOfKey(int32_t(tag))) : nullptr;
        if (tag >= 0 && (!info || !CellInArea(*info, FLoadArea))) CancelLoad(**it);
        ++it;
    }
    return finished;
}

void TDarurIdMView::StartLoads() {
    while (!FRequests.empty() && int32_t(FLoads.size()) < FThreadPoolSize) {
        const int32_t key = FRequests.front();
        FRequests.erase(FRequests.begin());
        StartLoad(key);
    }
}

void TDarurIdMView::StartLoad(int32_t Key) {
    const TIEImageInfo* info = Entry(IndexOfKey(Key));
    if (!info) return;
    auto load = std::make_unique<TIELoad>();
    TIELoad* raw = load.get();
    raw->FileName = info->FileName;
    raw->StoreType = FStoreType;
    raw->ThumbWidth = FThumbWidth;
    raw->ThumbHeight = FThumbHeight;
    raw->Filter = FThumbnailFilter;
    raw->Bitmap = std::make_unique<TIEBitmap>();
    raw->IO = std::make_unique<TDarurIdIO>(nullptr);
    TDarurIdIO* io = raw->IO.get();
    io->SetTag(Key);
    io->SetAttachedIEBitmap(raw->Bitmap.get());
    ApplyLoadParams(io, *info);
    // Runs on the load's own thread, where the reader checks the abort flag.
    io->OnProgress = [raw](TObject* Sender, int32_t) {
        if (raw->Cancelled) static_cast<TDarurIdIO*>(Sender)->SetAborting(true);
    };
    io->OnFinishWork = [this, raw](TObject* Sender) { ThreadFinish(Sender, raw); };
    io->SetAsyncMode(true);
    FLoads.push_back(std::move(load));
    FMostLoads = std::max(FMostLoads, int32_t(FLoads.size()));
    try {
        io->LoadFromFile(raw->FileName);
    } catch (const std::exception&) {
        io->SetAborting(true);
    }
    // A file without a reader for its extension is refused at once, without a thread and without the
    // end-of-work event; the load ends here as a failure.
    if (io->GetAsyncRunning() == 0 && io->GetTag() >= 0) ThreadFinish(io, raw);
}

// The end of a load, on its own thread (or on the starter's for a load refused at once). The picture is
// fitted to the cell outside the lock, so painting is not held up by it.
void TDarurIdMView::ThreadFinish(TObject* Sender, TIELoad* Load) {
    auto* io = static_cast<TDarurIdIO*>(Sender);
    const bool ownThread = io->IsInsideAsyncThreads();
    bool wanted;
    {
        std::unique_lock<TIELibraryLock> lock(FLock);
        if (FHoldLoads && ownThread) {
            ++FHeldLoads;
            FLoadsChanged.notify_all();
            FLoadsChanged.wait(lock, [&] { return !FHoldLoads || Load->Cancelled.load(); });
            --FHeldLoads;
        }
        wanted = io->GetTag() >= 0 && !FDestroying;
    }
    std::unique_ptr<TIEBitmap> fitted;
    if (wanted && !io->GetAborting() && Load->StoreType == ietThumb)
        fitted = FitToCell(Load->Bitmap.get(), Load->ThumbWidth, Load->ThumbHeight, Load->Filter,
                           io->GetBackground());
    HWND window = nullptr;
    {
        Guard guard(FLock);
        if (io->GetTag() >= 0 && !FDestroying) {
            StoreLoad(io, Load, fitted ? fitted.get() : Load->Bitmap.get());
            window = FLoadWindow;
        }
    }
    fitted.reset();
    // The repaint is asked for before the load counts as finished, so that whoever waits for the loads
    // finds it pending.
    if (window) ::InvalidateRect(window, nullptr, false);
    Guard guard(FLock);
    io->SetTag(kFinished);
    if (FStarter) FStarter->Wake();
    FLoadsChanged.notify_all();
}

// Under the lock. The result lands on the entry the load was started for, wherever it is now, and
// only while that entry still waits for this file: not after it was deleted, renamed or given a
// picture meanwhile, and never for the selected image, which is obtained on the painting thread. A
// load that failed stores nothing and marks the entry.
void TDarurIdMView::StoreLoad(TDarurIdIO* IO, TIELoad* Load, TIEBaseBitmap* Picture) {
    const int32_t idx = IndexOfKey(int32_t(IO->GetTag()));
    TIEImageInfo* info = Entry(idx);
    if (!info || info->Image || info->FileName != Load->FileName || idx == FSelectedItem) return;
    if (FDarurIdMIO)
        if (TIOParamsVals* params = FDarurIdMIO->GetParams(idx)) params->Assign(&IO->GetIOParams());
    if (IO->GetAborting()) {
        info->Failed = true;
        return;
    }
    info->Background = IO->GetBackground();
    // A picture the store can't hold is a failed load, not one to request again.
    if (!StorePicture(idx, Picture, Load->Bitmap->GetWidth(), Load->Bitmap->GetHeight())) info->Failed = true;
}

// Every request and load is cancelled; the loads are then freed, each waiting for its thread to end.
void TDarurIdMView::ClearThreadsAndRequests() {
    std::vector<std::unique_ptr<TIELoad>> loads;
    {
        Guard guard(FLock);
        FRequests.clear();
        for (auto& load : FLoads)
            if (load->IO->GetTag() >= 0) CancelLoad(*load);
        loads = std::move(FLoads);
        FLoads.clear();
    }
    loads.clear();
}

bool TDarurIdMView::LoadsIdle() const {
    return FRequests.empty() && std::all_of(FLoads.begin(), FLoads.end(),
                                            [](const auto& l) { return l->IO->GetTag() == kFinished; });
}

void TDarurIdMView::StarterPass() {
    std::vector<std::unique_ptr<TIELoad>> finished = CleanLoaders();
    DropInvisibleRequests();
    StartLoads();
    // Joining a finished load's thread must not hold the lock that a finishing load still needs.
    FLock.unlock();
    finished.clear();
    FLock.lock();
}

TIEPoolStats TDarurIdMView::GetPoolStats() {
    Guard guard(FLock);
    TIEPoolStats stats;
    stats.Requests = int32_t(FRequests.size());
    stats.Loads = int32_t(FLoads.size());
    stats.RunningLoads = int32_t(std::count_if(FLoads.begin(), FLoads.end(),
                                               [](const auto& l) { return l->IO->GetTag() != kFinished; }));
    stats.MostLoads = FMostLoads;
    stats.HeldLoads = FHeldLoads;
    stats.StarterPasses = FStarter ? FStarter->GetPasses() : 0;
    return stats;
}

bool TDarurIdMView::WaitForLoads(uint32_t TimeoutMs, bool* WasPending) {
    std::unique_lock<TIELibraryLock> lock(FLock);
    if (WasPending) *WasPending = !LoadsIdle();
    return FLoadsChanged.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] { return LoadsIdle(); });
}

void TDarurIdMView::HoldLoads(bool Hold) {
    Guard guard(FLock);
    FHoldLoads = Hold;
    FLoadsChanged.notify_all();
}

bool TDarurIdMView::WaitForHeldLoads(int32_t Count, uint32_t TimeoutMs) {
    std::unique_lock<TIELibraryLock> lock(FLock);
    return FLoadsChanged.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                                  [&] { return FHeldLoads >= Count; });
}

bool TDarurIdMView::WaitForStarterIdle(uint32_t TimeoutMs) {
    std::unique_lock<TIELibraryLock> lock(FLock);
    return FLoadsChanged.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                                  [&] { return !FStarter || FStarter->GetIdle(); });
}

// --- the starter ---------------------------------------------------------------------------------------

TIEStarter::TIEStarter(TDarurIdMView* View) : TThread(true), FView(View) {}

// Under the view's lock.
void TIEStarter::Wake() {
    FWake = true;
    FView->FLoadsChanged.notify_all();
    Resume();
}

void TIEStarter::Stop() {
    Terminate();
    // Passing through the lock orders the flag before the sleeping thread's next look at it.
    { Guard guard(FView->FLock); }
    FView->FLoadsChanged.notify_all();
    WaitFor();
}

bool TIEStarter::GetIdle() const { return GetSuspended() || (FWaiting && !FWake); }

// A pass cleans the loader list, drops the requests of cells that left the view and starts loads while
// the pool has room; then the thread sleeps until a request arrives or a load ends.
void TIEStarter::Execute() {
    std::unique_lock<TIELibraryLock> lock(FView->FLock);
    while (!Terminated()) {
        FWake = false;
        ++FPasses;
        FView->StarterPass();
        FWaiting = true;
        FView->FLoadsChanged.notify_all();
        FView->FLoadsChanged.wait(lock, [&] { return FWake || Terminated(); });
        FWaiting = false;
    }
}
