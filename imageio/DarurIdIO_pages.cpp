// The TIFF page functions on files and streams, and the insertion of the current picture as a page of a
// TIFF file. Files are rewritten beside themselves and renamed on success, so a failure leaves them as
// they were.
#include "imageio/DarurIdIO.h"
#include "imageio/Tiffilt.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Writes a file through Write on a temporary file beside it, renamed over it when Write answers true.
template <typename TWrite> void ReplaceFile(const std::string& FileName, TWrite Write) {
    platform::detail::TReplacingFile target(FileName);
    bool written = false;
    {
        TFileStream out(target.GetTempName(), fmOpenWrite);
        written = Write(&out);
    }
    if (written) target.Commit();
}

} // namespace

int32_t EnumTIFFIm(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    return _EnumTIFFImStream(&file);
}

int32_t EnumTIFFStream(TStream* Stream) { return _EnumTIFFImStream(Stream); }

int32_t DeleteTIFFIm(const std::string& FileName, int32_t Index) {
    TMemoryStream tiff;
    tiff.LoadFromFile(FileName);
    const int32_t pages = _DeleteTIFFImStream(&tiff, Index);
    if (pages > 0) ReplaceFile(FileName, [&](TStream* out) { return out->CopyFrom(&tiff, 0) >= 0; });
    return pages;
}

int32_t ExtractTIFFImageStream(TStream* SourceStream, TStream* DestStream, int32_t Index) {
    return _ExtractTIFFImStream(SourceStream, Index, DestStream);
}

void ExtractTIFFImageFile(const std::string& SourceFile, const std::string& DestFile, int32_t Index) {
    TFileStream source(SourceFile, fmOpenRead | fmShareDenyWrite);
    ReplaceFile(DestFile, [&](TStream* out) {
        ExtractTIFFImageStream(&source, out, Index);
        return out->GetSize() > 0;
    });
}

int32_t InsertTIFFImageStream(TStream* SourceStream, TStream* InsertingStream, TStream* DestStream,
                              int32_t Index) {
    return _InsertTIFFImStream(SourceStream, InsertingStream, Index, DestStream);
}

void InsertTIFFImageFile(const std::string& SourceFile, const std::string& InsertingFile,
                         const std::string& DestFile, int32_t Index) {
    TFileStream source(SourceFile, fmOpenRead | fmShareDenyWrite);
    TFileStream inserting(InsertingFile, fmOpenRead | fmShareDenyWrite);
    ReplaceFile(DestFile, [&](TStream* out) {
        InsertTIFFImageStream(&source, &inserting, out, Index);
        return out->GetSize() > 0;
    });
}

// The file is read whole (a missing file raises), the page inserted into the copy, and the copy written
// beside the file and renamed over it when the insertion succeeded.
int32_t TDarurIdIO::InsertToFileTIFF(const std::string& FileName) {
    if (StartAsync([this, FileName] { InsertToFileTIFF(FileName); })) return -1;
    int32_t pages = 0;
    RunSave([&](TProgressRec& progress) {
        TMemoryStream tiff;
        tiff.LoadFromFile(FileName);
        pages = TIFFWriteStream(&tiff, true, fIEBitmap, *fIOParams, progress);
        if (!fAborting)
            ReplaceFile(FileName, [&](TStream* out) {
                tiff.SetPosition(0);
                return out->CopyFrom(&tiff, 0) >= 0;
            });
    });
    return pages;
}
