// Finding the embedded resources and reading them through the framework's picture classes.
#include "app/AppResources.h"

#include "imageio/JPEGImage.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace {

// Raised by FindAppResource when no entry of the table has the name asked for.
class EResNotFound : public Exception {
  public:
    using Exception::Exception;
};

// The resource's bytes in a stream, positioned at their start.
void Fill(TMemoryStream& Stream, const TAppResource& Resource) {
    Stream.WriteBuffer(Resource.Data, int32_t(Resource.Size));
    // Rewinds the stream so that the loader reads from the first byte, not from the end left by
    // the write.
    Stream.SetPosition(0);
}

} // namespace

const TAppResource& FindAppResource(const std::string& Name) {
    // Searches in table order with an exact, case-sensitive match, so the first entry of a
    // duplicated name wins.
    for (size_t i = 0; i < gAppResourceCount; ++i)
        if (Name == gAppResources[i].Name) return gAppResources[i];
    throw EResNotFound(Format("Resource %s not found", Name));
}

void LoadResourceBitmap(const std::string& Name, TBitmap* Bitmap) {
    TMemoryStream stream;
    Fill(stream, FindAppResource(Name));
    Bitmap->LoadFromStream(&stream);
}

void LoadResourcePicture(const std::string& Name, TPicture* Picture) {
    TMemoryStream stream;
    Fill(stream, FindAppResource(Name));
    // The extension picks the decoder: "photos/a.JPG" lowercases to ".jpg" and goes to the JPEG
    // picture, while any other extension is read as a bitmap.
    if (LowerCase(ExtractFileExt(Name)) == ".jpg") {
        TJPEGImage jpeg;
        jpeg.LoadFromStream(&stream);
        Picture->SetGraphic(&jpeg);
    } else {
        TBitmap bitmap;
        bitmap.LoadFromStream(&stream);
        Picture->SetGraphic(&bitmap);
    }
}
