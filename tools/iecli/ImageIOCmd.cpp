// iecli detect, info, load, save, get-description and set-description: the input/output component
// from the command line. Every subcommand that reads or writes a picture takes --set Field=value for any
// parameter, applied before the load or save.
#include <cstdio>
#include <stdexcept>

#include "app/UnitDescription.h"
#include "imagecore/iebitmap.h"
#include "imagecore/ieiptc.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurId.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/ParamsFields.h"

namespace iecli {
namespace {

// Drives the input/output component from the command line in six subcommands: detect, info, load,
// save, get-description and set-description. Session gives a TDarurIdIO a TIEBitmap of its own to
// load into and save from. info, load and set-description pass a copy of their arguments to
// ApplySetOptions before counting the positional ones. save takes its --set words first with
// TakeSetOptions and applies them only after the picture is loaded. The description subcommands go
// through a TDarurId view and the description helpers instead of the component.
bool IsNetpbm(const std::string& path) {
    const std::string ext = LowerCase(ExtractFileExt(path));
    return ext == ".ppm" || ext == ".pgm" || ext == ".pbm" || ext == ".pam" || ext == ".pnm";
}

// The component over a bitmap of our own, so that a loaded alpha channel stays with the picture.
struct Session {
    // Declared before io, so the bitmap exists when the constructor attaches it and is destroyed
    // after io.
    TIEBitmap bitmap;
    TDarurIdIO io{nullptr};
    // Attached at construction, so each load and save through a Session uses this bitmap.
    Session() { io.SetAttachedIEBitmap(&bitmap); }
};

int RunDetect(const Args& args);
int RunInfo(const Args& args);
int RunLoad(const Args& args);
int RunSave(const Args& args);
int RunGetDescription(const Args& args);
int RunSetDescription(const Args& args);

const Command kDetect{"detect", "FILE", "prints the file type code found by the file's content (0: none)",
                      RunDetect};
const Command kInfo{
    "info", "FILE [--set Field=value ...]",
    "reads the file's parameters without the picture and prints them, one Name=value per line", RunInfo};
const Command kLoad{
    "load", "FILE OUT.ppm|OUT.pam [--set Field=value ...]",
    "loads FILE by its extension; writes the picture (PAM: with alpha); exit 1 when the load fails", RunLoad};
const Command kSave{"save", "IN OUT [--set Field=value ...]",
                    "loads IN (netpbm files directly) and saves it in the format of OUT's extension",
                    RunSave};
const Command kGetDescription{"get-description", "FILE", "prints the picture description kept in the file",
                              RunGetDescription};
const Command kSetDescription{
    "set-description", "FILE TEXT [--set Field=value ...]",
    "writes TEXT as the file's picture description, chosen by the extension, into the file's own bytes "
    "without encoding the picture again (JPEG: IPTC caption; TIFF: ImageDescription of page TIFF_ImageIndex; "
    "GIF: first comment line; Targa: image identification; PNM: first comment line); exit 1, the file "
    "unchanged, when its structure can't be followed to that field",
    RunSetDescription};
const Register regs[] = {Register{kDetect}, Register{kInfo},           Register{kLoad},
                         Register{kSave},   Register{kGetDescription}, Register{kSetDescription}};

int RunDetect(const Args& args) {
    if (args.size() != 1) return Usage(kDetect);
    // Prints the code as a number, 0 when no type is found.
    std::printf("%d\n", FindFileFormat(args[0], false));
    return 0;
}

int RunInfo(const Args& given) {
    Args args = given;
    Session s;
    ApplySetOptions(args, s.io.GetIOParams());
    if (args.size() != 1) return Usage(kInfo);
    // Reading the parameters swallows every error: a file that can't be opened says why here, as load does.
    { TFileStream probe(args[0], fmOpenRead | fmShareDenyWrite); }
    // The file type is found from the content first, then that type's parameters are read.
    s.io.ParamsFromFileFormat(args[0], FindFileFormat(args[0], false));
    TIOParamsVals& p = s.io.GetIOParams();
    std::printf("FileTypeStr=%s\n", p.GetFileTypeStr().c_str());
    PrintParamsOfType(p, p.FileType);
    for (int32_t i = 0; i < p.IPTC_Info->GetCount(); ++i)
        std::printf("IPTC_%d_%d=%s\n", p.IPTC_Info->GetRecordNumber(i), p.IPTC_Info->GetDataSet(i),
                    p.IPTC_Info->GetStrings(i).c_str());
    // The exit status is 1 when no file type was found, even though the parameters were printed.
    return p.FileType == 0 ? 1 : 0;
}

int RunLoad(const Args& given) {
    Args args = given;
    Session s;
    ApplySetOptions(args, s.io.GetIOParams());
    if (args.size() != 2) return Usage(kLoad);
    // The format is chosen by the extension of args[0].
    s.io.LoadFromFile(args[0]);
    if (s.io.GetAborting()) {
        std::fprintf(stderr, "iecli load: cannot load %s\n", args[0].c_str());
        return 1;
    }
    // Only a .pam output, compared in lower case, keeps the alpha channel.
    SavePnmBitmap(args[1], s.bitmap, LowerCase(ExtractFileExt(args[1])) == ".pam");
    return 0;
}

int RunSave(const Args& given) {
    Args args = given;
    Session s;
    const std::vector<std::string> sets = TakeSetOptions(args); // checked before anything is read
    if (args.size() != 2) return Usage(kSave);
    // Netpbm input bypasses the component and is read straight into the session's bitmap.
    if (IsNetpbm(args[0])) {
        LoadPnmBitmap(args[0], s.bitmap, true);
    } else {
        s.io.LoadFromFile(args[0]);
        if (s.io.GetAborting()) {
            std::fprintf(stderr, "iecli save: cannot load %s\n", args[0].c_str());
            return 1;
        }
    }
    // Applied after the load, so these are the last values written to the parameters before the
    // save.
    for (const std::string& set : sets)
        SetParamsField(s.io.GetIOParams(), set);
    // The output format follows the extension of args[1]; GetAborting below reports a failed save.
    s.io.SaveToFile(args[1]);
    if (s.io.GetAborting()) {
        std::fprintf(stderr, "iecli save: cannot save %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

// Descriptions go the application's own way: by the file's extension, through its read and write.
int RunGetDescription(const Args& args) {
    if (args.size() != 1) return Usage(kGetDescription);
    TDarurId view(nullptr);
    view.ParamsFromFile(args[0]);
    // FileType 0 after ParamsFromFile means the file could not be read.
    if (view.GetIOParams().FileType == 0) {
        std::fprintf(stderr, "iecli get-description: cannot read %s\n", args[0].c_str());
        return 1;
    }
    int32_t index = 0;
    std::printf("%s\n", ReadDescription(&view, args[0], index).c_str());
    return 0;
}

int RunSetDescription(const Args& given) {
    Args args = given;
    TDarurId view(nullptr);
    ApplySetOptions(args, view.GetIOParams());
    if (args.size() != 2) return Usage(kSetDescription);
    const std::string& file = args[0];
    // Checked before loading, so a format that keeps no description is refused without reading the
    // picture.
    if (!HoldsDescription(file)) {
        std::fprintf(stderr, "iecli set-description: the format of %s keeps no description\n", file.c_str());
        return 1;
    }
    if (!LoadDescribedPicture(&view, file)) {
        std::fprintf(stderr, "iecli set-description: cannot load %s\n", file.c_str());
        return 1;
    }
    int32_t index = 0;
    // Read first with the same index variable that WriteDescription receives; the returned text is
    // discarded.
    ReadDescription(&view, file, index);
    WriteDescription(&view, file, args[1], index);
    return 0;
}

} // namespace
} // namespace iecli
