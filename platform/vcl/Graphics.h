// The framework's graphics classes: colours, pens, brushes, fonts, the canvas over a device context,
// and the graphic classes (bitmap, icon, metafile) with the picture container and its registry of
// file extensions. Drawing goes through platform/gdi; bitmaps are DIBs in our own memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

// The most pixels a picture taken from outside (a file, a scanner) may have; larger sizes are refused
// before anything is allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// 0x00BBGGRR; system colours are 0x80000000 + the system colour index (negative as int32).
using TColor = int32_t;

constexpr TColor SystemColor(int32_t index) { return TColor(0x80000000u | uint32_t(index)); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// A system colour becomes its fixed table value; any other colour is returned unchanged.
COLORREF ColorToRGB(TColor Color);

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
using TFontName = std::string;
enum TPixelFormat : uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TBitmapHandleType : uint8_t { bmDIB, bmDDB };
enum TTransparentMode : uint8_t { tmAuto, tmFixed };

using TCopyMode = int32_t;
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT,
                    cmSrcPaint = SRCPAINT, cmWhiteness = WHITENESS;

using TGraphicsNotify = std::function<void(TObject* Sender)>;

class TBitmap;
class TCanvas;

// Pens, brushes and fonts: their handle is made on demand from the properties and dropped when a
// property changes, which raises OnChange.
class TGraphicsObject : public TPersistent {
  public:
    TGraphicsNotify OnChange;

  protected:
    virtual void Changed();
};

class TPen : public TGraphicsObject {
  public:
    TPen() = default;
    ~TPen() override;
    void Assign(const TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t Value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode Value);
    HPEN GetHandle();

  private:
    void Invalidate();
    TColor FColor = clBlack;
    int32_t FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
  public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(const TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap (not owned) replaces the colour and style while set.
    TBitmap* GetBitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);
    HBRUSH GetHandle();

  private:
    void Invalidate();
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    HBRUSH FHandle = nullptr;
};

class TFont : public TGraphicsObject {
  public:
    TFont() = default;
    ~TFont() override;
    void Assign(const TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    // Height in pixels: negative is the character height, positive the cell height.
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t Value);
    // Size in points at PixelsPerInch: Height = -MulDiv(Size, PixelsPerInch, 72).
    int32_t GetSize() const;
    void SetSize(int32_t Value);
    TFontName GetName() const { return FName; }
    void SetName(const TFontName& Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    int32_t GetOrientation() const { return FOrientation; } // tenths of a degree, counter-clockwise
    void SetOrientation(int32_t Value);
    int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    HFONT GetHandle();
    void SetHandle(HFONT Value); // takes the font's description

  private:
    void Invalidate();
    TColor FColor = clWindowText;
    int32_t FHeight = -11;
    TFontName FName = "MS Sans Serif";
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int32_t FOrientation = 0;
    int32_t FPixelsPerInch = 96;
    HFONT FHandle = nullptr;
};

// A drawing surface over a device context. Drawing calls raise OnChanging before and OnChange after.
// Lock/Unlock are recursive and may be taken from any thread.
class TCanvas : public TPersistent {
  public:
    TCanvas();
    ~TCanvas() override;

    HDC GetHandle();
    // Uses dc (not owned) from now on; the canvas's pen, brush and font are selected into it.
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }
    TFont* Font() const { return FFont.get(); }
    TCopyMode GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint GetPenPos();
    void SetPenPos(TPoint Value);
    TColor GetPixels(int32_t X, int32_t Y);
    void SetPixels(int32_t X, int32_t Y, TColor Value);
    TRect GetClipRect();

    void Lock();
    void Unlock();
    bool TryLock();
    int32_t GetLockCount() const { return FLockCount; }

    void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4);
    void Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
               int32_t Y4);
    void Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4);
    // Copies Source of Canvas onto Dest (stretched when the sizes differ) with CopyMode.
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    void Draw(int32_t X, int32_t Y, class TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, class TGraphic* Graphic);
    void DrawFocusRect(const TRect& Rect);
    void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void LineTo(int32_t X, int32_t Y);
    void MoveTo(int32_t X, int32_t Y);
    void Polygon(const std::vector<TPoint>& Points);
    void Polygon(const TPoint* Points, int32_t Count);
    void Polyline(const std::vector<TPoint>& Points);
    void Polyline(const TPoint* Points, int32_t Count);
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
    void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
    void Refresh();
    TSize TextExtent(const std::string& Text);
    int32_t TextHeight(const std::string& Text);
    int32_t TextWidth(const std::string& Text);
    void TextOut(int32_t X, int32_t Y, const std::string& Text);
    // Draws Text at (X, Y) clipped to Rect, filling Rect first unless the brush is clear.
    void TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text);

    TGraphicsNotify OnChange;
    TGraphicsNotify OnChanging;

  protected:
    // Called when a handle is needed and none is set; a canvas that owns its context makes it here.
    virtual void CreateHandle() {}
    // Makes sure a handle exists and carries the current pen, brush and font.
    void RequireHandle();
    virtual void Changing();
    virtual void Changed();
    void DeselectObjects();

  private:
    // Every drawing call: raise OnChanging, make sure of the handle, draw, raise OnChange.
    template <typename F> void Paint(F&& draw) {
        Changing();
        RequireHandle();
        draw();
        Changed();
    }
    void SelectObjects();
    HDC FHandle = nullptr;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    TCopyMode FCopyMode = cmSrcCopy;
    std::recursive_mutex FLock;
    std::atomic<int32_t> FLockCount{0};
    HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr, FOldFont = nullptr;
};

