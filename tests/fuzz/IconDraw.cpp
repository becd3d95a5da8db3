// Feeds arbitrary bytes to the icon class and draws what it decodes, stretched: it must never crash,
// hang, leak or read outside the file image.
#include <exception>

#include "platform/vcl/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s;
    s.WriteBuffer(data, int32_t(size));
    s.SetPosition(0);
    TIcon icon;
    try {
        icon.LoadFromStream(&s);
        TBitmap canvas(48, 40);
        icon.Draw(canvas.GetCanvas(), TRect{3, 2, 45, 37});
    } catch (const std::exception&) {
    }
    return 0;
}
