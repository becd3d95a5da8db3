// The capability negotiation with the open source: containers read into the parameters' lists with
// their fallbacks, and the parameters written before each acquisition in a fixed order (units, pixel
// flavour, sizes, adjustments, resolutions, pixel type, planar-chunky, the transfer mechanism, paper
// handling, the frame).
#include <cstring>
#include <type_traits>

#include "imagedialogs/imscan_internal.h"
#include "platform/rtl/Windows.h"

namespace {

// A returned container, readable for the time of one call.
class TContainer {
  public:
    // Takes over the handle of a container the source returned, with its size and a lock on it. If
    // the lock fails, FData stays null and every read below yields 0.
    explicit TContainer(const TW_CAPABILITY& Cap)
        : FHandle(Cap.hContainer), FSize(GlobalSize(Cap.hContainer)),
          FData(static_cast<const uint8_t*>(GlobalLock(Cap.hContainer))), FType(Cap.ConType) {}
    // The handle is unlocked and freed when the object goes out of scope. So each container read
    // through it is gone once the reading function returns, early returns included.
    ~TContainer() {
        GlobalUnlock(FHandle);
        GlobalFree(FHandle);
    }
    TW_UINT16 ConType() const { return FType; }
    // A 32-bit (or 16-bit) field at Offset, 0 past the block's end.
    uint32_t U32(size_t Offset) const {
        uint32_t v = 0;
        // A read has to fit wholly inside the block. In a 10-byte block, U32(8) gives 0 because 8
        // + 4 > 10.
        if (FData && Offset + 4 <= FSize) std::memcpy(&v, FData + Offset, 4);
        return v;
    }
    uint16_t U16(size_t Offset) const {
        uint16_t v = 0;
        if (FData && Offset + 2 <= FSize) std::memcpy(&v, FData + Offset, 2);
        return v;
    }
    double Fix(size_t Offset) const {
        const uint32_t v = U32(Offset);
        // The low half goes to the signed whole part and the high half to the fraction, as a FIX32
        // is laid out. For example, 0x80000001 gives whole 1 and fraction 0x8000.
        return Fix32ToFloat({int16_t(v & 0xFFFF), uint16_t(v >> 16)});
    }
    // Items the block really holds, whatever NumItems says.
    uint32_t Items(size_t First, size_t ItemSize, uint32_t Claimed) const {
        // For example, FSize 20, First 10, ItemSize 4 and Claimed 5 give min(5, 10 / 4) = 2. A
        // block no longer than First holds no items at all.
        return FSize <= First ? 0 : std::min<uint32_t>(Claimed, uint32_t((FSize - First) / ItemSize));
    }

