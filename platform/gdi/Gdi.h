// The software drawing layer: device contexts over device-independent bitmaps held in our own memory,
// with the calls and constants of the classic graphics interface the rest of the system is written
// against. Regions, pens, brushes, fonts and bitmaps are plain heap objects without a global table, so
// a worker thread may create, use and delete them; one object is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/rtl/Windows.h"

using COLORREF = uint32_t; // 0x00BBGGRR

using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;

namespace platform::detail {
// The handles point to these; their contents are private to the drawing layer.
struct GdiObject {
    virtual ~GdiObject() = default;
    uint32_t objectType = 0;          // OBJ_BITMAP, OBJ_PEN, ...
    std::atomic<int32_t> refs{1};     // the creator's reference plus one per context it is selected into
    std::atomic<bool> deleted{false}; // DeleteObject has dropped the creator's reference
    bool stock = false;               // stock objects live as long as the process
};
struct GdiBitmap : GdiObject {};
struct GdiPen : GdiObject {};
struct GdiBrush : GdiObject {};
struct GdiFont : GdiObject {};
struct GdiRegion : GdiObject {};
struct GdiPalette : GdiObject {};
struct GdiDC;
} // namespace platform::detail

using HGDIOBJ = platform::detail::GdiObject*;
using HBITMAP = platform::detail::GdiBitmap*;
using HPEN = platform::detail::GdiPen*;
using HBRUSH = platform::detail::GdiBrush*;
using HFONT = platform::detail::GdiFont*;
using HRGN = platform::detail::GdiRegion*;
using HPALETTE = platform::detail::GdiPalette*;
using HDC = platform::detail::GdiDC*;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

#pragma pack(push, 1)
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
struct RGBTRIPLE {
    uint8_t rgbtBlue;
    uint8_t rgbtGreen;
    uint8_t rgbtRed;
};
struct BITMAPFILEHEADER {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
struct BITMAPCOREHEADER {
    uint32_t bcSize;
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // positive: rows bottom-up; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // the colour table (or the three BI_BITFIELDS masks) follows the header
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBTRIPLE) == 3);

// A BITMAPINFO with room for a full colour table, for callers that build one on the stack.
struct BITMAPINFO256 {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;

struct BITMAP {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
};
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    uint32_t dsBitfields[3];
    HANDLE dshSection;
    uint32_t dsOffset;
};

struct LOGPEN {
    uint32_t lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    uint32_t lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};
