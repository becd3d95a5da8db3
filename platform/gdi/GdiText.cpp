// Text drawn into our bitmaps through Qt's font engine: glyphs are rendered without antialiasing into a
// scratch image, and the covered pixels become a region filled with the text colour, so clipping and
// every pixel format work as for any other fill. Face names the forms use map to the DejaVu faces.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/System.h"

namespace platform::detail {

// Maps a face name to a font family by exact match after lowering ASCII case, so a name matches
// whatever its capitals. Any name not in the table, including an empty one, falls back to the sans
// family.
std::string SubstituteFontFace(const std::string& face) {
    static const struct {
        const char* name;
        const char* family;
    } table[] = {
        {"ms sans serif", "DejaVu Sans"},
        {"helv", "DejaVu Sans"},
        {"microsoft sans serif", "DejaVu Sans"},
        {"arial", "DejaVu Sans"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"segoe ui", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
        {"ms shell dlg", "DejaVu Sans"},
        {"ms shell dlg 2", "DejaVu Sans"},
        {"small fonts", "DejaVu Sans"},
        {"times new roman", "DejaVu Serif"},
        {"ms serif", "DejaVu Serif"},
        {"courier new", "DejaVu Sans Mono"},
        {"courier", "DejaVu Sans Mono"},
        {"fixedsys", "DejaVu Sans Mono"},
        {"lucida console", "DejaVu Sans Mono"},
        {"dejavu sans", "DejaVu Sans"},
        {"dejavu serif", "DejaVu Serif"},
        {"dejavu sans mono", "DejaVu Sans Mono"},
    };
    std::string lower = face;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& e : table)
        if (lower == e.name) return e.family;
    return "DejaVu Sans";
}

namespace {

// One process-wide lock, created on first use. Every text entry point that builds a TextCtx holds
// it for the whole call, so these calls use Qt font and painting objects one thread at a time.
std::mutex& TextMutex() {
    static std::mutex m;
    return m;
}

// Qt's font database needs an application object; a headless program that never made one gets an
// offscreen one here.
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // These are static because the application object keeps referring to argc and argv after
    // construction, and locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "gdi";
    static char* argv[] = {name, nullptr};
    // The last argument 0 leaves a platform already named in the environment untouched; only an
    // unset variable becomes offscreen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
}

// Builds a font with no antialiasing, full hinting and no kerning, so each glyph pixel is either
// covered or not and GlyphRegion's alpha test sees hard edges.
QFont MakeFont(const LOGFONT& lf) {
    QFont f(QString::fromStdString(SubstituteFontFace(lf.lfFaceName)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    // Weights from 600 up render bold; anything lighter, including 0, renders regular.
    f.setBold(lf.lfWeight >= 600);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);
    int32_t h = lf.lfHeight;
    if (h < 0) {
        f.setPixelSize(std::max(1, -h)); // the character height
    } else {
        // A positive height is the cell height (ascent plus descent).
        int32_t cell = h == 0 ? 16 : h;
        // To size by cell height, the cell is first set as the pixel size, the resulting line
        // height is measured, and the size is scaled. For h 20 where the font reports 24, the size
        // becomes 20*20/24 = 16.
        f.setPixelSize(cell);
        int32_t got = QFontMetrics(f).height();
        if (got > 0) f.setPixelSize(std::max(1, cell * cell / got));
    }
    return f;
}

// Per-call font state: the Qt font built from the context's logical font, and its escapement in
// tenths of a degree. It is rebuilt on every call, so a font selected between calls takes effect
// at once.
struct TextCtx {
    QFont font;
    int32_t escapement = 0;
    explicit TextCtx(const GdiDC* dc)
        : font(MakeFont(dc->s.font->lf)), escapement(dc->s.font->lf.lfEscapement) {}
};

// A negative count means the text runs to its terminating NUL. The bytes are decoded as UTF-8, and
// a null pointer gives an empty string.
QString ToQString(const char* text, int32_t count) {
    if (!text) return {};
    return QString::fromUtf8(text, count < 0 ? int32_t(std::strlen(text)) : count);
}

// The region of the glyph pixels of one line whose cell's top-left is at device (x, y).
Region GlyphRegion(const TextCtx& t, int32_t x, int32_t y, const QString& s, const int32_t* dx) {
    // With per-character advances, the line's width is the sum of dx, which then needs one entry
    // per UTF-16 unit of s; otherwise the font's advance is used.
    QFontMetrics fm(t.font);
    int32_t w = 0;
    if (dx) {
        for (int32_t i = 0; i < s.size(); ++i)
            w += dx[i];
    } else {
        w = fm.horizontalAdvance(s);
    }
    // The cell is widened by one line height, so pixels reaching past the advance, such as an
    // italic overhang, still fall inside the scratch image.
    int32_t h = fm.height(), pad = h;
    QRectF cell(0, 0, w + pad, h);
    QTransform rot;
    // Rotating by the negated escapement turns the text counter-clockwise on a screen whose y
    // grows downward. The rotated cell's bounds, grown by 2 pixels on each side, size the image;
    // more than 20000 pixels either way yields an empty region.
    rot.rotate(-t.escapement / 10.0);
    QRect bounds = rot.mapRect(cell).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (bounds.width() <= 0 || bounds.height() <= 0 || bounds.width() > 20000 || bounds.height() > 20000)
        return {};
    QImage img(bounds.size(), QImage::Format_ARGB32);
    // Zero is fully transparent, so only pixels the painter touches get alpha.
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(t.font);
        p.setPen(Qt::black);
        // The translation moves the rotated bounds to the image origin. The rotation is composed
        // in, so glyph coordinates are rotated first and shifted after.
        p.translate(-bounds.left(), -bounds.top());
        p.setTransform(rot, true);
        // Each character is drawn on its own at the running sum of dx, so the caller's spacing
        // replaces the font's advances.
        if (dx) {
            int32_t pos = 0;
            for (int32_t i = 0; i < s.size(); ++i) {
                p.drawText(pos, fm.ascent(), QString(s[i]));
                pos += dx[i];
            }
        } else {
            p.drawText(0, fm.ascent(), s);
        }
    }
    Region::RowBuilder b;
    std::vector<Span> spans;
    for (int32_t j = 0; j < img.height(); ++j) {
        spans.clear();
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(j));
        for (int32_t i = 0; i < img.width(); ++i) {
            // Pixels with an alpha of at least 128 count as covered.
            if (qAlpha(row[i]) < 128) continue;
            int32_t px = x + bounds.left() + i;
            // Neighbouring covered pixels extend the last span. A row covering pixels 5, 6, 7 and
            // 9 becomes spans [5,8) and [9,10), each shifted by x + bounds.left().
            if (!spans.empty() && spans.back().right == px)
                ++spans.back().right;
            else
                spans.push_back({px, px + 1});
        }
        // Image row j becomes device row y + bounds.top() + j. Rows are added top to bottom, empty
        // ones included.
        b.AddRow(y + bounds.top() + j, spans);
    }
    return b.Finish();
}

