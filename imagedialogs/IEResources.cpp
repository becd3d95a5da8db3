// Finding the dialogs' embedded pictures and reading them through the framework's bitmap.
#include "imagedialogs/IEResources.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

// Searches the embedded table in order for "dialogs/NAME.bmp", so "IDB_LOCK" matches
// "dialogs/IDB_LOCK.bmp" and the first match wins. The bytes are written to a memory stream, which
// must be rewound before the bitmap reads it.
void IELoadResourceBitmap(const std::string& Name, TBitmap* Bitmap) {
    const std::string path = "dialogs/" + Name + ".bmp";
    for (size_t i = 0; i < gIEResourceCount; ++i) {
        if (path != gIEResources[i].Name) continue;
        TMemoryStream stream;
        stream.WriteBuffer(gIEResources[i].Data, int32_t(gIEResources[i].Size));
        stream.SetPosition(0);
        Bitmap->LoadFromStream(&stream);
        return;
    }
    throw Exception(Format("Resource %s not found", Name));
}
