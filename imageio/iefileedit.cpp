/*
 * Replaces a byte range of a memory stream in place, shifting the bytes that follow by the
 * difference in length.
 */
#include "imageio/iefileedit.h"

#include <cstring>

#include "platform/rtl/Classes.h"

void IESpliceStream(TMemoryStream& Stream, int64_t At, int64_t Count, const std::string& Bytes) {
    const int64_t size = Stream.GetSize(), added = int64_t(Bytes.size());
    const int64_t tail = size - At - Count;
    // Growing before the move and shrinking after it keep the shifted tail inside the memory while
    // it moves.
    if (added > Count) Stream.SetSize(size + added - Count);
    auto* memory = static_cast<uint8_t*>(Stream.GetMemory());
    std::memmove(memory + At + added, memory + At + Count, size_t(tail));
    if (added > 0) std::memcpy(memory + At, Bytes.data(), Bytes.size());
    if (added < Count) Stream.SetSize(size + added - Count);
}
