// Feeds arbitrary bytes to the parameters file reader: it must never read past the stream's end, keep
// the palette and its count in agreement, and whatever it read must survive a save and reload. A record
// of a version it doesn't know is refused with the reader's error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {
std::string Saved(const TIOParamsVals& p) {
    TMemoryStream m;
    p.SaveToStream(&m);
    return std::string(static_cast<const char*>(m.GetMemory()), size_t(m.GetSize()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIOParamsVals p;
    try {
        p.LoadFromStream(&in);
    } catch (const EReadError&) {
        return 0;
    }
    if (in.GetPosition() > int64_t(size)) std::abort();
    if ((p.ColorMap == nullptr) != (p.ColorMapCount == 0) || p.ColorMapCount < 0) std::abort();
    const std::string first = Saved(p);
    TMemoryStream again;
    again.WriteBuffer(first.data(), int32_t(first.size()));
    again.SetPosition(0);
    TIOParamsVals q;
    q.LoadFromStream(&again);
    if (Saved(q) != first) std::abort();
    return 0;
}
