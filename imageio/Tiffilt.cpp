// The TIFF reader: walks to the wanted page, reads its tags into the working variables and the
// parameters (with the EXIF sub-directory), then decodes its strips, tiles or planes through the row
// decoding (or an old-style JPEG stream through the JPEG codec) and applies the Orientation tag.
#include <algorithm>
#include <cstring>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iegeom.h"
#include "imagecore/iemask.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Tiffilt_internal.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int32_t CompOldJPEG = 6;
constexpr int32_t JPEGProcLossless = 14;

// --- tags --------------------------------------------------------------------------------------------------

// False when BitsPerSample lists values that differ.
bool ReadBitsPerSample(const TTIFFEnv& env, TTIFFVars& v) {
    const int32_t count = std::min(TIFFGetDataLength(env, TagBitsPerSample), 16);
    if (count <= 1) {
        v.BitsPerSample = TIFFReadSingleValDef(env, TagBitsPerSample, 1);
        return true;
    }
    v.BitsPerSample = TIFFReadIndexValN(env, TagBitsPerSample, 0);
    for (int32_t i = 1; i < count; ++i)
        if (TIFFReadIndexValN(env, TagBitsPerSample, i) != v.BitsPerSample) return false;
    return true;
}

// The colour map's 16-bit values keep their high byte; entries the tag doesn't hold stay black.
void ReadColorMap(const TTIFFEnv& env, TTIFFVars& v) {
    v.ColorMap.clear();
    if (TIFFFindTAG(TagColorMap, env) < 0 || v.BitsPerSample < 1 || v.BitsPerSample > 16) return;
    const int32_t entries = 1 << v.BitsPerSample;
    std::vector<int32_t> values;
    TIFFReadArrayIntegers(env, values, TagColorMap);
    values.resize(size_t(entries) * 3, 0);
    v.ColorMap.resize(size_t(entries));
    for (int32_t i = 0; i < entries; ++i)
        v.ColorMap[size_t(i)] =
            CreateRGB(uint8_t(values[size_t(i)] >> 8), uint8_t(values[size_t(i + entries)] >> 8),
                      uint8_t(values[size_t(i + 2 * entries)] >> 8));
}

// False when the page can't be read at all.
bool ReadPageTags(const TTIFFEnv& env, TTIFFVars& v) {
    v.ImageWidth = TIFFReadSingleValDef(env, TagImageWidth, 0);
    v.ImageLength = TIFFReadSingleValDef(env, TagImageLength, 0);
    v.SamplesPerPixel = TIFFReadSingleValDef(env, TagSamplesPerPixel, 1);
    if (!ReadBitsPerSample(env, v)) return false;
    v.RowsPerStrip = TIFFReadSingleValDef(env, TagRowsPerStrip, v.ImageLength);
    if (v.RowsPerStrip <= 0 || v.RowsPerStrip > v.ImageLength) v.RowsPerStrip = v.ImageLength;
    v.TileWidth = TIFFReadSingleValDef(env, TagTileWidth, -1);
    v.TileLength = TIFFReadSingleValDef(env, TagTileLength, -1);
    v.Photometric = TIFFReadSingleValDef(env, TagPhotometric, 2);
    v.PlanarConfig = TIFFReadSingleValDef(env, TagPlanarConfig, 1);
    // One sample needs no planes of its own.
    if (v.PlanarConfig == 2 && v.SamplesPerPixel == 1) v.PlanarConfig = 1;
    v.Orientation = TIFFReadSingleValDef(env, TagOrientation, 1);
    v.Compression = TIFFReadSingleValDef(env, TagCompression, 1);
    v.Predictor = TIFFReadSingleValDef(env, TagPredictor, 1);
    v.ResolutionUnit = TIFFReadSingleValDef(env, TagResolutionUnit, 2);
    v.T4Options = TIFFReadSingleValDef(env, TagT4Options, 0);
    v.FillOrder = TIFFReadSingleValDef(env, TagFillOrder, 1);
    v.Software = TIFFReadString(env, TagSoftware);
    v.ExtraSamples = TIFFReadSingleValDef(env, TagExtraSamples, 0);
    v.JPEGProc = TIFFReadSingleValDef(env, TagJPEGProc, 0);
    v.HasJPEGInterchange = TIFFFindTAG(TagJPEGInterchange, env) >= 0;
    v.JPEGInterchange = uint32_t(TIFFReadSingleValDef(env, TagJPEGInterchange, 0));
    v.JPEGInterchangeLength = uint32_t(TIFFReadSingleValDef(env, TagJPEGInterchangeLength, 0));
    TIFFReadArrayIntegers(env, v.StripOffsets, TagStripOffsets);
    TIFFReadArrayIntegers(env, v.StripByteCounts, TagStripByteCounts);
    TIFFReadArrayIntegers(env, v.TileOffsets, TagTileOffsets);
    TIFFReadArrayIntegers(env, v.TileByteCounts, TagTileByteCounts);
    if (v.SamplesPerPixel == 1 && v.BitsPerSample == 1 && v.Compression >= 1 && v.Compression <= 4 &&
        v.Photometric == 2)
        v.Photometric = 0;
    ReadColorMap(env, v);
    v.IntelOrder = env.IntelOrder;
    return true;
}

