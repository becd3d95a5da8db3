// The 150 numbered transition effects the slide stage draws its frames with: the effect table, the
// routines several effects share (progress extents, mirrored copy, blend, rotation) and the builders of
// the clip regions the reveal effects draw through. Works on platform/vcl bitmaps and platform/gdi
// regions; every effect draws one frame from scratch over the old picture held by the frame bitmap.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Types.h"

class TBitmap;
class TCanvas;

// Display is the frame bitmap (already holding the old picture), Image the new picture of the same size,
// R = (0, 0, width, height), Step the control's step (1..100), Progress 1..99.
using TEffectProc = void (*)(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step,
                             int32_t Progress);

struct TEffect {
    const char* Name;
    TEffectProc Proc;
};

// Indexed by style number, 1 to 150; style 0 (the owner's drawing) has no entry.
struct TStageEffects {
    static constexpr int32_t Low = 1;
    static constexpr int32_t High = 150;
    TEffect Entries[High];
    const TEffect& operator[](int32_t Style) const { return Entries[Style - Low]; }
    const TEffect* begin() const { return Entries; }
    const TEffect* end() const { return Entries + High; }
};
extern const TStageEffects StageEffects;

// Effects 118 to 122 work on rows of 32-bit pixels, so both their bitmaps must be 32 bits per pixel;
// every other effect uses only drawing operations and takes any pixel format.
constexpr bool IsPixelEffect(int32_t No) { return No >= 118 && No <= 122; }

// W, H: the rectangle's size; X, Y: the progress share of width and height, both taken from the longer
// side; S: the step's share of the longer side measured against 90.
void CalcProgressExtent(const TRect& R, int32_t Step, int32_t Progress, int32_t& W, int32_t& H, int32_t& X,
                        int32_t& Y, int32_t& S);

// One stretching copy of Source (cut to Bitmap) onto Dest of Canvas, mirrored across the named axes.
void MirrorCopyRect(TCanvas* Canvas, const TRect& Dest, TBitmap* Bitmap, const TRect& Source, bool MirrorHorz,
                    bool MirrorVert);

// Both bitmaps 32 bits per pixel: each colour byte of Dest becomes the Percent blend towards Src.
void MergeTransparent(TBitmap* Dest, TBitmap* Src, int32_t Percent);

// Both bitmaps 32 bits per pixel: Src turned by Angle about (Cx, Cy) is drawn over Dest wherever it reaches.
void MergeRotate(TBitmap* Dest, TBitmap* Src, int32_t Cx, int32_t Cy, long double Angle);

// Turns Points[0..High] about (Cx, Cy) by Angle (radians, clockwise on the screen).
void RotatePoints(TPoint* Points, int32_t High, int32_t Cx, int32_t Cy, long double Angle);

