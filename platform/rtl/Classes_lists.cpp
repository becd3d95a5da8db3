// TList and TThreadList.
#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

void TList::Check(int32_t Index) const {
    // This is the shared bounds check for every indexed operation, and its message carries the bad
    // index.
    if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

int32_t TList::Add(void* Item) {
    items_.push_back(Item);
    return GetCount() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
    // An Index equal to the count is allowed and appends.
    if (Index != GetCount()) Check(Index);
    items_.insert(items_.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
    Check(Index);
    items_.erase(items_.begin() + Index);
}

int32_t TList::Remove(void* Item) {
    const int32_t i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}

void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int32_t TList::IndexOf(void* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

void TList::Clear() { items_.clear(); }

void TList::Exchange(int32_t a, int32_t b) {
    Check(a);
    Check(b);
    std::swap(items_[size_t(a)], items_[size_t(b)]);
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    // Both indices are checked against the old count. NewIndex then applies to the shortened list:
    // for A,B,C, Move(0, 2) erases A and inserts it at 2, giving B,C,A.
    Check(CurIndex);
    Check(NewIndex);
    void* item = items_[size_t(CurIndex)];
    items_.erase(items_.begin() + CurIndex);
    items_.insert(items_.begin() + NewIndex, item);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare& Compare) {
    // stable_sort keeps items that compare equal in their current order. Compare must return a
    // value below 0 when a sorts before b.
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::SetCount(int32_t Count) {
    if (Count < 0) throw EListError("List count out of bounds (" + IntToStr(Count) + ")");
    // Growing pads with nullptr; shrinking drops the tail.
    items_.resize(size_t(Count), nullptr);
}

void* TList::Get(int32_t Index) const {
    Check(Index);
    return items_[size_t(Index)];
}

void TList::Put(int32_t Index, void* Item) {
    Check(Index);
    items_[size_t(Index)] = Item;
}

void TThreadList::Add(void* Item) {
    // The duplicate check and the add happen under one lock, so two threads using Add cannot both
    // add the same item under dupIgnore.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (duplicates_ != dupAccept && list_.IndexOf(Item) >= 0) {
        if (duplicates_ == dupError) throw EListError("List does not allow duplicates");
        return;
    }
    list_.Add(Item);
}

void TThreadList::Remove(void* Item) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    list_.Remove(Item);
}

void TThreadList::Clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    list_.Clear();
}

TList* TThreadList::LockList() {
    // The mutex stays held on return, so each LockList needs one UnlockList from the same thread.
    // Because the mutex is recursive, the holder may still call Add, Remove or Clear.
    mutex_.lock();
    return &list_;
}

void TThreadList::UnlockList() { mutex_.unlock(); }