  private:
    TW_HANDLE FHandle;
    size_t FSize;
    const uint8_t* FData;
    TW_UINT16 FType;
};

// Cap is reset on every query, so a handle from an earlier call is never passed back. It succeeds
// only with a non-null container, which the caller must then free.
bool GetCap(TIETWScanRecord& Rec, TW_UINT16 Id, TW_CAPABILITY& Cap) {
    Cap = {Id, TWON_DONTCARE16, nullptr};
    return IETWCall(Rec, true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &Cap) == TWRC_SUCCESS && Cap.hContainer;
}

bool Readable(TIETWScanRecord& Rec, TW_UINT16 Id) {
    TW_CAPABILITY cap;
    if (!GetCap(Rec, Id, cap)) return false;
    // Only probes whether the capability answers MSG_GET. The container is freed at once.
    TContainer freed(cap);
    return true;
}

// Items of double lists are FIX32, of integer lists 16-bit values (range fields 32-bit).
template <typename L> bool ReadList(TIETWScanRecord& Rec, TW_UINT16 Id, L& List, bool Resolution = false) {
    // Lists of doubles hold FIX32 items of 4 bytes; all other lists hold 16-bit items of 2 bytes.
    constexpr bool real = std::is_same_v<L, TIEDoubleList>;
    TW_CAPABILITY cap;
    // The list is cleared before the query, so a capability that fails or has an unknown container
    // type leaves it empty.
    List.Clear();
    if (!GetCap(Rec, Id, cap)) return false;
    const TContainer c(cap);
    using V = decltype(List.GetItem(0));
    const size_t itemSize = real ? 4 : 2;
    auto item = [&](size_t at) { return V(real ? c.Fix(at) : double(c.U16(at))); };
    switch (c.ConType()) {
    case TWON_ARRAY: {
        const size_t first = offsetof(TW_ARRAY, ItemList);
        // The count is the claimed NumItems, cut down to what the block really holds, so a wrong
        // count never reads past the block.
        const uint32_t n = c.Items(first, itemSize, c.U32(offsetof(TW_ARRAY, NumItems)));
        for (uint32_t i = 0; i < n; ++i)
            List.Add(item(first + i * itemSize));
        break;
    }
    case TWON_ENUMERATION: {
        const size_t first = offsetof(TW_ENUMERATION, ItemList);
        const uint32_t n = c.Items(first, itemSize, c.U32(offsetof(TW_ENUMERATION, NumItems)));
        for (uint32_t i = 0; i < n; ++i)
            List.Add(item(first + i * itemSize));
        const uint32_t current = c.U32(offsetof(TW_ENUMERATION, CurrentIndex));
        // A CurrentIndex outside the items read leaves the current value unset instead of reading
        // a stray item.
        if (current < n) List.SetCurrentValue(item(first + current * itemSize));
        break;
    }
    case TWON_ONEVALUE: {
        // The single item follows the 16-bit ItemType, so it sits at offset 2.
        V v = item(2);
        // A negative resolution from a one-value container is replaced by 300.
        if (Resolution && v < 0) v = 300;
        List.Add(v);
        List.SetCurrentValue(v);
        break;
    }
    case TWON_RANGE: {
        // Range fields are 32 bits wide even for integer lists, so U32 is used here in place of
        // U16.
        auto field = [&](size_t at) { return V(real ? c.Fix(at) : double(c.U32(at))); };
        List.SetRangeMin(field(offsetof(TW_RANGE, MinValue)));
        List.SetRangeMax(field(offsetof(TW_RANGE, MaxValue)));
        List.SetRangeStep(field(offsetof(TW_RANGE, StepSize)));
        List.SetCurrentValue(field(offsetof(TW_RANGE, CurrentValue)));
        break;
    }
    default:
        return false;
    }
    return true;
}

// Accepts only one-value containers; any other type counts as unreadable, and the callers then use
// their fallbacks.
bool ReadOne(TIETWScanRecord& Rec, TW_UINT16 Id, bool Real, double& Value) {
    TW_CAPABILITY cap;
    if (!GetCap(Rec, Id, cap)) return false;
    const TContainer c(cap);
    if (c.ConType() != TWON_ONEVALUE) return false;
    Value = Real ? c.Fix(2) : c.U16(2);
    return true;
}

bool ReadBool(TIETWScanRecord& Rec, TW_UINT16 Id, bool Fallback) {
    double v;
    return ReadOne(Rec, Id, false, v) ? v != 0 : Fallback;
}

// Block must arrive locked. It is unlocked before the source sees it and freed whatever the source
// answers. A null block means the allocation failed, and nothing is sent.
bool SetContainer(TIETWScanRecord& Rec, TW_UINT16 Id, TW_UINT16 ConType, HGLOBAL Block) {
    if (!Block) return false;
    GlobalUnlock(Block);
    TW_CAPABILITY cap{Id, ConType, Block};
    const bool ok = IETWCall(Rec, true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == TWRC_SUCCESS;
    GlobalFree(Block);
    return ok;
}

// Writes only to a capability that can first be read. GHND gives a zeroed block, so a 16-bit item
// copies the low two bytes of Item and leaves the rest zero.
bool WriteOne(TIETWScanRecord& Rec, TW_UINT16 Id, TW_UINT16 Type, uint32_t Item) {
    if (!Readable(Rec, Id)) return false;
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* v = static_cast<TW_ONEVALUE*>(h ? GlobalLock(h) : nullptr);
    if (!v) return GlobalFree(h), false;
    v->ItemType = Type;
    if (Type == TWTY_FIX32)
        std::memcpy(&v->Item, &Item, 4);
    else
        std::memcpy(&v->Item, &Item, 2);
    return SetContainer(Rec, Id, TWON_ONEVALUE, h);
}

bool WriteReal(TIETWScanRecord& Rec, TW_UINT16 Id, double Value) {
    return WriteOne(Rec, Id, TWTY_FIX32, Fix32Bits(Value));
}

// Sends only the parts the list marks as changed: items as an enumeration, then the current value,
// then the range for double lists. ok reflects the last write made, and a list with no changes
// returns true without writing.
template <typename L> bool WriteList(TIETWScanRecord& Rec, TW_UINT16 Id, L& List) {
    constexpr bool real = std::is_same_v<L, TIEDoubleList>;
    if (!Readable(Rec, Id)) return false;
    const TIEListChanges changed = List.GetChanged();
    const TW_UINT16 type = real ? TWTY_FIX32 : TWTY_UINT16;
    // Integer values are cut to 16 bits; for example, -1 becomes 0xFFFF.
    auto bits = [&](double v) { return real ? Fix32Bits(v) : uint32_t(uint16_t(int32_t(v))); };
    bool ok = true;
    if (changed.contains(ielItems)) {
        const size_t itemSize = real ? 4 : 2, n = size_t(List.GetCount());
        HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + n * itemSize);
        auto* e = static_cast<TW_ENUMERATION*>(h ? GlobalLock(h) : nullptr);
        if (!e) return GlobalFree(h), false;
        e->ItemType = type;
        e->NumItems = uint32_t(n);
        e->CurrentIndex = uint32_t(List.IndexOf(List.GetCurrentValue()));
        e->DefaultIndex = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t b = bits(List.GetItem(int32_t(i)));
            std::memcpy(e->ItemList + i * itemSize, &b, itemSize);
        }
        ok = SetContainer(Rec, Id, TWON_ENUMERATION, h);
    }
    // Sent after the enumeration so that the current value is set last. Its result replaces ok.
    if (changed.contains(ielCurrentValue)) ok = WriteOne(Rec, Id, type, bits(List.GetCurrentValue()));
    if constexpr (real) {
        if (changed.contains(ielRange)) {
            HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_RANGE));
            auto* r = static_cast<TW_RANGE*>(h ? GlobalLock(h) : nullptr);
            if (!r) return GlobalFree(h), false;
            *r = {
                TWTY_FIX32, bits(List.GetRangeMin()),    bits(List.GetRangeMax()), bits(List.GetRangeStep()),
                0,          bits(List.GetCurrentValue())};
            ok = SetContainer(Rec, Id, TWON_RANGE, h);
        }
    }
    return ok;
}

