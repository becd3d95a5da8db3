// Feeds arbitrary bytes, from an arbitrary starting position, to the content detection of formats, and
// then to the component's parameter reading of whatever format was found: detection must leave the
// stream where it was and neither may raise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imageio/DarurIdIO.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    const int64_t start = size > 0 ? data[0] % (int64_t(size) + 1) : 0;
    in.SetPosition(start);
    const int32_t type = FindStreamFormat(&in);
    if (in.GetPosition() != start || type < 0 || type > 14) std::abort();
    TDarurIdIO io(nullptr);
    io.ParamsFromStreamFormat(&in, type);
    return 0;
}
