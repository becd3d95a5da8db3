// The transition engine: its run, its ticks and its 30 effects. The blends and moves work on the row
// arrays made by Run, 3 bytes a pixel; the wipes and zooms go through the drawing layer's block copies
// and the canvas of the frame bitmap.
#include "imageview/ietransitions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imagecore/iepixel.h"
#include "imagecore/ieview.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr int32_t kFullStep = 1024;

std::unique_ptr<TBitmap> NewPicture() {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(1, 1);
    return b;
}

// Element k points at row k of Bitmap, counted from the top.
std::vector<uint8_t*> RowsOf(TBitmap* Bitmap) {
    std::vector<uint8_t*> rows(static_cast<size_t>(Bitmap->GetHeight()));
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = static_cast<uint8_t*>(Bitmap->GetScanLine(int32_t(k)));
    return rows;
}

HDC DC(TBitmap* Bitmap) { return Bitmap->GetCanvas()->GetHandle(); }

// Step x Size / 1024, the product shifted right by 10 bits.
int32_t Cut(int32_t Step, int32_t Size) { return int32_t((int64_t(Step) * Size) >> 10); }

// Step x Size / 1024 as a floating-point quotient rounded to the nearest integer, ties to even.
int32_t Rounded(int32_t Step, int32_t Size) { return int32_t(Round(double(Step) * Size / 1024)); }

// Every byte (a x (1024 - s) + b x s) >> 10: integer weights out of 1024, no division.
void BlendBytes(uint8_t* d, const uint8_t* a, const uint8_t* b, int32_t From, int32_t To, int32_t s) {
    const uint32_t r = uint32_t(kFullStep - s), t = uint32_t(s);
    for (int32_t i = From; i < To; ++i)
        d[i] = uint8_t((a[i] * r + b[i] * t) >> 10);
}

// The same blend is a + floor((b - a) x s / 1024), which AVX2 computes 32 bytes at a time as the high
// half of the 16-bit product 2 (b - a) x 32 s, exact while 32 s fits 16 bits (s up to 1023). Unpacking
// and packing both work within 128-bit lanes, so the bytes keep their order. The frame is written once
// and then only copied to the view, so streaming stores keep it out of the cache and spare reading the
// lines they overwrite; d must be aligned to 32 bytes. Answers the bytes done.
#if defined(__x86_64__)
__attribute__((target("avx2"))) int32_t BlendAvx2(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                                  int32_t Bytes, int32_t s) {
    const __m256i w = _mm256_set1_epi16(int16_t(s << 5)), zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 32 <= Bytes; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i alo = _mm256_unpacklo_epi8(va, zero), ahi = _mm256_unpackhi_epi8(va, zero);
        const __m256i dlo = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(vb, zero), alo), 1);
        const __m256i dhi = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(vb, zero), ahi), 1);
        const __m256i lo = _mm256_add_epi16(alo, _mm256_mulhi_epi16(dlo, w));
        const __m256i hi = _mm256_add_epi16(ahi, _mm256_mulhi_epi16(dhi, w));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    _mm_sfence();
    return i;
}
#endif

// Processors without AVX2 take the plain loop for the whole row.
void BlendRow(uint8_t* d, const uint8_t* a, const uint8_t* b, int32_t Bytes, int32_t s) {
    if (s >= kFullStep) {
        std::memcpy(d, b, size_t(Bytes));
        return;
    }
    int32_t i = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        i = std::min(Bytes, int32_t((32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31));
        BlendBytes(d, a, b, 0, i, s);
        i += BlendAvx2(d + i, a + i, b + i, Bytes - i, s);
    }
#endif
    BlendBytes(d, a, b, i, Bytes, s);
}

// The distance between two rows of a 24-bit bitmap: rows are padded to 4 bytes.
size_t RowBytes(int32_t Width) { return (size_t(Width) * 3 + 3) & ~size_t(3); }

