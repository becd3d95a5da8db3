// iecli msg: one text of the library's translated message table.
#include <cctype>
#include <cstdio>
#include <string>

#include "imagecore/Iewords.h"
#include "tools/iecli/ControlHarness.h"
#include "tools/iecli/Iecli.h"

namespace {

// Position in this array is the TMsgLanguage ordinal: ParseLanguage turns the index into
// TMsgLanguage(l) for indices 0 through msUser.
constexpr const char* kLanguages[] = {"system",     "english", "italian", "german", "spanish", "french", "portuguese",
                                      "greek",      "russian", "dutch",   "swedish", "polish", "user"};

// The words' names in ordinal order, as the code spells them.
constexpr const char* kWordNames[IEMSG_COUNT] = {
    "IEMSG_PREVIEW", "IEMSG_SOURCE", "IEMSG_RESULT", "IEMSG_OK", "IEMSG_CANCEL", "IEMSG_LOCKPREVIEW",
    "IEMSG_COPYRESULTTOSOURCE", "IEMSG_CONTRAST", "IEMSG_BRIGHTNESS", "IEMSG_HUE", "IEMSG_SATURATION",
    "IEMSG_VALUE", "IEMSG_BASECOLOR", "IEMSG_NEWCOLOR", "IEMSG_LUMINOSITY", "IEMSG_RED", "IEMSG_GREEN",
    "IEMSG_BLUE", "IEMSG_FILTERVALUES", "IEMSG_PRESETS", "IEMSG_DIVISOR", "IEMSG_LOAD", "IEMSG_SAVE",
    "IEMSG_EQUALIZATION", "IEMSG_THRESHOLD", "IEMSG_EQUALIZE", "IEMSG_HISTOGRAM", "IEMSG_GRAY",
    "IEMSG_LIGHT", "IEMSG_LEFT", "IEMSG_TOP", "IEMSG_WIDTH", "IEMSG_HEIGHT", "IEMSG_COLOR",
    "IEMSG_SOURCEIMAGEQUANTITY", "IEMSG_LENS", "IEMSG_REFRACTION", "IEMSG_PARAMETERSPREVIEW",
    "IEMSG_QUALITY", "IEMSG_DCTMETHOD", "IEMSG_SMOOTHINGFACTOR", "IEMSG_GRAYSCALE", "IEMSG_OPTIMALHUFFMAN",
    "IEMSG_ORIGINALSIZE", "IEMSG_COMPRESSEDSIZE", "IEMSG_ADVANCED", "IEMSG_PROGRESSIVE", "IEMSG_COMPRESSION",
    "IEMSG_IMAGEINDEX", "IEMSG_PHOTOMETRIC", "IEMSG_SCANNDEDDOCUMENTINFO", "IEMSG_NAME", "IEMSG_DESCRIPTION",
    "IEMSG_PAGENAME", "IEMSG_PAGENUMBER", "IEMSG_OF", "IEMSG_HORIZPOSITIONINCH", "IEMSG_VERTPOSITIONINCH",
    "IEMSG_COLORS", "IEMSG_TRANSPARENT", "IEMSG_TRANSPARENTCOLOR", "IEMSG_INTERLACED", "IEMSG_BACKGROUND",
    "IEMSG_HORIZPOSITION", "IEMSG_VERTPOSITION", "IEMSG_DELAYTIME", "IEMSG_FILTER", "IEMSG_WAVE",
    "IEMSG_AMPLITUDE", "IEMSG_WAVELENGTH", "IEMSG_PHASE", "IEMSG_REFLECTIVE", "IEMSG_USERFILTER",
    "IEMSG_MORPHFILTER", "IEMSG_WINDOWSIZE", "IEMSG_MAXIMUM", "IEMSG_MINIMUM", "IEMSG_OPEN", "IEMSG_CLOSE",
    "IEMSG_ROTATE", "IEMSG_FLIP", "IEMSG_FLIPHOR", "IEMSG_FLIPVER", "IEMSG_FREQUENCYDOMAINIMAGE",
    "IEMSG_SELECTTHEREGIONTOCLEAR", "IEMSG_CLEAR", "IEMSG_RESET", "IEMSG_ANIMATE", "IEMSG_LOADFILTER",
    "IEMSG_SAVEFILTER", "IEMSG_BUMPMAP", "IEMSG_PRINT", "IEMSG_MARGINS", "IEMSG_INCHES", "IEMSG_RIGHT",
    "IEMSG_BOTTOM", "IEMSG_POSITION", "IEMSG_SIZE", "IEMSG_NORMAL", "IEMSG_FITTOPAGE", "IEMSG_STRETCHTOPAGE",
    "IEMSG_SPECIFIEDSIZE", "IEMSG_GAMMACORRECTION", "IEMSG_VALUE2", "IEMSG_PRINTSETUP", "IEMSG_LEFTMARGIN",
    "IEMSG_TOPMARGIN", "IEMSG_RIGHTMARGIN", "IEMSG_BOTTOMMARGIN", "IEMSG_LOCATIONSIZE", "IEMSG_TOPLEFT",
    "IEMSG_TOPCENTER", "IEMSG_TOPRIGHT", "IEMSG_CENTERLEFT", "IEMSG_CENTER", "IEMSG_CENTERRIGHT",
    "IEMSG_BOTTOMLEFT", "IEMSG_BOTTOMCENTER", "IEMSG_BOTTOMRIGHT", "IEMSG_CLOSE2", "IEMSG_APPLY",
    "IEMSG_MEASUREUNITS", "IEMSG_UNITS", "IEMSG_RATE",
};

// Declared ahead so kCommand can name it.
int Run(const iecli::Args& args);
const iecli::Command kCommand{"msg", "WORD LANGUAGE",
                              "prints the text of WORD (0..123, or its name such as IEMSG_PREVIEW) in LANGUAGE "
                              "(system, english, italian, ..., polish, user)",
                              Run};
const iecli::Register reg{kCommand};

// WORD is a number when it starts with a digit, otherwise a name: "5" gives 5, while "IEMSG_OK" is
// found at index 3 by the loop below.
int Run(const iecli::Args& args) {
    if (args.size() != 2) return iecli::Usage(kCommand);
    int32_t word = -1;
    // std::stoi stops at the first non-digit, so "12abc" reads as 12.
    if (!args[0].empty() && std::isdigit(static_cast<unsigned char>(args[0][0]))) word = std::stoi(args[0]);
    // The loop runs only while no number was read, and it stops at the first match.
    for (int32_t w = 0; w < IEMSG_COUNT && word < 0; ++w)
        if (args[0] == kWordNames[w]) word = w;
    // Only a starting value; ParseLanguage overwrites it when the name matches.
    TMsgLanguage language = msSystem;
    // The range check rejects numbers past the table, such as 999, as well as names that were not
    // found and are still -1.
    if (word < 0 || word >= IEMSG_COUNT || !iecli::ParseLanguage(args[1], language)) return iecli::Usage(kCommand);
    std::printf("%s\n", iemsg(TMsgLanguageWords(word), language).c_str());
    return 0;
}

}  // namespace

// Exact, case-sensitive match against kLanguages; on false, Language is left as it was.
bool iecli::ParseLanguage(const std::string& Name, TMsgLanguage& Language) {
    for (int32_t l = 0; l <= msUser; ++l)
        if (Name == kLanguages[l]) {
            Language = TMsgLanguage(l);
            return true;
        }
    return false;
}
