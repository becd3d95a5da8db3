#include "imageio/Jpegfilt_glue.h"

#include <algorithm>
#include <utility>

#include <jerror.h>

#include "platform/rtl/Classes.h"

namespace {

constexpr int64_t kPixelsPerByte = 4096;
constexpr int64_t kPixelsAlwaysAccepted = int64_t(1) << 22;

TIEJpegErrorMgr& ErrorOf(j_common_ptr cinfo) { return *static_cast<TIEJpegErrorMgr*>(cinfo->err); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    TIEJpegErrorMgr& err = ErrorOf(cinfo);
    if (err.Aborting) *err.Aborting = true;
    std::longjmp(err.Jump, 1);
}

// Level -1 is a warning (corrupt data that libjpeg worked around); higher levels are trace messages.
void EmitMessage(j_common_ptr cinfo, int msg_level) {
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
    if (written < int32_t(Count) && err.Aborting) *err.Aborting = true;
}

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = static_cast<TIEJpegDestination*>(cinfo->dest);
    dest->next_output_byte = dest->Buffer.data();
    dest->free_in_buffer = dest->Buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    WriteOut(cinfo, IEJpegBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    const size_t used = IEJpegBufferSize - cinfo->dest->free_in_buffer;
    if (used > 0) WriteOut(cinfo, used);
}

void CheckScanCount(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > TIEJpegScanLimit::MaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

} // namespace

TIEJpegErrorMgr::TIEJpegErrorMgr() : jpeg_error_mgr() {
    jpeg_std_error(this);
    error_exit = ErrorExit;
    emit_message = EmitMessage;
    output_message = OutputMessage;
    format_message = FormatMessage;
    reset_error_mgr = ResetErrorMgr;
}

void TIEJpegErrorMgr::RethrowStreamError() {
    if (StreamError) std::rethrow_exception(std::exchange(StreamError, nullptr));
}

TIEJpegSource::TIEJpegSource(j_decompress_ptr cinfo, TStream* AStream)
    : jpeg_source_mgr(), Stream(AStream), Buffer(IEJpegBufferSize) {
    init_source = InitSource;
    fill_input_buffer = FillInputBuffer;
    skip_input_data = SkipInputData;
    resync_to_restart = jpeg_resync_to_restart;
    term_source = TermSource;
    cinfo->src = this;
}

TIEJpegDestination::TIEJpegDestination(j_compress_ptr cinfo, TStream* AStream)
    : jpeg_destination_mgr(), Stream(AStream), Buffer(IEJpegBufferSize) {
    init_destination = InitDestination;
    empty_output_buffer = EmptyOutputBuffer;
    term_destination = TermDestination;
    cinfo->dest = this;
}

TIEJpegScanLimit::TIEJpegScanLimit(j_decompress_ptr cinfo) : jpeg_progress_mgr() {
    progress_monitor = CheckScanCount;
    cinfo->progress = this;
}

bool IEJpegSizeFitsData(int64_t Width, int64_t Height, int64_t Bytes) {
    const int64_t pixels = Width * Height;
    return pixels <= kPixelsAlwaysAccepted || pixels / kPixelsPerByte <= Bytes;
}
