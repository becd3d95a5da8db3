// TGraphic's file handling, the picture container with its registry of file extensions, and the icon
// and metafile containers.
#include <algorithm>
#include <mutex>

#include "platform/rtl/Filer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace {

// The extension without its dot, in lower case ("" when there is none).
std::string LowerExtension(const std::string& fileName) {
    // ExtractFileExt gives the extension with its dot, so substr(1) drops it: "Photo.BMP" gives
    // ".BMP" and then "bmp".
    const std::string ext = ExtractFileExt(fileName);
    return ext.empty() ? ext : LowerCase(ext.substr(1));
}

// The vector's order is both the lookup order of FactoryOf and the order of GraphicFilter's
// entries. "emf" and "wmf" both make a TMetafile.
struct Registry {
    std::mutex lock;
    std::vector<TPicture::TFileFormat> formats;
    Registry() {
        formats.push_back({"bmp", "Bitmaps", [] { return new TBitmap; }});
        formats.push_back({"ico", "Icons", [] { return new TIcon; }});
        formats.push_back({"emf", "Enhanced Metafiles", [] { return new TMetafile; }});
        formats.push_back({"wmf", "Metafiles", [] { return new TMetafile; }});
    }
};

// The function-local static builds the table with its built-in entries on first use. Every reader
// and writer of formats takes its lock.
Registry& Formats() {
    static Registry r;
    return r;
}

// The factory registered for a lower-case extension; empty when there is none.
TGraphicFactory FactoryOf(const std::string& ext) {
    // The factory is returned by copy, so callers such as LoadFromFile run it after the lock is
    // released.
    std::lock_guard<std::mutex> lock(Formats().lock);
    for (const TPicture::TFileFormat& f : Formats().formats)
        if (f.Extension == ext) return f.Factory;
    return nullptr;
}

// Drops the entry of a lower-case extension; the caller holds the registry's lock.
void EraseFormat(std::vector<TPicture::TFileFormat>& list, const std::string& ext) {
    // This removes every entry with that extension, so registering an extension again replaces it
    // rather than adding a second entry.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TPicture::TFileFormat& f) { return f.Extension == ext; }),
               list.end());
}

// The copy is made through Assign, so each stored graphic owns its own bitmap. A null source gives
// null.
std::unique_ptr<TBitmap> CopyOf(TBitmap* Value) {
    if (!Value) return nullptr;
    auto b = std::make_unique<TBitmap>();
    b->Assign(Value);
    return b;
}

} // namespace

// TGraphic

void TGraphic::Changed(TObject* Sender) {
    // TPicture::Take hooks OnChange, so a graphic's change also reaches the picture that holds it.
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool Value) {
    // Setting the value it already has sends no change notice.
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed(this);
}

void TGraphic::SetModified(bool Value) {
    // Setting true notifies listeners through Changed; clearing only resets the flag, silently.
    if (Value)
        Changed(this);
    else
        FModified = false;
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream s(FileName, fmOpenRead);
    LoadFromStream(&s);
}

void TGraphic::SaveToFile(const std::string& FileName) {
    // The whole image is built in memory first, so an exception from SaveToStream comes before the
    // file is touched.
    TMemoryStream image;
    SaveToStream(&image);
    image.SaveToFile(FileName);
}

bool TGraphic::Equals(TGraphic* Graphic) {
    // Graphics of different dynamic types are never equal. Two empty ones are equal, and an empty
    // one never equals a non-empty one. Otherwise the saved bytes are compared.
    if (!Graphic || typeid(*Graphic) != typeid(*this)) return false;
    if (GetEmpty() || Graphic->GetEmpty()) return GetEmpty() && Graphic->GetEmpty();
    TMemoryStream mine, theirs;
    SaveToStream(&mine);
    Graphic->SaveToStream(&theirs);
    return mine.GetSize() == theirs.GetSize() &&
           std::equal(static_cast<const uint8_t*>(mine.GetMemory()),
                      static_cast<const uint8_t*>(mine.GetMemory()) + mine.GetSize(),
                      static_cast<const uint8_t*>(theirs.GetMemory()));
}

