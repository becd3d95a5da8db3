// The per-format load and save methods of the input/output component: each wraps one codec in the
// operation pattern, with the stream headers, the JPEG metadata steps and the background rules.
#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "imagecore/iepixel.h"
#include "imageio/Bmpfilt.h"
#include "imageio/DarurIdIO.h"
#include "imageio/Giffilter.h"
#include "imageio/Icofilt.h"
#include "imageio/Iej2000.h"
#include "imageio/Ietgafil.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Pcxfilter.h"
#include "imageio/Pngfiltw.h"
#include "imageio/Pxmfilt.h"
#include "imageio/Tiffilt.h"
#include "imageio/pngfilt.h"

namespace {

// Marker codes as the marker list reports them through GetMarkerType and IndexOf: APP1 (0xE1) is
// read here for EXIF or passed over as XMP, and APP13 (0xED) is read and written as the IPTC
// block.
constexpr uint8_t APP1 = 0xE1;
constexpr uint8_t APP13 = 0xED;

// The signature of a stream header: its text up to the first NUL, at most MaxLength bytes.
std::string HeaderSignature(const TStreamJpegHeader& h, size_t MaxLength = 5) {
    // strnlen stops at the first NUL or after MaxLength bytes. A dim holding "TIFF" then NUL
    // yields "TIFF", while "TIFFX" yields all five bytes and fails a comparison with "TIFF", so a
    // longer signature is never taken for a four-letter one.
    return std::string(h.dim, strnlen(h.dim, MaxLength));
}

// Reads a 12-byte stream header at the stream's position; false (position unchanged) when the stream
// holds fewer bytes.
bool ReadStreamHeader(TStream* Stream, TStreamJpegHeader& Header) {
    // A short read may already have moved the position, so the start is kept and put back; the
    // caller can then treat the stream as data without a header.
    const int64_t start = Stream->GetPosition();
    if (Stream->Read(&Header, int32_t(sizeof Header)) == int32_t(sizeof Header)) return true;
    Stream->SetPosition(start);
    return false;
}

// A header's length must lie within the bytes that follow it.
bool HeaderLengthFits(TStream* Stream, const TStreamJpegHeader& Header) {
    // Called once the header is read, so the position is just past it. With a 100-byte stream and
    // the header at 0, 88 bytes are left: lengths 0 to 88 pass, and negative ones fail.
    return Header.length >= 0 && Header.length <= Stream->GetSize() - Stream->GetPosition();
}

// Index of the first APP1 whose data begins with "Exif" and two NULs, or -1. The length test keeps
// memcmp within the marker's data.
int32_t FirstExifMarker(TIEMarkerList& Markers) {
    for (int32_t i = 0; i < Markers.GetCount(); ++i)
        if (Markers.GetMarkerType(i) == APP1 && Markers.GetMarkerLength(i) >= 6 &&
            std::memcmp(Markers.GetMarkerData(i), "Exif\0\0", 6) == 0)
            return i;
    return -1;
}

} // namespace

