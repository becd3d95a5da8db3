/*
 * Supplies the callbacks libjpeg leaves to its host and hooks them onto a compressor or
 * decompressor. The error manager counts warnings and turns a fatal error into the abort flag plus
 * a longjmp back to IEJpegGuard. The source and destination managers move bytes between framework
 * streams and 64 KB buffers. An exception raised by a stream is parked in StreamError by
 * StreamCall and travels as a libjpeg fatal error until the caller rethrows it with
 * RethrowStreamError. Every constructor here writes itself into cinfo, so each object must outlive
 * the libjpeg calls that use it.
 */
#include "imageio/Jpegfilt_glue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <jerror.h>

#include "platform/rtl/Classes.h"

namespace {

// 4096 pixels are 64 blocks of 8 x 8, so one byte per 64 blocks is demanded, an eighth of a bit
// per block.
constexpr int64_t kPixelsPerByte = 4096;
// 4,194,304 pixels, e.g. 2048 x 2048, pass whatever the stream's size.
constexpr int64_t kPixelsAlwaysAccepted = int64_t(1) << 22;

TIEJpegErrorMgr& ErrorOf(j_common_ptr cinfo) { return *static_cast<TIEJpegErrorMgr*>(cinfo->err); }

// libjpeg requires error_exit never to return, so control goes back to the setjmp in IEJpegGuard.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    TIEJpegErrorMgr& err = ErrorOf(cinfo);
    if (err.Aborting) *err.Aborting = true;
    std::longjmp(err.Jump, 1);
}

// Level -1 is a warning (corrupt data that libjpeg worked around); higher levels are trace messages.
void EmitMessage(j_common_ptr cinfo, int msg_level) {
    // Warnings are only counted; nothing is printed.
    if (msg_level == -1) ++ErrorOf(cinfo).Warnings;
}

void OutputMessage(j_common_ptr) {}

void FormatMessage(j_common_ptr, char* buffer) { buffer[0] = 0; }

void ResetErrorMgr(j_common_ptr cinfo) {
    ErrorOf(cinfo).Warnings = 0;
    cinfo->err->msg_code = 0;
}

// Runs a stream call; an exception it raises is kept and turned into libjpeg's fatal error, so that it
// leaves libjpeg by longjmp and is raised again on the caller's side.
template <typename F> int32_t StreamCall(j_common_ptr cinfo, J_MESSAGE_CODE Code, F&& Call) {
    // ERREXIT runs only after the catch block has ended, so the longjmp does not leave from inside
    // an active handler.
    bool failed = false;
    int32_t result = 0;
    try {
        result = Call();
    } catch (...) {
        ErrorOf(cinfo).StreamError = std::current_exception();
        failed = true;
    }
    if (failed) ERREXIT(cinfo, Code);
    return result;
}

void InitSource(j_decompress_ptr cinfo) { static_cast<TIEJpegSource*>(cinfo->src)->StartOfFile = true; }

