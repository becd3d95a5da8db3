// The parameters of one image file: the values every format shares, one group of fields per format, the
// JPEG marker list, the IPTC list and the EXIF values. Readers fill them, writers take their settings from
// them; the input/output component owns one. The parameters file (SaveToStream / LoadFromStream) keeps
// the shared values and every format's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagecore/iedefs.h"
#include "imageio/ieformats.h"
#include "platform/rtl/System.h"

class TDarurIdIO;
class TIEBitmap;
class TIEIPTCInfoList;
class TIEMarkerList;
class TStream;
class TStringList;

enum TIOTIFFCompression : uint8_t {
    ioTIFF_UNCOMPRESSED,
    ioTIFF_CCITT1D,
    ioTIFF_G3FAX1D,
    ioTIFF_G3FAX2D,
    ioTIFF_G4FAX,
    ioTIFF_LZW,
    ioTIFF_OLDJPEG,
    ioTIFF_JPEG,
    ioTIFF_PACKBITS,
    ioTIFF_UNKNOWN
};

enum TIOTIFFPhotometInterpret : uint8_t {
    ioTIFF_WHITEISZERO,
    ioTIFF_BLACKISZERO,
    ioTIFF_RGB,
    ioTIFF_RGBPALETTE,
    ioTIFF_TRANSPMASK,
    ioTIFF_CMYK,
    ioTIFF_YCBCR,
    ioTIFF_CIELAB
};

enum TIOJPEGColorspace : uint8_t { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOJPEGDctMethod : uint8_t { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOJPEGScale : uint8_t { ioJPEG_AUTOCALC, ioJPEG_FULLSIZE, ioJPEG_HALF, ioJPEG_QUARTER, ioJPEG_EIGHTH };
enum TIOJ2000ColorSpace : uint8_t { ioJ2000_GRAYLEV, ioJ2000_RGB, ioJ2000_YCbCr };
// Progression order of the JPEG 2000 writer: layer-resolution (by rate) or resolution-layer.
enum TIOJ2000ScalableBy : uint8_t { ioJ2000_Rate, ioJ2000_Resolution };
enum TIOPCXCompression : uint8_t { ioPCX_UNCOMPRESSED, ioPCX_RLE };
enum TIOBMPVersion : uint8_t { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2 };
enum TIOBMPCompression : uint8_t { ioBMP_UNCOMPRESSED, ioBMP_RLE };
enum TIOPNGFilter : uint8_t { ioPNG_FILTER_NONE, ioPNG_FILTER_SUB, ioPNG_FILTER_PAETH };

class TIOParamsVals : public TObject {
  public:
    // Owner may be null; it is never copied and never stored in the parameters file.
    explicit TIOParamsVals(TDarurIdIO* Owner = nullptr);
    ~TIOParamsVals() override;
    TIOParamsVals(const TIOParamsVals&) = delete;
    TIOParamsVals& operator=(const TIOParamsVals&) = delete;

    // Every field back to its default (the two JPEG warning fields are kept). Width and Height come from
    // the owner's framework bitmap and the resolution from the owner's attached view when there is one;
    // otherwise they stay. The LZW slots copy the global hooks as they are now.
    void SetDefaultParams();
    // Forgets what the last read filled in (lists, EXIF, descriptions) and keeps the settings.
    void ResetInfo();
    void ResetEXIF();
    // Copies every field but the owner and the two JPEG warning fields. The EXIF thumbnail is copied when
    // the source has one; otherwise this object's own stays.
    void Assign(const TIOParamsVals* Source);

    // The registry's name and first extension of FileType, then the format's details.
    std::string GetFileTypeStr() const;

    // Frees the palette (ColorMap null, ColorMapCount 0).
    void FreeColorMap();
    // Replaces the palette by Count zeroed entries and returns it; Count <= 0 frees it.
    TRGB* NewColorMap(int32_t Count);

    // The parameters file: SaveToStream writes version 9, LoadFromStream reads versions 0 to 9 (a higher
    // number is read as 9). A record that ends early leaves the remaining fields as they were; a negative
    // version raises EReadError and leaves every field as it was.
    void SaveToStream(TStream* Stream) const;
    void LoadFromStream(TStream* Stream);
    // Raise EFCreateError / EFOpenError when the file cannot be made or opened; SaveToFile writes a
    // temporary file beside the target and renames it over the target.
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);

