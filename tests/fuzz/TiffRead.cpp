// Feeds arbitrary bytes to the TIFF reader (page and options from the last byte), the EXIF loader, the
// tag reader and the page copies, which must never crash, hang, leak or allocate what the data can't back.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    params.TIFF_ImageIndex = options & 3;
    params.TIFF_LZWDecompFunc = TIFFLZWDecompress;
    params.TIFF_ApplyOrientation = (options & 4) == 0;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* mask = nullptr;
    int32_t pages = 0;
    TIFFReadStream(&bitmap, &in, pages, &params, progress, (options & 8) != 0, mask, true,
                   (options & 16) != 0);
    delete mask;

    if (options & 32) {
        TIOParamsVals exif;
        LoadEXIFFromStandardBuffer(data, int32_t(size), exif);
    }
    in.SetPosition(0);
    TIETifTagsReader tags(&in, options & 1);
    std::vector<int32_t> values;
    tags.GetIntegerArray(273, values);
    tags.GetString(270);
    tags.GetRationalIndexed(282, 0);

    if (options & 64) {
        TMemoryStream out, copy;
        in.SetPosition(0);
        _ExtractTIFFImStream(&in, options & 1, &out);
        in.SetPosition(0);
        copy.CopyFrom(&in, 0);
        copy.SetPosition(0);
        _DeleteTIFFImStream(&copy, options & 3);
        TMemoryStream merged;
        in.SetPosition(0);
        _InsertTIFFImStream(&in, &out, 1, &merged);
    }
    return 0;
}
