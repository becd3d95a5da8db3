// The TIFF codec: one page read into a bitmap (with an optional alpha mask) and its tags into the
// parameters, a page written or inserted, the page walk functions, and the EXIF loader that reads the
// TIFF structure inside a JPEG's APP1 "Exif" marker.
#pragma once

#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Reads page TIFF_ImageIndex; NumImages receives the pages. TranslateBase makes offsets count from the
// stream's position at entry (else from 0). A null IOParams only counts. With Preview only the
// parameters; IgnoreAlpha keeps AlphaChannel out of play.
void TIFFReadStream(TIEBitmap* Bitmap, TStream* Stream, int32_t& NumImages, TIOParamsVals* IOParams,
                    TProgressRec& Progress, bool Preview, TIEMask*& AlphaChannel, bool TranslateBase,
                    bool IgnoreAlpha);
// Writes Bitmap as a new one-page little-endian TIFF, or with Insert as page TIFF_ImageIndex of the TIFF
// at stream position 0. The pages the TIFF then has (0 when the insertion target is not little-endian).
int32_t TIFFWriteStream(TStream* Stream, bool Insert, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                        TProgressRec& Progress);
// Pages of the TIFF at the stream's position; 0 when it is not a TIFF.
int32_t _EnumTIFFImStream(TStream* Stream);
// Rewrites the TIFF at the stream's position without page Index; the pages it had.
int32_t _DeleteTIFFImStream(TStream* Stream, int32_t Index);
int32_t _ExtractTIFFImStream(TStream* Source, int32_t Index, TStream* Dest);
int32_t _InsertTIFFImStream(TStream* Source, TStream* Inserting, int32_t Index, TStream* Dest);
// Reads an APP1 payload beginning "Exif\0" into the EXIF values; false, changing nothing, otherwise.
bool LoadEXIFFromStandardBuffer(const void* Buffer, int32_t BufferSize, TIOParamsVals& IOParams);
