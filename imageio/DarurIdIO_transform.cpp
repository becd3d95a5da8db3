// The unit's lossless JPEG transform functions over files and streams.
#include <exception>

#include "imagecore/iedefs.h"
#include "imageio/DarurIdIO.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

bool JpegLosslessTransformStream(TStream* SourceStream, TStream* DestStream, TIEJpegTransform Transform,
                                 bool GrayScale, TIEJpegCopyMarkers CopyMarkers, const TRect& CutRect) {
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    IEJpegLosslessTransform(SourceStream, DestStream, progress, IEJpegTransformCode(Transform), GrayScale,
                            CopyMarkers, CutRect);
    return !aborting;
}

// Creating DestFile directly would empty it before it is read when it is the source, and would leave a
// partial file behind on failure.
bool JpegLosslessTransform(const std::string& SourceFile, const std::string& DestFile,
                           TIEJpegTransform Transform, bool GrayScale, TIEJpegCopyMarkers CopyMarkers,
                           const TRect& CutRect) {
    try {
        platform::detail::TReplacingFile target(DestFile);
        bool done = false;
        {
            TFileStream source(SourceFile, fmOpenRead | fmShareDenyWrite);
            TFileStream dest(target.GetTempName(), fmOpenWrite);
            done = JpegLosslessTransformStream(&source, &dest, Transform, GrayScale, CopyMarkers, CutRect);
        }
        if (done) target.Commit();
        return done;
    } catch (const std::exception&) {
        return false;
    }
}
