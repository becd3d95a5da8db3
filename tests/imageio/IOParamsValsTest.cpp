/*
 * Tests TIOParamsVals, the parameter block for image reading and writing. The tests cover its
 * constructor defaults and what SetDefaultParams resets and keeps. They also cover what ResetInfo
 * clears, Assign's deep copy, the bounds on indexed EXIF accessors and the format text from
 * GetFileTypeStr. TiffHookGuard swaps the global TIFF decoder hook so a test can check that new
 * and reset objects pick it up.
 */
#include "imageio/IOParamsVals.h"

#include "imageio/DarurIdIO.h"

#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "platform/rtl/Classes.h"

namespace {

// Returns its input buffer; only the function's address is compared.
uint8_t* FakeTiffDecoderFn(uint8_t* d, int32_t, int32_t, void*&) { return d; }

// Sets the global TIFF decoder hook for one test.
class TiffHookGuard {
  public:
    // Saves the current global hook before installing f, and the destructor puts it back so later
    // tests see the old hook.
    explicit TiffHookGuard(TTIFFLZWDecompFunc f) : saved(DefTIFF_LZWDECOMPFUNC) { DefTIFF_LZWDECOMPFUNC = f; }
    ~TiffHookGuard() { DefTIFF_LZWDECOMPFUNC = saved; }

  private:
    TTIFFLZWDecompFunc saved;
};

} // namespace

TEST(TIOParamsVals, NewObjectHasTheDefaults) {
    TIOParamsVals p;
    EXPECT_EQ(p.FileType, 0);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    EXPECT_EQ(p.Width, 0);
    EXPECT_EQ(p.Height, 0);
    EXPECT_EQ(p.DpiX, 0);
    EXPECT_EQ(p.DpiY, 0);
    EXPECT_EQ(p.JPEG_Quality, 50);
    EXPECT_EQ(p.PNG_Compression, 5);
    EXPECT_DOUBLE_EQ(p.TGA_Gamma, 2.2);
    EXPECT_EQ(p.GIF_Version, "GIF89a");
    EXPECT_EQ(p.GetFileTypeStr(), "");
    EXPECT_EQ(p.ColorMap, nullptr);
    EXPECT_EQ(p.ColorMapCount, 0);
    EXPECT_TRUE(p.TIFF_ApplyOrientation);
    EXPECT_GT(p.TGA_Date, 40000.0); // today, as days since 1899
    // The date is a whole number of days, with no time-of-day fraction.
    EXPECT_EQ(p.TGA_Date, double(int64_t(p.TGA_Date)));
}

TEST(TIOParamsVals, SetDefaultParamsResetsSettingsButKeepsJpegWarnings) {
    TIOParamsVals p;
    p.CUR_XHotSpot = 5;
    p.CUR_YHotSpot = 6;
    p.ICO_Background = CreateRGB(1, 2, 3);
    p.CUR_Background = CreateRGB(1, 2, 3);
    p.JPEG_Warnings = 3;
    p.JPEG_LastWarning = 7;
    p.NewColorMap(4);
    p.FileName = "x.jpg";
    p.IPTC_Info->AddStringItem(2, 120, "caption");
    p.SetDefaultParams();
    EXPECT_EQ(p.CUR_XHotSpot, 0);
    EXPECT_EQ(p.CUR_YHotSpot, 0);
    EXPECT_EQ(p.ICO_Background, CreateRGB(255, 255, 255));
    EXPECT_EQ(p.CUR_Background, CreateRGB(255, 255, 255));
    // SetDefaultParams leaves the warning counters as they were.
    EXPECT_EQ(p.JPEG_Warnings, 3);
    EXPECT_EQ(p.JPEG_LastWarning, 7);
    EXPECT_EQ(p.ColorMap, nullptr);
    EXPECT_EQ(p.ColorMapCount, 0);
    EXPECT_EQ(p.FileName, "");
    EXPECT_EQ(p.IPTC_Info->GetCount(), 0);
}

