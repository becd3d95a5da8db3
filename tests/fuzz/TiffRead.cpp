// Feeds arbitrary bytes to the TIFF reader (page and options from the last byte), the EXIF loader, the
// tag reader, the page copies and the description edit, which must never crash, hang, leak or allocate
// what the data can't back.
#include <vector>

#include "imagecore/iemask.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput input(data, size);
    TMemoryStream& in = input.Stream;
    const uint8_t options = input.Options;
    input.Params.TIFF_ImageIndex = options & 3;
    input.Params.TIFF_LZWDecompFunc = TIFFLZWDecompress;
    input.Params.TIFF_ApplyOrientation = (options & 4) == 0;
    TIEMask* mask = nullptr;
    int32_t pages = 0;
    TIFFReadStream(&input.Bitmap, &in, pages, &input.Params, input.Progress, (options & 8) != 0, mask, true,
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
    if (options & 128) {
        TMemoryStream edited;
        edited.CopyFrom(&in, 0);
        if (TIFFReplaceDescription(edited, options & 3, (options & 4) != 0 ? "abc" : "a description"))
            TIETifTagsReader(&edited, options & 3).GetString(270);
    }
    return 0;
}