constexpr int32_t LF_FACESIZE = 32;
struct LOGFONT {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement; // tenths of a degree, counter-clockwise
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
struct TEXTMETRIC {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};
struct PALETTEENTRY {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};
struct LOGPALETTE {
    uint16_t palVersion; // 0x300
    uint16_t palNumEntries;
    PALETTEENTRY palPalEntry[1]; // palNumEntries entries follow
};

// Ternary raster operations: bits 16-23 hold the truth table over pattern (0xF0), source (0xCC) and
// destination (0xAA); any code (ROP3 << 16) is accepted.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t SRCERASE = 0x00440328;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t NOTSRCERASE = 0x001100A6;
constexpr uint32_t MERGECOPY = 0x00C000CA;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATPAINT = 0x00FB0A09;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;
constexpr uint32_t MAKEROP3(uint8_t code) { return uint32_t(code) << 16; }

// Binary raster operations of pens and brushes (SetROP2).
enum : int32_t {
    R2_BLACK = 1,
    R2_NOTMERGEPEN,
    R2_MASKNOTPEN,
    R2_NOTCOPYPEN,
    R2_MASKPENNOT,
    R2_NOT,
    R2_XORPEN,
    R2_NOTMASKPEN,
    R2_MASKPEN,
    R2_NOTXORPEN,
    R2_NOP,
    R2_MERGENOTPEN,
    R2_COPYPEN,
    R2_MERGEPENNOT,
    R2_MERGEPEN,
    R2_WHITE
};

// Stretch modes: all of them stretch by the one nearest-pixel rule.
enum : int32_t { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
constexpr int32_t STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int32_t STRETCH_ORSCANS = WHITEONBLACK;
constexpr int32_t STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int32_t STRETCH_HALFTONE = HALFTONE;

enum : int32_t { ALTERNATE = 1, WINDING = 2 };  // polygon fill modes
enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 }; // background modes
enum : int32_t { RGN_AND = 1, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY };
enum : int32_t { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

enum : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0,
    PS_GEOMETRIC = 0x10000
};
enum : uint32_t {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6
};
enum : int32_t { HS_HORIZONTAL = 0, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS };

enum : int32_t {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17
};

enum : int32_t { FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t { DEFAULT_CHARSET = 1, ANSI_CHARSET = 0, NONANTIALIASED_QUALITY = 3 };

// GetObject kinds (GetObjectType).
enum : uint32_t {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10
};

enum : int32_t {
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    TECHNOLOGY = 2,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    NUMRESERVED = 106,
    COLORRES = 108,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113
};
constexpr int32_t DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int32_t RC_BITBLT = 1, RC_PALETTE = 0x100, RC_DI_BITMAP = 0x80, RC_STRETCHBLT = 0x800,
                  RC_STRETCHDIB = 0x2000;

// DrawText format flags.
enum : uint32_t {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000
};
// ExtTextOut options.
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
// Text alignment (SetTextAlign): where the reference point of TextOut and ExtTextOut lies on the text.
enum : uint32_t {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};

// AlphaBlend's blend description: only AC_SRC_OVER with a constant alpha is drawn.
struct BLENDFUNCTION {
    uint8_t BlendOp;
    uint8_t BlendFlags;
    uint8_t SourceConstantAlpha;
    uint8_t AlphaFormat;
};
constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;

// DrawEdge.
enum : uint32_t {
    BDR_RAISEDOUTER = 1,
    BDR_SUNKENOUTER = 2,
    BDR_RAISEDINNER = 4,
    BDR_SUNKENINNER = 8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER
};
enum : uint32_t {
    BF_LEFT = 1,
    BF_TOP = 2,
    BF_RIGHT = 4,
    BF_BOTTOM = 8,
    BF_RECT = 15,
    BF_MIDDLE = 0x800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000
};

// System colour indices (GetSysColor).
enum : int32_t {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND,
    COLOR_ACTIVECAPTION,
    COLOR_INACTIVECAPTION,
    COLOR_MENU,
    COLOR_WINDOW,
    COLOR_WINDOWFRAME,
    COLOR_MENUTEXT,
    COLOR_WINDOWTEXT,
    COLOR_CAPTIONTEXT,
    COLOR_ACTIVEBORDER,
    COLOR_INACTIVEBORDER,
    COLOR_APPWORKSPACE,
    COLOR_HIGHLIGHT,
    COLOR_HIGHLIGHTTEXT,
    COLOR_BTNFACE,
    COLOR_BTNSHADOW,
    COLOR_GRAYTEXT,
    COLOR_BTNTEXT,
    COLOR_INACTIVECAPTIONTEXT,
    COLOR_BTNHIGHLIGHT,
    COLOR_3DDKSHADOW,
    COLOR_3DLIGHT,
    COLOR_INFOTEXT,
    COLOR_INFOBK,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION,
    COLOR_GRADIENTINACTIVECAPTION,
    COLOR_MENUHILIGHT,
    COLOR_MENUBAR,
    COLOR_DESKTOP = COLOR_BACKGROUND,
    COLOR_3DFACE = COLOR_BTNFACE,
    COLOR_3DSHADOW = COLOR_BTNSHADOW,
    COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT,
    COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT,
    COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT
};
constexpr int32_t SYS_COLOR_COUNT = 31;

// Device contexts.
HDC CreateCompatibleDC(HDC dc); // dc may be null: a memory context of the screen's kind
bool DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj); // for a region: selects a copy as clip, returns a region kind
HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind);
bool DeleteObject(HGDIOBJ obj); // an object still selected somewhere is freed when it is deselected
HGDIOBJ GetStockObject(int32_t index);
uint32_t GetObjectType(HGDIOBJ obj);
// Fills BITMAP/DIBSECTION, LOGPEN, LOGBRUSH or LOGFONT; returns the bytes written (0 on failure).
int32_t GetObject(HGDIOBJ obj, int32_t size, void* out);
int32_t SaveDC(HDC dc);
bool RestoreDC(HDC dc, int32_t saved); // negative: relative to the latest save
bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* old);
bool GetViewportOrgEx(HDC dc, POINT* org);
bool OffsetViewportOrgEx(HDC dc, int32_t dx, int32_t dy, POINT* old);
bool SetBrushOrgEx(HDC dc, int32_t x, int32_t y, POINT* old);
int32_t GetDeviceCaps(HDC dc, int32_t index);

COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int32_t SetBkMode(HDC dc, int32_t mode);
int32_t GetBkMode(HDC dc);
int32_t SetROP2(HDC dc, int32_t rop2);
int32_t GetROP2(HDC dc);
int32_t SetStretchBltMode(HDC dc, int32_t mode);
int32_t GetStretchBltMode(HDC dc);
int32_t SetPolyFillMode(HDC dc, int32_t mode);
int32_t GetPolyFillMode(HDC dc);

// Bitmaps. A DIB section's bits are one contiguous block, rows padded to 4 bytes, bottom-up unless the
// header's height is negative. "Compatible" bitmaps are 32-bit BGRX DIBs (the screen's depth), or
// 1-bit ones when the context holds a monochrome bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits, HANDLE section,
                         uint32_t offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits);
uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors);
uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors);

bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
            uint32_t rop);
bool StretchBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                int32_t cxs, int32_t cys, uint32_t rop);
bool PatBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t rop);
// Copies the pixels of colour `transparent` nowhere and every other pixel as a source copy.
bool TransparentBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                    int32_t cxs, int32_t cys, COLORREF transparent);
// Each destination pixel becomes (source x a + destination x (255 - a)) / 255 in every channel, rounded,
// with a the blend's constant alpha; the source is stretched by the nearest-pixel rule. Refuses (false)
// per-pixel alpha, mirrored extents and a source rectangle that leaves the source bitmap.
bool AlphaBlend(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                int32_t cxs, int32_t cys, BLENDFUNCTION blend);
// An icon's pixels as the platform draws them: Argb is 0xAARRGGBB, top row first. Without alpha, each
// pixel is drawn by its mask then its colour: the destination is ANDed with the mask bit spread over the
// pixel (1 keeps it, 0 clears it), then XORed with the colour, so masked pixels keep what lies beneath
// (and a masked non-black colour inverts it). With alpha, each pixel blends its colour over the
// destination by its alpha, (colour x a + destination x (255 - a)) / 255 rounded, and AndMask is unused.
struct ICONPIXELS {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> andMask; // one byte per pixel, 0 or 1
    bool alpha = false;
};
// Draws the icon stretched onto (x, y, cx, cy) by the nearest-pixel rule, through the clip region.
// False for a missing context or an icon whose pixel arrays do not match its size.
bool DrawIconPixels(HDC dc, int32_t x, int32_t y, int32_t cx, int32_t cy, const ICONPIXELS& icon);
// Source rectangles of the two DIB calls are in DIB coordinates: (xs, ys) counts from the bottom row
// for bottom-up bits, as the classic calls do. Return the number of scan lines drawn (0 on failure).
int32_t StretchDIBits(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xs, int32_t ys,
                      int32_t cxs, int32_t cys, const void* bits, const BITMAPINFO* info, uint32_t usage,
                      uint32_t rop);
int32_t SetDIBitsToDevice(HDC dst, int32_t x, int32_t y, uint32_t cx, uint32_t cy, int32_t xs, int32_t ys,
                          uint32_t startScan, uint32_t lines, const void* bits, const BITMAPINFO* info,
                          uint32_t usage);
