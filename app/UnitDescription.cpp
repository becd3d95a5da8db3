// Reading descriptions: the file's extension picks where its format keeps the text.
#include "app/UnitDescription.h"

#include <initializer_list>

#include "imagecore/ieiptc.h"
#include "imageview/DarurId.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

enum TDescriptionGroup { dgNone, dgJPEG, dgTIFF, dgTGA, dgGIF, dgPNM };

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

} // namespace

std::string ReadDescription(TDarurId* View, const std::string& Path, int32_t& Index) {
    TIOParamsVals& params = View->GetIOParams();
    switch (GroupOf(Path)) {
    case dgJPEG: {
        TIEIPTCInfoList& iptc = *params.IPTC_Info;
        Index = iptc.IndexOf(2, 120);
        if (Index == -1) {
            iptc.AddStringItem(2, 120, "");
            Index = iptc.IndexOf(2, 120);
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
