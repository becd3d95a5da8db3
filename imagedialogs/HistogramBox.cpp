// The histogram box: every redraw fills the off-screen picture, takes the histogram from the attached
// processing component (random counts in design mode), then draws the labels, the colour bar and the
// selected channels into the plotting area that the labels and the bar leave.
#include "imagedialogs/HistogramBox.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imageview/DarurIdProc.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct Channel {
    THistogramKindItem kind;
    TColor colour;
    uint32_t THistogramItem::*count;
};
// The drawing order: later channels cover earlier ones.
constexpr Channel kChannels[] = {{hkRed, clRed, &THistogramItem::R},
                                 {hkGreen, clGreen, &THistogramItem::G},
                                 {hkBlue, clBlue, &THistogramItem::B},
                                 {hkGray, clBlack, &THistogramItem::Gray}};

uint32_t MaxCount(const THistogramItem* Histogram, THistogramKind Kind) {
    uint32_t max = 0;
    for (const Channel& ch : kChannels)
        if (Kind.contains(ch.kind))
            for (int32_t level = 0; level < 256; ++level)
                max = std::max(max, Histogram[level].*ch.count);
    return max;
}

// The level column x of a W-wide plot stands for.
int32_t LevelOf(int32_t x, int32_t W) { return std::min(int32_t(Trunc(double(x) / W * 256)), 255); }

// The height in rows of a count, Max filling the H rows of the plot.
int32_t Rows(uint32_t Count, uint32_t Max, int32_t H) { return int32_t(Round(double(Count) / Max * H)); }

} // namespace

// The plotting area inside the off-screen picture; A is the height of the colour bar.
struct THistogramBox::Plot {
    int32_t X0, W, H, A;
};

THistogramBox::THistogramBox(TComponent* AOwner) : TCustomControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetPixelFormat(pf24bit);
    FControlStyle += csAcceptsControls;
    FControlStyle += csOpaque;
    SetBounds(FLeft, FTop, 256, 105);
}

THistogramBox::~THistogramBox() = default;

void THistogramBox::Paint() { GetCanvas()->Draw(0, 0, FBitmap.get()); }

void THistogramBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void THistogramBox::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    FBitmap->SetSize(GetClientWidth(), GetClientHeight());
    Update();
}

void THistogramBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAttachedDarurIdProc) FAttachedDarurIdProc = nullptr;
}

void THistogramBox::SetAIEP(TDarurIdProc* Value) {
    FAttachedDarurIdProc = Value;
    if (Value) Value->FreeNotification(this);
}

void THistogramBox::SetBackground(TColor Value) {
    FBackground = Value;
    Update();
}

void THistogramBox::SetHistogramKind(THistogramKind Value) {
    if (Value == FHistogramKind) return;
    FHistogramKind = Value;
    Update();
}

void THistogramBox::SetLabels(THistogramLabels Value) {
    if (Value == FLabels) return;
    FLabels = Value;
    Update();
}

void THistogramBox::SetCompBar(bool Value) {
    if (Value == FCompBar) return;
    FCompBar = Value;
    Update();
}

void THistogramBox::SetHistogramStyle(THistogramStyle Value) {
    if (Value == FHistogramStyle) return;
    FHistogramStyle = Value;
    Update();
}

void THistogramBox::Update() {
    TCanvas* canvas = FBitmap->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FBackground);
    canvas->FillRect(Rect(0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()));
    const bool designing = GetComponentState().contains(csDesigning);
    const bool hasPicture = FAttachedDarurIdProc && FAttachedDarurIdProc->GetAttachedBitmap();
    if (hasPicture || designing) {
        // Cleared first: GetHistogram leaves the array as it is for a picture that is not 24-bit.
        THistogram histogram{};
        if (designing) {
            for (THistogramItem& item : histogram) {
                item.R = uint32_t(Random(256));
                item.G = uint32_t(Random(256));
                item.B = uint32_t(Random(256));
                item.Gray = uint32_t(Random(256));
            }
        } else {
            FAttachedDarurIdProc->GetHistogram(histogram);
        }
        if (const uint32_t max = MaxCount(histogram, FHistogramKind); max > 0) {
            Plot area{0, GetWidth(), GetHeight(), int32_t(Trunc(std::abs(GetFont()->GetHeight()) * 1.2))};
            if (FCompBar) area.H -= area.A + 2;
            DrawLabels(area, max);
            FHistogramLeft = GetLeft() + area.X0;
            // Labels wider or taller than the box leave no plot to scale the counts into.
            if (area.W > 0 && area.H > 0) {
                if (FCompBar) DrawColourBar(area);
                DrawChannels(area, histogram, max);
            }
        }
    }
    Invalidate();
}

