// TDarurIdView, the library's display control: one framework bitmap shown at a zoom in percent,
// scrolled with scroll bars, the mouse and the wheel, centred or fitted, with a client-sized frame
// buffer that is rendered only when stale, a selection built from animated polygons and kept in a
// mask, an optional alpha channel, and its input/output and processing companions created on first
// use. Painting is in DarurIdView_paint.cpp, the selection in DarurIdView_select.cpp, the mouse in
// DarurIdView_mouse.cpp, the alpha channel and transitions in DarurIdView_alpha.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iedib.h"
#include "imagecore/iedraw.h"
#include "imagecore/ieview.h"
#include "imageview/ietransitions.h"
#include "platform/vcl/ExtCtrls.h"

class TIEMask;
class TDarurIdIO;
class TDarurIdProc;

enum TIEBackgroundStyle : uint8_t {
    iebsSolid,
    iebsHorizontal,
    iebsVertical,
    iebsFDiagonal,
    iebsBDiagonal,
    iebsCross,
    iebsDiagCross,
    iebsChessboard,
    iebsDiagonals,
    iebsCropped,
    iebsCropShadow
};

enum TIESelectionOptionsItems : uint8_t {
    iesoAnimated,
    iesoSizeable,
    iesoMoveable,
    iesoFilled,
    iesoCutBorders
};
using TIESelectionOptions = Set<TIESelectionOptionsItems>;
// iesbClientArea: the coordinates given to the selection operations are client coordinates.
enum TIESelectionBase : uint8_t { iesbClientArea, iesbBitmap };
enum TIESelOp : uint8_t { iespReplace, iespAdd };
enum TIEMagicWandMode : uint8_t { iewInclusive, iewExclusive, iewGlobal };

enum TIEMouseInteractItems : uint8_t {
    miZoom,
    miScroll,
    miSelect,
    miSelectPolygon,
    miSelectCircle,
    miSelectZoom,
    miSelectMagicWand,
    miSelectLasso
};
using TIEMouseInteract = Set<TIEMouseInteractItems>;

// Change 0: the view origin moved; 1: the zoom changed.
using TViewChangeEvent = std::function<void(TObject* Sender, int32_t Change)>;
using TIEZoomEvent = std::function<void(TObject* Sender, double& NewZoom)>;
using TIEMouseInResizingGripEvent = std::function<void(TObject* Sender, int32_t Grip)>;

// The view's cursors, drawn by the view and registered with the screen under these numbers.
constexpr TCursor crIEZoomOut = 1778;
constexpr TCursor crIEZoomIn = 1779;
constexpr TCursor crIECross = 1780;
constexpr TCursor crIEEraser = 1781;
constexpr TCursor crIEHand = 1782;
constexpr TCursor crIEPen = 1783;
constexpr TCursor crIECross1 = 1784;
constexpr TCursor crIECross3 = 1785;
constexpr TCursor crIEMoveDiag2 = 1786;
constexpr TCursor crIEMoveY = 1787;
constexpr TCursor crIEMoveDiag1 = 1788;
constexpr TCursor crIEMoveX = 1789;
constexpr TCursor crIEMove = 1790;
constexpr TCursor crIECross3Plus = 1791;
constexpr TCursor crIECross3Minus = 1792;
constexpr TCursor crIECross2 = 1793;
constexpr TCursor crIECross2Plus = 1794;
constexpr TCursor crIECross2Minus = 1795;
// Draws the 18 cursors 1778..1795 and registers them with the screen.
void IERegisterViewCursors();

// One outline drawn with moving dashes (marching ants); points in bitmap coordinates, sub-polygons
// separated by IEPolygonSeparator.
struct TIEAnimPoly {
    std::vector<TPoint> Poly;
    TColor Color1 = clBlack;
    TColor Color2 = clWhite;
    bool Animated = true;
    int32_t Phase = 0; // 0..5, advanced at every timer tick
    int32_t DashCounter = 0;
    TCanvas* Canvas = nullptr;
    // Bounding box of the points (X2, Y2 exclusive for rectangles).
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Visible = true;
    bool Sizeable = true;
    int32_t GetPolyCount() const { return int32_t(Poly.size()); }
};