// Copies rows [start, start + lines) (counted from the bottom) of bitmap into bits in info's format;
// with bits null, fills info's header (and colour table) from the bitmap.
int32_t GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
                  uint32_t usage);

// Regions: y-banded rectangle lists. A rectangle whose right is left of its left, or bottom above its
// top, is empty (it is never normalised).
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateEllipticRgnIndirect(const RECT* r);
HRGN CreatePolygonRgn(const POINT* points, int32_t count, int32_t fillMode);
// counts[i] points of polygon i follow each other in points; the fill mode rules over all of them.
HRGN CreatePolyPolygonRgn(const POINT* points, const int32_t* counts, int32_t polygons, int32_t fillMode);
// The union of many rectangles in one pass, equal to joining them one by one.
HRGN CreateRgnFromRects(const RECT* rects, int32_t count);
HRGN CreateRgnFromRects(const std::vector<RECT>& rects);
int32_t CombineRgn(HRGN dst, HRGN a, HRGN b, int32_t mode); // dst may be a or b
bool SetRectRgn(HRGN rgn, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t OffsetRgn(HRGN rgn, int32_t dx, int32_t dy);
bool PtInRegion(HRGN rgn, int32_t x, int32_t y);
bool RectInRegion(HRGN rgn, const RECT* r);
bool EqualRgn(HRGN a, HRGN b);
int32_t GetRgnBox(HRGN rgn, RECT* box);
// The region's rectangles in band order (top to bottom, left to right).
std::vector<RECT> GetRegionRects(HRGN rgn);
bool FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
bool PaintRgn(HDC dc, HRGN rgn);
bool InvertRgn(HDC dc, HRGN rgn);

// Clipping. Clip regions are in device coordinates; the rectangle calls take logical ones.
int32_t SelectClipRgn(HDC dc, HRGN rgn); // null removes the clip region
int32_t ExtSelectClipRgn(HDC dc, HRGN rgn, int32_t mode);
int32_t ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t OffsetClipRgn(HDC dc, int32_t dx, int32_t dy);
int32_t GetClipBox(HDC dc, RECT* r);
int32_t GetClipRgn(HDC dc, HRGN rgn); // 1 and a copy in rgn when there is a clip region, else 0
bool PtVisible(HDC dc, int32_t x, int32_t y);

// Pens, brushes, fonts, palettes.
HPEN CreatePen(int32_t style, int32_t width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// A geometric pen (PS_GEOMETRIC) wider than one pixel draws lines with the end caps and joins of its
// style; its brush gives only the colour. A cosmetic one is CreatePen's pen.
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t styleCount,
                  const uint32_t* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap); // the brush keeps its own copy of the pattern
// A brush of a packed DIB (header, colour table, rows); a 1-bit pattern keeps its own two colours.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, uint32_t usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HFONT CreateFontIndirect(const LOGFONT* lf);
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool forceBackground);
uint32_t RealizePalette(HDC dc);
uint32_t GetPaletteEntries(HPALETTE pal, uint32_t start, uint32_t count, PALETTEENTRY* entries);
uint32_t SetPaletteEntries(HPALETTE pal, uint32_t start, uint32_t count, const PALETTEENTRY* entries);
uint32_t GetNearestPaletteIndex(HPALETTE pal, COLORREF c);
COLORREF GetNearestColor(HDC dc, COLORREF c);
COLORREF GetSysColor(int32_t index);
HBRUSH GetSysColorBrush(int32_t index);

// Lines and shapes. Lines leave out their last pixel; shapes cover [left, right) x [top, bottom), the
// pen drawn inside that box and the brush filling the rest.
bool MoveToEx(HDC dc, int32_t x, int32_t y, POINT* old);
bool GetCurrentPositionEx(HDC dc, POINT* pos);
bool LineTo(HDC dc, int32_t x, int32_t y);
bool Polyline(HDC dc, const POINT* points, int32_t count);
bool Polygon(HDC dc, const POINT* points, int32_t count);
bool PolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t polygons);
bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
// Arcs run counter-clockwise from the ray towards (x3, y3) to the ray towards (x4, y4).
bool Arc(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3, int32_t x4,
         int32_t y4);
