// TStrings and TStringList.
#include <algorithm>
#include <numeric>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Put and Insert raise this on a sorted TStringList, where a caller-chosen position or text could
// break the order.
[[noreturn]] void SortedListError() { throw EListError("Operation not allowed on sorted list"); }
}  // namespace

void TStrings::Put(int32_t Index, const std::string& S) {
    // The base Put replaces a line by deleting and re-inserting it, carrying over its object so
    // only the text changes.
    TObject* object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, object);
}

int32_t TStrings::Add(const std::string& S) {
    // Appends through Insert at the count; TStringList overrides this for sorted lists.
    const int32_t i = GetCount();
    Insert(i, S);
    return i;
}

int32_t TStrings::AddObject(const std::string& S, TObject* AObject) {
    // On a sorted list that ignores a duplicate, Add returns the existing line's index, so that
    // line's object is replaced by AObject.
    const int32_t i = Add(S);
    PutObject(i, AObject);
    return i;
}

void TStrings::InsertObject(int32_t Index, const std::string& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings* Strings) {
    // BeginUpdate and EndUpdate batch the adds, so a TStringList fires OnChange once at the end
    // instead of once per line.
    BeginUpdate();
    for (int32_t i = 0; i < Strings->GetCount(); ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
    EndUpdate();
}

int32_t TStrings::IndexOf(const std::string& S) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Get(i) == S) return i;
    return -1;
}

int32_t TStrings::IndexOfObject(const TObject* AObject) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

int32_t TStrings::IndexOfName(const std::string& Name) const {
    for (int32_t i = 0; i < GetCount(); ++i) {
        const std::string& s = Get(i);
        // Only the part before the first '=' is the name, and lines without '=' never match.
        const size_t eq = s.find('=');
        if (eq != std::string::npos && SameText(s.substr(0, eq), Name)) return i;
    }
    return -1;
}

void TStrings::Exchange(int32_t a, int32_t b) {
    // Copies of a's text and object are taken first, because Put overwrites them. Put raises on a
    // sorted TStringList, so this works only on unsorted lists.
    const std::string s = Get(a);
    TObject* o = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, s);
    PutObject(b, o);
}

void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    // The line and its object are read before Delete removes them. NewIndex then counts in the
    // list after the removal.
    const std::string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    BeginUpdate();
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
    EndUpdate();
}

void TStrings::Assign(const TPersistent* Source) {
    if (auto strings = dynamic_cast<const TStrings*>(Source)) {
        // Without this return, Clear would empty the source before AddStrings could read it.
        if (strings == this) return;
        BeginUpdate();
        Clear();
        AddStrings(strings);
        EndUpdate();
        return;
    }
    // Sources other than TStrings go to TPersistent::Assign.
    TPersistent::Assign(Source);
}

