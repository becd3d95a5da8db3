// The pictures the program carries inside itself (the splash picture, the tool bar glyphs, the preview
// photos), embedded from resources/ at build time, and loading them into the framework's pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TPicture;
class TBitmap;

struct TAppResource {
    const char* Name; // path below resources/, e.g. "glyphs/00-open.bmp"
    const uint8_t* Data;
    size_t Size;
};

extern const TAppResource gAppResources[];
extern const size_t gAppResourceCount;

// The resource of that name; raises EResNotFound "Resource NAME not found" when there is none.
const TAppResource& FindAppResource(const std::string& Name);
// Loads a ".bmp" resource into a bitmap.
void LoadResourceBitmap(const std::string& Name, TBitmap* Bitmap);
// Loads a ".bmp" or ".jpg" resource into a picture (a bitmap or the framework's JPEG picture).
void LoadResourcePicture(const std::string& Name, TPicture* Picture);