// Region builders; the caller owns and releases the returned region.
HRGN CreateBarsRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t S, int32_t RowKind, int32_t ColKind);
HRGN CreateShredRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColKind);
HRGN CreateSpeckleRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColKind);
HRGN CreateTriangleRgn(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
HRGN CreateArcRgn(int32_t Cx, int32_t Cy, int32_t Radius, long double StartAngle, long double EndAngle,
                  int32_t Count);

// clang-format off
#define STAGEFX_EFFECT(NNN) \
    void Effect##NNN(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress);
STAGEFX_EFFECT(001) STAGEFX_EFFECT(002) STAGEFX_EFFECT(003) STAGEFX_EFFECT(004) STAGEFX_EFFECT(005)
STAGEFX_EFFECT(006) STAGEFX_EFFECT(007) STAGEFX_EFFECT(008) STAGEFX_EFFECT(009) STAGEFX_EFFECT(010)
STAGEFX_EFFECT(011) STAGEFX_EFFECT(012) STAGEFX_EFFECT(013) STAGEFX_EFFECT(014) STAGEFX_EFFECT(015)
STAGEFX_EFFECT(016) STAGEFX_EFFECT(017) STAGEFX_EFFECT(018) STAGEFX_EFFECT(019) STAGEFX_EFFECT(020)
STAGEFX_EFFECT(021) STAGEFX_EFFECT(022) STAGEFX_EFFECT(023) STAGEFX_EFFECT(024) STAGEFX_EFFECT(025)
STAGEFX_EFFECT(026) STAGEFX_EFFECT(027) STAGEFX_EFFECT(028) STAGEFX_EFFECT(029) STAGEFX_EFFECT(030)
STAGEFX_EFFECT(031) STAGEFX_EFFECT(032) STAGEFX_EFFECT(033) STAGEFX_EFFECT(034) STAGEFX_EFFECT(035)
STAGEFX_EFFECT(036) STAGEFX_EFFECT(037) STAGEFX_EFFECT(038) STAGEFX_EFFECT(039) STAGEFX_EFFECT(040)
STAGEFX_EFFECT(041) STAGEFX_EFFECT(042) STAGEFX_EFFECT(043) STAGEFX_EFFECT(044) STAGEFX_EFFECT(045)
STAGEFX_EFFECT(046) STAGEFX_EFFECT(047) STAGEFX_EFFECT(048) STAGEFX_EFFECT(049) STAGEFX_EFFECT(050)
STAGEFX_EFFECT(051) STAGEFX_EFFECT(052) STAGEFX_EFFECT(053) STAGEFX_EFFECT(054) STAGEFX_EFFECT(055)
STAGEFX_EFFECT(056) STAGEFX_EFFECT(057) STAGEFX_EFFECT(058) STAGEFX_EFFECT(059) STAGEFX_EFFECT(060)
STAGEFX_EFFECT(061) STAGEFX_EFFECT(062) STAGEFX_EFFECT(063) STAGEFX_EFFECT(064) STAGEFX_EFFECT(065)
STAGEFX_EFFECT(066) STAGEFX_EFFECT(067) STAGEFX_EFFECT(068) STAGEFX_EFFECT(069) STAGEFX_EFFECT(070)
STAGEFX_EFFECT(071) STAGEFX_EFFECT(072) STAGEFX_EFFECT(073) STAGEFX_EFFECT(074) STAGEFX_EFFECT(075)
STAGEFX_EFFECT(076) STAGEFX_EFFECT(077) STAGEFX_EFFECT(078) STAGEFX_EFFECT(079) STAGEFX_EFFECT(080)
STAGEFX_EFFECT(081) STAGEFX_EFFECT(082) STAGEFX_EFFECT(083) STAGEFX_EFFECT(084) STAGEFX_EFFECT(085)
STAGEFX_EFFECT(086) STAGEFX_EFFECT(087) STAGEFX_EFFECT(088) STAGEFX_EFFECT(089) STAGEFX_EFFECT(090)
STAGEFX_EFFECT(091) STAGEFX_EFFECT(092) STAGEFX_EFFECT(093) STAGEFX_EFFECT(094) STAGEFX_EFFECT(095)
STAGEFX_EFFECT(096) STAGEFX_EFFECT(097) STAGEFX_EFFECT(098) STAGEFX_EFFECT(099) STAGEFX_EFFECT(100)
STAGEFX_EFFECT(101) STAGEFX_EFFECT(102) STAGEFX_EFFECT(103) STAGEFX_EFFECT(104) STAGEFX_EFFECT(105)
STAGEFX_EFFECT(106) STAGEFX_EFFECT(107) STAGEFX_EFFECT(108) STAGEFX_EFFECT(109) STAGEFX_EFFECT(110)
STAGEFX_EFFECT(111) STAGEFX_EFFECT(112) STAGEFX_EFFECT(113) STAGEFX_EFFECT(114) STAGEFX_EFFECT(115)
STAGEFX_EFFECT(116) STAGEFX_EFFECT(117) STAGEFX_EFFECT(118) STAGEFX_EFFECT(119) STAGEFX_EFFECT(120)
STAGEFX_EFFECT(121) STAGEFX_EFFECT(122) STAGEFX_EFFECT(123) STAGEFX_EFFECT(124) STAGEFX_EFFECT(125)
STAGEFX_EFFECT(126) STAGEFX_EFFECT(127) STAGEFX_EFFECT(128) STAGEFX_EFFECT(129) STAGEFX_EFFECT(130)
STAGEFX_EFFECT(131) STAGEFX_EFFECT(132) STAGEFX_EFFECT(133) STAGEFX_EFFECT(134) STAGEFX_EFFECT(135)
STAGEFX_EFFECT(136) STAGEFX_EFFECT(137) STAGEFX_EFFECT(138) STAGEFX_EFFECT(139) STAGEFX_EFFECT(140)
STAGEFX_EFFECT(141) STAGEFX_EFFECT(142) STAGEFX_EFFECT(143) STAGEFX_EFFECT(144) STAGEFX_EFFECT(145)
STAGEFX_EFFECT(146) STAGEFX_EFFECT(147) STAGEFX_EFFECT(148) STAGEFX_EFFECT(149) STAGEFX_EFFECT(150)
#undef STAGEFX_EFFECT
