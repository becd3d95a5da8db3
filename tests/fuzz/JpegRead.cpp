// Feeds arbitrary bytes to the JPEG reader (at full size, or scaled and as a preview, by the last byte)
// and to the IPTC injection, which must never crash, hang or leak whatever the stream holds.
#include "imagecore/ieiptc.h"
#include "imageio/Jpegfilt.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    in.Params.JPEG_Scale = TIOJPEGScale(in.Options % 5);
    in.Params.Width = in.Options & 0x40 ? 10 : 0;
    in.Params.Height = in.Params.Width;
    ReadJPegStream(&in.Stream, &in.Bitmap, in.Params, in.Progress, (in.Options & 0x80) != 0);

    in.Stream.SetPosition(0);
    TMemoryStream out;
    TIEIPTCInfoList iptc;
    iptc.AddStringItem(2, 120, "caption");
    IEJpegInjectIPTC(&in.Stream, &out, &iptc);
    return 0;
}
