// iecli stage-run: runs a real transition control on the offscreen platform from one picture to
// another and writes every frame it paints, so that a person can look at a run frame by frame.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "imagecore/iebitmap.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"
#include "transition/SlideStage.h"

namespace iecli {
namespace {

const Command kUsage{"stage-run", "--style N --step S --threaded 0|1 OLD NEW --frames DIR", "", nullptr};

// A stage that saves what it has just painted (its surface, client-sized) while recording is on.
// Nothing is thrown from inside a paint: the first write error is kept for the end of the run.
class TRecordingStage : public TSlideStage {
  public:
    using TSlideStage::TSlideStage;
    std::string Folder;
    bool Recording = false;
    int Written = 0;
    std::string Error;

  protected:
    void Paint() override {
        TSlideStage::Paint();
        if (!Recording || !Error.empty()) return;
        try {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%03d.ppm", ++Written);
            WritePnm(Folder + name, SurfaceImage());
        } catch (const std::exception& e) {
            Error = e.what();
        }
    }

  private:
    RawImage SurfaceImage() {
        TBitmap* surface = GetSurface();
        RawImage img;
        img.width = surface->GetWidth();
        img.height = surface->GetHeight();
        img.pixels.resize(size_t(img.width) * size_t(img.height) * 3);
        for (int32_t y = 0; y < img.height; ++y) {
            const auto* src = static_cast<const uint8_t*>(surface->GetScanLine(y));
            uint8_t* dst = img.Row(y);
            for (int32_t x = 0; x < img.width; ++x, src += 4, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        return img;
    }
};

void LoadPicture(const std::string& path, TPicture* picture) {
    TIEBitmap ie;
    LoadPnmBitmap(path, ie);
    if (ie.GetWidth() <= 0 || ie.GetHeight() <= 0) throw std::runtime_error(path + ": the picture is empty");
    TBitmap bitmap;
    ie.CopyToTBitmap(&bitmap);
    picture->SetBitmap(&bitmap);
}

struct Options {
    int32_t style = -1, step = -1, threaded = -1;
    std::string oldPath, newPath, folder;
};

bool Parse(const Args& args, Options& o) {
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--style" && hasValue) {
            if (!ParseInt(args[++i], 0, 150, o.style)) return false;
        } else if (a == "--step" && hasValue) {
            if (!ParseInt(args[++i], 0, 100, o.step)) return false;
        } else if (a == "--threaded" && hasValue) {
            if (!ParseInt(args[++i], 0, 1, o.threaded)) return false;
        } else if (a == "--frames" && hasValue) {
            o.folder = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2 || o.style < 0 || o.step < 0 || o.threaded < 0 || o.folder.empty()) return false;
    o.oldPath = files[0];
    o.newPath = files[1];
    return true;
}

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return Usage(kUsage);
    if (!DirectoryExists(o.folder)) throw std::runtime_error(o.folder + ": no such folder");
    // The run is looked at through its files, never on a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    std::unique_ptr<TForm, void (*)(TForm*)> form(new TForm(Application), [](TForm* f) { f->Free(); });
    auto* stage = new TRecordingStage(form.get());
    stage->SetParent(form.get());
    stage->Folder = o.folder;
    // The old picture is shown first, at once, as the screen the run starts from.
    stage->SetThreaded(false);
    stage->SetStep(100);
    LoadPicture(o.oldPath, stage->GetPicture());
    stage->Execute();
    LoadPicture(o.newPath, stage->GetPicture());
    stage->SetStyle(o.style);
    stage->SetStep(o.step);
    stage->SetThreaded(o.threaded != 0);
    stage->SetDelay(0);
    bool stopped = false;
    stage->OnStop = [&](TObject*) { stopped = true; };
    stage->Recording = true;
    stage->Execute();
    while (!stopped)
        Application->HandleMessage();
    stage->Recording = false;
    if (!stage->Error.empty()) throw std::runtime_error(stage->Error);
    std::printf("%d frames written to %s\n", stage->Written, o.folder.c_str());
    return 0;
}

const Register reg{{"stage-run", kUsage.usage,
                    "run the transition control from OLD to NEW (netpbm files) on the offscreen platform and "
                    "write every painted frame to DIR as frame_NNN.ppm",
                    Run}};

} // namespace
} // namespace iecli