TIOTIFFCompression CompressionOf(const TTIFFVars& v) {
    switch (v.Compression) {
    case 1:
        return ioTIFF_UNCOMPRESSED;
    case 2:
        return ioTIFF_CCITT1D;
    case 3:
        return v.T4Options & 1 ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D;
    case 4:
        return ioTIFF_G4FAX;
    case 5:
        return ioTIFF_LZW;
    case 6:
        return ioTIFF_OLDJPEG;
    case 7:
        return ioTIFF_JPEG;
    case 32773:
        return ioTIFF_PACKBITS;
    default:
        return ioTIFF_UNKNOWN;
    }
}

// The EXIF values of the page's own IFD.
void ReadPageExif(const TTIFFEnv& env, const TTIFFVars& v, TIOParamsVals& p) {
    p.EXIF_Make = TIFFReadString(env, TagMake);
    p.EXIF_Model = TIFFReadString(env, TagModel);
    p.EXIF_DateTime = TIFFReadString(env, TagDateTime);
    p.EXIF_Orientation = v.Orientation;
    p.EXIF_XResolution = TIFFReadSingleRational(env, TagXResolution);
    p.EXIF_YResolution = TIFFReadSingleRational(env, TagYResolution);
    p.EXIF_ResolutionUnit = v.ResolutionUnit;
    p.EXIF_Software = v.Software;
    for (int32_t i = 0; i < 2; ++i)
        p.SetEXIF_WhitePoint(i, TIFFReadRationalIndex(env, TagWhitePoint, i));
    p.EXIF_YCbCrPositioning = TIFFReadSingleValDef(env, TagYCbCrPositioning, 0);
    for (int32_t i = 0; i < 6; ++i) {
        p.SetEXIF_PrimaryChromaticities(i, TIFFReadRationalIndex(env, TagPrimaryChromaticities, i));
        p.SetEXIF_ReferenceBlackWhite(i, TIFFReadRationalIndex(env, TagReferenceBlackWhite, i));
    }
    for (int32_t i = 0; i < 3; ++i)
        p.SetEXIF_YCbCrCoefficients(i, TIFFReadRationalIndex(env, TagYCbCrCoefficients, i));
    p.EXIF_Copyright = TIFFReadString(env, TagCopyright);
}

const struct {
    uint16_t Tag;
    double TIOParamsVals::*Field;
} ExifRationals[] = {
    {33434, &TIOParamsVals::EXIF_ExposureTime},           {33437, &TIOParamsVals::EXIF_FNumber},
    {37122, &TIOParamsVals::EXIF_CompressedBitsPerPixel}, {37377, &TIOParamsVals::EXIF_ShutterSpeedValue},
    {37378, &TIOParamsVals::EXIF_ApertureValue},          {37379, &TIOParamsVals::EXIF_BrightnessValue},
    {37380, &TIOParamsVals::EXIF_ExposureBiasValue},      {37381, &TIOParamsVals::EXIF_MaxApertureValue},
    {37382, &TIOParamsVals::EXIF_SubjectDistance},        {37386, &TIOParamsVals::EXIF_FocalLength},
    {41486, &TIOParamsVals::EXIF_FocalPlaneXResolution},  {41487, &TIOParamsVals::EXIF_FocalPlaneYResolution},
    {41493, &TIOParamsVals::EXIF_ExposureIndex},
};

