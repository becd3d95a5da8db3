// Small drawing services shared by the views and the thumbnail view: the DrawDib wrappers over the
// drawing layer and the chooser between them and the stretch of device-independent bits, drop
// shadows beside a picture, a two-colour 3D frame, the floating hint, the scroll-bar and mouse-wheel
// settings of the views, the MMX test and the floating hint window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagecore/iedefs.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Controls.h"

class TCanvas;
class TBitmap;
class TBrush;
class TFont;

enum TIEShadowType : uint8_t { iestNone, iestSolid, iestSmooth1, iestSmooth2 };
enum TIEWheelAction : uint8_t { iemwNone, iemwVScroll, iemwZoom };
enum TIEWheelStepUnit : uint8_t { iemwAbsolute, iemwPercentage };
enum TIEWheelZoomAnchor : uint8_t { iemwCenter, iemwMouse };

class TIEScrollBarParams : public TObject {
  public:
    int32_t LineAmount = -1; // -1: one zoomed pixel
    int32_t PageAmount = -1; // -1: the client width or height
    bool ThumbTracking = true;
};

class TIEMouseWheelParams : public TObject {
  public:
    bool Inverted = false;
    TIEWheelAction WheelAction = iemwZoom;
    TIEWheelStepUnit StepUnit = iemwPercentage;
    int32_t StepValue = 8;
    TIEWheelZoomAnchor ZoomAnchor = iemwCenter;
};

// A DrawDib drawing context; the drawing itself is the drawing layer's stretch of DIB bits.
using HDRAWDIB = struct IEDrawDibContext*;

HDRAWDIB IEDrawDibOpen();
bool IEDrawDibClose(HDRAWDIB hdd);
uint32_t IEDrawDibRealize(HDRAWDIB hdd, HDC hdc, bool fBackground);
// The source rectangle is counted from the picture's top row, as DrawDib counts it.
bool IEDrawDibDraw(HDRAWDIB hdd, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                   BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                   int32_t dySrc, uint32_t wFlags);
// Draws with DrawDib when a handle is given, or opened here for a 24-bit header; otherwise with the
// stretch of device-independent bits.
bool DrawDibDrawEmu(HDRAWDIB hdd, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                    BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                    int32_t dySrc, uint32_t wFlags);
// Always the stretch of device-independent bits (plain source copy).
bool DrawDibDraw2(HDRAWDIB hdd, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                  BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                  int32_t dySrc, uint32_t wFlags);
// How many DrawDib contexts are open (tests).
int32_t IEDrawDibOpenCount();

// Shadows drawn into the rectangle (x1, y1)-(x2, y2) beside and below a picture.
void IERightShadow(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIEShadowType ShadowType);
void IEBottomShadow(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    TIEShadowType ShadowType);
// Left and top edges in TopLeftColor, bottom and right edges in BottomRightColor.
void IEDraw3DRect(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t TopLeftColor,
                  int32_t BottomRightColor);
// Draws a framed hint box at (x, y), moved inside the limits (written back); Background receives
// what the box covers so that the caller can restore it.
void IEDrawHint(TCanvas* Canvas, int32_t& x, int32_t& y, const std::string& Text, TFont* Font, TBrush* Brush,
                TBitmap* Background, int32_t LimitX, int32_t LimitY, int32_t TopLeftColor,
                int32_t BottomRightColor);

bool IEMMXSupported();

// A floating hint: pale yellow, framed by a raised edge, one line of text, hidden until shown. It
// never takes the mouse: what the mouse does over it reaches its parent, at the same place.
// Without a non-client area here, the frame is the outer ring of its own pixels and the text sits
// one pixel inside it.
class TIEHint : public TCustomControl {
  public:
    explicit TIEHint(TComponent* AOwner);
    ~TIEHint() override;

    const std::string& GetHintText() const { return HintText; }
    TFont* GetHintFont() const { return HintFont.get(); }
    // Takes the font's attributes; nil changes nothing.
    void SetFont(TFont* Font);
    // Sizes the hint to the text plus 4 pixels each way.
    void SetText(const std::string& Text) override;

    void WndProc(TMessage& Message) override;

  protected:
    void Paint() override;

  private:
    std::string HintText;
    std::unique_ptr<TFont> HintFont;
};
