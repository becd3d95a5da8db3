// The GIF picture class: a framework graphic that keeps a GIF file as a list of frames, each holding its
// LZW-coded raster data as read and decoding it into a bitmap only when asked. It reads, draws, copies
// and writes GIF files (FcGIF_write.cpp), reducing deeper pictures with ColorReduction, and registers
// itself with the framework's picture class for ".gif" and the clipboard format "GIF Image".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Graphics.h"

// The module's string table.
constexpr int32_t sGIFUnknownVersion = 61092;
constexpr int32_t sGIFEncodingError = 61093;
constexpr int32_t sGIFCorruptData = 61094;
constexpr int32_t sGIFCodeSizeRange = 61095;
constexpr int32_t sGIFColorCount = 61096;
constexpr int32_t sGIFUnknownExtension = 61097;
constexpr int32_t sGIFNoDataToWrite = 61098;
constexpr int32_t sGIFCannotResize = 61099;
constexpr int32_t sGIFImageDescription = 61100;
std::string GIFString(int32_t Id);

// A colour table: Count entries of red, green, blue; entries beyond Count are zero.
struct TGIFColorTable {
    int32_t Count = 0;
    uint8_t Colors[256][3] = {};
};

// The image-level data that copies of a TGIFImage share.
class TGIFData : public TSharedImage {
  public:
    TGIFData();
    ~TGIFData() override;
    TStringList* Comment; // the image comment, owned
    uint8_t AspectRatio = 0;
    uint8_t BitsPerPixel = 0; // of the global colour table
    uint8_t ColorResBits = 0;
    TGIFColorTable ColorTable; // the global table, Count 0 when the file has none

  protected:
    void FreeHandle() override;
};

// One frame's coded picture, shared by copies of the frame.
class TGIFItem : public TSharedImage {
  public:
    TGIFItem();
    ~TGIFItem() override;
    // The minimum code size byte and the data sub-blocks up to their terminator; null until read or
    // encoded.
    std::unique_ptr<TMemoryStream> ImageData;
    int32_t Width = 0, Height = 0;
    uint8_t PackedFields = 0;
    uint8_t BitsPerPixel = 0;  // 0 = not set
    TGIFColorTable ColorTable; // the local table, or a copy of the global one

  protected:
    void FreeHandle() override;
};

enum TGIFExtensionType : uint8_t { etGraphicControl, etPlainText, etApplication, etComment };

// One extension block kept with a frame: its bytes after the label as read, and its data sub-blocks, one
// string each.
class TExtension : public TPersistent {
  public:
    TExtension() = default;
    ~TExtension() override;
    void Assign(const TPersistent* Source) override;
    TGIFExtensionType ExtType = etGraphicControl;
    TStringList* Data = nullptr; // owned, may be absent
    std::vector<uint8_t> Header; // 6 bytes graphic control, 13 plain text, 12 application, none comment
};

class TGIFImage;
class TAnimatedCursorImage;

class TGIFFrame : public TPersistent {
  public:
    explicit TGIFFrame(TGIFImage* AOwner);
    ~TGIFFrame() override;
    void Assign(const TPersistent* Source) override;
    void AssignTo(TPersistent* Dest) const override;

    // The frame's picture, decoded from its raster data on first use.
    TBitmap* FrameBitmap();
    bool HasBitmap() const { return FBitmap != nullptr; }
    // 0 when the frame has neither bitmap nor raster data, else the bitmap's (decoding it).
    int32_t GetWidth();
    int32_t GetHeight();
    // The lines of the frame's comment extension; null when it has none, unless ForWriting asks for one.
    TStringList* GetComment(bool ForWriting = false);
    // Draws the frame stretched onto Rect, leaving out its transparent colour when Transparent asks so.
    void DrawFrame(TCanvas* ACanvas, const TRect& Rect, bool Transparent);

