// Frame edits of GIF files: inserting and deleting frames, counting them and the looping block, each
// rebuilding the file block by block in memory (files are replaced through a temporary file beside them,
// and only when the edit succeeded); and the description, put into the first comment extension of the
// file's own bytes, every other byte left as it was.
#include <cstring>
#include <string>

#include "imagecore/iedefs.h"
#include "imagecore/ieutils.h"
#include "imageio/Giffilter.h"
#include "imageio/Giffilter_blocks.h"
#include "imageio/IOParamsVals.h"
#include "imageio/iefileedit.h"
#include "platform/rtl/Classes.h"

using namespace imageio::gif;

namespace {

constexpr char kLoopingId[] = "NETSCAPE2.0";

// Walks the blocks of a GIF in In and copies or skips each into Out. The copies are always well formed:
// data that end inside a sub-block lose that sub-block and get their terminator.
class BlockWalk {
  public:
    BlockWalk(TStream* AIn, TStream* AOut) : In(AIn), Out(AOut) {}

    // Copies the screen descriptor as GIF89a (with another screen size when one is given) and the global
    // colour table. False when In does not hold a GIF.
    bool CopyHeader(int32_t ScreenWidth = -1, int32_t ScreenHeight = -1) {
        TScreenDescriptor screen;
        if (!screen.Read(In)) return false;
        std::memcpy(screen.Bytes, "GIF89a", 6);
        Bytes head(screen.Bytes, screen.Bytes + 13);
        if (ScreenWidth >= 0) {
            head.resize(6);
            PutWord(head, ScreenWidth & 0xFFFF);
            PutWord(head, ScreenHeight & 0xFFFF);
            head.insert(head.end(), screen.Bytes + 10, screen.Bytes + 13);
        }
        Put(head);
        if (screen.HasTable()) CopyRaw(3 << screen.TableBits());
        return true;
    }

    // The next block: an extension or image introducer, or the trailer (also at the stream's end). Bytes
    // that start no block are dropped.
    int32_t NextBlock() {
        for (;;) {
            const int32_t b = ReadByte(In);
            if (b < 0 || b == kTrailer) return kTrailer;
            if (b == kExtension) {
                Label = ReadByte(In);
                if (Label < 0) return kTrailer;
                return kExtension;
            }
            if (b == kImage) return kImage;
        }
    }
    int32_t GetLabel() const { return Label; }

    void CopyExtension() {
        Put({uint8_t(kExtension), uint8_t(Label)});
        CopySubBlocks(In, Out);
    }
    void SkipExtension() { SkipSubBlocks(In); }

    enum TCopied { Whole, Cut, Missing };
    // An image with its local table, code size and data. Missing (nothing written) when the file ends
    // before the data; Cut when it ends inside them.
    TCopied CopyImage() {
        TImageDescriptor d;
        if (!d.Read(In)) return Missing;
        Bytes head{uint8_t(kImage)};
        head.insert(head.end(), d.Bytes, d.Bytes + 9);
        const size_t fixed = head.size() + (d.HasTable() ? size_t(3) << d.TableBits() : 0) + 1;
        head.resize(fixed);
        const int32_t want = int32_t(fixed - 10);
        if (In->Read(head.data() + 10, want) != want) return Missing;
        Put(head);
        return CopySubBlocks(In, Out) ? Whole : Cut;
    }
    void SkipImage() {
        TImageDescriptor d;
        if (!d.Read(In)) return;
        if (d.HasTable()) In->Seek(3 << d.TableBits(), soCurrent);
        SkipImageData(In);
    }

    // True when the extension just met is the looping application extension; In stays where it was.
    bool AtLoopingBlock() {
        if (Label != kApplicationLabel) return false;
        const int64_t at = In->GetPosition();
        uint8_t id[12] = {};
        const bool yes = In->Read(id, 12) == 12 && id[0] == 11 && std::memcmp(id + 1, kLoopingId, 11) == 0;
        In->SetPosition(at);
        return yes;
    }

    // Copies the remaining blocks up to the trailer (not written), handing each extension to Extension,
    // which copies or skips it. Image data cut short end the walk.
    template <typename F> void CopyRest(F&& Extension) {
        for (;;) {
            const int32_t block = NextBlock();
            if (block == kExtension)
                Extension();
            else if (block != kImage || CopyImage() != Whole)
                return;
        }
    }

    void Put(const Bytes& b) {
        if (!b.empty()) Out->WriteBuffer(b.data(), int32_t(b.size()));
    }
    void Trailer() { Put({uint8_t(kTrailer)}); }