// One row of the view's background colour, system colours resolved, as 3-byte pixels.
std::vector<uint8_t> BackgroundRow(TIEView* View, int32_t Width) {
    const TRGB c = TColor2TRGB(View->GetBackground());
    std::vector<uint8_t> row(size_t(Width) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
        row[i] = c.b;
        row[i + 1] = c.g;
        row[i + 2] = c.r;
    }
    return row;
}

// The rectangle that grows from the centre: Step / 1024 of the size, centred by halving.
TRect CentreRect(int32_t Step, int32_t Width, int32_t Height) {
    const int32_t hw = Width / 2, hh = Height / 2;
    return Bounds(hw - Cut(Step, hw), hh - Cut(Step, hh), Cut(Step, Width), Cut(Step, Height));
}

} // namespace

TIETransitionEffects::TIETransitionEffects(TIEView* View)
    : FSourceBitmap(NewPicture()), FTargetBitmap(NewPicture()), FFrameBitmap(NewPicture()), FView(View) {
    FTimer = new TTimer(View);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TObject* Sender) { TimerEvent(Sender); };
    FTimer->SetInterval(1);
}

TIETransitionEffects::~TIETransitionEffects() { FTimer->Free(); }

void TIETransitionEffects::SetSizes(int32_t Width, int32_t Height) {
    Stop();
    FWidth = Width;
    FHeight = Height;
    FFrameBitmap->SetSize(Width, Height);
    FSourceBitmap->SetSize(Width, Height);
    FTargetBitmap->SetSize(Width, Height);
}

void TIETransitionEffects::Run(bool Update) {
    if (FTransition == iettNone) return;
    if (FRunning) FView->NPUnLockPaint();
    FUpdateOnStop = Update;
    FRunning = true;
    FStep = 0;
    FPlaced = 0;
    if (FWidth < 2 && FHeight < 2) {
        FRunning = false;
        return;
    }
    FView->LockPaint();
    FSourceRows = RowsOf(FSourceBitmap.get());
    FTargetRows = RowsOf(FTargetBitmap.get());
    FFrameRows = RowsOf(FFrameBitmap.get());
    FStartTick = TickSource();
    FTimer->SetEnabled(true);
}

void TIETransitionEffects::Stop() {
    if (!FRunning) return;
    FTimer->SetEnabled(false);
    FRunning = false;
    FFrameBitmap->SetSize(1, 1);
    FSourceBitmap->SetSize(1, 1);
    FTargetBitmap->SetSize(1, 1);
    FView->NPUnLockPaint();
    if (FUpdateOnStop) FView->Update();
}

// The frame lands in the view's surface; showing the surface at once is what drawing on a window's
// device context does, and the view's locked Paint draws nothing over it meanwhile.
void TIETransitionEffects::TimerEvent(TObject* Sender) {
    if (!FRunning) return;
    DrawStep(FStep);
    BitBlt(FView->GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight, DC(FFrameBitmap.get()), 0, 0, SRCCOPY);
    FView->ShowSurface();
    // Unsigned: a wrap of the tick counter during the run still gives the true elapsed time. A duration
    // below 1 ms is taken as 1 ms, since the step divides by it.
    const DWORD elapsed = TickSource() - FStartTick;
    const DWORD duration = DWORD(std::max(FDuration, int32_t(1)));
    if (elapsed >= duration) Stop();
    FStep = int32_t(std::min<int64_t>(Trunc(double(elapsed) / duration * kFullStep), kFullStep));
}

