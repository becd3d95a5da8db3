// Bitmap and window helpers of the form controls: the background beneath a transparent windowless
// control, stretched copies with a transparent colour, embossed (disabled) pictures, text shortened
// with "...", removal of a queued message, a command-line tokenizer and small memory routines. FcCtrls
// and ToolEdit use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

// Paints what lies beneath the windowless Control (its parent's background and the controls below it)
// into Canvas, whose origin is the control's top left; nothing when Control or its parent is missing.
void PaintParentBackground(TControl* Control, TCanvas* Canvas);

// A stretched copy of the source rectangle onto the destination rectangle that leaves the destination
// as it was wherever the source has KeyColour (a COLORREF).
void KeyedStretchBlt(HDC DstDC, int32_t DstX, int32_t DstY, int32_t DstW, int32_t DstH, HDC SrcDC,
                     int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH, HPALETTE Palette,
                     COLORREF KeyColour);
// The same for a bitmap onto a canvas. A destination size below 1 takes the bitmap's; a source size below
// 1 takes the whole bitmap. KeyColour clNone copies without transparency; clDefault takes the colour of
// the bitmap's bottom-left pixel; a monochrome bitmap keys white.
void KeyedStretchBitmap(TCanvas* Dest, TBitmap* Bitmap, TColor KeyColour, int32_t DstX, int32_t DstY,
                        int32_t DstW, int32_t DstH, int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH);
void KeyedStretchBitmapRect(TCanvas* Dest, int32_t DstX, int32_t DstY, int32_t DstW, int32_t DstH,
                            const TRect& SrcRect, TBitmap* Bitmap, TColor KeyColour);

// A new bitmap of Bitmap's size filled with BackColour, where every pixel of MaskColour becomes
// ShadowColour with (when DrawHighlight) a HighlightColour copy one pixel right and down beneath it.
// The caller owns the result.
TBitmap* MakeDisabledBitmap(TBitmap* Bitmap, TColor MaskColour, TColor BackColour, TColor HighlightColour,
                            TColor ShadowColour, bool DrawHighlight);
TBitmap* MakeDisabledGlyph(TBitmap* Bitmap, TColor MaskColour);
// Draws the opaque pixels of an image-list entry as a silhouette: highlight one pixel right and down,
// then shadow at X, Y.
void DrawImageEmbossed(TCustomImageList* ImageList, TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index,
                       TColor HighlightColour, TColor ShadowColour, bool DrawHighlight);

// Text itself when it fits MaxWidth on Canvas; otherwise the longest shortened prefix followed by "..."
// that fits, removing at least two characters, down to "..." alone (returned even when too wide).
std::string ShortenText(const std::string& Text, TCanvas* Canvas, int32_t MaxWidth);

// Removes the first queued message MessageId for Window (null: any window of the thread); a quit
// message removed so is posted again.
void DiscardMessage(HWND Window, uint32_t MessageId);
// True when the active window is one of this program's windows.
bool IsOwnWindowActive();
// Shows "Function not yet implemented" in an information box and ends the operation (EAbort).
[[noreturn]] void ShowNotImplemented();

int32_t RectWidth(const TRect& R);
int32_t RectHeight(const TRect& R);
COLORREF PaletteRelative(TColor Colour);

// A zero-filled block (null for a size of 0 or less); ReleaseAlloc frees it and clears the pointer.
void* ZeroedAlloc(int64_t Size);
void ReleaseAlloc(void*& Pointer);
bool SameBytes(const void* A, const void* B, size_t Count);
void* OffsetPointer(void* Pointer, ptrdiff_t Bytes);
void CopyBytes(void* Dest, const void* Source, size_t Count);

// The longest token the tokenizer returns; longer ones are cut to it (the rest of the token is skipped).
constexpr size_t kMaxCommandToken = 256;
// One token of a command line from Position (0-based): blanks and control characters are skipped, as are
// empty quoted arguments; a token runs to the next blank outside double quotes, without its quotes.
// Returns the position after the token; Token is empty at the end of the text.
size_t NextCommandToken(std::string_view Text, size_t Position, std::string& Token);
int32_t CommandTokenCount(const std::string& Text);
// Token N (from 0); empty when the text has fewer.
void CommandToken(const std::string& Text, int32_t N, std::string& Token);
// First: the first token; Rest: the others joined with single blanks, each token that holds a blank or
// another separator in double quotes, so that Rest tokenises back to the same tokens. The text is read
// as a zero-terminated string: it ends at its first NUL character.
void SplitProgramAndArgs(const std::string& Text, std::string& First, std::string& Rest);
// A zero-terminated copy of Text in a new buffer of Text.size() + 1 characters.
std::unique_ptr<char[]> DuplicateText(const std::string& Text);
