// TDarurIdMView, the thumbnail view: an ordered list of images shown as a grid of equal cells with
// captions, or one at a time as a frame player. Pictures are given decoded, by file name (decoded when
// the cell first shows, on the painting thread or by a pool of loads that the starter thread keeps
// running) or by an ID that an event turns into a picture; they live in a DIB store at full size or
// reduced to the cell. Entries, layout and scrolling are in IEMView.cpp, painting and captions in
// IEMView_paint.cpp, loading in IEMView_load.cpp, selection, keys, mouse and playback in
// IEMView_select.cpp. TDarurIdMIO (IEMIO) keeps one parameters object per image beside it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iedraw.h"
#include "imagecore/ieview.h"
#include "imageview/DarurIdView.h"
#include "imageview/ietransitions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"

class TDarurIdIO;
class TDarurIdMIO;
class TDarurIdMView;
class TDarurIdProc;
class TIEBitmap;
class TIEStarter;
class TIEVirtualDIBList;
class TPicture;
class TStream;
struct TIEVirtualImageInfo;

enum TIEStoreType : uint8_t { ietNormal, ietThumb };
enum TIEMDisplayMode : uint8_t { mdGrid, mdSingle };
enum TIEMStyle : uint8_t { iemsFlat, iemsACD };
enum TIESStyle : uint8_t { iessAround, iessACD };
enum TIEWallPaperStyle : uint8_t { iewoNormal, iewoStretch, iewoTile };
enum TIEMTextPos : uint8_t { iemtpTop, iemtpBottom, iemtpInfo };
enum TIEMultiSelectionOptionsItems : uint8_t { iemoRegion };
using TIEMultiSelectionOptions = Set<TIEMultiSelectionOptionsItems>;
enum TIEMMouseInteractItems : uint8_t { mmiScroll, mmiSelect };
using TIEMMouseInteract = Set<TIEMMouseInteractItems>;
enum TIEMKeyInteractItems : uint8_t { mkiMoveSelected };
using TIEMKeyInteract = Set<TIEMKeyInteractItems>;
enum TIESeek : uint8_t { iskLeft, iskRight, iskUp, iskDown, iskPagDown, iskPagUp, iskFirst, iskLast };

// The application supplies the picture of an ID; the bitmap stays the application's.
using TIEImageIDRequestEvent = std::function<void(TObject* Sender, int32_t ID, TBitmap*& Bitmap)>;
using TIEImageDrawEvent =
    std::function<void(TObject* Sender, int32_t idx, int32_t Left, int32_t Top, TCanvas* Canvas)>;
using TIEImageSelectEvent = std::function<void(TObject* Sender, int32_t idx)>;
using TIEMProgressEvent = std::function<void(TObject* Sender, int32_t per, int32_t idx)>;

// One caption of a cell: its text, font and background colour.
class TIEMText : public TObject {
  public:
    // With a thumbnail view as Owner the caption takes the view's background and a copy of its font.
    TIEMText(TComponent* Owner, TIEMTextPos Position);
    ~TIEMText() override;

    const std::string& GetCaption() const { return FCaption; }
    // Widens the view's gap for the caption (never narrows it, never lays the view out again).
    void SetCaption(const std::string& Value);
    TFont* GetFont() const { return FFont.get(); }
    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value) { FBackground = Value; }
    TIEMTextPos GetPosition() const { return FPosition; }

  private:
    std::string FCaption;
    std::unique_ptr<TFont> FFont;
    TColor FBackground;
    TComponent* FOwner;
    TIEMTextPos FPosition;
};

// One image of the view. Entries are identified for the loads by Key, which no other entry of the view
// ever has: a load finishing after its entry moved stores into that entry, one whose entry was deleted
// stores nothing.
struct TIEImageInfo {
    TIEVirtualImageInfo* Image = nullptr;      // the picture in the image store, none until known
    TIEVirtualImageInfo* CacheImage = nullptr; // the picture as last drawn, none when not cached
    int32_t X = 0, Y = 0;                      // the cell's corner in view coordinates
    int32_t Row = 0, Col = 0;
    TColor Background = clBtnFace;
    std::string FileName; // the file of a lazily loaded picture; empty for none
    int32_t ID = -1;      // handed to OnImageIDRequest; -1 for none
    int32_t DelayTime = 0;
    std::unique_ptr<TIEMText> TopText, BottomText, InfoText;
    int32_t Key = 0;
    // Obtaining the picture failed: it is not asked for again until the file name or ID is set again.
    bool Failed = false;
};
using PIEImageInfo = TIEImageInfo*;