void TIETransitionEffects::DrawStep(int32_t Step) {
    using TEffect = void (TIETransitionEffects::*)(int32_t);
    static constexpr TEffect kEffects[] = {
        nullptr,
        &TIETransitionEffects::CrossDissolve,
        &TIETransitionEffects::FadeOut,
        &TIETransitionEffects::FadeIn,
        &TIETransitionEffects::FadeOutIn,
        &TIETransitionEffects::LeftRight1,
        &TIETransitionEffects::LeftRight2,
        &TIETransitionEffects::RightLeft1,
        &TIETransitionEffects::RightLeft2,
        &TIETransitionEffects::UpDown1,
        &TIETransitionEffects::UpDown2,
        &TIETransitionEffects::DownUp1,
        &TIETransitionEffects::DownUp2,
        &TIETransitionEffects::FromUpLeft,
        &TIETransitionEffects::FromUpRight,
        &TIETransitionEffects::FromBottomLeft,
        &TIETransitionEffects::FromBottomRight,
        &TIETransitionEffects::MoveLeftRight1,
        &TIETransitionEffects::MoveLeftRight2,
        &TIETransitionEffects::MoveRightLeft1,
        &TIETransitionEffects::MoveRightLeft2,
        &TIETransitionEffects::MoveUpDown1,
        &TIETransitionEffects::MoveUpDown2,
        &TIETransitionEffects::MoveDownUp1,
        &TIETransitionEffects::MoveDownUp2,
        &TIETransitionEffects::RandomPoints,
        &TIETransitionEffects::RandomBoxes,
        &TIETransitionEffects::Center1,
        &TIETransitionEffects::Center2,
        &TIETransitionEffects::CenterZoom1,
        &TIETransitionEffects::CenterZoom2,
    };
    if (!FRunning || FTransition >= std::size(kEffects) || !kEffects[FTransition]) return;
    (this->*kEffects[FTransition])(Step);
}

// ---- helpers of the effects --------------------------------------------------------------------------

void TIETransitionEffects::DrawSourceAtStart(int32_t Step) {
    if (Step == 0) FFrameBitmap->GetCanvas()->Draw(0, 0, FSourceBitmap.get());
}

void TIETransitionEffects::RedLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    TCanvas* c = FFrameBitmap->GetCanvas();
    c->GetPen()->SetColor(TColor(255));
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
}

void TIETransitionEffects::Copy(TBitmap* From, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
    BitBlt(DC(FFrameBitmap.get()), X, Y, Width, Height, DC(From), X, Y, SRCCOPY);
}

void TIETransitionEffects::DrawTarget(int32_t X, int32_t Y) {
    FFrameBitmap->GetCanvas()->Draw(X, Y, FTargetBitmap.get());
}

// Out blends the source towards the background, else the background towards the target. The background
// is one row of the view's colour, system colours resolved.
void TIETransitionEffects::Fade(const uint8_t* Background, bool Out, int32_t Step) {
    const int32_t bytes = FWidth * 3;
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* a = Out ? FSourceRows[size_t(y)] : Background;
        const uint8_t* b = Out ? Background : FTargetRows[size_t(y)];
        BlendRow(FFrameRows[size_t(y)], a, b, bytes, Step);
    }
}

// In every row: frame pixels [0, Count) from Left's pixels [LeftFrom, LeftFrom + Count), the rest of the
// frame from Right's pixels [0, W - Count).
void TIETransitionEffects::MoveColumns(const TRows& Left, int32_t LeftFrom, int32_t Count,
                                       const TRows& Right) {
    const size_t left = size_t(Count) * 3, right = size_t(FWidth - Count) * 3;
    for (size_t y = 0; y < size_t(FHeight); ++y) {
        std::memcpy(FFrameRows[y], Left[y] + size_t(LeftFrom) * 3, left);
        std::memcpy(FFrameRows[y] + left, Right[y], right);
    }
}

// Frame rows [0, Count) from Top's rows [TopFrom, TopFrom + Count), frame rows [Count, H) from Bottom's
// rows from BottomFrom on, whole padded rows, counted from the top.
void TIETransitionEffects::MoveRows(const TRows& Top, int32_t TopFrom, int32_t Count, const TRows& Bottom,
                                    int32_t BottomFrom) {
    const size_t bytes = RowBytes(FWidth);
    for (int32_t y = 0; y < Count; ++y)
        std::memcpy(FFrameRows[size_t(y)], Top[size_t(TopFrom + y)], bytes);
    for (int32_t y = Count; y < FHeight; ++y)
        std::memcpy(FFrameRows[size_t(y)], Bottom[size_t(BottomFrom + y - Count)], bytes);
}

