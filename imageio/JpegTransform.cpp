/*
 * Rearranges a JPEG picture's quantised DCT blocks through libjpeg's coefficient interface.
 * IEJpegLosslessTransform finds the start of image, reads the header while saving markers, and
 * checks the declared size and the cut. Inside one guard it requests destination arrays
 * (RequestWorkspace), reads the coefficients and copies the source's parameters to the compressor.
 * It then changes size, sampling and colour space to suit the code (AdjustDestination), hands
 * libjpeg the arrays, writes kept markers and fills the arrays (Execute). It finishes last,
 * because jpeg_finish_compress reads those arrays. TJob carries the code, the adjusted cut and the
 * workspace between these steps.
 */
#include "imageio/JpegTransform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <jerror.h>

#include "imagecore/iedefs.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Jpegfilt_glue.h"
#include "platform/rtl/Classes.h"

// Everything below that calls libjpeg runs inside IEJpegGuard and may leave by longjmp: it holds no
// object with a destructor.
namespace {

// Settings and arrays of one transformation, passed from PrepareCut and RequestWorkspace to
// AdjustDestination and Execute.
struct TJob {
    int32_t Code = IEJT_NONE;
    bool ForceGray = false;
    // The cut in source pixels, its corner already moved to an MCU boundary.
    int32_t CutX = 0, CutY = 0, CutWidth = 0, CutHeight = 0;
    // Components written: 1 when a three-component YCbCr source is made grey, otherwise the
    // source's count.
    int32_t NumComponents = 0;
    // One destination array per component, with its size in blocks; null when the source's arrays
    // are written (codes that move no block to another row or column).
    jvirt_barray_ptr* Workspace = nullptr;
    JDIMENSION WorkWidth[MAX_COMPONENTS] = {}, WorkHeight[MAX_COMPONENTS] = {};
};

// Destination rows a transposing code fills from one source row (see Rearrange).
constexpr JDIMENSION kBandRows = 16;

// Codes that swap rows with columns, so the destination's width comes from the source's height.
bool Transposes(int32_t Code) {
    return Code == IEJT_TRANSPOSE || Code == IEJT_TRANSVERSE || Code == IEJT_ROTATE_90 ||
           Code == IEJT_ROTATE_270;
}
// Whether the destination's columns (MirrorsX) or rows (MirrorsY) run the other way round.
bool MirrorsX(int32_t Code) {
    // Rotating 90 is a transpose then a left-right mirror and rotating 270 a transpose then a
    // top-bottom mirror. Transverse is a transpose with both mirrors, and rotating 180 is both
    // mirrors without a transpose.
    return Code == IEJT_HORIZ_MIRROR || Code == IEJT_TRANSVERSE || Code == IEJT_ROTATE_90 ||
           Code == IEJT_ROTATE_180;
}
bool MirrorsY(int32_t Code) {
    return Code == IEJT_VERT_MIRROR || Code == IEJT_TRANSVERSE || Code == IEJT_ROTATE_180 ||
           Code == IEJT_ROTATE_270;
}
// Codes 0 to 7 and the cut. For any other code AdjustDestination changes no size and Execute does
// nothing, so the source's arrays are written unchanged.
bool Known(int32_t Code) { return (Code >= IEJT_NONE && Code <= IEJT_ROTATE_270) || Code == IEJT_CUT; }
// Horizontal mirroring swaps blocks within the rows of the source's own arrays, and IEJT_NONE
// changes nothing, so neither gets arrays of its own. Neither does an unknown code.
bool NeedsWorkspace(int32_t Code) { return Known(Code) && Code != IEJT_NONE && Code != IEJT_HORIZ_MIRROR; }

// Rounds up to a multiple: 13 with 2 gives 14, and 14 stays 14.
JDIMENSION RoundUp(JDIMENSION Value, int Multiple) {
    return (Value + JDIMENSION(Multiple) - 1) / Multiple * Multiple;
}

// Largest horizontal sampling factor, at least 1. For 4:2:0 YCbCr it is 2, so an MCU is 16 pixels
// wide. It is a template so that it serves both the decompressor and the compressor.
template <typename Info> int MaxHSamp(const Info* c) {
    int m = 1;
    for (int ci = 0; ci < c->num_components; ++ci)
        m = std::max(m, c->comp_info[ci].h_samp_factor);
    return m;
}
template <typename Info> int MaxVSamp(const Info* c) {
    int m = 1;
    for (int ci = 0; ci < c->num_components; ++ci)
        m = std::max(m, c->comp_info[ci].v_samp_factor);
    return m;
}

// Sources that can be made grey by keeping the first component alone: three-component YCbCr, whose
// first component is luminance, or grey itself.
bool GreyableSource(j_decompress_ptr src) {
    return (src->jpeg_color_space == JCS_YCbCr && src->num_components == 3) ||
           (src->jpeg_color_space == JCS_GRAYSCALE && src->num_components == 1);
}

// The destination's MCU in pixels: a grey destination has 8 x 8 MCUs whatever the source had.
int McuWidth(j_decompress_ptr src, const TJob& Job) {
    return Job.ForceGray ? DCTSIZE : MaxHSamp(src) * DCTSIZE;
}
int McuHeight(j_decompress_ptr src, const TJob& Job) {
    return Job.ForceGray ? DCTSIZE : MaxVSamp(src) * DCTSIZE;
}

// Moves the cut's top-left corner to an MCU boundary, keeping the bottom-right one; false for a cut that
// is empty or doesn't lie wholly inside the picture.
bool PrepareCut(j_decompress_ptr src, TJob& Job, const TRect& Cut) {
    // Right and bottom become exclusive, in 64 bits so that an edge at the largest int32 doesn't
    // overflow. Example with 16 x 16 MCUs: Left 20, Top 5, Right 99, Bottom 49 gives CutX 16, CutY
    // 0, CutWidth 84, CutHeight 50.
    const int64_t left = Cut.Left, top = Cut.Top, right = int64_t(Cut.Right) + 1,
                  bottom = int64_t(Cut.Bottom) + 1;
    if (left < 0 || top < 0 || right <= left || bottom <= top || right > int64_t(src->image_width) ||
        bottom > int64_t(src->image_height))
        return false;
    Job.CutX = int32_t(left / McuWidth(src, Job) * McuWidth(src, Job));
    Job.CutY = int32_t(top / McuHeight(src, Job) * McuHeight(src, Job));
    Job.CutWidth = int32_t(right - Job.CutX);
    Job.CutHeight = int32_t(bottom - Job.CutY);
    return true;
}

// Must run before jpeg_read_coefficients, because libjpeg realises every requested virtual array
// there and accepts no request afterwards. The arrays come from the image pool, so libjpeg frees
// them with the objects.
void RequestWorkspace(j_decompress_ptr src, TJob& Job) {
    Job.NumComponents = Job.ForceGray && src->jpeg_color_space == JCS_YCbCr && src->num_components == 3
                            ? 1
                            : src->num_components;
    if (!NeedsWorkspace(Job.Code)) return;
    Job.Workspace = static_cast<jvirt_barray_ptr*>(
        src->mem->alloc_small(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE,
                              sizeof(jvirt_barray_ptr) * size_t(Job.NumComponents)));
    for (int ci = 0; ci < Job.NumComponents; ++ci) {
        const jpeg_component_info& comp = src->comp_info[ci];
        const int h = Job.ForceGray ? 1 : comp.h_samp_factor, v = Job.ForceGray ? 1 : comp.v_samp_factor;
        // Sizes in blocks, padded to whole MCUs of the component.
        JDIMENSION width = RoundUp(comp.width_in_blocks, comp.h_samp_factor);
        JDIMENSION height = RoundUp(comp.height_in_blocks, comp.v_samp_factor);
        JDIMENSION rowsAtOnce = JDIMENSION(v);
        // For a cut, the blocks that cover CutWidth, padded to whole MCUs: CutWidth 84 with h 2
        // and a 16-pixel MCU gives (168 + 15) / 16 = 11, rounded up to 12.
        if (Job.Code == IEJT_CUT) {
            width = RoundUp(
                JDIMENSION((int64_t(Job.CutWidth) * h + McuWidth(src, Job) - 1) / McuWidth(src, Job)), h);
            height = RoundUp(
                JDIMENSION((int64_t(Job.CutHeight) * v + McuHeight(src, Job) - 1) / McuHeight(src, Job)), v);
        } else if (Transposes(Job.Code)) {
            std::swap(width, height);
            // Rearrange accesses kBandRows rows of a transposed array at once, and libjpeg refuses
            // an access of more rows than are asked for here.
            rowsAtOnce = kBandRows;
        }
        Job.WorkWidth[ci] = width;
        Job.WorkHeight[ci] = height;
        Job.Workspace[ci] = src->mem->request_virt_barray(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE,
                                                          FALSE, width, height, rowsAtOnce);
    }
}

// A transposed block holds coefficient (u, v) at (v, u). Each table is transposed too, so every
// coefficient keeps its own quantiser; the diagonal stays as it is.
void TransposeQuantTables(j_compress_ptr dst) {
    for (JQUANT_TBL* table : dst->quant_tbl_ptrs) {
        if (!table) continue;
        for (int v = 0; v < DCTSIZE; ++v)
            for (int u = v + 1; u < DCTSIZE; ++u)
                std::swap(table->quantval[v * DCTSIZE + u], table->quantval[u * DCTSIZE + v]);
    }
}

// The destination's sides and each component's sampling factors trade places: a 2 x 1 luminance
// sampling becomes 1 x 2.
void ExchangeDimensions(j_compress_ptr dst) {
    std::swap(dst->image_width, dst->image_height);
    for (int ci = 0; ci < dst->num_components; ++ci)
        std::swap(dst->comp_info[ci].h_samp_factor, dst->comp_info[ci].v_samp_factor);
    TransposeQuantTables(dst);
}

// A picture smaller than one MCU in a direction keeps its size: there is nothing whole to keep.
void TrimRight(j_compress_ptr dst) {
    const JDIMENSION mcu = JDIMENSION(MaxHSamp(dst) * DCTSIZE);
    // Example: width 100 with a 16-pixel MCU becomes 96; width 10 has 0 whole MCUs and stays 10.
    if (dst->image_width / mcu > 0) dst->image_width = dst->image_width / mcu * mcu;
}
void TrimBottom(j_compress_ptr dst) {
    const JDIMENSION mcu = JDIMENSION(MaxVSamp(dst) * DCTSIZE);
    if (dst->image_height / mcu > 0) dst->image_height = dst->image_height / mcu * mcu;
}

// Makes the compressor's settings match the arrays it will be given: grey colour space if asked,
// then the size each code leaves. Each code trims the edges where a partial MCU would change
// place. Returns the workspace when there is one, else the source's arrays.
jvirt_barray_ptr* AdjustDestination(j_decompress_ptr src, j_compress_ptr dst, const TJob& Job,
                                    jvirt_barray_ptr* SourceArrays) {
    if (Job.ForceGray) {
        // ERREXIT leaves through libjpeg's error handling and ends the transformation inside the
        // caller's guard.
        if (!GreyableSource(src)) ERREXIT(dst, JERR_CONVERSION_NOTIMPL);
        // jpeg_set_colorspace gives the grey component the default table number. The source's
        // number is put back so that the luminance coefficients keep the table they were quantised
        // with.
        const int table = dst->comp_info[0].quant_tbl_no;
        jpeg_set_colorspace(dst, JCS_GRAYSCALE);
        dst->comp_info[0].quant_tbl_no = table;
    }
    switch (Job.Code) {
    case IEJT_HORIZ_MIRROR:
        TrimRight(dst);
        break;
    case IEJT_VERT_MIRROR:
        TrimBottom(dst);
        break;
    case IEJT_TRANSPOSE:
        ExchangeDimensions(dst);
        break;
    case IEJT_TRANSVERSE:
        ExchangeDimensions(dst);
        TrimRight(dst);
        TrimBottom(dst);
        break;
    case IEJT_ROTATE_90:
        ExchangeDimensions(dst);
        TrimRight(dst);
        break;
    case IEJT_ROTATE_180:
        TrimRight(dst);
        TrimBottom(dst);
        break;
    case IEJT_ROTATE_270:
        ExchangeDimensions(dst);
        TrimBottom(dst);
        break;
    case IEJT_CUT:
        // The cut's corner sits on an MCU boundary, so only its right and bottom edges can end
        // inside an MCU. The size is therefore exact rather than trimmed.
        dst->image_width = JDIMENSION(Job.CutWidth);
        dst->image_height = JDIMENSION(Job.CutHeight);
        break;
    }
    return Job.Workspace ? Job.Workspace : SourceArrays;
}

// Blocks of a component that belong to whole MCUs of the destination.
JDIMENSION WholeWidth(j_compress_ptr dst, int ci) {
    // Example: destination width 100, a 16-pixel MCU and h 2 give 6 x 2 = 12 blocks; a chroma
    // component with h 1 gives 6.
    const JDIMENSION mcu = JDIMENSION(MaxHSamp(dst) * DCTSIZE);
    return dst->image_width / mcu * JDIMENSION(dst->comp_info[ci].h_samp_factor);
}
JDIMENSION WholeHeight(j_compress_ptr dst, int ci) {
    const JDIMENSION mcu = JDIMENSION(MaxVSamp(dst) * DCTSIZE);
    return dst->image_height / mcu * JDIMENSION(dst->comp_info[ci].v_samp_factor);
}

j_common_ptr Common(j_decompress_ptr src) { return reinterpret_cast<j_common_ptr>(src); }

// A source row of a component, or null below its array.
JBLOCKROW SourceRow(j_decompress_ptr src, jvirt_barray_ptr Array, int ci, JDIMENSION Row) {
    const jpeg_component_info& comp = src->comp_info[ci];
    // Rows are counted against the padded height, so the last partial MCU row is still read. Past
    // it the caller gets zero blocks.
    if (Row >= RoundUp(comp.height_in_blocks, comp.v_samp_factor)) return nullptr;
    return src->mem->access_virt_barray(Common(src), Array, Row, 1, FALSE)[0];
}

// The component's width in blocks, padded to whole MCUs as in SourceRow.
JDIMENSION SourceWidth(j_decompress_ptr src, int ci) {
    return RoundUp(src->comp_info[ci].width_in_blocks, src->comp_info[ci].h_samp_factor);
}

// Null for a missing row or a column past the padded width; CopyBlock turns null into a zero
// block.
JCOEFPTR At(JBLOCKROW Row, JDIMENSION Column, JDIMENSION Width) {
    return Row && Column < Width ? Row[Column] : nullptr;
}

// Mirroring a block left-right negates its odd columns u, top-bottom its odd rows v; transposing swaps
// u and v. The negations are masks (0 or -1 per coefficient), applied as (c ^ m) - m so that the loop
// has no branch.
struct TSignMasks {
    JCOEF Masks[2][2][DCTSIZE2];
    TSignMasks() {
        // Masks[fx][fy][k] is -1 where the coefficient at index k changes sign: k & 1 marks an odd
        // column u, and (k / 8) & 1 an odd row v. With both flips an odd u and an odd v cancel,
        // hence the !=. Applied, -1 negates: (5 ^ -1) - (-1) = -6 + 1 = -5.
        for (int fx = 0; fx < 2; ++fx)
            for (int fy = 0; fy < 2; ++fy)
                for (int k = 0; k < DCTSIZE2; ++k)
                    Masks[fx][fy][k] =
                        ((fx && (k & 1)) != (fy && ((k / DCTSIZE) & 1))) ? JCOEF(-1) : JCOEF(0);
    }
};
const TSignMasks kSignMasks;

// From and To must not overlap (__restrict). A null From gives a zero block, which stands for
// blocks outside the source.
void CopyBlock(const JCOEF* __restrict From, JCOEF* __restrict To, bool Transpose, bool FlipX, bool FlipY) {
    if (!From) {
        std::memset(To, 0, sizeof(JCOEF) * DCTSIZE2);
        return;
    }
    const JCOEF* __restrict mask = kSignMasks.Masks[FlipX][FlipY];
    if (Transpose) {
        // Transposing reads (u, v) into (v, u). The mask is taken at the destination's position,
        // so flips apply in the destination's orientation.
        for (int v = 0; v < DCTSIZE; ++v)
            for (int u = 0; u < DCTSIZE; ++u)
                To[v * DCTSIZE + u] = JCOEF((From[u * DCTSIZE + v] ^ mask[v * DCTSIZE + u]) - mask[v * DCTSIZE + u]);
    } else {
        for (int k = 0; k < DCTSIZE2; ++k)
            To[k] = JCOEF((From[k] ^ mask[k]) - mask[k]);
    }
}

// In each row, blocks x and whole - 1 - x trade places, both flipped. Blocks past the whole MCUs
// stay put and lie beyond the trimmed width. Example with whole 5: pairs (0, 4) and (1, 3), and
// the middle block 2 is flipped alone.
void MirrorInPlace(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr Array, int ci) {
    const JDIMENSION whole = WholeWidth(dst, ci);
    const jpeg_component_info& comp = src->comp_info[ci];
    JBLOCK scratch;
    for (JDIMENSION row = 0; row < RoundUp(comp.height_in_blocks, comp.v_samp_factor); ++row) {
        JBLOCKROW blocks = src->mem->access_virt_barray(Common(src), Array, row, 1, TRUE)[0];
        for (JDIMENSION x = 0; x < (whole + 1) / 2; ++x) {
            JCOEFPTR left = blocks[x], right = blocks[whole - 1 - x];
            CopyBlock(left, scratch, false, true, false);
            // For the middle block left equals right, so a copy would alias. Scratch already holds
            // the block flipped, and the memcpy alone writes it back.
            if (right != left) CopyBlock(right, left, false, true, false);
            std::memcpy(right, scratch, sizeof(scratch));
        }
    }
}

// A transposing code reads a whole band of destination rows from each source row in turn, so that the
// blocks it reads one after the other lie side by side in memory rather than a row apart.
void Rearrange(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr From, const TJob& Job, int ci) {
    const JDIMENSION wholeX = WholeWidth(dst, ci), wholeY = WholeHeight(dst, ci),
                     width = SourceWidth(src, ci);
    const bool transpose = Transposes(Job.Code), mirrorX = MirrorsX(Job.Code), mirrorY = MirrorsY(Job.Code);
    const JDIMENSION band = transpose ? kBandRows : 1;
    // Destination rows are filled a band at a time: 16 rows for transposing codes, one otherwise.
    // A height of 20 gives bands of 16 and 4.
    for (JDIMENSION top = 0; top < Job.WorkHeight[ci]; top += band) {
        const JDIMENSION rows = std::min(band, Job.WorkHeight[ci] - top);
        JBLOCKARRAY out = src->mem->access_virt_barray(Common(src), Job.Workspace[ci], top, rows, TRUE);
        for (JDIMENSION x = 0; x < Job.WorkWidth[ci]; ++x) {
            // Only blocks within the whole MCUs are mirrored, in x here and in y below. The rest
            // keep their position and lie beyond the trimmed size.
            const bool flipX = mirrorX && x < wholeX;
            const JDIMENSION xs = flipX ? wholeX - 1 - x : x;
            // For a transposing code, destination column x comes from source row xs, which is
            // fetched once and read along for every row of the band.
            JBLOCKROW column = transpose ? SourceRow(src, From, ci, xs) : nullptr;
            for (JDIMENSION r = 0; r < rows; ++r) {
                const JDIMENSION y = top + r;
                const bool flipY = mirrorY && y < wholeY;
                const JDIMENSION ys = flipY ? wholeY - 1 - y : y;
                // Without transposing the block is source row ys, column xs; with it, source row
                // xs, column ys.
                JCOEFPTR in = transpose ? At(column, ys, width) : At(SourceRow(src, From, ci, ys), xs, width);
                CopyBlock(in, out[r][x], transpose, flipX, flipY);
            }
        }
    }
}

// Copies the blocks under the cut, shifted by the corner's offset in blocks. Example: CutX 16 with
// 16-pixel MCUs gives dx 2 for h 2 and 1 for h 1. Blocks past the source become zero.
void Cut(j_decompress_ptr src, jvirt_barray_ptr From, const TJob& Job, int ci) {
    const int h = Job.ForceGray ? 1 : src->comp_info[ci].h_samp_factor;
    const int v = Job.ForceGray ? 1 : src->comp_info[ci].v_samp_factor;
    const JDIMENSION dx = JDIMENSION(Job.CutX / McuWidth(src, Job) * h);
    const JDIMENSION dy = JDIMENSION(Job.CutY / McuHeight(src, Job) * v);
    const JDIMENSION width = SourceWidth(src, ci);
    for (JDIMENSION y = 0; y < Job.WorkHeight[ci]; ++y) {
        JBLOCKROW out = src->mem->access_virt_barray(Common(src), Job.Workspace[ci], y, 1, TRUE)[0];
        JBLOCKROW in = SourceRow(src, From, ci, y + dy);
        for (JDIMENSION x = 0; x < Job.WorkWidth[ci]; ++x)
            CopyBlock(At(in, x + dx, width), out[x], false, false, false);
    }
}

// Fills the arrays handed to jpeg_write_coefficients, so it must run before jpeg_finish_compress,
// which reads them. Codes without a workspace, other than the horizontal mirror, leave the
// source's arrays as read.
void Execute(j_decompress_ptr src, j_compress_ptr dst, jvirt_barray_ptr* SourceArrays, const TJob& Job) {
    for (int ci = 0; ci < Job.NumComponents; ++ci) {
        if (Job.Code == IEJT_HORIZ_MIRROR)
            MirrorInPlace(src, dst, SourceArrays[ci], ci);
        else if (Job.Code == IEJT_CUT)
            Cut(src, SourceArrays[ci], Job, ci);
        else if (Job.Workspace)
            Rearrange(src, dst, SourceArrays[ci], Job, ci);
    }
}

// Compares Length bytes; "JFIF" with 5 takes in its terminating zero.
bool Starts(const TIEJpegMarker& m, const char* Text, size_t Length) {
    return m.Length >= 5 && std::memcmp(m.Data, Text, Length) == 0;
}

// The saved markers in file order, except the JFIF and Adobe markers that libjpeg already wrote.
void CopySavedMarkers(const TIEJpegMarkerSaver& Saved, j_compress_ptr dst) {
    // libjpeg takes jpeg_write_marker only after jpeg_write_coefficients and before the compressor
    // finishes, which is where the caller puts this.
    Saved.ForEach([&](const TIEJpegMarker& m) {
        if (dst->write_JFIF_header && m.Type == JPEG_APP0 && Starts(m, "JFIF", 5)) return;
        if (dst->write_Adobe_marker && m.Type == JPEG_APP0 + 14 && Starts(m, "Adobe", 5)) return;
        jpeg_write_marker(dst, m.Type, m.Data, unsigned(m.Length));
    });
}

} // namespace

