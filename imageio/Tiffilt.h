// The TIFF codec: one page read into a bitmap (with an optional alpha mask) and its tags into the
// parameters, a page written or inserted, the page walk functions, the EXIF loader that reads the TIFF
// structure inside a JPEG's APP1 "Exif" marker, and the tag functions and tag reader over one IFD.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

class TStream;
class TMemoryStream;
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
// Puts Text (up to a NUL) as the ImageDescription of page Page of the TIFF held whole in File: into the
// entry's own field, over the old text, or at the end of the file; a page without the tag gets its
// directory written anew at the end with the entry added in tag order. Every other byte stays as it
// was. False, changing nothing, when File holds no TIFF, the page is missing, or a directory on the way
// to it lies outside the file.
bool TIFFReplaceDescription(TMemoryStream& File, int32_t Page, const std::string& Text);
// Reads an APP1 payload beginning "Exif\0" into the EXIF values and the thumbnail; false, changing
// nothing, otherwise.
bool LoadEXIFFromStandardBuffer(const void* Buffer, int32_t BufferSize, TIOParamsVals& IOParams);

// One IFD entry as stored: tag, field type and count in the machine's order, the 4-byte value field
// as it lies in the file (a value or an offset, in the file's byte order).
struct TTIFFEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint8_t Value[4] = {};
};

// The tag environment of one loaded IFD. Every offset counts from Base.
struct TTIFFEnv {
    bool IntelOrder = true;
    TStream* Stream = nullptr;
    std::vector<TTIFFEntry> Entries;
    int64_t Base = 0;
    // The stream's size when the IFD was loaded; reads never go past it.
    int64_t StreamSize = 0;
    // The loaded IFD declares more entries than the stream holds; Entries has those it holds.
    bool CutOff = false;
};

// Index of the first entry with Tag, or -1.
int32_t TIFFFindTAG(uint16_t Tag, const TTIFFEnv& Env);
// The entry's value count; 0 when missing.
int32_t TIFFGetDataLength(const TTIFFEnv& Env, uint16_t Tag);
// The first value held in the entry (a SHORT or BYTE by its own size, other types the whole field);
// Default when missing.
int32_t TIFFReadSingleValDef(const TTIFFEnv& Env, uint16_t Tag, int32_t Default);
// Numerator / denominator of RATIONAL element Index (a denominator of 0 counts as 1); 0 when missing or
// beyond the count.
double TIFFReadSingleRational(const TTIFFEnv& Env, uint16_t Tag);
double TIFFReadRationalIndex(const TTIFFEnv& Env, uint16_t Tag, int32_t Index);
// Element Index of a SHORT or LONG array; 0 for a missing tag, another type or an index outside.
int32_t TIFFReadIndexValN(const TTIFFEnv& Env, uint16_t Tag, int32_t Index);
// Every value of a SHORT or LONG tag, as far as the stream holds them; the count.
int32_t TIFFReadArrayIntegers(const TTIFFEnv& Env, std::vector<int32_t>& Values, uint16_t Tag);
// The value's bytes (count bytes; held in the entry when four or fewer), as far as the stream holds them;
// empty when missing.
std::vector<uint8_t> TIFFReadRawData(const TTIFFEnv& Env, uint16_t Tag);
// An ASCII value without its trailing NULs (held in the entry when four bytes or fewer).
std::string TIFFReadString(const TTIFFEnv& Env, uint16_t Tag);
// The bytes held in the entry itself (count of four or fewer), as they are.
std::string TIFFReadMiniString(const TTIFFEnv& Env, uint16_t Tag);
// Resets Env (base 0), reads the header at the stream's position, walks the IFD chain (ImageCount: the
// IFDs met) and loads IFD Index; true when it was loaded.
bool TIFFLoadTags(TStream* Stream, int32_t& ImageCount, int32_t Index, TTIFFEnv& Env);
void TIFFFreeTags(TTIFFEnv& Env);

// Loads one IFD of a TIFF file or stream and answers tag queries; a missing IFD answers every query as
// for a missing tag.
class TIETifTagsReader : public TObject {
  public:
    // Opens the file for reading (writers denied); raises the file stream's error when it can't.
    TIETifTagsReader(const std::string& FileName, int32_t ImageIndex);
    // Stream holds the TIFF at position 0 and must outlive the reader.
    TIETifTagsReader(TStream* Stream, int32_t ImageIndex);
    ~TIETifTagsReader() override;
    TIETifTagsReader(const TIETifTagsReader&) = delete;
    TIETifTagsReader& operator=(const TIETifTagsReader&) = delete;

    int32_t GetInteger(int32_t Tag);
    int32_t GetIntegerIndexed(int32_t Tag, int32_t Index);
    int32_t GetIntegerArray(int32_t Tag, std::vector<int32_t>& Values);
    double GetRational(int32_t Tag);
    double GetRationalIndexed(int32_t Tag, int32_t Index);
    std::string GetString(int32_t Tag);
    std::string GetMiniString(int32_t Tag);
    std::vector<uint8_t> GetRawData(int32_t Tag);
    int32_t TagLength(int32_t Tag);
    bool TagExists(int32_t Tag);
    int32_t GetImageCount() const { return fImageCount; }

  private:
    std::unique_ptr<TStream> fOwnedStream;
    TStream* fStream = nullptr;
    TTIFFEnv fEnv;
    int32_t fImageCount = 0;
};
