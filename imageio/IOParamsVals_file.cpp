// The parameters file: a versioned little-endian record (version 9 written, 0 to 9 read) of the shared
// values and every format's settings, without the EXIF group, the LZW slots, the TIFF orientation switch
// and the JPEG values of the last decode.
#include <memory>
#include <type_traits>

#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Written as the record's first four bytes. LoadFromStream gates each field added after version 0
// on this number, so a new field needs a higher number here and a matching condition in the
// reader.
constexpr int32_t CurrentVersion = 9;

class RecordWriter {
  public:
    explicit RecordWriter(TStream* s) : s(s) {}
    // Each value goes out as its raw sizeof(T) bytes, so the one-byte enumerations take one byte
    // each (ioTIFF_LZW is stored as 5). The reader must ask for the same types in the same order.
    template <typename T> void Put(T v) {
        // A bool is always one byte, 0 or 1, whatever sizeof(bool) is; the reader takes any
        // non-zero byte as true.
        if constexpr (std::is_same_v<T, bool>) {
            const uint8_t b = v ? 1 : 0;
            s->WriteBuffer(&b, 1);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            s->WriteBuffer(&v, int32_t(sizeof(T)));
        }
    }
    void Put(const std::string& v) { SaveStringToStream(s, v); }
    // RecordReader reads strings back as a four-byte length and that many bytes, and lists as a
    // four-byte count and that many strings.
    void Put(TStringList& v) { SaveStringListToStream(s, &v); }

  private:
    TStream* s;
};

// Reads items until the stream runs short or holds an impossible length; from then on every item keeps
// the value the object had, so a truncated or damaged record never reads past the stream's end.
class RecordReader {
  public:
    explicit RecordReader(TStream* s) : s(s) {}
    bool Ended() const { return ended; }

    template <typename T> void Get(T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b = 0;
            if (Read(&b, 1)) v = b != 0;
        } else {
            // Reading into a temporary means a short read, which ends the record, never leaves a
            // half-overwritten field.
            T t{};
            if (Read(&t, int32_t(sizeof(T)))) v = t;
        }
    }
    // An enumeration stored as its ordinal byte; an ordinal beyond Last leaves the field as it was.
    template <typename E> void GetEnum(E& v, E Last) {
        uint8_t b = 0;
        // For example, a stored 7 for JPEG_ColorSpace, whose last ordinal is ioJPEG_YCbCrK (4), is
        // consumed but ignored, and the record goes on.
        if (Read(&b, 1) && b <= uint8_t(Last)) v = E(b);
    }
    void Get(std::string& v) {
        int32_t n = 0;
        if (!Read(&n, 4)) return;
        // A length beyond the bytes left ends the record before anything is allocated. A length of
        // 0 reads nothing and sets an empty string.
        if (n < 0 || n > BytesLeft()) return End();
        std::string t(size_t(n), '\0');
        if (Read(t.data(), n)) v = std::move(t);
    }
    void Get(TStringList& v) {
        int32_t n = 0;
        if (!Read(&n, 4)) return;
        // Each string needs at least its four-byte length, so a count above a quarter of the bytes
        // left cannot fit. The list is cleared only once the count passes. A string that runs
        // short ends the record, and the strings read before it stay.
        if (n < 0 || n > BytesLeft() / 4) return End();
        v.Clear();
        for (int32_t i = 0; i < n && !ended; ++i) {
            std::string t;
            Get(t);
            if (!ended) v.Add(t);
        }
    }
    void Skip(int32_t n) {
        // Skipping further than the stream holds ends the record instead of seeking past its end.
        if (n > BytesLeft()) return End();
        s->Seek(n, soCurrent);
    }
    // Once ended it reports 0, so every later length check fails at once.
    int64_t BytesLeft() const { return ended ? 0 : s->GetSize() - s->GetPosition(); }
    void End() { ended = true; }

  private:
    bool Read(void* p, int32_t n) {
        if (ended) return false;
        if (s->Read(p, n) != n) ended = true;
        return !ended;
    }
    TStream* s;
    bool ended = false;
};

// The palette is freed first; a count of 0 or below leaves none (stored as 0, so that ColorMapCount
// never disagrees with ColorMap), and a count the stream cannot hold ends the record.
void LoadColorMap(TIOParamsVals& p, RecordReader& r) {
    // An already ended record keeps the old palette. Past this point the old one is gone even if
    // the new one fails.
    if (r.Ended()) return;
    p.FreeColorMap();
    int32_t n = 0;
    r.Get(n);
    if (r.Ended() || n <= 0) return;
    // Each entry takes three bytes, as SaveToStream writes ColorMapCount * 3. For example, a count
    // of 1000 needs 3000 bytes left.
    if (int64_t(n) * 3 > r.BytesLeft()) return r.End();
    std::unique_ptr<TRGB[]> map = std::make_unique<TRGB[]>(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        r.Get(map[i]);
    // A short entry leaves the palette freed rather than half filled.
    if (r.Ended()) return;
    p.ColorMap = std::move(map);
    p.ColorMapCount = n;
}

// Version 0 held 8 bytes in place of the icon index and 8 in place of the three cursor values.
void LoadIconAndCursor(TIOParamsVals& p, RecordReader& r, int32_t Version) {
    if (Version == 0) {
        r.Skip(8);
        // Each group is zeroed only when its 8 bytes were there.
        if (!r.Ended()) p.ICO_ImageIndex = 0;
        r.Skip(8);
        if (!r.Ended()) p.CUR_ImageIndex = p.CUR_XHotSpot = p.CUR_YHotSpot = 0;
        return;
    }
    r.Get(p.ICO_ImageIndex);
    // Backgrounds joined in version 3; versions 1 and 2 keep the current ones.
    if (Version >= 3) r.Get(p.ICO_Background);
    r.Get(p.CUR_ImageIndex);
    r.Get(p.CUR_XHotSpot);
    r.Get(p.CUR_YHotSpot);
    if (Version >= 3) r.Get(p.CUR_Background);
}

} // namespace