int32_t LineWidth(const TextCtx& t, const QString& s) { return QFontMetrics(t.font).horizontalAdvance(s); }

void FillBackground(GdiDC* dc, const TRect& deviceRect) {
    FillDeviceRect(dc, deviceRect, SolidPattern(*Bmp(dc), dc->s.bkColor), 0xF0);
}

void DrawGlyphs(GdiDC* dc, const Region& glyphs) {
    FillDeviceRegion(dc, glyphs, SolidPattern(*Bmp(dc), dc->s.textColor), 0xF0);
}

// One line at logical (x, y): the cell is filled in opaque mode, then the glyphs; clip (device) limits
// both when given.
void DrawLine(GdiDC* dc, const TextCtx& t, int32_t x, int32_t y, const QString& s, const int32_t* dx,
              const TRect* clip) {
    TPoint d = ToDevice(dc, x, y);
    Region glyphs = GlyphRegion(t, d.X, d.Y, s, dx);
    // The background cell is filled only in opaque mode and only for unrotated text. Its width is
    // the font's advance of s, even when dx is given.
    if (dc->s.bkMode == OPAQUE && t.escapement == 0) {
        QFontMetrics fm(t.font);
        TRect cell{d.X, d.Y, d.X + LineWidth(t, s), d.Y + fm.height()};
        FillBackground(dc, clip ? IntersectRects(cell, *clip) : cell);
    }
    DrawGlyphs(dc, clip ? glyphs.Intersect(*clip) : glyphs);
}

