// Defaults, reset, copy, description and palette handling of the image parameters.
#include "imageio/IOParamsVals.h"

#include <chrono>
#include <ctime>

#include "imagecore/iebitmap.h"
#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "imageio/DarurIdIO.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Today at midnight, local time, as days since 30 December 1899.
double Today() {
    // Reads the wall clock once; only the calendar date is used, so the time of day is dropped and
    // the result always falls on midnight.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r converts to the local calendar, so the day is the local one rather than the UTC
    // one near midnight.
    localtime_r(&now, &local);
    using namespace std::chrono;
    // tm_year counts years from 1900 and tm_mon runs 0 to 11, hence the +1900 and +1 before
    // building a civil date whose count is days since 1970-01-01.
    const sys_days day =
        year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} / unsigned(local.tm_mday);
    // Shifts the 1970 epoch to the 1899 one: the epoch day itself counts 0 and comes out as 0 +
    // 25569 = 25569.
    constexpr int32_t DaysFrom1899To1970 = 25569;
    return double(day.time_since_epoch().count() + DaysFrom1899To1970);
}

// An index that is negative or not below N yields a value-initialized T (0 for the numeric arrays
// here). The sign is checked before the size_t cast so that -1 cannot wrap to a huge
// in-range-looking value.
template <typename T, size_t N> T ElementOrZero(const T (&a)[N], int32_t Index) {
    return Index >= 0 && size_t(Index) < N ? a[Index] : T{};
}

// Writes outside 0 to N-1 are dropped without any signal to the caller.
template <typename T, size_t N> void SetElement(T (&a)[N], int32_t Index, T Value) {
    if (Index >= 0 && size_t(Index) < N) a[Index] = Value;
}

} // namespace

// The four owned lists are built in the initializer list because SetDefaultParams, called in the
// body, calls Clear on each of them.
TIOParamsVals::TIOParamsVals(TDarurIdIO* Owner)
    : fDarurIdIO(Owner), GIF_Comments(std::make_unique<TStringList>()),
      JPEG_MarkerList(std::make_unique<TIEMarkerList>()), IPTC_Info(std::make_unique<TIEIPTCInfoList>()),
      PXM_Comments(std::make_unique<TStringList>()) {
    // Besides resetting every format field, this pulls Width, Height and the DPI from the owner
    // when it has them.
    SetDefaultParams();
}

TIOParamsVals::~TIOParamsVals() = default;

// Drops the palette and zeroes the count together, so a null ColorMap always pairs with
// ColorMapCount 0.
void TIOParamsVals::FreeColorMap() {
    ColorMap.reset();
    ColorMapCount = 0;
}

// Any previous palette is freed first, even when Count is 0. A count of 0 or less leaves no
// palette and returns nullptr; otherwise the entries are value-initialized and the returned
// pointer stays owned here until the next FreeColorMap or NewColorMap.
TRGB* TIOParamsVals::NewColorMap(int32_t Count) {
    FreeColorMap();
    if (Count <= 0) return nullptr;
    ColorMap = std::make_unique<TRGB[]>(size_t(Count));
    ColorMapCount = Count;
    return ColorMap.get();
}

// Each source is optional: with no owner, no bitmap or no attached view, the matching fields keep
// whatever values they held.
void TIOParamsVals::ApplyOwnerDefaults() {
    if (!fDarurIdIO) return;
    if (TBitmap* bitmap = fDarurIdIO->GetBitmap()) {
        Width = bitmap->GetWidth();
        Height = bitmap->GetHeight();
    }
    if (TIEView* view = fDarurIdIO->GetAttachedDarurId()) {
        DpiX = view->GetDpiX();
        DpiY = view->GetDpiY();
    }
}

