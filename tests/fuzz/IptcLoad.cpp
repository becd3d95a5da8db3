// Feeds arbitrary bytes to the IPTC list as an APP13 block and as its parameters-stream form, and checks
// that what was read is written and read back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imagecore/ieiptc.h"
#include "platform/rtl/Classes.h"

namespace {

bool SameItems(const TIEIPTCInfoList& a, const TIEIPTCInfoList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (a.GetRecordNumber(i) != b.GetRecordNumber(i) || a.GetDataSet(i) != b.GetDataSet(i) ||
            a.GetStrings(i) != b.GetStrings(i))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIEIPTCInfoList block;
    block.LoadFromStandardBuffer(data, int32_t(size));
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIEIPTCInfoList stream;
    stream.LoadFromStream(&in);

    TMemoryStream out;
    stream.SaveToStream(&out);
    out.SetPosition(0);
    TIEIPTCInfoList again;
    again.LoadFromStream(&out);
    if (!SameItems(stream, again)) std::abort();
    return 0;
}