    // Indexed EXIF values. An index outside the array reads as 0 and is ignored when written.
    int32_t GetEXIF_ISOSpeedRatings(int32_t Index) const; // 0..1
    void SetEXIF_ISOSpeedRatings(int32_t Index, int32_t Value);
    double GetEXIF_WhitePoint(int32_t Index) const; // 0..1
    void SetEXIF_WhitePoint(int32_t Index, double Value);
    double GetEXIF_PrimaryChromaticities(int32_t Index) const; // 0..5
    void SetEXIF_PrimaryChromaticities(int32_t Index, double Value);
    double GetEXIF_YCbCrCoefficients(int32_t Index) const; // 0..2
    void SetEXIF_YCbCrCoefficients(int32_t Index, double Value);
    double GetEXIF_ReferenceBlackWhite(int32_t Index) const; // 0..5
    void SetEXIF_ReferenceBlackWhite(int32_t Index, double Value);

    TDarurIdIO* fDarurIdIO = nullptr;

    int32_t BitsPerSample = 8;
    int32_t SamplesPerPixel = 3;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    TIEFileTypeCode FileType = ioUnknown;

    TIOTIFFCompression TIFF_Compression = ioTIFF_UNCOMPRESSED;
    int32_t TIFF_ImageIndex = 0;
    TIOTIFFPhotometInterpret TIFF_PhotometInterpret = ioTIFF_RGB;
    int32_t TIFF_PlanarConf = 1;
    int32_t TIFF_XPos = 0;
    int32_t TIFF_YPos = 0;
    std::string TIFF_DocumentName;
    std::string TIFF_ImageDescription;
    std::string TIFF_PageName;
    int32_t TIFF_PageNumber = 0;
    int32_t TIFF_PageCount = 0;
    int32_t TIFF_Orientation = 1;
    TTIFFLZWDecompFunc TIFF_LZWDecompFunc = nullptr;
    TTIFFLZWCompFunc TIFF_LZWCompFunc = nullptr;
    bool TIFF_ApplyOrientation = true;

    std::string GIF_Version = "GIF89a";
    int32_t GIF_ImageIndex = 0;
    int32_t GIF_XPos = 0;
    int32_t GIF_YPos = 0;
    int32_t GIF_DelayTime = 0;
    bool GIF_FlagTranspColor = false;
    TRGB GIF_TranspColor{};
    bool GIF_Interlaced = false;
    int32_t GIF_WinWidth = 0;
    int32_t GIF_WinHeight = 0;
    TRGB GIF_Background{};
    int32_t GIF_Ratio = 0;
    std::unique_ptr<TStringList> GIF_Comments;
    TGIFLZWDecompFunc GIF_LZWDecompFunc = nullptr;
    TGIFLZWCompFunc GIF_LZWCompFunc = nullptr;

    TIOJPEGColorspace JPEG_ColorSpace = ioJPEG_YCbCr;
    int32_t JPEG_Quality = 50;
    TIOJPEGDctMethod JPEG_DCTMethod = ioJPEG_ISLOW;
    bool JPEG_OptimalHuffman = false;
    int32_t JPEG_Smooth = 0;
    bool JPEG_Progressive = false;
    TIOJPEGScale JPEG_Scale = ioJPEG_FULLSIZE;
    std::unique_ptr<TIEMarkerList> JPEG_MarkerList;
    int32_t JPEG_ScaleUsed = 1;
    int32_t JPEG_Warnings = 0;    // libjpeg warnings of the last read; SetDefaultParams keeps it
    int32_t JPEG_LastWarning = 0; // libjpeg's code of the last message of that read; kept likewise
    int32_t JPEG_FullWidth = 0;
    int32_t JPEG_FullHeight = 0;

    TIOJ2000ColorSpace J2000_ColorSpace = ioJ2000_RGB;
    double J2000_Rate = 1.0;
    TIOJ2000ScalableBy J2000_ScalableBy = ioJ2000_Rate;

    int32_t PCX_Version = 5;
    TIOPCXCompression PCX_Compression = ioPCX_RLE;

    TIOBMPVersion BMP_Version = ioBMP_BM3;
    TIOBMPCompression BMP_Compression = ioBMP_UNCOMPRESSED;

    int32_t ICO_ImageIndex = 0;
    TRGB ICO_Background = CreateRGB(255, 255, 255);
    int32_t CUR_ImageIndex = 0;
    int32_t CUR_XHotSpot = 0;
    int32_t CUR_YHotSpot = 0;
    TRGB CUR_Background = CreateRGB(255, 255, 255);