namespace imageio::detail {

// The density unit of the JPEG at the stream's position: the unit byte of its first JFIF APP0 segment
// before the scan, or 0 (libjpeg's default) when it has none. The position is left as it was.
int32_t JfifDensityUnit(TStream* Stream) {
    // The position is saved so the caller's decoder starts from the same byte as this scan.
    const int64_t start = Stream->GetPosition();
    // The result is used as the SOI's offset; a negative one means no JPEG start was found, and
    // the unit stays 0.
    const int32_t soi = JpegTryStream(Stream);
    int32_t unit = 0;
    if (soi >= 0) {
        // Skips the two SOI bytes to reach the first segment's marker.
        Stream->SetPosition(soi + 2);
        // At most 64 segments are walked, so a file made of many small segments cannot keep the
        // scan going.
        for (int32_t segment = 0; segment < 64; ++segment) {
            uint8_t head[4];
            // Each segment starts with FF, a code and a 2-byte length. The walk ends on a short
            // read, on a byte that is not FF, at start of scan (DA) or at end of image (D9).
            if (Stream->Read(head, 4) != 4 || head[0] != 0xFF || head[1] == 0xDA || head[1] == 0xD9) break;
            // Big-endian length that counts its own two bytes: 00 10 gives 16, so 14 bytes of
            // payload follow.
            const int32_t length = (head[2] << 8) | head[3];
            // A length under 2 cannot cover its own bytes, and seeking by it would move backwards.
            if (length < 2) break;
            // An APP0 of length 10 or more has at least 8 payload bytes: "JFIF", NUL, two version
            // bytes, then the unit byte at index 7.
            if (head[1] == 0xE0 && length >= 10) {
                uint8_t jfif[8];
                if (Stream->Read(jfif, 8) != 8) break;
                if (std::memcmp(jfif, "JFIF\0", 5) == 0) {
                    unit = jfif[7];
                    break;
                }
                // Skips the rest of an APP0 that is not JFIF. With length 16, the 2 length bytes
                // and 8 read bytes are used up, leaving 6 to skip.
                Stream->Seek(length - 2 - 8, soCurrent);
            } else {
                Stream->Seek(length - 2, soCurrent);
            }
        }
    }
    Stream->SetPosition(start);
    return unit;
}

// IPTC from the first APP13, EXIF from the first APP1 that carries "Exif" (an XMP APP1 is skipped); a
// 1 x 1 resolution is replaced from EXIF, and one that stays 1 x 1 with density unit 0 (no real density
// in the file) becomes the screen's.
void JpegMetadataAfterRead(TIOParamsVals& p, int32_t DensityUnit) {
    // The marker list is expected to have been filled by the JPEG read that runs just before this.
    TIEMarkerList& markers = *p.JPEG_MarkerList;
    // Only the first APP13 is parsed for IPTC.
    const int32_t app13 = markers.IndexOf(APP13);
    if (app13 >= 0)
        p.IPTC_Info->LoadFromStandardBuffer(markers.GetMarkerData(app13), markers.GetMarkerLength(app13));
    const int32_t exif = FirstExifMarker(markers);
    // The EXIF resolution is used only when the EXIF block loads and the resolution so far is
    // exactly 1 x 1.
    if (exif >= 0 &&
        LoadEXIFFromStandardBuffer(markers.GetMarkerData(exif), markers.GetMarkerLength(exif), p) &&
        p.DpiX == 1 && p.DpiY == 1) {
        // EXIF resolution unit 3 is centimetres and 2 is inches. For example, 118 pixels per cm
        // times 2.54 is 299.72, which Trunc cuts to 299 dpi.
        const double f = p.EXIF_ResolutionUnit == 3 ? 2.54 : 1.0;
        p.DpiX = int32_t(Trunc(p.EXIF_XResolution * f));
        p.DpiY = int32_t(Trunc(p.EXIF_YResolution * f));
    }
    // This runs after the EXIF step, so a resolution taken from EXIF is kept even when the density
    // unit is 0.
    if (DensityUnit == 0 && p.DpiX == 1 && p.DpiY == 1) {
        p.DpiX = gSystemDPIX;
        p.DpiY = gSystemDPIY;
    }
}

} // namespace imageio::detail

using imageio::detail::JfifDensityUnit;
using imageio::detail::JpegMetadataAfterRead;

// --- GIF ---------------------------------------------------------------------------------------------------

int32_t TDarurIdIO::LoadFromFileGif(const std::string& FileName) {
    // When StartAsync takes the lambda, which calls this method again, the caller gets -1 in place
    // of a frame count.
    if (StartAsync([this, FileName] { LoadFromFileGif(FileName); })) return -1;
    int32_t frames = 0;
    // frames starts at 0 and is set by the GIF reader; the reader receives the mask by reference.
    RunLoadFile(FileName, ioGIF, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        ReadGifStream(s, fIEBitmap, frames, *fIOParams, progress, false, mask, false);
        // When the GIF flags a transparent colour, that colour becomes the component's background
        // instead of the GIF's background colour.
        SetBackground(TRGB2TColor(fIOParams->GIF_FlagTranspColor ? fIOParams->GIF_TranspColor
                                                                 : fIOParams->GIF_Background));
    });
    return frames;
}

int32_t TDarurIdIO::LoadFromStreamGif(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamGif(Stream); })) return -1;
    int32_t frames = 0;
    // An empty name: the picture comes from Stream, not from a file.
    RunLoad({}, ioGIF, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        ReadGifStream(Stream, fIEBitmap, frames, *fIOParams, progress, false, mask, false);
        SetBackground(TRGB2TColor(fIOParams->GIF_FlagTranspColor ? fIOParams->GIF_TranspColor
                                                                 : fIOParams->GIF_Background));
    });
    return frames;
}

// Like the loads, this returns at once when StartAsync takes the call.
void TDarurIdIO::SaveToFileGif(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileGif(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) { WriteGifStream(s, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::SaveToStreamGif(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamGif(Stream); })) return;
    RunSave([&](TProgressRec& p) { WriteGifStream(Stream, fIEBitmap, *fIOParams, p); });
}

