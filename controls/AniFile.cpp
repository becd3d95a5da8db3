// Reading animated cursor files: the RIFF walk with every size checked against its parent, the icons of
// the "fram" list, and the hand-over of the frames to icons, bitmaps and icon lists.
#include "controls/AniFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "controls/ColorReduction.h"
#include "controls/FcUtils.h"
#include "controls/IcoList.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int64_t kMaxStripPixels = int64_t(1) << 28; // the framework bitmap's cap

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

[[noreturn]] void ReadFailed() { throw EReadError("Stream read error"); }

// A chunk within its parent: [data, data + size) lies inside the parent; next is past its pad byte.
struct Chunk {
    std::string_view id;
    const uint8_t* data;
    size_t size;
    size_t next; // offset of the following chunk within the parent (may equal the parent's end)
};

// The chunk at offset at of [base, base + end); false when no whole header remains or the chunk claims
// more than its parent holds.
bool ChunkAt(const uint8_t* base, size_t end, size_t at, Chunk& c) {
    if (end < 8 || at > end - 8) return false;
    const uint64_t size = Le32(base + at + 4);
    if (size > end - at - 8) return false;
    c.id = std::string_view(reinterpret_cast<const char*>(base + at), 4);
    c.data = base + at + 8;
    c.size = size_t(size);
    c.next = std::min<size_t>(end, at + 8 + c.size + (c.size & 1));
    return true;
}

std::string CutText(const Chunk& c) {
    const size_t n = std::min<size_t>(c.size, 255);
    std::string text(reinterpret_cast<const char*>(c.data), n);
    return text.substr(0, text.find('\0'));
}

} // namespace

// The parse of one file image into a cursor image.
struct AniReader {
    TAnimatedCursorImage& image;
    size_t rateIndex = 0, seqIndex = 0;

