// A source's capabilities mapped onto its SANE options: resolution, pixel type (mode and depth),
// contrast, brightness and threshold, the bed's size and the scan area, the feeder and duplex through
// "source"; what the device has no option for answers as a capability the source cannot get.
#include <cstring>

#include "platform/rtl/Windows.h"
#include "platform/vcl/Twain_internal.h"

namespace platform::detail {
namespace {

// SANE gives geometry in millimetres, while the protocol side uses inches (ICAP_UNITS is fixed to
// inches). For example, 215.9 mm / 25.4 gives 8.5 in.
constexpr double kMmPerInch = 25.4;

// A container in a new movable block, or null when memory can't be had.
template <typename T>
TW_HANDLE NewContainer(size_t Extra, T** Out) {
    // GHND gives a movable, zero-filled block of sizeof(T) plus Extra bytes. The block is returned
    // locked, and each caller unlocks it once it has filled it.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(T) + Extra);
    // *Out is written only when the allocation succeeds, so callers check the handle before
    // touching the pointer.
    if (h) *Out = static_cast<T*>(GlobalLock(h));
    return h;
}

// The handle goes into Cap.hContainer and is not freed here, so the caller owns it. Item is stored
// as a full 32-bit value whatever Type says.
TW_UINT16 OneValue(TW_CAPABILITY& Cap, TW_UINT16 Type, uint32_t Item) {
    TW_ONEVALUE* v = nullptr;
    Cap.hContainer = NewContainer(0, &v);
    if (!Cap.hContainer) return TWRC_FAILURE;
    v->ItemType = Type;
    std::memcpy(&v->Item, &Item, sizeof Item);
    GlobalUnlock(Cap.hContainer);
    Cap.ConType = TWON_ONEVALUE;
    return TWRC_SUCCESS;
}

// Items are packed at 4 bytes for FIX32 and 2 bytes otherwise; the first itemSize bytes of each
// 32-bit value are copied. For example, three pixel types take 6 extra bytes. DefaultIndex is
// always 0.
TW_UINT16 Enumeration(TW_CAPABILITY& Cap, TW_UINT16 Type, const std::vector<uint32_t>& Items, size_t Current) {
    const size_t itemSize = Type == TWTY_FIX32 ? 4 : 2;
    TW_ENUMERATION* e = nullptr;
    Cap.hContainer = NewContainer(Items.size() * itemSize, &e);
    if (!Cap.hContainer) return TWRC_FAILURE;
    e->ItemType = Type;
    e->NumItems = uint32_t(Items.size());
    e->CurrentIndex = uint32_t(Current);
    e->DefaultIndex = 0;
    for (size_t i = 0; i < Items.size(); ++i)
        std::memcpy(e->ItemList + i * itemSize, &Items[i], itemSize);
    GlobalUnlock(Cap.hContainer);
    Cap.ConType = TWON_ENUMERATION;
    return TWRC_SUCCESS;
}

// Every field is FIX32, and DefaultValue is reported as the current value.
TW_UINT16 Range(TW_CAPABILITY& Cap, double Min, double Max, double Step, double Current) {
    TW_RANGE* r = nullptr;
    Cap.hContainer = NewContainer(0, &r);
    if (!Cap.hContainer) return TWRC_FAILURE;
    *r = {TWTY_FIX32, Fix32Bits(Min), Fix32Bits(Max), Fix32Bits(Step), Fix32Bits(Current), Fix32Bits(Current)};
    GlobalUnlock(Cap.hContainer);
    Cap.ConType = TWON_RANGE;
    return TWRC_SUCCESS;
}

// The 256 extra zeroed bytes mean a string cut to 255 characters still ends in a zero. The text
// starts right after ItemType, at offset 2, running over Item into the extra space; a
// 300-character caption keeps its first 255.
TW_UINT16 Text(TW_CAPABILITY& Cap, const std::string& Value) {
    TW_ONEVALUE* v = nullptr;
    Cap.hContainer = NewContainer(256, &v);
    if (!Cap.hContainer) return TWRC_FAILURE;
    v->ItemType = TWTY_STR255;
    std::memcpy(reinterpret_cast<char*>(v) + 2, Value.data(), std::min<size_t>(Value.size(), 255));
    GlobalUnlock(Cap.hContainer);
    Cap.ConType = TWON_ONEVALUE;
    return TWRC_SUCCESS;
}

// The value a MSG_SET container asks for: a one-value's item, an enumeration's current item or a
// range's current value; FIX32 items as reals.
bool RequestedValue(const TW_CAPABILITY& Cap, double& Value) {
    // Every read is bounded by GlobalSize, so a short or malformed container yields false instead
    // of reading past the block.
    if (!Cap.hContainer) return false;
    const size_t size = GlobalSize(Cap.hContainer);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(Cap.hContainer));
    // Six bytes is the size of a one-value, the smallest container accepted.
    if (!p || size < 6) return GlobalUnlock(Cap.hContainer), false;
    TW_UINT16 type;
    std::memcpy(&type, p, 2);
    uint32_t bits = 0;
    bool ok = true;
    if (Cap.ConType == TWON_ONEVALUE) {
        std::memcpy(&bits, p + 2, 4);
    } else if (Cap.ConType == TWON_RANGE && size >= sizeof(TW_RANGE)) {
        std::memcpy(&bits, p + offsetof(TW_RANGE, CurrentValue), 4);
    } else if (Cap.ConType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList)) {
        TW_UINT32 count, current;
        std::memcpy(&count, p + offsetof(TW_ENUMERATION, NumItems), 4);
        std::memcpy(&current, p + offsetof(TW_ENUMERATION, CurrentIndex), 4);
        const size_t itemSize = type == TWTY_FIX32 ? 4 : 2;
        const size_t at = offsetof(TW_ENUMERATION, ItemList) + size_t(current) * itemSize;
        // The index must lie within NumItems and its item within the block; otherwise nothing is
        // read.
        ok = current < count && at + itemSize <= size;
        if (ok) std::memcpy(&bits, p + at, itemSize);
    } else {
        ok = false;
    }
    GlobalUnlock(Cap.hContainer);
    if (!ok) return false;
    if (type == TWTY_FIX32)
        Value = Fix32ToFloat({int16_t(bits & 0xFFFF), uint16_t(bits >> 16)});
    else
        Value = type == TWTY_UINT16 || type == TWTY_BOOL ? double(bits & 0xFFFF) : double(bits);
    return true;
}