const struct {
    uint16_t Tag;
    int32_t TIOParamsVals::*Field;
} ExifIntegers[] = {
    {34850, &TIOParamsVals::EXIF_ExposureProgram}, {37383, &TIOParamsVals::EXIF_MeteringMode},
    {37384, &TIOParamsVals::EXIF_LightSource},     {37385, &TIOParamsVals::EXIF_Flash},
    {40961, &TIOParamsVals::EXIF_ColorSpace},      {40962, &TIOParamsVals::EXIF_ExifImageWidth},
    {40963, &TIOParamsVals::EXIF_ExifImageHeight}, {41488, &TIOParamsVals::EXIF_FocalPlaneResolutionUnit},
    {41495, &TIOParamsVals::EXIF_SensingMethod},   {41728, &TIOParamsVals::EXIF_FileSource},
    {41729, &TIOParamsVals::EXIF_SceneType},
};

const struct {
    uint16_t Tag;
    std::string TIOParamsVals::*Field;
    bool InEntry; // the version tags: four bytes held in the entry
} ExifStrings[] = {
    {36864, &TIOParamsVals::EXIF_ExifVersion, true},
    {36867, &TIOParamsVals::EXIF_DateTimeOriginal, false},
    {36868, &TIOParamsVals::EXIF_DateTimeDigitized, false},
    {37520, &TIOParamsVals::EXIF_SubsecTime, false},
    {37521, &TIOParamsVals::EXIF_SubsecTimeOriginal, false},
    {37522, &TIOParamsVals::EXIF_SubsecTimeDigitized, false},
    {40960, &TIOParamsVals::EXIF_FlashPixVersion, true},
    {40964, &TIOParamsVals::EXIF_RelatedSoundFile, false},
};

// The values of the EXIF IFD; an empty environment (no EXIF IFD) gives zeros and empty strings.
void ReadExifIFD(const TTIFFEnv& exif, TIOParamsVals& p) {
    for (const auto& r : ExifRationals)
        p.*r.Field = TIFFReadSingleRational(exif, r.Tag);
    for (const auto& i : ExifIntegers)
        p.*i.Field = TIFFReadSingleValDef(exif, i.Tag, 0);
    for (const auto& s : ExifStrings)
        p.*s.Field = s.InEntry ? TIFFReadMiniString(exif, s.Tag) : TIFFReadString(exif, s.Tag);
    for (int32_t i = 0; i < 2; ++i)
        p.SetEXIF_ISOSpeedRatings(i, TIFFReadIndexValN(exif, 34855, i));
    const std::string comment = TIFFReadString(exif, TagUserComment);
    p.EXIF_UserCommentCode = comment.substr(0, 8);
    p.EXIF_UserComment = comment.size() > 8 ? comment.substr(8) : std::string();
}

