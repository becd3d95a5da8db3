#include "imageio/Pxmfilt.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/iefileedit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A word or comment longer than this is still consumed but not kept whole: a hostile header can't make
// the reader hold its whole file.
constexpr size_t kMaxTokenLength = 65536;
// TryPXM looks no further than this into a stream, so that detection never reads through a large file.
constexpr int64_t kTryLimit = 65536;
// The decoded picture holds at most a few bytes for each byte of the file (P5: 1 to 3).
constexpr int64_t kMaxExpansion = 4;

bool IsWordChar(int32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where a token lies in the stream: its first byte, and the byte after its last (a comment ends before
// its line break).
struct TokenSpan {
    int64_t Start = -1;
    int64_t End = -1;
};

// The header's tokens: a comment ("#" and its trimmed text up to the line's end) or a run of letters and
// digits (the byte that ends it is consumed); empty at the end of the stream or at the position Limit.
std::string NextToken(TIEBufferedReader& In, int64_t Limit = INT64_MAX, TokenSpan* Span = nullptr) {
    auto next = [&] { return In.GetPosition() < Limit ? In.Next() : -1; };
    int32_t c;
    do
        c = next();
    while (c >= 0 && !IsWordChar(c) && c != '#');
    if (c < 0) return {};
    const int64_t start = In.GetPosition() - 1;
    std::string token(1, char(c));
    if (c == '#') {
        std::string text;
        while ((c = next()) >= 0 && c != '\n' && c != '\r')
            if (text.size() < kMaxTokenLength) text += char(c);
        token += Trim(text);
    } else {
        while ((c = next()) >= 0 && IsWordChar(c))
            if (token.size() < kMaxTokenLength) token += char(c);
    }
    if (Span) *Span = {start, In.GetPosition() - (c >= 0 ? 1 : 0)};
    return token;
}

// A decimal word's value; -1 when it is no number or does not fit.
int32_t NumberOf(const std::string& Word) {
    if (Word.empty() || Word.size() > 10 ||
        !std::all_of(Word.begin(), Word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int64_t v = std::stoll(Word);
    return v > INT32_MAX ? -1 : int32_t(v);
}

bool IsMagic(const std::string& Token) {
    return Token.size() == 2 && Token[0] == 'P' && Token[1] >= '1' && Token[1] <= '6';
}

struct Header {
    char Kind = 0; // '1' to '6'
    int32_t Width = -1;
    int32_t Height = -1;
    int32_t MaxValue = -1;
    // Where the magic and the first comment lie (a Start of -1: the header has no comment).
    TokenSpan Magic, FirstComment;
};

// Comments go to Comments when it is given. False when the stream ends before the magic.
bool ReadHeader(TIEBufferedReader& In, Header& H, TStrings* Comments) {
    std::string token;
    TokenSpan span;
    auto next = [&] {
        for (;;) {
            token = NextToken(In, INT64_MAX, &span);
            if (token.empty() || token[0] != '#') return;
            if (Comments) Comments->Add(token.substr(1));
            if (H.FirstComment.Start < 0) H.FirstComment = span;
        }
    };
    next();
    if (!IsMagic(token)) return false;
    H.Magic = span;
    H.Kind = token[1];
    const bool oneBit = H.Kind == '1' || H.Kind == '4';
    int32_t* values[] = {&H.Width, &H.Height, &H.MaxValue};
    for (int32_t i = 0; i < (oneBit ? 2 : 3); ++i) {
        next();
        *values[i] = NumberOf(token);
    }
    if (oneBit) H.MaxValue = 1;
    return true;
}

// Samples 0..MaxValue to 0..255: trunc(v / max * 255), in integers so that the maximum gives exactly 255;
// values above the maximum give 255.
std::vector<uint8_t> ScaleTable(int32_t MaxValue) {
    const int32_t top = MaxValue > 255 ? 65535 : 255;
    std::vector<uint8_t> t(size_t(top) + 1);
    for (int32_t v = 0; v <= top; ++v)
        t[size_t(v)] = uint8_t(std::min<int64_t>(int64_t(v) * 255 / MaxValue, 255));
    return t;
}

class PxmReader {
  public:
    PxmReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : In(AStream, 65536), Bitmap(ABitmap), Params(AParams), Progress(AProgress) {}

    void Run(bool Preview) {
        Params.PXM_Comments->Clear();
        if (!ReadHeader(In, H, Params.PXM_Comments.get()) || H.Width < 1 || H.Height < 1 || H.MaxValue < 1 ||
            H.MaxValue > 65535)
            return IESetAborting(Progress);
        FillParams();
        if (Preview) return;
        const bool oneBit = H.Kind == '1' || H.Kind == '4';
        const int64_t dataBytes = In.GetSize() - In.GetPosition();
        if (!IEDeclaredSizeFits(H.Width, H.Height, oneBit ? 1 : 24, dataBytes, kMaxExpansion) ||
            !IEAllocateForReading(Bitmap, H.Width, H.Height, oneBit ? ie1g : ie24RGB))
            return IESetAborting(Progress);
        Scale = ScaleTable(H.MaxValue);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / H.Height;
        int32_t y = 0;
        for (; y < H.Height && !IEAborting(Progress) && !Short && !In.GetShort(); ++y) {
            ReadRow(static_cast<uint8_t*>(Bitmap->GetScanLine(y)));
            IEProgressStep(Progress);
        }
        IEClearRows(Bitmap, y, H.Height - 1);
        if (In.GetShort() || Short) IESetAborting(Progress);
    }

  private:
    void FillParams() {
        static const int32_t samples[] = {1, 1, 3, 1, 1, 3};
        const int32_t kind = H.Kind - '1';
        Params.FreeColorMap();
        Params.Width = H.Width;
        Params.Height = H.Height;
        Params.DpiX = gSystemDPIX;
        Params.DpiY = gSystemDPIY;
        Params.BitsPerSample = kind == 0 || kind == 3 ? 1 : 8;
        Params.SamplesPerPixel = samples[kind];
    }

    void ReadRow(uint8_t* Row) {
        switch (H.Kind) {
        case '1':
            return ReadPlainBits(Row);
        case '2':
            return ReadPlainSamples(Row, 1);
        case '3':
            return ReadPlainSamples(Row, 3);
        case '4':
            return ReadRawBits(Row);
        case '5':
            return ReadRawSamples(Row, 1);
        default:
            return ReadRawSamples(Row, 3);
        }
    }

    // "0" is white (a set bit), "1" black; every other byte is ignored.
    void ReadPlainBits(uint8_t* Row) {
        std::memset(Row, 0, size_t(Bitmap->GetRowLen()));
        for (int32_t x = 0; x < H.Width;) {
            const int32_t c = In.Next();
            if (c < 0) return MarkShort();
            if (c == '0') _SetPixelbw(Row, x, 1);
            if (c == '0' || c == '1') ++x;
        }
    }

    void ReadRawBits(uint8_t* Row) {
        const int32_t bytes = (H.Width + 7) / 8;
        In.Read(Row, bytes);
        for (int32_t i = 0; i < bytes; ++i)
            Row[i] = uint8_t(~Row[i]);
    }

    // Decimal words, comments skipped; a word that is no number counts as 0.
    int32_t PlainValue() {
        for (;;) {
            const std::string token = NextToken(In);
            if (token.empty()) {
                MarkShort();
                return 0;
            }
            if (token[0] != '#') return std::max(NumberOf(token), 0);
        }
    }

    void ReadPlainSamples(uint8_t* Row, int32_t Samples) {
        auto* px = reinterpret_cast<TRGB*>(Row);
        for (int32_t x = 0; x < H.Width; ++x) {
            uint8_t v[3];
            for (int32_t s = 0; s < Samples; ++s)
                v[s] = ScaleValue(PlainValue());
            px[x] = Samples == 1 ? CreateRGB(v[0], v[0], v[0]) : CreateRGB(v[0], v[1], v[2]);
        }
    }

    uint8_t ScaleValue(int32_t v) const {
        return Scale[size_t(std::min<int64_t>(v, int64_t(Scale.size()) - 1))];
    }

    // One or two bytes a sample (big-endian above 255), scaled unless the maximum is 255; grey goes into
    // all three channels, colour is turned from red, green, blue into the row's blue, green, red.
    void ReadRawSamples(uint8_t* Row, int32_t Samples) {
        const int32_t count = H.Width * Samples;
        auto* px = reinterpret_cast<TRGB*>(Row);
        if (H.MaxValue == 255 && Samples == 3) {
            In.Read(Row, count);
            for (int32_t x = 0; x < H.Width; ++x)
                std::swap(px[x].r, px[x].b);
            return;
        }
        const bool wide = H.MaxValue > 255;
        Line.resize(size_t(count) * (wide ? 2 : 1));
        In.Read(Line.data(), int64_t(Line.size()));
        auto sample = [&](int32_t i) {
            return wide ? Scale[size_t(Line[size_t(i) * 2] << 8 | Line[size_t(i) * 2 + 1])]
                        : Scale[Line[size_t(i)]];
        };
        for (int32_t x = 0; x < H.Width; ++x) {
            if (Samples == 1) {
                const uint8_t v = sample(x);
                px[x] = CreateRGB(v, v, v);
            } else {
                px[x] = CreateRGB(sample(x * 3), sample(x * 3 + 1), sample(x * 3 + 2));
            }
        }
    }

    void MarkShort() { Short = true; }

    TIEBufferedReader In;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    Header H;
    std::vector<uint8_t> Scale;
    std::vector<uint8_t> Line;
    bool Short = false;
};

// A comment line can't hold a line break: it would end the comment and spoil the header.
std::string CommentLine(std::string Text) {
    std::replace_if(
        Text.begin(), Text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return "# " + Text;
}

std::string CommentBlock(TStrings* Comments) {
    std::string block;
    for (int32_t i = 0; i < Comments->GetCount(); ++i)
        block += "\n" + CommentLine(Comments->Get(i)) + "\n";
    return block;
}

class PxmWriter {
  public:
    PxmWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress) {}

    void Run() {
        const int32_t bits = Params.BitsPerSample, samples = Params.SamplesPerPixel;
        const TIEPixelFormat format = Bitmap->GetPixelFormat();
        if ((bits == 1 && samples == 1) || format == ie1g) {
            Kind = '4';
            TRGB dark, light;
            Working = IEOneBitForWriting(Bitmap, Copy, dark, light);
        } else if (bits == 8 && samples == 1) {
            Kind = '5';
        } else if ((bits == 8 && samples == 3) || format == ie24RGB) {
            Kind = '6';
        } else {
            return IESetAborting(Progress); // no variant fits: nothing is written
        }
        if (Kind != '4') Working = IEConvertedForWriting(Bitmap, ie24RGB, Copy);
        const int32_t w = Working->GetWidth(), h = Working->GetHeight();
        std::string header = std::string("P") + Kind + " " + CommentBlock(Params.PXM_Comments.get()) +
                             IntToStr(w) + " " + IntToStr(h) + (Kind == '4' ? "\n" : " 255\n");
        SafeStreamWrite(Stream, Progress, header.data(), int32_t(header.size()));
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / std::max(h, 1);
        for (int32_t y = 0; y < h && !IEAborting(Progress); ++y) {
            const int32_t n = BuildRow(static_cast<const uint8_t*>(Working->GetScanLine(y)), w);
            SafeStreamWrite(Stream, Progress, Line.data(), n);
            IEProgressStep(Progress);
        }
    }

  private:
    // P4: the 1-bit row inverted (1 is black), its padding bits left 0; P5: the grey of each pixel;
    // P6: red, green, blue.
    int32_t BuildRow(const uint8_t* Row, int32_t Width) {
        if (Kind == '4') {
            const int32_t bytes = (Width + 7) / 8;
            Line.resize(size_t(bytes));
            for (int32_t i = 0; i < bytes; ++i)
                Line[size_t(i)] = uint8_t(~Row[i]);
            if (Width % 8) Line[size_t(bytes) - 1] &= uint8_t(0xFF00 >> (Width % 8));
            return bytes;
        }
        const auto* px = reinterpret_cast<const TRGB*>(Row);
        const int32_t samples = Kind == '5' ? 1 : 3;
        Line.resize(size_t(Width) * size_t(samples));
        uint8_t* out = Line.data();
        for (int32_t x = 0; x < Width; ++x) {
            if (samples == 1) {
                *out++ = uint8_t(_RGBToGray(px[x]));
            } else {
                *out++ = px[x].r;
                *out++ = px[x].g;
                *out++ = px[x].b;
            }
        }
        return int32_t(Line.size());
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    char Kind = 0;
    TIEBitmap* Working = nullptr;
    std::unique_ptr<TIEBitmap> Copy;
    std::vector<uint8_t> Line;
};

} // namespace

void PXMReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview) {
    PxmReader(Stream, Bitmap, IOParams, Progress).Run(Preview);
}

void PXMWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress) {
    PxmWriter(Stream, Bitmap, IOParams, Progress).Run();
}

// Up to 501 tokens: comments are skipped, the first other token must be a magic, then the width and the
// height must be positive numbers (the maximum, when the kind has one, is read and not judged).
bool TryPXM(TStream* Stream) {
    const int64_t start = Stream->GetPosition();
    TIEBufferedReader in(Stream, 4096);
    std::string words[4];
    int32_t count = 0;
    for (int32_t tokens = 0; tokens < 501; ++tokens) {
        const std::string token = NextToken(in, start + kTryLimit);
        if (token.empty()) break;
        if (token[0] == '#') continue;
        words[count++] = token;
        if (count == 1 && !IsMagic(token)) break;
        const bool oneBit = words[0] == "P1" || words[0] == "P4";
        if (count == (oneBit ? 3 : 4)) break;
    }
    Stream->SetPosition(start);
    return count >= 3 && IsMagic(words[0]) && NumberOf(words[1]) > 0 && NumberOf(words[2]) > 0;
}

// The header is read as the reader reads it, so that the comment replaced is the one it takes for the
// first; the raster is never looked at.
bool PXMReplaceDescription(TMemoryStream& File, const std::string& Text) {
    File.SetPosition(0);
    TIEBufferedReader in(&File, 4096);
    Header h;
    if (!ReadHeader(in, h, nullptr) || h.Width < 1 || h.Height < 1 || h.MaxValue < 1 || h.MaxValue > 65535)
        return false;
    if (h.FirstComment.Start >= 0) {
        IESpliceStream(File, h.FirstComment.Start, h.FirstComment.End - h.FirstComment.Start,
                       CommentLine(Text));
        return true;
    }
    // A new comment gets a line of its own: what followed the magic on its line goes on the next.
    const char after = static_cast<const char*>(File.GetMemory())[h.Magic.End];
    const bool lineEnds = after == '\n' || after == '\r';
    IESpliceStream(File, h.Magic.End, 0, "\n" + CommentLine(Text) + (lineEnds ? "" : "\n"));
    return true;
}
