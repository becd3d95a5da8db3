// Helpers of the input/output component's tests: a small format of our own registered for a test (so
// that the registry paths and the save pattern run without a real codec), a stream that fails after
// some bytes, and a view double.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imagecore/ieutils.h"
#include "imageio/DarurIdIO.h"
#include "imageio/ieformats.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Component.h"

namespace iotest {

constexpr int32_t TestFormat = 100;

// "TST1", int32 width and height, then the 24-bit rows top-down. Height -1 makes the reader raise.
inline void ReadTst(TStream* s, TIEBitmap* b, TIOParamsVals& p, TProgressRec& progress, bool preview) {
    char magic[4];
    int32_t size[2];
    if (s->Read(magic, 4) != 4 || std::memcmp(magic, "TST1", 4) != 0 || s->Read(size, 8) != 8 ||
        size[0] < 0 || size[0] > 4096 || size[1] > 4096)
        return IESetAborting(progress);
    if (size[1] < 0) throw EReadError("test reader raised");
    p.Width = size[0];
    p.Height = size[1];
    if (preview) return;
    b->Allocate(size[0], size[1], ie24RGB);
    progress.PercentPerUnit = size[1] ? 100.0 / size[1] : 0;
    for (int32_t y = 0; y < size[1]; ++y) {
        if (s->Read(b->GetScanLine(y), size[0] * 3) != size[0] * 3) return IESetAborting(progress);
        IEProgressStep(progress);
    }
}

inline void WriteTst(TStream* s, TIEBitmap* b, TIOParamsVals&, TProgressRec& progress) {
    bool& aborting = *progress.Aborting;
    const int32_t size[2] = {b->GetWidth(), b->GetHeight()};
    SafeStreamWrite(s, aborting, "TST1", 4);
    SafeStreamWrite(s, aborting, size, 8);
    const int32_t row = std::min(b->GetRowLen(), size[0] * 3);  // a 1-bit picture writes its packed rows
    for (int32_t y = 0; y < size[1] && !aborting; ++y) SafeStreamWrite(s, aborting, b->GetScanLine(y), row);
}

inline bool TryTst(TStream* s) {
    char magic[4] = {};
    const int64_t at = s->GetPosition();
    const bool yes = s->Read(magic, 4) == 4 && std::memcmp(magic, "TST1", 4) == 0;
    s->SetPosition(at);
    return yes;
}

// Registers the test format (extension "tst") for the lifetime of the object.
class TestFormatRegistration {
  public:
    TestFormatRegistration() {
        IEFileFormatAdd({TestFormat, "Test picture", "TST", ReadTst, WriteTst, TryTst});
    }
    ~TestFormatRegistration() { IEFileFormatRemove(TestFormat); }
};

inline std::string TstBytes(int32_t w, int32_t h, uint8_t value) {
    std::string s = "TST1";
    s.append(reinterpret_cast<const char*>(&w), 4);
    s.append(reinterpret_cast<const char*>(&h), 4);
    s.append(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 3, char(value));
    return s;
}

// Accepts Limit bytes, then writes short (or raises, with Raise).
class FailingStream : public TStream {
  public:
    FailingStream(TStream* target, int64_t limit, bool raise = false)
        : target(target), limit(limit), raise(raise) {}
    int32_t Read(void* b, int32_t n) override { return target->Read(b, n); }
    int32_t Write(const void* b, int32_t n) override {
        const int64_t room = std::max<int64_t>(limit - written, 0);
        if (n > room && raise) throw EWriteError("Stream write error");
        const int32_t k = int32_t(std::min<int64_t>(n, room));
        written += k;
        return target->Write(b, k);
    }
    int64_t Seek(int64_t o, TSeekOrigin origin) override { return target->Seek(o, origin); }

  private:
    TStream* target;
    int64_t limit, written = 0;
    bool raise;
};

// Makes every file save of the component go through a FailingStream for the lifetime of the object.
class FailingSaves {
  public:
    explicit FailingSaves(int64_t limit, bool raise = false) {
        imageio::detail::SaveStreamWrapper = [=](TStream* file) -> std::unique_ptr<TStream> {
            return std::make_unique<FailingStream>(file, limit, raise);
        };
    }
    ~FailingSaves() { imageio::detail::SaveStreamWrapper = nullptr; }
};

// A view double that records what the component asks of it.
class FakeView : public TIEView {
  public:
    explicit FakeView(TComponent* owner = nullptr) : TIEView(owner) {
        bitmap.SetSize(4, 3);
        FBackground = 0x123456;
        FDpiX = FDpiY = 72;
    }
    void Update() override { log += "Update;"; }
    void ImageChange() override { log += "ImageChange;"; }
    void SetDPI(int32_t x, int32_t y) override {
        TIEView::SetDPI(x, y);
        log += "SetDPI;";
    }
    TBitmap* GetFBitmap() override { return &bitmap; }
    bool GetHasAlphaChannel() override { return alpha != nullptr; }
    TIEMask* GetAlphaChannel() override { return alpha.get(); }
    void SetAlphaChannel(TIEMask* m) override { alpha.reset(m); }  // the view takes the mask
    void RemoveAlphaChannel() override { alpha.reset(); }

    TBitmap bitmap;
    std::unique_ptr<TIEMask> alpha;
    std::string log;
};

} // namespace iotest
