// The video file service under the platform's names: an AVI file's video streams read one frame at a time
// as packed device-independent bitmaps, and new AVI files written a frame at a time, uncompressed or as
// Motion JPEG. FFmpeg's libraries do the container and codec work behind these calls; callers see only
// handles, the 140-byte stream information and packed DIBs. Every failure is a result code, never an
// exception.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Windows.h"

using HRESULT = int32_t;
using ULONG = uint32_t;

struct IAVIFile;
struct IAVIStream;
struct IGetFrame;
using PAVIFILE = IAVIFile*;
using PAVISTREAM = IAVIStream*;
using PGETFRAME = IGetFrame*;

constexpr DWORD mmioFOURCC(char a, char b, char c, char d) {
    return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}
constexpr DWORD streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');
constexpr DWORD streamtypeAUDIO = mmioFOURCC('a', 'u', 'd', 's');

// Opening modes: reading, or writing a new file (OF_WRITE | OF_CREATE, 0x1001).
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_CREATE = 0x1000;

// A sample written with this flag starts a key frame.
constexpr DWORD AVIIF_KEYFRAME = 0x10;
// The options were filled by the compression dialog.
constexpr DWORD AVICOMPRESSF_VALID = 0x08;
// The compression dialog's quality scale (dwQuality) runs from 0 to this.
constexpr DWORD ICQUALITY_HIGH = 10000;

constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT MAKE_AVIERR(int32_t Error) { return HRESULT(0x80044000u + uint32_t(Error)); }
constexpr HRESULT AVIERR_UNSUPPORTED = MAKE_AVIERR(101);
constexpr HRESULT AVIERR_BADFORMAT = MAKE_AVIERR(102);
constexpr HRESULT AVIERR_MEMORY = MAKE_AVIERR(103);
constexpr HRESULT AVIERR_INTERNAL = MAKE_AVIERR(104);
constexpr HRESULT AVIERR_BADPARAM = MAKE_AVIERR(106);
constexpr HRESULT AVIERR_BADSIZE = MAKE_AVIERR(107);
constexpr HRESULT AVIERR_BADHANDLE = MAKE_AVIERR(108);
constexpr HRESULT AVIERR_FILEREAD = MAKE_AVIERR(109);
constexpr HRESULT AVIERR_FILEWRITE = MAKE_AVIERR(110);
constexpr HRESULT AVIERR_FILEOPEN = MAKE_AVIERR(111);
constexpr HRESULT AVIERR_COMPRESSOR = MAKE_AVIERR(112);
constexpr HRESULT AVIERR_NOCOMPRESSOR = MAKE_AVIERR(113);
constexpr HRESULT AVIERR_NODATA = MAKE_AVIERR(115);

#pragma pack(push, 4)
struct AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale; // dwRate / dwScale samples a second
    DWORD dwRate;
    DWORD dwStart;
    DWORD dwLength; // samples (frames) in the stream
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};
#pragma pack(pop)
static_assert(sizeof(AVISTREAMINFOA) == 140);

// What the compression dialog chose for one stream: the compressor's handler ("DIB " stores frames
// uncompressed, "MJPG" as Motion JPEG) and its quality, 0 to ICQUALITY_HIGH.
struct AVICOMPRESSOPTIONS {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwKeyFrameEvery;
    DWORD dwQuality;
    DWORD dwBytesPerSecond;
    DWORD dwFlags;
    LPVOID lpFormat;
    DWORD cbFormat;
    LPVOID lpParms;
    DWORD cbParms;
    DWORD dwInterleaveEvery;
};

// The service counts its users: every AVIFileInit needs an AVIFileExit, and files open only between them.
void AVIFileInit();
void AVIFileExit();