int32_t IEJpegTransformCode(TIEJpegTransform Transform) {
    switch (Transform) {
    case jtNone:
        return IEJT_NONE;
    case jtCut:
        return IEJT_CUT;
    case jtHorizFlip:
        return IEJT_HORIZ_MIRROR;
    case jtVertFlip:
        return IEJT_VERT_MIRROR;
    case jtTranspose:
        return IEJT_TRANSPOSE;
    case jtTransverse:
        return IEJT_TRANSVERSE;
    case jtRotate90:
        return IEJT_ROTATE_90;
    case jtRotate180:
        return IEJT_ROTATE_180;
    case jtRotate270:
        return IEJT_ROTATE_270;
    }
    // Values outside the enumeration fall through to IEJT_NONE.
    return IEJT_NONE;
}

void IEJpegLosslessTransform(TStream* Source, TStream* Dest, TProgressRec& Progress, int32_t Transform,
                             bool GrayScale, int32_t CopyMarkers, const TRect& CutRect) {
    TJob job;
    job.Code = Transform;
    job.ForceGray = GrayScale;
    // JpegTryStream gives the start of image's stream position, or -1, and leaves Source where it
    // was.
    const int32_t start = JpegTryStream(Source);
    if (start < 0) return IESetAborting(Progress);
    Source->Seek(start, soBeginning);
    // Bytes from the start of image to the end, against which the declared size is checked.
    const int64_t bytes = Source->GetSize() - start;

    // One error manager serves both objects: the compressor reads the decompressor's arrays.
    TIEJpegObject<jpeg_decompress_struct> dec(Progress.Aborting);
    TIEJpegObject<jpeg_compress_struct> enc(Progress.Aborting);
    // A libjpeg error in either object therefore ends in the guards, each of which is given
    // dec.Err.
    enc.cinfo.err = &dec.Err;
    j_decompress_ptr src = &dec.cinfo;
    j_compress_ptr dst = &enc.cinfo;
    // Both objects are created inside a guard, because libjpeg reports a failed creation through
    // the error manager.
    if (!IEJpegGuard(dec.Err, [&] {
            jpeg_create_decompress(src);
            jpeg_create_compress(dst);
        }))
        return;
    TIEJpegSource source(src, Source);
    TIEJpegDestination destination(dst, Dest);
    TIEJpegScanLimit scanLimit(src);
    TIEJpegMarkerSaver saved;
    if (IEAborting(Progress)) return;
    // Comments are saved for jcCopyComments and jcCopyAll, and other markers only for jcCopyAll.
    // Saving is set up before jpeg_read_header, which reads past them.
    if (!IEJpegGuard(dec.Err, [&] {
            saved.Install(src, CopyMarkers == jcCopyComments || CopyMarkers == jcCopyAll,
                          CopyMarkers == jcCopyAll);
            jpeg_read_header(src, TRUE);
        }))
        return;
    // The cut is adjusted here, before RequestWorkspace sizes the arrays from it.
    if (!IEJpegSizeFitsData(src->image_width, src->image_height, bytes) ||
        (job.Code == IEJT_CUT && !PrepareCut(src, job, CutRect)))
        return IESetAborting(Progress);
    // One guard covers the rest, so an error in any step stops the steps after it.
    IEJpegGuard(dec.Err, [&] {
        RequestWorkspace(src, job);
        jvirt_barray_ptr* sourceArrays = jpeg_read_coefficients(src);
        jpeg_copy_critical_parameters(src, dst);
        jpeg_write_coefficients(dst, AdjustDestination(src, dst, job, sourceArrays));
        CopySavedMarkers(saved, dst);
        Execute(src, dst, sourceArrays, job);
        jpeg_finish_compress(dst);
        jpeg_finish_decompress(src);
    });
}
