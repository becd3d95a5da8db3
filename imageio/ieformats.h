// The process-wide list of image file formats the library knows (type code, name, extensions, reader,
// writer and content test), the four LZW codec hooks the GIF and TIFF coders reach through, and the
// by-name test IsKnownFormat. The input/output component dispatches through it; the codecs and the
// image parameters read the hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// File type codes; 0 means none.
using TIEFileTypeCode = int32_t;
constexpr TIEFileTypeCode ioUnknown = 0;
constexpr TIEFileTypeCode ioTIFF = 1;
constexpr TIEFileTypeCode ioGIF = 2;
constexpr TIEFileTypeCode ioJPEG = 3;
constexpr TIEFileTypeCode ioPCX = 4;
constexpr TIEFileTypeCode ioBMP = 5;
constexpr TIEFileTypeCode ioICO = 6;
constexpr TIEFileTypeCode ioCUR = 7;
constexpr TIEFileTypeCode ioPNG = 8;
constexpr TIEFileTypeCode ioWMF = 9;
constexpr TIEFileTypeCode ioEMF = 10;
constexpr TIEFileTypeCode ioTGA = 11;
constexpr TIEFileTypeCode ioPXM = 12;
constexpr TIEFileTypeCode ioJP2 = 13;
constexpr TIEFileTypeCode ioJ2K = 14;

// Reader, writer and content test of a registered format. A reader or writer reports bad data and short
// writes through the progress record's abort flag; a content test leaves the stream where it found it.
using TIEReadImageStream = void (*)(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                                    TProgressRec& Progress, bool Preview);
using TIEWriteImageStream = void (*)(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                                     TProgressRec& Progress);
using TIETryImageStream = bool (*)(TStream* Stream);

struct TIEFileFormatInfo {
    TIEFileTypeCode FormatType = ioUnknown;
    std::string FormatName; // at most 80 characters, as shown in dialog filters
    std::string Extensions; // upper case, no dots, separated by ";"; the first is the main one
    TIEReadImageStream ReadProc = nullptr;
    TIEWriteImageStream WriteProc = nullptr;
    TIETryImageStream TryProc = nullptr;
};
using PIEFileFormatInfo = TIEFileFormatInfo*;

// Capability marks of the built-in formats: the component reads and writes those formats through its own
// per-format methods, so these slots only say "can be read" / "can be written". The reader reads nothing,
// the writer writes nothing and the test always answers false.
void IENullReadImage(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                     bool Preview);
void IENullWriteImage(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
bool IENullTryImage(TStream* Stream);

// The registry, in insertion order; the fourteen built-in formats come first. Entries are heap copies,
// so a pointer handed out stays valid until that entry is removed.
extern std::vector<std::unique_ptr<TIEFileFormatInfo>> iegFileFormats;

// Appends a copy of Info (names longer than 80 characters are cut), without checking for duplicates.
void IEFileFormatAdd(const TIEFileFormatInfo& Info);
// Removes the first entry of that type code; nothing when there is none.
void IEFileFormatRemove(int32_t FileType);
// The first entry of that type code, or nullptr.
PIEFileFormatInfo IEFileFormatGetInfo(int32_t FileType);
// The first entry listing Extension (no dot, any case), or nullptr; an empty Extension matches nothing.
PIEFileFormatInfo IEFileFormatGetInfo2(const std::string& Extension);
// Extensions the entry lists, up to the first empty one; 0 for an unknown type code.
int32_t IEFileFormatGetExtCount(int32_t FileType);
// The extension at Index (from 0) as stored; empty for an unknown code or an index out of range.
std::string IEFileFormatGetExt(int32_t FileType, int32_t Index);
// True when FileName's extension (from the last "." of its last component) is registered. No file is
// opened.
bool IsKnownFormat(const std::string& FileName);
// Makes the GIF entry's read and write marks follow the GIF LZW hooks.
void IEUpdateGIFStatus();

// The LZW coders the GIF and TIFF codecs call. Empty at start; the application fills them once. Every
// parameters object copies them when its defaults are set; the coders use that copy or, when it is
// empty, these.
// GIF decoder: Height x Width indices into Buffer (rows top-down, display order). On failure the stream
// is put back where it was.
using TGIFLZWDecompFunc = void (*)(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                                   uint8_t* Buffer);
// GIF encoder: the code-size byte, the data sub-blocks and the terminator of Buffer.
using TGIFLZWCompFunc = void (*)(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                                 uint8_t* Buffer, int32_t BitsPerPixel);
// TIFF decoder: the next LineSize bytes of the strip CompressedData (CompressedSize bytes, never read
// past), or nullptr on error. Handle is nullptr before the first call and holds the coder's state
// afterwards; a nullptr CompressedData releases the state.
using TTIFFLZWDecompFunc = uint8_t* (*)(uint8_t* CompressedData, int32_t CompressedSize, int32_t LineSize,
                                        void*& Handle);
// TIFF encoder: codes Size bytes of Data onto Stream, continuing the strip of Handle; a nullptr Data
// finishes the code stream and releases the state.
using TTIFFLZWCompFunc = void (*)(uint8_t* Data, int32_t Size, TStream* Stream, void*& Handle);

extern TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC;
extern TGIFLZWCompFunc DefGIF_LZWCOMPFUNC;
extern TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC;
extern TTIFFLZWCompFunc DefTIFF_LZWCOMPFUNC;
