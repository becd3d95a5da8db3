// The resampling filters on the command line, named as TResampleFilter without its prefix.
#pragma once

#include <string>

#include "imagecore/iedefs.h"

namespace iecli {

struct FilterName {
    const char* name;
    TResampleFilter filter;
};

inline constexpr FilterName kFilters[] = {
    {"none", rfNone},       {"triangle", rfTriangle},    {"hermite", rfHermite},   {"bell", rfBell},
    {"bspline", rfBSpline}, {"lanczos3", rfLanczos3},    {"mitchell", rfMitchell}, {"nearest", rfNearest},
    {"linear", rfLinear},   {"fastlinear", rfFastLinear}};

// False for a name that is not a filter's.
inline bool ParseFilter(const std::string& Name, TResampleFilter& Filter) {
    for (const auto& f : kFilters)
        if (Name == f.name) {
            Filter = f.filter;
            return true;
        }
    return false;
}

} // namespace iecli
