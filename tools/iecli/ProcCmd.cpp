// iecli proc and flt: the processing component's operations run on a real combined view (with its
// selection and undo), and the user filter file. Operations live in one table: a new one is a new row.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imageio/DarurIdIO.h"
#include "imageview/DarurId.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/Iecli.h"

namespace iecli {

// Reads the picture through a TDarurIdIO attached to a new bitmap, with no owner. A failed read is
// detected by GetAborting after LoadFromFile and turned into a runtime_error naming the path. It
// is used for the OTHER picture of Merge and ComputeImageEquality, so its errors are not
// BadArgument and are not reported with the usage.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& Path) {
    auto picture = std::make_unique<TBitmap>();
    TDarurIdIO io(nullptr);
    io.SetAttachedBitmap(picture.get());
    io.LoadFromFile(Path);
    if (io.GetAborting()) throw std::runtime_error("cannot read " + Path);
    return picture;
}

namespace {

// A bad argument of an operation: the message is shown with the usage.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file's format is chosen by its extension; the parameters are made to describe the picture as it
// now is, so that a 1-bit result is written as 1-bit and a 24-bit one (made from a 1-bit file) in colour.
void SavePicture(TDarurIdIO* IO, TBitmap* Picture, const std::string& Path) {
    // Only a 1-bit picture is written as one sample of one bit. Every other pixel format is
    // described as three 8-bit samples.
    const bool oneBit = Picture->GetPixelFormat() == pf1bit;
    IO->GetIOParams().BitsPerSample = oneBit ? 1 : 8;
    IO->GetIOParams().SamplesPerPixel = oneBit ? 1 : 3;
    IO->SaveToFile(Path);
    // Aborting is checked after the save, so a failed write throws after the file may already have
    // been opened.
    if (IO->GetAborting()) throw std::runtime_error("cannot write " + Path);
}

// Pairs the exact spelling accepted on the command line with its enum value. The tables below are
// searched in order by ArgReader::Lookup.
template <typename E> struct Named {
    const char* name;
    E value;
};

// Names are matched case-sensitively as written here, so the last two are accepted without the fp
// prefix.
const Named<TIEFilterPresets> kPresets[] = {
    {"fpNone", fpNone},           {"fpBlur", fpBlur},           {"fpEdge", fpEdge},
    {"fpEmboss", fpEmboss},       {"fpHighPass1", fpHighPass1}, {"fpHighPass2", fpHighPass2},
    {"fpHighPass3", fpHighPass3}, {"LowPass1", LowPass1},       {"LowPass2", LowPass2}};
const Named<TResampleFilter> kResampleFilters[] = {
    {"rfNone", rfNone},         {"rfTriangle", rfTriangle},
    {"rfHermite", rfHermite},   {"rfBell", rfBell},
    {"rfBSpline", rfBSpline},   {"rfLanczos3", rfLanczos3},
    {"rfMitchell", rfMitchell}, {"rfNearest", rfNearest},
    {"rfLinear", rfLinear},     {"rfFastLinear", rfFastLinear}};
const Named<TFlipDir> kFlipDirs[] = {{"fdHorizontal", fdHorizontal}, {"fdVertical", fdVertical}};
const Named<TIEChannelsItems> kChannels[] = {
    {"iecRed", iecRed}, {"iecGreen", iecGreen}, {"iecBlue", iecBlue}};

// The arguments of an operation, taken one at a time in the operation's order.
class ArgReader {
  public:
    // Keeps a reference to Args, so the argument vector must outlive the reader. First is the
    // index of the operation's first argument: o.first + 3 in RunProc and 2 in RunFlt.
    ArgReader(const Args& A, size_t First) : args(A), next(First) {}