  private:
    // Copies Count bytes; false when In holds fewer (those it holds are not copied).
    bool CopyRaw(int32_t Count) {
        Bytes b(size_t(Count), 0);
        if (In->Read(b.data(), Count) != Count) return false;
        Put(b);
        return true;
    }

    TStream* In;
    TStream* Out;
    int32_t Label = -1;
};

// 21 FF 0B "NETSCAPE2.0", one sub-block of 3 bytes (1, then the count; 0 loops for ever), terminator.
Bytes LoopingBlock(uint16_t IterationCount) {
    Bytes b(19, 0);
    b[0] = uint8_t(kExtension);
    b[1] = uint8_t(kApplicationLabel);
    b[2] = 11;
    std::memcpy(&b[3], kLoopingId, 11);
    b[14] = 3;
    b[15] = 1;
    b[16] = uint8_t(IterationCount);
    b[17] = uint8_t(IterationCount >> 8);
    return b;
}

class FrameInserter {
  public:
    FrameInserter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress), Walk(AStream, &Out) {}

    int32_t Run() {
        const int64_t start = Stream->GetPosition();
        if (!Walk.CopyHeader() || !PrepareFrame(Bitmap, Params.BitsPerSample, true, Frame)) {
            Stream->SetPosition(start);
            IESetAborting(Progress);
            return 0;
        }
        ReportPercent(Progress, 30);
        for (bool walking = true; walking && !IEAborting(Progress);)
            walking = Step();
        // Asked for a place past the end, nothing is inserted: that is a failure, not a success.
        if (!Inserted) IESetAborting(Progress);
        if (IEAborting(Progress)) {
            Stream->SetPosition(start);
            return Frames - (Inserted ? 1 : 0);
        }
        Stream->SetPosition(start);
        WriteAll(Stream, Out.GetMemory(), Out.GetSize(), Progress);
        Stream->SetSize(start + Out.GetSize());
        if (!IEAborting(Progress)) ReportPercent(Progress, 100);
        return Frames;
    }

  private:
    // One block; false at the end of the walk.
    bool Step() {
        switch (Walk.NextBlock()) {
        case kExtension:
            // The new frame goes before the control extension of the frame now at its place.
            if (Walk.GetLabel() == kControlLabel) InsertHere();
            Walk.CopyExtension();
            return true;
        case kImage:
            InsertHere();
            if (Walk.CopyImage() != BlockWalk::Whole) {
                IESetAborting(Progress);
                return false;
            }
            ++Frames;
            InsertHere();
            return true;
        default:
            InsertHere();
            Walk.Trailer();
            return false;
        }
    }

    void InsertHere() {
        if (Inserted || Frames != Params.GIF_ImageIndex || IEAborting(Progress)) return;
        ReportPercent(Progress, 70);
        if (IEAborting(Progress)) return;
        Walk.Put(FrameHead(Frame, Params, true));
        if (!EncodeFrame(&Out, Frame, Params)) return IESetAborting(Progress);
        Inserted = true;
        ++Frames;
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    TMemoryStream Out;
    BlockWalk Walk;
    TPreparedFrame Frame;
    int32_t Frames = 0;
    bool Inserted = false;
};

} // namespace

int32_t _InsertGifImStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                           TProgressRec& Progress) {
    ReportPercent(Progress, 0);
    if (IEAborting(Progress)) return 0;
    return FrameInserter(Stream, Bitmap, IOParams, Progress).Run();
}

int32_t _InsertGifIm(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                     TProgressRec& Progress) {
    return WithAbortFlag(Progress, [&](TProgressRec& p) {
        TMemoryStream data;
        {
            TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
            data.LoadFromStream(&file);
        }
        const int32_t frames = _InsertGifImStream(&data, Bitmap, IOParams, p);
        if (!IEAborting(p)) data.SaveToFile(FileName);
        return frames;
    });
}

int32_t _DeleteGifIm(const std::string& FileName, int32_t Index, bool Save) {
    TMemoryStream out;
    int32_t kept = 0;
    {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        BlockWalk walk(&file, &out);
        if (!walk.CopyHeader()) return 0;
        int32_t i = 0;
        for (bool walking = true; walking;) {
            switch (walk.NextBlock()) {
            case kExtension:
                if (walk.GetLabel() == kControlLabel && i == Index)
                    walk.SkipExtension();
                else
                    walk.CopyExtension();
                break;
            case kImage:
                if (i++ == Index) {
                    walk.SkipImage();
                    break;
                }
                switch (walk.CopyImage()) {
                case BlockWalk::Whole:
                    ++kept;
                    break;
                case BlockWalk::Cut:
                    ++kept;
                    walking = false;
                    break;
                case BlockWalk::Missing:
                    walking = false;
                    break;
                }
                break;
            default:
                walking = false;
            }
        }
        walk.Trailer();
    }
    if (Save) out.SaveToFile(FileName);
    return kept;
}