    bool PNG_Interlaced = false;
    TRGB PNG_Background{};
    TIOPNGFilter PNG_Filter = ioPNG_FILTER_NONE;
    int32_t PNG_Compression = 5;

    int32_t TGA_XPos = 0;
    int32_t TGA_YPos = 0;
    bool TGA_Compressed = true;
    std::string TGA_Descriptor;
    std::string TGA_Author;
    double TGA_Date = 0; // days since 30 December 1899; today's date, time 0, after SetDefaultParams
    std::string TGA_ImageName;
    TRGB TGA_Background{};
    double TGA_AspectRatio = 1.0;
    double TGA_Gamma = 2.2;
    bool TGA_GrayLevel = false;

    std::unique_ptr<TIEIPTCInfoList> IPTC_Info;
    std::unique_ptr<TStringList> PXM_Comments;

    bool EXIF_HasEXIFData = false;
    std::unique_ptr<TIEBitmap> EXIF_Bitmap; // the EXIF thumbnail, made by whoever fills it
    std::string EXIF_ImageDescription;
    std::string EXIF_Make;
    std::string EXIF_Model;
    int32_t EXIF_Orientation = 0;
    double EXIF_XResolution = 0;
    double EXIF_YResolution = 0;
    int32_t EXIF_ResolutionUnit = 0; // 2 inch, 3 centimetre
    std::string EXIF_Software;
    std::string EXIF_DateTime;
    int32_t EXIF_YCbCrPositioning = 0;
    std::string EXIF_Copyright;
    double EXIF_ExposureTime = 0;
    double EXIF_FNumber = 0;
    int32_t EXIF_ExposureProgram = 0;
    std::string EXIF_ExifVersion;
    std::string EXIF_DateTimeOriginal;
    std::string EXIF_DateTimeDigitized;
    double EXIF_CompressedBitsPerPixel = 0;
    double EXIF_ShutterSpeedValue = 0;
    double EXIF_ApertureValue = 0;
    double EXIF_BrightnessValue = 0;
    double EXIF_ExposureBiasValue = 0;
    double EXIF_MaxApertureValue = 0;
    double EXIF_SubjectDistance = 0;
    int32_t EXIF_MeteringMode = 0;
    int32_t EXIF_LightSource = 0;
    int32_t EXIF_Flash = 0;
    double EXIF_FocalLength = 0;
    std::string EXIF_SubsecTime;
    std::string EXIF_SubsecTimeOriginal;
    std::string EXIF_SubsecTimeDigitized;
    std::string EXIF_FlashPixVersion;
    int32_t EXIF_ColorSpace = 0;
    int32_t EXIF_ExifImageWidth = 0;
    int32_t EXIF_ExifImageHeight = 0;
    std::string EXIF_RelatedSoundFile;
    double EXIF_FocalPlaneXResolution = 0;
    double EXIF_FocalPlaneYResolution = 0;
    int32_t EXIF_FocalPlaneResolutionUnit = 0;
    double EXIF_ExposureIndex = 0;
    int32_t EXIF_SensingMethod = 0;
    int32_t EXIF_FileSource = 0;
    int32_t EXIF_SceneType = 0;
    std::string EXIF_UserComment;     // tag 37510 from its ninth byte on
    std::string EXIF_UserCommentCode; // its first eight bytes, the character code

    int32_t AVI_FrameCount = 0;
    int32_t AVI_FrameDelayTime = 0; // milliseconds

    std::string FileName; // the file last loaded
    // The file's palette: null exactly when there is none (ColorMapCount 0). Replace it through
    // NewColorMap / FreeColorMap so that both fields change together.
    std::unique_ptr<TRGB[]> ColorMap;
    int32_t ColorMapCount = 0;
    int32_t GIF_ImageCount = 0;
    int32_t TIFF_ImageCount = 0;

    // Copies the EXIF group (the thumbnail only when Source has one).
    void AssignEXIF(const TIOParamsVals& Source);

  private:
    // Width and Height from the owner's framework bitmap, the resolution from its attached view.
    void ApplyOwnerDefaults();

    int32_t EXIF_ISOSpeedRatings[2] = {};
    double EXIF_WhitePoint[2] = {};
    double EXIF_PrimaryChromaticities[6] = {};
    double EXIF_YCbCrCoefficients[3] = {};
    double EXIF_ReferenceBlackWhite[6] = {};
};