bool TStrings::Equals(const TStrings* Strings) const {
    // Only the texts are compared, case-sensitively; objects are ignored.
    if (Strings->GetCount() != GetCount()) return false;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

std::string TStrings::GetNames(int32_t Index) const {
    const std::string& s = Get(Index);
    const size_t eq = s.find('=');
    // A line without '=' has an empty name and an empty value. "a=b=c" gives the name "a" and the
    // value "b=c".
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::GetValueFromIndex(int32_t Index) const {
    const std::string& s = Get(Index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStrings::GetValues(const std::string& Name) const {
    const int32_t i = IndexOfName(Name);
    return i < 0 ? std::string() : GetValueFromIndex(i);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value) {
    const int32_t i = IndexOfName(Name);
    // An empty Value deletes the pair if present. Otherwise an existing pair is rewritten in
    // place, with Name spelled as given.
    if (Value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i < 0) {
        Add(Name + "=" + Value);
    } else {
        Put(i, Name + "=" + Value);
    }
}

std::string TStrings::GetText() const {
    std::string text;
    // Every line, the last included, ends with CR LF, so an empty list gives an empty string.
    for (int32_t i = 0; i < GetCount(); ++i) text += Get(i) + "\r\n";
    return text;
}

void TStrings::SetText(const std::string& Text) {
    BeginUpdate();
    Clear();
    size_t p = 0;
    // For example, "a" CR LF "b" CR "c" LF gives the lines a, b and c. A break at the very end
    // adds no empty line, but two LFs in a row keep an empty line between them.
    while (p < Text.size()) {
        const size_t end = Text.find_first_of("\r\n", p);
        if (end == std::string::npos) {
            Add(Text.substr(p));
            break;
        }
        Add(Text.substr(p, end - p));
        p = end + 1;
        // CR followed by LF counts as one break, while LF followed by CR counts as two and yields
        // an empty line.
        if (Text[end] == '\r' && p < Text.size() && Text[p] == '\n') ++p;
    }
    EndUpdate();
}

void TStrings::LoadFromStream(TStream* Stream) {
    // Reads from the current position to the end in one Read of at most INT32_MAX bytes. The text
    // is then cut to the bytes actually read.
    const int64_t size = Stream->GetSize() - Stream->GetPosition();
    std::string text(size_t(std::max<int64_t>(size, 0)), '\0');
    text.resize(size_t(Stream->Read(text.data(), int32_t(std::min<int64_t>(size, INT32_MAX)))));
    SetText(text);
}

void TStrings::SaveToStream(TStream* Stream) const {
    const std::string text = GetText();
    // Writes at the stream's current position; a short write raises EWriteError.
    Stream->WriteBuffer(text.data(), int32_t(text.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TStrings::SaveToFile(const std::string& FileName) const {
    platform::detail::WriteFileReplacing(FileName, GetText());
}

int32_t TStringList::CompareStrings(const std::string& a, const std::string& b) {
    // CompareText ignores case, and CompareStr decides only on a tie. So "apple" and "Apple" sit
    // side by side in a fixed order, and 0 means identical.
    const int32_t c = CompareText(a, b);
    return c != 0 ? c : CompareStr(a, b);
}

void TStringList::Check(int32_t Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

void TStringList::Changing() {
    // OnChanging and OnChange fire only while no BeginUpdate is open.
    if (updateCount_ == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TStringList::EndUpdate() {
    // Changed runs after the decrement, so OnChange fires once, when the outermost EndUpdate
    // brings the count to 0; OnChanging is not replayed.
    TStrings::EndUpdate();
    Changed();
}

const std::string& TStringList::Get(int32_t Index) const {
    Check(Index);
    return items_[size_t(Index)].text;
}

void TStringList::Put(int32_t Index, const std::string& S) {
    // A sorted list refuses Put because new text could break the order. PutObject stays allowed
    // because objects do not affect the order.
    if (sorted_) SortedListError();
    Check(Index);
    Changing();
    items_[size_t(Index)].text = S;
    Changed();
}

TObject* TStringList::GetObject(int32_t Index) const {
    Check(Index);
    return items_[size_t(Index)].object;
}

void TStringList::PutObject(int32_t Index, TObject* AObject) {
    Check(Index);
    Changing();
    items_[size_t(Index)].object = AObject;
    Changed();
}

void TStringList::Insert(int32_t Index, const std::string& S) {
    if (sorted_) SortedListError();
    if (Index != GetCount()) Check(Index);
    Changing();
    items_.insert(items_.begin() + Index, Item{S, nullptr});
    Changed();
}

void TStringList::Delete(int32_t Index) {
    Check(Index);
    Changing();
    items_.erase(items_.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int32_t TStringList::Add(const std::string& S) {
    if (!sorted_) return TStrings::Add(S);
    int32_t i;
    // Find leaves i at the insertion point even when S is absent, so the insert below keeps the
    // order. Under dupAccept, a duplicate goes before the existing identical line.
    if (Find(S, i)) {
        if (duplicates_ == dupIgnore) return i;
        if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
    }
    Changing();
    items_.insert(items_.begin() + i, Item{S, nullptr});
    Changed();
    return i;
}

bool TStringList::Find(const std::string& S, int32_t& Index) const {
    // lower_bound relies on items_ being in CompareStrings order. Since that order is 0 only for
    // identical strings, the position found holds S itself whenever S is present.
    auto it = std::lower_bound(items_.begin(), items_.end(), S,
                               [](const Item& item, const std::string& s) { return CompareStrings(item.text, s) < 0; });
    Index = int32_t(it - items_.begin());
    return it != items_.end() && it->text == S;
}

int32_t TStringList::IndexOf(const std::string& S) const {
    // Unsorted lists are searched line by line; sorted ones use the binary search in Find.
    if (!sorted_) return TStrings::IndexOf(S);
    int32_t i;
    return Find(S, i) ? i : -1;
}

void TStringList::Sort() {
    // Sort applies to unsorted lists too, and stable_sort leaves identical strings in their
    // current order.
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    // Compare reads the list by index, so the order is worked out on indices while the list stays put.
    std::vector<int32_t> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return Compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int32_t i : order) sorted.push_back(items_[size_t(i)]);
    // OnChanging fires only after Compare has seen the whole unchanged list. Each line keeps its
    // object as it moves.
    Changing();
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    // Turning sorting on sorts first, because Find and Add rely on the order. Turning it off keeps
    // the current order.
    if (Value && !sorted_) Sort();
    sorted_ = Value;
}