// ---- the effects ------------------------------------------------------------------------------------

void TIETransitionEffects::CrossDissolve(int32_t Step) {
    for (size_t y = 0; y < size_t(FHeight); ++y)
        BlendRow(FFrameRows[y], FSourceRows[y], FTargetRows[y], FWidth * 3, Step);
}

void TIETransitionEffects::FadeOut(int32_t Step) { Fade(BackgroundRow(FView, FWidth).data(), true, Step); }

void TIETransitionEffects::FadeIn(int32_t Step) { Fade(BackgroundRow(FView, FWidth).data(), false, Step); }

void TIETransitionEffects::FadeOutIn(int32_t Step) {
    if (Step < kFullStep / 2)
        FadeOut(Step * 2);
    else
        FadeIn(Step * 2 - kFullStep);
}

void TIETransitionEffects::LeftRight1(int32_t Step) {
    DrawSourceAtStart(Step);
    Copy(FTargetBitmap.get(), 0, 0, Cut(Step, FWidth), FHeight);
}

void TIETransitionEffects::LeftRight2(int32_t Step) {
    LeftRight1(Step);
    const int32_t x = Cut(Step, FWidth);
    RedLine(x, 0, x, FHeight);
}

void TIETransitionEffects::RightLeft1(int32_t Step) {
    DrawSourceAtStart(Step);
    Copy(FTargetBitmap.get(), Rounded(kFullStep - Step, FWidth), 0, Rounded(Step, FWidth), FHeight);
}

void TIETransitionEffects::RightLeft2(int32_t Step) {
    RightLeft1(Step);
    const int32_t x = Rounded(kFullStep - Step, FWidth);
    RedLine(x, 0, x, FHeight);
}

void TIETransitionEffects::UpDown1(int32_t Step) {
    DrawSourceAtStart(Step);
    Copy(FTargetBitmap.get(), 0, 0, FWidth, Rounded(Step, FHeight));
}

void TIETransitionEffects::UpDown2(int32_t Step) {
    UpDown1(Step);
    const int32_t y = Rounded(Step, FHeight);
    RedLine(0, y, FWidth, y);
}

void TIETransitionEffects::DownUp1(int32_t Step) {
    DrawSourceAtStart(Step);
    Copy(FTargetBitmap.get(), 0, Rounded(kFullStep - Step, FHeight), FWidth, Rounded(Step, FHeight));
}

void TIETransitionEffects::DownUp2(int32_t Step) {
    DownUp1(Step);
    const int32_t y = Rounded(kFullStep - Step, FHeight);
    RedLine(0, y, FWidth, y);
}

void TIETransitionEffects::FromUpLeft(int32_t Step) {
    DrawSourceAtStart(Step);
    const int32_t r = kFullStep - Step;
    DrawTarget(-Cut(r, FWidth), -Cut(r, FHeight));
}

void TIETransitionEffects::FromUpRight(int32_t Step) {
    DrawSourceAtStart(Step);
    const int32_t r = kFullStep - Step;
    DrawTarget(Cut(r, FWidth), -Cut(r, FHeight));
}

void TIETransitionEffects::FromBottomLeft(int32_t Step) {
    DrawSourceAtStart(Step);
    const int32_t r = kFullStep - Step;
    DrawTarget(-Cut(r, FWidth), Cut(r, FHeight));
}

void TIETransitionEffects::FromBottomRight(int32_t Step) {
    DrawSourceAtStart(Step);
    const int32_t r = kFullStep - Step;
    DrawTarget(Cut(r, FWidth), Cut(r, FHeight));
}

void TIETransitionEffects::MoveLeftRight1(int32_t Step) {
    const int32_t c = Cut(Step, FWidth);
    MoveColumns(FTargetRows, FWidth - c, c, FSourceRows);
}

void TIETransitionEffects::MoveLeftRight2(int32_t Step) {
    MoveColumns(FTargetRows, 0, Cut(Step, FWidth), FSourceRows);
}