// At the end of the stream libjpeg is given an end-of-image marker, so that a file cut short decodes
// at full size with the rows it has (libjpeg warns about the missing data); an empty stream sets the
// abort flag.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = static_cast<TIEJpegSource*>(cinfo->src);
    const int32_t n = StreamCall(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_READ, [&] {
        return src->Stream->Read(src->Buffer.data(), int32_t(src->Buffer.size()));
    });
    // A failed read at the very first fill means an empty stream and aborts; a later failure just
    // ends the data with a two-byte FF D9.
    if (n <= 0) {
        TIEJpegErrorMgr& err = ErrorOf(reinterpret_cast<j_common_ptr>(cinfo));
        if (src->StartOfFile && err.Aborting) *err.Aborting = true;
        src->Buffer[0] = 0xFF;
        src->Buffer[1] = JPEG_EOI;
        src->bytes_in_buffer = 2;
    } else {
        src->bytes_in_buffer = size_t(n);
    }
    src->next_input_byte = src->Buffer.data();
    src->StartOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long num_bytes) {
    if (num_bytes <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // FillInputBuffer always answers TRUE and yields at least two bytes, so the loop ends even
    // past the end. Skipping 5 at the end reads FF D9 three times and leaves D9 unread.
    while (size_t(num_bytes) > src->bytes_in_buffer) {
        num_bytes -= long(src->bytes_in_buffer);
        src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += num_bytes;
    src->bytes_in_buffer -= size_t(num_bytes);
}

void TermSource(j_decompress_ptr) {}

void WriteOut(j_compress_ptr cinfo, size_t Count) {
    auto* dest = static_cast<TIEJpegDestination*>(cinfo->dest);
    const int32_t written = StreamCall(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE, [&] {
        return dest->Stream->Write(dest->Buffer.data(), int32_t(Count));
    });
    TIEJpegErrorMgr& err = ErrorOf(reinterpret_cast<j_common_ptr>(cinfo));
    // A short write does not stop encoding; it only raises the abort flag, which the caller checks
    // afterwards.
    if (written < int32_t(Count) && err.Aborting) *err.Aborting = true;
}

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = static_cast<TIEJpegDestination*>(cinfo->dest);
    dest->next_output_byte = dest->Buffer.data();
    dest->free_in_buffer = dest->Buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    // libjpeg calls this only when free_in_buffer is 0, so the whole buffer is full.
    WriteOut(cinfo, IEJpegBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    // Flushes the part of the buffer filled since the last EmptyOutputBuffer.
    const size_t used = IEJpegBufferSize - cinfo->dest->free_in_buffer;
    if (used > 0) WriteOut(cinfo, used);
}

// The next byte of the data. TIEJpegSource never suspends: past the end it hands out an end-of-image marker.
JOCTET NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(cinfo)) ERREXIT(cinfo, JERR_CANT_SUSPEND);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

void ReadBytes(j_decompress_ptr cinfo, JOCTET* Data, size_t Count) {
    jpeg_source_mgr* src = cinfo->src;
    while (Count > 0) {
        if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(cinfo)) ERREXIT(cinfo, JERR_CANT_SUSPEND);
        const size_t n = std::min(Count, src->bytes_in_buffer);
        std::memcpy(Data, src->next_input_byte, n);
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        Data += n;
        Count -= n;
    }
}

bool Starts(const JOCTET* Data, size_t Length, const char* Text, size_t TextLength) {
    // The text lengths passed in include the terminating zero byte, so "JFIF" is matched with its
    // NUL.
    return Length >= TextLength && std::memcmp(Data, Text, TextLength) == 0;
}

// What libjpeg takes from a JFIF APP0 segment and an Adobe APP14 segment.
void ExamineSegment(j_decompress_ptr cinfo, int Type, const JOCTET* d, size_t Length) {
    // 14 bytes hold the JFIF identifier, version, unit, both densities and the thumbnail size; 12
    // bytes reach the Adobe transform byte at d[11].
    if (Type == JPEG_APP0 && Length >= 14 && Starts(d, Length, "JFIF", 5)) {
        cinfo->saw_JFIF_marker = TRUE;
        cinfo->JFIF_major_version = d[5];
        cinfo->JFIF_minor_version = d[6];
        cinfo->density_unit = d[7];
        cinfo->X_density = UINT16(d[8] << 8 | d[9]);
        cinfo->Y_density = UINT16(d[10] << 8 | d[11]);
        if (d[5] != 1 && d[5] != 2) WARNMS2(cinfo, JWRN_JFIF_MAJOR, d[5], d[6]);
    } else if (Type == JPEG_APP0 + 14 && Length >= 12 && Starts(d, Length, "Adobe", 5)) {
        cinfo->saw_Adobe_marker = TRUE;
        cinfo->Adobe_transform = d[11];
    }
}

