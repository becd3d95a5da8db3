// Feeds arbitrary bytes to the animated cursor reader and hands what it reads to a bitmap strip: it must
// never crash, hang or leak whatever the file holds. Errors are the framework's exceptions.
#include <exception>

#include "controls/AniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s;
    s.WriteBuffer(data, int32_t(size));
    s.SetPosition(0);
    TAnimatedCursorImage cursor;
    try {
        cursor.LoadCursorStream(&s);
        TBitmap strip;
        if (cursor.GetFrameCount() <= 64) strip.Assign(&cursor);
    } catch (const std::exception&) {
    }
    return 0;
}
