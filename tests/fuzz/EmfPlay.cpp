// Feeds arbitrary bytes to the EMF player (frame, then playback into a small DIB): it must never crash,
// hang or leak whatever the records hold. Seeds: tests/fuzz/metafile_seeds.sh.
#include "tests/fuzz/MetafileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return PlayMetafileInput(data, size, true);
}