// A number option answered as a range or a list of reals, a single value as a one-value.
TW_UINT16 NumberCap(TSaneDevice& d, const char* Name, TW_CAPABILITY& Cap, double Scale = 1) {
    // This fails when the option is missing or its current value can't be read. Scale turns option
    // units into capability units; every caller here leaves it at 1.
    const TSaneOption* o = d.Find(Name);
    double current = 0;
    if (!o || !d.GetNumber(Name, current)) return TWRC_FAILURE;
    current *= Scale;
    if (o->Constraint == scRange) return Range(Cap, o->Min * Scale, o->Max * Scale, o->Quant * Scale, current);
    if (o->Constraint == scWordList) {
        std::vector<uint32_t> items;
        size_t at = 0;
        for (size_t i = 0; i < o->Words.size(); ++i) {
            items.push_back(Fix32Bits(o->Words[i] * Scale));
            // The current index is the last word exactly equal to the current value, or 0 when
            // none matches. For example, words {75,150,300} with current 150 give index 1.
            if (o->Words[i] * Scale == current) at = i;
        }
        return Enumeration(Cap, TWTY_FIX32, items, at);
    }
    return OneValue(Cap, TWTY_FIX32, Fix32Bits(current));
}

// A single "resolution" option is preferred, so ICAP_XRESOLUTION and ICAP_YRESOLUTION then share
// it and setting one changes both.
const char* ResolutionOption(TSaneDevice& d, bool Y) {
    if (d.Find("resolution")) return "resolution";
    return Y ? "y-resolution" : "x-resolution";
}

bool Offers(const TSaneOption* o, const std::string& Value) {
    if (!o) return false;
    for (const std::string& s : o->Strings)
        if (s == Value) return true;
    return false;
}

bool DepthOffered(TSaneDevice& d, double Depth) {
    const TSaneOption* o = d.Find("depth");
    // With no depth option, only 8 bits are taken as available.
    if (!o) return Depth == 8;
    for (double w : o->Words)
        if (w == Depth) return true;
    // Besides listed words, a range option accepts any depth within its bounds, inclusive.
    return o->Constraint == scRange && Depth >= o->Min && Depth <= o->Max;
}

