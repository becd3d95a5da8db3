// iecli: runs one subcommand of the library harness (see --help).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "controls/FcGIF.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "imageio/Giflzw.h"
#include "imageio/Tiflzw.h"
#include "imageio/ieformats.h"
#include "tools/iecli/Iecli.h"

namespace iecli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

void PrintHelp() {
    std::printf("usage: iecli [--no-lzw-hooks] SUBCOMMAND [ARGS...]\n\n"
                "  --no-lzw-hooks   leaves the GIF and TIFF LZW codec hooks empty\n\nsubcommands:\n");
    auto commands = registry();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
    for (const auto& c : commands)
        std::printf("  %-16s %s\n      %s\n", c.name, c.usage, c.help);
}
} // namespace

Register::Register(const Command& c) { registry().push_back(c); }

const std::vector<Command>& Commands() { return registry(); }

int Usage(const Command& c) {
    std::fprintf(stderr, "usage: iecli %s %s\n", c.name, c.usage);
    return 2;
}

} // namespace iecli

int main(int argc, char** argv) {
    using namespace iecli;
    IERegisterDialogs();
    RegisterGIFImage();
    Args args(argv + 1, argv + argc);
    // The LZW coders reach the codecs through hooks that the program fills when it starts; iecli does the
    // same unless asked not to.
    if (!args.empty() && args[0] == "--no-lzw-hooks") {
        args.erase(args.begin());
    } else {
        DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
        DefGIF_LZWCOMPFUNC = GIFLZWCompress;
        DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
        DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintHelp();
        return args.empty() ? 2 : 0;
    }
    for (const auto& c : Commands()) {
        if (args[0] != c.name) continue;
        try {
            return c.run(Args(args.begin() + 1, args.end()));
        } catch (const std::invalid_argument&) {
            // std::stoi and its kin reject an argument that is no number.
            std::fprintf(stderr, "iecli %s: an argument that should be a number is not one\n", c.name);
            return Usage(c);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "iecli %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "iecli: unknown subcommand '%s' (see iecli --help)\n", args[0].c_str());
    return 2;
}
