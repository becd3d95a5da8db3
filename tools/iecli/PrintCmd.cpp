// iecli print and print-preview: the input/output component's printing onto the PDF printer's page, and
// its preview of that page, with margins, placement, size and gamma from the command line.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/ParamsFields.h"

namespace iecli {
namespace {

// The defaults are 300 dpi, A4, zero margins, top left, the picture's normal size and gamma 1.
struct PrintOptions {
    int32_t dpi = 300;
    bool letter = false;
    // Left, top, right, bottom, in inches as the usage text says.
    double margins[4] = {0, 0, 0, 0};
    TIEHorizontalPos horizontal = iehpLEFT;
    TIEVerticalPos vertical = ievpTOP;
    TIESize size = iesNORMAL;
    // Used only with iesSPECIFIEDSIZE, set from --size WxH.
    double specWidth = 0, specHeight = 0;
    double gamma = 1;
    std::string title;
    std::vector<std::string> sets;
};

// "A,B" (or more parts) split at the commas.
std::vector<std::string> Split(const std::string& text) {
    // Empty text gives one empty part, and "a,,b" gives three parts with an empty middle.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(text.substr(from, comma - from));
    parts.push_back(text.substr(from));
    return parts;
}

void ReadPosition(const std::string& text, PrintOptions& o) {
    const std::vector<std::string> p = Split(text);
    const std::string h[] = {"left", "center", "right"}, v[] = {"top", "center", "bottom"};
    bool hOk = false, vOk = false;
    // The loop runs only when there are exactly two parts. A word's index in h or v is cast
    // directly to the enumerator, so "center,bottom" gives 1 and 2.
    for (int32_t i = 0; i < 3 && p.size() == 2; ++i) {
        if (p[0] == h[i]) o.horizontal = TIEHorizontalPos(i), hOk = true;
        if (p[1] == v[i]) o.vertical = TIEVerticalPos(i), vOk = true;
    }
    if (!hOk || !vOk) throw std::runtime_error("--pos wants left|center|right,top|center|bottom");
}

void ReadSize(const std::string& text, PrintOptions& o) {
    if (text == "normal") {
        o.size = iesNORMAL;
    } else if (text == "fit") {
        o.size = iesFITTOPAGE;
    } else if (text == "stretch") {
        o.size = iesFITTOPAGESTRETCH;
    } else {
        // The text is split at the first 'x': "2.5x3" gives 2.5 by 3. std::stod throws when either
        // side is not a number.
        const size_t x = text.find('x');
        if (x == std::string::npos) throw std::runtime_error("--size wants normal, fit, stretch or WxH");
        o.size = iesSPECIFIEDSIZE;
        o.specWidth = std::stod(text.substr(0, x));
        o.specHeight = std::stod(text.substr(x + 1));
    }
}

// Takes the options out of Args, leaving the other arguments in order.
PrintOptions TakePrintOptions(Args& args) {
    PrintOptions o;
    // --set pairs are removed first, so every remaining "--" argument here is a print option.
    o.sets = TakeSetOptions(args);
    Args rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            rest.push_back(a);
            continue;
        }
        // Every print option takes the next argument as its value.
        if (i + 1 >= args.size()) throw std::runtime_error(a + " wants a value");
        const std::string& value = args[++i];
        if (a == "--dpi") {
            o.dpi = std::stoi(value);
        } else if (a == "--page") {
            if (value != "A4" && value != "Letter") throw std::runtime_error("--page wants A4 or Letter");
            o.letter = value == "Letter";
        } else if (a == "--margins") {
            const std::vector<std::string> m = Split(value);
            if (m.size() != 4) throw std::runtime_error("--margins wants L,T,R,B");
            for (size_t k = 0; k < 4; ++k)
                o.margins[k] = std::stod(m[k]);
        } else if (a == "--pos") {
            ReadPosition(value, o);
        } else if (a == "--size") {
            ReadSize(value, o);
        } else if (a == "--gamma") {
            o.gamma = std::stod(value);
        } else if (a == "--title") {
            o.title = value;
        } else {
            throw std::runtime_error("unknown option " + a);
        }
    }
    // Only the positional arguments are left, in their original order.
    args = rest;
    return o;
}

