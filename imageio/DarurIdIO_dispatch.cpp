// The general entries of the input/output component: load and save by file extension, by type code and
// by content, falling back on the format registry for formats added at run time.
#include "imageio/DarurIdIO.h"

#include <initializer_list>

#include "platform/rtl/SysUtils.h"

namespace {

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> list) {
    // The comparison is exact, so callers pass an extension already in lower case, as LowerExt
    // gives.
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

// The extension with its dot, lower case.
std::string LowerExt(const std::string& FileName) { return LowerCase(ExtractFileExt(FileName)); }

// The registry entry for an extension given with its dot.
PIEFileFormatInfo EntryForExtension(const std::string& ext) {
    // An extension that is just a dot, or empty, finds no entry; otherwise the lookup uses the
    // text after the dot, so ".foo" looks up "foo".
    return ext.size() > 1 ? IEFileFormatGetInfo2(ext.substr(1)) : nullptr;
}

// A capability mark in a registry slot means that the component has no reader or writer for the entry.
bool CanRead(const PIEFileFormatInfo info) {
    // A null slot counts as no reader too, and so does a null entry.
    return info && info->ReadProc && info->ReadProc != IENullReadImage;
}
bool CanWrite(const PIEFileFormatInfo info) {
    return info && info->WriteProc && info->WriteProc != IENullWriteImage;
}

} // namespace

void TDarurIdIO::LoadFromFile(const std::string& FileName) {
    // With no buffer or no name nothing happens, and fAborting keeps its value.
    if (!fIEBitmap || FileName.empty()) return;
    const std::string ext = LowerExt(FileName);
    // Extensions with a built-in loader are tested before the registry, so a registered entry for
    // one of them is never used here; the values returned by the TIFF and GIF loaders are dropped.
    if (IsOneOf(ext, {".jpg", ".jpeg", ".jpe"})) return LoadFromFileJpeg(FileName);
    if (ext == ".jp2") return LoadFromFileJP2(FileName);
    if (IsOneOf(ext, {".j2k", ".jpc", ".j2c"})) return LoadFromFileJ2K(FileName);
    if (ext == ".png") return LoadFromFilePNG(FileName);
    if (IsOneOf(ext, {".tif", ".tiff", ".fax", ".g3n", ".g3f"})) return void(LoadFromFileTIFF(FileName));
    if (ext == ".pcx") return LoadFromFilePCX(FileName);
    if (ext == ".gif") return void(LoadFromFileGif(FileName));
    if (IsOneOf(ext, {".wmf", ".emf"})) return ImportMetafile(FileName, -1, -1);
    if (IsOneOf(ext, {".bmp", ".dib", ".rle"})) return LoadFromFileBMP(FileName);
    if (ext == ".cur") return LoadFromFileCUR(FileName);
    if (ext == ".ico") return LoadFromFileICO(FileName);
    // ".pix" is listed by the registry's Targa entry, so it reaches the Targa reader like the others.
    if (IsOneOf(ext, {".tga", ".targa", ".vda", ".icb", ".vst", ".win", ".pix"}))
        return LoadFromFileTGA(FileName);
    if (IsOneOf(ext, {".pxm", ".ppm", ".pgm", ".pbm"})) return LoadFromFilePXM(FileName);
    // Before the registry lookup the parameters are cleared, so a failed lookup leaves no name or
    // type from an earlier image.
    fIOParams->FileName.clear();
    fIOParams->FileType = ioUnknown;
    fIOParams->ResetInfo();
    const PIEFileFormatInfo info = EntryForExtension(ext);
    if (!CanRead(info)) {
        fAborting = true;
        return;
    }
    // The reader check comes before StartAsync, so an extension without a reader fails at once, in
    // the caller's thread; the async call repeats the whole dispatch.
    if (StartAsync([this, FileName] { LoadFromFile(FileName); })) return;
    LoadByRegistry(info, nullptr, FileName);
}

