// The table of the image parameters' fields behind --set and info.
#include "tools/iecli/ParamsFields.h"

#include <cstdio>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "imagecore/ieiptc.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"

namespace iecli {
namespace {

using Setter = std::function<void(TIOParamsVals&, const std::string&)>;
using Getter = std::function<std::string(TIOParamsVals&)>;

// One row of the table: the name that --set and the printing functions look up, a setter that
// throws on text it rejects, and a getter that turns the value back into text.
struct Field {
    std::string name;
    Setter set;
    Getter get;
};

// Base 0 follows C prefixes: "16" gives 16, "0x10" gives 16 and "010" gives 8. Empty text or any
// trailing character throws; leading spaces are skipped by strtoll.
long long ToInteger(const std::string& v) {
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 0);
    if (v.empty() || *end) throw std::runtime_error("not a number: '" + v + "'");
    return n;
}

// Rejects empty text and anything left after the number, as ToInteger does.
double ToDouble(const std::string& v) {
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (v.empty() || *end) throw std::runtime_error("not a number: '" + v + "'");
    return d;
}

// Ten significant digits, with exponent form when needed: 0.1 gives "0.1", 300 gives "300" and
// 1e-12 gives "1e-12".
std::string Double(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

// The extra %c catches trailing text: "1,2,3x" matches four items and is rejected, as is "1,2".
// Each part must be in 0..255, so "255,128,0" is accepted.
TRGB ToRGB(const std::string& v) {
    int r, g, b;
    char tail;
    if (std::sscanf(v.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3 || r < 0 || r > 255 || g < 0 ||
        g > 255 || b < 0 || b > 255)
        throw std::runtime_error("not a colour R,G,B: '" + v + "'");
    return CreateRGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

// Prints the same R,G,B form that ToRGB reads.
std::string RGBText(TRGB c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Joins the list's items with "|": ["a","b"] gives "a|b", and an empty list gives "".
std::string Joined(TStringList& list) {
    std::string s;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        s += (i ? "|" : "") + list.Get(i);
    return s;
}

// Reverses Joined: "a|b" gives a and b, and "a|" gives "a" followed by an empty item. Empty text
// leaves the list cleared with no items.
void Split(TStringList& list, const std::string& v) {
    list.Clear();
    size_t start = 0;
    while (!v.empty()) {
        const size_t bar = v.find('|', start);
        list.Add(v.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

// #f makes the field's own name the table key; the value is parsed by ToInteger and then cut to
// int32_t.
#define INT_FIELD(f)                                                                                         \
    {                                                                                                        \
#f, [](TIOParamsVals & p,                                                                            \
               const std::string& v) { p.f = int32_t(ToInteger(v)); }, [](TIOParamsVals &                    \
                                                                          p) { return std::to_string(p.f); } \
    }
// Only the exact texts "0" and "1" are accepted.
#define BOOL_FIELD(f)                                                                                        \
    {                                                                                                        \
#f,                                                                                                      \
     [](TIOParamsVals& p, const std::string& v) {                                                             \
         if (v != "0" && v != "1") throw std::runtime_error("not 0 or 1: '" + v + "'");                       \
         p.f = v == "1";                                                                                      \
     },                                                                                                       \
     [](TIOParamsVals& p) { return std::string(p.f ? "1" : "0"); }   \
    }
#define DOUBLE_FIELD(f)                                                                                      \
    {                                                                                                        \
#f, [](TIOParamsVals & p,                                                                            \
               const std::string& v) { p.f = ToDouble(v); }, [](TIOParamsVals & p) { return Double(p.f); }   \
    }
// Text is stored as given, with no check.
#define TEXT_FIELD(f)                                                                                        \
    {                                                                                                        \
#f, [](TIOParamsVals & p, const std::string& v) { p.f = v; }, [](TIOParamsVals & p) { return p.f; }  \
    }
#define RGB_FIELD(f)                                                                                         \
    {                                                                                                        \
#f, [](TIOParamsVals & p,                                                                            \
               const std::string& v) { p.f = ToRGB(v); }, [](TIOParamsVals & p) { return RGBText(p.f); }     \
    }
// The field is a pointer to a TStringList, and its list is refilled in place rather than replaced.
#define LIST_FIELD(f)                                                                                        \
    {                                                                                                        \
#f, [](TIOParamsVals & p,                                                                            \
               const std::string& v) { Split(*p.f, v); }, [](TIOParamsVals & p) { return Joined(*p.f); }     \
    }
// The names must follow the enumerators' ordinal order, since the index is the value: "ioTIFF_LZW"
// sits at index 5 and sets TIOTIFFCompression(5). The getter falls back to the number for a value
// past the list.
#define ENUM_FIELD(f, T, ...)                                                                                \
    {                                                                                                        \
#f,                                                                                                      \
     [](TIOParamsVals& p, const std::string& v) {                                                             \
         static const char* const names[] = {__VA_ARGS__};                                                    \
         for (size_t i = 0; i < std::size(names); ++i)                                                        \
             if (v == names[i]) return void(p.f = T(i));                                                      \
         throw std::runtime_error("no enumerator '" + v + "' for " #f);                                       \
     },                                                                                                       \
     [](TIOParamsVals& p) {                                                                                   \
         static const char* const names[] = {__VA_ARGS__};                                                    \
         return size_t(p.f) < std::size(names) ? std::string(names[p.f]) : std::to_string(p.f);               \
     }   \
    }
// Makes one row per element, named like "EXIF_WhitePoint[1]", through the SetX and GetX accessors.
// The text is read as a double and then converted to T, so for int32_t "3.7" stores 3.
#define INDEXED_FIELD(f, T, N)                                                                               \
    {                                                                                                        \
#f "[" #N "]",                                                                                       \
            [](TIOParamsVals & p,                                                                            \
               const std::string& v) { p.Set##f(N, T(ToDouble(v))); }, [](TIOParamsVals &                    \
                                                                          p) { return Double(p.Get##f(N)); } \
    }

// Built once, on the first call, as a function-local static; its order is the order in which
// ParamsFieldNames lists fields and PrintParamsOfType prints them.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        INT_FIELD(BitsPerSample),
        INT_FIELD(SamplesPerPixel),
        INT_FIELD(Width),
        INT_FIELD(Height),
        INT_FIELD(DpiX),
        INT_FIELD(DpiY),
        INT_FIELD(FileType),
        ENUM_FIELD(TIFF_Compression, TIOTIFFCompression, "ioTIFF_UNCOMPRESSED", "ioTIFF_CCITT1D",
                   "ioTIFF_G3FAX1D", "ioTIFF_G3FAX2D", "ioTIFF_G4FAX", "ioTIFF_LZW", "ioTIFF_OLDJPEG",
                   "ioTIFF_JPEG", "ioTIFF_PACKBITS", "ioTIFF_UNKNOWN"),
        INT_FIELD(TIFF_ImageIndex),
        ENUM_FIELD(TIFF_PhotometInterpret, TIOTIFFPhotometInterpret, "ioTIFF_WHITEISZERO",
                   "ioTIFF_BLACKISZERO", "ioTIFF_RGB", "ioTIFF_RGBPALETTE", "ioTIFF_TRANSPMASK",
                   "ioTIFF_CMYK", "ioTIFF_YCBCR", "ioTIFF_CIELAB"),
        INT_FIELD(TIFF_PlanarConf),
        INT_FIELD(TIFF_XPos),
        INT_FIELD(TIFF_YPos),
        TEXT_FIELD(TIFF_DocumentName),
        TEXT_FIELD(TIFF_ImageDescription),
        TEXT_FIELD(TIFF_PageName),
        INT_FIELD(TIFF_PageNumber),
        INT_FIELD(TIFF_PageCount),
        INT_FIELD(TIFF_Orientation),
        BOOL_FIELD(TIFF_ApplyOrientation),
        TEXT_FIELD(GIF_Version),
        INT_FIELD(GIF_ImageIndex),
        INT_FIELD(GIF_XPos),
        INT_FIELD(GIF_YPos),
        INT_FIELD(GIF_DelayTime),
        BOOL_FIELD(GIF_FlagTranspColor),
        RGB_FIELD(GIF_TranspColor),
        BOOL_FIELD(GIF_Interlaced),
        INT_FIELD(GIF_WinWidth),
        INT_FIELD(GIF_WinHeight),
        RGB_FIELD(GIF_Background),
        INT_FIELD(GIF_Ratio),
        LIST_FIELD(GIF_Comments),
        ENUM_FIELD(JPEG_ColorSpace, TIOJPEGColorspace, "ioJPEG_RGB", "ioJPEG_GRAYLEV", "ioJPEG_YCbCr",
                   "ioJPEG_CMYK", "ioJPEG_YCbCrK"),
        INT_FIELD(JPEG_Quality),
        ENUM_FIELD(JPEG_DCTMethod, TIOJPEGDctMethod, "ioJPEG_ISLOW", "ioJPEG_IFAST", "ioJPEG_FLOAT"),
        BOOL_FIELD(JPEG_OptimalHuffman),
        INT_FIELD(JPEG_Smooth),
        BOOL_FIELD(JPEG_Progressive),
        ENUM_FIELD(JPEG_Scale, TIOJPEGScale, "ioJPEG_AUTOCALC", "ioJPEG_FULLSIZE", "ioJPEG_HALF",
                   "ioJPEG_QUARTER", "ioJPEG_EIGHTH"),
        INT_FIELD(JPEG_ScaleUsed),
        INT_FIELD(JPEG_Warnings),
        INT_FIELD(JPEG_LastWarning),
        INT_FIELD(JPEG_FullWidth),
        INT_FIELD(JPEG_FullHeight),
        ENUM_FIELD(J2000_ColorSpace, TIOJ2000ColorSpace, "ioJ2000_GRAYLEV", "ioJ2000_RGB", "ioJ2000_YCbCr"),
        DOUBLE_FIELD(J2000_Rate),
        ENUM_FIELD(J2000_ScalableBy, TIOJ2000ScalableBy, "ioJ2000_Rate", "ioJ2000_Resolution"),
        INT_FIELD(PCX_Version),
        ENUM_FIELD(PCX_Compression, TIOPCXCompression, "ioPCX_UNCOMPRESSED", "ioPCX_RLE"),
        ENUM_FIELD(BMP_Version, TIOBMPVersion, "ioBMP_BM", "ioBMP_BM3", "ioBMP_BMOS2V1", "ioBMP_BMOS2V2"),
        ENUM_FIELD(BMP_Compression, TIOBMPCompression, "ioBMP_UNCOMPRESSED", "ioBMP_RLE"),
        INT_FIELD(ICO_ImageIndex),
        RGB_FIELD(ICO_Background),
        INT_FIELD(CUR_ImageIndex),
        INT_FIELD(CUR_XHotSpot),
        INT_FIELD(CUR_YHotSpot),
        RGB_FIELD(CUR_Background),
        BOOL_FIELD(PNG_Interlaced),
        RGB_FIELD(PNG_Background),
        ENUM_FIELD(PNG_Filter, TIOPNGFilter, "ioPNG_FILTER_NONE", "ioPNG_FILTER_SUB", "ioPNG_FILTER_PAETH"),
        INT_FIELD(PNG_Compression),
        INT_FIELD(TGA_XPos),
        INT_FIELD(TGA_YPos),
        BOOL_FIELD(TGA_Compressed),
        TEXT_FIELD(TGA_Descriptor),
        TEXT_FIELD(TGA_Author),
        DOUBLE_FIELD(TGA_Date),
        TEXT_FIELD(TGA_ImageName),
        RGB_FIELD(TGA_Background),
        DOUBLE_FIELD(TGA_AspectRatio),
        DOUBLE_FIELD(TGA_Gamma),
        BOOL_FIELD(TGA_GrayLevel),
        LIST_FIELD(PXM_Comments),
        BOOL_FIELD(EXIF_HasEXIFData),
        TEXT_FIELD(EXIF_ImageDescription),
        TEXT_FIELD(EXIF_Make),
        TEXT_FIELD(EXIF_Model),
        INT_FIELD(EXIF_Orientation),
        DOUBLE_FIELD(EXIF_XResolution),
        DOUBLE_FIELD(EXIF_YResolution),
        INT_FIELD(EXIF_ResolutionUnit),
        TEXT_FIELD(EXIF_Software),
        TEXT_FIELD(EXIF_DateTime),
        INDEXED_FIELD(EXIF_WhitePoint, double, 0),
        INDEXED_FIELD(EXIF_WhitePoint, double, 1),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 0),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 1),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 2),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 3),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 4),
        INDEXED_FIELD(EXIF_PrimaryChromaticities, double, 5),
        INDEXED_FIELD(EXIF_YCbCrCoefficients, double, 0),
        INDEXED_FIELD(EXIF_YCbCrCoefficients, double, 1),
        INDEXED_FIELD(EXIF_YCbCrCoefficients, double, 2),
        INT_FIELD(EXIF_YCbCrPositioning),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 0),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 1),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 2),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 3),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 4),
        INDEXED_FIELD(EXIF_ReferenceBlackWhite, double, 5),
        TEXT_FIELD(EXIF_Copyright),
        DOUBLE_FIELD(EXIF_ExposureTime),
        DOUBLE_FIELD(EXIF_FNumber),
        INT_FIELD(EXIF_ExposureProgram),
        INDEXED_FIELD(EXIF_ISOSpeedRatings, int32_t, 0),
        INDEXED_FIELD(EXIF_ISOSpeedRatings, int32_t, 1),
        TEXT_FIELD(EXIF_ExifVersion),
        TEXT_FIELD(EXIF_DateTimeOriginal),
        TEXT_FIELD(EXIF_DateTimeDigitized),
        DOUBLE_FIELD(EXIF_CompressedBitsPerPixel),
        DOUBLE_FIELD(EXIF_ShutterSpeedValue),
        DOUBLE_FIELD(EXIF_ApertureValue),
        DOUBLE_FIELD(EXIF_BrightnessValue),
        DOUBLE_FIELD(EXIF_ExposureBiasValue),
        DOUBLE_FIELD(EXIF_MaxApertureValue),
        DOUBLE_FIELD(EXIF_SubjectDistance),
        INT_FIELD(EXIF_MeteringMode),
        INT_FIELD(EXIF_LightSource),
        INT_FIELD(EXIF_Flash),
        DOUBLE_FIELD(EXIF_FocalLength),
        TEXT_FIELD(EXIF_SubsecTime),
        TEXT_FIELD(EXIF_SubsecTimeOriginal),
        TEXT_FIELD(EXIF_SubsecTimeDigitized),
        TEXT_FIELD(EXIF_FlashPixVersion),
        INT_FIELD(EXIF_ColorSpace),
        INT_FIELD(EXIF_ExifImageWidth),
        INT_FIELD(EXIF_ExifImageHeight),
        TEXT_FIELD(EXIF_RelatedSoundFile),
        DOUBLE_FIELD(EXIF_FocalPlaneXResolution),
        DOUBLE_FIELD(EXIF_FocalPlaneYResolution),
        INT_FIELD(EXIF_FocalPlaneResolutionUnit),
        DOUBLE_FIELD(EXIF_ExposureIndex),
        INT_FIELD(EXIF_SensingMethod),
        INT_FIELD(EXIF_FileSource),
        INT_FIELD(EXIF_SceneType),
        TEXT_FIELD(EXIF_UserComment),
        TEXT_FIELD(EXIF_UserCommentCode),
        INT_FIELD(AVI_FrameCount),
        INT_FIELD(AVI_FrameDelayTime),
        TEXT_FIELD(FileName),
        {"ColorMapCount",
         [](TIOParamsVals&, const std::string&) { throw std::runtime_error("ColorMapCount is read only"); },
         [](TIOParamsVals& p) { return std::to_string(p.ColorMapCount); }},
        INT_FIELD(GIF_ImageCount),
        INT_FIELD(TIFF_ImageCount)};
    // ColorMapCount is the only row whose setter always throws; it can be read but never set.
    return fields;
}