// The logical screen grows to hold the new frame at its position; the looping block is written only when
// the insertion succeeded.
int32_t TDarurIdIO::InsertToFileGif(const std::string& FileName) {
    // As with loading, the result is -1 when the call is handed to StartAsync.
    if (StartAsync([this, FileName] { InsertToFileGif(FileName); })) return -1;
    int32_t frames = 0;
    RunSave([&](TProgressRec& p) {
        TIOParamsVals& io = *fIOParams;
        // The window grows to cover the frame's right and bottom edges. A 100 x 80 window and a 50
        // x 40 frame at (70, 10) give 120 x 80; the height is already large enough.
        io.GIF_WinWidth = std::max(io.GIF_WinWidth, fIEBitmap->GetWidth() + io.GIF_XPos);
        io.GIF_WinHeight = std::max(io.GIF_WinHeight, fIEBitmap->GetHeight() + io.GIF_YPos);
        frames = _InsertGifIm(FileName, fIEBitmap, io, p);
        // After an aborted insertion, _GifMakeAnimate is not called for the file.
        if (!fAborting) _GifMakeAnimate(FileName, 0, io.GIF_WinWidth, io.GIF_WinHeight);
    });
    return frames;
}

// Exceptions from _DeleteGifIm reach the caller, unlike in the two wrappers below.
int32_t DeleteGifIm(const std::string& FileName, int32_t Index) {
    return _DeleteGifIm(FileName, Index, true);
}

int32_t EnumGifIm(const std::string& FileName) {
    try {
        // The same routine, called with index -1 and its last flag off, gives the result; any
        // exception turns into 0.
        return _DeleteGifIm(FileName, -1, false);
    } catch (...) {
        return 0;
    }
}

bool CheckAniGif(const std::string& FileName) {
    try {
        // Any exception is reported as false.
        return _CheckGifAnimate(FileName);
    } catch (...) {
        return false;
    }
}

// --- TIFF --------------------------------------------------------------------------------------------------

int32_t TDarurIdIO::LoadFromFileTIFF(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileTIFF(FileName); })) return -1;
    int32_t pages = 0;
    RunLoadFile(FileName, ioTIFF, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        // pages receives the count that the TIFF reader reports.
        TIFFReadStream(fIEBitmap, s, pages, fIOParams.get(), progress, false, mask, true, false);
    });
    return pages;
}

// With stream headers the "TIFF" header is required. Its data's offsets count from where the TIFF data
// starts, as the TIFF writer writes them, so a stream of several pictures reads back.
int32_t TDarurIdIO::LoadFromStreamTIFF(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamTIFF(Stream); })) return -1;
    int32_t pages = 0;
    RunLoad({}, ioTIFF, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        TStreamJpegHeader header{};
        const int64_t start = Stream->GetPosition();
        // Any of three cases aborts: no full 12-byte header, a signature other than "TIFF", or a
        // length that runs past the stream's end.
        if (fStreamHeaders && (!ReadStreamHeader(Stream, header) || HeaderSignature(header) != "TIFF" ||
                               !HeaderLengthFits(Stream, header))) {
            // Puts the header bytes back, so the failed load consumes nothing from the stream.
            Stream->SetPosition(start);
            return IESetAborting(progress);
        }
        // The block's data starts here, right after the header.
        const int64_t dataStart = Stream->GetPosition();
        TIFFReadStream(fIEBitmap, Stream, pages, fIOParams.get(), progress, false, mask, true, false);
        // The reader may stop before or beyond the block's end. Setting dataStart plus length puts
        // the stream on the byte after the block, where a following header would start.
        if (fStreamHeaders) Stream->SetPosition(dataStart + header.length);
    });
    return pages;
}

void TDarurIdIO::SaveToFileTIFF(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileTIFF(FileName); })) return;
    RunSaveFile(FileName,
                [&](TStream* s, TProgressRec& p) { TIFFWriteStream(s, false, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::SaveToStreamTIFF(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamTIFF(Stream); })) return;
    RunSave([&](TProgressRec& p) {
        // false: the header is completed even if the TIFF writer aborts.
        WriteWithStreamHeader(Stream, "TIFF", false,
                              [&] { TIFFWriteStream(Stream, false, fIEBitmap, *fIOParams, p); });
    });
}