namespace iemview_detail {
// The size a Width x Height picture takes fitted into the cell with its aspect ratio (each side at
// least 1 pixel); an empty picture takes the cell's size.
TSize CellFit(int32_t Width, int32_t Height, int32_t CellWidth, int32_t CellHeight);
// A 24-bit copy of Source fitted to the cell (the filtered 1-bit reduction, resampling with Filter,
// or the nearest-pixel stretch for rfNone); none when Source already has that size. An empty source
// gives a cell-sized picture in the colour Blank.
std::unique_ptr<TIEBitmap> FitToCell(TIEBaseBitmap* Source, int32_t CellWidth, int32_t CellHeight,
                                     TResampleFilter Filter, TColor Blank);
// A 24-bit copy of a library bitmap of another pixel format.
std::unique_ptr<TIEBitmap> AsTrueColour(TIEBaseBitmap* Source);
} // namespace iemview_detail

// gThreadCS as a lock of the standard library, so that the view's waits can release it.
struct TIELibraryLock {
    void lock() { gThreadCS->Enter(); }
    void unlock() { gThreadCS->Leave(); }
};

// One asynchronous load: a component without owner in asynchronous mode reading into its own bitmap.
// The component's Tag holds the state: the entry's Key while wanted, -2 when cancelled, -1 when finished.
// The cell the load fits its picture to is taken when it starts.
struct TIELoad {
    std::string FileName;
    TIEStoreType StoreType = ietNormal;
    int32_t ThumbWidth = 0, ThumbHeight = 0;
    TResampleFilter Filter = rfFastLinear;
    // Set under the lock with Tag -2; the load's own progress handler turns it into the abort flag on
    // the load's thread, so that the reader stops at its next progress check.
    std::atomic<bool> Cancelled{false};
    std::unique_ptr<TIEBitmap> Bitmap;
    std::unique_ptr<TDarurIdIO> IO; // declared last: freed first, waiting for its thread
    TIELoad();
    ~TIELoad();
};

// What the loading machinery is doing (tests and the command-line harness).
struct TIEPoolStats {
    int32_t Requests = 0;      // waiting for a loader
    int32_t Loads = 0;         // in the loader list, finished ones included until they are freed
    int32_t RunningLoads = 0;  // not finished yet
    int32_t MostLoads = 0;     // the largest loader list so far
    int32_t HeldLoads = 0;     // waiting at the test seam
    int64_t StarterPasses = 0; // passes the starter thread has made
};

// The thread that keeps at most ThreadPoolSize loads running. It sleeps until a request arrives or a
// load ends.
class TIEStarter : public TThread {
  public:
    explicit TIEStarter(TDarurIdMView* View);
    // Asks for a pass (a request arrived, a load ended) and starts the thread the first time.
    void Wake();
    // Ends the thread and waits for it.
    void Stop();
    int64_t GetPasses() const { return FPasses; }
    // Under the view's lock: asleep with no pass asked for (or never started).
    bool GetIdle() const;

  protected:
    void Execute() override;

  private:
    TDarurIdMView* FView;
    bool FWake = false;    // guarded by gThreadCS
    bool FWaiting = false; // guarded by gThreadCS
    std::atomic<int64_t> FPasses{0};
};

class TDarurIdMView : public TIEView {
  public:
    explicit TDarurIdMView(TComponent* AOwner);
    ~TDarurIdMView() override;

    // --- companions ----------------------------------------------------------------------------------
    virtual TDarurIdMIO* GetDarurIdMIO();
    virtual TDarurIdProc* GetDarurIdProc();
    virtual void SetOnProgress(TIEProgressEvent Value);
    virtual TIEProgressEvent GetOnProgress();