// Removes '&' prefixes: "&&" is one '&'; returns the position of the underlined character or -1.
int32_t StripPrefix(QString& s) {
    // "&Open" becomes "Open" and returns 0; "A&&B" becomes "A&B" and returns -1. A lone '&' at the
    // end stays, and when several prefixes appear the last one wins.
    QString out;
    int32_t underline = -1;
    for (int32_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') underline = int32_t(out.size());
        }
        out += s[i];
    }
    s = out;
    return underline;
}

// Wraps greedily on single spaces, adding words while the line fits. A word wider than width still
// gets a line of its own, unbroken, and an empty line yields one empty entry.
QStringList WrapWords(const TextCtx& t, const QString& line, int32_t width) {
    QStringList out;
    QString cur;
    for (const QString& word : line.split(' ')) {
        QString trial = cur.isEmpty() ? word : cur + ' ' + word;
        if (!cur.isEmpty() && LineWidth(t, trial) > width) {
            out << cur;
            cur = word;
        } else {
            cur = trial;
        }
    }
    out << cur;
    return out;
}

// Drops one trailing character at a time until the rest plus "..." fits. If nothing fits, the
// result is "..." alone, even when that is wider than width.
QString WithEllipsis(const TextCtx& t, const QString& line, int32_t width) {
    if (LineWidth(t, line) <= width) return line;
    QString s = line;
    while (!s.isEmpty() && LineWidth(t, s + "...") > width)
        s.chop(1);
    return s + "...";
}

} // namespace

} // namespace platform::detail

using namespace platform::detail;

namespace platform::detail {
namespace {

// A vector of the text's own frame (x along the baseline, y down) turned by the font's escapement.
TPoint Turned(const TextCtx& t, double x, double y) {
    // For escapement 900, c is 0 and s is 1, so (x, y) becomes (y, -x). An advance of 40 along the
    // baseline then becomes (0, -40), straight up the screen.
    const double a = t.escapement / 10.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {int32_t(Round(x * c + y * s)), int32_t(Round(-x * s + y * c))};
}

// The offset from the reference point to the cell's top left under the alignment, and the current
// position's move along the baseline after the text.
void Alignment(const TextCtx& t, uint32_t align, int32_t width, TPoint& offset, TPoint& advance) {
    const QFontMetrics fm(t.font);
    int32_t ox = 0, oy = 0, move = width;
    // Left alignment keeps the reference at the left edge and advances by the full width. Center
    // shifts left by half and leaves the position; right shifts by the full width and moves back
    // by it. For width 50 and right alignment, the offset is (-50, 0) and the advance -50 before
    // turning.
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -width / 2, move = 0;
    else if (align & TA_RIGHT)
        ox = -width, move = -width;
    // Top alignment keeps oy at 0. Baseline lifts the cell by the ascent and bottom by the full
    // line height, so the reference point lands on the baseline or on the cell's bottom.
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = -fm.ascent();
    else if (align & TA_BOTTOM)
        oy = -fm.height();
    offset = Turned(t, ox, oy);
    advance = Turned(t, move, 0);
}

// The dx sum is taken in 64 bits and clamped to the 32-bit range.
int32_t TextWidth(const TextCtx& t, const QString& s, const int32_t* dx) {
    if (!dx) return LineWidth(t, s);
    int64_t w = 0;
    for (int32_t i = 0; i < s.size(); ++i)
        w += dx[i];
    return int32_t(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

} // namespace
} // namespace platform::detail

uint32_t SetTextAlign(HDC dc, uint32_t align) {
    if (!dc) return 0xFFFFFFFF;
    const uint32_t old = dc->s.textAlign;
    // Only bits under these three masks are stored; any other flag passed in is dropped and
    // GetTextAlign will not report it.
    dc->s.textAlign = align & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return old;
}

uint32_t GetTextAlign(HDC dc) { return dc ? dc->s.textAlign : 0xFFFFFFFF; }

bool ExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const RECT* r, const char* text,
                int32_t count, const int32_t* dx) {
    if (!dc) return false;
    // The ETO_OPAQUE rectangle is filled before the empty-text check, so an empty string with a
    // rectangle still paints it.
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    TRect devRect{};
    if (r) {
        TPoint a = ToDevice(dc, r->Left, r->Top), b = ToDevice(dc, r->Right, r->Bottom);
        devRect = {a.X, a.Y, b.X, b.Y};
        if (options & ETO_OPAQUE) FillBackground(dc, devRect);
    }
    QString s = ToQString(text, count);
    if (s.isEmpty()) return true;
    const uint32_t align = dc->s.textAlign;
    // With TA_UPDATECP, the given x and y are ignored and the current position is the reference;
    // afterwards it moves by the turned advance.
    if (align & TA_UPDATECP) x = dc->s.pos.X, y = dc->s.pos.Y;
    TPoint offset, advance;
    Alignment(t, align, TextWidth(t, s, dx), offset, advance);
    int32_t saveMode = dc->s.bkMode;
    // With ETO_OPAQUE, DrawLine paints no cell background of its own; the mode is restored right
    // after the line.
    if (options & ETO_OPAQUE) dc->s.bkMode = TRANSPARENT;
    DrawLine(dc, t, x + offset.X, y + offset.Y, s, dx, r && (options & ETO_CLIPPED) ? &devRect : nullptr);
    dc->s.bkMode = saveMode;
    if (align & TA_UPDATECP) dc->s.pos = {x + advance.X, y + advance.Y};
    return true;
}

bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t count) {
    return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}

