// iecli clip-copy and clip-paste: the processing component's clipboard between programs. clip-copy puts a
// picture on the system clipboard and serves it to other programs for a while; clip-paste takes what the
// clipboard holds.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "imagecore/iebitmap.h"
#include "imageview/DarurId.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace iecli {
namespace {

using ViewPtr = std::unique_ptr<TDarurId, void (*)(TDarurId*)>;

// The view is freed through its own Free when the pointer goes out of scope, including when
// RunClipCopy throws.
ViewPtr NewView() {
    return ViewPtr(new TDarurId(nullptr), [](TDarurId* v) { v->Free(); });
}

int RunClipCopy(const Args& args);
const Command kClipCopy{
    "clip-copy", "IN [--hold SECONDS]",
    "puts IN on the clipboard (CopyToClipboard of a combined view) and serves it to other "
    "programs for SECONDS (default 3)",
    RunClipCopy};
const Register regClipCopy{kClipCopy};

int RunClipCopy(const Args& args) {
    int seconds = 3;
    std::string in;
    for (size_t i = 0; i < args.size(); ++i) {
        // --hold takes the next argument through std::stoi, which throws on text that isn't a
        // number. A negative count is refused below.
        if (args[i] == "--hold" && i + 1 < args.size())
            seconds = std::stoi(args[++i]);
        else if (in.empty())
            in = args[i];
        else
            return Usage(kClipCopy);
    }
    if (in.empty() || seconds < 0) return Usage(kClipCopy);
    ViewPtr view = NewView();
    view->LoadFromFile(in);
    // A load failure is thrown as an exception rather than returned as an exit code.
    if (view->GetAborting()) throw std::runtime_error("cannot read " + in);
    view->CopyToClipboard();
    // The event loop keeps running for the hold time so that other programs asking for the
    // clipboard's data are answered while the picture is held.
    RunEventLoopFor(seconds * 1000);
    return 0;
}

int RunClipPaste(const Args& args);
const Command kClipPaste{"clip-paste", "OUT",
                         "pastes the clipboard's picture (PasteFromClipboard into a combined view holding a "
                         "1 x 1 picture) and writes it to OUT as PPM, or PGM for a 1-bit picture; exit 1 "
                         "when nothing was pasted",
                         RunClipPaste};
const Register regClipPaste{kClipPaste};

int RunClipPaste(const Args& args) {
    if (args.size() != 1) return Usage(kClipPaste);
    ViewPtr view = NewView();
    // The view is given a 1 x 1 picture so that it holds a bitmap before the paste.
    view->GetFBitmap()->SetSize(1, 1);
    view->PasteFromClipboard();
    // Whether anything was pasted is judged by the undo count: if no undo step was recorded, no
    // picture came from the clipboard.
    if (view->GetUndoCount() == 0) {
        std::fprintf(stderr, "iecli clip-paste: the clipboard holds no picture\n");
        return 1;
    }
    TIEBitmap picture;
    // The view's bitmap is wrapped as a TIEBitmap for the PNM writer, which writes grey formats
    // with one channel and all others with three.
    picture.EncapsulateTBitmap(view->GetFBitmap());
    SavePnmBitmap(args[0], picture);
    return 0;
}

} // namespace
} // namespace iecli