bool Pie(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3, int32_t x4,
         int32_t y4);
bool Chord(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3,
           int32_t x4, int32_t y4);
int32_t FillRect(HDC dc, const RECT* r, HBRUSH brush);
int32_t FrameRect(HDC dc, const RECT* r, HBRUSH brush);
bool InvertRect(HDC dc, const RECT* r);
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF c);
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
bool DrawEdge(HDC dc, RECT* r, uint32_t edge, uint32_t flags);
bool DrawFocusRect(HDC dc, const RECT* r);

// Text, UTF-8. Fonts are drawn without antialiasing; the reference point is the top left of the cell
// unless SetTextAlign moves it; with TA_UPDATECP the text starts at the current position, which moves
// to the text's end (left alignment) or start (right alignment).
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);
bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t count);
bool ExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const RECT* r, const char* text,
                int32_t count, const int32_t* dx);
int32_t DrawText(HDC dc, const char* text, int32_t count, RECT* r, uint32_t format); // count -1: to the NUL
bool GetTextExtentPoint32(HDC dc, const char* text, int32_t count, SIZE* size);
// Text with tabs: no tab stops given, a stop every 8 average character widths; one, a stop every that
// many pixels; several, at those positions (then every multiple of the last). Stops count from
// tabOrigin (TabbedTextOut) or from the text's start. The answer holds the height in the high word and
// the width in the low word.
uint32_t GetTabbedTextExtent(HDC dc, const char* text, int32_t count, int32_t nTabPositions,
                             const int32_t* tabStopPositions);
int32_t TabbedTextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t count, int32_t nTabPositions,
                      const int32_t* tabStopPositions, int32_t tabOrigin);
bool GetTextMetrics(HDC dc, TEXTMETRIC* tm);
int32_t GetTextFace(HDC dc, int32_t count, char* name);

// Metafiles: the file images of placeable WMF files and of EMF files.
struct METAFILEFRAME {
    bool enhanced;
    int32_t width, height; // placeable: the bounding box in logical units; enhanced: rclFrame in 0.01 mm
    int32_t unitsPerInch;  // the box's units per inch; 2540 for an enhanced frame
};
// False for anything that is neither (a WMF without the placeable header, 0 units per inch, a broken
// header).
bool GetMetafileFrame(const void* data, size_t size, METAFILEFRAME* frame);
// Plays the records onto dc with the file's frame mapped onto rect (logical coordinates of dc), clipped
// to rect; the context's objects, modes and clip are as before afterwards. Playback stops at the first
// record that does not fit the file, keeping what was drawn. False when nothing could be played (not a
// metafile, an empty frame or rectangle).
bool PlayMetafile(HDC dc, const void* data, size_t size, const RECT* rect);

namespace platform::detail {
// The screen's description used by compatible bitmaps and device caps (the Qt backend may change it).
void SetScreenCaps(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t dpi);
// The font family a face name is drawn with ("MS Sans Serif" -> "DejaVu Sans").
std::string SubstituteFontFace(const std::string& face);
// The bitmap selected into dc (its default 1x1 monochrome one when nothing else is).
HBITMAP SelectedBitmap(HDC dc);
// CreateCompatibleBitmap for a caller that writes every pixel at once: the memory is not zeroed first
// (memory fresh from the system is zero anyway; reused memory keeps its old bytes until written).
HBITMAP CreateUnclearedCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// A printer's page: the context answers GetDeviceCaps with the printer's resolution and sizes (device
// pixels; the printable area is the whole paper) instead of the screen's.
struct DeviceCaps {
    int32_t dpiX = 0, dpiY = 0;
    int32_t width = 0, height = 0;
};
// Null makes the context the screen's kind again. SaveDC and RestoreDC leave this alone.
void SetDeviceCaps(HDC dc, const DeviceCaps* caps);
} // namespace platform::detail
