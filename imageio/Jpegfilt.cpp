/*
 * Reads and writes JPEG streams with libjpeg for the library's bitmaps and parameter records.
 * ReadJPegStream finds the start of image and runs a JpegReader. It reads the header with every
 * marker saved, picks colour space, scale and DCT method, fills a 24-bit bitmap row by row, and
 * copies markers, size, DPI and warnings into the parameters. WriteJPegStream runs a JpegWriter,
 * which sets the compressor from the parameters and writes the kept markers, then the rows. Each
 * libjpeg call sits in IEJpegGuard; the reader reports failure through the progress abort flag,
 * the writer by throwing.
 */
#include "imageio/Jpegfilt.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemarkers.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Jpegfilt_glue.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr int32_t kSearchSpan = 100; // bytes in which the start of image is looked for

// An unknown value keeps the default passed in, which is libjpeg's own.
J_DCT_METHOD DctMethod(TIOJPEGDctMethod m, J_DCT_METHOD Default) {
    switch (m) {
    case ioJPEG_ISLOW:
        return JDCT_ISLOW;
    case ioJPEG_IFAST:
        return JDCT_IFAST;
    case ioJPEG_FLOAT:
        return JDCT_FLOAT;
    }
    return Default;
}

// Reduction 1, 2, 4 or 8: the chosen one, or for ioJPEG_AUTOCALC the largest that still covers the
// wanted size (Width x Height of the parameters, when both are given).
int32_t ScaleDenominator(const TIOParamsVals& p, int32_t FullWidth, int32_t FullHeight) {
    switch (p.JPEG_Scale) {
    case ioJPEG_FULLSIZE:
        return 1;
    case ioJPEG_HALF:
        return 2;
    case ioJPEG_QUARTER:
        return 4;
    case ioJPEG_EIGHTH:
        return 8;
    case ioJPEG_AUTOCALC:
        break;
    }
    if (p.Width <= 0 || p.Height <= 0) return 1;
    // Example: full size 1600 x 1200 and wanted 300 x 200. 1600 >> 3 = 200 is too narrow; 1600 >>
    // 2 = 400 and 1200 >> 2 = 300 both fit, so 4. A wanted size above the full one gives 1.
    for (int32_t n = 3; n >= 0; --n)
        if ((FullWidth >> n) >= p.Width && (FullHeight >> n) >= p.Height) return 1 << n;
    return 1;
}

// libjpeg gives CMYK as stored by Adobe's writers (inverted): 255 is no ink.
void CmykToBgr(const uint8_t* Cmyk, uint8_t* Bgr, int32_t Width) {
    // Each colour is the inverted ink times the inverted black over 255. Cyan 128 with black 255
    // gives red 128, and black 0 gives 0 whatever the ink.
    for (int32_t x = 0; x < Width; ++x, Cmyk += 4, Bgr += 3) {
        const int32_t k = Cmyk[3];
        Bgr[0] = uint8_t(Cmyk[2] * k / 255);
        Bgr[1] = uint8_t(Cmyk[1] * k / 255);
        Bgr[2] = uint8_t(Cmyk[0] * k / 255);
    }
}

// Inverse of CmykToBgr: black takes the brightest channel, and each ink is scaled so that this
// channel reads 255. Red 100, green 50, blue 0 gives 255, 127, 0 with black 100, which converts
// back to 100, 49, 0. A black pixel would divide by zero, hence k of at least 1.
void BgrToCmyk(const uint8_t* Bgr, uint8_t* Cmyk, int32_t Width) {
    for (int32_t x = 0; x < Width; ++x, Bgr += 3, Cmyk += 4) {
        const int32_t b = Bgr[0], g = Bgr[1], r = Bgr[2];
        int32_t k = std::max({r, g, b});
        if (k == 0) k = 1;
        Cmyk[0] = uint8_t(r * 255 / k);
        Cmyk[1] = uint8_t(g * 255 / k);
        Cmyk[2] = uint8_t(b * 255 / k);
        Cmyk[3] = uint8_t(k);
    }
}

