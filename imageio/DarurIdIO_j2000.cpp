// The JPEG 2000 methods of the input/output component over their codec.
#include "imageio/DarurIdIO.h"
#include "imageio/Iej2000.h"

// JP2 and J2K files go through the same J2KReadStream call; the two loads differ only in the type
// tag passed to RunLoadFile.
void TDarurIdIO::LoadFromFileJP2(const std::string& FileName) {
    // As in the other formats, when StartAsync takes the lambda, which calls this method again,
    // nothing more runs here.
    if (StartAsync([this, FileName] { LoadFromFileJP2(FileName); })) return;
    RunLoadFile(FileName, ioJP2, TAlpha::Drop, [&](TStream* s, TProgressRec& p, TIEMask*&) {
        J2KReadStream(s, fIEBitmap, *fIOParams, p, false);
    });
}

void TDarurIdIO::LoadFromFileJ2K(const std::string& FileName) {
    if (StartAsync([this, FileName] { LoadFromFileJ2K(FileName); })) return;
    RunLoadFile(FileName, ioJ2K, TAlpha::Drop, [&](TStream* s, TProgressRec& p, TIEMask*&) {
        J2KReadStream(s, fIEBitmap, *fIOParams, p, false);
    });
}

void TDarurIdIO::LoadFromStreamJP2(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamJP2(Stream); })) return;
    // An empty name: the data comes from Stream, not from a file.
    RunLoad({}, ioJP2, true, TAlpha::Drop,
            [&](TProgressRec& p, TIEMask*&) { J2KReadStream(Stream, fIEBitmap, *fIOParams, p, false); });
}

void TDarurIdIO::LoadFromStreamJ2K(TStream* Stream) {
    if (StartAsync([this, Stream] { LoadFromStreamJ2K(Stream); })) return;
    // Identical to the JP2 stream load apart from the ioJ2K tag.
    RunLoad({}, ioJ2K, true, TAlpha::Drop,
            [&](TProgressRec& p, TIEMask*&) { J2KReadStream(Stream, fIEBitmap, *fIOParams, p, false); });
}

void TDarurIdIO::SaveToFileJP2(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileJP2(FileName); })) return;
    RunSaveFile(FileName,
                [&](TStream* s, TProgressRec& p) { J2KWriteStream(s, fIEBitmap, *fIOParams, p, 0); });
}

void TDarurIdIO::SaveToFileJ2K(const std::string& FileName) {
    if (StartAsync([this, FileName] { SaveToFileJ2K(FileName); })) return;
    RunSaveFile(FileName,
                [&](TStream* s, TProgressRec& p) { J2KWriteStream(s, fIEBitmap, *fIOParams, p, 1); });
}

void TDarurIdIO::SaveToStreamJP2(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamJP2(Stream); })) return;
    // The same writer and argument 0 as the JP2 file save, writing into the caller's stream.
    RunSave([&](TProgressRec& p) { J2KWriteStream(Stream, fIEBitmap, *fIOParams, p, 0); });
}

void TDarurIdIO::SaveToStreamJ2K(TStream* Stream) {
    if (StartAsync([this, Stream] { SaveToStreamJ2K(Stream); })) return;
    // Argument 1, as in the J2K file save.
    RunSave([&](TProgressRec& p) { J2KWriteStream(Stream, fIEBitmap, *fIOParams, p, 1); });
}
