// Feeds arbitrary bytes to the JPEG marker list's stream form and checks that the markers read are
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imagecore/iemarkers.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIEMarkerList list;
    list.LoadFromStream(&in);
    TMemoryStream out;
    list.SaveToStream(&out);
    out.SetPosition(0);
    TIEMarkerList again;
    again.LoadFromStream(&out);
    if (again.GetCount() != list.GetCount()) std::abort();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (again.GetMarkerType(i) != list.GetMarkerType(i) ||
            again.GetMarkerLength(i) != list.GetMarkerLength(i) ||
            (list.GetMarkerLength(i) > 0 && std::memcmp(again.GetMarkerData(i), list.GetMarkerData(i),
                                                        size_t(list.GetMarkerLength(i))) != 0))
            std::abort();
    return 0;
}
