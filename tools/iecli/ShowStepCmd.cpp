// iecli show-step: the slide show's step for one picture with Reduce on, on a stage of the given size
// (load through the hidden view, fit, hand the picture to the stage, which runs in manual mode so that no
// transition frame is drawn), writing the stage's picture when asked. bench/showstep_vs_djpeg.sh times it
// as a whole process against djpeg.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Unit1.h"
#include "imagecore/iebitmap.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "transition/SlideStage.h"

namespace iecli {
namespace {

int RunShowStep(const Args& args);

const Command kShowStep{"show-step", "FILE WIDTHxHEIGHT [OUT.ppm]",
                        "runs the slide show's step for FILE with Reduce on, on a stage of that size (no "
                        "transition frames); writes the picture the stage received",
                        RunShowStep};
const Register reg{kShowStep};

int RunShowStep(const Args& args) {
    int32_t width = 0, height = 0;
    if ((args.size() != 2 && args.size() != 3) ||
        std::sscanf(args[1].c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return Usage(kShowStep);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    auto* form = new TFormMain(nullptr);
    Settings = TShowSettings{};
    Settings.Reduce = true;
    form->PanelDescription->SetVisible(false);
    form->SetWindowState(wsNormal);
    form->SetClientSize(width, height + form->ToolBar1->GetHeight());
    form->SlideStage1->SetManual(true);
    form->ShowList->Add(args[0]);
    form->CurrentIndex = 0;
    form->ShowCurrentImage();
    const bool shown = form->SlideStage1->GetPicture()->GetWidth() > 0;
    if (shown && args.size() == 3) {
        TIEBitmap picture;
        picture.EncapsulateTBitmap(form->SlideStage1->GetPicture()->GetBitmap());
        SavePnmBitmap(args[2], picture);
    }
    form->Free();
    if (!shown) std::fprintf(stderr, "iecli show-step: %s was not shown\n", args[0].c_str());
    return shown ? 0 : 1;
}

} // namespace
} // namespace iecli