// Width, Height, DpiX and DpiY are set only through ApplyOwnerDefaults, so without an owner bitmap
// or view they survive a reset unchanged.
void TIOParamsVals::SetDefaultParams() {
    FreeColorMap();
    FileName.clear();
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    ApplyOwnerDefaults();
    FileType = ioUnknown;

    TIFF_Compression = ioTIFF_UNCOMPRESSED;
    TIFF_ImageIndex = 0;
    TIFF_PhotometInterpret = ioTIFF_RGB;
    TIFF_PlanarConf = 1;
    TIFF_XPos = TIFF_YPos = 0;
    TIFF_DocumentName.clear();
    TIFF_ImageDescription.clear();
    TIFF_PageName.clear();
    TIFF_PageNumber = TIFF_PageCount = 0;
    TIFF_Orientation = 1;
    TIFF_LZWDecompFunc = DefTIFF_LZWDECOMPFUNC;
    TIFF_LZWCompFunc = DefTIFF_LZWCOMPFUNC;
    TIFF_ApplyOrientation = true;
    TIFF_ImageCount = 0;

    GIF_Version = "GIF89a";
    GIF_ImageIndex = GIF_XPos = GIF_YPos = GIF_DelayTime = 0;
    GIF_FlagTranspColor = false;
    GIF_TranspColor = TRGB{};
    GIF_Interlaced = false;
    GIF_WinWidth = GIF_WinHeight = 0;
    GIF_Background = TRGB{};
    GIF_Ratio = 0;
    GIF_Comments->Clear();
    GIF_LZWDecompFunc = DefGIF_LZWDECOMPFUNC;
    GIF_LZWCompFunc = DefGIF_LZWCOMPFUNC;
    GIF_ImageCount = 0;

    JPEG_ColorSpace = ioJPEG_YCbCr;
    JPEG_Quality = 50;
    JPEG_DCTMethod = ioJPEG_ISLOW;
    JPEG_OptimalHuffman = false;
    JPEG_Smooth = 0;
    JPEG_Progressive = false;
    JPEG_Scale = ioJPEG_FULLSIZE;
    JPEG_MarkerList->Clear();
    JPEG_ScaleUsed = 1;
    JPEG_FullWidth = JPEG_FullHeight = 0;

    J2000_ColorSpace = ioJ2000_RGB;
    J2000_Rate = 1.0;
    J2000_ScalableBy = ioJ2000_Rate;

    PCX_Version = 5;
    PCX_Compression = ioPCX_RLE;
    BMP_Version = ioBMP_BM3;
    BMP_Compression = ioBMP_UNCOMPRESSED;

    ICO_ImageIndex = 0;
    ICO_Background = CreateRGB(255, 255, 255);
    CUR_ImageIndex = CUR_XHotSpot = CUR_YHotSpot = 0;
    CUR_Background = CreateRGB(255, 255, 255);

    PNG_Interlaced = false;
    PNG_Background = TRGB{};
    PNG_Filter = ioPNG_FILTER_NONE;
    PNG_Compression = 5;

    TGA_XPos = TGA_YPos = 0;
    TGA_Compressed = true;
    TGA_Descriptor.clear();
    TGA_Author.clear();
    // The TGA date default is taken from the clock on every reset, so two resets on different days
    // give different values.
    TGA_Date = Today();
    TGA_ImageName.clear();
    TGA_Background = TRGB{};
    TGA_AspectRatio = 1.0;
    TGA_Gamma = 2.2;
    TGA_GrayLevel = false;

    IPTC_Info->Clear();
    PXM_Comments->Clear();
    AVI_FrameCount = AVI_FrameDelayTime = 0;
    // Clears the EXIF strings, numbers and arrays and releases the EXIF thumbnail bitmap.
    ResetEXIF();
}

// Clears only the text and metadata carried with an image (comments, markers, IPTC, EXIF, TIFF and
// TGA strings); format settings, dimensions and the palette stay as they are.
void TIOParamsVals::ResetInfo() {
    IPTC_Info->Clear();
    JPEG_MarkerList->Clear();
    ResetEXIF();
    GIF_Comments->Clear();
    TIFF_DocumentName.clear();
    TIFF_ImageDescription.clear();
    TIFF_PageName.clear();
    TGA_Descriptor.clear();
    TGA_Author.clear();
    TGA_ImageName.clear();
    PXM_Comments->Clear();
}