TEST(TIOParamsVals, HookSlotsAreCopiedWhenDefaultsAreSet) {
    // This object is built before the hook is installed, so its slot starts null.
    TIOParamsVals before;
    TiffHookGuard guard(FakeTiffDecoderFn);
    EXPECT_EQ(before.TIFF_LZWDecompFunc, nullptr);
    TIOParamsVals after;
    EXPECT_EQ(after.TIFF_LZWDecompFunc, &FakeTiffDecoderFn);
    // Resetting the defaults copies in the hook that is installed now.
    before.SetDefaultParams();
    EXPECT_EQ(before.TIFF_LZWDecompFunc, &FakeTiffDecoderFn);
}

TEST(TIOParamsVals, ResetInfoForgetsWhatWasReadAndKeepsTheRest) {
    TIOParamsVals p;
    p.Width = 640;
    p.Height = 480;
    p.DpiX = p.DpiY = 300;
    p.FileType = ioTIFF;
    p.FileName = "a.tif";
    p.NewColorMap(2);
    p.JPEG_Quality = 90;
    p.IPTC_Info->AddStringItem(2, 120, "c");
    const uint8_t data[] = {1, 2};
    p.JPEG_MarkerList->AddMarker(0xE1, data, 2);
    p.EXIF_HasEXIFData = true;
    p.EXIF_Make = "cam";
    p.SetEXIF_WhitePoint(1, 0.5);
    p.GIF_Comments->Add("g");
    p.PXM_Comments->Add("p");
    p.TIFF_DocumentName = p.TIFF_ImageDescription = p.TIFF_PageName = "t";
    p.TGA_Descriptor = p.TGA_Author = p.TGA_ImageName = "t";
    // ResetInfo clears metadata, comments, markers and text fields, but keeps size, resolution,
    // type, name, palette and settings.
    p.ResetInfo();
    EXPECT_EQ(p.Width, 640);
    EXPECT_EQ(p.DpiY, 300);
    EXPECT_EQ(p.FileType, ioTIFF);
    EXPECT_EQ(p.FileName, "a.tif");
    EXPECT_EQ(p.ColorMapCount, 2);
    EXPECT_EQ(p.JPEG_Quality, 90);
    EXPECT_EQ(p.IPTC_Info->GetCount(), 0);
    EXPECT_EQ(p.JPEG_MarkerList->GetCount(), 0);
    EXPECT_FALSE(p.EXIF_HasEXIFData);
    EXPECT_EQ(p.EXIF_Make, "");
    EXPECT_EQ(p.GetEXIF_WhitePoint(1), 0.0);
    EXPECT_EQ(p.GIF_Comments->GetCount(), 0);
    EXPECT_EQ(p.PXM_Comments->GetCount(), 0);
    for (const std::string* s : {&p.TIFF_DocumentName, &p.TIFF_ImageDescription, &p.TIFF_PageName,
                                 &p.TGA_Descriptor, &p.TGA_Author, &p.TGA_ImageName})
        EXPECT_EQ(*s, "");
}

TEST(TIOParamsVals, AssignCopiesDeeplyExceptOwnerWarningsAndMissingThumbnail) {
    TIOParamsVals src;
    src.Width = 12;
    src.JPEG_Warnings = 9;
    src.GIF_Comments->Add("hello");
    src.IPTC_Info->AddStringItem(2, 120, "desc");
    TRGB* map = src.NewColorMap(3);
    map[2] = CreateRGB(10, 20, 30);
    src.SetEXIF_ISOSpeedRatings(1, 400);
    src.EXIF_Bitmap = std::make_unique<TIEBitmap>();
    src.EXIF_Bitmap->Allocate(4, 3, ie24RGB);

    TDarurIdIO owner(nullptr);
    // Assign must keep this owner rather than take the source's.
    TIOParamsVals dst(&owner);
    dst.Assign(&src);
    EXPECT_EQ(dst.fDarurIdIO, &owner);
    EXPECT_EQ(dst.Width, 12);
    EXPECT_EQ(dst.JPEG_Warnings, 0);
    EXPECT_EQ(dst.GIF_Comments->Get(0), "hello");
    EXPECT_EQ(dst.IPTC_Info->GetStrings(0), "desc");
    ASSERT_EQ(dst.ColorMapCount, 3);
    // The palette is a separate copy, not shared with the source.
    EXPECT_NE(dst.ColorMap.get(), src.ColorMap.get());
    EXPECT_EQ(dst.ColorMap[2], CreateRGB(10, 20, 30));
    EXPECT_EQ(dst.GetEXIF_ISOSpeedRatings(1), 400);
    ASSERT_NE(dst.EXIF_Bitmap, nullptr);
    EXPECT_EQ(dst.EXIF_Bitmap->GetWidth(), 4);

    TIOParamsVals plain; // no palette, no thumbnail
    // A source with no palette clears dst's palette, but dst keeps the thumbnail it already has.
    dst.Assign(&plain);
    EXPECT_EQ(dst.ColorMap, nullptr);
    EXPECT_EQ(dst.ColorMapCount, 0);
    ASSERT_NE(dst.EXIF_Bitmap, nullptr);
    EXPECT_EQ(dst.EXIF_Bitmap->GetWidth(), 4);
}

