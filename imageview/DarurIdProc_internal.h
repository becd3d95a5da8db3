// What the topic files of the processing component share: the clipping of a worker's rectangle, the
// progress rule of the row-based workers, and row access of 24-bit framework bitmaps.
#pragma once

#include <cstdint>

#include "imagecore/iedefs.h"
#include "platform/vcl/Graphics.h"

namespace imageview::proc {

// Clips x1..x2 and y1..y2 (x2, y2 exclusive) to the picture; false when nothing is left.
inline bool ClipRect(TBitmap* Bitmap, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (x2 > Bitmap->GetWidth()) x2 = Bitmap->GetWidth();
    if (y2 > Bitmap->GetHeight()) y2 = Bitmap->GetHeight();
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    return x1 < x2 && y1 < y2;
}

// A record for the workers that take a progress handler and its Sender instead of a record.
inline TProgressRec ProgressOf(const TIEProgressEvent& OnProgress, TObject* Sender) {
    TProgressRec p;
    p.OnProgress = OnProgress;
    p.Sender = Sender;
    return p;
}

// The row rule of the processing workers: after row y of the rows y1..y2 (y2 exclusive here) the value
// is the integer part of (y - y1 + 1) x 100 / (y2 - 1 - y1 + 0.5); for fewer than 51 rows the last
// value lies a little above 100. Each finished row then calls IEProgressStep.
inline void StartRows(TProgressRec& Progress, int32_t y1, int32_t y2) {
    Progress.Counter = 0;
    Progress.PercentPerUnit = 100.0 / (y2 - 1 - y1 + 0.5);
}

// The progress of the workers that count rows from 0 over the whole height: after row r the integer
// part of r x 100 / height, so the last value stays below 100.
inline void ReportRow(TProgressRec& Progress, int32_t Row, int32_t Height) {
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, int32_t(Row * 100.0 / Height));
}

// Fills the rectangle with Colour through a solid brush, on any pixel format.
inline void FillSolid(TBitmap* Bitmap, TColor Colour, const TRect& Rect) {
    TCanvas* canvas = Bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(Colour);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(Rect);
}

inline TRGB* Row24(TBitmap* Bitmap, int32_t y) { return static_cast<TRGB*>(Bitmap->GetScanLine(y)); }
inline uint8_t* RowBytes(TBitmap* Bitmap, int32_t y) { return static_cast<uint8_t*>(Bitmap->GetScanLine(y)); }

inline bool Is24(TBitmap* Bitmap) { return Bitmap && Bitmap->GetPixelFormat() == pf24bit; }

// Calls Fn(pixel) for every pixel of the rectangle (x2, y2 exclusive) of a 24-bit bitmap, clipped to the
// picture, with the row rule's progress after each row.
template <typename Fn>
void ForEachPixel(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& Progress,
                  Fn fn) {
    if (!Is24(Bitmap) || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    StartRows(Progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        TRGB* row = Row24(Bitmap, y);
        for (int32_t x = x1; x < x2; ++x)
            fn(row[x]);
        IEProgressStep(Progress);
    }
}

} // namespace imageview::proc
