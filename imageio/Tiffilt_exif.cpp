// The EXIF block of a JPEG (APP1 "Exif\0\0" and a complete TIFF): IFD 0 and the EXIF IFD give the EXIF
// values, IFD 1 the thumbnail, both read by the TIFF reader.
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Tiffilt.h"
#include "platform/rtl/Classes.h"

namespace {

// Reads page Index of the TIFF into the thumbnail bitmap; a failure stays local.
void ReadExifPage(TMemoryStream& tiff, TIOParamsVals& params, int32_t index, TIEBitmap* thumbnail) {
    params.TIFF_ImageIndex = index;
    tiff.SetPosition(0);
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* noMask = nullptr;
    int32_t pages = 0;
    TIFFReadStream(thumbnail, &tiff, pages, &params, progress, false, noMask, true, true);
}

} // namespace

bool LoadEXIFFromStandardBuffer(const void* Buffer, int32_t BufferSize, TIOParamsVals& IOParams) {
    const auto* bytes = static_cast<const uint8_t*>(Buffer);
    if (!Buffer || BufferSize < 6 || std::memcmp(bytes, "Exif\0", 5) != 0) return false;
    TIOParamsVals read(IOParams.fDarurIdIO);
    TMemoryStream tiff;
    tiff.WriteBuffer(bytes + 6, BufferSize - 6);
    if (!IOParams.EXIF_Bitmap) IOParams.EXIF_Bitmap = std::make_unique<TIEBitmap>();
    // IFD 0 normally holds no picture: the read fills the values and stops at the missing size.
    ReadExifPage(tiff, read, 0, IOParams.EXIF_Bitmap.get());
    IOParams.AssignEXIF(read);
    IOParams.EXIF_HasEXIFData = true;
    IOParams.EXIF_ImageDescription = read.TIFF_ImageDescription;
    if (!IOParams.EXIF_Bitmap) IOParams.EXIF_Bitmap = std::make_unique<TIEBitmap>();
    ReadExifPage(tiff, read, 1, IOParams.EXIF_Bitmap.get());
    return true;
}
