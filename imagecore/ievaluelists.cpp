/*
 * Stores items back to back in Data, ItemSize bytes each, and records in Changed which kind of
 * change happened. SetCount, Delete, InsertItem, AddItem and BaseSetItem add ielItems, and Clear
 * resets it. The number-list template takes ItemSize from V and also copies its range fields on
 * Assign. The record list takes its item size from its constructor.
 */
#include "imagecore/ievaluelists.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/rtl/SysUtils.h"

TIEList::TIEList() { TIEList::Clear(); }

void TIEList::Clear() {
    Count = 0;
    Data.clear();
    Data.shrink_to_fit();
    Changed = {};
}

void TIEList::SetCount(int32_t n) {
    n = std::max(n, 0);
    // The size_t product keeps large counts from overflowing int32: n = 3 with ItemSize 8 gives 24
    // bytes.
    Data.resize(size_t(n) * size_t(ItemSize));
    Count = n;
    Changed += ielItems;
}

void TIEList::Delete(int32_t i) {
    if (i < 0 || i >= Count) return;
    auto at = Data.begin() + std::ptrdiff_t(i) * ItemSize;
    Data.erase(at, at + ItemSize);
    --Count;
    Changed += ielItems;
}

void TIEList::InsertItem(int32_t i, const void* p) {
    if (i < 0) return;
    // An index at or past the end appends, so i = 10 on a 3-item list lands at index 3.
    if (i >= Count) {
        AddItem(p);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(p);
    Data.insert(Data.begin() + std::ptrdiff_t(i) * ItemSize, bytes, bytes + ItemSize);
    ++Count;
    Changed += ielItems;
}

int32_t TIEList::AddItem(const void* p) {
    // Grows first so that BaseGetItem(Count - 1) addresses the new slot.
    SetCount(Count + 1);
    std::memcpy(BaseGetItem(Count - 1), p, size_t(ItemSize));
    Changed += ielItems;
    return Count - 1;
}

int32_t TIEList::IndexOfItem(const void* p) const {
    for (int32_t i = 0; i < Count; ++i)
        if (std::memcmp(BaseGetItem(i), p, size_t(ItemSize)) == 0) return i;
    return -1;
}

void* TIEList::BaseGetItem(int32_t i) { return Data.data() + std::ptrdiff_t(i) * ItemSize; }

const void* TIEList::BaseGetItem(int32_t i) const { return Data.data() + std::ptrdiff_t(i) * ItemSize; }

void TIEList::BaseSetItem(int32_t i, const void* p) {
    if (i < 0 || i >= Count) return;
    std::memcpy(BaseGetItem(i), p, size_t(ItemSize));
    Changed += ielItems;
}

void TIEList::Assign(const TIEList* Source) {
    if (!Source) return;
    // ItemSize and Changed come from Source too, so a record list takes on the source's item size.
    Count = Source->Count;
    ItemSize = Source->ItemSize;
    Changed = Source->Changed;
    Data = Source->Data;
}

template <typename V>
void TIENumberList<V>::Clear() {
    TIEList::Clear();
    // Base Clear leaves ItemSize alone, so it is set again here from V.
    ItemSize = int32_t(sizeof(V));
    RangeMin = RangeMax = RangeStep = CurrentValue = V{};
}

template <typename V>
void TIENumberList<V>::Assign(const TIEList* Source) {
    if (!Source) return;
    auto* same = dynamic_cast<const TIENumberList<V>*>(Source);
    // A list of another V or kind is refused rather than copied.
    if (!same) throw EConvertError("Invalid class typecast");
    TIEList::Assign(Source);
    RangeMin = same->RangeMin;
    RangeMax = same->RangeMax;
    RangeStep = same->RangeStep;
    CurrentValue = same->CurrentValue;
}

template class TIENumberList<double>;
template class TIENumberList<int32_t>;

TIERecordList::TIERecordList(int32_t ItemSize_) { ItemSize = ItemSize_; }
