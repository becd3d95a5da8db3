// Libraries the program needs only for some of its work (sound files, video files, picture databases,
// JPEG 2000 files) are loaded the first time the program calls into them instead of when it starts: each
// load costs start-up time, and sound and video bring dozens of libraries of their own, which cost the
// program and its tools more than decoding a camera picture. The calls reach them through forwarders of
// the same names (Sound_libs.cpp, Vfw_libs.cpp, platform/vcl/SQLite_libs.cpp, imageio/Iej2000_libs.cpp),
// so the code that uses them reads as it would with the libraries linked.
#pragma once

namespace platform::detail {

// The address of Name in the shared library File (its versioned file name), loading the library the
// first time; raises Exception naming the library when it or the name can't be had.
void* LazySymbol(const char* File, const char* Name);

} // namespace platform::detail

// Defines the C function Name, taking Params (a parenthesised list) and returning Ret, as a call of Name
// in File with Args (the parameters' names, parenthesised). The library's header, included before, checks
// that the definition matches its declaration.
#define LAZY_FORWARD(File, Ret, Name, Params, Args)                                                          \
    extern "C" Ret Name Params {                                                                             \
        static const auto fn =                                                                               \
            reinterpret_cast<decltype(&Name)>(::platform::detail::LazySymbol(File, #Name));                  \
        return fn Args;                                                                                      \
    }