// The looping block goes to the head; any other one, wherever it was, is left out.
void _GifMakeAnimate(const std::string& FileName, uint16_t IterationCount, int32_t WinWidth,
                     int32_t WinHeight) {
    TMemoryStream out;
    {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        BlockWalk walk(&file, &out);
        if (!walk.CopyHeader(WinWidth, WinHeight)) return;
        walk.Put(LoopingBlock(IterationCount));
        walk.CopyRest([&] {
            if (walk.AtLoopingBlock())
                walk.SkipExtension();
            else
                walk.CopyExtension();
        });
        walk.Trailer();
    }
    out.SaveToFile(FileName);
}

// Writers put the looping block in different places (ImageMagick after the first control extension),
// so every block of the file is looked at.
bool _CheckGifAnimate(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    TNulStream ignored;
    BlockWalk walk(&file, &ignored);
    if (!walk.CopyHeader()) return false;
    for (;;) {
        switch (walk.NextBlock()) {
        case kExtension:
            if (walk.AtLoopingBlock()) return true;
            walk.SkipExtension();
            break;
        case kImage:
            walk.SkipImage();
            break;
        default:
            return false;
        }
    }
}

namespace {

// The comment extension a description edit rewrites: the first one that holds a line (the reader takes
// the description from there), else the first one at all; and where a new one goes when the file has
// none: before the first image and the graphic control extension that leads it.
struct TCommentPlace {
    int64_t Start = -1, End = -1;
    bool HasLines = false;
    int64_t Insert = -1;
};

// Walks the blocks as the reader does, so that both take the same extension for the first comment.
TCommentPlace FindCommentPlace(TStream* File) {
    TCommentPlace place;
    int64_t control = -1;
    for (;;) {
        const int64_t at = File->GetPosition();
        const int32_t b = ReadByte(File);
        if (b < 0 || b == kTrailer || AtEnd(File)) {
            if (place.Insert < 0) place.Insert = at;
            return place;
        }
        if (b == kExtension) {
            const int32_t label = ReadByte(File);
            if (label == kControlLabel && control < 0) control = at;
            if (label != kCommentLabel) {
                SkipSubBlocks(File);
                continue;
            }
            TStringList lines;
            ReadComment(File, lines);
            if (place.HasLines || (place.Start >= 0 && lines.GetCount() == 0)) continue;
            place.Start = at;
            place.End = File->GetPosition();
            place.HasLines = lines.GetCount() > 0;
        } else if (b == kImage) {
            if (place.Insert < 0) place.Insert = control >= 0 ? control : at;
            TImageDescriptor d;
            if (!d.Read(File)) return place;
            if (d.HasTable()) File->Seek(3 << d.TableBits(), soCurrent);
            SkipImageData(File);
        }
    }
}

} // namespace

bool GIFReplaceDescription(TMemoryStream& File, const std::string& Text) {
    File.SetPosition(0);
    TScreenDescriptor screen;
    if (!screen.Read(&File)) return false;
    if (screen.HasTable()) File.Seek(3 << screen.TableBits(), soCurrent);
    const TCommentPlace place = FindCommentPlace(&File);
    // A file cut inside a colour table has no place the walk could vouch for.
    if (place.Start < 0 && place.Insert > File.GetSize()) return false;
    TStringList lines;
    if (place.Start >= 0) {
        File.SetPosition(place.Start + 2);
        ReadComment(&File, lines);
    }
    if (lines.GetCount() > 0)
        lines.Put(0, Text);
    else
        lines.Add(Text);
    // A comment left without text goes altogether rather than stay as an empty extension.
    const bool empty = Text.empty() && lines.GetCount() == 1;
    const Bytes comment = empty ? Bytes() : CommentExtensions(lines);
    const std::string bytes(comment.begin(), comment.end());
    if (place.Start >= 0)
        IESpliceStream(File, place.Start, place.End - place.Start, bytes);
    else if (!empty)
        IESpliceStream(File, place.Insert, 0, bytes);
    // Extensions came with GIF89a: a GIF87a file that gets one says so.
    if (!empty && std::memcmp(screen.Bytes, "GIF87a", 6) == 0) {
        File.SetPosition(3);
        File.WriteBuffer("89a", 3);
    }
    return true;
}