std::vector<uint32_t> PixelTypes(TSaneDevice& d) {
    const TSaneOption* mode = d.Find("mode");
    std::vector<uint32_t> types;
    // Black-and-white comes from "Lineart" or from "Gray" at depth 1. The list keeps the order BW,
    // Gray, RGB, and it is empty when there is no mode option.
    if (Offers(mode, "Lineart") || (Offers(mode, "Gray") && DepthOffered(d, 1))) types.push_back(TWPT_BW);
    if (Offers(mode, "Gray")) types.push_back(TWPT_GRAY);
    if (Offers(mode, "Color")) types.push_back(TWPT_RGB);
    return types;
}

int32_t CurrentPixelType(TSaneDevice& d) {
    std::string mode;
    double depth = 8;
    // The result is -1 when mode can't be read or holds another value. Depth stays 8 when it can't
    // be read.
    if (!d.GetString("mode", mode)) return -1;
    d.GetNumber("depth", depth);
    if (mode == "Lineart" || (mode == "Gray" && depth == 1)) return TWPT_BW;
    if (mode == "Gray") return TWPT_GRAY;
    if (mode == "Color") return TWPT_RGB;
    return -1;
}

bool SetPixelType(TSaneDevice& d, int32_t Type) {
    const TSaneOption* mode = d.Find("mode");
    // For black-and-white, "Lineart" is preferred; otherwise Gray at depth 1 is tried.
    if (Type == TWPT_BW && Offers(mode, "Lineart")) return d.SetString("mode", "Lineart");
    const char* name = Type == TWPT_RGB ? "Color" : "Gray";
    if (Type > TWPT_RGB || !Offers(mode, name) || !d.SetString("mode", name)) return false;
    // Depth is forced to 1 for black-and-white and 8 otherwise, and the call succeeds without a
    // depth option. For example, BW on a device without Lineart sets mode Gray and depth 1.
    return !d.Find("depth") || d.SetNumber("depth", Type == TWPT_BW ? 1 : 8);
}