// True when the four points make a rectangle whose edges, the closing one included, are alternately
// horizontal and vertical.
bool _IsRectangle(const TPoint* Points, int32_t Count);

// Sets only the page size of a window scroll bar (SB_HORZ or SB_VERT).
void SetSBPageSize(HWND Window, int32_t Bar, int32_t Page, bool Redraw);
// Fills Header from a bitmap object: its own DIB header when it has one, else its width and height with
// everything else 0. The bit count follows Colors (2: 1, 16: 4, 256: 8, anything else the object's
// planes times bits per pixel); planes become 1; a zero image size becomes the size of the rows padded
// to 32 bits times the height. A handle that is no bitmap raises EInvalidGraphic.
void InitializeBitmapInfoHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, int32_t Colors);
// A 256-entry logical palette of the picture's colours as the quantizer chooses them; the caller deletes it.
HPALETTE _CreatePalette(TBitmap* Picture);

class TDarurIdView : public TIEView {
  public:
    explicit TDarurIdView(TComponent* AOwner);
    ~TDarurIdView() override;

    // Companions, created, attached and given the progress event on first use.
    TDarurIdIO* GetDarurIdIO();
    TDarurIdProc* GetDarurIdProc();
    TIEProgressEvent GetOnProgress() const { return FOnProgress; }
    virtual void SetOnProgress(TIEProgressEvent Value);

    // Image.
    TBitmap* GetFBitmap() override { return FBitmap.get(); }
    TBitmap* GetBitmap() { return FBitmap.get(); }
    // Fills the whole picture with the background, drops the alpha channel, updates.
    void Clear();
    // Stops a transition, makes the picture 1 x 1 and clears it.
    void Blank();
    // A picture smaller than 2 pixels in both directions.
    virtual bool GetIsEmpty();
    void SetBackGround(TColor Value) override;
    void ImageChange() override;
    // A TDarurIdView or a framework bitmap; null clears; other sources are ignored.
    virtual void Assign(TObject* Source);