// A linear search with an exact, case-sensitive name; an unknown name throws instead of returning.
const Field& Find(const std::string& name) {
    for (const Field& f : Fields())
        if (f.name == name) return f;
    throw std::runtime_error("no parameter named '" + name + "'");
}

} // namespace

// Splits at the first '=', so "EXIF_UserComment=a=b" sets the value "a=b". "Width=" passes an
// empty value, which ToInteger rejects.
void SetParamsField(TIOParamsVals& Params, const std::string& Assignment) {
    const size_t eq = Assignment.find('=');
    if (eq == std::string::npos)
        throw std::runtime_error("--set wants Field=value, not '" + Assignment + "'");
    Find(Assignment.substr(0, eq)).set(Params, Assignment.substr(eq + 1));
}

// Each --set is applied in order, so a later one for the same field wins, and each pair is erased
// from Args. i is not advanced after an erase, because the next argument has moved into slot i:
// [a, --set, Width=1, b] leaves [a, b].
void ApplySetOptions(std::vector<std::string>& Args, TIOParamsVals& Params) {
    for (size_t i = 0; i < Args.size();) {
        if (Args[i] != "--set") {
            ++i;
            continue;
        }
        // A --set with nothing after it throws instead of being left in Args.
        if (i + 1 >= Args.size()) throw std::runtime_error("--set wants Field=value");
        SetParamsField(Params, Args[i + 1]);
        Args.erase(Args.begin() + long(i), Args.begin() + long(i) + 2);
    }
}

