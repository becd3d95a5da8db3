// iecli tiff-pages, tiff-delete, tiff-extract and tiff-insert: the TIFF page functions on files.
#include <cstdio>
#include <string>

#include "imageio/DarurIdIO.h"
#include "platform/rtl/SysUtils.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

int RunPages(const Args& args);
int RunDelete(const Args& args);
int RunExtract(const Args& args);
int RunInsert(const Args& args);

const Command kPages{"tiff-pages", "FILE", "prints the number of pages of a TIFF file (0: not a TIFF)",
                     RunPages};
const Command kDelete{"tiff-delete", "FILE INDEX",
                      "removes page INDEX (from 0) of a TIFF file; prints the pages it had", RunDelete};
const Command kExtract{"tiff-extract", "SOURCE DEST INDEX",
                       "writes page INDEX of SOURCE as the one-page TIFF DEST", RunExtract};
const Command kInsert{"tiff-insert", "SOURCE INSERTING DEST INDEX",
                      "writes SOURCE's pages with all of INSERTING's placed before page INDEX as DEST",
                      RunInsert};
// One array registers all four commands.
const Register regs[] = {Register{kPages}, Register{kDelete}, Register{kExtract}, Register{kInsert}};

int RunPages(const Args& args) {
    if (args.size() != 1) return Usage(kPages);
    // Prints the count returned by EnumTIFFIm and exits 0 even when that count is 0.
    std::printf("%d\n", EnumTIFFIm(args[0]));
    return 0;
}

int RunDelete(const Args& args) {
    if (args.size() != 2) return Usage(kDelete);
    // The page index is read with StrToInt and counts from 0. The exit code is 1 when the returned
    // count is 0 or less.
    const int32_t pages = DeleteTIFFIm(args[0], StrToInt(args[1]));
    std::printf("%d\n", pages);
    return pages > 0 ? 0 : 1;
}

int RunExtract(const Args& args) {
    if (args.size() != 3) return Usage(kExtract);
    // Exits 0 once the call returns.
    ExtractTIFFImageFile(args[0], args[1], StrToInt(args[2]));
    return 0;
}

int RunInsert(const Args& args) {
    if (args.size() != 4) return Usage(kInsert);
    InsertTIFFImageFile(args[0], args[1], args[2], StrToInt(args[3]));
    // Success is judged by counting DEST's pages after the call. A DEST that EnumTIFFIm counts as
    // 0 pages gives exit code 1.
    return EnumTIFFIm(args[2]) > 0 ? 0 : 1;
}

} // namespace
} // namespace iecli
