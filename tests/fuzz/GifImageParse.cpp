// Feeds arbitrary bytes to the GIF picture class's reader and decodes every frame it keeps: it must
// never crash, hang or leak whatever the file holds. Errors are the class's exceptions.
#include <exception>

#include "controls/FcGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s;
    s.WriteBuffer(data, int32_t(size));
    s.SetPosition(0);
    TGIFImage image;
    try {
        image.ParseStream(int64_t(size), &s, false);
    } catch (const std::exception&) {
    }
    for (int32_t k = 0; k < image.GetFrameCount(); ++k) {
        TGIFFrame* f = image.GetFrame(k);
        // Frames near the bitmap cap are legal but take seconds each: the fuzzer spends its time on
        // the decoder instead.
        if (int64_t(f->GetImage()->Width) * f->GetImage()->Height > (int64_t(1) << 22)) continue;
        try {
            f->FrameBitmap();
        } catch (const std::exception&) {
        }
    }
    return 0;
}
