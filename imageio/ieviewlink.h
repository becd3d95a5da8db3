// What the input/output component needs of the view it is attached to. The image views derive their base
// view from it, so the component can reach a view without this layer depending on the display layer.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"

class TComponent;
class TIEMask;

// Called with Destroying false when the view's framework bitmap was replaced, and with true when the view
// goes away.
using TIEBitmapChangeEvent = std::function<void(TObject* Sender, bool Destroying)>;

class TIEViewLink {
  public:
    virtual ~TIEViewLink() = default;

    // The view as a component, for removal notification.
    virtual TComponent* GetViewComponent() = 0;
    virtual TColor GetBackground() const = 0;
    virtual int32_t GetDpiX() const = 0;
    virtual int32_t GetDpiY() const = 0;
    // Repaints the view from its bitmap.
    virtual void Update() = 0;
    // Tells the view that its image content changed (right after Update).
    virtual void ImageChange() = 0;
    // Stores the resolution; a value of 0 keeps the old one.
    virtual void SetDPI(int32_t X, int32_t Y) = 0;
    // The framework bitmap that holds the view's picture.
    virtual TBitmap* GetFBitmap() = 0;
    virtual bool GetHasAlphaChannel() = 0;
    // The view's alpha channel (the view keeps it), or null.
    virtual TIEMask* GetAlphaChannel() = 0;
    // Gives the view an alpha channel copied from Mask.
    virtual void SetAlphaChannel(TIEMask* Mask) = 0;
    virtual void RemoveAlphaChannel() = 0;
    // Returns a handle for RemoveBitmapChangeEvent; a negative or unknown handle is ignored there.
    virtual intptr_t RegisterBitmapChangeEvent(TIEBitmapChangeEvent Callback, TObject* Owner) = 0;
    virtual void RemoveBitmapChangeEvent(intptr_t Handle) = 0;
};
