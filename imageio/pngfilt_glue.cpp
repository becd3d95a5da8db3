/*
 * Carries errors out of libpng: a kept stream exception is rethrown once, and each libpng error
 * leaves by longjmp.
 */
#include "imageio/pngfilt_glue.h"

#include <utility>

void TIEPngIO::RethrowStreamError() {
    if (StreamError) std::rethrow_exception(std::exchange(StreamError, nullptr));
}

void IEPngError(png_structp Png, png_const_charp) {
    auto* io = static_cast<TIEPngIO*>(png_get_error_ptr(Png));
    if (io && io->ErrorSetsAborting) io->SetAborting();
    png_longjmp(Png, 1);
}

void IEPngWarning(png_structp, png_const_charp) {}