// Writes the 12-byte header (when StreamHeaders is on) around what Write puts into the stream: zeros
// first, then the signature and the length once the data's end is known.
void TDarurIdIO::WriteWithStreamHeader(TStream* Stream, const char* Signature, bool SkipWhenAborting,
                                       const std::function<void()>& Write) {
    // Without stream headers, the data is written with nothing around it.
    if (!fStreamHeaders) return Write();
    const int64_t start = Stream->GetPosition();
    TStreamJpegHeader header{};
    // Twelve zero bytes hold the header's place until the data's size is known.
    Stream->WriteBuffer(&header, int32_t(sizeof header));
    Write();
    // With SkipWhenAborting set, an aborted write leaves the zeroed header in place and the
    // position after the partial data.
    if (SkipWhenAborting && fAborting) return;
    const int64_t end = Stream->GetPosition();
    // The signature fills its 8 bytes with no terminating NUL when it is that long.
    std::memcpy(header.dim, Signature, std::min(std::strlen(Signature), sizeof header.dim));
    // The length counts only the data: start 0 and end 1012 give 1000.
    header.length = int32_t(end - start - int64_t(sizeof header));
    Stream->SetPosition(start);
    // The real header overwrites the zeros, then the position returns to the end so later writes
    // append.
    Stream->WriteBuffer(&header, int32_t(sizeof header));
    Stream->SetPosition(end);
}

// --- JPEG --------------------------------------------------------------------------------------------------

void TDarurIdIO::LoadFromFileJpeg(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileJpeg(FileName); })) return;
    RunLoadFile(FileName, ioJPEG, TAlpha::Drop, [&](TStream* s, TProgressRec& progress, TIEMask*&) {
        // Read before decoding; JfifDensityUnit puts the position back, so the decoder sees the
        // same start.
        const int32_t unit = JfifDensityUnit(s);
        ReadJPegStream(s, fIEBitmap, *fIOParams, progress, false);
        // Runs after the decoder, because it works on the marker list and resolution that the read
        // left in the parameters.
        JpegMetadataAfterRead(*fIOParams, unit);
    });
}

// A "JFIF" stream header is skipped whatever StreamHeaders says; after the picture the stream is left at
// the end of the header's block (the decoder reads ahead).
void TDarurIdIO::LoadFromStreamJpeg(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamJpeg(Stream); })) return;
    RunLoad({}, ioJPEG, true, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        const int64_t start = Stream->GetPosition();
        TStreamJpegHeader header{};
        // A failed header read, or any other signature, means the data has no header.
        const bool headed = ReadStreamHeader(Stream, header) && HeaderSignature(header) == "JFIF";
        // When the length does not fit, the abort leaves the stream just past the header.
        if (headed && !HeaderLengthFits(Stream, header)) return IESetAborting(progress);
        // No header: decoding starts again from the first byte.
        if (!headed) Stream->SetPosition(start);
        const int32_t unit = JfifDensityUnit(Stream);
        ReadJPegStream(Stream, fIEBitmap, *fIOParams, progress, false);
        JpegMetadataAfterRead(*fIOParams, unit);
        // start + 12 + length is the first byte after the block, wherever the decoder stopped.
        if (headed) Stream->SetPosition(start + int64_t(sizeof header) + header.length);
    });
}

// An edited IPTC list replaces the first APP13 marker (or adds one); a block too large for one JPEG
// segment cannot be written, so the save is refused.
static bool PutIptcIntoMarkers(TIOParamsVals& p) {
    // An unedited IPTC list leaves the markers as they are.
    if (!p.IPTC_Info->GetEdited()) return true;
    const std::vector<uint8_t> block = p.IPTC_Info->SaveToStandardBuffer();
    // A JPEG segment length is 16 bits and counts its own two bytes, so the payload can be at most
    // 65535 - 2 = 65533. This bound also keeps the uint16_t casts below exact.
    if (block.size() > 65533) return false;
    TIEMarkerList& markers = *p.JPEG_MarkerList;
    const int32_t app13 = markers.IndexOf(APP13);
    if (app13 >= 0)
        markers.SetMarker(app13, APP13, block.data(), uint16_t(block.size()));
    else
        markers.AddMarker(APP13, block.data(), uint16_t(block.size()));
    return true;
}

void TDarurIdIO::SaveToFileJpeg(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileJpeg(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) {
        // When the IPTC block is too large, this aborts before the encoder runs.
        if (!PutIptcIntoMarkers(*fIOParams)) return IESetAborting(p);
        WriteJPegStream(s, fIEBitmap, *fIOParams, p);
    });
}

