// The format registry with its fourteen built-in entries and the LZW codec hooks.
#include "imageio/ieformats.h"

#include "imageio/JPEGImage.h"
#include "platform/rtl/SysUtils.h"

// The LZW hooks start empty; IEUpdateGIFStatus turns the GIF pair into the GIF entry's read and
// write procedures.
TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC = nullptr;
TGIFLZWCompFunc DefGIF_LZWCOMPFUNC = nullptr;
TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC = nullptr;
TTIFFLZWCompFunc DefTIFF_LZWCOMPFUNC = nullptr;

// Placeholder procedures: reading and writing do nothing, and the try procedure always rejects the
// stream. A non-null procedure marks an entry as readable or writable.
void IENullReadImage(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec&, bool) {}
void IENullWriteImage(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec&) {}
bool IENullTryImage(TStream*) { return false; }

namespace {

// Added entries have their name and extension list cut to this many characters.
constexpr size_t MaxNameLength = 80;

std::vector<std::unique_ptr<TIEFileFormatInfo>> BuiltInFormats() {
    struct Row {
        TIEFileTypeCode type;
        const char* name;
        const char* extensions;
        bool writable;
    };
    // Rows with writable false (icon, cursor and both metafiles) get a null WriteProc.
    static const Row rows[] = {
        {ioTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", true},
        {ioGIF, "CompuServe Bitmap", "GIF", true},
        {ioJPEG, "JPEG Bitmap", "JPG;JPEG;JPE", true},
        {ioPCX, "PaintBrush", "PCX", true},
        {ioBMP, "Windows Bitmap", "BMP;DIB;RLE", true},
        {ioICO, "Windows Icon", "ICO", false},
        {ioCUR, "Windows Cursor", "CUR", false},
        {ioPNG, "Portable Network Graphics", "PNG", true},
        {ioWMF, "Windows Metafile", "WMF", false},
        {ioEMF, "Enhanced Windows Metafile", "EMF", false},
        {ioTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", true},
        {ioPXM, "Portable Pixmap, GreyMap, BitMap", "PXM;PPM;PGM;PBM", true},
        {ioJP2, "JPEG2000", "JP2", true},
        {ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", true},
    };
    std::vector<std::unique_ptr<TIEFileFormatInfo>> list;
    for (const Row& r : rows) {
        list.push_back(std::make_unique<TIEFileFormatInfo>(
            TIEFileFormatInfo{r.type, r.name, r.extensions, IENullReadImage,
                              r.writable ? IENullWriteImage : nullptr, IENullTryImage}));
    }
    return list;
}

} // namespace

// The library's start: the built-in entries, and the framework's JPEG picture class, so that every program
// that reaches the library also loads JPEG files through the framework's picture.
std::vector<std::unique_ptr<TIEFileFormatInfo>> iegFileFormats = [] {
    // This runs while iegFileFormats is initialised, before any built-in entry exists.
    IERegisterJPEGImage();
    return BuiltInFormats();
}();

// The entry is copied, so the caller's Info stays its own. The copy goes after every earlier
// entry, so an earlier entry with the same type code is still the one IEFileFormatGetInfo finds.
void IEFileFormatAdd(const TIEFileFormatInfo& Info) {
    auto copy = std::make_unique<TIEFileFormatInfo>(Info);
    if (copy->FormatName.size() > MaxNameLength) copy->FormatName.resize(MaxNameLength);
    if (copy->Extensions.size() > MaxNameLength) copy->Extensions.resize(MaxNameLength);
    iegFileFormats.push_back(std::move(copy));
}

// Only the first entry with the code is erased, and erasing destroys it. A later entry with the
// same code then becomes the one that lookups find.
void IEFileFormatRemove(int32_t FileType) {
    for (auto it = iegFileFormats.begin(); it != iegFileFormats.end(); ++it) {
        if ((*it)->FormatType == FileType) {
            iegFileFormats.erase(it);
            return;
        }
    }
}

// The first entry in list order wins. The pointer is valid until that entry is removed.
PIEFileFormatInfo IEFileFormatGetInfo(int32_t FileType) {
    for (const auto& entry : iegFileFormats)
        if (entry->FormatType == FileType) return entry.get();
    return nullptr;
}

namespace {

// The extensions of one entry up to the first empty one ("A;;B" lists only "A").
std::vector<std::string> ExtensionList(const TIEFileFormatInfo& Info) {
    std::vector<std::string> list;
    std::string rest = Info.Extensions;
    // "TIF;TIFF;FAX" gives TIF, TIFF and FAX. A trailing ";" leaves the rest empty and ends the
    // loop. In "A;;B" the second token is empty and stops the list.
    while (!rest.empty()) {
        const size_t sep = rest.find(';');
        std::string token = rest.substr(0, sep);
        rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
        if (token.empty()) break;
        list.push_back(std::move(token));
    }
    return list;
}

} // namespace

// Index counts from 0. An unknown type, a negative index or an index past the list gives "".
std::string IEFileFormatGetExt(int32_t FileType, int32_t Index) {
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    if (!info || Index < 0) return {};
    const std::vector<std::string> list = ExtensionList(*info);
    return size_t(Index) < list.size() ? list[size_t(Index)] : std::string();
}

int32_t IEFileFormatGetExtCount(int32_t FileType) {
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    return info ? int32_t(ExtensionList(*info).size()) : 0;
}

// Each entry is searched through its own list, so an added entry that shares a built-in type code is
// still found by its extensions.
PIEFileFormatInfo IEFileFormatGetInfo2(const std::string& Extension) {
    if (Extension.empty()) return nullptr;
    // Both sides are lowered, so "TIF" matches "tif".
    const std::string wanted = LowerCase(Extension);
    for (const auto& entry : iegFileFormats)
        for (const std::string& ext : ExtensionList(*entry))
            if (LowerCase(ext) == wanted) return entry.get();
    return nullptr;
}

bool IsKnownFormat(const std::string& FileName) {
    // The extension comes with its dot, so anything shorter than two characters has no name to
    // look up; ".tif" looks up "tif".
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    if (ext.size() < 2) return false;
    return IEFileFormatGetInfo2(ext.substr(1)) != nullptr;
}

void IEUpdateGIFStatus() {
    const PIEFileFormatInfo gif = IEFileFormatGetInfo(ioGIF);
    if (!gif) return;
    // Call this after changing the GIF hooks: the entry reads or writes only while its hook is
    // installed.
    gif->ReadProc = DefGIF_LZWDECOMPFUNC ? IENullReadImage : nullptr;
    gif->WriteProc = DefGIF_LZWCOMPFUNC ? IENullWriteImage : nullptr;
}