    // Each reader call consumes exactly one argument. Running out throws BadArgument, which
    // RunProc reports together with the operation's argument list.
    std::string Text() {
        if (next >= args.size()) throw BadArgument("too few arguments");
        return args[next++];
    }
    // std::stoi and std::stod read a leading number and ignore what follows, so "12px" gives 12. A
    // non-number throws std::invalid_argument, which is not BadArgument and passes out of RunProc
    // to its caller.
    int32_t Int() { return std::stoi(Text()); }
    double Real() { return std::stod(Text()); }
    bool Bool() {
        const std::string t = Text();
        if (t != "0" && t != "1") throw BadArgument("a boolean is 0 or 1, not " + t);
        return t == "1";
    }
    // #RRGGBB.
    TRGB Colour() {
        // The length and hex-digit checks leave exactly six hex digits, so stoul cannot fail here.
        // For example, "#FF8000" gives v = 0xFF8000, and the shifts truncated to uint8_t give r
        // 0xFF, g 0x80 and b 0x00.
        const std::string t = Text();
        if (t.size() != 7 || t[0] != '#' ||
            t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            throw BadArgument("a colour is #RRGGBB, not " + t);
        const auto v = uint32_t(std::stoul(t.substr(1), nullptr, 16));
        return CreateRGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    }
    // Looks up the next argument in one of the name tables above.
    template <typename E, size_t N> E Enum(const Named<E> (&Names)[N]) { return Lookup(Names, Text()); }
    // Names joined by "+".
    TIEChannels Channels() {
        // The argument is split at each '+'. For "iecRed+iecBlue", the first piece runs from 0 to
        // the '+' at 6 and start becomes 7. The second piece runs to the end and start becomes
        // size + 1, which ends the loop. An empty argument or a trailing '+' yields an empty
        // piece, which is an unknown name.
        TIEChannels set;
        const std::string t = Text();
        for (size_t start = 0; start <= t.size();) {
            const size_t plus = std::min(t.find('+', start), t.size());
            set += Lookup(kChannels, t.substr(start, plus - start));
            start = plus + 1;
        }
        return set;
    }
    // The nine kernel values row by row, then the divisor.
    TGraphFilter Filter() {
        // Fills Values row by row and reads the divisor last. proc ApplyFilter and flt save share
        // this method, so both take the same argument order.
        TGraphFilter f;
        for (auto& row : f.Values)
            for (int32_t& k : row)
                k = Int();
        f.Divisor = Int();
        return f;
    }
    // Loads the next argument as a picture file. Its read errors are runtime_errors, not
    // BadArguments.
    std::unique_ptr<TBitmap> Picture() { return LoadBitmap(Text()); }
    // Called only after the operation has run. Surplus arguments therefore fail after the view has
    // already changed, but RunProc then returns 2 without writing OUT.
    void End() const {
        if (next != args.size()) throw BadArgument("too many arguments");
    }

  private:
    // Exact, case-sensitive linear match. The first table entry with the name wins.
    template <typename E, size_t N> static E Lookup(const Named<E> (&Names)[N], const std::string& Name) {
        for (const auto& n : Names)
            if (Name == n.name) return n.value;
        throw BadArgument("unknown name " + Name);
    }

    const Args& args;
    size_t next;
};

// What an operation works on. When Results holds anything, RunProc writes those pictures instead
// of the view's own picture.
struct Context {
    TDarurId* View;
    TDarurIdProc* Proc;
    // Pictures written instead of the current one (the channel extraction).
    std::vector<std::unique_ptr<TBitmap>> Results;
};

// Prints one upper-case #RRGGBB line per entry, the same form ArgReader::Colour accepts.
void PrintPalette(const std::vector<TRGB>& Palette) {
    for (const TRGB& c : Palette)
        std::printf("#%02X%02X%02X\n", c.r, c.g, c.b);
}

// Creates three empty bitmaps, then calls the given member function to fill them. Because there is
// more than one result, they are written as OUT with .1, .2 and .3 added.
void ExtractAll(Context& c, void (TDarurIdProc::*Extract)(TBitmap*, TBitmap*, TBitmap*)) {
    for (int32_t i = 0; i < 3; ++i)
        c.Results.push_back(std::make_unique<TBitmap>());
    (c.Proc->*Extract)(c.Results[0].get(), c.Results[1].get(), c.Results[2].get());
}

// The unique_ptr built by emplace_back takes ownership of the returned picture. A null result
// throws before anything is stored.
void KeepResult(Context& c, TBitmap* Result) {
    if (!Result) throw std::runtime_error("the operation gave no picture");
    c.Results.emplace_back(Result);
}

// name is matched against the OPERATION argument. args is the argument text printed on an unknown
// operation or a BadArgument. run reads the arguments and calls the processing component.
struct Operation {
    const char* name;
    const char* args;
    void (*run)(Context& c, ArgReader& a);
};

// Where an operation takes several reader values, they are read into locals first. Function
// arguments are evaluated in an unspecified order, so several reader calls inside one call could
// consume the arguments in the wrong order. A single reader call in the call itself is unaffected.
const Operation kOperations[] = {
    {"ApplyFilter", "K1..K9 DIVISOR", [](Context& c, ArgReader& a) { c.Proc->ApplyFilter(a.Filter()); }},
    {"ApplyFilterPreset", "PRESET",
     [](Context& c, ArgReader& a) { c.Proc->ApplyFilterPreset(a.Enum(kPresets)); }},
    {"HSLvar", "HUE SAT LUM",
     [](Context& c, ArgReader& a) {
         const int32_t h = a.Int(), s = a.Int(), l = a.Int();
         c.Proc->HSLvar(h, s, l);
     }},
    {"HSVvar", "HUE SAT VAL",
     [](Context& c, ArgReader& a) {
         const int32_t h = a.Int(), s = a.Int(), v = a.Int();
         c.Proc->HSVvar(h, s, v);
     }},
    {"Contrast", "VALUE", [](Context& c, ArgReader& a) { c.Proc->Contrast(a.Int()); }},
    {"IntensityRGBall", "R G B",
     [](Context& c, ArgReader& a) {
         const int32_t r = a.Int(), g = a.Int(), b = a.Int();
         c.Proc->IntensityRGBall(r, g, b);
     }},
    {"Negative", "", [](Context& c, ArgReader&) { c.Proc->Negative(); }},
    {"ConvertToGray", "", [](Context& c, ArgReader&) { c.Proc->ConvertToGray(); }},
    {"Threshold", "DOWNLIMIT UPLIMIT DOWNVAL UPVAL",
     [](Context& c, ArgReader& a) {
         // The four colours are read in the documented order: DOWNLIMIT, UPLIMIT, DOWNVAL, UPVAL.
         const TRGB dl = a.Colour(), ul = a.Colour(), dv = a.Colour(), uv = a.Colour();
         c.Proc->Threshold(dl, ul, dv, uv);
     }},
    {"CastColorRange", "BEGIN END CAST",
     [](Context& c, ArgReader& a) {
         const TRGB b = a.Colour(), e = a.Colour(), cast = a.Colour();
         c.Proc->CastColorRange(b, e, cast);
     }},
    {"Merge", "OTHER PERCENT",
     [](Context& c, ArgReader& a) {
         // OTHER is loaded before PERCENT is read. The unique_ptr keeps the picture alive through
         // Merge and frees it when the lambda ends.
         const auto other = a.Picture();
         c.Proc->Merge(other.get(), a.Int());
     }},
    {"GetHistogram", "",
     [](Context& c, ArgReader&) {
         THistogramItem h[256];
         c.Proc->GetHistogram(h);
         // One line for each of the 256 entries: the index, then the R, G, B and Gray counts.
         for (int32_t i = 0; i < 256; ++i)
             std::printf("%d %u %u %u %u\n", i, h[i].R, h[i].G, h[i].B, h[i].Gray);
     }},
    {"CalcImageNumColors", "",
     [](Context& c, ArgReader&) { std::printf("%d\n", c.Proc->CalcImageNumColors()); }},
    {"CalcImagePalette", "N",
     [](Context& c, ArgReader& a) {
         // A negative N is clamped to 0, which gives an empty palette. The same size is passed as
         // both count arguments.
         std::vector<TRGB> palette(size_t(std::max(a.Int(), 0)));
         c.Proc->CalcImagePalette(palette.data(), int32_t(palette.size()), int32_t(palette.size()));
         PrintPalette(palette);
     }},
    {"HistAutoEqualize", "", [](Context& c, ArgReader&) { c.Proc->HistAutoEqualize(); }},
    {"HistEqualize", "LOW HIGH",
     [](Context& c, ArgReader& a) {
         const TRGB lo = a.Colour(), hi = a.Colour();
         c.Proc->HistEqualize(lo, hi);
     }},
    {"ConvertTo", "NCOLORS", [](Context& c, ArgReader& a) { c.Proc->ConvertTo(a.Int()); }},
    {"ConvertToPalette", "NCOLORS",
     [](Context& c, ArgReader& a) {
         // NCOLORS, clamped to at least 0, is both the requested colour count and the buffer size.
         // The palette the call filled is printed.
         std::vector<TRGB> palette(size_t(std::max(a.Int(), 0)));
         c.Proc->ConvertToPalette(int32_t(palette.size()), palette.data(), int32_t(palette.size()));
         PrintPalette(palette);
     }},
    {"ConvertToBWOrdered", "", [](Context& c, ArgReader&) { c.Proc->ConvertToBWOrdered(); }},
    {"ConvertToBWThreshold", "THRESHOLD",
     [](Context& c, ArgReader& a) { c.Proc->ConvertToBWThreshold(a.Int()); }},
    {"ConvertTo24Bit", "", [](Context& c, ArgReader&) { c.Proc->ConvertTo24Bit(); }},
    {"Lens", "X Y WIDTH HEIGHT REFRACTION",
     [](Context& c, ArgReader& a) {
         const int32_t x = a.Int(), y = a.Int(), w = a.Int(), h = a.Int();
         // REFRACTION is the only real argument, and it is read last.
         c.Proc->Lens(x, y, w, h, a.Real());
     }},
    {"Wave", "AMPLITUDE WAVELENGTH PHASE REFLECTIVE",
     [](Context& c, ArgReader& a) {
         const int32_t amplitude = a.Int(), wavelength = a.Int(), phase = a.Int();
         // REFLECTIVE is read last and must be 0 or 1.
         c.Proc->Wave(amplitude, wavelength, phase, a.Bool());
     }},
    {"BumpMapping", "LIGHTX LIGHTY WIDTH HEIGHT PERCENT COLOUR",
     [](Context& c, ArgReader& a) {
         const int32_t x = a.Int(), y = a.Int(), w = a.Int(), h = a.Int(), pct = a.Int();
         // COLOUR is read last, after the five integers.
         c.Proc->BumpMapping(x, y, w, h, pct, a.Colour());
     }},
    {"GetRGBChannel", "CHANNEL",
     [](Context& c, ArgReader& a) { KeepResult(c, c.Proc->GetRGBChannel(a.Int())); }},
    {"GetHSVChannel", "CHANNEL",
     [](Context& c, ArgReader& a) { KeepResult(c, c.Proc->GetHSVChannel(a.Int())); }},
    {"GetRGBChannelAll", "", [](Context& c, ArgReader&) { ExtractAll(c, &TDarurIdProc::GetRGBChannelAll); }},
    {"GetHSVChannelAll", "", [](Context& c, ArgReader&) { ExtractAll(c, &TDarurIdProc::GetHSVChannelAll); }},
    {"WriteHiddenData", "BYTES",
     [](Context& c, ArgReader& a) {
         // The argument's bytes are passed without a terminating null. The call's integer result
         // is printed.
         const std::string data = a.Text();
         std::printf("%d\n", c.Proc->WriteHiddenData(data.data(), int32_t(data.size())));
     }},
    {"ReadHiddenData", "MAX",
     [](Context& c, ArgReader& a) {
         // A buffer of MAX bytes, clamped to at least 0, receives the data. The returned length is
         // printed, then at most min(length, MAX) bytes. For example, MAX 4 with a length of 10
         // prints four characters, and a negative length prints none. %.*s also stops at a null
         // byte.
         std::vector<char> data(size_t(std::max(a.Int(), 0)));
         const int32_t length = c.Proc->ReadHiddenData(data.data(), int32_t(data.size()));
         std::printf("%d\n%.*s\n", length, int(std::min<size_t>(size_t(std::max(length, 0)), data.size())),
                     data.data());
     }},
    {"WriteHiddenText", "TEXT", [](Context& c, ArgReader& a) { c.Proc->WriteHiddenText(a.Text()); }},
    {"ReadHiddenText", "",
     [](Context& c, ArgReader&) { std::printf("%s\n", c.Proc->ReadHiddenText().c_str()); }},
    {"GetHiddenDataSpace", "",
     [](Context& c, ArgReader&) { std::printf("%d\n", c.Proc->GetHiddenDataSpace()); }},
    {"Fill", "COLOUR", [](Context& c, ArgReader& a) { c.Proc->Fill(a.Colour()); }},
    {"PaintMark", "SPACING COLOUR",
     [](Context& c, ArgReader& a) {
         const int32_t spacing = a.Int();
         c.Proc->PaintMark(spacing, a.Colour());
     }},
    {"GammaCorrect", "GAMMA CHANNELS",
     [](Context& c, ArgReader& a) {
         const double gamma = a.Real();
         c.Proc->GammaCorrect(gamma, a.Channels());
     }},
    {"CalcDensityHistogram", "ROWSCALE COLUMNSCALE",
     [](Context& c, ArgReader& a) {
         const int32_t rs = a.Int(), cs = a.Int();
         std::vector<int32_t> rows, columns;
         c.Proc->CalcDensityHistogram(rows, columns, rs, cs);
         // Prints a "rows:" line and then a "columns:" line, each followed by its values separated
         // by spaces.
         for (const auto& [label, values] : {std::pair{"rows:", &rows}, std::pair{"columns:", &columns}}) {
             std::printf("%s", label);
             for (int32_t v : *values)
                 std::printf(" %d", v);
             std::printf("\n");
         }
     }},
    {"ComputeImageEquality", "OTHER",
     [](Context& c, ArgReader& a) {
         const auto other = a.Picture();
         // The ten outputs are zero-initialised, so any the call leaves unset print as 0. names[i]
         // labels v[i] by position.
         double v[10] = {};
         const bool equal = c.Proc->ComputeImageEquality(other.get(), v[0], v[1], v[2], v[3], v[4], v[5],
                                                         v[6], v[7], v[8], v[9]);
         const char* names[10] = {"psnr_min", "psnr_max",    "mse_min",     "mse_max", "rmse_min",
                                  "rmse_max", "maxdiff_min", "maxdiff_max", "mae_min", "mae_max"};
         std::printf("equal=%d\n", equal ? 1 : 0);
         for (int32_t i = 0; i < 10; ++i)
             std::printf("%s=%.6g\n", names[i], v[i]);
     }},
    {"Maximum", "WINDOW", [](Context& c, ArgReader& a) { c.Proc->Maximum(a.Int()); }},
    {"Minimum", "WINDOW", [](Context& c, ArgReader& a) { c.Proc->Minimum(a.Int()); }},
    {"Opening", "WINDOW", [](Context& c, ArgReader& a) { c.Proc->Opening(a.Int()); }},
    {"Closing", "WINDOW", [](Context& c, ArgReader& a) { c.Proc->Closing(a.Int()); }},
    {"EdgeDetect_ShenCastan", "RATIO SMOOTHING WINDOW THIN HYSTERESIS",
     [](Context& c, ArgReader& a) {
         const double ratio = a.Real(), smoothing = a.Real();
         const int32_t window = a.Int(), thin = a.Int();
         // HYSTERESIS is read last as a boolean, after two reals and two integers.
         c.Proc->EdgeDetect_ShenCastan(ratio, smoothing, window, thin, a.Bool());
     }},
    {"SkewDetection", "RESAMPLEWIDTH ANGLERANGE PRECISION DETECTEDGES",
     [](Context& c, ArgReader& a) {
         const int32_t width = a.Int(), range = a.Int();
         const double precision = a.Real();
         // Prints the returned value with %g.
         std::printf("%g\n", c.Proc->SkewDetection(width, range, precision, a.Bool()));
     }},
    {"RemoveIsolatedPixels", "COLOUR MAXCOUNT",
     [](Context& c, ArgReader& a) {
         // COLOUR here is a plain integer read by Int, not #RRGGBB.
         const int32_t colour = a.Int();
         c.Proc->RemoveIsolatedPixels(colour, a.Int());
     }},
    {"RemoveNoise", "ITERATIONS INVERT",
     [](Context& c, ArgReader& a) {
         const int32_t iterations = a.Int();
         c.Proc->RemoveNoise(iterations, a.Bool());
     }},
    {"Flip", "DIR", [](Context& c, ArgReader& a) { c.Proc->Flip(a.Enum(kFlipDirs)); }},
    {"Rotate", "ANGLE ANTIALIAS",
     [](Context& c, ArgReader& a) {
         const double angle = a.Real();
         c.Proc->Rotate(angle, a.Bool());
     }},
    {"Resample", "WIDTH HEIGHT FILTER",
     [](Context& c, ArgReader& a) {
         const int32_t w = a.Int(), h = a.Int();
         c.Proc->Resample(w, h, a.Enum(kResampleFilters));
     }},
    {"Clear", "", [](Context& c, ArgReader&) { c.Proc->Clear(); }},
};

// rect holds four numbers and polygon holds X,Y pairs. Both may be given, and RunProc applies the
// rectangle first, then the polygon.
struct Options {
    std::vector<int32_t> rect, polygon;
    bool undo = false;
    size_t first = 0; // index of IN
};

// Splits at commas the same way Channels splits at '+'. "10,20,30,40" gives four values. An empty
// piece, such as from a trailing comma, makes stoi throw std::invalid_argument.
std::vector<int32_t> Numbers(const std::string& List) {
    std::vector<int32_t> v;
    for (size_t start = 0; start <= List.size();) {
        const size_t comma = std::min(List.find(',', start), List.size());
        v.push_back(std::stoi(List.substr(start, comma - start)));
        start = comma + 1;
    }
    return v;
}

// Options are accepted only before IN. An option missing its value, or any other argument starting
// with "--", returns false. A repeated --select replaces the earlier one. With "--undo a.png -
// Negative", i ends at 1 and the size of 4 meets i + 3.
bool ParseOptions(const Args& args, Options& o) {
    size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i] == "--undo") {
            o.undo = true;
        } else if (args[i] == "--select" && i + 1 < args.size()) {
            o.rect = Numbers(args[++i]);
            if (o.rect.size() != 4) return false;
        } else if (args[i] == "--select-polygon" && i + 1 < args.size()) {
            o.polygon = Numbers(args[++i]);
            if (o.polygon.size() < 6 || o.polygon.size() % 2) return false;
        } else {
            return false;
        }
    }
    o.first = i;
    return args.size() >= i + 3;
}

