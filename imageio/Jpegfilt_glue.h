// What libjpeg leaves to its host, shared by the JPEG codec and the lossless transformation: an error
// manager that turns libjpeg's fatal errors into the abort flag, and source and destination managers over
// framework streams through 64 KB buffers. libjpeg leaves a failing call by longjmp back to the guard that
// made the call; no C++ exception ever crosses its frames.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include <jpeglib.h>

class TStream;

// One per call, installed on the libjpeg object before it is created. Warnings are counted; a fatal
// error sets *Aborting (when given) and jumps back to the innermost running guard.
struct TIEJpegErrorMgr : jpeg_error_mgr {
    TIEJpegErrorMgr();
    explicit TIEJpegErrorMgr(bool* AbortFlag) : TIEJpegErrorMgr() { Aborting = AbortFlag; }

    std::jmp_buf Jump;
    int32_t Warnings = 0;
    bool* Aborting = nullptr;
    // An exception raised by the stream inside a libjpeg callback, kept until the caller is back on its
    // own side (RethrowStreamError).
    std::exception_ptr StreamError;

    void RethrowStreamError();
};

// A libjpeg compressor or decompressor with its error manager, destroyed however the call ends.
template <typename Info> struct TIEJpegObject {
    explicit TIEJpegObject(bool* Aborting) : Err(Aborting) { cinfo.err = &Err; }
    ~TIEJpegObject() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo)); }
    TIEJpegObject(const TIEJpegObject&) = delete;
    TIEJpegObject& operator=(const TIEJpegObject&) = delete;

    TIEJpegErrorMgr Err;
    Info cinfo{};
};

// Runs Call, which calls libjpeg; answers false when libjpeg ended it with a fatal error. Call must hold no
// object with a destructor while it is inside libjpeg: the error leaves by longjmp.
template <typename F> bool IEJpegGuard(TIEJpegErrorMgr& Err, F&& Call) {
    if (setjmp(Err.Jump)) return false;
    Call();
    return true;
}

// Reads the stream from its current position. The stream's position afterwards lies up to 64 KB past
// the last byte libjpeg used.
struct TIEJpegSource : jpeg_source_mgr {
    TIEJpegSource(j_decompress_ptr cinfo, TStream* AStream);

    TStream* Stream;
    std::vector<JOCTET> Buffer;
    bool StartOfFile = true;
};

struct TIEJpegDestination : jpeg_destination_mgr {
    TIEJpegDestination(j_compress_ptr cinfo, TStream* AStream);

    TStream* Stream;
    std::vector<JOCTET> Buffer;
};

// Refuses (as a fatal error) a progressive stream with more scans than any encoder writes: each scan
// walks the whole picture again, so a small hostile file could keep the decoder busy for hours.
struct TIEJpegScanLimit : jpeg_progress_mgr {
    explicit TIEJpegScanLimit(j_decompress_ptr cinfo);
    static constexpr int32_t MaxScans = 1000;
};

// A comment or application segment as the file holds it.
struct TIEJpegMarker {
    uint8_t Type = 0;
    const JOCTET* Data = nullptr;
    size_t Length = 0;
};

// Keeps a decompressor's comment segments (COM) and application segments (APP0 to APP15), whole and in
// file order. It stands in for libjpeg's own marker saving, which walks its whole list for every segment
// it adds, so that a file of many small segments took time growing with the square of their count. The
// JFIF and Adobe segments are still examined as libjpeg examines them: they decide the colour space and
// the density. Reads through a source that never suspends (TIEJpegSource).
class TIEJpegMarkerSaver {
  public:
    // Call inside a guard, before the header is read; the saver must outlive the decompressor's reading.
    void Install(j_decompress_ptr cinfo, bool Comments, bool Applications);
    // Adds a segment of Length bytes (at most 65,533) at the end and answers where its bytes go; null when
    // memory is short.
    JOCTET* Add(int Type, size_t Length) noexcept;
    // Calls Visit with every segment in file order.
    template <typename F> void ForEach(F&& Visit) const {
        for (size_t at = 0; at < Bytes.size(); at += 3 + LengthAt(at))
            Visit(TIEJpegMarker{Bytes[at], Bytes.data() + at + 3, LengthAt(at)});
    }

  private:
    size_t LengthAt(size_t At) const { return size_t(Bytes[At + 1]) | size_t(Bytes[At + 2]) << 8; }
    // Every segment as its type, its length in two bytes and its data, one after the other in one block,
    // so that many small segments cost no allocation each.
    std::vector<JOCTET> Bytes;
};

constexpr size_t IEJpegBufferSize = 65536;

// A JPEG can't hold its picture in much less than a bit per 8 x 8 block; a stream that declares far
// more pixels than its Bytes could carry (with room for files cut short) is refused before anything is
// allocated or decoded.
bool IEJpegSizeFitsData(int64_t Width, int64_t Height, int64_t Bytes);