// Collects each assignment text, then checks them all by applying them to throwaway params, which
// also strips them from Args. A bad field or value throws here, before the caller applies the
// returned texts to real params.
std::vector<std::string> TakeSetOptions(std::vector<std::string>& Args) {
    std::vector<std::string> sets;
    for (size_t i = 0; i + 1 < Args.size(); ++i)
        if (Args[i] == "--set") sets.push_back(Args[i + 1]);
    TIOParamsVals scratch;
    ApplySetOptions(Args, scratch);
    return sets;
}

// Names come back in table order.
std::vector<std::string> ParamsFieldNames() {
    std::vector<std::string> names;
    for (const Field& f : Fields())
        names.push_back(f.name);
    return names;
}

// Throws for an unknown name, as Find does.
std::string GetParamsField(TIOParamsVals& Params, const std::string& Name) { return Find(Name).get(Params); }

namespace {
// Decides which fields info prints for a file type. A name without '_', such as Width or FileName,
// is always shown. EXIF_ fields are shown for any type when their value is neither "" nor "0", and
// Double prints zero as "0", so zero doubles are hidden as well.
bool Shown(const std::string& name, int32_t type, const std::string& value) {
    // Indexed by FileType from 0 to 14. An empty entry shows no prefixed fields for that type, and
    // types 13 and 14 share "J2000_".
    static const char* const prefixes[] = {"",     "TIFF_", "GIF_", "JPEG_",  "PCX_",
                                           "BMP_", "ICO_",  "CUR_", "PNG_",   "",
                                           "",     "TGA_",  "PXM_", "J2000_", "J2000_"};
    if (name.find('_') == std::string::npos) return true;
    if (name.rfind("EXIF_", 0) == 0) return value != "" && value != "0";
    // The range test keeps the index inside the array. For example, FileType 2 picks "GIF_", so
    // GIF_Interlaced is printed and TIFF_Compression is not.
    return type > 0 && type <= 14 && *prefixes[type] && name.rfind(prefixes[type], 0) == 0;
}
} // namespace

// Reads every field through its getter and prints the ones Shown keeps, as name=value lines in
// table order.
void PrintParamsOfType(TIOParamsVals& Params, int32_t FileType) {
    for (const std::string& name : ParamsFieldNames()) {
        const std::string value = GetParamsField(Params, name);
        if (Shown(name, FileType, value)) std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
}

} // namespace iecli