TW_UINT16 PixelTypeCap(TSaneDevice& d, TW_UINT16 MSG, TW_CAPABILITY& Cap) {
    const std::vector<uint32_t> types = PixelTypes(d);
    if (types.empty()) return TWRC_FAILURE;
    if (MSG == MSG_SET) {
        double v;
        return RequestedValue(Cap, v) && SetPixelType(d, int32_t(v)) ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    // When the current type is unknown (-1), the enumeration points at index 0.
    const int32_t current = CurrentPixelType(d);
    size_t at = 0;
    for (size_t i = 0; i < types.size(); ++i)
        if (int32_t(types[i]) == current) at = i;
    return Enumeration(Cap, TWTY_UINT16, types, at);
}

// "source" values that take paper from a feeder.
const char* const kFeederValues[] = {"Automatic Document Feeder", "ADF", "ADF Duplex"};

// The result is the first value whose feeder-ness equals Feeder, with "ADF Duplex" required when
// Duplex is set and excluded otherwise, or empty when none fits. With {"Flatbed","ADF","ADF
// Duplex"}: (true,false) gives "ADF", (false,false) gives "Flatbed", and (true,true) gives "ADF
// Duplex".
std::string FirstOffered(const TSaneOption* o, bool Feeder, bool Duplex) {
    for (const std::string& s : o->Strings)
        if (IsFeeder(s) == Feeder && (!Duplex || s == "ADF Duplex") && (Duplex || s != "ADF Duplex")) return s;
    return {};
}

TW_UINT16 SourceOptionCap(TTwainSource& s, TW_UINT16 Id, TW_UINT16 MSG, TW_CAPABILITY& Cap) {
    TSaneDevice& d = *s.Device;
    const TSaneOption* o = d.Find("source");
    std::string value;
    if (!o || !d.GetString("source", value)) return TWRC_FAILURE;
    const bool feeder = !FirstOffered(o, true, false).empty(), duplex = Offers(o, "ADF Duplex");
    // All five feeder capabilities fail unless "source" offers a non-duplex feeder value.
    if (!feeder) return TWRC_FAILURE;
    double v = 0;
    // A set's requested value is read once here, before dispatching on the capability.
    if (MSG == MSG_SET && !RequestedValue(Cap, v)) return TWRC_FAILURE;
    switch (Id) {
    case CAP_FEEDERENABLED:
        if (MSG != MSG_SET) return OneValue(Cap, TWTY_BOOL, IsFeeder(value));
        // Nothing is written when the source is already in the requested state.
        if ((v != 0) == IsFeeder(value)) return TWRC_SUCCESS;
        return d.SetString("source", FirstOffered(o, v != 0, false)) ? TWRC_SUCCESS : TWRC_FAILURE;
    case CAP_DUPLEXENABLED:
        if (MSG != MSG_SET) return OneValue(Cap, TWTY_BOOL, value == "ADF Duplex");
        // Without duplex, turning it off succeeds and turning it on fails.
        if (!duplex) return v != 0 ? TWRC_FAILURE : TWRC_SUCCESS;
        // Turning duplex off while a non-feeder source is selected leaves "source" unchanged.
        if ((v != 0) == (value == "ADF Duplex") || (v == 0 && !IsFeeder(value))) return TWRC_SUCCESS;
        // For example, current "ADF" with v=1 switches to "ADF Duplex".
        return d.SetString("source", FirstOffered(o, true, v != 0)) ? TWRC_SUCCESS : TWRC_FAILURE;
    case CAP_DUPLEX:
        // This reports as UINT16 whether the device offers duplex at all.
        return MSG == MSG_SET ? TWRC_FAILURE : OneValue(Cap, TWTY_UINT16, duplex);
    case CAP_FEEDERLOADED:
        // This reports whether a feeder value is selected; no paper sensor is read.
        return MSG == MSG_SET ? TWRC_FAILURE : OneValue(Cap, TWTY_BOOL, IsFeeder(value));
    case CAP_AUTOFEED:
        // AutoFeed is kept on the source only; no device option is changed.
        if (MSG == MSG_SET) return s.AutoFeed = v != 0, TWRC_SUCCESS;
        return OneValue(Cap, TWTY_BOOL, s.AutoFeed);
    default:
        return TWRC_FAILURE;
    }
}

// A stored switch of the source that no option stands behind.
TW_UINT16 FlagCap(bool& Flag, TW_UINT16 MSG, TW_CAPABILITY& Cap) {
    double v;
    // The flag changes only when the requested value can be read.
    if (MSG == MSG_SET) return RequestedValue(Cap, v) ? (Flag = v != 0, TWRC_SUCCESS) : TWRC_FAILURE;
    return OneValue(Cap, TWTY_BOOL, Flag);
}

// A capability only one value of which the source can do.
TW_UINT16 FixedCap(TW_UINT16 MSG, TW_CAPABILITY& Cap, TW_UINT16 Value) {
    double v;
    // A set succeeds only for the one supported value; nothing is stored.
    if (MSG == MSG_SET) return RequestedValue(Cap, v) && v == Value ? TWRC_SUCCESS : TWRC_FAILURE;
    return OneValue(Cap, TWTY_UINT16, Value);
}

TW_UINT16 NumberOptionCap(TSaneDevice& d, const char* Name, TW_UINT16 MSG, TW_CAPABILITY& Cap, double Scale = 1) {
    double v;
    // A set divides by Scale back into option units. Both gets answer the full range or list
    // through NumberCap.
    if (MSG == MSG_SET) return RequestedValue(Cap, v) && d.SetNumber(Name, v / Scale) ? TWRC_SUCCESS : TWRC_FAILURE;
    return NumberCap(d, Name, Cap, Scale);
}

TW_UINT16 BedSize(TSaneDevice& d, const char* Name, TW_UINT16 MSG, TW_CAPABILITY& Cap) {
    const TSaneOption* o = d.Find(Name);
    // This capability is read-only. The bed extent is the maximum of the bottom-right coordinate's
    // range, so Max 297 mm gives about 11.69 in.
    if (MSG == MSG_SET || !o || o->Constraint != scRange) return TWRC_FAILURE;
    return OneValue(Cap, TWTY_FIX32, Fix32Bits(o->Max / kMmPerInch));
}

} // namespace

// Matching is exact and case-sensitive against kFeederValues.
bool IsFeeder(const std::string& SourceValue) {
    for (const char* v : kFeederValues)
        if (SourceValue == v) return true;
    return false;
}

double SourceResolution(TSaneDevice& Device) {
    double v = 0;
    // This reads the X resolution, or the shared one, and gives 0 when it can't be read.
    if (!Device.GetNumber(ResolutionOption(Device, false), v)) return 0;
    return v;
}

