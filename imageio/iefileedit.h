// Edits of a file held whole in a memory stream that leave every byte they don't touch as it was: the
// description rewriters of the TIFF, PNM, GIF and Targa codecs build on them.
#pragma once

#include <cstdint>
#include <string>

class TMemoryStream;

// Replaces Count bytes of the stream's memory at At (Count 0 inserts) by Bytes, moving the bytes that
// follow; the position is kept.
void IESpliceStream(TMemoryStream& Stream, int64_t At, int64_t Count, const std::string& Bytes);