void FillParams(const TTIFFEnv& env, const TTIFFEnv& exif, const TTIFFVars& v, int32_t pages,
                TIOParamsVals& p) {
    p.BitsPerSample = v.BitsPerSample;
    p.SamplesPerPixel = v.SamplesPerPixel;
    p.Width = v.ImageWidth;
    p.Height = v.ImageLength;
    p.TIFF_ImageCount = pages;
    p.TIFF_Orientation = v.Orientation;
    p.TIFF_Compression = CompressionOf(v);
    if (v.Photometric >= 0 && v.Photometric <= 6)
        p.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(v.Photometric);
    else if (v.Photometric == 8)
        p.TIFF_PhotometInterpret = ioTIFF_CIELAB;
    p.TIFF_PlanarConf = v.PlanarConfig;
    p.TIFF_DocumentName = TIFFReadString(env, TagDocumentName);
    p.TIFF_ImageDescription = TIFFReadString(env, TagImageDescription);
    p.TIFF_PageName = TIFFReadString(env, TagPageName);
    p.TIFF_PageNumber = TIFFReadIndexValN(env, TagPageNumber, 0);
    p.TIFF_PageCount = TIFFReadIndexValN(env, TagPageNumber, 1);
    ReadPageExif(env, v, p);
    ReadExifIFD(exif, p);
    if (TRGB* map = p.NewColorMap(int32_t(v.ColorMap.size())))
        std::copy(v.ColorMap.begin(), v.ColorMap.end(), map);
    const double factor = v.ResolutionUnit == 3 ? 2.54 : 1.0;
    p.DpiX = int32_t(Trunc(TIFFReadSingleRational(env, TagXResolution) * factor));
    p.DpiY = int32_t(Trunc(TIFFReadSingleRational(env, TagYResolution) * factor));
    if (p.DpiX == 0) p.DpiX = gSystemDPIX;
    if (p.DpiY == 0) p.DpiY = gSystemDPIY;
    p.TIFF_XPos = int32_t(Trunc(TIFFReadSingleRational(env, TagXPosition) * factor));
    p.TIFF_YPos = int32_t(Trunc(TIFFReadSingleRational(env, TagYPosition) * factor));
}

// --- sizes -------------------------------------------------------------------------------------------------

// Whether the page's declared size could come out of the stream's bytes (the best case of each
// compression) and fits the bitmap cap, before anything is allocated.
bool PlausibleSize(const TTIFFVars& v, TTIFFLayout layout, int64_t streamBytes) {
    const int64_t w = v.ImageWidth, h = v.ImageLength;
    if (w > IEMaxReaderSide || h > IEMaxReaderSide) return false;
    const int64_t bitmapBytes = (layout == tlBilevel ? (w + 7) / 8 : w * 3) * h;
    if (bitmapBytes > IEMaxReaderBytes) return false;
    const int64_t rawBytes = (w * v.SamplesPerPixel * v.BitsPerSample + 7) / 8 * h;
    switch (v.Compression) {
    case 2:
    case 3:
    case 4:
        return h <= streamBytes * 8 + 8; // a row costs at least one bit
    case 5:
        return rawBytes <= streamBytes * 1400 + 65536; // LZW yields at most about 1,400 bytes a byte
    case 32773:
        return rawBytes <= streamBytes * 64 + 65536; // two bytes make a run of 128
    default:
        return rawBytes <= streamBytes + 65536;
    }
}

// --- decoding ------------------------------------------------------------------------------------------

// The bytes of one strip or tile: Count of them (to the stream's end when Count is 0), as far as the
// stream holds them.
std::vector<uint8_t> ReadBlock(const TTIFFEnv& env, uint32_t offset, uint32_t count) {
    const int64_t available = std::max<int64_t>(env.StreamSize - (env.Base + int64_t(offset)), 0);
    std::vector<uint8_t> data(
        size_t(std::min<int64_t>(count == 0 ? available : std::min<int64_t>(count, available), INT32_MAX)));
    data.resize(size_t(TIFFReadAt(env, offset, data.data(), int32_t(data.size()))));
    return data;
}

uint32_t CountAt(const std::vector<int32_t>& counts, size_t i) {
    return i < counts.size() ? uint32_t(counts[i]) : 0;
}

// The rows written from the top.
int32_t DecodeStrips(const TTIFFEnv& env, const TTIFFVars& v, TTIFFLayout layout, TIEBitmap* bitmap,
                     TProgressRec& progress) {
    progress.PercentPerUnit = 100.0 / v.ImageLength;
    progress.Counter = 0;
    const size_t needed = size_t((int64_t(v.ImageLength) + v.RowsPerStrip - 1) / v.RowsPerStrip);
    const size_t strips = std::min(v.StripOffsets.size(), needed);
    int32_t done = 0;
    for (size_t i = 0; i < strips && !IEAborting(progress) && done == int32_t(i) * v.RowsPerStrip; ++i) {
        std::vector<uint8_t> data =
            ReadBlock(env, uint32_t(v.StripOffsets[i]), CountAt(v.StripByteCounts, i));
        TTIFFBlock block;
        block.FirstRow = int32_t(i) * v.RowsPerStrip;
        block.Rows = std::min(v.RowsPerStrip, v.ImageLength - block.FirstRow);
        block.Width = v.ImageWidth;
        block.Data = data.data();
        block.Size = int32_t(data.size());
        done = block.FirstRow + TIFFDecodeBlock(v, layout, bitmap, block, progress);
    }
    return done;
}

