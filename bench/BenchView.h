// The file a benchmark works on, named by an environment variable that its script sets, and the picture
// in it loaded into a combined view without undo copies (the peers keep none). Without the variable, or
// when the picture does not load, the benchmark reports the error and gets no file or view.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "imageview/DarurId.h"

namespace bench {

// The file the environment variable names; without it, the benchmark reports the error and gets null.
inline const char* BenchFile(benchmark::State& state, const char* Variable) {
    const char* path = std::getenv(Variable);
    if (!path) state.SkipWithError((std::string(Variable) + " names no file").c_str());
    return path;
}

inline std::unique_ptr<TDarurId> LoadView(benchmark::State& state, const char* Variable) {
    const char* path = BenchFile(state, Variable);
    if (!path) return nullptr;
    auto view = std::make_unique<TDarurId>(nullptr);
    view->SetAutoUndo(false);
    view->LoadFromFile(path);
    if (view->GetAborting()) {
        state.SkipWithError("the picture did not load");
        return nullptr;
    }
    return view;
}

} // namespace bench
