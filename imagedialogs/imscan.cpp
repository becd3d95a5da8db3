// The scanner's parameters: defaults, copies and the program's identity.
#include "imagedialogs/imscan.h"

#include "imagecore/ieutils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// At most 32 bytes, cut before a UTF-8 character that would not fit whole.
std::string Cut32(const std::string& Value) {
    // Strings of 32 bytes or fewer are returned as they are.
    if (Value.size() <= 32) return Value;
    size_t n = 32;
    // Value[n] is the first byte that would be dropped. While it is a UTF-8 continuation byte, the
    // cut moves back to the start of that character. For example, a 3-byte character at bytes 31
    // to 33 gives n = 31 and a 31-byte result.
    while (n > 0 && (uint8_t(Value[n]) & 0xC0) == 0x80)
        --n;
    return Value.substr(0, n);
}

// The capability lists, in one order.
std::array<TIEList*, 9> Lists(TIETWSourceCaps& c) {
    // This list drives the clearing of every capability list in SetDefaultParams.
    return {&c.XResolution, &c.YResolution, &c.XScaling,   &c.YScaling,    &c.PixelType,
            &c.Orientation, &c.Contrast,    &c.Brightness, &c.StandardSize};
}

} // namespace

TIETWainParams::TIETWainParams(TComponent* Owner, bool MultiImageOwner)
    : FOwner(Owner), FMultiImageOwner(MultiImageOwner) {
    SetDefaultParams();
}

TIETWainParams::~TIETWainParams() {
    // The connection is freed with no owner window, because the owner may already be gone during
    // destruction.
    IETW_FreeResources(FShared, nullptr);
    SetDefaultParams();
}

void TIETWainParams::SetDefaultParams() {
    FSources.clear();
    FSourceListFilled = false;
    FCapabilitiesFilled = false;
    FSelectedSource = 0;
    FShowSourceDialog = true;
    TIETWSourceCaps& c = FCapabilities;
    for (TIEList* list : Lists(c))
        list->Clear();
    c.Gamma = 2.2;
    c.PhysicalHeight = c.PhysicalWidth = 0;
    // Feeder, duplex and automatic feeding default to on only for a multi-image owner.
    c.FeederEnabled = c.DuplexEnabled = c.AutoFeed = FMultiImageOwner;
    c.Indicators = true;
    c.AcquireFrame = {};
    c.BufferedTransfer = true;
    c.AcquireFrameEnabled = false;
    c.Threshold = 128;
    c.UndefinedImageSize = false;
    FAppVersionInfo.clear();
    FAppManufacturer.clear();
    FAppProductFamily.clear();
    FAppProductName.clear();
}

void TIETWainParams::Assign(const TIETWainParams* Source) {
    if (!Source || Source == this) return;
    FShowSourceDialog = Source->FShowSourceDialog;
    FSelectedSource = Source->FSelectedSource;
    FSourceListFilled = Source->FSourceListFilled;
    FSources = Source->FSources;
    // What the source itself said stays this object's own.
    TIETWSourceCaps& c = FCapabilities;
    // FCapabilitiesFilled is not copied, so this object still reads its own source's capabilities
    // on first use.
    const bool loaded = c.FeederLoaded, duplex = c.DuplexSupported, detectable = c.PaperDetectable;
    c = Source->FCapabilities;
    c.FeederLoaded = loaded, c.DuplexSupported = duplex, c.PaperDetectable = detectable;
    FAppVersionInfo = Source->FAppVersionInfo;
    FAppManufacturer = Source->FAppManufacturer;
    FAppProductFamily = Source->FAppProductFamily;
    FAppProductName = Source->FAppProductName;
}

void TIETWainParams::SetAppVersionInfo(const std::string& Value) { FAppVersionInfo = Cut32(Value); }
void TIETWainParams::SetAppManufacturer(const std::string& Value) { FAppManufacturer = Cut32(Value); }
void TIETWainParams::SetAppProductFamily(const std::string& Value) { FAppProductFamily = Cut32(Value); }
void TIETWainParams::SetAppProductName(const std::string& Value) { FAppProductName = Cut32(Value); }

HWND TIETWainParams::OwnerWindow() const { return IEFindHandle(FOwner); }

void TIETWainParams::FreeResources() {
    // Clearing the shared state afterwards makes the next scanner call load the manager and window
    // again.
    IETW_FreeResources(FShared, OwnerWindow());
    FShared = {};
}

void TIETWainParams::FillSourceListData() {
    // The list is asked for only once; SetDefaultParams clears the flag so the next request lists
    // the sources anew.
    if (FSourceListFilled) return;
    IETW_GetSourceList(FSources, FShared, OwnerWindow());
    FSourceListFilled = true;
}

int32_t TIETWainParams::GetSourceCount() {
    FillSourceListData();
    return int32_t(FSources.size());
}

std::string TIETWainParams::GetSourceName(int32_t Index) {
    FillSourceListData();
    // A negative index or one past the list's end gives an empty name rather than an error.
    return Index >= 0 && size_t(Index) < FSources.size() ? FSources[size_t(Index)].ProductName : "";
}

namespace {
bool StartsWithIgnoringCase(const std::string& Name, const std::string& Prefix) {
    return SameText(Name.substr(0, Prefix.size()), Prefix);
}
} // namespace

bool TIETWainParams::SelectSourceByName(const std::string& Name) {
    FillSourceListData();
    for (size_t i = 0; i < FSources.size(); ++i)
        if (StartsWithIgnoringCase(FSources[i].ProductName, Name)) {
            if (int32_t(i) != FSelectedSource) SetSelectedSource(int32_t(i));
            return true;
        }
    return false;
}

int32_t TIETWainParams::GetDefaultSource() {
    FillSourceListData();
    const std::string name = IETW_GetDefaultSource(FShared, OwnerWindow());
    for (size_t i = 0; i < FSources.size(); ++i)
        if (!name.empty() && StartsWithIgnoringCase(FSources[i].ProductName, name)) return int32_t(i);
    return 0;
}

void TIETWainParams::SetSelectedSource(int32_t Index) {
    if (Index == FSelectedSource) return;
    FSelectedSource = Index;
    // Clearing the flag before FillCapabilities forces the new source's capabilities to be read
    // instead of keeping the old source's values.
    FCapabilitiesFilled = false;
    FillCapabilities();
}

void TIETWainParams::FillCapabilities() {
    if (!FCapabilitiesFilled) GetFromScanner();
}

void TIETWainParams::GetFromScanner() {
    IETW_GetCapabilities(this, FCapabilities, false, FShared, OwnerWindow());
    FCapabilitiesFilled = true;
}

void TIETWainParams::Update() {
    // Passing true makes the call write this object's values to the source before reading them
    // back.
    IETW_GetCapabilities(this, FCapabilities, true, FShared, OwnerWindow());
    FCapabilitiesFilled = true;
}
