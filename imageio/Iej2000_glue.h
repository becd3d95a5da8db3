// What OpenJPEG needs from its host, shared by the JPEG 2000 reader and writer: streams over framework
// streams, owners that free OpenJPEG's objects however a call ends, and message handlers that turn
// OpenJPEG's errors into a flag. No C++ exception crosses OpenJPEG's frames: stream callbacks catch
// what the framework stream raises and report a failed transfer instead.
#pragma once

#include <cstdint>
#include <memory>

#include <openjpeg.h>

class TStream;

// OpenJPEG's codec and stream handles are both untyped pointers, so each owner names its release.
template <typename T, void (*Release)(T*)> struct TIEJ2kRelease {
    void operator()(T* p) const { Release(p); }
};
using TIEJ2kCodec = std::unique_ptr<opj_codec_t, TIEJ2kRelease<opj_codec_t, opj_destroy_codec>>;
using TIEJ2kStream = std::unique_ptr<opj_stream_t, TIEJ2kRelease<opj_stream_t, opj_stream_destroy>>;
using TIEJ2kImage = std::unique_ptr<opj_image_t, TIEJ2kRelease<opj_image_t, opj_image_destroy>>;

// A framework stream as OpenJPEG sees it: offsets count from the position the stream had when it was
// opened, so a picture embedded in a larger stream reads and writes as if it were a file of its own.
struct TIEJ2kStreamBridge {
    explicit TIEJ2kStreamBridge(TStream* AStream);
    TStream* Stream;
    int64_t Base;
    // Set when a read, write or seek of the framework stream fell short or raised.
    bool Failed = false;
};

// An OpenJPEG stream over the bridge, for reading (told the bytes that remain, so that OpenJPEG never
// reads past them) or writing. Null when OpenJPEG can't allocate it.
TIEJ2kStream IEJ2kOpenStream(TIEJ2kStreamBridge& Bridge, bool Input);

// Installs handlers on the codec: errors set *ErrorFlag; warnings and information are dropped.
void IEJ2kSetHandlers(opj_codec_t* Codec, bool* ErrorFlag);