    void Run(const uint8_t* file, size_t size) {
        if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "ACON", 4) != 0)
            ReadFailed();
        const size_t end = size_t(std::min<uint64_t>(size, 8 + uint64_t(Le32(file + 4))));
        Chunk c{};
        for (size_t at = 12; ChunkAt(file, end, at, c); at = c.next) {
            if (c.id == "anih")
                Header(c, end - c.next);
            else if (c.id == "rate")
                Values(c, rateIndex, [](TIconFrame& f, uint32_t v) { f.FJiffRate = v; });
            else if (c.id == "seq ")
                Values(c, seqIndex, [](TIconFrame& f, uint32_t v) { f.FFrameNumber = int32_t(v); });
            else if (c.id == "LIST" && c.size >= 4)
                List(c);
        }
        auto& frames = image.FFrames;
        frames.erase(std::remove_if(frames.begin(), frames.end(), [](const auto& f) { return !f->FIcon; }),
                     frames.end());
        image.FHeader.cSteps = uint32_t(frames.size());
        if (frames.empty()) ReadFailed();
    }

    // remaining: the bytes after the chunk, which must hold one 8-byte chunk header per icon.
    void Header(const Chunk& c, size_t remaining) {
        uint8_t record[36] = {};
        std::memcpy(record, c.data, std::min<size_t>(c.size, sizeof record));
        TANIHeader& h = image.FHeader;
        uint32_t* fields[] = {&h.cbSizeof, &h.cFrames, &h.cSteps, &h.cx,   &h.cy,
                              &h.cBitCount, &h.cPlanes, &h.jifRate, &h.flags};
        for (size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = Le32(record + 4 * i);
        if (!(h.flags & 1) || h.cSteps == 0) ReadFailed();
        // One frame per step (at least one per icon), so that every "rate" and "seq " value has its frame;
        // neither count can be larger than the icons the rest of the file could hold.
        const uint64_t room = remaining / 8;
        const uint64_t frames = std::min<uint64_t>(std::max(h.cFrames, h.cSteps), room);
        image.FFrames.clear();
        for (uint64_t i = 0; i < frames; ++i)
            image.FFrames.push_back(std::make_unique<TIconFrame>(int32_t(i), h.jifRate));
    }

    template <typename Set> void Values(const Chunk& c, size_t& next, Set set) {
        for (size_t at = 0; at + 4 <= c.size; at += 4, ++next)
            if (next < image.FFrames.size()) set(*image.FFrames[next], Le32(c.data + at));
    }

    void List(const Chunk& list) {
        const std::string_view type(reinterpret_cast<const char*>(list.data), 4);
        if (type != "fram" && type != "INFO") return;
        Chunk c{};
        int32_t iconNumber = 0;
        for (size_t at = 4; ChunkAt(list.data, list.size, at, c); at = c.next) {
            if (type == "INFO") {
                if (c.id == "INAM") image.FTitle = CutText(c);
                if (c.id == "IART") image.FAuthor = CutText(c);
            } else if (c.id == "icon") {
                if (!Icon(list, at, c, iconNumber++)) return;
            }
        }
    }

    bool Icon(const Chunk& list, size_t at, const Chunk& c, int32_t number) {
        // The pad byte goes with the copy when the list holds it.
        std::vector<uint8_t> copy(c.data, c.data + std::min(c.size + (c.size & 1), list.size - at - 8));
        bool isIcon = false;
        TPoint hotSpot{0, 0};
        std::shared_ptr<TIcon> icon = LoadIcon(copy, isIcon, hotSpot);
        if (!icon) return false;
        std::array<uint8_t, 8> tag;
        std::memcpy(tag.data(), list.data + at, 8);
        bool matched = false;
        for (auto& f : image.FFrames) {
            if (f->FFrameNumber != number) continue;
            matched = true;
            f->FIcon = icon, f->FIsIcon = isIcon, f->FTag = tag, f->FHotSpot = hotSpot;
        }
        if (!matched) {
            auto f = std::make_unique<TIconFrame>(-1, image.FHeader.jifRate);
            f->FIcon = icon, f->FIsIcon = isIcon, f->FTag = tag, f->FHotSpot = hotSpot;
            image.FFrames.push_back(std::move(f));
        }
        return true;
    }

    // A cursor resource is rewritten as an icon so that it loads as one; its hot spot comes from the
    // directory (the last entry wins), an icon's is its centre. Null when the icon does not load.
    std::shared_ptr<TIcon> LoadIcon(std::vector<uint8_t>& copy, bool& isIcon, TPoint& hotSpot) {
        if (copy.size() < 6) return nullptr;
        const uint32_t type = Le16(&copy[2]);
        isIcon = type == 1;
        if (type == 2) copy[2] = 1;
        if (type == 1 || type == 2) {
            const uint32_t count = Le16(&copy[4]);
            if (6 + uint64_t(count) * 16 > copy.size()) return nullptr;
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* entry = &copy[6 + 16 * i];
                const uint64_t size = Le32(entry + 8), offset = Le32(entry + 12);
                if (offset > copy.size() || size > copy.size() - offset) return nullptr;
                if (size >= 16) {
                    const uint32_t bits = Le16(&copy[offset + 14]);
                    const uint16_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
                    image.FSourceColors = std::max(image.FSourceColors, colors);
                }
                hotSpot = {int32_t(Le16(entry + 4)), int32_t(Le16(entry + 6))};
            }
        }
        auto icon = std::make_shared<TIcon>();
        try {
            TMemoryStream s;
            s.WriteBuffer(copy.data(), int32_t(copy.size()));
            s.SetPosition(0);
            icon->LoadFromStream(&s);
        } catch (const Exception&) {
            return nullptr;
        }
        if (isIcon) hotSpot = {icon->GetWidth() / 2, icon->GetHeight() / 2};
        return icon;
    }
};

void TIconFrame::Assign(const TPersistent* Source) {
    const auto* frame = dynamic_cast<const TIconFrame*>(Source);
    if (!frame) return TPersistent::Assign(Source);
    if (frame == this) return;
    if (!FIcon) FIcon = std::make_shared<TIcon>();
    if (frame->FIcon) FIcon->Assign(frame->FIcon.get());
    FIsIcon = frame->FIsIcon, FTag = frame->FTag, FHotSpot = frame->FHotSpot;
    FJiffRate = frame->FJiffRate, FFrameNumber = frame->FFrameNumber;
}

