// Feeds arbitrary bytes to the icon list's "Icons" reader through the filer: it must never crash, hang,
// leak or allocate what a count or length merely claims.
#include <exception>

#include "controls/IcoList.h"
#include "platform/rtl/Filer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s;
    s.WriteBuffer(data, int32_t(size));
    s.SetPosition(0);
    TIconList list;
    try {
        TReader(&s).ReadProperties(&list);
    } catch (const std::exception&) {
    }
    return 0;
}