void TDarurIdIO::LoadFromFileFormat(const std::string& FileName, int32_t FileType) {
    // The same codes as LoadStreamByCode, plus ioWMF and ioEMF, which import a metafile from the
    // file; any other code goes to the registry by its type code.
    switch (FileType) {
    case ioTIFF:
        return void(LoadFromFileTIFF(FileName));
    case ioGIF:
        return void(LoadFromFileGif(FileName));
    case ioJPEG:
        return LoadFromFileJpeg(FileName);
    case ioPCX:
        return LoadFromFilePCX(FileName);
    case ioBMP:
        return LoadFromFileBMP(FileName);
    case ioICO:
        return LoadFromFileICO(FileName);
    case ioCUR:
        return LoadFromFileCUR(FileName);
    case ioPNG:
        return LoadFromFilePNG(FileName);
    case ioWMF:
    case ioEMF:
        return ImportMetafile(FileName, -1, -1);
    case ioTGA:
        return LoadFromFileTGA(FileName);
    case ioPXM:
        return LoadFromFilePXM(FileName);
    case ioJP2:
        return LoadFromFileJP2(FileName);
    case ioJ2K:
        return LoadFromFileJ2K(FileName);
    default:
        break;
    }
    fIOParams->FileName.clear();
    fIOParams->FileType = ioUnknown;
    fIOParams->ResetInfo();
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    if (!CanRead(info)) {
        fAborting = true;
        return;
    }
    if (StartAsync([this, FileName, FileType] { LoadFromFileFormat(FileName, FileType); })) return;
    LoadByRegistry(info, nullptr, FileName);
}

// Reads through a registered reader, from the named file or (with no name) from Stream's position. No
// alpha handshake takes place on this path.
void TDarurIdIO::LoadByRegistry(const PIEFileFormatInfo Info, TStream* Stream, const std::string& FileName) {
    const TIEReadImageStream reader = Info->ReadProc;
    const TIEFileTypeCode type = Info->FormatType;
    fAborting = false;
    TProgressRec progress = NewProgress();
    WithFinishWork([&] {
        if (fIEBitmap) {
            Rewrap();
            std::unique_ptr<TFileStream> file;
            // A name opens a file stream of its own, closed when the work ends; with no name the
            // reader reads the caller's Stream from its current position.
            if (!FileName.empty())
                file = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
            fIOParams->FileName = FileName;
            fIOParams->FileType = type;
            reader(file ? file.get() : Stream, fIEBitmap, *fIOParams, progress, false);
            // AfterLoad runs once the reader returns, inside the same finishing work.
            AfterLoad(true);
        }
    });
}

void TDarurIdIO::SaveToFile(const std::string& FileName) {
    if (FileName.empty()) return;
    const std::string ext = LowerExt(FileName);
    // The save lists follow the load lists, but .cur, .ico, .wmf and .emf have no built-in writer
    // here, so they save only if their registry entry has one.
    if (IsOneOf(ext, {".jpg", ".jpeg", ".jpe"})) return SaveToFileJpeg(FileName);
    if (ext == ".jp2") return SaveToFileJP2(FileName);
    if (IsOneOf(ext, {".j2k", ".jpc", ".j2c"})) return SaveToFileJ2K(FileName);
    if (ext == ".pcx") return SaveToFilePCX(FileName);
    if (ext == ".gif") return SaveToFileGif(FileName);
    if (IsOneOf(ext, {".tif", ".tiff", ".fax", ".g3f", ".g3n"})) return SaveToFileTIFF(FileName);
    if (ext == ".png") return SaveToFilePNG(FileName);
    if (IsOneOf(ext, {".bmp", ".dib", ".rle"})) return SaveToFileBMP(FileName);
    if (IsOneOf(ext, {".tga", ".targa", ".vda", ".icb", ".vst", ".win", ".pix"}))
        return SaveToFileTGA(FileName);
    if (IsOneOf(ext, {".pxm", ".pbm", ".pgm", ".ppm"})) return SaveToFilePXM(FileName);
    const PIEFileFormatInfo info = EntryForExtension(ext);
    if (!CanWrite(info)) {
        fAborting = true;
        return;
    }
    if (StartAsync([this, FileName] { SaveToFile(FileName); })) return;
    SaveByRegistry(info, nullptr, FileName);
}

void TDarurIdIO::SaveByRegistry(const PIEFileFormatInfo Info, TStream* Stream, const std::string& FileName) {
    const TIEWriteImageStream writer = Info->WriteProc;
    const TIEFileTypeCode type = Info->FormatType;
    auto write = [&](TStream* target, TProgressRec& progress) {
        fIOParams->FileType = type;
        writer(target, fIEBitmap, *fIOParams, progress);
    };
    // With no name the writer targets the caller's stream through RunSave; with a name RunSaveFile
    // provides the target, and the file name is recorded in fIOParams only on that path, while
    // FileType is set on both.
    if (FileName.empty()) {
        RunSave([&](TProgressRec& progress) { write(Stream, progress); });
        return;
    }
    RunSaveFile(FileName, [&](TStream* target, TProgressRec& progress) {
        fIOParams->FileName = FileName;
        write(target, progress);
    });
}

