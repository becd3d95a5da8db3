// What the parts of the TIFF codec share: byte-order helpers, the guard of IFD walks, the working
// variables of the page being read and the row decoding they drive, and TIFF's own CIELab encoding.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "imagecore/iedefs.h"
#include "imageio/Tiffilt.h"
#include "imageio/ieformats.h"

class TIEBitmap;
class TIEMask;

// Pages a walk follows at most; a longer chain is taken as hostile.
constexpr int32_t TIFFMaxPages = 65536;

inline uint16_t TIFFGet16(const uint8_t* p, bool Intel) {
    return Intel ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t TIFFGet32(const uint8_t* p, bool Intel) {
    return Intel ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)
                 : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void TIFFPut16(uint8_t* p, uint16_t v, bool Intel) {
    p[Intel ? 0 : 1] = uint8_t(v);
    p[Intel ? 1 : 0] = uint8_t(v >> 8);
}
inline void TIFFPut32(uint8_t* p, uint32_t v, bool Intel) {
    for (int32_t i = 0; i < 4; ++i)
        p[Intel ? i : 3 - i] = uint8_t(v >> (8 * i));
}

// Tag numbers the codec reads and copies by name.
enum : uint16_t {
    TagImageWidth = 256,
    TagImageLength = 257,
    TagBitsPerSample = 258,
    TagCompression = 259,
    TagPhotometric = 262,
    TagFillOrder = 266,
    TagDocumentName = 269,
    TagImageDescription = 270,
    TagMake = 271,
    TagModel = 272,
    TagStripOffsets = 273,
    TagOrientation = 274,
    TagSamplesPerPixel = 277,
    TagRowsPerStrip = 278,
    TagStripByteCounts = 279,
    TagXResolution = 282,
    TagYResolution = 283,
    TagPlanarConfig = 284,
    TagPageName = 285,
    TagXPosition = 286,
    TagYPosition = 287,
    TagT4Options = 292,
    TagResolutionUnit = 296,
    TagPageNumber = 297,
    TagSoftware = 305,
    TagDateTime = 306,
    TagPredictor = 317,
    TagWhitePoint = 318,
    TagPrimaryChromaticities = 319,
    TagColorMap = 320,
    TagTileWidth = 322,
    TagTileLength = 323,
    TagTileOffsets = 324,
    TagTileByteCounts = 325,
    TagExtraSamples = 338,
    TagJPEGProc = 512,
    TagJPEGInterchange = 513,
    TagJPEGInterchangeLength = 514,
    TagYCbCrCoefficients = 529,
    TagYCbCrPositioning = 531,
    TagReferenceBlackWhite = 532,
    TagCopyright = 33432,
    TagExifIFD = 34665,
    TagUserComment = 37510,
};

// Bytes of one value of a field type (0 for an unknown type).
int32_t TIFFTypeSize(uint16_t Type);

// The IFDs a walk has met: a chain that comes back to one of them, or grows past TIFFMaxPages, ends.
class TIFDVisits {
  public:
    bool Enter(uint32_t Offset) { return seen_.size() < size_t(TIFFMaxPages) && seen_.insert(Offset).second; }

  private:
    std::unordered_set<uint32_t> seen_;
};

// Walks the IFD chain of the TIFF whose header lies at HeaderPos (Env's stream, base and size set) and
// loads IFD Index into Env. Pages receives the IFDs met; false when the header is not "II" or "MM".
bool TIFFWalkChain(TTIFFEnv& Env, int64_t HeaderPos, int32_t Index, int32_t& Pages, bool& Found);
// Loads the IFD at Offset into Env's entries; false when its entry count lies past the stream's end.
bool TIFFLoadIFD(TTIFFEnv& Env, uint32_t Offset);
// Reads Count bytes at Base + Offset, as far as the stream holds them; the bytes read.
int32_t TIFFReadAt(const TTIFFEnv& Env, int64_t Offset, void* Buffer, int32_t Count);

// The tag values of the page being read that its rows are decoded with.
struct TTIFFVars {
    int32_t ImageWidth = 0;
    int32_t ImageLength = 0;
    int32_t SamplesPerPixel = 1;
    int32_t BitsPerSample = 1;
    int32_t RowsPerStrip = 0;
    int32_t TileWidth = -1;
    int32_t TileLength = -1;
    int32_t Photometric = 2;
    int32_t PlanarConfig = 1;
    int32_t Orientation = 1;
    int32_t Compression = 1;
    int32_t Predictor = 1;
    int32_t ResolutionUnit = 2;
    int32_t T4Options = 0;
    int32_t FillOrder = 1;
    int32_t ExtraSamples = 0;
    int32_t JPEGProc = 0;
    bool HasJPEGInterchange = false;
    uint32_t JPEGInterchange = 0;
    uint32_t JPEGInterchangeLength = 0;
    std::string Software;
    std::vector<int32_t> StripOffsets, StripByteCounts, TileOffsets, TileByteCounts;
    std::vector<TRGB> ColorMap; // 2^BitsPerSample entries, or empty
    TTIFFLZWDecompFunc LZWDecompFunc = nullptr;
    bool IntelOrder = true;
    TIEMask* Mask = nullptr;
    bool NoAlpha = false;
};

// The pixel layouts the row decoding turns into pixels.
enum TTIFFLayout : uint8_t {
    tlNone,
    tlBilevel,
    tlRGB8,
    tlRGB16,
    tlRGB15,
    tlPalette,
    tlPaletteAlpha,
    tlGrey,
    tlGrey16,
    tlCMYK,
    tlCIELab,
    tlPlanarRGB
};

// The layout of a page, tlNone when its rows can't be decoded (compression, samples, bits, predictor,
// photometric class or planes outside what the row decoding knows).
TTIFFLayout TIFFPageLayout(const TTIFFVars& Vars);

// One strip or tile of chunky samples: Rows rows of Width pixels, placed at bitmap row FirstRow and
// column X. Rows and pixels outside the bitmap are decoded and dropped.
struct TTIFFBlock {
    int32_t FirstRow = 0;
    int32_t Rows = 0;
    int32_t Width = 0;
    int32_t X = 0;
    uint8_t* Data = nullptr;
    int32_t Size = 0;
};

// Decodes a block into Bitmap (ie24RGB or ie1g) and the mask; a row that can't be decoded sets the abort
// flag and ends the block. Each row counts one progress step. The rows written, from the first.
int32_t TIFFDecodeBlock(const TTIFFVars& Vars, TTIFFLayout Layout, TIEBitmap* Bitmap, const TTIFFBlock& Block,
                        TProgressRec& Progress);
// Decodes the same rows of the red, green and blue plane strips into Bitmap; the rows written.
int32_t TIFFDecodePlanes(const TTIFFVars& Vars, TIEBitmap* Bitmap, int32_t FirstRow, int32_t Rows,
                         const TTIFFBlock Planes[3], TProgressRec& Progress);

// TIFF's CIELab encoding: L* scaled to 0..255, a* and b* as signed bytes; D65 white, sRGB primaries.
TRGB TIFFCIELabToRGB(uint8_t L, int8_t a, int8_t b);
void TIFFRGBToCIELab(TRGB Colour, uint8_t Lab[3]);