// Switches only when the units can be read and are not inches already. The resolutions and the
// frame that follow are read and written in inches.
void UnitsToInches(TIETWScanRecord& Rec) {
    TIEIntegerList units;
    if (ReadList(Rec, ICAP_UNITS, units) && units.GetCurrentValue() != TWUN_INCHES) {
        units.SetCurrentValue(TWUN_INCHES);
        WriteList(Rec, ICAP_UNITS, units);
    }
}

// The current value is returned even when the read failed, so callers must check Read as well.
TW_UINT16 CurrentOf(TIETWScanRecord& Rec, TW_UINT16 Id, bool& Read) {
    TIEIntegerList list;
    Read = ReadList(Rec, Id, list);
    return TW_UINT16(list.GetCurrentValue());
}

// The buffered transfer stays on only if the pixel type was written, the source offers the memory
// mechanism, setting it succeeds and reading it back confirms it. Otherwise the native transfer is
// used.
void ApplyTransferMechanism(TIETWScanRecord& Rec, bool PixelTypeOk) {
    bool read = false;
    if (PixelTypeOk && Rec.BufferedTransfer) {
        TIEIntegerList mech;
        if (ReadList(Rec, ICAP_XFERMECH, mech) && mech.IndexOf(TWSX_MEMORY) >= 0) {
            const bool set = WriteOne(Rec, ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY);
            Rec.BufferedTransfer = set && CurrentOf(Rec, ICAP_XFERMECH, read) == TWSX_MEMORY && read;
            return;
        }
    }
    Rec.BufferedTransfer = false;
}

} // namespace

