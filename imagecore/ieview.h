// TIEView, the base control of the library's two image views: background colour, image resolution,
// mouse enter and leave events, and the list of bitmap-change events through which attached
// input/output and processing components learn that the picture was replaced or that the view is
// going away. Those components reach the picture, the alpha channel and the paint lock only through
// the virtual operations declared here. The unit sits with the image core, below the input/output
// component that holds an attached view, so that no layer reaches up to the views.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iedraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

class TIEMask;

// Sender is the view; destroying is true when the view is going away.
using TIEBitmapChangeEvent = std::function<void(TObject* Sender, bool destroying)>;

// The framework's abstract-method error, raised by the operations a plain TIEView leaves to its
// descendants.
class EAbstractError : public Exception {
  public:
    EAbstractError() : Exception("Abstract Error") {}
};

namespace ieview_detail {
inline int32_t ScreenCaps(int32_t Index) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int32_t value = GetDeviceCaps(dc, Index);
    DeleteDC(dc);
    return value;
}
} // namespace ieview_detail

// Display globals, filled once at start-up from the screen and the system metrics. gSystemDPIX and
// gSystemDPIY (declared with the image core, whose readers use them) are set by the display control's
// unit; gEdgeX and gEdgeY are the margins of the cropped background style.
inline int32_t gSystemColors = ieview_detail::ScreenCaps(BITSPIXEL);
inline int32_t gAnimDim = 7;
inline bool gMMX = IEMMXSupported();
inline int32_t gEdgeX = GetSystemMetrics(SM_CXEDGE);
inline int32_t gEdgeY = GetSystemMetrics(SM_CYEDGE);
inline int32_t gVScrollWidth = GetSystemMetrics(SM_CYHSCROLL);
inline int32_t gHScrollHeight = GetSystemMetrics(SM_CXVSCROLL);

class TIEView : public TCustomControl {
  public:
    explicit TIEView(TComponent* AOwner) : TCustomControl(AOwner) {
        FControlStyle += TControlStyle{csAcceptsControls, csOpaque, csReplicatable};
    }
    // Every component still registered hears of the end once per registration, in registration
    // order; its record is gone afterwards.
    ~TIEView() override {
        while (!FBitmapChangeEvents.empty()) {
            const TIEBitmapChangeEvent event = std::move(FBitmapChangeEvents.front().second);
            FBitmapChangeEvents.erase(FBitmapChangeEvents.begin());
            if (event) event(this, true);
        }
    }

    TColor GetBackground() const { return FBackground; }
    virtual void SetBackGround(TColor Value) { FBackground = Value; }
    // The framework bitmap holding the current picture; none in the base view.
    virtual TBitmap* GetFBitmap() { return nullptr; }
    virtual TIEMask* GetAlphaChannel() { throw EAbstractError(); }
    virtual void SetAlphaChannel(TIEMask* Mask) { throw EAbstractError(); }
    virtual bool GetHasAlphaChannel() { throw EAbstractError(); }
    virtual void RemoveAlphaChannel() { throw EAbstractError(); }
    virtual void LockPaint() { throw EAbstractError(); }
    virtual int32_t UnLockPaint() { throw EAbstractError(); }
    virtual int32_t NPUnLockPaint() { throw EAbstractError(); }
    // 0 keeps the old resolution.
    virtual void SetDPIX(int32_t Value) {
        if (Value != 0) FDpiX = Value;
    }
    virtual void SetDPIY(int32_t Value) {
        if (Value != 0) FDpiY = Value;
    }
    virtual void SetDPI(int32_t x, int32_t y) {
        SetDPIX(x);
        SetDPIY(y);
    }
    virtual void ImageChange() {}
    int32_t GetDpiX() const { return FDpiX; }
    int32_t GetDpiY() const { return FDpiY; }

    // Handles are positive and never reused, so a stale handle finds nothing.
    int32_t RegisterBitmapChangeEvent(TIEBitmapChangeEvent Event) {
        const int32_t handle = ++FLastHandle;
        FBitmapChangeEvents.emplace_back(handle, std::move(Event));
        return handle;
    }
    // A negative handle (-1: never registered) or one not in the list does nothing.
    void RemoveBitmapChangeEvent(int32_t Handle) {
        if (Handle < 0) return;
        for (auto it = FBitmapChangeEvents.begin(); it != FBitmapChangeEvents.end(); ++it)
            if (it->first == Handle) {
                FBitmapChangeEvents.erase(it);
                return;
            }
    }
    // Tells every registered component, in registration order, that the picture was replaced. The
    // count is taken once: components registered by a callback wait for the next call.
    void CallBitmapChangeEvents() {
        const size_t count = FBitmapChangeEvents.size();
        for (size_t i = 0; i < count && i < FBitmapChangeEvents.size(); ++i) {
            const TIEBitmapChangeEvent event = FBitmapChangeEvents[i].second;
            if (event) event(this, false);
        }
    }
    int32_t GetBitmapChangeEventCount() const { return int32_t(FBitmapChangeEvents.size()); }

    // The window frame: bsSingle draws a sunken edge with the 3D look and a plain line without it,
    // bsNone nothing. A change makes the window anew, since the frame is fixed when it is made.
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value) {
        if (Value == FBorderStyle) return;
        FBorderStyle = Value;
        RecreateWnd();
    }
    void SetCtl3D(bool Value) override {
        if (Value == GetCtl3D()) return;
        TCustomControl::SetCtl3D(Value);
        RecreateWnd();
    }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    // The frame of the border style; the view paints what a resize changes itself, so its class does
    // not ask to be painted whole.
    void CreateParams(TCreateParams& Params) const override {
        TCustomControl::CreateParams(Params);
        if (FBorderStyle == bsSingle) {
            if (GetCtl3D())
                Params.ExStyle |= WS_EX_CLIENTEDGE;
            else
                Params.Style |= WS_BORDER;
        }
        Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
    }
    void CMMouseEnter(TMessage& Message) override {
        TCustomControl::CMMouseEnter(Message);
        if (OnMouseEnter) OnMouseEnter(this);
    }
    void CMMouseLeave(TMessage& Message) override {
        TCustomControl::CMMouseLeave(Message);
        if (OnMouseLeave) OnMouseLeave(this);
    }

    TBorderStyle FBorderStyle = bsSingle;
    TColor FBackground = clBtnFace;
    int32_t FDpiX = 0;
    int32_t FDpiY = 0;

  private:
    std::vector<std::pair<int32_t, TIEBitmapChangeEvent>> FBitmapChangeEvents;
    int32_t FLastHandle = 0;
};