// A reference-counted image that copies of a graphic share. Release drops one reference; the last one
// runs FreeHandle and then frees the object.
class TSharedImage : public TObject {
  public:
    void Reference() { ++FRefCount; }
    void Release();
    int32_t GetRefCount() const { return FRefCount; }

  protected:
    virtual void FreeHandle() = 0;

  private:
    int32_t FRefCount = 0;
};

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone,
                                          bool RedrawNow, const TRect& R, const std::string& Msg)>;

// A picture of some kind that can draw itself onto a canvas and be streamed.
class TGraphic : public TPersistent {
  public:
    virtual bool GetEmpty() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual void SetHeight(int32_t Value) = 0;
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value);
    virtual HPALETTE GetPalette() const { return nullptr; }
    virtual void SetPalette(HPALETTE) {}
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    virtual void LoadFromFile(const std::string& FileName);
    // Writes a temporary file beside FileName and renames it into place.
    virtual void SaveToFile(const std::string& FileName);
    // Draws the graphic stretched onto Rect of ACanvas.
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    // A new, empty graphic of the same class (used where the framework copies a graphic).
    virtual TGraphic* NewInstance() const { return nullptr; }
    // True when Graphic is of the same class and holds the same picture (compared by its stream).
    virtual bool Equals(TGraphic* Graphic);
    // The graphic as a form stores it (its "Data" property); by default the stream form.
    virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
    virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }
    // The graphic as a clipboard item: a format, a global memory block that the caller hands to
    // SetClipboardData, and a palette. A graphic without a clipboard form raises EInvalidGraphic.
    virtual void LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette);
    virtual void SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette);
    bool GetPaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool Value) { FPaletteModified = Value; }
    // Reports a long operation's progress to OnProgress, when one is assigned.
    virtual void Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                          const TRect& R, const std::string& Msg);

    TGraphicsNotify OnChange;
    TProgressEvent OnProgress;

  protected:
    virtual void Changed(TObject* Sender);
    // "Data": ReadData and WriteData, written when the graphic differs from the filer's ancestor, or,
    // without one, when it is not empty.
    void DefineProperties(TFiler* Filer) override;
    bool FTransparent = false;
    bool FModified = false;
    bool FPaletteModified = false;
};

class TBitmapCanvas;

// A device-independent bitmap in our memory: one contiguous bottom-up block with rows padded to 4
// bytes, ScanLine(0) being the top row.
class TBitmap : public TGraphic {
  public:
    TBitmap();
    TBitmap(int32_t AWidth, int32_t AHeight);
    ~TBitmap() override;
    void Assign(const TPersistent* Source) override;