// The fields are reset through pointer lists grouped by type; a new EXIF string, integer or double
// is left untouched by a reset unless it is added to the matching list.
void TIOParamsVals::ResetEXIF() {
    EXIF_HasEXIFData = false;
    EXIF_Bitmap.reset();
    for (std::string* s :
         {&EXIF_ImageDescription, &EXIF_Make, &EXIF_Model, &EXIF_Software, &EXIF_DateTime, &EXIF_Copyright,
          &EXIF_ExifVersion, &EXIF_DateTimeOriginal, &EXIF_DateTimeDigitized, &EXIF_SubsecTime,
          &EXIF_SubsecTimeOriginal, &EXIF_SubsecTimeDigitized, &EXIF_FlashPixVersion, &EXIF_RelatedSoundFile,
          &EXIF_UserComment, &EXIF_UserCommentCode})
        s->clear();
    for (int32_t* i : {&EXIF_Orientation, &EXIF_ResolutionUnit, &EXIF_YCbCrPositioning, &EXIF_ExposureProgram,
                       &EXIF_MeteringMode, &EXIF_LightSource, &EXIF_Flash, &EXIF_ColorSpace,
                       &EXIF_ExifImageWidth, &EXIF_ExifImageHeight, &EXIF_FocalPlaneResolutionUnit,
                       &EXIF_SensingMethod, &EXIF_FileSource, &EXIF_SceneType})
        *i = 0;
    for (double* d :
         {&EXIF_XResolution, &EXIF_YResolution, &EXIF_ExposureTime, &EXIF_FNumber,
          &EXIF_CompressedBitsPerPixel, &EXIF_ShutterSpeedValue, &EXIF_ApertureValue, &EXIF_BrightnessValue,
          &EXIF_ExposureBiasValue, &EXIF_MaxApertureValue, &EXIF_SubjectDistance, &EXIF_FocalLength,
          &EXIF_FocalPlaneXResolution, &EXIF_FocalPlaneYResolution, &EXIF_ExposureIndex})
        *d = 0;
    // Range-for over the fixed arrays zeroes every element whatever their declared sizes.
    for (auto& v : EXIF_ISOSpeedRatings)
        v = 0;
    for (auto& v : EXIF_WhitePoint)
        v = 0;
    for (auto& v : EXIF_PrimaryChromaticities)
        v = 0;
    for (auto& v : EXIF_YCbCrCoefficients)
        v = 0;
    for (auto& v : EXIF_ReferenceBlackWhite)
        v = 0;
}