// StripOffsets in three equal thirds: the red, green and blue planes. The rows written from the top.
int32_t DecodePlanes(const TTIFFEnv& env, const TTIFFVars& v, TIEBitmap* bitmap, TProgressRec& progress) {
    progress.PercentPerUnit = 100.0 / v.ImageLength;
    progress.Counter = 0;
    const size_t perPlane = v.StripOffsets.size() / 3;
    const size_t needed = size_t((int64_t(v.ImageLength) + v.RowsPerStrip - 1) / v.RowsPerStrip);
    int32_t done = 0;
    for (size_t i = 0;
         i < std::min(perPlane, needed) && !IEAborting(progress) && done == int32_t(i) * v.RowsPerStrip;
         ++i) {
        std::vector<uint8_t> data[3];
        TTIFFBlock planes[3];
        for (size_t c = 0; c < 3; ++c) {
            const size_t k = c * perPlane + i;
            data[c] = ReadBlock(env, uint32_t(v.StripOffsets[k]), CountAt(v.StripByteCounts, k));
            planes[c].Width = v.ImageWidth;
            planes[c].Data = data[c].data();
            planes[c].Size = int32_t(data[c].size());
        }
        const int32_t first = int32_t(i) * v.RowsPerStrip;
        done = first + TIFFDecodePlanes(v, bitmap, first, std::min(v.RowsPerStrip, v.ImageLength - first),
                                        planes, progress);
    }
    return done;
}

void DecodeTiles(const TTIFFEnv& env, const TTIFFVars& v, TTIFFLayout layout,
                 const std::vector<int32_t>& offsets, const std::vector<int32_t>& counts, TIEBitmap* bitmap,
                 TProgressRec& progress) {
    // 1-bit tiles must start on a byte of the bitmap's rows.
    if (v.TileWidth <= 0 || v.TileLength <= 0 || v.PlanarConfig != 1 ||
        (layout == tlBilevel && v.TileWidth % 8 != 0)) {
        IESetAborting(progress);
        return;
    }
    const int64_t across = (int64_t(v.ImageWidth) + v.TileWidth - 1) / v.TileWidth;
    const int64_t down = (int64_t(v.ImageLength) + v.TileLength - 1) / v.TileLength;
    const size_t tiles = size_t(std::min<int64_t>(int64_t(offsets.size()), across * down));
    progress.PercentPerUnit = 100.0 / (double(across) * down * v.TileLength);
    progress.Counter = 0;
    for (size_t t = 0; t < tiles && !IEAborting(progress); ++t) {
        std::vector<uint8_t> data = ReadBlock(env, uint32_t(offsets[t]), CountAt(counts, t));
        TTIFFBlock block;
        block.FirstRow = int32_t(int64_t(t) / across) * v.TileLength;
        block.X = int32_t(int64_t(t) % across) * v.TileWidth;
        block.Rows = v.TileLength;
        block.Width = v.TileWidth;
        block.Data = data.data();
        block.Size = int32_t(data.size());
        TIFFDecodeBlock(v, layout, bitmap, block, progress);
    }
}

// The JPEG interchange stream of an old-style JPEG page, read by the JPEG codec.
void ReadOldJPEG(const TTIFFEnv& env, const TTIFFVars& v, TIEBitmap* bitmap, TProgressRec& progress) {
    const std::vector<uint8_t> data = ReadBlock(env, v.JPEGInterchange, v.JPEGInterchangeLength);
    TMemoryStream jpeg;
    if (!data.empty()) jpeg.WriteBuffer(data.data(), int32_t(data.size()));
    jpeg.SetPosition(0);
    TIOParamsVals params;
    ReadJPegStream(&jpeg, bitmap, params, progress, false);
}

