/*
 * Adapts a framework stream to OpenJPEG's stream callbacks. Each callback gets the bridge as its
 * user data and moves bytes in chunks that fit an int32_t count. An exception becomes the bridge's
 * Failed flag plus a failure value. Seeks and skips never reach below Base. IEJ2kOpenStream wires
 * all four callbacks to a new OpenJPEG stream, and IEJ2kSetHandlers routes codec errors to a
 * caller's flag.
 */
#include "imageio/Iej2000_glue.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/Classes.h"

namespace {

constexpr OPJ_SIZE_T kBufferSize = 65536;
constexpr OPJ_SIZE_T kTransferFailed = OPJ_SIZE_T(-1);
// Half of INT32_MAX per framework call, so a size_t count never overflows Read's and Write's
// int32_t; a 2147483648-byte request goes as 1073741823 + 1073741823 + 2.
constexpr int32_t kChunk = std::numeric_limits<int32_t>::max() / 2;

TIEJ2kStreamBridge& BridgeOf(void* UserData) { return *static_cast<TIEJ2kStreamBridge*>(UserData); }

// Runs a framework stream call; what it raises marks the bridge as failed.
template <typename F> bool Guarded(TIEJ2kStreamBridge& Bridge, F&& Call) {
    try {
        return Call();
    } catch (...) {
        Bridge.Failed = true;
        return false;
    }
}

// The end of the stream is no failure here: OpenJPEG decides whether it needed more.
OPJ_SIZE_T ReadData(void* Buffer, OPJ_SIZE_T Count, void* UserData) {
    TIEJ2kStreamBridge& bridge = BridgeOf(UserData);
    OPJ_SIZE_T done = 0;
    Guarded(bridge, [&] {
        while (done < Count) {
            const int32_t want = int32_t(std::min<OPJ_SIZE_T>(Count - done, kChunk));
            const int32_t got = bridge.Stream->Read(static_cast<uint8_t*>(Buffer) + done, want);
            if (got <= 0) break;
            done += OPJ_SIZE_T(got);
        }
        return true;
    });
    // Only a read that moved nothing reports failure; a short read returns what it got.
    return done == 0 ? kTransferFailed : done;
}

OPJ_SIZE_T WriteData(void* Buffer, OPJ_SIZE_T Count, void* UserData) {
    TIEJ2kStreamBridge& bridge = BridgeOf(UserData);
    const bool ok = Guarded(bridge, [&] {
        for (OPJ_SIZE_T done = 0; done < Count;) {
            const int32_t want = int32_t(std::min<OPJ_SIZE_T>(Count - done, kChunk));
            if (bridge.Stream->Write(static_cast<const uint8_t*>(Buffer) + done, want) != want) return false;
            done += OPJ_SIZE_T(want);
        }
        return true;
    });
    // A short write marks the bridge too, since Guarded sets Failed only when a call raises.
    if (!ok) bridge.Failed = true;
    return ok ? Count : kTransferFailed;
}

OPJ_OFF_T SkipData(OPJ_OFF_T Count, void* UserData) {
    TIEJ2kStreamBridge& bridge = BridgeOf(UserData);
    const bool ok = Guarded(bridge, [&] {
        const int64_t target = bridge.Stream->GetPosition() + Count;
        // A target before Base is refused, so a negative skip cannot leave the picture's own
        // bytes.
        return target >= bridge.Base && bridge.Stream->Seek(target, soBeginning) == target;
    });
    return ok ? Count : -1;
}

OPJ_BOOL SeekData(OPJ_OFF_T Position, void* UserData) {
    TIEJ2kStreamBridge& bridge = BridgeOf(UserData);
    return Guarded(bridge, [&] {
        const int64_t target = bridge.Base + Position;
        // Position counts from Base; a negative one is refused.
        return Position >= 0 && bridge.Stream->Seek(target, soBeginning) == target;
    });
}

// Any error sets the flag the codec's owner passed in; the text is dropped.
void ErrorMessage(const char*, void* Flag) { *static_cast<bool*>(Flag) = true; }
void DropMessage(const char*, void*) {}

} // namespace

TIEJ2kStreamBridge::TIEJ2kStreamBridge(TStream* AStream) : Stream(AStream), Base(AStream->GetPosition()) {}

TIEJ2kStream IEJ2kOpenStream(TIEJ2kStreamBridge& Bridge, bool Input) {
    TIEJ2kStream stream(opj_stream_create(kBufferSize, Input ? OPJ_STREAM_READ : OPJ_STREAM_WRITE));
    if (!stream) return stream;
    opj_stream_set_user_data(stream.get(), &Bridge, nullptr);
    opj_stream_set_read_function(stream.get(), ReadData);
    opj_stream_set_write_function(stream.get(), WriteData);
    opj_stream_set_skip_function(stream.get(), SkipData);
    opj_stream_set_seek_function(stream.get(), SeekData);
    if (Input) {
        // Bytes remaining after Base, clamped to 0 when the stream is already past its end.
        const int64_t left = Bridge.Stream->GetSize() - Bridge.Base;
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(std::max<int64_t>(left, 0)));
    }
    return stream;
}

void IEJ2kSetHandlers(opj_codec_t* Codec, bool* ErrorFlag) {
    opj_set_error_handler(Codec, ErrorMessage, ErrorFlag);
    opj_set_warning_handler(Codec, DropMessage, nullptr);
    opj_set_info_handler(Codec, DropMessage, nullptr);
}