void TIOParamsVals::SaveToStream(TStream* Stream) const {
    RecordWriter w(Stream);
    // Version first, then the fields in exactly the order LoadFromStream reads them.
    w.Put(CurrentVersion);
    w.Put(FileName);
    w.Put(FileType);
    w.Put(BitsPerSample);
    w.Put(SamplesPerPixel);
    w.Put(Width);
    w.Put(Height);
    w.Put(DpiX);
    w.Put(DpiY);
    // Without a palette the count is 0 and no entries follow, which the reader takes as no
    // palette.
    w.Put(ColorMap ? ColorMapCount : 0);
    if (ColorMap && ColorMapCount > 0) Stream->WriteBuffer(ColorMap.get(), ColorMapCount * 3);
    w.Put(TIFF_Compression);
    w.Put(TIFF_ImageIndex);
    w.Put(TIFF_PhotometInterpret);
    w.Put(TIFF_PlanarConf);
    w.Put(TIFF_XPos);
    w.Put(TIFF_YPos);
    w.Put(TIFF_DocumentName);
    w.Put(TIFF_ImageDescription);
    w.Put(TIFF_PageName);
    w.Put(TIFF_PageNumber);
    w.Put(TIFF_PageCount);
    w.Put(TIFF_ImageCount);
    w.Put(TIFF_Orientation);
    w.Put(GIF_Version);
    w.Put(GIF_ImageIndex);
    w.Put(GIF_XPos);
    w.Put(GIF_YPos);
    w.Put(GIF_DelayTime);
    w.Put(GIF_FlagTranspColor);
    w.Put(GIF_TranspColor);
    w.Put(GIF_Interlaced);
    w.Put(GIF_WinWidth);
    w.Put(GIF_WinHeight);
    w.Put(GIF_Background);
    w.Put(GIF_Ratio);
    w.Put(GIF_ImageCount);
    w.Put(*GIF_Comments);
    w.Put(JPEG_ColorSpace);
    w.Put(JPEG_Quality);
    w.Put(JPEG_DCTMethod);
    w.Put(JPEG_OptimalHuffman);
    w.Put(JPEG_Smooth);
    w.Put(JPEG_Progressive);
    w.Put(JPEG_Scale);
    // The marker list, and below it the IPTC list, write their own layout in place inside the
    // record.
    JPEG_MarkerList->SaveToStream(Stream);
    w.Put(JPEG_FullWidth);
    w.Put(JPEG_FullHeight);
    w.Put(J2000_ColorSpace);
    w.Put(J2000_Rate);
    w.Put(J2000_ScalableBy);
    w.Put(PCX_Version);
    w.Put(PCX_Compression);
    w.Put(BMP_Version);
    w.Put(BMP_Compression);
    w.Put(ICO_ImageIndex);
    w.Put(ICO_Background);
    w.Put(CUR_ImageIndex);
    w.Put(CUR_XHotSpot);
    w.Put(CUR_YHotSpot);
    w.Put(CUR_Background);
    w.Put(PNG_Interlaced);
    w.Put(PNG_Background);
    w.Put(PNG_Filter);
    w.Put(PNG_Compression);
    w.Put(TGA_XPos);
    w.Put(TGA_YPos);
    w.Put(TGA_Compressed);
    w.Put(TGA_Descriptor);
    w.Put(TGA_Author);
    w.Put(TGA_Date);
    w.Put(TGA_ImageName);
    w.Put(TGA_Background);
    w.Put(TGA_AspectRatio);
    w.Put(TGA_Gamma);
    w.Put(TGA_GrayLevel);
    IPTC_Info->SaveToStream(Stream);
    w.Put(*PXM_Comments);
    w.Put(AVI_FrameCount);
    w.Put(AVI_FrameDelayTime);
}