    TGIFImage* GetOwner() const { return FOwner; }
    TGIFItem* GetImage() const { return FImage; }
    std::vector<std::unique_ptr<TExtension>>& GetExtensions() { return FExtensions; }
    int32_t GetLeft() const { return FLeft; }
    void SetLeft(int32_t Value) { FLeft = Value; }
    int32_t GetTop() const { return FTop; }
    void SetTop(int32_t Value) { FTop = Value; }
    bool GetInterlaced() const { return FInterlaced; }
    bool GetCorrupted() const { return FCorrupted; }
    bool GetGreyScale() const { return FGreyScale; }
    void SetGreyScale(bool Value) { FGreyScale = Value; }
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value) { FTransparentColor = Value; }
    uint16_t GetDelay() const { return FDelay; }
    void SetDelay(uint16_t Value) { FDelay = Value; }
    uint8_t GetDisposalMethod() const { return FDisposalMethod; }
    void SetDisposalMethod(uint8_t Value) { FDisposalMethod = Value & 7; }
    bool GetLocalColors() const { return FLocalColors; }

  private:
    friend class TGIFImage;
    // A fresh empty item, flags cleared, no transparent colour, position (0, 0), no delay.
    void Reset();
    void AssignGraphic(TGraphic* Graphic);
    void ReadRasterData(TMemoryStream* Source);
    void Decode();

    TGIFImage* FOwner;
    std::unique_ptr<TBitmap> FBitmap;
    TGIFItem* FImage = nullptr;
    std::vector<std::unique_ptr<TExtension>> FExtensions;
    int32_t FLeft = 0, FTop = 0;
    bool FInterlaced = false;
    bool FCorrupted = false;
    bool FGreyScale = false;
    TColor FTransparentColor = clNone;
    uint16_t FDelay = 0;
    uint8_t FDisposalMethod = 0;
    bool FLocalColors = false;
};

class TGIFImage : public TGraphic {
  public:
    TGIFImage();
    ~TGIFImage() override;
    void Assign(const TPersistent* Source) override;
    void AssignTo(TPersistent* Dest) const override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // True only for a TGIFImage sharing this one's data.
    bool Equals(TGraphic* Graphic) override;
    bool GetEmpty() const override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    HPALETTE GetPalette() const override;
    bool GetTransparent() const override;
    // A GIF image's size comes from its frames: both raise EInvalidGraphicOperation.
    void SetWidth(int32_t Value) override;
    void SetHeight(int32_t Value) override;
    // A 32-bit length, then the file.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // The clipboard must be open. Loading reads its "GIF Image" item, when it holds one, without decoding
    // (the handle is not used), and frame 0 then takes the clipboard's CF_DIB as its bitmap when there is
    // one of the frame's size and the frame has no transparent colour; without that item, a bitmap loaded
    // from AFormat and AData becomes the image.
    void LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette) override;
    // Frame 0's bitmap fills the arguments; when every frame holds raster data, the file with its length
    // is placed as "GIF Image" as well. An image without frames does nothing.
    void SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) override;
    TGraphic* NewInstance() const override { return new TGIFImage; }
    // Appends a frame made from Graphic and makes it current; returns its index.
    virtual int32_t AppendFrame(TGraphic* Graphic);

    // Releases the shared data and frees every frame: an empty image of no version.
    void ResetImage();
    // Reads Size bytes of GIF file from Stream (0 or less: an empty image); DecodeFirst decodes frame 0.
    void ParseStream(int64_t Size, TStream* Stream, bool DecodeFirst);
    // Writes the file, preceded by its 32-bit length when WithLength is set.
    void WriteGIF(TStream* Stream, bool WithLength);
    // The screen grows to hold every frame: the largest right and bottom edges.
    void RecomputeScreenSize();

    int32_t GetFrameCount() const { return int32_t(FFrames.size()); }
    TGIFFrame* GetFrame(int32_t Index) const { return FFrames.at(size_t(Index)).get(); }
    TGIFData* GetImage() const { return FImage; }
    uint8_t GetVersion() const { return FVersion; } // 0 none, 1 "87a", 2 "89a"
    int32_t GetCurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int32_t Value) { FCurrentFrame = Value; }
    uint16_t GetScreenWidth() const { return FScreenWidth; }
    uint16_t GetScreenHeight() const { return FScreenHeight; }
    TColor GetBackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
    bool GetLooping() const { return FLooping; }
    void SetLooping(bool Value) { FLooping = Value; }
    bool GetCorrupted() const { return FCorrupted; }
    uint16_t GetRepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(uint16_t Value) { FRepeatCount = Value; }
    TStringList* GetComment() const { return FImage->Comment; }

  private:
    friend class TGIFFrame;
    TBitmap* CurrentBitmap() const;
    // A 32-bit length, then ParseStream over that many bytes.
    void ReadWithLength(TStream* Stream, bool DecodeFirst);
    void ReadHeader(TMemoryStream* S);
    TGIFFrame* ReadFrame(TMemoryStream* S, std::vector<std::unique_ptr<TExtension>>& Extensions);
    void ApplyExtensions(TGIFFrame* Frame);
    void CheckLoop(const TExtension& Extension);
    void KeepComments(std::vector<std::unique_ptr<TExtension>>& Extensions);
    void AssignImage(const TGIFImage* Source);
    void AssignFrame(const TGIFFrame* Source);
    // One frame per icon frame, each delayed by its display rate (FcGIF_cursor.cpp).
    void AssignCursor(const TAnimatedCursorImage* Source);
    void DecodeFirstFrame();
    void ReportProgress(TProgressStage Stage, uint8_t Percent, const std::string& Msg = {});
    // Writing (FcGIF_write.cpp).
    void CompressBitmap(TGIFFrame* Frame);
    void CompressDIBStream(TGIFFrame* Frame, TMemoryStream* Stream);
    void SyncControlExtension(TGIFFrame* Frame);
    void WriteFile(TStream* S);
    void WriteFrame(TStream* S, TGIFFrame* Frame);

    TGIFData* FImage = nullptr;
    uint8_t FVersion = 0;
    std::vector<std::unique_ptr<TGIFFrame>> FFrames;
    int32_t FCurrentFrame = -1;
    uint16_t FScreenWidth = 0, FScreenHeight = 0;
    TColor FBackgroundColor = clNone;
    bool FLooping = false;
    bool FCorrupted = false;
    uint16_t FRepeatCount = 1;
};