    // Geometry.
    double GetZoom() const { return FZoom; }
    void SetZoom(double Value);
    void ZoomAt(int32_t x, int32_t y, double ZoomVal);
    void Fit();
    void FitToWidth();
    void FitToHeight();
    double GetFitValue();
    double GetOptimalZoom(int32_t Width, int32_t Height, int32_t AvailableWidth, int32_t AvailableHeight,
                          bool Stretch, bool Shrink);
    int32_t GetViewX() const { return FViewX; }
    int32_t GetViewY() const { return FViewY; }
    void SetViewX(int32_t Value);
    void SetViewY(int32_t Value);
    void SetViewXY(int32_t x, int32_t y);
    void GetMaxViewXY(int32_t& mx, int32_t& my);
    int32_t XBmp2Scr(int32_t x) const;
    int32_t YBmp2Scr(int32_t y) const;
    int32_t XScr2Bmp(int32_t x) const;
    int32_t YScr2Bmp(int32_t y) const;
    int32_t GetOffsetX() const { return FOffsetX; }
    int32_t GetOffsetY() const { return FOffsetY; }
    int32_t GetZoomedWidth() const { return FZoomedWidth; }
    int32_t GetZoomedHeight() const { return FZoomedHeight; }
    int32_t GetVisibleWidth() const { return FVisibleWidth; }
    int32_t GetVisibleHeight() const { return FVisibleHeight; }
    // Source and destination rectangle of the last paint.
    int32_t GetSrcX() const { return FSrcX; }
    int32_t GetSrcY() const { return FSrcY; }
    int32_t GetSrcWidth() const { return FSrcWidth; }
    int32_t GetSrcHeight() const { return FSrcHeight; }
    int32_t GetDstWidth() const { return FDstWidth; }
    int32_t GetDstHeight() const { return FDstHeight; }
    int32_t GetIdealComponentWidth();
    int32_t GetIdealComponentHeight();
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetAutoFit() const { return FAutoFit; }
    void SetAutoFit(bool Value) { FAutoFit = Value; }
    bool GetAutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value) { FAutoStretch = Value; }
    bool GetAutoShrink() const { return FAutoShrink; }
    void SetAutoShrink(bool Value) { FAutoShrink = Value; }
    bool GetDoubleBuffer() const { return FDoubleBuffer; }
    void SetDoubleBuffer(bool Value) { FDoubleBuffer = Value; }

    // Recomputes the geometry and invalidates the control.
    void Update() override;
    void UpdateNoPaint();
    void UpdateRect(const TRect& R);
    void LockPaint() override;
    int32_t UnLockPaint() override;
    int32_t NPUnLockPaint() override;
    int32_t GetLockPaintCount() const { return FLockPaint; }
    virtual void ViewChange(int32_t Change);
    virtual int32_t GetClientWidth();
    virtual int32_t GetClientHeight();
    virtual bool HasParentWindow();

    // Scroll bars.
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    virtual void SetScrollBars(TScrollStyle Value);
    bool GetScrollBarsAlwaysVisible() const { return FScrollBarsAlwaysVisible; }
    void SetScrollBarsAlwaysVisible(bool Value);
    TIEScrollBarParams* GetHScrollBarParams() { return &FHScrollBarParams; }
    TIEScrollBarParams* GetVScrollBarParams() { return &FVScrollBarParams; }
    TIEMouseWheelParams* GetMouseWheelParams() { return &FMouseWheelParams; }

    // Painting.
    virtual void PaintToEx(TBitmap* ABitmap, uint8_t** Rows, const TRect* Clip);
    virtual void PaintTo(TCanvas* ACanvas, TBitmap* ABitmap);
    void DrawTo(TCanvas* ACanvas);
    void PaintRect(const TRect& R);
    void CalcPaintCoef();
    TResampleFilter GetZoomFilter() const { return FZoomFilter; }
    void SetZoomFilter(TResampleFilter Value);
    bool GetDelayZoomFilter() const { return FDelayZoomFilter; }
    void SetDelayZoomFilter(bool Value) { FDelayZoomFilter = Value; }
    TIEBackgroundStyle GetBackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TIEBackgroundStyle Value);
    void SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle);
    bool GetDisplayGrid() const { return FDisplayGrid; }
    void SetDisplayGrid(bool Value);
    // The frame buffer (client-sized, 24 bits) as last rendered.
    TBitmap* GetFrameBuffer() const { return FFrame.get(); }
    int32_t GetDelayedFilterCount() const { return FDelayTimer; }

    // Selection.
    TIEAnimPoly* AnimPolygonNew(TColor Color1, TColor Color2, bool Animated, bool Sizeable);
    void AnimPolygonDel(TIEAnimPoly* Poly);
    void AnimPolygonClear(TIEAnimPoly* Poly);
    void AnimPolygonAddPtEx(TIEAnimPoly* Poly, int32_t x, int32_t y);
    void AnimPolygonAddPt(TIEAnimPoly* Poly, int32_t x, int32_t y);
    void AnimPolygonAddBreak(TIEAnimPoly* Poly);
    void AnimPolygonRemoveLast(TIEAnimPoly* Poly);
    void AnimPolygonRemoveLastPoint(TIEAnimPoly* Poly);
    void AnimPolygonMove(TIEAnimPoly* Poly, int32_t dx, int32_t dy, int32_t Width, int32_t Height);
    int32_t GetPolySelCount() const;
    TPoint* GetPolySelArray();
    TPoint GetPolySel(int32_t Index) const;
    TIEAnimPoly* GetSelectionPolygon() const { return FSelPoly; }

    void SelectEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIESelOp Op, bool Square);
    virtual void Select(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIESelOp Op);
    virtual void EndSelect();
    void AddSelPointEx(int32_t x, int32_t y);
    virtual void AddSelPoint(int32_t x, int32_t y);
    void AddSelBreakEx();
    void AddSelBreak();
    void DeSelect();
    void InvertSelection();
    void ShowSelectionEx(bool Redraw);
    void HideSelectionEx(bool Repaint);
    bool GetVisibleSelection() const;
    void SetVisibleSelection(bool Value);
    bool GetSelected() const { return FSel; }
    int32_t GetSelX1() const;
    int32_t GetSelY1() const;
    int32_t GetSelX2() const;
    int32_t GetSelY2() const;
    bool IsPointInsideSelection(int32_t x, int32_t y);
    void ZoomSelection();
    void SelectMagicWand(int32_t x, int32_t y, TIESelOp Op);
    int32_t SelectResizeEx(int32_t Grip, int32_t x, int32_t y, bool KeepAspect);
    int32_t SelectMoveEx(int32_t Grip, int32_t dx, int32_t dy);
    int32_t GetResizingGrip(int32_t x, int32_t y);
    int32_t GetMovingGrip(int32_t x, int32_t y);
    void CopySelectionToBitmap(TBitmap* Bitmap);
    void AssignSelTo(TObject* Target);
    void SetSelectedPixelsColor(TRGB Color);
    void CopyFromPolygon(TBitmap* Source, const TPoint* Points, int32_t Count, TPoint Position);
    void CopyToPolygon(TBitmap* Dest, const TPoint* Points, int32_t Count, TPoint Position);
    TIEMask* GetSelectionMask() const { return FSelectionMask.get(); }
    TIESelectionOptions GetSelectionOptions() const { return FSelectionOptions; }
    void SetSelectionOptions(TIESelectionOptions Value);
    TIESelectionBase GetSelectionBase() const { return FSelectionBase; }
    void SetSelectionBase(TIESelectionBase Value) { FSelectionBase = Value; }
    void SetSelColor1(TColor Value);
    void SetSelColor2(TColor Value);
    void SetSelectionGripStyle(TColor PenColor, TColor BrushColor, TBrushStyle BrushStyle, int32_t Size,
                               bool ExtendedGrips);
    bool GetForceALTkey() const { return FForceALTkey; }
    void SetForceALTkey(bool Value) { FForceALTkey = Value; }
    int32_t GetMagicWandTolerance() const { return FMWTolerance; }
    void SetMagicWandTolerance(int32_t Value) { FMWTolerance = Value; }
    bool GetMagicWandMaxFilter() const { return FMWDilate; }
    void SetMagicWandMaxFilter(bool Value) { FMWDilate = Value; }
    TIEMagicWandMode GetMagicWandMode() const { return FMWMode; }
    void SetMagicWandMode(TIEMagicWandMode Value) { FMWMode = Value; }
    int32_t GetMarchingCount() const { return FMarchingCount; }
    TTimer* GetSelectionTimer() const { return FTimer; }
    // One outline pass: after every paint, at every tick of the timer (advancing the dashes) and
    // whenever an operation redraws the outline at once.
    void OutlinePass(TObject* Sender, bool Immediate);

    // Mouse.
    TIEMouseInteract GetMouseInteract() const { return FMouseInteract; }
    virtual void SetMouseInteract(TIEMouseInteract Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    void SaveCursor(TCursor Value);
    void RestoreCursor();
    virtual void SubMouseMoveScroll(int32_t dx, int32_t dy);
    bool MouseMoveScroll();

    // Alpha channel and transitions.
    TIEMask* GetAlphaChannel() override;
    void SetAlphaChannel(TIEMask* Mask) override;
    bool GetHasAlphaChannel() override { return FAlphaChannel != nullptr; }
    void RemoveAlphaChannel() override;
    bool GetEnableAlphaChannel() const { return FEnableAlphaChannel; }
    void SetEnableAlphaChannel(bool Value);
    void SetSelectedAreaAlpha(uint8_t Alpha);
    void SetAlphaRangePixelsColor(int32_t Low, int32_t High, TRGB Color);
    void CopyToBitmapWithAlpha(TBitmap* Bitmap, int32_t x, int32_t y);
    void PrepareTransition();
    void RunTransition(TIETransitionType Effect, int32_t Duration);
    bool GetTransitionRunning() const;

    TViewChangeEvent OnViewChange;
    TNotifyEvent OnImageChange;
    TNotifyEvent OnPaint;
    TIEZoomEvent OnZoomIn;
    TIEZoomEvent OnZoomOut;
    TIEMouseInResizingGripEvent OnMouseInResizingGrip;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnSelectionChanging;
    TNotifyEvent OnMouseInSel;

    // Paints the view's picture now (callers that changed the bitmap in place show it at once).
    void Paint() override;

  protected:
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void WMSize(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 0; }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;

    std::unique_ptr<TBitmap> FBitmap;
    TDarurIdIO* FDarurIdIO = nullptr;
    TDarurIdProc* FDarurIdProc = nullptr;
    TIEProgressEvent FOnProgress;

  private:
    // Geometry.
    void SetZoomFactors(double Zoom);
    bool UpdateLayoutPass();
    void LayoutScrollBar(int32_t Bar, int32_t Size, int32_t Max, int32_t Origin);
    void SetDelayCounters(double ZoomBefore);
    void ClampView(int32_t& x, int32_t& y);
    void ApplyViewXY(int32_t x, int32_t y);
    void SetBarPositions();
    void WMScroll(int32_t Bar, TMessage& Message);
    // Paints at once and shows the result, as painting on the window's device context does.
    void PaintNow();
    int32_t InnerWidth() const;
    int32_t InnerHeight() const;
    int32_t BackgroundEdgeX() const;
    int32_t BackgroundEdgeY() const;

    // Painting.
    void ResizeFrame();
    void PaintBackground(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Width,
                         int32_t Height);
    void RenderPixels(TBitmap* ABitmap, uint8_t** Rows, const TRect* Clip);
    void PaintFilledSelection(TCanvas* Canvas);
    void PaintGrid(TCanvas* Canvas);
    void SetHeaderFor(int32_t Width, int32_t Height, int32_t BitCount);
    bool UseZoomFilter() const;
    void PaintFiltered(HDC dc);

    // Selection.
    void RepaintSelection();
    void DrawPolygonLines(TIEAnimPoly* Poly, int32_t ox, int32_t oy);
    void DrawGrips(TIEAnimPoly* Poly, int32_t ox, int32_t oy);
    void ConvertSelCoords(int32_t& x, int32_t& y) const;
    bool DrawingShape() const { return FRectSelecting || FPolySelecting || FCircleSelecting; }
    void AddCirclePoints(int32_t cx, int32_t cy, int32_t rx, int32_t ry);

    // Mouse.
    void ClampToImage(int32_t& X, int32_t& Y) const;
    void PolyDraw1();
    void SnapToLastPoint(int32_t& X, int32_t& Y) const;
    bool KeepAspect(TShiftState Shift) const { return Shift.contains(ssAlt) || FForceALTkey; }
    void DragWhileCaptured(TShiftState Shift, int32_t X, int32_t Y);
    void MouseMoveWithoutCapture(TShiftState Shift, int32_t X, int32_t Y);
    void ZoomClick(TMouseButton Button, int32_t x, int32_t y);
    void FixSelectionOnMouseUp(TShiftState Shift, int32_t X, int32_t Y, int32_t x, int32_t y);
    void DoubleClick(TShiftState Shift);
    void MouseWheel(TMessage& Message);
    void WantSpecialKey(TMessage& Message);
    void WMPaletteChanged(TMessage& Message);
    void SetControlCursor(TCursor Value) { TIEView::SetCursor(Value); }

    // Geometry state.
    double FZoom = 100;
    double FZZ = 1;  // Zoom / 100
    double FIZZ = 1; // 100 / Zoom
    int32_t FViewX = 0, FViewY = 0;
    int32_t FOffsetX = 0, FOffsetY = 0;
    int32_t FZoomedWidth = 0, FZoomedHeight = 0;
    int32_t FVisibleWidth = 0, FVisibleHeight = 0;
    int32_t FSrcX = 0, FSrcY = 0, FSrcWidth = 0, FSrcHeight = 0;
    int32_t FDstWidth = 0, FDstHeight = 0;
    double FExtentMargin = 0.5;
    int32_t FLastImageWidth = 0, FLastImageHeight = 0;
    bool FCenter = false;
    bool FAutoFit = false, FAutoStretch = false, FAutoShrink = false;
    bool FDoubleBuffer = true;
    bool FUpdating = false;

    TScrollStyle FScrollBars = ssNone;
    bool FScrollBarsAlwaysVisible = false;
    double FHScrollScale = 1, FVScrollScale = 1;
    bool FHScrollShown = false, FVScrollShown = false;
    TIEScrollBarParams FHScrollBarParams, FVScrollBarParams;
    TIEMouseWheelParams FMouseWheelParams;

    // Paint state.
    int32_t FLockPaint = 0;
    int32_t FDelayTimer = 0;      // delayed-filter counter
    int32_t FDelayDisplaySel = 0; // outline-delay counter
    bool FFrameStale = true;
    bool FFullRepaint = true;
    bool FNoInvalidate = false;
    bool FRepaintOnUpdate = true;
    HDRAWDIB FHDrawDib = nullptr;
    HDRAWDIB FHDrawDib2 = nullptr;
    std::unique_ptr<TBitmap> FFrame;
    std::vector<uint8_t*> FFrameRows;
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Palette[2];
    } FBmpInfo{};
    TResampleFilter FZoomFilter = rfNone;
    TResampleFilter FActualZoomFilter = rfNone; // restored after a mouse action
    bool FDelayZoomFilter = true;
    TIEBackgroundStyle FBackgroundStyle = iebsSolid;
    int32_t FChessboardSize = 16;
    TBrushStyle FChessboardBrushStyle = bsSolid;
    bool FDisplayGrid = false;

    // Selection state.
    std::vector<std::unique_ptr<TIEAnimPoly>> FPolygons;
    TIEAnimPoly* FSelPoly = nullptr;
    std::unique_ptr<TIEMask> FSelectionMask;
    TTimer* FTimer = nullptr;
    bool FSel = false;
    bool FPolySelecting = false, FLassoSelecting = false, FRectSelecting = false, FCircleSelecting = false;
    int32_t FRectResizing = -1; // resizing grip
    int32_t FRectMoving = -1;   // moving grip
    TIESelectionOptions FSelectionOptions{iesoAnimated, iesoSizeable, iesoMoveable};
    TIESelectionBase FSelectionBase = iesbClientArea;
    int32_t FMarchingCount = 0;
    TColor FSelColor1 = clBlack, FSelColor2 = clWhite;
    TColor FGripColor1 = clBlack, FGripColor2 = clWhite;
    TBrushStyle FGripBrushStyle = bsSolid;
    int32_t FGripSize = 5;
    bool FExtendedGrips = true;
    bool FForceALTkey = false;
    int32_t FOldSelX1 = 0, FOldSelY1 = 0, FOldSelX2 = 0, FOldSelY2 = 0;
    int32_t FMWTolerance = 15;
    bool FMWDilate = false;
    TIEMagicWandMode FMWMode = iewInclusive;

    // Mouse state.
    TIEMouseInteract FMouseInteract;
    bool FMouseCaptured = false;
    int32_t FMouseDownX = 0, FMouseDownY = 0;
    int32_t FHSVX1 = 0, FHSVY1 = 0; // view origin at mouse down
    int32_t FLastMouseMoveX = 0, FLastMouseMoveY = 0;
    int32_t FRubberBandX = 0, FRubberBandY = 0;
    int32_t FPolyCountAtDown = 0;
    TCursor FSavedCursor = crDefault;
    TCursor FCursor = crIECross3;

    // Alpha channel and transitions.
    std::unique_ptr<TIEMask> FAlphaChannel;
    bool FEnableAlphaChannel = false;
    std::unique_ptr<TIETransitionEffects> FTransition;
};