// Self-assignment must return early: NewColorMap frees this object's palette before copying, which
// for Source == this would free the very palette being copied from. The owner pointer is never
// copied, so the object stays tied to its own owner.
void TIOParamsVals::Assign(const TIOParamsVals* Source) {
    if (!Source || Source == this) return;
    const TIOParamsVals& s = *Source;
    BitsPerSample = s.BitsPerSample;
    SamplesPerPixel = s.SamplesPerPixel;
    Width = s.Width;
    Height = s.Height;
    DpiX = s.DpiX;
    DpiY = s.DpiY;
    FileType = s.FileType;

    TIFF_Compression = s.TIFF_Compression;
    TIFF_ImageIndex = s.TIFF_ImageIndex;
    TIFF_PhotometInterpret = s.TIFF_PhotometInterpret;
    TIFF_PlanarConf = s.TIFF_PlanarConf;
    TIFF_XPos = s.TIFF_XPos;
    TIFF_YPos = s.TIFF_YPos;
    TIFF_DocumentName = s.TIFF_DocumentName;
    TIFF_ImageDescription = s.TIFF_ImageDescription;
    TIFF_PageName = s.TIFF_PageName;
    TIFF_PageNumber = s.TIFF_PageNumber;
    TIFF_PageCount = s.TIFF_PageCount;
    TIFF_Orientation = s.TIFF_Orientation;
    TIFF_LZWDecompFunc = s.TIFF_LZWDecompFunc;
    TIFF_LZWCompFunc = s.TIFF_LZWCompFunc;
    TIFF_ApplyOrientation = s.TIFF_ApplyOrientation;

    GIF_Version = s.GIF_Version;
    GIF_ImageIndex = s.GIF_ImageIndex;
    GIF_XPos = s.GIF_XPos;
    GIF_YPos = s.GIF_YPos;
    GIF_DelayTime = s.GIF_DelayTime;
    GIF_FlagTranspColor = s.GIF_FlagTranspColor;
    GIF_TranspColor = s.GIF_TranspColor;
    GIF_Interlaced = s.GIF_Interlaced;
    GIF_WinWidth = s.GIF_WinWidth;
    GIF_WinHeight = s.GIF_WinHeight;
    GIF_Background = s.GIF_Background;
    GIF_Ratio = s.GIF_Ratio;
    // The owned lists copy their contents through their own Assign; the pointers are not shared,
    // so each object keeps its own lists.
    GIF_Comments->Assign(s.GIF_Comments.get());
    GIF_LZWDecompFunc = s.GIF_LZWDecompFunc;
    GIF_LZWCompFunc = s.GIF_LZWCompFunc;

    JPEG_ColorSpace = s.JPEG_ColorSpace;
    JPEG_Quality = s.JPEG_Quality;
    JPEG_DCTMethod = s.JPEG_DCTMethod;
    JPEG_OptimalHuffman = s.JPEG_OptimalHuffman;
    JPEG_Smooth = s.JPEG_Smooth;
    JPEG_Progressive = s.JPEG_Progressive;
    JPEG_Scale = s.JPEG_Scale;
    JPEG_MarkerList->Assign(s.JPEG_MarkerList.get());
    JPEG_ScaleUsed = s.JPEG_ScaleUsed;
    JPEG_FullWidth = s.JPEG_FullWidth;
    JPEG_FullHeight = s.JPEG_FullHeight;

    J2000_ColorSpace = s.J2000_ColorSpace;
    J2000_Rate = s.J2000_Rate;
    J2000_ScalableBy = s.J2000_ScalableBy;

    PCX_Version = s.PCX_Version;
    PCX_Compression = s.PCX_Compression;
    BMP_Version = s.BMP_Version;
    BMP_Compression = s.BMP_Compression;
    ICO_ImageIndex = s.ICO_ImageIndex;
    ICO_Background = s.ICO_Background;
    CUR_ImageIndex = s.CUR_ImageIndex;
    CUR_XHotSpot = s.CUR_XHotSpot;
    CUR_YHotSpot = s.CUR_YHotSpot;
    CUR_Background = s.CUR_Background;

    PNG_Interlaced = s.PNG_Interlaced;
    PNG_Background = s.PNG_Background;
    PNG_Filter = s.PNG_Filter;
    PNG_Compression = s.PNG_Compression;

    TGA_XPos = s.TGA_XPos;
    TGA_YPos = s.TGA_YPos;
    TGA_Compressed = s.TGA_Compressed;
    TGA_Descriptor = s.TGA_Descriptor;
    TGA_Author = s.TGA_Author;
    TGA_Date = s.TGA_Date;
    TGA_ImageName = s.TGA_ImageName;
    TGA_Background = s.TGA_Background;
    TGA_AspectRatio = s.TGA_AspectRatio;
    TGA_Gamma = s.TGA_Gamma;
    TGA_GrayLevel = s.TGA_GrayLevel;

    IPTC_Info->Assign(s.IPTC_Info.get());
    PXM_Comments->Assign(s.PXM_Comments.get());
    AssignEXIF(s);

    AVI_FrameCount = s.AVI_FrameCount;
    AVI_FrameDelayTime = s.AVI_FrameDelayTime;
    FileName = s.FileName;
    // The count is read only when the source actually has a palette; with none, NewColorMap(0)
    // frees ours and returns nullptr, so the copy is skipped. Example: a source with 16 entries
    // gives a fresh 16-entry palette filled from it.
    if (TRGB* map = NewColorMap(s.ColorMap ? s.ColorMapCount : 0))
        std::copy(s.ColorMap.get(), s.ColorMap.get() + s.ColorMapCount, map);
    GIF_ImageCount = s.GIF_ImageCount;
    TIFF_ImageCount = s.TIFF_ImageCount;
}

