// iecli params-file: a picture's parameters as the component stores them in a parameters file, for the
// parameters file's tests and the seeds of its fuzz target.
#include <cstdio>

#include "imageio/DarurIdIO.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/ParamsFields.h"

namespace iecli {
namespace {

int RunParamsFile(const Args& args);

const Command kParamsFile{"params-file", "FILE OUT [--set Field=value ...]",
                          "reads FILE's parameters (the --set fields applied after) and writes them as a "
                          "parameters file",
                          RunParamsFile};
const Register reg{kParamsFile};

int RunParamsFile(const Args& given) {
    Args args = given;
    const std::vector<std::string> sets = TakeSetOptions(args);
    if (args.size() != 2) return Usage(kParamsFile);
    TDarurIdIO io(nullptr);
    io.ParamsFromFile(args[0]);
    TIOParamsVals& p = io.GetIOParams();
    if (p.FileType == 0) {
        std::fprintf(stderr, "iecli params-file: cannot read %s\n", args[0].c_str());
        return 1;
    }
    for (const std::string& set : sets)
        SetParamsField(p, set);
    p.SaveToFile(args[1]);
    return 0;
}

} // namespace
} // namespace iecli
