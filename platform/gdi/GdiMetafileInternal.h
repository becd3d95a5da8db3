// What the two metafile players share: bounded little-endian reads of a record, the player's own
// mapping from a file's logical coordinates to the destination (world transform, map mode, window and
// viewport, the frame onto the destination rectangle), its object table and saved states, the EMF path
// and the drawing calls, which hand our device context destination coordinates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiInternal.h"

namespace platform::detail::metafile {

// A record's bytes: every read checks the offset and answers 0 past the end, so a handler that has
// checked its fixed part with Has() may read it freely.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    size_t Size() const { return n_; }
    bool Has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
    const uint8_t* At(size_t at) const { return p_ + at; }
    uint8_t U8(size_t at) const { return Has(at, 1) ? p_[at] : 0; }
    uint16_t U16(size_t at) const { return Has(at, 2) ? uint16_t(p_[at] | (p_[at + 1] << 8)) : 0; }
    int16_t S16(size_t at) const { return int16_t(U16(at)); }
    uint32_t U32(size_t at) const {
        return Has(at, 4) ? uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16) : 0;
    }
    int32_t S32(size_t at) const { return int32_t(U32(at)); }
    float F32(size_t at) const;

  private:
    const uint8_t* p_;
    size_t n_;
};

struct PointD {
    double x = 0, y = 0;
};

// x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    PointD Apply(PointD p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
    PointD ApplyLinear(PointD p) const { return {p.x * m11 + p.y * m21, p.x * m12 + p.y * m22}; }
    Matrix Then(const Matrix& b) const; // this first, then b
    bool Turns() const;                 // a rotation or shear: rectangles stop being rectangles
    bool Invertible() const;
};

enum : int32_t {
    MM_TEXT = 1,
    MM_LOMETRIC,
    MM_HIMETRIC,
    MM_LOENGLISH,
    MM_HIENGLISH,
    MM_TWIPS,
    MM_ISOTROPIC,
    MM_ANISOTROPIC
};

// One entry of the object table. Pens and fonts keep their logical sizes and are made for the device
// when something is drawn; brushes and palettes are made when they are created.
struct Object {
    enum Kind { kPen, kBrush, kFont, kPalette, kRegion } kind = kPen;
    uint32_t penStyle = PS_SOLID; // style, caps and joins
    double penWidth = 0;          // logical units; 0 is one pixel whatever the mapping
    bool cosmetic = false;        // one pixel whatever its width
    COLORREF color = 0;
    HGDIOBJ handle = nullptr; // brush or palette
    bool owned = true;        // false for stock handles
    LOGFONT font{};
    std::vector<TRect> rects; // a region, in logical units
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();
};
using ObjectPtr = std::shared_ptr<Object>;

// The part of a device context's state that lives in the player; SaveDC keeps a copy.
struct State {
    int32_t mapMode = MM_TEXT;
    PointD winOrg, winExt{1, 1}, vpOrg, vpExt{1, 1};
    Matrix world;
    PointD pos; // current position, logical
    bool clockwise = false;
    ObjectPtr pen, brush, font;
};

// A packed DIB found inside a record: its header (and colour table) copied to aligned memory, and its
// rows, checked to lie inside the record.
struct Dib {
    std::vector<uint32_t> header;
    size_t headerBytes = 0; // header and colour table (or masks) in `header`
    const uint8_t* bits = nullptr;
    size_t rowsBytes = 0; // all rows at `bits`
    int32_t width = 0, height = 0;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
    // The first row, as the DIB calls count them (from the first stored row), of `rows` source rows
    // from row `top` counted from the top as a bitmap selected into a context counts them.
    int64_t StoredRow(int64_t top, int64_t rows) const {
        return Info()->bmiHeader.biHeight > 0 ? height - top - rows : top;
    }
    // Header, table and rows in one aligned block, as a packed DIB.
    std::vector<uint32_t> Packed() const;
};
// Header and colour table in bmi[0, bmiSize), rows at bits[0, bitsSize); when bits is null the rows
// follow the colour table inside bmi (the WMF layout). False when anything does not fit or is not drawn.
bool ReadDib(const uint8_t* bmi, size_t bmiSize, const uint8_t* bits, size_t bitsSize, uint32_t usage,
             Dib& dib);