    // --- entries -------------------------------------------------------------------------------------
    int32_t GetImageCount() const { return int32_t(FImageInfo.size()); }
    // Inserts a new entry at idx (appends at or past the end), selects it and records an insertion.
    void InsertImage(int32_t idx);
    // As InsertImage without selecting; the insertion is recorded with idx itself.
    void InsertImageEx(int32_t idx);
    int32_t AppendImage();
    bool DeleteImageNU(int32_t idx);
    void DeleteImage(int32_t idx);
    void DeleteSelectedImages();
    void MoveImage(int32_t idx, int32_t destination);
    void Clear();

    // --- pictures ------------------------------------------------------------------------------------
    // False when the store can't hold the picture (its temporary file can't grow or be written): the
    // image is then left without one.
    bool SetIEBitmapEx(int32_t idx, TIEBaseBitmap* Bitmap);
    bool SetImageEx(int32_t idx, TBitmap* Bitmap);
    void SetImage(int32_t idx, TBitmap* Bitmap);
    void SetImageRect(int32_t idx, TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // True when the picture was read and stored.
    bool SetImageFromFile(int32_t idx, const std::string& FileName);
    bool SetImageFromStream(int32_t idx, TStream* Stream);
    void CopyToIEBitmap(int32_t idx, TIEBitmap* Bitmap);
    TBitmap* GetBitmap(int32_t idx);
    void ReleaseBitmap(int32_t idx);
    void PrepareSpaceFor(int32_t Width, int32_t Height, int32_t BitCount, int32_t ImageCount);

    // --- per image (an index outside the list answers 0, nil, empty or -1 and sets nothing) ----------
    std::string GetImageFileName(int32_t idx);
    void SetImageFileName(int32_t idx, const std::string& Value);
    int32_t GetImageID(int32_t idx);
    void SetImageID(int32_t idx, int32_t Value);
    TColor GetImageBackground(int32_t idx);
    void SetImageBackground(int32_t idx, TColor Value);
    int32_t GetImageDelayTime(int32_t idx);
    void SetImageDelayTime(int32_t idx, int32_t Value);
    int32_t GetImageWidth(int32_t idx);
    int32_t GetImageHeight(int32_t idx);
    int32_t GetImageBitCount(int32_t idx);
    int32_t GetImageOriginalWidth(int32_t idx);
    int32_t GetImageOriginalHeight(int32_t idx);
    void SetImageOriginalWidth(int32_t idx, int32_t Value);
    void SetImageOriginalHeight(int32_t idx, int32_t Value);
    int32_t GetImageX(int32_t idx);
    int32_t GetImageY(int32_t idx);
    int32_t GetImageRow(int32_t idx);
    int32_t GetImageCol(int32_t idx);
    TIEMText* GetImageTopText(int32_t idx);
    TIEMText* GetImageBottomText(int32_t idx);
    TIEMText* GetImageInfoText(int32_t idx);

    // --- layout and coordinates ----------------------------------------------------------------------
    void UpdateCoords();
    int32_t ImageAtPos(int32_t x, int32_t y);
    int32_t ImageAtGridPos(int32_t row, int32_t col);
    int32_t InsertingPoint(int32_t x, int32_t y);
    bool IsVisible(int32_t idx);
    int32_t GetImageVisibility(int32_t idx);
    // The number of columns: GridWidth, or as many as fit the client width when it is -1.
    int32_t GetColumns();

    // --- scrolling -----------------------------------------------------------------------------------
    int32_t GetViewX() const { return FViewX; }
    int32_t GetViewY() const { return FViewY; }
    void SetViewX(int32_t Value);
    void SetViewY(int32_t Value);
    void SetViewXY(int32_t x, int32_t y);
    void GetMaxViewXY(int32_t& mx, int32_t& my);
    int32_t GetMaximumViewX();
    int32_t GetMaximumViewY();
    void CenterSelected();
    void CenterFrame();
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    virtual void SetScrollBars(TScrollStyle Value);
    bool GetScrollBarsAlwaysVisible() const { return FScrollBarsAlwaysVisible; }
    void SetScrollBarsAlwaysVisible(bool Value);
    TIEScrollBarParams* GetHScrollBarParams() { return &FHScrollBarParams; }
    TIEScrollBarParams* GetVScrollBarParams() { return &FVScrollBarParams; }
    int32_t GetAreaWidth() const { return FAreaWidth; }
    int32_t GetAreaHeight() const { return FAreaHeight; }
    virtual void ViewChange(int32_t Change);

    // --- updating and the paint lock -----------------------------------------------------------------
    void Update() override;
    void UpdateImage(int32_t idx);
    void LockPaint() override;
    int32_t UnLockPaint() override;
    int32_t NPUnLockPaint() override;
    int32_t GetLockPaintCount() const { return FLockPaint; }
    // The last insertion (1), deletion (2) or move (3, from GetLastOpIdx to GetLastOpMoveTo), read
    // once: reading resets it to 0.
    int32_t GetLastOp();
    int32_t GetLastOpIdx() const { return FLastOpIdx; }
    int32_t GetLastOpMoveTo() const { return FLastOpMoveTo; }

    // --- the drawn-thumbnail cache -------------------------------------------------------------------
    void ClearImageCache(int32_t idx);
    void ClearCache();
    bool GetEnableImageCaching() const { return FEnableImageCaching; }
    void SetEnableImageCaching(bool Value);
    int32_t GetImageCacheSize() const { return FImageCacheSize; }
    void SetImageCacheSize(int32_t Value);

    // --- layout and appearance -----------------------------------------------------------------------
    int32_t GetThumbWidth() const { return FThumbWidth; }
    void SetThumbWidth(int32_t Value);
    int32_t GetThumbHeight() const { return FThumbHeight; }
    void SetThumbHeight(int32_t Value);
    int32_t GetHorizBorder() const { return FHorizBorder; }
    void SetHorizBorder(int32_t Value);
    int32_t GetVertBorder() const { return FVertBorder; }
    void SetVertBorder(int32_t Value);
    int32_t GetUpperGap() const { return FUpperGap; }
    void SetUpperGap(int32_t Value);
    int32_t GetBottomGap() const { return FBottomGap; }
    void SetBottomGap(int32_t Value);
    int32_t GetGridWidth() const { return FGridWidth; }
    void SetGridWidth(int32_t Value);
    TIEMDisplayMode GetDisplayMode() const { return FDisplayMode; }
    // While playing only remembered for the end of playback.
    void SetDisplayMode(TIEMDisplayMode Value);
    TIEMStyle GetStyle() const { return FStyle; }
    void SetStyle(TIEMStyle Value);
    TIESStyle GetSelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TIESStyle Value);
    TColor GetThumbnailsBackground() const { return FThumbnailsBackground; }
    void SetThumbnailsBackground(TColor Value);
    int32_t GetThumbnailsBorderWidth() const { return FThumbnailsBorderWidth; }
    void SetThumbnailsBorderWidth(int32_t Value);
    TColor GetThumbnailsBorderColor() const { return FThumbnailsBorderColor; }
    void SetThumbnailsBorderColor(TColor Value);
    TPicture* GetWallPaper() const { return FWallPaper.get(); }
    void SetWallPaper(TPicture* Value);
    TIEWallPaperStyle GetWallPaperStyle() const { return FWallPaperStyle; }
    void SetWallPaperStyle(TIEWallPaperStyle Value);
    bool GetDrawImageBackground() const { return FDrawImageBackground; }
    void SetDrawImageBackground(bool Value);
    bool GetVisibleSelection() const { return FVisibleSelection; }
    void SetVisibleSelection(bool Value);
    int32_t GetSelectionWidth() const { return FSelectionWidth; }
    void SetSelectionWidth(int32_t Value);
    TColor GetSelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value);
    TIEStoreType GetStoreType() const { return FStoreType; }
    void SetStoreType(TIEStoreType Value);
    bool GetEnableResamplingOnMinor() const { return FEnableResamplingOnMinor; }
    void SetEnableResamplingOnMinor(bool Value);
    TResampleFilter GetThumbnailFilter() const { return FThumbnailFilter; }
    void SetThumbnailFilter(TResampleFilter Value);
    int32_t GetThreadPoolSize() const { return FThreadPoolSize; }
    void SetThreadPoolSize(int32_t Value);
    bool GetRemoveCorrupted() const { return FRemoveCorrupted; }
    void SetRemoveCorrupted(bool Value);
    void SetBackGround(TColor Value) override;

    // --- painting ------------------------------------------------------------------------------------
    // The whole client area onto any canvas; never raises.
    virtual void PaintTo(TCanvas* Canvas);
    void DrawImage(TCanvas* Canvas, TIEImageInfo* Info, int32_t idx, bool Selected);

    // --- loading -------------------------------------------------------------------------------------
    bool ObtainImageNow(int32_t idx);
    // True when the picture is there or a loader will deliver it.
    bool ObtainImageThreaded(int32_t idx);
    // Cancels every request and load and returns once every loader thread has ended.
    virtual void ClearThreadsAndRequests();
    TIEPoolStats GetPoolStats();
    // Waits until no request waits and no load runs; false when the wait timed out. True means that
    // something was pending when the wait began.
    bool WaitForLoads(uint32_t TimeoutMs, bool* WasPending = nullptr);
    // Test seams. While loads are held, a load that has read its file waits on its thread before it
    // stores anything, until loads are no longer held or it is cancelled.
    void HoldLoads(bool Hold);
    // Waits until at least Count loads are held, or until the starter has nothing left to do.
    bool WaitForHeldLoads(int32_t Count, uint32_t TimeoutMs);
    bool WaitForStarterIdle(uint32_t TimeoutMs);

    // --- selection -----------------------------------------------------------------------------------
    int32_t GetSelectedImage() const { return FSelectedItem; }
    void SetSelectedItemNU(int32_t idx);
    void SetSelectedItem(int32_t idx);
    void Deselect();
    void DeselectNU();
    void UnSelectImage(int32_t idx);
    void SelectAll();
    void BeginSelectImages();
    void EndSelectImages();
    bool IsSelected(int32_t idx) const;
    int32_t GetMultiSelectedImages(int32_t i) const;
    int32_t GetMultiSelectedImagesCount() const { return int32_t(FMultiSelectedImages.size()); }
    void SelectAtPos(int32_t x, int32_t y, TShiftState Shift);
    void SelectSeek(TIESeek Step);
    bool GetEnableMultiSelect() const { return FEnableMultiSelect; }
    void SetEnableMultiSelect(bool Value);
    TIEMultiSelectionOptions GetMultiSelectionOptions() const { return FMultiSelectionOptions; }
    void SetMultiSelectionOptions(TIEMultiSelectionOptions Value) { FMultiSelectionOptions = Value; }
    TIEMMouseInteract GetMouseInteract() const { return FMouseInteract; }
    virtual void SetMouseInteract(TIEMMouseInteract Value);
    TIEMKeyInteract GetKeyInteract() const { return FKeyInteract; }
    virtual void SetKeyInteract(TIEMKeyInteract Value);
    TBitmap* GetFBitmap() override { return FSelectedBitmap; }

    // --- playback ------------------------------------------------------------------------------------
    bool GetPlaying() const { return FPlaying; }
    void SetPlaying(bool Value);
    void PlayFrame();
    int32_t GetVisibleFrame() const { return FVisibleFrame; }
    void SetVisibleFrame(int32_t idx);
    bool GetLoopPlayback() const { return FLoopPlayback; }
    void SetLoopPlayback(bool Value) { FLoopPlayback = Value; }
    TIETransitionType GetTransitionEffect() const { return FTransitionEffect; }
    void SetTransitionEffect(TIETransitionType Value) { FTransitionEffect = Value; }
    int32_t GetTransitionDuration() const { return FTransitionDuration; }
    void SetTransitionDuration(int32_t Value) { FTransitionDuration = Value; }
    bool GetTransitionRunning() const;
    TIETransitionEffects* GetTransitionEngine() const { return FTransition.get(); }

    // --- no alpha channel; Assign does nothing ------------------------------------------------------
    TIEMask* GetAlphaChannel() override { return nullptr; }
    void SetAlphaChannel(TIEMask*) override {}
    bool GetHasAlphaChannel() override { return false; }
    void RemoveAlphaChannel() override {}
    void Assign(TObject*) {}

    TViewChangeEvent OnViewChange;
    TIEImageIDRequestEvent OnImageIDRequest;
    TIEImageDrawEvent OnBeforeImageDraw;
    TIEImageDrawEvent OnImageDraw;
    TIEImageSelectEvent OnImageSelect;
    TIEProgressEvent OnIOProgress;
    TIEMProgressEvent OnDrawProgress;

  protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void BeforeDestruction() override;

  private:
    friend class TIEMText;
    friend class TIEStarter;

    // The part of the view a load is judged against: what the last paint showed.
    struct TIEVisibleArea {
        int32_t ViewX = 0, ViewY = 0, Width = 0, Height = 0, ThumbWidth = 0, ThumbHeight = 0;
    };

    // IEMView.cpp
    TIEImageInfo* Entry(int32_t idx) const;
    int32_t EntryValue(int32_t idx, int32_t TIEImageInfo::*Field) const;
    TIEMText* EntryText(int32_t idx, std::unique_ptr<TIEMText> TIEImageInfo::*Field) const;
    int32_t IndexOfKey(int32_t Key) const;
    void InsertEntry(int32_t idx, bool Select);
    void RecordOp(int32_t Op, int32_t idx);
    void DeletePictures(TIEImageInfo& Info);
    void DropDrawn(TIEImageInfo& Info);
    void WithPicture(int32_t idx, const std::function<void(TIEVirtualImageInfo*)>& Work);
    int32_t PictureValue(int32_t idx, int32_t (TIEVirtualDIBList::*Get)(TIEVirtualImageInfo*));
    bool StorePicture(int32_t idx, TIEBaseBitmap* Bitmap, int32_t OriginalWidth, int32_t OriginalHeight);
    void RefetchSelectedBitmap(int32_t idx);
    void NewStores();
    bool HasParentWindow() const;
    TIEVisibleArea LiveArea() const;
    static bool CellInArea(const TIEImageInfo& Info, const TIEVisibleArea& Area);
    void ClampView();
    void SetUpScrollBar(int32_t Bar, int32_t ClientSize, int32_t MaxOrigin, int32_t Origin);
    void SetBarPosition(int32_t Bar, int32_t Origin);
    void ScrollBy(int32_t Bar, TMessage& Message);
    void MouseWheel(TMessage& Message);
    // Stores Value and calls Update; the *Changed form only when the value differs.
    template <typename T> void SetAndUpdate(T& Field, T Value);
    template <typename T> void SetAndUpdateChanged(T& Field, T Value);

    // IEMView_paint.cpp
    bool PaintPass(TCanvas* Canvas);
    bool PictureReady(int32_t p);
    TRect DrawPicture(TCanvas* Canvas, TIEImageInfo& Info, int32_t x, int32_t y, int32_t Available,
                      TColor CellColor);
    void DrawCaptions(TCanvas* Canvas, TIEImageInfo& Info, int32_t x, int32_t y, int32_t InfoHeight,
                      bool SelectedLook, int32_t& BottomHeight);
    void DrawFrames(TCanvas* Canvas, int32_t x, int32_t y, int32_t s, TColor Color);
    void DrawWallPaper(TCanvas* Canvas);
    void PaintNow();

    // IEMView_load.cpp
    void ApplyLoadParams(TDarurIdIO* IO, const TIEImageInfo& Info);
    void DropInvisibleRequests();
    std::vector<std::unique_ptr<TIELoad>> CleanLoaders();
    void CancelLoad(TIELoad& Load);
    void StartLoads();
    void StartLoad(int32_t Key);
    void ThreadFinish(TObject* Sender, TIELoad* Load);
    void StoreLoad(TDarurIdIO* IO, TIELoad* Load, TIEBaseBitmap* Picture);
    bool LoadsIdle() const;
    void StarterPass();

    // IEMView_select.cpp
    void GiveBackSelected();
    void SelectRange(int32_t s, int32_t i);
    void Reveal(bool Down);
    void DragTo(int32_t X, int32_t Y);
    bool HandleKey(uint16_t Key);

    // Entries and stores (guarded by gThreadCS, like everything the loads touch).
    std::vector<std::unique_ptr<TIEImageInfo>> FImageInfo;
    std::unique_ptr<TIEVirtualDIBList> FImageList;
    std::unique_ptr<TIEVirtualDIBList> FCacheList;
    int32_t FNextKey = 1;
    TIELibraryLock FLock;

    // Scrolling.
    int32_t FViewX = 0, FViewY = 0;
    int32_t FAreaWidth = 0, FAreaHeight = 0;
    double FHScrollScale = 1, FVScrollScale = 1;
    bool FHScrollShown = false, FVScrollShown = false;
    TScrollStyle FScrollBars = ssNone;
    bool FScrollBarsAlwaysVisible = false;
    TIEScrollBarParams FHScrollBarParams, FVScrollBarParams;

    // Stores and layout.
    TIEStoreType FStoreType = ietNormal;
    int32_t FImageCacheSize = 10;
    bool FEnableImageCaching = true;
    bool FEnableResamplingOnMinor = true;
    TResampleFilter FThumbnailFilter = rfFastLinear;
    int32_t FThumbWidth = 100, FThumbHeight = 100;
    int32_t FHorizBorder = 4, FVertBorder = 4;
    int32_t FUpperGap = 0, FBottomGap = 0;
    TIEMDisplayMode FDisplayMode = mdGrid;
    int32_t FGridWidth = 0;

    // Appearance.
    TIEMStyle FStyle = iemsACD;
    TIESStyle FSelectionStyle = iessAround;
    TColor FThumbnailsBackground = clBtnFace;
    int32_t FThumbnailsBorderWidth = 0;
    TColor FThumbnailsBorderColor = clBtnFace;
    std::unique_ptr<TPicture> FWallPaper;
    TIEWallPaperStyle FWallPaperStyle = iewoNormal;
    bool FDrawImageBackground = false;
    bool FVisibleSelection = true;
    int32_t FSelectionWidth = 3;
    TColor FSelectionColor = 255;

    // Selection.
    int32_t FSelectedItem = -1;
    TBitmap* FSelectedBitmap = nullptr;
    std::vector<int32_t> FMultiSelectedImages;
    bool FEnableMultiSelect = false;
    TIEMultiSelectionOptions FMultiSelectionOptions;
    bool FAddWhileHeld = false, FKeepOnRepeat = false, FBatch = false;
    TIEMMouseInteract FMouseInteract{mmiSelect};
    TIEMKeyInteract FKeyInteract{mkiMoveSelected};
    TPoint FMouseDownPoint;
    int32_t FMouseDownViewX = 0, FMouseDownViewY = 0;
    int32_t FMouseDownImage = -1, FLastMoveImage = -1;
    bool FIgnoreMouseDown = false;

    // Playback.
    bool FPlaying = false;
    int32_t FVisibleFrame = 0;
    bool FFrameTimer = false;
    bool FLoopPlayback = true;
    bool FPlayGuard = false;
    TIEMDisplayMode FSavedDisplayMode = mdGrid;
    int32_t FSavedSelectedItem = -1;
    TIETransitionType FTransitionEffect = iettNone;
    int32_t FTransitionDuration = 1000;
    std::unique_ptr<TIETransitionEffects> FTransition;

    // Loading.
    TDarurIdIO* FDarurIdIO = nullptr;
    int32_t FThreadPoolSize = 5;
    std::vector<std::unique_ptr<TIELoad>> FLoads;
    std::vector<int32_t> FRequests; // entry keys, oldest first
    std::unique_ptr<TIEStarter> FStarter;
    bool FRemoveCorrupted = false;
    TIEVisibleArea FLoadArea;
    HWND FLoadWindow = nullptr;
    std::condition_variable_any FLoadsChanged;
    bool FHoldLoads = false;
    int32_t FHeldLoads = 0;
    int32_t FMostLoads = 0;

    // Companions and the rest.
    TDarurIdMIO* FDarurIdMIO = nullptr;
    TDarurIdProc* FDarurIdProc = nullptr;
    TIEProgressEvent FOnProgress;
    int32_t FLockPaint = 0;
    bool FUpdating = false;
    bool FDestroying = false;
    int32_t FLastOp = 0, FLastOpIdx = 0, FLastOpMoveTo = 0;
    HDRAWDIB FHDrawDib = nullptr;
};