// Out-of-range indices, negative or too large, are ignored on writes and read back as 0.
TEST(TIOParamsVals, IndexedExifAccessorsIgnoreIndicesOutsideTheirArrays) {
    TIOParamsVals p;
    p.SetEXIF_ISOSpeedRatings(2, 100);
    p.SetEXIF_ReferenceBlackWhite(-1, 1.0);
    p.SetEXIF_PrimaryChromaticities(5, 0.25);
    p.SetEXIF_YCbCrCoefficients(3, 9.0);
    EXPECT_EQ(p.GetEXIF_ISOSpeedRatings(2), 0);
    EXPECT_EQ(p.GetEXIF_ISOSpeedRatings(-1), 0);
    EXPECT_EQ(p.GetEXIF_PrimaryChromaticities(5), 0.25);
    EXPECT_EQ(p.GetEXIF_PrimaryChromaticities(6), 0.0);
    EXPECT_EQ(p.GetEXIF_YCbCrCoefficients(2), 0.0);
    EXPECT_EQ(p.GetEXIF_WhitePoint(1000000), 0.0);
}

TEST(TIOParamsVals, FileTypeStringNamesTheFormatAndItsDetails) {
    TIOParamsVals p;
    const struct {
        TIEFileTypeCode type;
        void (*set)(TIOParamsVals&);
        const char* text;
    } cases[] = {
        {ioTIFF, [](TIOParamsVals& q) { q.TIFF_Compression = ioTIFF_UNKNOWN; }, "TIFF Bitmap (TIF)"},
        {ioTIFF, [](TIOParamsVals& q) { q.TIFF_Compression = ioTIFF_G3FAX2D; },
         "TIFF Bitmap (TIF) Group 3 Fax 2D"},
        {ioJPEG, [](TIOParamsVals& q) { q.JPEG_ColorSpace = ioJPEG_RGB; }, "JPEG Bitmap (JPG)"},
        {ioJPEG, [](TIOParamsVals& q) { q.JPEG_ColorSpace = ioJPEG_CMYK; }, "JPEG Bitmap (JPG) CMYK"},
        {ioPCX, [](TIOParamsVals& q) { q.PCX_Compression = ioPCX_UNCOMPRESSED; },
         "PaintBrush (PCX) Uncompressed"},
        {ioBMP, [](TIOParamsVals& q) { q.BMP_Version = ioBMP_BMOS2V1; }, "Windows Bitmap (BMP) OS/2 v.1"},
        {ioPNG, [](TIOParamsVals& q) { q.PNG_Interlaced = true; },
         "Portable Network Graphics (PNG) Interlaced"},
        {ioTGA, [](TIOParamsVals& q) { q.TGA_Compressed = false; }, "Targa Bitmap (TGA) Uncompressed"},
        {ioTGA, [](TIOParamsVals& q) { q.TGA_Compressed = true; }, "Targa Bitmap (TGA) Compressed"},
        {ioJ2K, [](TIOParamsVals& q) { q.J2000_ColorSpace = ioJ2000_GRAYLEV; },
         "JPEG2000 Code Stream (J2K) Gray level"},
        {ioWMF, [](TIOParamsVals&) {}, "Windows Metafile (WMF)"},
        {77, [](TIOParamsVals&) {}, ""},
    };
    // Each case starts from the defaults, so a detail set by an earlier case cannot leak into the
    // text. Type 77 is not a known format and gives an empty string.
    for (const auto& c : cases) {
        p.SetDefaultParams();
        p.FileType = c.type;
        c.set(p);
        EXPECT_EQ(p.GetFileTypeStr(), c.text);
    }
}