void TIOParamsVals::LoadFromStream(TStream* Stream) {
    RecordReader r(Stream);
    int32_t v = 0;
    // An empty stream, or one shorter than the version, changes nothing.
    r.Get(v);
    if (r.Ended()) return;
    // Versions count up from 0: a negative one is no record this reader knows, and none of it is taken.
    if (v < 0) throw EReadError("Unknown parameters file version " + IntToStr(v));
    // Version gates: 1 adds JPEG_Scale; 2 a full-size FileType; 3 the TGA group and the icon and
    // cursor backgrounds; 4 the image counts, marker list and IPTC list; 5 PXM_Comments; 6 the
    // TIFF orientation and AVI values; 7 the JPEG full size; 8 the JPEG 2000 group; 9 the GIF
    // comments. A version above 9 passes every gate, and whatever follows the version 9 fields is
    // not read.
    r.Get(FileName);
    if (v < 2) {
        // Versions 0 and 1 stored the file type in one byte. Starting from the current value keeps
        // it when that byte is missing.
        uint8_t type = uint8_t(FileType);
        r.Get(type);
        if (!r.Ended()) FileType = type;
    } else {
        r.Get(FileType);
    }
    r.Get(BitsPerSample);
    r.Get(SamplesPerPixel);
    r.Get(Width);
    r.Get(Height);
    r.Get(DpiX);
    r.Get(DpiY);
    LoadColorMap(*this, r);

    r.GetEnum(TIFF_Compression, ioTIFF_UNKNOWN);
    r.Get(TIFF_ImageIndex);
    r.GetEnum(TIFF_PhotometInterpret, ioTIFF_CIELAB);
    r.Get(TIFF_PlanarConf);
    r.Get(TIFF_XPos);
    r.Get(TIFF_YPos);
    r.Get(TIFF_DocumentName);
    r.Get(TIFF_ImageDescription);
    r.Get(TIFF_PageName);
    r.Get(TIFF_PageNumber);
    r.Get(TIFF_PageCount);
    if (v >= 4) r.Get(TIFF_ImageCount);
    if (v >= 6) r.Get(TIFF_Orientation);

    r.Get(GIF_Version);
    r.Get(GIF_ImageIndex);
    r.Get(GIF_XPos);
    r.Get(GIF_YPos);
    r.Get(GIF_DelayTime);
    r.Get(GIF_FlagTranspColor);
    r.Get(GIF_TranspColor);
    r.Get(GIF_Interlaced);
    r.Get(GIF_WinWidth);
    r.Get(GIF_WinHeight);
    r.Get(GIF_Background);
    r.Get(GIF_Ratio);
    if (v >= 4) r.Get(GIF_ImageCount);
    if (v >= 9) r.Get(*GIF_Comments);

    r.GetEnum(JPEG_ColorSpace, ioJPEG_YCbCrK);
    r.Get(JPEG_Quality);
    r.GetEnum(JPEG_DCTMethod, ioJPEG_FLOAT);
    r.Get(JPEG_OptimalHuffman);
    r.Get(JPEG_Smooth);
    r.Get(JPEG_Progressive);
    if (v >= 1) r.GetEnum(JPEG_Scale, ioJPEG_EIGHTH);
    // The marker list reads the stream directly, without RecordReader's checks, and the reader
    // resumes wherever the list leaves the stream. It is not called once the record has ended.
    if (v >= 4 && !r.Ended()) JPEG_MarkerList->LoadFromStream(Stream);
    if (v >= 7) {
        r.Get(JPEG_FullWidth);
        r.Get(JPEG_FullHeight);
    }
    if (v >= 8) {
        r.GetEnum(J2000_ColorSpace, ioJ2000_YCbCr);
        r.Get(J2000_Rate);
        r.GetEnum(J2000_ScalableBy, ioJ2000_Resolution);
    }

    r.Get(PCX_Version);
    r.GetEnum(PCX_Compression, ioPCX_RLE);
    r.GetEnum(BMP_Version, ioBMP_BMOS2V2);
    r.GetEnum(BMP_Compression, ioBMP_RLE);
    LoadIconAndCursor(*this, r, v);

    r.Get(PNG_Interlaced);
    r.Get(PNG_Background);
    r.GetEnum(PNG_Filter, ioPNG_FILTER_PAETH);
    r.Get(PNG_Compression);

    if (v >= 3) {
        r.Get(TGA_XPos);
        r.Get(TGA_YPos);
        r.Get(TGA_Compressed);
        r.Get(TGA_Descriptor);
        r.Get(TGA_Author);
        r.Get(TGA_Date);
        r.Get(TGA_ImageName);
        r.Get(TGA_Background);
        r.Get(TGA_AspectRatio);
        r.Get(TGA_Gamma);
        r.Get(TGA_GrayLevel);
    }
    if (v >= 4 && !r.Ended()) IPTC_Info->LoadFromStream(Stream);
    if (v >= 5) r.Get(*PXM_Comments);
    if (v >= 6) {
        r.Get(AVI_FrameCount);
        r.Get(AVI_FrameDelayTime);
    }
}

void TIOParamsVals::SaveToFile(const std::string& FileName) const {
    // The inner scope closes the stream before Commit renames the temporary file. If SaveToStream
    // throws, Commit is never reached.
    platform::detail::TReplacingFile file(FileName);
    {
        TFileStream stream(file.GetTempName(), fmOpenWrite);
        SaveToStream(&stream);
    }
    file.Commit();
}

void TIOParamsVals::LoadFromFile(const std::string& FileName) {
    // fmShareDenyWrite keeps other writers out of the file while it is read.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}