void THistogramBox::DrawLabels(Plot& Area, uint32_t Max) {
    TCanvas* canvas = FBitmap->GetCanvas();
    const std::string maxText = IntToStr(Max);
    const int32_t fontHeight = std::abs(GetFont()->GetHeight());
    if (FLabels.contains(hlVertical)) {
        canvas->SetFont(GetFont());
        const TSize s = canvas->TextExtent(maxText);
        canvas->TextOut(0, Area.H / 2, IntToStr(Max / 2));
        canvas->TextOut(0, 0, maxText);
        canvas->GetPen()->SetColor(GetFont()->GetColor());
        Area.W -= s.cx + 2;
        Area.X0 += s.cx + 2;
    }
    if (FLabels.contains(hlHorizontal)) {
        canvas->SetFont(GetFont());
        const TSize s = canvas->TextExtent(maxText);
        const int32_t y = Area.H - fontHeight - 1;
        for (int32_t i = 0; i < 4; ++i)
            canvas->TextOut(Area.X0 + int32_t(Round(i * 64 / 256.0 * Area.W)), y, IntToStr(i * 64));
        canvas->TextOut(Area.X0 + Area.W - canvas->TextWidth("255"), y, "255");
        Area.H -= s.cy + 2;
        // The axes take the font colour whichever labels are shown, never the last channel's pen.
        canvas->GetPen()->SetColor(GetFont()->GetColor());
        canvas->MoveTo(Area.X0 - 1, 0);
        canvas->LineTo(Area.X0 - 1, Area.H);
        canvas->LineTo(Area.X0 + Area.W, Area.H);
    }
}

// Column X0 + e of the bar's rows shows level e / W x 256 in the selected channels' components; grey
// lights all three.
void THistogramBox::DrawColourBar(const Plot& Area) {
    const bool red = FHistogramKind.contains(hkRed) || FHistogramKind.contains(hkGray);
    const bool green = FHistogramKind.contains(hkGreen) || FHistogramKind.contains(hkGray);
    const bool blue = FHistogramKind.contains(hkBlue) || FHistogramKind.contains(hkGray);
    const int32_t width = FBitmap->GetWidth(), height = FBitmap->GetHeight();
    for (int32_t row = std::max(height - Area.A, 0); row < height; ++row) {
        auto* line = static_cast<uint8_t*>(FBitmap->GetScanLine(row));
        for (int32_t e = 0; e < Area.W && Area.X0 + e < width; ++e) {
            uint8_t* px = line + 3 * (Area.X0 + e);
            px[0] = px[1] = px[2] = 0;
            const auto v = uint8_t(std::min<int64_t>(255, Round(double(e) / Area.W * 256)));
            if (red) px[2] = v;
            if (green) px[1] = v;
            if (blue) px[0] = v;
        }
    }
}

void THistogramBox::DrawChannels(const Plot& Area, const THistogramItem* Histogram, uint32_t Max) {
    TCanvas* canvas = FBitmap->GetCanvas();
    const int32_t bottom = Area.H - 1;
    if (FHistogramStyle == hsBars) {
        // A bar runs up from the bottom row; its end point is not drawn, so a level holding Max fills
        // every row and an empty level still shows its base.
        for (int32_t x = 0; x < Area.W; ++x) {
            const THistogramItem& item = Histogram[LevelOf(x, Area.W)];
            for (const Channel& ch : kChannels) {
                if (!FHistogramKind.contains(ch.kind)) continue;
                canvas->GetPen()->SetColor(ch.colour);
                canvas->MoveTo(Area.X0 + x, bottom);
                canvas->LineTo(Area.X0 + x, Area.H - Rows(item.*ch.count, Max, Area.H) - 2);
            }
        }
        return;
    }
    for (const Channel& ch : kChannels) {
        if (!FHistogramKind.contains(ch.kind)) continue;
        canvas->GetPen()->SetColor(ch.colour);
        canvas->MoveTo(Area.X0, bottom);
        for (int32_t x = 0; x < Area.W; ++x)
            canvas->LineTo(Area.X0 + x, Area.H - Rows(Histogram[LevelOf(x, Area.W)].*ch.count, Max, Area.H) - 1);
    }
}