void TDarurIdIO::SaveToStreamJpeg(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamJpeg(Stream); })) return;
    RunSave([&](TProgressRec& p) {
        // The check comes before WriteWithStreamHeader, so a refused save writes no header either.
        if (!PutIptcIntoMarkers(*fIOParams)) return IESetAborting(p);
        WriteWithStreamHeader(Stream, "JFIF", false,
                              [&] { WriteJPegStream(Stream, fIEBitmap, *fIOParams, p); });
    });
}

// --- PCX ---------------------------------------------------------------------------------------------------

// The name and type are set before the reader opens the file, so they name it even when the file can't
// be opened or read.
void TDarurIdIO::LoadFromFilePCX(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFilePCX(FileName); })) return;
    // RunLoad is given the name, and the PCX reader opens the file itself instead of being handed
    // a stream.
    RunLoad(FileName, ioPCX, true, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        fIOParams->FileName = FileName;
        fIOParams->FileType = ioPCX;
        ReadPcx(FileName, fIEBitmap, *fIOParams, progress);
    });
}

// The data length given to the reader is the header's, or the bytes left in the stream.
void TDarurIdIO::LoadFromStreamPCX(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamPCX(Stream); })) return;
    RunLoad({}, ioPCX, true, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        const int64_t start = Stream->GetPosition();
        TStreamJpegHeader header{};
        bool fullHeader = false;
        if (fStreamHeaders) {
            // Only "PCX2" counts as a full 12-byte header with a length.
            fullHeader = ReadStreamHeader(Stream, header) && HeaderSignature(header) == "PCX2";
            // The first three bytes must be "PCX". A failed header read leaves the header zeroed,
            // which fails this test too. A "PCX2" block whose length overruns the stream also
            // aborts.
            if (std::memcmp(header.dim, "PCX", 3) != 0 || (fullHeader && !HeaderLengthFits(Stream, header))) {
                Stream->SetPosition(start);
                return IESetAborting(progress);
            }
            // Any other "PCX" signature is a 4-byte header, so the data starts four bytes after
            // start.
            if (!fullHeader) Stream->SetPosition(start + 4);
        }
        const int64_t left = Stream->GetSize() - Stream->GetPosition();
        // Without a header length, the rest of the stream is passed, capped at INT32_MAX to fit
        // the reader's int32_t.
        const int32_t length = fullHeader ? header.length : int32_t(std::min<int64_t>(left, INT32_MAX));
        ReadPcxStream(Stream, fIEBitmap, *fIOParams, length, progress, false);
        // Moves to the byte after the block, however much the reader consumed.
        if (fullHeader) Stream->SetPosition(start + int64_t(sizeof header) + header.length);
    });
}

void TDarurIdIO::SaveToFilePCX(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFilePCX(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) { WritePcxStream(s, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::SaveToStreamPCX(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamPCX(Stream); })) return;
    RunSave([&](TProgressRec& p) {
        // true: an aborted PCX write keeps the zeroed header.
        WriteWithStreamHeader(Stream, "PCX2", true,
                              [&] { WritePcxStream(Stream, fIEBitmap, *fIOParams, p); });
    });
}

// --- BMP, ICO, CUR -----------------------------------------------------------------------------------------

void TDarurIdIO::LoadFromFileBMP(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileBMP(FileName); })) return;
    RunLoadFile(FileName, ioBMP, TAlpha::Drop, [&](TStream* s, TProgressRec& progress, TIEMask*&) {
        // The file's whole size is passed as the data length, cast to int32_t.
        BMPReadStream(s, fIEBitmap, int32_t(s->GetSize()), *fIOParams, progress, false);
    });
}

void TDarurIdIO::LoadFromStreamBMP(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamBMP(Stream); })) return;
    RunLoad({}, ioBMP, true, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        BMPReadStream(Stream, fIEBitmap, 0, *fIOParams, progress, false);
    });
}

void TDarurIdIO::SaveToFileBMP(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileBMP(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) { BMPWriteStream(s, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::SaveToStreamBMP(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamBMP(Stream); })) return;
    RunSave([&](TProgressRec& p) { BMPWriteStream(Stream, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::LoadFromFileICO(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileICO(FileName); })) return;
    RunLoadFile(FileName, ioICO, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        ICOReadStream(s, fIEBitmap, *fIOParams, false, progress, mask, false);
    });
}

void TDarurIdIO::LoadFromStreamICO(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamICO(Stream); })) return;
    RunLoad({}, ioICO, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        ICOReadStream(Stream, fIEBitmap, *fIOParams, false, progress, mask, false);
    });
}

