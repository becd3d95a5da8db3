// The framework's JPEG picture class over the library's JPEG reader.
#include "imageio/JPEGImage.h"

#include <memory>

#include "imagecore/iebitmap.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Jpegfilt.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

// Another TJPEGImage hands over its stored bytes through AssignStored; any other source goes to
// TGraphic::Assign.
void TJPEGImage::Assign(const TPersistent* Source) {
    if (auto* j = dynamic_cast<const TJPEGImage*>(Source)) return AssignStored(*j);
    TGraphic::Assign(Source);
}

// The rest of the stream is kept as read, while the decoder works on its own memory copy of it.
// The local flag takes the reader's abort signal, which it raises when no start of image is found
// or decoding fails.
void TJPEGImage::LoadFromStream(TStream* Stream) {
    std::vector<uint8_t> data = ReadRest(Stream);
    TMemoryStream source;
    source.WriteBuffer(data.data(), int32_t(data.size()));
    source.SetPosition(0);
    TIEBitmap decoded;
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    ReadJPegStream(&source, &decoded, params, progress, false);
    if (aborting || decoded.GetWidth() == 0 || decoded.GetHeight() == 0)
        throw EInvalidGraphic("Jpeg corrupted file");
    TBitmap bitmap;
    decoded.CopyToTBitmap(&bitmap);
    Store(std::move(data), bitmap.GetWidth(), bitmap.GetHeight());
    SetImage(&bitmap);
}

// One factory serves all three extensions.
void IERegisterJPEGImage() {
    for (const char* ext : {"jpg", "jpeg", "jpe"})
        TPicture::RegisterFileFormat(ext, "JPEG Image File", [] { return new TJPEGImage; });
}
