// The GIF codec: one frame read into a bitmap (with an optional alpha mask), a one-frame GIF written,
// frames inserted, deleted and counted, and the looping extension. LZW coding is reached through the
// codec hooks of the parameters or the global ones.
#pragma once

#include <cstdint>
#include <string>

class TStream;
class TMemoryStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Reads frame GIF_ImageIndex of the GIF at the stream's position; NumImages receives the frames seen.
// With Preview only the parameters; unless NoMask, Mask is created when null and filled.
void ReadGifStream(TStream* Stream, TIEBitmap* Bitmap, int32_t& NumImages, TIOParamsVals& IOParams,
                   TProgressRec& Progress, bool Preview, TIEMask*& Mask, bool NoMask);
// Opens the file for reading and calls ReadGifStream without Preview.
void ReadGif(const std::string& FileName, TIEBitmap* Bitmap, int32_t& NumImages, TIOParamsVals& IOParams,
             TProgressRec& Progress, TIEMask*& Mask, bool NoMask);
// Writes a complete one-frame GIF at the stream's position.
void WriteGifStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
void WriteGif(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
              TProgressRec& Progress);
// Inserts Bitmap as frame GIF_ImageIndex and rewrites the GIF in place; the frames afterwards.
int32_t _InsertGifImStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                           TProgressRec& Progress);
int32_t _InsertGifIm(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                     TProgressRec& Progress);
// Rebuilds the file without frame Index (written only with Save); the frames kept. Index -1 without Save
// counts the frames.
int32_t _DeleteGifIm(const std::string& FileName, int32_t Index, bool Save);
// Rewrites the file as GIF89a with that logical screen and a looping block at the head.
void _GifMakeAnimate(const std::string& FileName, uint16_t IterationCount, int32_t WinWidth,
                     int32_t WinHeight);
// True when the first block after the global colour table is the "NETSCAPE2.0" application extension.
bool _CheckGifAnimate(const std::string& FileName);
// Puts Text as the first comment line of the GIF held whole in File: the first comment extension gets it
// in place of its first line, or a new one holding it goes before the first image; every other block,
// frames and extensions alike, stays as it was byte for byte. An empty Text that leaves a comment with
// no line removes that extension. False, changing nothing, when File holds no GIF.
bool GIFReplaceDescription(TMemoryStream& File, const std::string& Text);