bool GetTextExtentPoint32(HDC dc, const char* text, int32_t count, SIZE* size) {
    if (!dc || !size) return false;
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    QFontMetrics fm(t.font);
    *size = {fm.horizontalAdvance(ToQString(text, count)), fm.height()};
    return true;
}

namespace {
// Lays out text with tabs from position 0; calls segment(start, text) for every piece between tabs
// and answers the end position.
template <typename Segment>
int32_t LayOutTabs(const TextCtx& t, const QString& s, int32_t startOffset, int32_t n, const int32_t* stops,
                   Segment segment) {
    const int32_t every = n <= 0 || !stops ? 8 * QFontMetrics(t.font).averageCharWidth() : stops[0];
    int32_t pos = 0;
    const QStringList parts = s.split('\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        segment(pos, parts[i]);
        pos += LineWidth(t, parts[i]);
        if (i + 1 == parts.size()) break;
        // Positions are measured from startOffset, which TabbedTextOut sets to x - tabOrigin, so
        // stops are counted from the tab origin rather than from x.
        const int32_t at = pos + startOffset;
        int32_t next = -1;
        // With two or more stops, the first one beyond the position wins; past the last, tabs fall
        // on multiples of the last stop. With stops {40, 100} and at 120, next is (120/100+1)*100
        // = 200.
        for (int32_t k = 0; n > 1 && stops && k < n && next < 0; ++k)
            if (stops[k] > at) next = stops[k];
        const int32_t step = n > 1 && stops ? stops[n - 1] : every;
        // A non-positive interval leaves the position unchanged. With no stops and an average
        // width of 7, every is 56, so a piece ending at 30 moves the next piece to 56.
        if (next < 0) next = step > 0 ? (at / step + 1) * step : at;
        pos = next - startOffset;
    }
    return pos;
}

// A tabbed text's extent as both tab functions answer it: the line height in the high word, the width
// in the low word.
uint32_t PackedExtent(const TextCtx& t, int32_t width) {
    // Each half keeps only the low 16 bits, so values above 65535 wrap.
    return (uint32_t(QFontMetrics(t.font).height() & 0xFFFF) << 16) | uint32_t(width & 0xFFFF);
}
}  // namespace

uint32_t GetTabbedTextExtent(HDC dc, const char* text, int32_t count, int32_t nTabPositions,
                             const int32_t* tabStopPositions) {
    if (!dc) return 0;
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    const int32_t width =
        LayOutTabs(t, ToQString(text, count), 0, nTabPositions, tabStopPositions, [](int32_t, const QString&) {});
    return PackedExtent(t, width);
}

int32_t TabbedTextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t count, int32_t nTabPositions,
                      const int32_t* tabStopPositions, int32_t tabOrigin) {
    if (!dc) return 0;
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    const int32_t width = LayOutTabs(t, ToQString(text, count), x - tabOrigin, nTabPositions, tabStopPositions,
                                     [&](int32_t at, const QString& part) {
                                         // Empty pieces between adjacent tabs are skipped.
                                         // DrawLine applies no text alignment, so each piece
                                         // starts at x plus its laid-out offset.
                                         if (!part.isEmpty()) DrawLine(dc, t, x + at, y, part, nullptr, nullptr);
                                     });
    return int32_t(PackedExtent(t, width));
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!dc || !tm) return false;
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    QFontMetrics fm(t.font);
    const LOGFONT& lf = dc->s.font->lf;
    *tm = {};
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // Internal leading is the line height minus the pixel size, never negative.
    tm->tmInternalLeading = std::max(0, fm.height() - t.font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmCharSet = lf.lfCharSet;
    return true;
}