// The thumbnail bitmap is created here only when the source has one, then filled through
// TIEBitmap::Assign.
void TIOParamsVals::AssignEXIF(const TIOParamsVals& s) {
    EXIF_HasEXIFData = s.EXIF_HasEXIFData;
    if (s.EXIF_Bitmap) {
        if (!EXIF_Bitmap) EXIF_Bitmap = std::make_unique<TIEBitmap>();
        EXIF_Bitmap->Assign(s.EXIF_Bitmap.get());
    }
    EXIF_ImageDescription = s.EXIF_ImageDescription;
    EXIF_Make = s.EXIF_Make;
    EXIF_Model = s.EXIF_Model;
    EXIF_Orientation = s.EXIF_Orientation;
    EXIF_XResolution = s.EXIF_XResolution;
    EXIF_YResolution = s.EXIF_YResolution;
    EXIF_ResolutionUnit = s.EXIF_ResolutionUnit;
    EXIF_Software = s.EXIF_Software;
    EXIF_DateTime = s.EXIF_DateTime;
    std::copy(std::begin(s.EXIF_WhitePoint), std::end(s.EXIF_WhitePoint), EXIF_WhitePoint);
    std::copy(std::begin(s.EXIF_PrimaryChromaticities), std::end(s.EXIF_PrimaryChromaticities),
              EXIF_PrimaryChromaticities);
    std::copy(std::begin(s.EXIF_YCbCrCoefficients), std::end(s.EXIF_YCbCrCoefficients),
              EXIF_YCbCrCoefficients);
    EXIF_YCbCrPositioning = s.EXIF_YCbCrPositioning;
    std::copy(std::begin(s.EXIF_ReferenceBlackWhite), std::end(s.EXIF_ReferenceBlackWhite),
              EXIF_ReferenceBlackWhite);
    EXIF_Copyright = s.EXIF_Copyright;
    EXIF_ExposureTime = s.EXIF_ExposureTime;
    EXIF_FNumber = s.EXIF_FNumber;
    EXIF_ExposureProgram = s.EXIF_ExposureProgram;
    // Copies entries 0 and 1 through the bounds-checked getter, so an index outside the array
    // reads as 0 instead of past its end.
    for (int32_t i = 0; i < 2; ++i)
        EXIF_ISOSpeedRatings[i] = s.GetEXIF_ISOSpeedRatings(i);
    EXIF_ExifVersion = s.EXIF_ExifVersion;
    EXIF_DateTimeOriginal = s.EXIF_DateTimeOriginal;
    EXIF_DateTimeDigitized = s.EXIF_DateTimeDigitized;
    EXIF_CompressedBitsPerPixel = s.EXIF_CompressedBitsPerPixel;
    EXIF_ShutterSpeedValue = s.EXIF_ShutterSpeedValue;
    EXIF_ApertureValue = s.EXIF_ApertureValue;
    EXIF_BrightnessValue = s.EXIF_BrightnessValue;
    EXIF_ExposureBiasValue = s.EXIF_ExposureBiasValue;
    EXIF_MaxApertureValue = s.EXIF_MaxApertureValue;
    EXIF_SubjectDistance = s.EXIF_SubjectDistance;
    EXIF_MeteringMode = s.EXIF_MeteringMode;
    EXIF_LightSource = s.EXIF_LightSource;
    EXIF_Flash = s.EXIF_Flash;
    EXIF_FocalLength = s.EXIF_FocalLength;
    EXIF_SubsecTime = s.EXIF_SubsecTime;
    EXIF_SubsecTimeOriginal = s.EXIF_SubsecTimeOriginal;
    EXIF_SubsecTimeDigitized = s.EXIF_SubsecTimeDigitized;
    EXIF_FlashPixVersion = s.EXIF_FlashPixVersion;
    EXIF_ColorSpace = s.EXIF_ColorSpace;
    EXIF_ExifImageWidth = s.EXIF_ExifImageWidth;
    EXIF_ExifImageHeight = s.EXIF_ExifImageHeight;
    EXIF_RelatedSoundFile = s.EXIF_RelatedSoundFile;
    EXIF_FocalPlaneXResolution = s.EXIF_FocalPlaneXResolution;
    EXIF_FocalPlaneYResolution = s.EXIF_FocalPlaneYResolution;
    EXIF_FocalPlaneResolutionUnit = s.EXIF_FocalPlaneResolutionUnit;
    EXIF_ExposureIndex = s.EXIF_ExposureIndex;
    EXIF_SensingMethod = s.EXIF_SensingMethod;
    EXIF_FileSource = s.EXIF_FileSource;
    EXIF_SceneType = s.EXIF_SceneType;
    EXIF_UserComment = s.EXIF_UserComment;
    EXIF_UserCommentCode = s.EXIF_UserCommentCode;
}