class JpegReader {
  public:
    JpegReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
               bool APreview)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress), Preview(APreview),
          Dec(AProgress.Aborting) {}

    void Run() {
        // A creation failure raises the abort flag. The source and scan limit are attached only
        // once the object exists.
        if (!IEJpegGuard(Dec.Err, [&] { jpeg_create_decompress(&Dec.cinfo); })) return Fail();
        TIEJpegSource source(&Dec.cinfo, Stream);
        TIEJpegScanLimit scanLimit(&Dec.cinfo);
        // Markers are kept on failure too, so a failed read still reports the segments read before
        // the error.
        if (ReadHeader() && Decode()) {
            KeepMarkers();
            Finish();
        } else {
            Fail();
            KeepMarkers();
        }
        // Warnings are copied only when there were some; ReadJPegStream has already reset them.
        if (Dec.Err.Warnings != 0) {
            Params.JPEG_Warnings = Dec.Err.Warnings;
            Params.JPEG_LastWarning = Dec.Err.msg_code;
        }
        // A stream exception held by the error manager is raised again last, once markers and
        // warnings are stored.
        Dec.Err.RethrowStreamError();
    }

  private:
    bool ReadHeader() {
        jpeg_decompress_struct& c = Dec.cinfo;
        // Bytes left after the start of image, measured before the header is read, for the size
        // check below.
        const int64_t dataBytes = Stream->GetSize() - Stream->GetPosition();
        const bool ok = IEJpegGuard(Dec.Err, [&] {
            // Comment and application markers are saved while the header is read.
            Saved.Install(&c, true, true);
            jpeg_read_header(&c, TRUE);
        });
        if (!ok || !ChooseColorSpace()) return false;
        c.dct_method = DctMethod(Params.JPEG_DCTMethod, c.dct_method);
        // Units 0 (aspect ratio only) and 1 (dots per inch) are taken as DPI. Unit 2 is dots per
        // centimetre: 118 gives 299. Any other unit leaves the DPI as it was.
        if (c.density_unit == 0 || c.density_unit == 1) {
            Params.DpiX = c.X_density;
            Params.DpiY = c.Y_density;
        } else if (c.density_unit == 2) {
            Params.DpiX = int32_t(c.X_density * 2.54);
            Params.DpiY = int32_t(c.Y_density * 2.54);
        }
        Params.FreeColorMap();
        Params.JPEG_Progressive = c.progressive_mode;
        Params.JPEG_FullWidth = int32_t(c.image_width);
        Params.JPEG_FullHeight = int32_t(c.image_height);
        // The scale is chosen from the full size; jpeg_calc_output_dimensions or
        // jpeg_start_decompress apply it later.
        Params.JPEG_ScaleUsed = ScaleDenominator(Params, Params.JPEG_FullWidth, Params.JPEG_FullHeight);
        c.scale_num = 1;
        c.scale_denom = unsigned(Params.JPEG_ScaleUsed);
        // The declared size must pass IEJpegSizeFitsData against the remaining bytes.
        return IEJpegSizeFitsData(c.image_width, c.image_height, dataBytes);
    }

    // Three-channel data comes out in the bitmap's blue, green, red order straight from libjpeg; CMYK
    // and YCCK come out as CMYK and are converted here. Other layouts (two channels, more than four)
    // can't be shown and are refused.
    bool ChooseColorSpace() {
        jpeg_decompress_struct& c = Dec.cinfo;
        Params.BitsPerSample = 8;
        switch (c.jpeg_color_space) {
        case JCS_GRAYSCALE:
            // Grey is asked for in BGR like colour, so the 24-bit bitmap takes it directly, while
            // the parameters still record one sample.
            Set(ioJPEG_GRAYLEV, JCS_EXT_BGR, 1);
            return true;
        case JCS_RGB:
            Set(ioJPEG_RGB, JCS_EXT_BGR, 3);
            return true;
        case JCS_YCbCr:
            Set(ioJPEG_YCbCr, JCS_EXT_BGR, 3);
            return true;
        case JCS_CMYK:
            Set(ioJPEG_CMYK, JCS_CMYK, 4);
            return true;
        case JCS_YCCK:
            // libjpeg turns YCCK into CMYK, so both reach ReadRows as four-byte CMYK.
            Set(ioJPEG_YCbCrK, JCS_CMYK, 4);
            return true;
        default:
            return false;
        }
    }

    void Set(TIOJPEGColorspace Space, J_COLOR_SPACE Out, int32_t Samples) {
        Params.JPEG_ColorSpace = Space;
        Dec.cinfo.out_color_space = Out;
        Params.SamplesPerPixel = Samples;
    }

    bool Decode() {
        jpeg_decompress_struct& c = Dec.cinfo;
        // A preview needs only the output size, which libjpeg computes without reading the scans.
        if (!IEJpegGuard(Dec.Err, [&] {
                Preview ? jpeg_calc_output_dimensions(&c) : (void)jpeg_start_decompress(&c);
            }))
            return false;
        Params.Width = int32_t(c.output_width);
        Params.Height = int32_t(c.output_height);
        if (Preview) return true;
        // Every row is written by libjpeg or cleared below, so the memory is not zeroed first.
        if (!IEAllocateForReading(Bitmap, Params.Width, Params.Height, ie24RGB, true)) return false;
        bool ok = false;
        // ClearUnreadRows runs on both ways out, before any exception goes on.
        try {
            ok = ReadRows();
        } catch (...) {
            ClearUnreadRows();
            throw;
        }
        ClearUnreadRows();
        // Success needs every row delivered and no abort. A short read returns false, with its
        // missing rows cleared.
        return ok && int32_t(c.output_scanline) == Params.Height && !IEAborting(Progress);
    }

    // Rows libjpeg never delivered (a fatal error, an abort, a stream that raised) are black rather than
    // whatever the memory held.
    void ClearUnreadRows() { IEClearRows(Bitmap, int32_t(Dec.cinfo.output_scanline), Params.Height - 1); }

    bool ReadRows() {
        jpeg_decompress_struct& c = Dec.cinfo;
        // CMYK rows take four bytes a pixel and the bitmap three, so libjpeg writes them to
        // scratch and CmykToBgr converts them into the row.
        const bool cmyk = c.out_color_space == JCS_CMYK;
        std::vector<JSAMPLE> scratch(cmyk ? size_t(c.output_width) * 4 : 0);
        Progress.Counter = 0;
        // Each row adds 100 / Height percent.
        Progress.PercentPerUnit = 100.0 / Params.Height;
        return IEJpegGuard(Dec.Err, [&] {
            while (c.output_scanline < c.output_height) {
                auto* row = static_cast<JSAMPLE*>(Bitmap->GetScanLine(int32_t(c.output_scanline)));
                JSAMPROW target = cmyk ? scratch.data() : row;
                // A call that returns no row ends the loop; Decode then sees the missing rows.
                if (jpeg_read_scanlines(&c, &target, 1) != 1) break;
                if (cmyk) CmykToBgr(scratch.data(), row, int32_t(c.output_width));
                IEProgressStep(Progress);
                if (IEAborting(Progress)) break;
            }
        });
    }

    // The file's comment and application segments in file order, but for a leading APP0 (the JFIF
    // header, which the writer makes itself).
    void KeepMarkers() {
        TIEMarkerList& list = *Params.JPEG_MarkerList;
        list.Clear();
        bool first = true;
        Saved.ForEach([&](const TIEJpegMarker& m) {
            // std::exchange returns the old value and clears it, so only the first marker is
            // tested for APP0.
            if (!std::exchange(first, false) || m.Type != JPEG_APP0)
                list.AddMarker(m.Type, m.Data, uint16_t(m.Length));
        });
    }

    // Errors at the very end (trailing garbage) don't undo a picture that was read whole.
    void Finish() {
        // A preview never started decompression, and an abort leaves rows unread, so neither is
        // finished.
        if (Preview || IEAborting(Progress)) return;
        Dec.Err.Aborting = nullptr;
        IEJpegGuard(Dec.Err, [&] { jpeg_finish_decompress(&Dec.cinfo); });
    }

    void Fail() { IESetAborting(Progress); }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    bool Preview;
    TIEJpegObject<jpeg_decompress_struct> Dec;
    TIEJpegMarkerSaver Saved;
};