int32_t GetTextFace(HDC dc, int32_t count, char* name) {
    if (!dc) return 0;
    const char* face = dc->s.font->lf.lfFaceName;
    int32_t n = int32_t(std::strlen(face));
    // Without a buffer, the answer is the length plus the terminator. With one, at most count - 1
    // characters are copied and the copied length is returned without the terminator: a
    // 5-character face with count 4 copies 3 and returns 3.
    if (!name || count <= 0) return n + 1;
    n = std::min(n, count - 1);
    std::memcpy(name, face, size_t(n));
    name[n] = 0;
    return n;
}

int32_t DrawText(HDC dc, const char* text, int32_t count, RECT* r, uint32_t format) {
    if (!dc || !r) return 0;
    std::lock_guard<std::mutex> lock(TextMutex());
    EnsureGuiApplication();
    TextCtx t(dc);
    QFontMetrics fm(t.font);
    QString all = ToQString(text, count);
    // Carriage returns are dropped, so "\r\n" splits as "\n" alone.
    all.remove('\r');
    // Prefixes are stripped before splitting, so underline indexes the whole text; the loop below
    // maps it to a line through charsBefore.
    int32_t underline = (format & DT_NOPREFIX) ? -1 : StripPrefix(all);
    int32_t width = r->Right - r->Left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        // In single-line mode, newlines become spaces rather than line breaks.
        lines << QString(all).replace('\n', ' ');
    } else {
        for (const QString& line : all.split('\n'))
            lines << ((format & DT_WORDBREAK) ? WrapWords(t, line, width) : QStringList{line});
    }
    if (format & DT_END_ELLIPSIS)
        for (QString& line : lines)
            line = WithEllipsis(t, line, width);
    int32_t lineH = fm.height(), total = lineH * int32_t(lines.size());
    // DT_CALCRECT only measures. Right becomes left plus the widest line, bottom becomes top plus
    // the height of all lines, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int32_t maxW = 0;
        for (const QString& line : lines)
            maxW = std::max(maxW, LineWidth(t, line));
        r->Right = r->Left + maxW;
        r->Bottom = r->Top + total;
        return total;
    }
    int32_t y = r->Top;
    if (format & DT_SINGLELINE) {
        // Vertical centring and bottom alignment act only on a single line; multi-line text always
        // starts at the top.
        if (format & DT_VCENTER) y = r->Top + (r->Bottom - r->Top - lineH) / 2;
        if (format & DT_BOTTOM) y = r->Bottom - lineH;
    }
    TPoint a = ToDevice(dc, r->Left, r->Top), b = ToDevice(dc, r->Right, r->Bottom);
    TRect clip{a.X, a.Y, b.X, b.Y};
    // Unless DT_NOCLIP is set, both the background and the glyphs are clipped to the rectangle in
    // device coordinates.
    const TRect* pclip = (format & DT_NOCLIP) ? nullptr : &clip;
    int32_t charsBefore = 0;
    for (const QString& line : lines) {
        int32_t lw = LineWidth(t, line);
        int32_t x = r->Left;
        // Width 100 and a 60-pixel line give x = left + 20. DT_RIGHT is checked after DT_CENTER
        // and wins when both are set.
        if (format & DT_CENTER) x = r->Left + (width - lw) / 2;
        if (format & DT_RIGHT) x = r->Right - lw;
        DrawLine(dc, t, x, y, line, nullptr, pclip);
        int32_t at = underline - charsBefore;
        if (underline >= 0 && at >= 0 && at < line.size()) {
            // The bar sits one pixel below the baseline, is as wide as the underlined character's
            // advance, and is clipped like the text.
            int32_t ux = x + fm.horizontalAdvance(line.left(at)), uw = fm.horizontalAdvance(line[at]);
            TPoint u = ToDevice(dc, ux, y + fm.ascent() + 1);
            TRect bar{u.X, u.Y, u.X + uw, u.Y + 1};
            DrawGlyphs(dc, Region(pclip ? IntersectRects(bar, *pclip) : bar));
        }
        charsBefore += int32_t(line.size());
        y += lineH;
    }
    return total;
}