// A length below 2 can't be right: nothing is kept and nothing skipped, as libjpeg does.
boolean SaveMarker(j_decompress_ptr cinfo) {
    auto& saver = *static_cast<TIEJpegMarkerSaver*>(cinfo->client_data);
    const int type = cinfo->unread_marker;
    const int high = NextByte(cinfo);
    // The length counts its own two bytes: a field of 00 10 gives 14 data bytes.
    const int length = (high << 8 | NextByte(cinfo)) - 2;
    if (length < 0) return TRUE;
    JOCTET* data = saver.Add(type, size_t(length));
    if (!data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    ReadBytes(cinfo, data, size_t(length));
    // Examined after the bytes are stored, so the segment is kept even when it is a JFIF or Adobe
    // one.
    ExamineSegment(cinfo, type, data, size_t(length));
    return TRUE;
}

void CheckScanCount(j_common_ptr cinfo) {
    // The same progress hook is called for compressors, which have no scan number.
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > TIEJpegScanLimit::MaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

} // namespace

TIEJpegErrorMgr::TIEJpegErrorMgr() : jpeg_error_mgr() {
    // jpeg_std_error fills every field with libjpeg's defaults before five of them are replaced.
    jpeg_std_error(this);
    error_exit = ErrorExit;
    emit_message = EmitMessage;
    output_message = OutputMessage;
    format_message = FormatMessage;
    reset_error_mgr = ResetErrorMgr;
}

void TIEJpegErrorMgr::RethrowStreamError() {
    // The exchange clears StreamError, so a kept exception is raised once only.
    if (StreamError) std::rethrow_exception(std::exchange(StreamError, nullptr));
}

TIEJpegSource::TIEJpegSource(j_decompress_ptr cinfo, TStream* AStream)
    : jpeg_source_mgr(), Stream(AStream), Buffer(IEJpegBufferSize) {
    init_source = InitSource;
    fill_input_buffer = FillInputBuffer;
    skip_input_data = SkipInputData;
    resync_to_restart = jpeg_resync_to_restart;
    term_source = TermSource;
    // bytes_in_buffer starts at 0, so libjpeg's first read calls FillInputBuffer.
    cinfo->src = this;
}

TIEJpegDestination::TIEJpegDestination(j_compress_ptr cinfo, TStream* AStream)
    : jpeg_destination_mgr(), Stream(AStream), Buffer(IEJpegBufferSize) {
    init_destination = InitDestination;
    empty_output_buffer = EmptyOutputBuffer;
    term_destination = TermDestination;
    cinfo->dest = this;
}

void TIEJpegMarkerSaver::Install(j_decompress_ptr cinfo, bool Comments, bool Applications) {
    // Any earlier client_data is replaced; SaveMarker finds the saver through it.
    cinfo->client_data = this;
    if (Comments) jpeg_set_marker_processor(cinfo, JPEG_COM, SaveMarker);
    if (Applications)
        for (int i = 0; i < 16; ++i)
            jpeg_set_marker_processor(cinfo, JPEG_APP0 + i, SaveMarker);
}

JOCTET* TIEJpegMarkerSaver::Add(int Type, size_t Length) noexcept {
    const size_t at = Bytes.size();
    try {
        // Each segment takes three header bytes: its type, then its length low byte first.
        Bytes.resize(at + 3 + Length);
    } catch (...) {
        return nullptr;
    }
    Bytes[at] = JOCTET(Type);
    Bytes[at + 1] = JOCTET(Length);
    Bytes[at + 2] = JOCTET(Length >> 8);
    return Bytes.data() + at + 3;
}

TIEJpegScanLimit::TIEJpegScanLimit(j_decompress_ptr cinfo) : jpeg_progress_mgr() {
    progress_monitor = CheckScanCount;
    cinfo->progress = this;
}

bool IEJpegSizeFitsData(int64_t Width, int64_t Height, int64_t Bytes) {
    const int64_t pixels = Width * Height;
    return pixels <= kPixelsAlwaysAccepted || pixels / kPixelsPerByte <= Bytes;
}