class JpegWriter {
  public:
    JpegWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress), Enc(AProgress.Aborting) {}

    void Run() {
        // The caller brings the picture to 24 or 1 bit; any other depth is copied too rather than read
        // past its rows.
        TIEBitmap copy;
        if (Bitmap->GetPixelFormat() != ie24RGB) {
            copy.SetLocation(ieMemory);
            copy.Assign(Bitmap);
            copy.ConvertToPixelFormat(ie24RGB);
            Bitmap = &copy;
        }
        // Failures in the writer throw rather than only setting the abort flag.
        if (!IEJpegGuard(Enc.Err, [&] { jpeg_create_compress(&Enc.cinfo); })) return Raise();
        TIEJpegDestination destination(&Enc.cinfo, Stream);
        // An abort already set makes the writer return without writing and without throwing.
        if (IEAborting(Progress)) return;
        if (!Setup() || !WriteMarkers() || !WriteRows()) return Raise();
        // After an abort during the rows the compressor is not finished, and nothing is thrown.
        if (!IEAborting(Progress) && !IEJpegGuard(Enc.Err, [&] { jpeg_finish_compress(&Enc.cinfo); }))
            return Raise();
    }

  private:
    // The bitmap supplies BGR. CMYK and YCCK targets take four-byte CMYK input, which WriteRows
    // converts, and any colour space without a case is written as RGB.
    bool Setup() {
        jpeg_compress_struct& c = Enc.cinfo;
        c.image_width = JDIMENSION(Bitmap->GetWidth());
        c.image_height = JDIMENSION(Bitmap->GetHeight());
        J_COLOR_SPACE target = JCS_RGB;
        Cmyk = Params.JPEG_ColorSpace == ioJPEG_CMYK || Params.JPEG_ColorSpace == ioJPEG_YCbCrK;
        c.in_color_space = Cmyk ? JCS_CMYK : JCS_EXT_BGR;
        c.input_components = Cmyk ? 4 : 3;
        switch (Params.JPEG_ColorSpace) {
        case ioJPEG_GRAYLEV:
            target = JCS_GRAYSCALE;
            break;
        case ioJPEG_YCbCr:
            target = JCS_YCbCr;
            break;
        case ioJPEG_CMYK:
            target = JCS_CMYK;
            break;
        case ioJPEG_YCbCrK:
            target = JCS_YCCK;
            break;
        default:
            break;
        }
        return IEJpegGuard(Enc.Err, [&] {
            // Defaults come first, and the colour space, density and quality then override them.
            // jpeg_start_compress(TRUE) comes last and writes all tables.
            jpeg_set_defaults(&c);
            jpeg_set_colorspace(&c, target);
            // Unit 1 is dots per inch; a DPI of 0 takes the system's.
            c.density_unit = 1;
            c.X_density = UINT16(Params.DpiX != 0 ? Params.DpiX : gSystemDPIX);
            c.Y_density = UINT16(Params.DpiY != 0 ? Params.DpiY : gSystemDPIY);
            c.dct_method = DctMethod(Params.JPEG_DCTMethod, c.dct_method);
            c.optimize_coding = Params.JPEG_OptimalHuffman;
            c.smoothing_factor = std::clamp(Params.JPEG_Smooth, 0, 100);
            // TRUE keeps quantisation values within baseline's 8-bit range.
            jpeg_set_quality(&c, Params.JPEG_Quality, TRUE);
            if (Params.JPEG_Progressive) jpeg_simple_progression(&c);
            jpeg_start_compress(&c, TRUE);
        });
    }

    // Only comment and application segments are written back; the JFIF and Adobe segments only when
    // libjpeg has not written its own.
    bool WriteMarkers() {
        // Called between jpeg_start_compress and the first row, the only place libjpeg accepts
        // markers.
        jpeg_compress_struct& c = Enc.cinfo;
        const TIEMarkerList& list = *Params.JPEG_MarkerList;
        return IEJpegGuard(Enc.Err, [&] {
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const uint8_t type = list.GetMarkerType(i);
                const auto* data = static_cast<const JOCTET*>(list.GetMarkerData(i));
                const auto length = unsigned(list.GetMarkerLength(i));
                if (type != JPEG_COM && (type < JPEG_APP0 || type > JPEG_APP0 + 15)) continue;
                if (type == JPEG_APP0 && c.write_JFIF_header && length >= 5 &&
                    !std::memcmp(data, "JFIF\0", 5))
                    continue;
                if (type == JPEG_APP0 + 14 && c.write_Adobe_marker && length >= 5 &&
                    !std::memcmp(data, "Adobe", 5))
                    continue;
                jpeg_write_marker(&c, type, data, length);
            }
        });
    }

    bool WriteRows() {
        jpeg_compress_struct& c = Enc.cinfo;
        // Four bytes a pixel for CMYK input, empty otherwise.
        std::vector<JSAMPLE> scratch(Cmyk ? size_t(c.image_width) * 4 : 0);
        Progress.Counter = 0;
        // The max with 1 keeps an empty bitmap from dividing by zero.
        Progress.PercentPerUnit = 100.0 / std::max<JDIMENSION>(c.image_height, 1);
        return IEJpegGuard(Enc.Err, [&] {
            while (c.next_scanline < c.image_height) {
                auto* row = static_cast<JSAMPLE*>(Bitmap->GetScanLine(int32_t(c.next_scanline)));
                if (Cmyk) BgrToCmyk(row, scratch.data(), int32_t(c.image_width));
                JSAMPROW source = Cmyk ? scratch.data() : row;
                jpeg_write_scanlines(&c, &source, 1);
                IEProgressStep(Progress);
                if (IEAborting(Progress)) break;
            }
        });
    }

    // A stream that raised keeps its own exception; libjpeg's failures are reported as a corrupted file.
    void Raise() {
        Enc.Err.RethrowStreamError();
        throw EIEJpegException("Jpeg corrupted file");
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    TIEJpegObject<jpeg_compress_struct> Enc;
    bool Cmyk = false;
};

} // namespace

void ReadJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    bool Preview) {
    // Warnings are reset for every read, failed ones included.
    IOParams.JPEG_Warnings = 0;
    IOParams.JPEG_LastWarning = 0;
    const int32_t start = JpegTryStream(Stream);
    // With no start of image only the abort flag is set, and nothing is read.
    if (start < 0) {
        IESetAborting(Progress);
        return;
    }
    Stream->SetPosition(start);
    JpegReader(Stream, Bitmap, IOParams, Progress, Preview).Run();
}

void WriteJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress) {
    JpegWriter(Stream, Bitmap, IOParams, Progress).Run();
}

int32_t JpegTryStream(TStream* Stream) {
    const int64_t start = Stream->GetPosition();
    // Up to 102 bytes are read, so that a marker starting at offset 99 still has its next two
    // bytes. The position is restored either way.
    uint8_t buffer[kSearchSpan + 2];
    const int32_t n = Stream->Read(buffer, sizeof buffer);
    Stream->SetPosition(start);
    // A start of image is FF D8 followed by the next marker's FF. The result is an absolute stream
    // position.
    for (int32_t i = 0; i + 2 < n; ++i)
        if (buffer[i] == 0xFF && buffer[i + 1] == 0xD8 && buffer[i + 2] == 0xFF) return int32_t(start + i);
    return -1;
}