// The eight bytes of a font's flags from `at` (italic to pitch and family) and its face name.
void ReadFontFlags(const Bytes& b, size_t at, const std::string& face, LOGFONT& lf);

// Windows-1252 text as UTF-8, every byte one character (so spacing arrays keep their indexes).
std::string Cp1252ToUtf8(const uint8_t* text, size_t count);
std::string Utf16ToUtf8(const uint8_t* text, size_t units);

class Player {
  public:
    // device: the file's device space (placeable units or reference pixels) with devicePerMm of its
    // units in a millimetre; frame: the part of it that maps onto dest (logical coordinates of dc).
    Player(HDC dc, const TRect& dest, const double frame[4], PointD devicePerMm);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    HDC dc() const { return dc_; }
    State& state() { return st_; }

    // --- objects: slots of the file's table; out-of-range indexes are ignored --------------------------
    void ResizeTable(size_t n) { objects_.resize(n); }
    size_t TableSize() const { return objects_.size(); }
    // The lowest free slot (WMF), or -1 when the table is full.
    int32_t FreeSlot() const;
    void Put(int64_t index, ObjectPtr obj);
    ObjectPtr Get(int64_t index) const;
    void Delete(int64_t index);
    void Select(const ObjectPtr& obj);
    static ObjectPtr Stock(int32_t index);
    static ObjectPtr MakePen(uint32_t style, double width, COLORREF color, bool cosmetic = false);
    static ObjectPtr MakeBrush(HBRUSH brush);
    static ObjectPtr MakeFont(const LOGFONT& lf);

    // --- states -----------------------------------------------------------------------------------------
    void Save();
    void Restore(int32_t level); // negative: relative to the latest save

    // --- mapping ---------------------------------------------------------------------------------------
    void MappingChanged() { dirty_ = true; }
    const Matrix& Total();
    PointD Map(PointD logical) { return Total().Apply(logical); }
    TPoint MapPt(PointD logical) { return ToInt(Map(logical)); }
    static TPoint ToInt(PointD p);
    // The destination box of a logical rectangle (the box around its corners when the mapping turns).
    TRect MapRect(double l, double t, double r, double b);
    double ScaleX();
    double ScaleY();
    bool SetMapMode(int32_t mode);

