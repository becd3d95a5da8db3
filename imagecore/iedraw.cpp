// Drawing services of the views: DrawDib over the drawing layer, shadows, frames and hints.
#include "imagecore/iedraw.h"

bool IEMMXSupported() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}