void TDarurIdIO::LoadFromStream(TStream* Stream) {
    const int64_t position = Stream->GetPosition();
    const int32_t type = FindStreamFormat(Stream);
    // The position is set back before loading, so the chosen loader starts where detection began.
    Stream->SetPosition(position);
    // Built-in codes from ioTIFF through ioJ2K, metafiles excepted, load in the caller's thread;
    // only other codes, ioUnknown among them, may go async, and the async call detects the format
    // again from the stream's position at that time.
    if (type >= ioTIFF && type <= ioJ2K && type != ioWMF && type != ioEMF)
        return LoadStreamByCode(Stream, type);
    if (StartAsync([this, Stream] { LoadFromStream(Stream); })) return;
    LoadStreamByCode(Stream, type);
}

void TDarurIdIO::LoadFromStreamFormat(TStream* Stream, int32_t FileType) {
    // The same range test as LoadFromStream: a built-in code loads in the caller's thread even
    // when async work is possible.
    if ((FileType < ioTIFF || FileType > ioJ2K || FileType == ioWMF || FileType == ioEMF) &&
        StartAsync([this, Stream, FileType] { LoadFromStreamFormat(Stream, FileType); }))
        return;
    LoadStreamByCode(Stream, FileType);
}

void TDarurIdIO::LoadStreamByCode(TStream* Stream, int32_t FileType) {
    switch (FileType) {
    case ioTIFF:
        return void(LoadFromStreamTIFF(Stream));
    case ioGIF:
        return void(LoadFromStreamGif(Stream));
    case ioJPEG:
        return LoadFromStreamJpeg(Stream);
    case ioPCX:
        return LoadFromStreamPCX(Stream);
    case ioBMP:
        return LoadFromStreamBMP(Stream);
    case ioICO:
        return LoadFromStreamICO(Stream);
    case ioCUR:
        return LoadFromStreamCUR(Stream);
    case ioPNG:
        return LoadFromStreamPNG(Stream);
    case ioTGA:
        return LoadFromStreamTGA(Stream);
    case ioPXM:
        return LoadFromStreamPXM(Stream);
    case ioJP2:
        return LoadFromStreamJP2(Stream);
    case ioJ2K:
        return LoadFromStreamJ2K(Stream);
    default:
        break;
    }
    // Codes outside the switch, ioWMF and ioEMF included, are looked up in the registry; a code
    // without a reader sets fAborting and leaves the buffer.
    fIOParams->ResetInfo();
    fIOParams->FileName.clear();
    fIOParams->FileType = ioUnknown;
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    if (!CanRead(info)) {
        fAborting = true;
        return;
    }
    // The empty name makes LoadByRegistry read from Stream rather than open a file.
    LoadByRegistry(info, Stream, {});
}

void TDarurIdIO::SaveToStream(TStream* Stream, int32_t FileType) {
    // ioICO, ioCUR and the metafile codes have no case here, so they save only through a
    // registered writer.
    switch (FileType) {
    case ioTIFF:
        return SaveToStreamTIFF(Stream);
    case ioGIF:
        return SaveToStreamGif(Stream);
    case ioJPEG:
        return SaveToStreamJpeg(Stream);
    case ioPCX:
        return SaveToStreamPCX(Stream);
    case ioBMP:
        return SaveToStreamBMP(Stream);
    case ioPNG:
        return SaveToStreamPNG(Stream);
    case ioTGA:
        return SaveToStreamTGA(Stream);
    case ioPXM:
        return SaveToStreamPXM(Stream);
    case ioJP2:
        return SaveToStreamJP2(Stream);
    case ioJ2K:
        return SaveToStreamJ2K(Stream);
    default:
        break;
    }
    // Unlike the load paths, StartAsync comes before the writer check, so a code without a writer
    // sets fAborting inside the async call.
    if (StartAsync([this, Stream, FileType] { SaveToStream(Stream, FileType); })) return;
    const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType);
    if (!CanWrite(info)) {
        fAborting = true;
        return;
    }
    SaveByRegistry(info, Stream, {});
}
