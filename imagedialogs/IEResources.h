// The pictures the image dialogs carry inside themselves (the preview panel's button glyphs), embedded
// from resources/dialogs/ at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TBitmap;

struct TIEResource {
    const char* Name; // path below resources/, e.g. "dialogs/IDB_PLAY.bmp"
    const uint8_t* Data;
    size_t Size;
};

extern const TIEResource gIEResources[];
extern const size_t gIEResourceCount;

// Loads the bitmap resource of that name ("IDB_PLAY") into Bitmap; raises "Resource NAME not found" when
// there is none.
void IELoadResourceBitmap(const std::string& Name, TBitmap* Bitmap);
