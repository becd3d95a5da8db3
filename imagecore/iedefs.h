// The image library's common vocabulary: pixel formats, storage kinds, the 3-byte pixel, the progress
// and abort record every reader, writer and long operation takes, the abstract bitmap interface that
// TIEBitmap and TIEDibbitmap implement, and the pure functions between formats, bit counts and rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/System.h"

class TCriticalSection;
// The framework bitmap's pixel format (pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit,
// pf32bit, pfCustom), declared by the framework's graphics unit.
enum TPixelFormat : uint8_t;

enum TIEPixelFormat : uint8_t { ienull, ie1g, ie8p, ie8g, ie16g, ie24RGB };

// Bits per pixel of each TIEPixelFormat, indexed by the enumeration.
inline constexpr int32_t IEPixelFormatBitCount[] = {0, 1, 8, 8, 16, 24};

enum TIELocation : uint8_t { ieMemory, ieFile, ieTBitmap };

enum TResampleFilter : uint8_t {
    rfNone,
    rfTriangle,
    rfHermite,
    rfBell,
    rfBSpline,
    rfLanczos3,
    rfMitchell,
    rfNearest,
    rfLinear,
    rfFastLinear
};

enum TMsgLanguage : uint8_t {
    msSystem,
    msEnglish,
    msItalian,
    msGerman,
    msSpanish,
    msFrench,
    msPortuguese,
    msGreek,
    msRussian,
    msDutch,
    msSwedish,
    msPolish,
    msUser
};

enum TIEJob : uint8_t { iejNOTHING, iejGENERALPROCESSING, iejVIDEOCAP_CONNECTING };

// One pixel of a 24-bit row, blue first; palettes are arrays of it.
#pragma pack(push, 1)
struct TRGB {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    friend constexpr bool operator==(const TRGB&, const TRGB&) = default;
};

// A CIELAB colour on the library's byte scale: lightness 0..255, a and b signed.
struct TIELAB {
    uint8_t l = 0;
    int8_t a = 0;
    int8_t b = 0;
    friend constexpr bool operator==(const TIELAB&, const TIELAB&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TRGB) == 3 && sizeof(TIELAB) == 3);

inline constexpr TRGB CreateRGB(uint8_t r, uint8_t g, uint8_t b) { return TRGB{b, g, r}; }

// per is a whole percentage, 0 to 100.
using TIEProgressEvent = std::function<void(TObject* Sender, int32_t per)>;
using TIEJobEvent = std::function<void(TObject* Sender, TIEJob job, int32_t per)>;

// Passed by reference to every reader, writer and long operation. The caller fills OnProgress and
// Sender, zeroes the counts and points Aborting at its own flag; the operation sets PercentPerUnit,
// counts units in Counter and reports Trunc(Counter * PercentPerUnit). Bad data or a short write sets
// *Aborting instead of raising.
struct TProgressRec {
    TIEProgressEvent OnProgress;
    TObject* Sender = nullptr;
    int32_t Counter = 0;
    int32_t Total = 0;
    double PercentPerUnit = 0;
    bool* Aborting = nullptr;
};

// Counts one unit of work and reports the new percentage when a handler is set.
void IEProgressStep(TProgressRec& Progress);
// True when the caller's abort flag is set.
inline bool IEAborting(const TProgressRec& Progress) { return Progress.Aborting && *Progress.Aborting; }
// Sets the caller's abort flag (a reader meeting bad data, a writer whose stream fell short).
inline void IESetAborting(TProgressRec& Progress) {
    if (Progress.Aborting) *Progress.Aborting = true;
}

// The interface the stretch, resampling and copy routines and the codecs reach pixels through.
// Row 0 is the top row whatever the storage order; every stored row is padded to 4 bytes.
class TIEBaseBitmap : public TObject {
  public:
    virtual void* GetScanLine(int32_t Row) = 0;
    virtual int32_t GetBitCount() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetWidth() = 0;
    virtual TIEPixelFormat GetPixelFormat() = 0;
    virtual int32_t GetRowLen() = 0;
    // Discards the image and makes a new one (contents undefined). False when nothing was allocated.
    virtual bool Allocate(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) = 0;
    virtual void Assign(TObject* Source) = 0;
};

// Mask of pixel x mod 8 in a 1-bit row (leftmost pixel in the most significant bit).
inline constexpr uint8_t iebitmask1[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// The library's one process-wide lock (recursive); the thumbnail view guards its lists with it.
extern TCriticalSection* gThreadCS;
// Set once the video file library has been initialised by its first user.
extern bool gAVIFILEinit;
// Folder of the library's temporary files; empty means the system's temporary folder.
extern std::string DefTEMPPATH;
// The screen's resolution in dots per inch, set by the display unit when the program starts: the
// resolution readers give pictures whose file holds none, and the JPEG writer's when the parameters hold 0.
extern int32_t gSystemDPIX;
extern int32_t gSystemDPIY;

// Bytes of a stored row: width * bits rounded up to whole 32-bit words, computed in 32 bits.
int32_t _BitmapRowLen(int32_t Width, int32_t BitCount);
// Bits per pixel of a framework pixel format; 0 for pfDevice and pfCustom.
int32_t _Pixelformat2BitCount(TPixelFormat Format);
int32_t _PixelFormat2RowLen(int32_t Width, TPixelFormat Format);
// 1, 4, 8, 15, 16, 24 and 32 to their framework format; any other count gives pfCustom.
TPixelFormat _Bitcount2Pixelformat(int32_t BitCount);
// Bits needed for n colours: -1 for 0, k for 2^k, otherwise ceil(log2 n).
int32_t _NColToBitsPixel(int32_t NCol);
// 2^(bits * samples); 0 samples give 1.
int32_t _GetNumCol(int32_t BitsPerSample, int32_t SamplePerPixel);
// Length of the run of set bits starting at the lowest set bit of a colour mask; 0 for 0, 32 for all ones.
int32_t _GetBitCount(uint32_t Mask);
