// The JPEG codec over libjpeg: the reader and writer between streams and TIEBitmap with the parameters'
// JPEG settings, the signature test, and the IPTC injection that rewrites a file's APP13 block without
// re-encoding the picture.
#pragma once

#include <cstdint>

#include "platform/rtl/SysUtils.h"

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEIPTCInfoList;
struct TProgressRec;

// Raised by the writer when libjpeg fails; the reader keeps it inside and sets the abort flag.
class EIEJpegException : public Exception {
  public:
    using Exception::Exception;
};

void ReadJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    bool Preview);
void WriteJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
// Absolute position of the first FF D8 FF within 100 bytes of the stream's position, else -1; the
// position is restored.
int32_t JpegTryStream(TStream* Stream);
// Copies InputStream from its position to OutputStream with one new APP13 block built from IPTC, standing
// where the first APP13 was, else after the first APP0, else before the first APP1, else after the start
// of image. The first APP13's other image resources are kept; every other APP13 is dropped. False, with
// nothing written, for input that is not a JPEG marker stream or a block too large for one segment.
bool IEJpegInjectIPTC(TStream* InputStream, TStream* OutputStream, TIEIPTCInfoList* IPTC);