// Builds "FormatName (EXT)" from the registered format info, using its first extension in upper
// case, then appends a detail for some formats; with no registered info the result holds only that
// detail, or is empty.
std::string TIOParamsVals::GetFileTypeStr() const {
    std::string s;
    if (const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType))
        s = info->FormatName + " (" + UpperCase(IEFileFormatGetExt(FileType, 0)) + ")";
    switch (FileType) {
    case ioTIFF: {
        // Indexed directly by the compression value, so the entries must follow that enumeration's
        // order; the last entry is empty, so ioTIFF_UNKNOWN adds nothing.
        static const char* const names[] = {" Uncompressed", " Huffman", " Group 3 Fax", " Group 3 Fax 2D",
                                            " Group 4 Fax",  " LZW",     " Jpeg v.5",    " Jpeg",
                                            " PackBits RLE", ""};
        // Values above ioTIFF_UNKNOWN are skipped, which keeps the lookup inside the table.
        if (TIFF_Compression <= ioTIFF_UNKNOWN) s += names[TIFF_Compression];
        break;
    }
    case ioGIF:
        if (GIF_Interlaced) s += " Interlaced";
        break;
    case ioJPEG: {
        // The first entry is empty, so the JPEG colour space at index 0 adds no text; values above
        // ioJPEG_YCbCrK add nothing.
        static const char* const names[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
        if (JPEG_ColorSpace <= ioJPEG_YCbCrK) s += names[JPEG_ColorSpace];
        break;
    }
    case ioPCX:
        if (PCX_Compression == ioPCX_UNCOMPRESSED) s += " Uncompressed";
        break;
    case ioBMP: {
        // Indexed by BMP_Version; a value beyond ioBMP_BMOS2V2 appends no version text.
        static const char* const names[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
        if (BMP_Version <= ioBMP_BMOS2V2) s += names[BMP_Version];
        break;
    }
    case ioPNG:
        if (PNG_Interlaced) s += " Interlaced";
        break;
    case ioTGA:
        // TGA is the one case that always appends a word, since the flag has only two states.
        s += TGA_Compressed ? " Compressed" : " Uncompressed";
        break;
    case ioJP2:
    case ioJ2K: {
        // Indexed by J2000_ColorSpace for both JP2 and J2K; values beyond ioJ2000_YCbCr add
        // nothing.
        static const char* const names[] = {" Gray level", " RGB", " YCbCr"};
        if (J2000_ColorSpace <= ioJ2000_YCbCr) s += names[J2000_ColorSpace];
        break;
    }
    default:
        break;
    }
    return s;
}

// Each indexed EXIF accessor defers to ElementOrZero or SetElement, so a bad index reads 0 and a
// write through it is dropped.
int32_t TIOParamsVals::GetEXIF_ISOSpeedRatings(int32_t Index) const {
    return ElementOrZero(EXIF_ISOSpeedRatings, Index);
}
void TIOParamsVals::SetEXIF_ISOSpeedRatings(int32_t Index, int32_t Value) {
    SetElement(EXIF_ISOSpeedRatings, Index, Value);
}
double TIOParamsVals::GetEXIF_WhitePoint(int32_t Index) const {
    return ElementOrZero(EXIF_WhitePoint, Index);
}
void TIOParamsVals::SetEXIF_WhitePoint(int32_t Index, double Value) {
    SetElement(EXIF_WhitePoint, Index, Value);
}
double TIOParamsVals::GetEXIF_PrimaryChromaticities(int32_t Index) const {
    return ElementOrZero(EXIF_PrimaryChromaticities, Index);
}
void TIOParamsVals::SetEXIF_PrimaryChromaticities(int32_t Index, double Value) {
    SetElement(EXIF_PrimaryChromaticities, Index, Value);
}
double TIOParamsVals::GetEXIF_YCbCrCoefficients(int32_t Index) const {
    return ElementOrZero(EXIF_YCbCrCoefficients, Index);
}
void TIOParamsVals::SetEXIF_YCbCrCoefficients(int32_t Index, double Value) {
    SetElement(EXIF_YCbCrCoefficients, Index, Value);
}
double TIOParamsVals::GetEXIF_ReferenceBlackWhite(int32_t Index) const {
    return ElementOrZero(EXIF_ReferenceBlackWhite, Index);
}
void TIOParamsVals::SetEXIF_ReferenceBlackWhite(int32_t Index, double Value) {
    SetElement(EXIF_ReferenceBlackWhite, Index, Value);
}
