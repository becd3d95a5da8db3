// iecli alloc: allocates a TIEBitmap and reports where its pixels live (memory or a temporary file).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "imagecore/iebitmap.h"
#include "imagecore/iemmf.h"
#include "tools/iecli/Iecli.h"

namespace {

int Run(const iecli::Args& args);
const iecli::Command kCommand{
    "alloc", "W H BITS [--hold SECONDS] [--free-memory BYTES]",
    "allocates a W x H TIEBitmap of 1, 8, 16 or 24 bits, writes every row, prints its storage (memory, or "
    "file with the temporary file's name and size) and keeps it for SECONDS; --free-memory replaces the "
    "measured free memory that sets the memory threshold",
    Run};
// The command is registered when this object is initialised, before main runs.
const iecli::Register reg{kCommand};

// Only 1, 8, 16 and 24 bits are accepted; anything else maps to ienull, and Run then prints the
// usage.
TIEPixelFormat FormatOfBits(const std::string& bits) {
    if (bits == "1") return ie1g;
    if (bits == "8") return ie8g;
    if (bits == "16") return ie16g;
    if (bits == "24") return ie24RGB;
    return ienull;
}

int Run(const iecli::Args& args) {
    if (args.size() < 3) return iecli::Usage(kCommand);
    double hold = 0;
    // Options come in pairs after the three positional arguments, and a free-memory override is
    // set before Allocate because it sets the memory threshold. A trailing option with no value is
    // not parsed here; the odd-count check below rejects it.
    for (size_t i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--hold")
            hold = std::stod(args[i + 1]);
        else if (args[i] == "--free-memory")
            IESetFreeMemoryOverride(std::stoll(args[i + 1]));
        else
            return iecli::Usage(kCommand);
    }
    const TIEPixelFormat format = FormatOfBits(args[2]);
    // Three positional arguments plus whole option pairs always give an odd count.
    if (format == ienull || args.size() % 2 == 0) return iecli::Usage(kCommand);
    TIEBitmap bitmap;
    if (!bitmap.Allocate(std::stoi(args[0]), std::stoi(args[1]), format)) {
        std::fprintf(stderr, "iecli alloc: refused\n");
        return 1;
    }
    // Filling writes every row, so the storage is used before it is reported.
    bitmap.Fill(0);
    // In both branches the reported size is the row length times the height.
    if (bitmap.GetLocation() == ieFile)
        std::printf(
            "file %s %llu\n", bitmap.GetMemoryMapping()->GetFileName().c_str(),
            static_cast<unsigned long long>(uint64_t(bitmap.GetRowLen()) * uint64_t(bitmap.GetHeight())));
    else
        std::printf("memory %llu\n", static_cast<unsigned long long>(uint64_t(bitmap.GetRowLen()) *
                                                                     uint64_t(bitmap.GetHeight())));
    std::fflush(stdout);
    if (hold > 0) std::this_thread::sleep_for(std::chrono::duration<double>(hold));
    return 0;
}

} // namespace
