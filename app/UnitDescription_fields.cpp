// Where each format keeps a picture's description, reading it from the parameters of the picture just
// loaded, and writing it back into the file without encoding the picture again: an IPTC block injected
// into a JPEG, the description field rewritten in the file's own bytes for the other formats. The fields
// hold the file's bytes; the description is their text in UTF-8, and goes back in the code page the
// field had.
#include "app/UnitDescription.h"

#include <initializer_list>

#include "imagecore/ieiptc.h"
#include "imagecore/ietext.h"
#include "imageio/Giffilter.h"
#include "imageio/Ietgafil.h"
#include "imageio/Pxmfilt.h"
#include "imageio/Tiffilt.h"
#include "imageview/DarurId.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr int32_t kCaptionRecord = 2, kCaptionDataSet = 120;

enum TDescriptionGroup { dgNone, dgJPEG, dgTIFF, dgTGA, dgGIF, dgPNM };

// The group is decided by the extension alone, in any case.
TDescriptionGroup GroupOf(const std::string& Path) {
    struct Row {
        TDescriptionGroup group;
        std::initializer_list<const char*> exts;
    };
    static const Row rows[] = {
        {dgJPEG, {".jpg", ".jpeg", ".jpe"}},
        {dgTIFF, {".tif", ".tiff", ".fax", ".g3n", ".g3f"}},
        {dgTGA, {".tga", ".targa", ".vda", ".icb", ".vst", ".pix"}},
        {dgGIF, {".gif"}},
        {dgPNM, {".pxm", ".ppm", ".pgm", ".pbm"}},
    };
    const std::string ext = LowerCase(ExtractFileExt(Path));
    for (const Row& r : rows)
        for (const char* e : r.exts)
            if (ext == e) return r.group;
    return dgNone;
}

std::string FirstLine(const TStringList* Lines) {
    return Lines && Lines->GetCount() > 0 ? Lines->Get(0) : "";
}

// Text as the new bytes of a field that holds Field.
void SetText(std::string& Field, const std::string& Text) { Field = IEEncodeText(Text, Field); }

// A description kept in a comment list is its first line: replaced, or added to an empty list.
void SetFirstLine(TStringList& Lines, const std::string& Text) {
    const std::string bytes = IEEncodeText(Text, FirstLine(&Lines));
    if (Lines.GetCount() > 0)
        Lines.Put(0, bytes);
    else
        Lines.Add(bytes);
}

[[noreturn]] void Refuse(const std::string& Path, const std::string& Why) {
    throw EDescriptionError(Format("The description was not saved: %s %s.", Path, Why));
}

// The caption item's position: the one the last read gave, unless the list no longer has a caption
// there (then it is looked up again, or added).
int32_t CaptionIndex(TIEIPTCInfoList& Iptc, int32_t Index) {
    if (Index >= 0 && Index < Iptc.GetCount() && Iptc.GetRecordNumber(Index) == kCaptionRecord &&
        Iptc.GetDataSet(Index) == kCaptionDataSet)
        return Index;
    Index = Iptc.IndexOf(kCaptionRecord, kCaptionDataSet);
    return Index >= 0 ? Index : Iptc.AddStringItem(kCaptionRecord, kCaptionDataSet, "");
}

// A caption that is UTF-8 beyond plain ASCII makes the block declare UTF-8, as readers otherwise take
// its bytes for Latin-1.
void WriteJpegCaption(TDarurId* View, const std::string& Path, const std::string& Text, int32_t Index) {
    TIEIPTCInfoList& iptc = *View->GetIOParams().IPTC_Info;
    const int32_t index = CaptionIndex(iptc, Index);
    const std::string bytes = IEEncodeText(Text, iptc.GetStrings(index), IPTCDeclaresUTF8(iptc));
    iptc.SetStrings(index, bytes);
    if (!IEIsASCII(bytes) && IEIsUTF8(bytes)) IPTCDeclareUTF8(iptc);
    if (!View->InjectJpegIPTC(Path)) Refuse(Path, "is not a JPEG file");
}

// Reading the whole file, the edit puts the description into its bytes and leaves the others as they
// were: saving the picture anew would lose what the library does not hold (bit depth, alpha, tags,
// frames). The file is replaced only once the edit is complete.
template <typename Edit> void RewriteFile(const std::string& Path, const char* Kind, Edit&& EditBytes) {
    TMemoryStream file;
    file.LoadFromFile(Path);
    if (!EditBytes(file)) Refuse(Path, Format("is not a %s file whose structure the edit can follow", Kind));
    file.SaveToFile(Path);
}

// The field's bytes as they are in the file.
std::string DescriptionBytes(TDarurId* View, const std::string& Path, int32_t& Index) {
    TIOParamsVals& params = View->GetIOParams();
    switch (GroupOf(Path)) {
    case dgJPEG: {
        TIEIPTCInfoList& iptc = *params.IPTC_Info;
        Index = iptc.IndexOf(kCaptionRecord, kCaptionDataSet);
        if (Index == -1) {
            iptc.AddStringItem(kCaptionRecord, kCaptionDataSet, "");
            Index = iptc.IndexOf(kCaptionRecord, kCaptionDataSet);
        }
        return iptc.GetStrings(Index);
    }
    case dgTIFF:
        return params.TIFF_ImageDescription;
    case dgTGA:
        return params.TGA_Descriptor;
    case dgGIF:
        return FirstLine(params.GIF_Comments.get());
    case dgPNM:
        return FirstLine(params.PXM_Comments.get());
    case dgNone:
        break;
    }
    return {};
}

} // namespace

bool HoldsDescription(const std::string& Path) { return GroupOf(Path) != dgNone; }

std::string ReadDescription(TDarurId* View, const std::string& Path, int32_t& Index) {
    return IEDecodeText(DescriptionBytes(View, Path, Index));
}

void WriteDescription(TDarurId* View, const std::string& Path, const std::string& Text, int32_t Index) {
    TIOParamsVals& params = View->GetIOParams();
    switch (GroupOf(Path)) {
    case dgJPEG:
        return WriteJpegCaption(View, Path, Text, Index);
    case dgTIFF:
        SetText(params.TIFF_ImageDescription, Text);
        return RewriteFile(Path, "TIFF", [&](TMemoryStream& File) {
            return TIFFReplaceDescription(File, params.TIFF_ImageIndex, params.TIFF_ImageDescription);
        });
    case dgTGA:
        SetText(params.TGA_Descriptor, Text);
        return RewriteFile(Path, "Targa", [&](TMemoryStream& File) {
            return TGAReplaceDescription(File, params.TGA_Descriptor);
        });
    case dgGIF:
        SetFirstLine(*params.GIF_Comments, Text);
        return RewriteFile(Path, "GIF", [&](TMemoryStream& File) {
            return GIFReplaceDescription(File, params.GIF_Comments->Get(0));
        });
    case dgPNM:
        SetFirstLine(*params.PXM_Comments, Text);
        return RewriteFile(Path, "PNM", [&](TMemoryStream& File) {
            return PXMReplaceDescription(File, params.PXM_Comments->Get(0));
        });
    case dgNone:
        break;
    }
}

bool LoadDescribedPicture(TDarurId* View, const std::string& Path) {
    View->LoadFromFile(Path);
    const bool loaded = !View->GetAborting();
    View->ParamsFromFile(Path);
    return loaded;
}
