// iecli ani-info, ani-gif, ani-strip, iconlist-store and iconlist-load: the animated cursor image read and
// handed on to a GIF image or a bitmap strip, and the icon list's stored form.
#include <cstdio>
#include <memory>
#include <string>

#include "controls/AniFile.h"
#include "controls/FcGIF.h"
#include "controls/IcoList.h"
#include "platform/rtl/Classes.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// These are declared ahead so that the Command records below can name them; each Register object
// then makes its command reachable by name.
int RunInfo(const Args& args);
int RunGif(const Args& args);
int RunStrip(const Args& args);
int RunStore(const Args& args);
int RunLoad(const Args& args);
const Command kInfo{"ani-info", "FILE", "reads an animated cursor file and prints its frames", RunInfo};
const Command kGif{"ani-gif", "IN.ani OUT.gif", "builds a GIF image from an animated cursor and writes it",
                   RunGif};
const Command kStrip{"ani-strip", "IN.ani OUT.bmp",
                     "writes the cursor's frames side by side as a bitmap reduced to the icons' colours",
                     RunStrip};
const Command kStore{"iconlist-store", "OUT FILE|-...",
                     "writes the stored form of an icon list holding one icon per file (\"-\": an empty entry)",
                     RunStore};
const Command kLoad{"iconlist-load", "IN PREFIX",
                    "reads an icon list's stored form, prints its count and writes each icon as PREFIXK.ico",
                    RunLoad};
const Register reg1{kInfo}, reg2{kGif}, reg3{kStrip}, reg4{kStore}, reg5{kLoad};

int RunInfo(const Args& args) {
    if (args.size() != 1) return Usage(kInfo);
    TAnimatedCursorImage cursor;
    cursor.LoadCursorFile(args[0]); // a failure leaves with its message and exit code 1
    std::printf("Frames=%d\nTitle=%s\nAuthor=%s\nSourceColors=%d\n", cursor.GetFrameCount(),
                cursor.GetTitle().c_str(), cursor.GetAuthor().c_str(), cursor.GetSourceColors());
    // Frames are read by index from 0 up to GetFrameCount() - 1, one line each, with the loop
    // index printed beside the number the frame itself carries.
    for (int32_t k = 0; k < cursor.GetFrameCount(); ++k) {
        const TIconFrame* f = cursor.GetFrame(k);
        std::printf("Frame=%d Number=%d Rate=%u Icon=%dx%d IsIcon=%d HotSpot=%d,%d\n", k, f->GetFrameNumber(),
                    f->GetJiffRate(), f->GetIcon()->GetWidth(), f->GetIcon()->GetHeight(), f->GetIsIcon() ? 1 : 0,
                    f->GetHotSpot().X, f->GetHotSpot().Y);
    }
    return 0;
}

int RunGif(const Args& args) {
    if (args.size() != 2) return Usage(kGif);
    TAnimatedCursorImage cursor;
    cursor.LoadCursorFile(args[0]);
    TGIFImage gif;
    // Assign builds the GIF from the cursor's frames. Its stored form goes into a memory stream,
    // which SaveToFile then writes as OUT.gif.
    gif.Assign(&cursor);
    TMemoryStream m;
    gif.SaveToStream(&m);
    m.SaveToFile(args[1]);
    return 0;
}

int RunStrip(const Args& args) {
    if (args.size() != 2) return Usage(kStrip);
    TAnimatedCursorImage cursor;
    cursor.LoadCursorFile(args[0]);
    TBitmap strip;
    // Assign turns the cursor's frames into one bitmap, and its saved form reaches OUT.bmp through
    // the memory stream.
    strip.Assign(&cursor);
    TMemoryStream m;
    strip.SaveToStream(&m);
    m.SaveToFile(args[1]);
    return 0;
}

int RunStore(const Args& args) {
    // args[0] is the output file and the icon files start at index 1, so giving OUT alone stores
    // an empty list.
    if (args.empty()) return Usage(kStore);
    TIconList list;
    for (size_t i = 1; i < args.size(); ++i) {
        // "-" adds a null entry, which keeps each later icon at the position of its argument: "OUT
        // a.ico - b.ico" puts b at index 2.
        if (args[i] == "-") {
            list.Add(nullptr);
            continue;
        }
        TIcon icon;
        icon.LoadFromFile(args[i]);
        list.Add(&icon);
    }
    TMemoryStream m;
    // The list's stored form is built in memory first and written to OUT only after every icon
    // file has loaded.
    list.SaveIconsStream(&m);
    m.SaveToFile(args[0]);
    return 0;
}

int RunLoad(const Args& args) {
    if (args.size() != 2) return Usage(kLoad);
    TMemoryStream m;
    m.LoadFromFile(args[0]);
    TIconList list;
    list.LoadIconsStream(&m);
    std::printf("Count=%d\n", list.GetCount());
    // Null entries are skipped but still counted, so file names keep the list positions: PREFIX
    // "ic" with the entries icon, empty, icon writes ic0.ico and ic2.ico.
    for (int32_t k = 0; k < list.GetCount(); ++k) {
        if (TIcon* icon = list.Get(k)) icon->SaveToFile(args[1] + std::to_string(k) + ".ico");
    }
    return 0;
}

} // namespace
} // namespace iecli