void TGraphic::DefineProperties(TFiler* Filer) {
    auto* ancestor = dynamic_cast<TGraphic*>(Filer->GetAncestor());
    // Against an ancestor, data is written only where it differs; without one, only when the
    // graphic is not empty.
    const bool hasData = ancestor ? !Equals(ancestor) : !GetEmpty();
    Filer->DefineBinaryProperty(
        "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); }, hasData);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg) {
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

// TSharedImage

void TSharedImage::Release() {
    // The last Release frees the handle and deletes the object, so it must be heap-allocated and
    // not used afterwards.
    if (--FRefCount > 0) return;
    FreeHandle();
    delete this;
}

// TPicture

TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

// This owns NewGraphic and deletes the previous graphic. It fires Changed even when the new
// graphic is null.
void TPicture::Take(TGraphic* NewGraphic) {
    FGraphic.reset(NewGraphic);
    if (FGraphic) FGraphic->OnChange = [this](TObject* s) { Changed(s); };
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    // Assigning the picture's own graphic to itself is skipped, since it would only rebuild an
    // identical copy.
    if (Value == FGraphic.get()) return;
    if (!Value) {
        Take(nullptr);
        return;
    }
    // The copy is completed before Take. If NewInstance or Assign throws, the picture keeps its
    // old graphic.
    std::unique_ptr<TGraphic> copy(Value->NewInstance());
    if (!copy) copy = std::make_unique<TBitmap>();
    copy->Assign(Value);
    Take(copy.release());
}

void TPicture::Assign(const TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
        return;
    }
    // A picture source with no graphic clears this picture.
    if (auto* p = dynamic_cast<const TPicture*>(Source)) {
        SetGraphic(p->FGraphic.get());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(const_cast<TGraphic*>(g));
        return;
    }
    TPersistent::Assign(Source);
}

TBitmap* TPicture::GetBitmap() {
    // When the current graphic is not a TBitmap or a subclass, it is discarded for an empty
    // bitmap. GetIcon and GetMetafile do the same for their classes.
    auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!b) Take(b = new TBitmap);
    return b;
}

TIcon* TPicture::GetIcon() {
    auto* i = dynamic_cast<TIcon*>(FGraphic.get());
    if (!i) Take(i = new TIcon);
    return i;
}

TMetafile* TPicture::GetMetafile() {
    auto* m = dynamic_cast<TMetafile*>(FGraphic.get());
    if (!m) Take(m = new TMetafile);
    return m;
}

void TPicture::LoadFromFile(const std::string& FileName) {
    std::string ext = LowerExtension(FileName);
    // The extension alone picks the class. The file is fully loaded before Take, so a failed load
    // leaves the picture unchanged.
    TGraphicFactory factory = FactoryOf(ext);
    if (!factory) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    std::unique_ptr<TGraphic> g(factory());
    g->LoadFromFile(FileName);
    Take(g.release());
}

void TPicture::SaveToFile(const std::string& FileName) {
    // An empty picture writes no file.
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  TGraphicFactory Factory) {
    // The dummy "x." lets LowerExtension work on a bare extension: "PNG" becomes "x.PNG" and then
    // "png".
    std::string ext = LowerExtension("x." + Extension);
    std::lock_guard<std::mutex> lock(Formats().lock);
    EraseFormat(Formats().formats, ext);
    // New or replaced entries go to the end of the list.
    Formats().formats.push_back({ext, Description, std::move(Factory)});
}

void TPicture::UnregisterFileFormat(const std::string& Extension) {
    std::string ext = LowerExtension("x." + Extension);
    std::lock_guard<std::mutex> lock(Formats().lock);
    EraseFormat(Formats().formats, ext);
}

TGraphicClass TPicture::FileFormatClass(const std::string& Extension) {
    return TGraphicClass::Made(FactoryOf(LowerExtension("x." + Extension)));
}

// A copy is returned, so callers iterate without holding the lock.
std::vector<TPicture::TFileFormat> TPicture::FileFormats() {
    std::lock_guard<std::mutex> lock(Formats().lock);
    return Formats().formats;
}

// For bmp and ico this gives "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons
// (*.ico)|*.ico".
std::string TPicture::GraphicFilter() {
    std::vector<TFileFormat> formats = FileFormats();
    std::string all, each;
    for (const TFileFormat& f : formats) {
        all += (all.empty() ? "*." : ";*.") + f.Extension;
        each += "|" + f.Description + " (*." + f.Extension + ")|*." + f.Extension;
    }
    return "All (" + all + ")|" + all + each;
}

// TGraphicClass

