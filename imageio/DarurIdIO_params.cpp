// Reading an image's parameters without its picture: each codec in its preview mode, no progress, no
// Update, nothing raised.
#include <algorithm>
#include <climits>

#include "imageio/Bmpfilt.h"
#include "imageio/DarurIdIO.h"
#include "imageio/Giffilter.h"
#include "imageio/Icofilt.h"
#include "imageio/Iej2000.h"
#include "imageio/Ietgafil.h"
#include "imageio/Jpegfilt.h"
#include "imageio/Pcxfilter.h"
#include "imageio/Pxmfilt.h"
#include "imageio/Tiffilt.h"
#include "imageio/pngfilt.h"

// Runs the reader of FileType in preview mode; PCX and BMP get DataSize as their data length.
void TDarurIdIO::ReadParams(TStream* Stream, int32_t FileType, int64_t DataSize) {
    TProgressRec progress;
    progress.Aborting = &fAborting;
    TIEMask* noMask = nullptr;
    int32_t count = 0;
    const int32_t length = int32_t(std::min<int64_t>(DataSize, INT32_MAX));
    TIOParamsVals& p = *fIOParams;
    switch (FileType) {
    case ioTIFF:
        return TIFFReadStream(fIEBitmap, Stream, count, &p, progress, true, noMask, true, true);
    case ioGIF:
        return ReadGifStream(Stream, fIEBitmap, count, p, progress, true, noMask, true);
    case ioJPEG: {
        const int32_t unit = imageio::detail::JfifDensityUnit(Stream);
        ReadJPegStream(Stream, fIEBitmap, p, progress, true);
        return imageio::detail::JpegMetadataAfterRead(p, unit);
    }
    case ioPCX:
        return ReadPcxStream(Stream, fIEBitmap, p, length, progress, true);
    case ioBMP:
        return BMPReadStream(Stream, fIEBitmap, length, p, progress, true);
    case ioICO:
        return ICOReadStream(Stream, fIEBitmap, p, true, progress, noMask, true);
    case ioCUR:
        return CURReadStream(Stream, fIEBitmap, p, true, progress, noMask, true);
    case ioPNG:
        return ReadPNGStream(Stream, fIEBitmap, p, progress, true, noMask, true);
    case ioTGA:
        return ReadTGAStream(Stream, fIEBitmap, p, progress, true, noMask, true);
    case ioPXM:
        return PXMReadStream(Stream, fIEBitmap, p, progress, true);
    case ioJP2:
    case ioJ2K:
        return J2KReadStream(Stream, fIEBitmap, p, progress, true);
    default:
        break;
    }
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    if (info && info->ReadProc) info->ReadProc(Stream, fIEBitmap, p, progress, true);
}

// The last file's information and failure are forgotten before Read opens anything, so a source that
// can't be opened or read leaves none of them behind; whatever Read raises only makes the type unknown.
void TDarurIdIO::RunParams(int32_t FileType, const std::function<void()>& Read) {
    fIOParams->FileType = FileType;
    try {
        fIOParams->ResetInfo();
        fAborting = false;
        Read();
    } catch (...) {
        fIOParams->FileType = ioUnknown;
    }
    if (fAborting) fIOParams->FileType = ioUnknown;
}

void TDarurIdIO::ParamsFromFileFormat(const std::string& FileName, int32_t FileType) {
    RunParams(FileType, [&] {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        ReadParams(&file, FileType, file.GetSize());
    });
    fIOParams->FileName = FileName;
    FinishWork();
}

void TDarurIdIO::ParamsFromStreamFormat(TStream* Stream, int32_t FileType) {
    RunParams(FileType, [&] { ReadParams(Stream, FileType, Stream->GetSize() - Stream->GetPosition()); });
    FinishWork();
}

void TDarurIdIO::ParamsFromFile(const std::string& FileName) {
    try {
        ParamsFromFileFormat(FileName, FindFileFormat(FileName, true));
    } catch (...) {
        fIOParams->FileType = ioUnknown;
    }
}

void TDarurIdIO::ParamsFromStream(TStream* Stream) {
    try {
        ParamsFromStreamFormat(Stream, FindStreamFormat(Stream));
    } catch (...) {
        fIOParams->FileType = ioUnknown;
    }
}
