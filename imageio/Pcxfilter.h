// The PCX codec: 1, 4, 8-bit and 24-bit pictures, raw or run-length coded.
#pragma once

#include <cstdint>
#include <string>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// DataLength counts from the stream's position (the file's size, or a stream header's length). With
// Preview only the parameters.
void ReadPcxStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, int32_t DataLength,
                   TProgressRec& Progress, bool Preview);
void WritePcxStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
void ReadPcx(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
void WritePcx(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
              TProgressRec& Progress);