TGraphicClass TGraphicClass::Made(TGraphicFactory Factory) {
    // One sample is built only to learn its dynamic type; it is deleted on return. An empty
    // factory, or one that returns null, gives an empty class.
    if (!Factory) return {};
    std::unique_ptr<TGraphic> sample(Factory());
    if (!sample) return {};
    const TGraphic& graphic = *sample;
    return {&typeid(graphic), std::move(Factory)};
}

// TStoredGraphic

TStoredGraphic::TStoredGraphic() = default;
TStoredGraphic::~TStoredGraphic() = default;

void TStoredGraphic::AssignStored(const TStoredGraphic& Source) {
    // The byte image is copied and the cached bitmap deep-copied, with a single change notice at
    // the end.
    FData = Source.FData;
    FImage = CopyOf(Source.FImage.get());
    FWidth = Source.FWidth, FHeight = Source.FHeight;
    FTransparent = Source.FTransparent;
    Changed(this);
}

// New data drops the cached bitmap, and negative sizes are clamped to 0.
void TStoredGraphic::Store(std::vector<uint8_t> Data, int32_t W, int32_t H) {
    FData = std::move(Data);
    FImage.reset();
    FWidth = std::max(W, 0), FHeight = std::max(H, 0);
    Changed(this);
}

std::vector<uint8_t> TStoredGraphic::ReadRest(TStream* Stream) {
    // This reads from the current position to the end. The 1 GiB cap keeps the int32_t count
    // passed to ReadBuffer in range. A position past the end gives a negative count, which is
    // rejected.
    int64_t n = Stream->GetSize() - Stream->GetPosition();
    if (n < 0 || n > (int64_t(1) << 30)) throw EInvalidGraphic("Graphic data is too large");
    std::vector<uint8_t> data(static_cast<size_t>(n));
    Stream->ReadBuffer(data.data(), int32_t(n));
    return data;
}

void TStoredGraphic::SaveToStream(TStream* Stream) {
    // Empty data writes nothing, so an empty graphic saves as zero bytes.
    if (!FData.empty()) Stream->WriteBuffer(FData.data(), int32_t(FData.size()));
}

void TStoredGraphic::SetImage(TBitmap* Value) {
    FImage = CopyOf(Value);
    // A null image keeps the previous width and height.
    if (FImage) FWidth = FImage->GetWidth(), FHeight = FImage->GetHeight();
    Changed(this);
}

void TStoredGraphic::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (!FImage) return;
    // Transparency is pushed on every draw, so the bitmap follows the graphic's current setting.
    FImage->SetTransparent(GetTransparent());
    FImage->Draw(ACanvas, Rect);
}

// TMetafile

void TMetafile::Assign(const TPersistent* Source) {
    if (auto* m = dynamic_cast<const TMetafile*>(Source)) {
        FEnhanced = m->FEnhanced;
        FMMWidth = m->FMMWidth, FMMHeight = m->FMMHeight;
        return AssignStored(*m);
    }
    TGraphic::Assign(Source);
}

void TMetafile::LoadFromStream(TStream* Stream) {
    std::vector<uint8_t> data = ReadRest(Stream);
    METAFILEFRAME frame{};
    if (!GetMetafileFrame(data.data(), data.size(), &frame)) throw EInvalidGraphic("Metafile is not valid");
    // Frame units are scaled to screen pixels and, below, to hundredths of a millimetre (2540 per
    // inch). For example, 1000 units at 1000 per inch on a 96-dpi screen give 96 pixels and 2540.
    const int32_t w = MulDiv(frame.width, GetDeviceCaps(nullptr, LOGPIXELSX), frame.unitsPerInch);
    const int32_t h = MulDiv(frame.height, GetDeviceCaps(nullptr, LOGPIXELSY), frame.unitsPerInch);
    FEnhanced = frame.enhanced;
    FMMWidth = MulDiv(frame.width, 2540, frame.unitsPerInch);
    FMMHeight = MulDiv(frame.height, 2540, frame.unitsPerInch);
    Store(std::move(data), w, h);
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect) {
    const std::vector<uint8_t>& data = GetData();
    // Without metafile data, drawing falls back to the stored bitmap, if any.
    if (data.empty()) return TStoredGraphic::Draw(ACanvas, Rect);
    PlayMetafile(ACanvas->GetHandle(), data.data(), data.size(), &Rect);
}