TW_UINT16 CapabilityCall(TTwainSource& s, TW_UINT16 MSG, TW_CAPABILITY& Cap) {
    // Only MSG_GET, MSG_GETCURRENT and MSG_SET are served; every other message fails.
    if (MSG != MSG_GET && MSG != MSG_GETCURRENT && MSG != MSG_SET) return TWRC_FAILURE;
    // On gets the handle is cleared first, so a failed get leaves it null. On a set the caller's
    // container is read, not replaced.
    if (MSG != MSG_SET) Cap.hContainer = nullptr;
    TSaneDevice& d = *s.Device;
    switch (Cap.Cap) {
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        return NumberOptionCap(d, ResolutionOption(d, Cap.Cap == ICAP_YRESOLUTION), MSG, Cap);
    case ICAP_PIXELTYPE:
        return PixelTypeCap(d, MSG, Cap);
    case ICAP_CONTRAST:
        return NumberOptionCap(d, "contrast", MSG, Cap);
    case ICAP_BRIGHTNESS:
        return NumberOptionCap(d, "brightness", MSG, Cap);
    case ICAP_THRESHOLD:
        return NumberOptionCap(d, "threshold", MSG, Cap);
    case ICAP_PHYSICALWIDTH:
        return BedSize(d, "br-x", MSG, Cap);
    case ICAP_PHYSICALHEIGHT:
        return BedSize(d, "br-y", MSG, Cap);
    case ICAP_UNITS:
        return FixedCap(MSG, Cap, TWUN_INCHES);
    case ICAP_PIXELFLAVOR:
        return FixedCap(MSG, Cap, TWPF_VANILLA);
    case ICAP_PLANARCHUNKY:
        return FixedCap(MSG, Cap, TWPC_CHUNKY);
    case ICAP_XFERMECH: {
        double v;
        if (MSG == MSG_SET)
            return RequestedValue(Cap, v) && (v == TWSX_NATIVE || v == TWSX_MEMORY)
                       ? (s.XferMech = TW_UINT16(v), TWRC_SUCCESS)
                       : TWRC_FAILURE;
        // The current index is 1 when memory transfer is selected and 0 otherwise.
        return Enumeration(Cap, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY}, s.XferMech == TWSX_MEMORY);
    }
    case CAP_FEEDERENABLED:
    case CAP_DUPLEXENABLED:
    case CAP_DUPLEX:
    case CAP_FEEDERLOADED:
    case CAP_AUTOFEED:
        return SourceOptionCap(s, Cap.Cap, MSG, Cap);
    case CAP_INDICATORS:
        return FlagCap(s.Indicators, MSG, Cap);
    case ICAP_UNDEFINEDIMAGESIZE:
        return FlagCap(s.UndefinedSize, MSG, Cap);
    case CAP_CAPTION:
        return MSG == MSG_SET ? TWRC_FAILURE
                              : Text(Cap, s.DeviceName + " page " + std::to_string(s.PageNumber));
    default:
        return TWRC_FAILURE;
    }
}

// The frame's sides map to tl-x, tl-y, br-x and br-y in order. A set that fails partway leaves the
// earlier sides already written to the device. For example, Left 1.0 in becomes tl-x 25.4 mm.
TW_UINT16 LayoutCall(TTwainSource& s, TW_UINT16 MSG, TW_IMAGELAYOUT& Layout) {
    TSaneDevice& d = *s.Device;
    const char* names[4] = {"tl-x", "tl-y", "br-x", "br-y"};
    TW_FIX32* sides[4] = {&Layout.Frame.Left, &Layout.Frame.Top, &Layout.Frame.Right, &Layout.Frame.Bottom};
    for (int i = 0; i < 4; ++i) {
        double mm = 0;
        if (MSG == MSG_SET) {
            if (!d.SetNumber(names[i], Fix32ToFloat(*sides[i]) * kMmPerInch)) return TWRC_FAILURE;
        } else if (MSG == MSG_GET) {
            if (!d.GetNumber(names[i], mm)) return TWRC_FAILURE;
            *sides[i] = FloatToFix32(mm / kMmPerInch);
        } else {
            // Any message other than set or get fails on the first side.
            return TWRC_FAILURE;
        }
    }
    // On success, DocumentNumber and PageNumber both carry the source's page count, and
    // FrameNumber is always 1.
    Layout.DocumentNumber = Layout.PageNumber = uint32_t(s.PageNumber);
    Layout.FrameNumber = 1;
    return TWRC_SUCCESS;
}

} // namespace platform::detail