bool TakesAlpha(const TTIFFVars& v) {
    return (v.SamplesPerPixel == 4 && (v.ExtraSamples == 2 || v.Photometric == 2)) ||
           (v.SamplesPerPixel == 2 && v.BitsPerSample == 8);
}

// --- orientation ---------------------------------------------------------------------------------------

void Orient(TIEBitmap* b, int32_t orientation) {
    const TIEOrientation upright = IEOrientationOf(orientation);
    _RotateEx(b, upright.Angle, false, TRGB{});
    if (upright.Mirror) _FlipEx(b, fdHorizontal);
}

// The alpha mask takes the same turns as the picture, as a grey picture of its own.
void OrientMask(TIEMask* mask, int32_t orientation) {
    TIEBitmap grey;
    grey.SetLocation(ieMemory);
    grey.Allocate(mask->GetWidth(), mask->GetHeight(), ie24RGB);
    for (int32_t y = 0; y < mask->GetHeight(); ++y) {
        const uint8_t* m = mask->GetScanLine(y);
        TRGB* p = static_cast<TRGB*>(grey.GetScanLine(y));
        for (int32_t x = 0; x < mask->GetWidth(); ++x)
            p[x] = TRGB{m[x], m[x], m[x]};
    }
    Orient(&grey, orientation);
    const bool full = mask->GetFull();
    mask->AllocateBits(grey.GetWidth(), grey.GetHeight(), 8);
    for (int32_t y = 0; y < grey.GetHeight(); ++y) {
        uint8_t* m = mask->GetScanLine(y);
        const TRGB* p = static_cast<TRGB*>(grey.GetScanLine(y));
        for (int32_t x = 0; x < grey.GetWidth(); ++x)
            m[x] = p[x].g;
    }
    mask->SetFull(full);
}

// False when the memory can't be had.
bool AllocatePage(TIEBitmap* bitmap, const TTIFFVars& v, TTIFFLayout layout) {
    try {
        return bitmap->Allocate(v.ImageWidth, v.ImageLength, layout == tlBilevel ? ie1g : ie24RGB);
    } catch (const Exception&) {
        return false;
    }
}

// Rows from From on are set to black (white on bilevel pages), so that rows the file never reaches hold
// no stale memory.
void ClearRows(TIEBitmap* bitmap, int32_t from, TTIFFLayout layout) {
    for (int32_t y = from; y < bitmap->GetHeight(); ++y)
        std::memset(bitmap->GetScanLine(y), layout == tlBilevel ? 0xFF : 0, size_t(bitmap->GetRowLen()));
}

void DecodePage(const TTIFFEnv& env, const TTIFFVars& v, TTIFFLayout layout, TIEBitmap* bitmap,
                TProgressRec& progress) {
    const bool tiled = v.TileWidth > 0 || v.TileLength > 0;
    const std::vector<int32_t>& offsets = tiled && !v.TileOffsets.empty() ? v.TileOffsets : v.StripOffsets;
    if (offsets.empty()) {
        IESetAborting(progress); // a page without data
        ClearRows(bitmap, 0, layout);
    } else if (tiled) {
        ClearRows(bitmap, 0, layout);
        DecodeTiles(env, v, layout, offsets,
                    &offsets == &v.TileOffsets ? v.TileByteCounts : v.StripByteCounts, bitmap, progress);
    } else {
        ClearRows(bitmap,
                  layout == tlPlanarRGB ? DecodePlanes(env, v, bitmap, progress)
                                        : DecodeStrips(env, v, layout, bitmap, progress),
                  layout);
    }
}

// The alpha mask: (re)made at the page's size, opaque, unless alpha is kept out of play.
void PrepareMask(const TTIFFVars& v, int32_t width, int32_t height, bool ignoreAlpha, TIEMask*& mask) {
    if (ignoreAlpha) return;
    if (TakesAlpha(v) && !mask) mask = new TIEMask;
    if (!mask) return;
    mask->AllocateBits(width, height, 8);
    mask->Fill(255);
}