void IETWApplyParameters(TIETWScanRecord& Rec) {
    TIETWainParams* params = Rec.Params;
    // Without parameters nothing is negotiated.
    if (!params) return;
    TIETWSourceCaps& c = params->GetCapabilities();
    // Units come first, so every size and resolution below is in inches.
    UnitsToInches(Rec);
    bool read = false;
    WriteOne(Rec, ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_CHOCOLATE);
    // If the source still reports the other flavour after the request, Invert1Bit is set and the
    // page loop inverts its 1-bit buffered pages.
    Rec.Invert1Bit = CurrentOf(Rec, ICAP_PIXELFLAVOR, read) == TWPF_VANILLA && read;
    if (c.UndefinedImageSize) WriteOne(Rec, ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1);
    if (!c.Contrast.GetChanged().empty()) WriteList(Rec, ICAP_CONTRAST, c.Contrast);
    if (!c.Brightness.GetChanged().empty()) WriteList(Rec, ICAP_BRIGHTNESS, c.Brightness);
    // A threshold of 128 is treated as the default and not sent.
    if (c.Threshold != 128) WriteReal(Rec, ICAP_THRESHOLD, c.Threshold);
    // The paper source first: a device may offer other resolutions and sizes, or reset them, for another
    // source, and the values below must be the ones that stay.
    WriteOne(Rec, CAP_FEEDERENABLED, TWTY_BOOL, c.FeederEnabled);
    // Auto-feed is written only when the feeder is enabled.
    if (c.FeederEnabled) WriteOne(Rec, CAP_AUTOFEED, TWTY_BOOL, c.AutoFeed);
    WriteOne(Rec, CAP_DUPLEXENABLED, TWTY_BOOL, c.DuplexEnabled);
    WriteList(Rec, ICAP_XRESOLUTION, c.XResolution);
    WriteList(Rec, ICAP_YRESOLUTION, c.YResolution);
    WriteList(Rec, ICAP_XSCALING, c.XScaling);
    WriteList(Rec, ICAP_YSCALING, c.YScaling);
    // Pixel types above RGB are brought down to RGB.
    if (c.PixelType.GetCurrentValue() > TWPT_RGB) c.PixelType.SetCurrentValue(TWPT_RGB);
    bool pixelOk = WriteList(Rec, ICAP_PIXELTYPE, c.PixelType);
    const TW_UINT16 planar = CurrentOf(Rec, ICAP_PLANARCHUNKY, read);
    // Chunky layout is forced only for a source that reports planar data while its pixel type is
    // RGB. A failed write here also turns off the buffered transfer.
    if (read && planar != 0 && pixelOk && CurrentOf(Rec, ICAP_PIXELTYPE, read) == TWPT_RGB)
        pixelOk = WriteOne(Rec, ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY);
    ApplyTransferMechanism(Rec, pixelOk);
    WriteList(Rec, ICAP_ORIENTATION, c.Orientation);
    WriteList(Rec, ICAP_SUPPORTEDSIZES, c.StandardSize);
    WriteOne(Rec, CAP_INDICATORS, TWTY_BOOL, c.Indicators);
    if (c.AcquireFrameEnabled) {
        TW_IMAGELAYOUT layout{};
        layout.Frame = {FloatToFix32(c.AcquireFrame[0]), FloatToFix32(c.AcquireFrame[1]),
                        FloatToFix32(c.AcquireFrame[2]), FloatToFix32(c.AcquireFrame[3])};
        // The frame is set last, and its result is not checked.
        IETWCall(Rec, true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }
}

void IETWReadCapabilities(TIETWScanRecord& Rec, TIETWSourceCaps& c, bool SetCaps) {
    // When SetCaps is true, the parameters are applied first, so the values read back are the ones
    // the source accepted.
    if (SetCaps) IETWApplyParameters(Rec);
    UnitsToInches(Rec);
    // Resolutions are read with the 300 fallback for negative single values.
    ReadList(Rec, ICAP_XRESOLUTION, c.XResolution, true);
    ReadList(Rec, ICAP_YRESOLUTION, c.YResolution, true);
    for (auto [id, list] : {std::pair{ICAP_XSCALING, &c.XScaling}, std::pair{ICAP_YSCALING, &c.YScaling}})
        if (!ReadList(Rec, id, *list)) list->Add(1.0);
    ReadList(Rec, ICAP_CONTRAST, c.Contrast);
    ReadList(Rec, ICAP_BRIGHTNESS, c.Brightness);
    double v;
    // Unreadable values fall back: threshold 128, gamma 2.2, physical sizes 0.
    c.Threshold = ReadOne(Rec, ICAP_THRESHOLD, true, v) ? int32_t(v) : 128;
    ReadList(Rec, ICAP_PIXELTYPE, c.PixelType);
    c.Gamma = ReadOne(Rec, ICAP_GAMMA, true, v) ? v : 2.2;
    c.PhysicalHeight = ReadOne(Rec, ICAP_PHYSICALHEIGHT, true, v) ? v : 0;
    c.PhysicalWidth = ReadOne(Rec, ICAP_PHYSICALWIDTH, true, v) ? v : 0;
    c.FeederEnabled = ReadBool(Rec, CAP_FEEDERENABLED, false);
    c.AutoFeed = ReadBool(Rec, CAP_AUTOFEED, false);
    c.FeederLoaded = ReadBool(Rec, CAP_FEEDERLOADED, false);
    c.PaperDetectable = ReadBool(Rec, CAP_PAPERDETECTABLE, false);
    c.DuplexEnabled = ReadBool(Rec, CAP_DUPLEXENABLED, false);
    c.DuplexSupported = ReadBool(Rec, CAP_DUPLEX, false);
    // An unreadable orientation falls back to a single 0.
    if (!ReadList(Rec, ICAP_ORIENTATION, c.Orientation)) c.Orientation.Add(0);
    ReadList(Rec, ICAP_SUPPORTEDSIZES, c.StandardSize);
    // Indicators count as on unless the source says otherwise.
    c.Indicators = ReadBool(Rec, CAP_INDICATORS, true);
    if (c.AcquireFrameEnabled) {
        TW_IMAGELAYOUT layout{};
        if (IETWCall(Rec, true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) == TWRC_SUCCESS)
            c.AcquireFrame = {Fix32ToFloat(layout.Frame.Left), Fix32ToFloat(layout.Frame.Top),
                              Fix32ToFloat(layout.Frame.Right), Fix32ToFloat(layout.Frame.Bottom)};
    }
    // After a plain read, the change marks are cleared, so the next apply does not send the values
    // read back as if they were the caller's changes.
    if (!SetCaps)
        for (TIEList* list : {static_cast<TIEList*>(&c.XResolution), static_cast<TIEList*>(&c.YResolution),
                              static_cast<TIEList*>(&c.XScaling), static_cast<TIEList*>(&c.YScaling),
                              static_cast<TIEList*>(&c.PixelType), static_cast<TIEList*>(&c.Orientation),
                              static_cast<TIEList*>(&c.Contrast), static_cast<TIEList*>(&c.Brightness)})
            list->SetChanged({});
}