// The process's printer as the PDF printer writing File.
TPrinter* PdfPrinter(const std::string& File, const PrintOptions& o) {
    TPrinter* p = Printer();
    // The last printer in the list is selected.
    p->SetPrinterIndex(p->GetPrinters()->GetCount() - 1);
    p->SetFileName(File);
    p->SetPaperSize(o.letter ? DMPAPER_LETTER : DMPAPER_A4);
    p->SetResolution(o.dpi);
    p->SetTitle(o.title);
    return p;
}

// Loads the picture and applies the --set options to its parameters; false (with a message) when the
// picture can't be read.
bool LoadPicture(TDarurIdIO& io, const std::string& File, const PrintOptions& o, const char* Command) {
    // Failure is read from GetAborting, not from the load call.
    io.LoadFromFile(File);
    if (io.GetAborting()) {
        std::fprintf(stderr, "iecli %s: cannot load %s\n", Command, File.c_str());
        return false;
    }
    // The assignments are applied after loading, so they override the values read from the file.
    for (const std::string& set : o.sets)
        SetParamsField(io.GetIOParams(), set);
    return true;
}

int RunPrint(const Args& given);
int RunPrintPreview(const Args& given);

const char* const kOptions = "[--dpi N] [--page A4|Letter] [--margins L,T,R,B] "
                             "[--pos left|center|right,top|center|bottom] [--size normal|fit|stretch|WxH] "
                             "[--gamma G] [--title TEXT] [--set Field=value ...]";
// Command keeps only the c_str() pointer. These strings are defined earlier in the same
// translation unit, so they are built before kPrint and kPrintPreview and outlive them.
const std::string kPrintUsage = std::string("IN OUT.pdf ") + kOptions;
const std::string kPreviewUsage = std::string("IN MAXW MAXH OUT.ppm ") + kOptions;
const Command kPrint{
    "print", kPrintUsage.c_str(),
    "prints IN on one page of the PDF printer into OUT.pdf (lengths in inches; --set applies "
    "to IN's parameters after loading)",
    RunPrint};
const Command kPrintPreview{"print-preview", kPreviewUsage.c_str(),
                            "the preview of printing IN on the PDF printer's page, within MAXW x MAXH",
                            RunPrintPreview};
const Register regs[] = {Register{kPrint}, Register{kPrintPreview}};

int RunPrint(const Args& given) {
    Args args = given;
    const PrintOptions o = TakePrintOptions(args);
    // After the options, exactly IN and OUT must remain.
    if (args.size() != 2) return Usage(kPrint);
    TDarurIdIO io(nullptr);
    if (!LoadPicture(io, args[0], o, "print")) return 1;
    TPrinter* p = PdfPrinter(args[1], o);
    // PrintImage draws on the printer's canvas between BeginDoc and EndDoc.
    p->BeginDoc();
    // The margins go in order left, top, right, bottom, and the vertical position comes before the
    // horizontal.
    io.PrintImage(p->GetCanvas(), o.margins[0], o.margins[1], o.margins[2], o.margins[3], o.vertical,
                  o.horizontal, o.size, o.specWidth, o.specHeight, o.gamma);
    p->EndDoc();
    return 0;
}

int RunPrintPreview(const Args& given) {
    Args args = given;
    const PrintOptions o = TakePrintOptions(args);
    if (args.size() != 4) return Usage(kPrintPreview);
    TDarurIdIO io(nullptr);
    if (!LoadPicture(io, args[0], o, "print-preview")) return 1;
    TBitmap preview;
    // MAXW and MAXH are parsed with std::stoi, which throws on non-numbers. The printer has the
    // same paper, dpi and title but an empty file name.
    io.PreviewPrintImage(&preview, std::stoi(args[1]), std::stoi(args[2]), PdfPrinter("", o), o.margins[0],
                         o.margins[1], o.margins[2], o.margins[3], o.vertical, o.horizontal, o.size,
                         o.specWidth, o.specHeight, o.gamma);
    TIEBitmap out;
    // The preview is copied into a TIEBitmap, the type SavePnmBitmap takes.
    out.Assign(&preview);
    SavePnmBitmap(args[3], out);
    return 0;
}

} // namespace
} // namespace iecli
