// Feeds arbitrary bytes to TStringList::LoadFromStream, sorted and unsorted, and checks that every line
// survives a save and reload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TStringList list;
    list.SetSorted(size > 0 && data[0] & 1);
    list.LoadFromStream(&in);
    TMemoryStream out;
    list.SaveToStream(&out);
    out.SetPosition(0);
    TStringList again;
    again.SetSorted(list.GetSorted());
    again.LoadFromStream(&out);
    if (!again.Equals(&list)) std::abort();
    return 0;
}