    TCanvas* GetCanvas();
    TCanvas* Canvas() { return GetCanvas(); }
    HBITMAP GetHandle();
    // Takes ownership of Value (a bitmap made by the drawing layer).
    void SetHandle(HBITMAP Value);
    HBITMAP ReleaseHandle(); // the caller owns the returned bitmap; this one becomes empty
    bool HandleAllocated() const { return FHandle != nullptr; }
    TBitmapHandleType GetHandleType() const { return FHandleType; }
    void SetHandleType(TBitmapHandleType Value);
    TPixelFormat GetPixelFormat() const;
    // Converts the pixels to Value, keeping the picture (indexed formats take their nearest colours).
    void SetPixelFormat(TPixelFormat Value);
    bool GetMonochrome() const;
    void SetMonochrome(bool Value);
    void* GetScanLine(int32_t Row);
    void* ScanLine(int32_t Row) { return GetScanLine(Row); }
    int32_t GetWidth() const override { return FWidth; }
    int32_t GetHeight() const override { return FHeight; }
    // A new size keeps the old pixels at the top left and fills new area with the canvas brush colour.
    void SetWidth(int32_t Value) override { SetSize(Value, FHeight); }
    void SetHeight(int32_t Value) override { SetSize(FWidth, Value); }
    void SetSize(int32_t AWidth, int32_t AHeight);
    bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
    TColor GetTransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);
    HPALETTE GetPalette() const override;
    // Copies the palette's colours into the colour table of an indexed bitmap.
    void SetPalette(HPALETTE Value) override;
    // Reads and writes BMP file images (file header, info header, colour table, rows).
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // A bitmap travels as CF_DIB, a packed DIB (info header, colour table, rows) that carries its own
    // colours: no palette is given, and a given one is not used.
    void LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    TGraphic* NewInstance() const override { return new TBitmap; }

  private:
    friend class TBitmapCanvas;
    void Replace(HBITMAP NewHandle, int32_t W, int32_t H);
    HDC CanvasDC();
    HBITMAP FHandle = nullptr;
    int32_t FWidth = 0, FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TBitmapHandleType FHandleType = bmDDB;
    bool FMonochrome = false;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    mutable HPALETTE FPalette = nullptr;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

// Our resources: icon file images that units register under a name, found again by LoadIconA. The
// instance names a module and is not used: every unit registers into one table.
using HINSTANCE = void*;
using HICONRES = const std::vector<uint8_t>*;
void RegisterIconResource(const std::string& Name, std::vector<uint8_t> FileImage);
// The registered file image of Name; null when there is none.
HICONRES LoadIconA(HINSTANCE Instance, const std::string& Name);

// Icons and metafiles are kept as their file image; an icon decoder hands over the decoded picture with
// SetImage, which Draw then shows stretched.
class TStoredGraphic : public TGraphic {
  public:
    TStoredGraphic();
    ~TStoredGraphic() override;
    bool GetEmpty() const override { return FData.empty() && !FImage; }
    int32_t GetWidth() const override { return FWidth; }
    int32_t GetHeight() const override { return FHeight; }
    void SetWidth(int32_t Value) override { FWidth = Value; }
    void SetHeight(int32_t Value) override { FHeight = Value; }
    void SaveToStream(TStream* Stream) override; // the file image as loaded
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    const std::vector<uint8_t>& GetData() const { return FData; }
    TBitmap* GetImage() const { return FImage.get(); }
    void SetImage(TBitmap* Value); // keeps a copy; the graphic takes its size

  protected:
    void AssignStored(const TStoredGraphic& Source);
    // Keeps the file image of a picture of W x H pixels (any rendering is dropped).
    void Store(std::vector<uint8_t> Data, int32_t W, int32_t H);
    // The rest of Stream, refusing more than a graphic may hold.
    static std::vector<uint8_t> ReadRest(TStream* Stream);

  private:
    std::vector<uint8_t> FData;
    std::unique_ptr<TBitmap> FImage;
    int32_t FWidth = 0, FHeight = 0;
};