// OUT with ".N" before its extension.
std::string Numbered(const std::string& Out, size_t N) {
    // A dot before the last slash belongs to a directory. So "out/pic.png" with 2 gives
    // "out/pic.2.png", and "d.x/pic" gives "d.x/pic.2".
    const size_t dot = Out.find_last_of('.');
    const size_t slash = Out.find_last_of('/');
    const std::string suffix = "." + std::to_string(N);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Out + suffix;
    return Out.substr(0, dot) + suffix + Out.substr(dot);
}

int RunProc(const Args& args);
const Command kProc{
    "proc", "[--select X1,Y1,X2,Y2 | --select-polygon X,Y,X,Y,...] [--undo] IN OUT|- OPERATION [ARGS...]",
    "runs a processing operation on IN loaded into a combined view (selection in picture coordinates, X2 "
    "and Y2 the last selected column and row) and writes the picture to OUT by its extension (- writes "
    "nothing); measuring operations print their results, the channel extraction writes its pictures",
    RunProc};
// The namespace-scope Register object takes kProc when the program starts.
const Register regProc{kProc};

int RunProc(const Args& args) {
    Options o;
    if (!ParseOptions(args, o)) return Usage(kProc);
    // ParseOptions has guaranteed that IN, OUT and OPERATION exist from o.first on.
    const std::string in = args[o.first], out = args[o.first + 1], name = args[o.first + 2];
    const Operation* op = nullptr;
    for (const Operation& candidate : kOperations)
        if (name == candidate.name) op = &candidate;
    if (!op) {
        std::fprintf(stderr, "iecli proc: unknown operation %s; the operations and their arguments:\n",
                     name.c_str());
        for (const Operation& candidate : kOperations)
            std::fprintf(stderr, "  %s %s\n", candidate.name, candidate.args);
        return 2;
    }
    // Set before the view is created, so Qt uses its offscreen platform. The final 1 overwrites
    // any value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The deleter releases the view with Free instead of delete. This runs on every return and on
    // every exception below.
    std::unique_ptr<TDarurId, void (*)(TDarurId*)> view(new TDarurId(nullptr),
                                                        [](TDarurId* v) { v->Free(); });
    // Automatic undo must be on before the operation runs for --undo's Undo call at the end to
    // have anything to revert.
    view->SetAutoUndo(true);
    view->LoadFromFile(in);
    if (view->GetAborting()) throw std::runtime_error("cannot read " + in);
    // Makes the selection coordinates below picture coordinates rather than view coordinates.
    view->SetSelectionBase(iesbBitmap);
    if (!o.rect.empty()) {
        view->SelectEx(o.rect[0], o.rect[1], o.rect[2], o.rect[3], iespReplace, false);
        view->EndSelect();
    }
    // Each X,Y pair adds one polygon vertex, and EndSelect closes the polygon only when points
    // were given.
    for (size_t i = 0; i + 1 < o.polygon.size(); i += 2)
        view->AddSelPoint(o.polygon[i], o.polygon[i + 1]);
    if (!o.polygon.empty()) view->EndSelect();
    Context c{view.get(), view->GetDarurIdProc(), {}};
    // Only BadArgument is reported with the argument list and exit code 2. Other exceptions leave
    // RunProc.
    try {
        ArgReader reader(args, o.first + 3);
        op->run(c, reader);
        reader.End();
    } catch (const BadArgument& e) {
        std::fprintf(stderr, "iecli proc %s: %s (arguments: %s)\n", op->name, e.what(), op->args);
        return 2;
    }
    // With --undo, the picture saved below is the view after Undo. Results already taken by
    // channel extraction are unaffected.
    if (o.undo) view->Undo();
    // "-" skips all writing, including the extracted channel pictures.
    if (out == "-") return 0;
    if (c.Results.empty()) {
        SavePicture(view->GetDarurIdIO(), view->GetFBitmap(), out);
        return 0;
    }
    // Each result gets its own IO attached to it. A single result is written to OUT itself, and
    // several are numbered from 1.
    for (size_t i = 0; i < c.Results.size(); ++i) {
        TDarurIdIO io(nullptr);
        io.SetAttachedBitmap(c.Results[i].get());
        SavePicture(&io, c.Results[i].get(), c.Results.size() == 1 ? out : Numbered(out, i + 1));
    }
    return 0;
}

int RunFlt(const Args& args);
const Command kFlt{"flt", "save FILE K1 .. K9 DIVISOR | load FILE",
                   "writes a user filter file of the nine kernel values and the divisor, or prints the ten "
                   "values of one",
                   RunFlt};
const Register regFlt{kFlt};

int RunFlt(const Args& args) {
    // Saving needs exactly twelve arguments: "save", FILE and ten numbers. The fixed count means
    // Filter never runs out, and no End check is needed.
    if (args.size() == 12 && args[0] == "save") {
        ArgReader reader(args, 2);
        SaveFilterToFile(args[1], reader.Filter());
        return 0;
    }
    if (args.size() != 2 || args[0] != "load") return Usage(kFlt);
    const TGraphFilter f = LoadFilterFromFile(args[1]);
    // Prints the nine kernel values and then the divisor, on one line separated by spaces.
    for (const auto& row : f.Values)
        for (int32_t k : row)
            std::printf("%d ", k);
    std::printf("%d\n", f.Divisor);
    return 0;
}

} // namespace
} // namespace iecli