    // --- drawing (logical coordinates) ------------------------------------------------------------------
    void MoveTo(PointD p);
    void LineTo(PointD p);
    void Polyline(const std::vector<PointD>& pts, bool fromCurrent = false);
    void PolyBezier(const std::vector<PointD>& pts, bool fromCurrent);
    void Polygons(const std::vector<std::vector<PointD>>& rings);
    void Rectangle(double l, double t, double r, double b);
    void Ellipse(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    enum ArcKind { kArc, kChord, kPie, kArcTo };
    void Arc(ArcKind kind, double l, double t, double r, double b, PointD start, PointD end);
    void AngleArc(PointD centre, double radius, double startDeg, double sweepDeg);
    void SetPixel(PointD p, COLORREF c);
    void PatBlt(double x, double y, double w, double h, uint32_t rop);
    void FillRegion(const std::vector<TRect>& logicalRects, const ObjectPtr& brush);
    void FrameRegion(const std::vector<TRect>& logicalRects, const ObjectPtr& brush, double w, double h);
    void InvertRegion(const std::vector<TRect>& logicalRects);
    void PaintRegion(const std::vector<TRect>& logicalRects);
    // Text in UTF-8 with one spacing value (logical units) per UTF-16 unit, or none.
    void Text(PointD ref, const std::string& utf8, uint32_t options, const double* rect,
              const std::vector<double>& dx);
    // A DIB onto the logical rectangle (x, y, w, h) from its source rectangle (DIB coordinates). The
    // source is taken in 64 bits so that the records' sums on it cannot overflow; one that leaves the
    // 32-bit range is skipped.
    void StretchDib(const Dib& dib, double x, double y, double w, double h, int64_t xs, int64_t ys,
                    int64_t ws, int64_t hs, uint32_t usage, uint32_t rop);
    void AlphaDib(const Dib& dib, double x, double y, double w, double h, int32_t xs, int32_t ys, int32_t ws,
                  int32_t hs, BLENDFUNCTION blend);
    void SetBrushOrg(PointD logical);

    // --- clipping ---------------------------------------------------------------------------------------
    // RGN_AND keeps the rectangle's inside, RGN_DIFF its outside.
    void ClipRect(double l, double t, double r, double b, int32_t mode);
    void OffsetClip(PointD logicalOffset);
    // rects in logical units (WMF regions) or in the file's device units (EMF); none with RGN_COPY:
    // the clip of the playback's start.
    void SelectClip(const std::vector<TRect>* rects, bool deviceUnits, int32_t mode);

    // --- paths (EMF) ------------------------------------------------------------------------------------
    void BeginPath();
    void EndPath() { path_.open = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath(bool stroke, bool fill);
    void SelectClipPath(int32_t mode);

  private:
    struct Path {
        bool open = false;
        std::vector<std::vector<PointD>> figures; // destination coordinates
        std::vector<bool> closed;
        size_t points = 0;
        bool overflow = false;
    };
    void AddToPath(const std::vector<PointD>& dest, bool closed, bool continueFigure);
    void RealizePen();
    void RealizeBrush();
    double PenPixels();
    void DrawDestPolyline(const std::vector<PointD>& dest, bool closed);
    void DrawDestPolygons(const std::vector<std::vector<PointD>>& rings);
    std::vector<PointD> MapAll(const std::vector<PointD>& logical);
    std::vector<PointD> EllipsePoints(double l, double t, double r, double b);
    std::vector<PointD> ArcPoints(double l, double t, double r, double b, PointD start, PointD end);
    std::vector<PointD> CounterClockwiseArc(double l, double t, double r, double b, PointD start, PointD end);
    bool Far(const TRect& box) const;
    // The part of a closed destination ring inside the guard area (the ring itself when it is inside).
    std::vector<PointD> CutToGuard(const std::vector<PointD>& ring) const;
    int64_t LongerSide() const {
        return std::max(int64_t(dest_.Right) - dest_.Left, int64_t(dest_.Bottom) - dest_.Top);
    }
    HRGN DeviceRegion(const std::vector<TRect>& rects, bool deviceUnits);
    void KeepInsideBase();

    HDC dc_;
    TRect dest_;
    double frame_[4];
    PointD destPerFrame_;
    PointD devPerMm_;
    int32_t savedLevel_ = 0;
    HRGN base_ = nullptr; // the clip at the start, device coordinates of dc
    TRect guard_{};       // destination area beyond which geometry is cut
    State st_;
    std::vector<State> saved_;
    int32_t ignoredSaves_ = 0;
    std::vector<ObjectPtr> objects_;
    Matrix total_;
    bool dirty_ = true;
    Path path_;
    // What is selected into dc for the current pen and brush.
    const Object* realizedPen_ = nullptr;
    int32_t realizedWidth_ = -1;
    HPEN penHandle_ = nullptr;
    const Object* realizedBrush_ = nullptr;
};

// Nesting of SaveDC and points of a path beyond these are ignored.
constexpr int32_t kMaxSaveDepth = 256;
constexpr size_t kMaxPathPoints = 1 << 20;

// The two formats' headers and players: false when the file image is not one of theirs.
bool ReadWmfFrame(const uint8_t* data, size_t size, METAFILEFRAME* frame);
bool ReadEmfFrame(const uint8_t* data, size_t size, METAFILEFRAME* frame);
bool PlayWmf(HDC dc, const uint8_t* data, size_t size, const TRect& dest);
bool PlayEmf(HDC dc, const uint8_t* data, size_t size, const TRect& dest);

} // namespace platform::detail::metafile