void TIETransitionEffects::MoveRightLeft1(int32_t Step) {
    const int32_t c = Cut(kFullStep - Step, FWidth);
    MoveColumns(FSourceRows, FWidth - c, c, FTargetRows);
}

void TIETransitionEffects::MoveRightLeft2(int32_t Step) {
    MoveColumns(FSourceRows, 0, Cut(kFullStep - Step, FWidth), FTargetRows);
}

void TIETransitionEffects::MoveUpDown1(int32_t Step) {
    const int32_t n = Cut(Step, FHeight);
    MoveRows(FTargetRows, FHeight - n, n, FSourceRows, 0);
}

void TIETransitionEffects::MoveUpDown2(int32_t Step) {
    MoveRows(FTargetRows, 0, Cut(Step, FHeight), FSourceRows, 0);
}

void TIETransitionEffects::MoveDownUp1(int32_t Step) {
    const int32_t n = Cut(kFullStep - Step, FHeight);
    MoveRows(FSourceRows, FHeight - n, n, FTargetRows, 0);
}

void TIETransitionEffects::MoveDownUp2(int32_t Step) {
    const int32_t n = Cut(kFullStep - Step, FHeight);
    MoveRows(FSourceRows, FHeight - n, n, FTargetRows, n);
}

// The picks grow with the square of the step; FPlaced carries what earlier ticks of the run placed, so
// that each tick adds only the new ones.
void TIETransitionEffects::RandomPoints(int32_t Step) {
    if (Step == 0) {
        MoveRows(FSourceRows, 0, FHeight, FSourceRows, 0); // every row from the source
        return;
    }
    const int32_t total = int32_t(Round(double(int64_t(FWidth) * Step) * (Step / 180.0) / 1024));
    const int32_t picks = total - FPlaced;
    FPlaced = total;
    for (size_t y = 0; y < size_t(FHeight); ++y)
        for (int32_t i = 0; i < picks; ++i) {
            const size_t x = size_t(Random(FWidth)) * 3;
            std::memcpy(FFrameRows[y] + x, FTargetRows[y] + x, 3);
        }
}

void TIETransitionEffects::RandomBoxes(int32_t Step) {
    DrawSourceAtStart(Step);
    if (Step == 0) return;
    const int64_t boxes = int64_t(FWidth) * FHeight / 64;
    const int32_t total = int32_t(Round(double(boxes) * Step * (Step / 180.0) / 1024));
    const int32_t picks = total - FPlaced;
    FPlaced = total;
    for (int32_t i = 0; i < picks; ++i) {
        const int32_t x = Random(FWidth) & ~7;
        const int32_t y = Random(FHeight) & ~7;
        Copy(FTargetBitmap.get(), x, y, 8, 8);
    }
}

void TIETransitionEffects::Center1(int32_t Step) {
    DrawSourceAtStart(Step);
    const TRect r = CentreRect(Step, FWidth, FHeight);
    Copy(FTargetBitmap.get(), r.Left, r.Top, r.Width(), r.Height());
}

void TIETransitionEffects::Center2(int32_t Step) {
    DrawTarget(0, 0);
    const TRect r = CentreRect(kFullStep - Step, FWidth, FHeight);
    Copy(FSourceBitmap.get(), r.Left, r.Top, r.Width(), r.Height());
}

void TIETransitionEffects::CenterZoom1(int32_t Step) {
    DrawSourceAtStart(Step);
    const TRect r = CentreRect(Step, FWidth, FHeight);
    StretchBlt(DC(FFrameBitmap.get()), r.Left, r.Top, r.Width(), r.Height(), DC(FTargetBitmap.get()), 0, 0,
               FWidth, FHeight, SRCCOPY);
}

void TIETransitionEffects::CenterZoom2(int32_t Step) {
    DrawTarget(0, 0);
    const TRect r = CentreRect(kFullStep - Step, FWidth, FHeight);
    StretchBlt(DC(FFrameBitmap.get()), r.Left, r.Top, r.Width(), r.Height(), DC(FSourceBitmap.get()), 0, 0,
               FWidth, FHeight, SRCCOPY);
}
