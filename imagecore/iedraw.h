// Small drawing services shared by the views and the thumbnail view: the DrawDib wrappers over the
// drawing layer and the chooser between them and the stretch of device-independent bits, drop
// shadows beside a picture, a two-colour 3D frame, the floating hint, the scroll-bar and mouse-wheel
// settings of the views, and the MMX test.
#pragma once

#include <cstdint>
#include <string>

#include "imagecore/iedefs.h"
#include "platform/rtl/System.h"

class TCanvas;
class TBitmap;
class TBrush;
class TFont;

enum TIEShadowType : uint8_t { iestNone, iestSolid, iestSmooth1, iestSmooth2 };
enum TIEWheelAction : uint8_t { iemwNone, iemwVScroll, iemwZoom };
enum TIEWheelStepUnit : uint8_t { iemwAbsolute, iemwPercentage };
enum TIEWheelZoomAnchor : uint8_t { iemwCenter, iemwMouse };

class TIEScrollBarParams : public TObject {
public:
    int32_t LineAmount = -1;  // -1: one zoomed pixel
    int32_t PageAmount = -1;  // -1: the client width or height
    bool ThumbTracking = true;
};

class TIEMouseWheelParams : public TObject {
public:
    bool Inverted = false;
    TIEWheelAction WheelAction = iemwZoom;
    TIEWheelStepUnit StepUnit = iemwPercentage;
    int32_t StepValue = 8;
    TIEWheelZoomAnchor ZoomAnchor = iemwCenter;
};

bool IEMMXSupported();
