// TIconList: entries, brackets and change notification, and the stored form "Icons".
#include "controls/IcoList.h"

#include <utility>

#include "platform/rtl/Filer.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Reads four bytes as a little-endian 32-bit value, whatever the host's byte order. For example,
// the bytes 10 00 00 00 give 16.
int32_t ReadInt32(TStream* S) {
    uint8_t b[4];
    S->ReadBuffer(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Writes the little-endian counterpart of ReadInt32, so the stored form is the same on any host.
// For example, 300 is written as 2C 01 00 00.
void WriteInt32(TStream* S, int32_t Value) {
    const uint32_t v = uint32_t(Value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    S->WriteBuffer(b, 4);
}

// These are the bytes left after the current position. LoadIconsStream checks each count and
// length against this before it allocates or reads anything.
int64_t Remaining(TStream* S) { return S->GetSize() - S->GetPosition(); }

} // namespace

// OnChange is cleared first so that Clear, which calls Delete and Changed for each entry, does not
// call a handler while the list is being destroyed.
TIconList::~TIconList() {
    OnChange = nullptr;
    Clear();
}

// A call with no open bracket does nothing rather than driving the counter below zero. Only the
// step from 1 to 0 fires Changed, once for the whole bracket.
void TIconList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TIconList::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(this);
}

// Count is an exclusive upper bound. InsertIcon passes count + 1 so that Index == count, which
// appends, is accepted.
void TIconList::CheckIndex(int32_t Index, int32_t Count) const {
    if (Index < 0 || Index >= Count) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// Each icon's own changes are reported as a change of the list. The handler captures this list, so
// Delete clears it before the entry is destroyed.
void TIconList::Hook(TIcon* Icon) {
    if (Icon) Icon->OnChange = [this](TObject*) { Changed(); };
}

// Entries can be null, because LoadIconsStream stores an empty stored icon as a null entry.
// Callers must check the result.
TIcon* TIconList::Get(int32_t Index) const {
    CheckIndex(Index, GetCount());
    return FList[size_t(Index)].get();
}

std::unique_ptr<TIcon> TIconList::NewIcon(TGraphic* Source) {
    auto icon = std::make_unique<TIcon>();
    if (Source) icon->Assign(Source);
    return icon;
}

std::unique_ptr<TIcon> TIconList::ResourceIcon(HINSTANCE Instance, const std::string& ResName) {
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(LoadIconA(Instance, ResName));
    return icon;
}

// The icon is hooked before it joins the list, and one notification follows. Index may run from 0
// to count inclusive.
int32_t TIconList::InsertIcon(int32_t Index, std::unique_ptr<TIcon> Icon) {
    CheckIndex(Index, GetCount() + 1);
    Hook(Icon.get());
    FList.insert(FList.begin() + Index, std::move(Icon));
    Changed();
    return Index;
}

// The bracket makes the possible append and the assignment produce a single notification. The
// catch closes the bracket before rethrowing, so a failing Assign does not leave notifications
// blocked for good. A null entry left by loading gets a fresh icon here.
void TIconList::Put(int32_t Index, TGraphic* Icon) {
    BeginUpdate();
    try {
        if (Index == GetCount()) Add(nullptr);
        CheckIndex(Index, GetCount());
        std::unique_ptr<TIcon>& entry = FList[size_t(Index)];
        if (!entry) entry = std::make_unique<TIcon>();
        Hook(entry.get());
        if (Icon) entry->Assign(Icon);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int32_t TIconList::Add(TGraphic* Icon) { return InsertIcon(GetCount(), NewIcon(Icon)); }

int32_t TIconList::AddResource(HINSTANCE Instance, const std::string& ResName) {
    return InsertIcon(GetCount(), ResourceIcon(Instance, ResName));
}

void TIconList::Insert(int32_t Index, TGraphic* Icon) { InsertIcon(Index, NewIcon(Icon)); }

void TIconList::InsertResource(int32_t Index, HINSTANCE Instance, const std::string& ResName) {
    InsertIcon(Index, ResourceIcon(Instance, ResName));
}

// The handler is cleared before erase destroys the icon.
void TIconList::Delete(int32_t Index) {
    CheckIndex(Index, GetCount());
    if (FList[size_t(Index)]) FList[size_t(Index)]->OnChange = nullptr;
    FList.erase(FList.begin() + Index);
    Changed();
}

// Deleting from the end keeps the remaining indices valid. The bracket folds the per-entry Changed
// calls into one.
void TIconList::Clear() {
    BeginUpdate();
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        Delete(i);
    EndUpdate();
}

void TIconList::Exchange(int32_t Index1, int32_t Index2) {
    CheckIndex(Index1, GetCount());
    CheckIndex(Index2, GetCount());
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
    Changed();
}

// The icon is removed and then inserted, so NewIndex is its position in the final list. For
// example, moving 0 to 2 in [A,B,C] gives [B,C,A].
void TIconList::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex, GetCount());
    CheckIndex(NewIndex, GetCount());
    std::unique_ptr<TIcon> icon = std::move(FList[size_t(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(icon));
    Changed();
}

// The search compares object identity, not picture content.
int32_t TIconList::IndexOf(const TIcon* Icon) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == Icon) return int32_t(i);
    return -1;
}

// A null Source only clears the list. The copies are new icons assigned from the source's icons,
// so a null entry in a source list becomes an empty icon here. Any other kind of source is passed
// to the base class.
void TIconList::Assign(const TPersistent* Source) {
    const auto* list = dynamic_cast<const TIconList*>(Source);
    const auto* icon = dynamic_cast<const TIcon*>(Source);
    if (Source && !list && !icon) return TPersistent::Assign(Source);
    BeginUpdate();
    try {
        Clear();
        if (list)
            for (const auto& i : list->FList)
                Add(i.get());
        else if (icon)
            Add(const_cast<TIcon*>(icon));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// A null or empty entry is written as length 0, which LoadIconsStream reads back as a null entry.
void TIconList::SaveIconsStream(TStream* Stream) {
    WriteInt32(Stream, GetCount());
    for (const auto& icon : FList) {
        TMemoryStream image;
        if (icon && !icon->GetEmpty()) icon->SaveToStream(&image);
        WriteInt32(Stream, int32_t(image.GetSize()));
        if (image.GetSize() > 0) Stream->WriteBuffer(image.GetMemory(), int32_t(image.GetSize()));
    }
}

void TIconList::LoadIconsStream(TStream* Stream) {
    BeginUpdate();
    try {
        Clear();
        // A negative count passes the check below, and the loop then reads no entries.
        const int32_t count = ReadInt32(Stream);
        // Each entry takes at least its 4-byte length.
        if (count > Remaining(Stream) / 4) throw EReadError("Stream read error");
        for (int32_t i = 0; i < count; ++i) {
            const int32_t length = ReadInt32(Stream);
            // Such entries go straight into the vector without a hook or a Changed call.
            if (length <= 0) {
                FList.push_back(nullptr);
                continue;
            }
            // The length is checked before SetSize, so a corrupt length cannot force a huge
            // allocation.
            if (length > Remaining(Stream)) throw EReadError("Stream read error");
            TMemoryStream image;
            image.SetSize(length);
            Stream->ReadBuffer(image.GetMemory(), length);
            image.SetPosition(0);
            auto icon = std::make_unique<TIcon>();
            icon->LoadFromStream(&image);
            // Changed from InsertIcon is held back by the bracket until EndUpdate.
            InsertIcon(GetCount(), std::move(icon));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Entries are compared by pointer, so equal pictures held in distinct objects count as different
// and the list is written.
bool TIconList::DiffersFrom(const TIconList* Ancestor) const {
    if (!Ancestor || Ancestor->GetCount() != GetCount()) return true;
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() != Ancestor->FList[i].get()) return true;
    return false;
}

void TIconList::DefineProperties(TFiler* Filer) {
    const auto* ancestor = dynamic_cast<const TIconList*>(Filer->GetAncestor());
    Filer->DefineBinaryProperty(
        "Icons", [this](TStream* S) { LoadIconsStream(S); }, [this](TStream* S) { SaveIconsStream(S); },
        GetCount() > 0 && DiffersFrom(ancestor));
}
