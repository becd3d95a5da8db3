// What the PNG reader and writer share at libpng's boundary: the record libpng's callbacks reach (the
// stream, the abort flag, an exception of the stream kept until the caller is back on its own side), the
// error handler that leaves libpng by longjmp to the guard that made the call, and the silent warnings.
#pragma once

#include <csetjmp>
#include <exception>

#include <png.h>

class TStream;

struct TIEPngIO {
    TStream* Stream = nullptr;
    bool* Aborting = nullptr;
    // The reader's errors set the abort flag; the writer's raise instead.
    bool ErrorSetsAborting = false;
    std::exception_ptr StreamError;

    void SetAborting() {
        if (Aborting) *Aborting = true;
    }
    void RethrowStreamError();
};

void IEPngError(png_structp Png, png_const_charp Message);
void IEPngWarning(png_structp Png, png_const_charp Message);

// Runs a stream call inside a libpng callback; an exception it raises is kept in the record and becomes
// a libpng error.
template <typename F> void IEPngStreamCall(png_structp Png, TIEPngIO& IO, F&& Call) {
    bool failed = false;
    try {
        Call();
    } catch (...) {
        IO.StreamError = std::current_exception();
        failed = true;
    }
    if (failed) png_error(Png, "stream error");
}

// Runs Call, which calls libpng; false when libpng ended it with an error. Call must hold no object with
// a destructor while it is inside libpng: the error leaves by longjmp.
template <typename F> bool IEPngGuard(png_structp Png, F&& Call) {
    if (setjmp(png_jmpbuf(Png))) return false;
    Call();
    return true;
}