void TDarurIdIO::LoadFromFileCUR(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileCUR(FileName); })) return;
    RunLoadFile(FileName, ioCUR, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        CURReadStream(s, fIEBitmap, *fIOParams, false, progress, mask, false);
    });
}

void TDarurIdIO::LoadFromStreamCUR(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamCUR(Stream); })) return;
    RunLoad({}, ioCUR, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        CURReadStream(Stream, fIEBitmap, *fIOParams, false, progress, mask, false);
    });
}

// --- PNG ---------------------------------------------------------------------------------------------------

void TDarurIdIO::LoadFromFilePNG(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFilePNG(FileName); })) return;
    RunLoadFile(FileName, ioPNG, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        // The current background is passed into the reader through PNG_Background, and whatever
        // the reader leaves there becomes the new background.
        fIOParams->PNG_Background = TColor2TRGB(GetBackground());
        ReadPNGStream(s, fIEBitmap, *fIOParams, progress, false, mask, false);
        SetBackground(TRGB2TColor(fIOParams->PNG_Background));
    });
}

void TDarurIdIO::LoadFromStreamPNG(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamPNG(Stream); })) return;
    RunLoad({}, ioPNG, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        ReadPNGStream(Stream, fIEBitmap, *fIOParams, progress, false, mask, false);
        SetBackground(TRGB2TColor(fIOParams->PNG_Background));
    });
}

void TDarurIdIO::SaveToFilePNG(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFilePNG(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) {
        // The writer takes its mask from WithSaveMask, which wraps the call.
        WithSaveMask([&](TIEMask* mask) { WritePNGStream(s, fIEBitmap, *fIOParams, p, mask); });
    });
}

void TDarurIdIO::SaveToStreamPNG(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamPNG(Stream); })) return;
    RunSave([&](TProgressRec& p) {
        WithSaveMask([&](TIEMask* mask) { WritePNGStream(Stream, fIEBitmap, *fIOParams, p, mask); });
    });
}

// --- TGA ---------------------------------------------------------------------------------------------------

void TDarurIdIO::LoadFromFileTGA(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileTGA(FileName); })) return;
    RunLoadFile(FileName, ioTGA, TAlpha::Handshake, [&](TStream* s, TProgressRec& progress, TIEMask*& mask) {
        ReadTGAStream(s, fIEBitmap, *fIOParams, progress, false, mask, false);
    });
}

void TDarurIdIO::LoadFromStreamTGA(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamTGA(Stream); })) return;
    RunLoad({}, ioTGA, true, TAlpha::Handshake, [&](TProgressRec& progress, TIEMask*& mask) {
        ReadTGAStream(Stream, fIEBitmap, *fIOParams, progress, false, mask, false);
    });
}

void TDarurIdIO::SaveToFileTGA(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileTGA(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) {
        WithSaveMask([&](TIEMask* mask) { WriteTGAStream(s, fIEBitmap, *fIOParams, p, mask); });
    });
}

void TDarurIdIO::SaveToStreamTGA(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamTGA(Stream); })) return;
    RunSave([&](TProgressRec& p) {
        WithSaveMask([&](TIEMask* mask) { WriteTGAStream(Stream, fIEBitmap, *fIOParams, p, mask); });
    });
}

// --- PNM: they do not pass the resolution to an attached view ----------------------------------------------

void TDarurIdIO::LoadFromFilePXM(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFilePXM(FileName); })) return;
    RunLoad(FileName, ioPXM, false, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        // Opened for reading with writes by others denied, and closed when the lambda returns.
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        PXMReadStream(&file, fIEBitmap, *fIOParams, progress, false);
    });
}

void TDarurIdIO::LoadFromStreamPXM(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamPXM(Stream); })) return;
    RunLoad({}, ioPXM, false, TAlpha::Drop, [&](TProgressRec& progress, TIEMask*&) {
        PXMReadStream(Stream, fIEBitmap, *fIOParams, progress, false);
    });
}

void TDarurIdIO::SaveToFilePXM(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFilePXM(FileName); })) return;
    RunSaveFile(FileName, [&](TStream* s, TProgressRec& p) { PXMWriteStream(s, fIEBitmap, *fIOParams, p); });
}

void TDarurIdIO::SaveToStreamPXM(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamPXM(Stream); })) return;
    RunSave([&](TProgressRec& p) { PXMWriteStream(Stream, fIEBitmap, *fIOParams, p); });
}