// OF_READ opens an AVI file (a file of another container is not one and fails); OF_WRITE | OF_CREATE
// starts a new file, which is written beside the destination and put in its place when the file is
// released, so a destination that is written over stays whole until then. AVIERR_FILEOPEN when the file
// can't be read or made.
HRESULT AVIFileOpenA(PAVIFILE* File, LPCSTR FileName, UINT Mode, void* Handler);
// The Index-th stream of the type (0: of any type), counted from 0; AVIERR_NODATA when there is none.
HRESULT AVIFileGetStream(PAVIFILE File, PAVISTREAM* Stream, DWORD Type, LONG Index);
// Releasing the last reference closes the file; a file being written gets its index and header counts
// then (when some libav call failed on the way, the destination is left as it was). A release has no
// result to tell a failure by: a caller that must know ends the writing with AVIFileEndWrite first.
ULONG AVIFileRelease(PAVIFILE File);
ULONG AVIStreamRelease(PAVISTREAM Stream);

// Fills Size bytes (at most the 140 of the record) of the stream's information: the handler from the
// codec tag, the scale and rate of the stream's time base, the frame count, the picture's rectangle, the
// largest frame's bytes as suggested buffer size; the quality is unknown (0xFFFFFFFF).
HRESULT AVIStreamInfo(PAVISTREAM Stream, AVISTREAMINFOA* Info, LONG Size);

// A frame reader of a video stream, giving frames decompressed at the stream's own depth. Only the
// default format is offered: Wanted must be null. A stream whose codec no decoder knows still opens, and
// its frames are null.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM Stream, const BITMAPINFOHEADER* Wanted);
// Frame Position (from 0) as a packed bottom-up DIB: 8 bits with its palette when the decoder gives
// palette pictures, else 24 bits; valid until the next call on the reader, its bytes in *Length when
// given. Null past the end, for a codec without decoder and for data that does not decode. Consecutive
// positions decode one frame each; any other position decodes forward from the key frame before it.
const uint8_t* AVIStreamGetFrame(PGETFRAME Reader, LONG Position, size_t* Length = nullptr);
HRESULT AVIStreamGetFrameClose(PGETFRAME Reader);

// A new video stream of a file being written (Info: type "vids", scale and rate).
HRESULT AVIFileCreateStreamA(PAVIFILE File, PAVISTREAM* Stream, AVISTREAMINFOA* Info);
// A stream that compresses what is written into Source with the options' handler and quality;
// AVIERR_NOCOMPRESSOR for another handler. Handler is ignored.
HRESULT AVIMakeCompressedStream(PAVISTREAM* Compressed, PAVISTREAM Source, AVICOMPRESSOPTIONS* Options,
                                void* Handler);
// The frames' format, once, before the first write: a BITMAPINFOHEADER of 1, 8, 24 or 32 bits,
// uncompressed, with the palette after it for 8 bits (1 bit without one is black and white).
HRESULT AVIStreamSetFormat(PAVISTREAM Stream, LONG Position, const void* Format, LONG FormatSize);
// Writes one frame, its rows bottom-up as the format says, at sample Position.
HRESULT AVIStreamWrite(PAVISTREAM Stream, LONG Start, LONG Samples, const void* Buffer, LONG BufferSize,
                       DWORD Flags, LONG* SamplesWritten, LONG* BytesWritten);
// Frees what the compression dialog allocated in the options (nothing of ours).
HRESULT AVISaveOptionsFree(int32_t Streams, AVICOMPRESSOPTIONS** Options);

namespace platform::detail {
// Completes a file being written now instead of at its last release: writes the index and the header's
// counts, closes the file and puts it in place of its destination. AVIERR_OK only when all of that
// succeeded and the file has a stream with a format; else AVIERR_FILEWRITE, and the destination is left
// as it was. Later writes to the file fail; its releases only free.
HRESULT AVIFileEndWrite(PAVIFILE File);

// The Motion JPEG quantiser for a dialog quality: qscale = 31 - (q * 30 + 5000) / 10000 with q the quality
// clamped to 0..10000, so 10000 gives the finest step 1, 0 the coarsest 31, 9000 gives 4 and 5000 gives 16.
int32_t AVIQualityToQScale(DWORD Quality);
} // namespace platform::detail
