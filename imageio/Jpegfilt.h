// The JPEG codec over libjpeg: reader, writer, signature test and the IPTC injector that rewrites a
// JPEG stream with a new APP13 block without re-encoding the picture.
#pragma once

#include <cstdint>

#include "platform/rtl/SysUtils.h"

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEIPTCInfoList;
struct TProgressRec;

// Raised by libjpeg's error exit ("Jpeg corrupted file"); the reader catches it, the writer lets it out.
class EIEJpegException : public Exception {
  public:
    using Exception::Exception;
};

// Decodes the JPEG found within the first 100 bytes from the stream's position into Bitmap (ie24RGB) and
// fills IOParams; with Preview only the parameters and markers. Bad data sets the abort flag.
void ReadJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    bool Preview);
// Encodes an ie24RGB or ie1g Bitmap with IOParams' settings and markers. A short write sets the abort
// flag; an encoder error raises EIEJpegException.
void WriteJPegStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
// The absolute position of FF D8 FF within 100 bytes of the stream's position, or -1; the position is
// left as it was.
int32_t JpegTryStream(TStream* Stream);
// Copies InputStream from its position to OutputStream with one new APP13 block built from IPTC, standing
// where the first APP13 was, else after the first APP0, else before the first APP1, else after the start
// of image. The first APP13's other image resources are kept; every other APP13 is dropped. False, with
// nothing written, for input that is not a JPEG marker stream or a block too large for one segment.
bool IEJpegInjectIPTC(TStream* InputStream, TStream* OutputStream, TIEIPTCInfoList* IPTC);