void TAnimatedCursorImage::ClearCursor() {
    FFrames.clear();
    FTitle.clear(), FAuthor.clear();
    FHeader = {};
    FSourceColors = 0;
}

void TAnimatedCursorImage::LoadCursorStream(TStream* Stream) {
    ClearCursor();
    const int64_t n = Stream->GetSize() - Stream->GetPosition();
    if (n <= 0) return;
    if (n > INT32_MAX) ReadFailed();
    std::vector<uint8_t> file(static_cast<size_t>(n));
    Stream->ReadBuffer(file.data(), int32_t(n));
    AniReader{*this}.Run(file.data(), file.size());
}

void TAnimatedCursorImage::SaveCursorStream(TStream*) { ShowNotImplemented(); }

void TAnimatedCursorImage::LoadCursorFile(const std::string& FileName) {
    try {
        TFileStream s(FileName, fmOpenRead | fmShareDenyNone);
        LoadCursorStream(&s);
    } catch (...) {
        ClearCursor();
        throw;
    }
}

void TAnimatedCursorImage::Assign(const TPersistent* Source) {
    if (!Source) return ClearCursor();
    const auto* cursor = dynamic_cast<const TAnimatedCursorImage*>(Source);
    if (!cursor) return TPersistent::Assign(Source);
    if (cursor == this) return;
    ClearCursor();
    try {
        FHeader = cursor->FHeader, FTitle = cursor->FTitle, FAuthor = cursor->FAuthor;
        FSourceColors = cursor->FSourceColors;
        for (const auto& f : cursor->FFrames) {
            auto frame = std::make_unique<TIconFrame>(-1, cursor->FHeader.jifRate);
            frame->Assign(f.get());
            FFrames.push_back(std::move(frame));
        }
    } catch (...) {
        ClearCursor();
        throw;
    }
}

void TAnimatedCursorImage::AssignTo(TPersistent* Dest) const {
    if (auto* icon = dynamic_cast<TIcon*>(Dest)) {
        if (!FFrames.empty() && FFrames[0]->FIcon) icon->Assign(FFrames[0]->FIcon.get());
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (!FFrames.empty()) AssignStrip(bitmap);
    } else if (auto* list = dynamic_cast<TIconList*>(Dest)) {
        list->BeginUpdate();
        try {
            list->Clear();
            for (const auto& f : FFrames)
                list->Add(f->FIcon.get());
        } catch (...) {
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
    } else {
        TPersistent::AssignTo(Dest);
    }
}

// The frames side by side on the destination's brush colour, reduced to the icons' colour count.
void TAnimatedCursorImage::AssignStrip(TBitmap* Dest) const {
    const TIcon* first = FFrames[0]->FIcon.get();
    const int64_t w = int64_t(first ? first->GetWidth() : 0) * int64_t(FFrames.size());
    const int64_t h = first ? first->GetHeight() : 0;
    if (w > INT32_MAX || w * h > kMaxStripPixels) throw EInvalidGraphic("Bitmap image is not valid");
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.GetCanvas()->GetBrush()->SetColor(Dest->GetCanvas()->GetBrush()->GetColor());
    strip.SetSize(int32_t(w), int32_t(h));
    strip.GetCanvas()->FillRect(TRect{0, 0, int32_t(w), int32_t(h)});
    // Later icons may be wider than the first: their places are computed in 64 bits and those past the
    // strip's end are not drawn.
    for (size_t i = 0; i < FFrames.size(); ++i) {
        TIcon* icon = FFrames[i]->FIcon.get();
        const int64_t x = icon ? int64_t(i) * icon->GetWidth() : w;
        if (x < w) strip.GetCanvas()->Draw(int32_t(x), 0, icon);
    }
    std::unique_ptr<TMemoryStream> reduced(
        ConvertBitmapToColorCount(&strip, std::max<int32_t>(FSourceColors, 16)));
    reduced->SetPosition(0);
    TBitmap result;
    result.LoadFromStream(reduced.get());
    Dest->Assign(&result);
}