void ReadPixels(const TTIFFEnv& env, TTIFFVars& v, TIEBitmap* bitmap, TProgressRec& progress, TIEMask*& mask,
                bool ignoreAlpha) {
    if (v.Compression == CompOldJPEG && v.HasJPEGInterchange && v.JPEGProc != JPEGProcLossless) {
        ReadOldJPEG(env, v, bitmap, progress);
        PrepareMask(v, bitmap->GetWidth(), bitmap->GetHeight(), ignoreAlpha, mask);
        return;
    }
    // TIFFPageLayout refuses a page of no size.
    const TTIFFLayout layout = TIFFPageLayout(v);
    if (layout == tlNone || !PlausibleSize(v, layout, env.StreamSize)) {
        IESetAborting(progress);
        return;
    }
    PrepareMask(v, v.ImageWidth, v.ImageLength, ignoreAlpha, mask);
    v.Mask = ignoreAlpha ? nullptr : mask;
    v.NoAlpha = ignoreAlpha;
    if (!AllocatePage(bitmap, v, layout)) {
        IESetAborting(progress);
        return;
    }
    DecodePage(env, v, layout, bitmap, progress);
}

} // namespace

void TIFFReadStream(TIEBitmap* Bitmap, TStream* Stream, int32_t& NumImages, TIOParamsVals* IOParams,
                    TProgressRec& Progress, bool Preview, TIEMask*& AlphaChannel, bool TranslateBase,
                    bool IgnoreAlpha) {
    NumImages = 0;
    TTIFFEnv env;
    env.Stream = Stream;
    env.StreamSize = Stream->GetSize();
    const int64_t start = Stream->GetPosition();
    env.Base = TranslateBase ? start : 0;
    bool found = false;
    if (!TIFFWalkChain(env, start, IOParams ? IOParams->TIFF_ImageIndex : -1, NumImages, found)) {
        IESetAborting(Progress);
        return;
    }
    // Counting pages only. A reader asked for a page that isn't there (also none at all: a first IFD
    // offset of 0, or past the end) fails.
    if (!IOParams) return;
    if (!found) {
        IOParams->TIFF_ImageCount = NumImages;
        IESetAborting(Progress);
        return;
    }
    TTIFFEnv exif = env;
    exif.Entries.clear();
    const uint32_t exifOffset = uint32_t(TIFFReadSingleValDef(env, TagExifIFD, 0));
    if (exifOffset > 0) TIFFLoadIFD(exif, exifOffset);
    TTIFFVars v;
    if (!ReadPageTags(env, v)) {
        IESetAborting(Progress);
        return;
    }
    FillParams(env, exif, v, NumImages, *IOParams);
    // The tags the stream holds are kept, but no picture is read from a directory cut short.
    if (env.CutOff) {
        IESetAborting(Progress);
        return;
    }
    if (v.Compression == 5) {
        v.LZWDecompFunc = IOParams->TIFF_LZWDecompFunc ? IOParams->TIFF_LZWDecompFunc : DefTIFF_LZWDECOMPFUNC;
        if (!v.LZWDecompFunc) {
            IESetAborting(Progress);
            return;
        }
    }
    // Without the picture the tags alone give the size, and a side of 0 or past 2^31 - 1 (read as negative)
    // is none. Reading the picture refuses such a page as it lays it out, unless an old-style JPEG stream
    // gives the size (an EXIF thumbnail's directory often has no size tags).
    if (Preview) {
        if (v.ImageWidth < 1 || v.ImageLength < 1) IESetAborting(Progress);
        return;
    }
    ReadPixels(env, v, Bitmap, Progress, AlphaChannel, IgnoreAlpha);
    if (IEAborting(Progress) || !IOParams->TIFF_ApplyOrientation || v.Orientation == 1) return;
    Orient(Bitmap, v.Orientation);
    if (AlphaChannel && !IgnoreAlpha) OrientMask(AlphaChannel, v.Orientation);
}