// An icon or cursor file image. Its first directory entry is decoded at load (DIB entries of 1, 4, 8, 24
// and 32 bits with their AND mask, PNG entries) and gives the size; Draw draws it as the platform's icons
// are drawn (DrawIconPixels).
class TIcon : public TStoredGraphic {
  public:
    TIcon();
    void Assign(const TPersistent* Source) override;
    // Keeps the file image and decodes its first entry; raises EInvalidGraphic ("Icon image is not
    // valid") for data that is not an icon directory or whose first entry does not fit the data.
    void LoadFromStream(TStream* Stream) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    TGraphic* NewInstance() const override { return new TIcon; }
    // Loads the icon file image a handle of LoadIconA stands for; null empties the icon.
    void SetHandle(HICONRES Value);
    const ICONPIXELS& GetPixels() const { return FPixels; }

  private:
    ICONPIXELS FPixels;
};

// A WMF (with its placeable header) or EMF file image, drawn by the drawing layer's metafile player.
class TMetafile : public TStoredGraphic {
  public:
    void Assign(const TPersistent* Source) override;
    bool GetEnhanced() const { return FEnhanced; }
    void SetEnhanced(bool Value) { FEnhanced = Value; }
    int32_t GetMMWidth() const { return FMMWidth; } // the frame, hundredths of a millimetre
    int32_t GetMMHeight() const { return FMMHeight; }
    // Keeps the file image; the size in screen pixels is the placeable box (or the enhanced frame) at
    // the screen's resolution. Raises EInvalidGraphic for anything else.
    void LoadFromStream(TStream* Stream) override;
    // Plays the records with the frame mapped onto Rect.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    TGraphic* NewInstance() const override { return new TMetafile; }

  private:
    bool FEnhanced = true;
    int32_t FMMWidth = 0, FMMHeight = 0;
};

using TGraphicFactory = std::function<TGraphic*()>;

// A graphic class, as the framework names one: the type of its graphics and the factory that makes them.
// Two classes are the same when their types are (a descendant is another class).
struct TGraphicClass {
    const std::type_info* Type = nullptr;
    TGraphicFactory Factory;
    template <typename T> static TGraphicClass Of() {
        return {&typeid(T), [] { return new T; }};
    }
    // The class of what Factory makes (none for an empty factory).
    static TGraphicClass Made(TGraphicFactory Factory);
    explicit operator bool() const { return Type != nullptr; }
    bool operator==(const TGraphicClass& Other) const {
        return Type && Other.Type ? *Type == *Other.Type : Type == Other.Type;
    }
    // A new, empty graphic of the class; null for none.
    TGraphic* Create() const { return Factory ? Factory() : nullptr; }
};

// Holds one graphic of any registered class.
class TPicture : public TPersistent {
  public:
    TPicture() = default;
    ~TPicture() override;
    void Assign(const TPersistent* Source) override;

    TGraphic* GetGraphic() const { return FGraphic.get(); }
    // Keeps a copy of Value (null empties the picture).
    void SetGraphic(TGraphic* Value);
    // The picture as a bitmap: another kind of graphic is replaced by an empty bitmap.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* GetIcon();
    void SetIcon(TIcon* Value) { SetGraphic(Value); }
    TMetafile* GetMetafile();
    void SetMetafile(TMetafile* Value) { SetGraphic(Value); }
    int32_t GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    int32_t GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

    // Chooses the graphic class by the file's extension; raises EInvalidGraphic for an unknown one.
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

    // Registers (or replaces) the class made for files with extension Extension (without the dot,
    // any case).
    static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                   TGraphicFactory Factory);
    static void UnregisterFileFormat(const std::string& Extension);
    // The class registered for Extension (without the dot, any case); none when there is none.
    static TGraphicClass FileFormatClass(const std::string& Extension);
    struct TFileFormat {
        std::string Extension; // lower case
        std::string Description;
        TGraphicFactory Factory;
    };
    static std::vector<TFileFormat> FileFormats();
    // "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|..." for file dialogs.
    static std::string GraphicFilter();
    // The graphic class that pictures copied in clipboard format Format (a registered format) carry.
    static void RegisterClipboardFormat(uint32_t Format, TGraphicFactory Factory);
    static bool SupportsClipboardFormat(uint32_t Format);
    // A new, empty graphic of the class registered for Format; null for an unknown format.
    static TGraphic* GraphicForClipboardFormat(uint32_t Format);

    TGraphicsNotify OnChange;

  private:
    void Changed(TObject* Sender);
    void Take(TGraphic* NewGraphic);
    std::unique_ptr<TGraphic> FGraphic;
};