// Codes the rows of a 1-, 4- or 8-bit device-independent bitmap (Header and its bottom-up Pixels) as GIF
// raster data: the minimum code size byte, the data sub-blocks and their terminator. Progress gets the
// whole percentage of rows done after every row.
void EncodeLZW(TStream* Stream, const BITMAPINFOHEADER& Header, const uint8_t* Pixels,
               const std::function<void(uint8_t Percent)>& Progress);

// Helpers of the unit's reading and writing halves.
namespace gif_detail {
// Raises EInvalidGraphicOperation with the string table's message Id.
[[noreturn]] void Raise(int32_t Id);
// Raises EInvalidGraphicOperation with the framework's "Stream read error".
[[noreturn]] void StreamReadError();
// The framework colour of table entry Index.
TColor ColorOf(const TGIFColorTable& Table, int32_t Index);
// 1 for 2 entries up to 8 for 256; any other count raises 61096.
uint8_t BitsForColorCount(int32_t Count);
// What the LZW decoder reads and where it writes: the raster data from its start, the frame's size and
// bits per pixel, the interlaced flag, and the depth of the rows, 1 (indices, into zeroed rows) or 32
// (device pixels, the colour of each index from Colors; pixels the data leaves out get colour 0).
struct TDecodeInput {
    TMemoryStream* Data;
    int32_t Width, Height, Depth;
    bool Interlaced;
    uint8_t BitsPerPixel;
    const uint32_t* Colors;
};
// Decodes the frame's codes into Bits, a bottom-up bitmap of In's size and depth; returns the corrupted
// verdict. Progress gets the whole percentage of the raster data read after every code.
bool DecodeLZW(const TDecodeInput& In, uint8_t* Bits, const std::function<void(uint8_t)>& Progress);
} // namespace gif_detail

// When true (always, in this program), a frame whose data is cut short is kept and marked corrupted.
extern bool GIFLoadCorrupted;

// The clipboard format "GIF Image".
uint32_t CF_GIF();
// Registers TGIFImage with the picture class for "gif" and for the clipboard format, once; the program and
// its tools call it at start, before any window reads the graphic filter.
void RegisterGIFImage();
void UnregisterGIFImage();
