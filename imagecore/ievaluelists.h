// Small growable arrays of fixed-size items that remember which kind of change they saw since the
// owner last cleared them: typed number lists with a value range (device settings offered as a list
// or a range) and record lists (points collected by the processing layer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

enum TIEListChange : uint8_t { ielItems, ielRange, ielCurrentValue };
using TIEListChanges = Set<TIEListChange>;

class TIEList : public TObject {
public:
    TIEList();

    virtual void SetCount(int32_t n);
    virtual void Delete(int32_t i);
    virtual void Clear();
    virtual void Assign(const TIEList* Source);

    int32_t GetCount() const { return Count; }
    int32_t GetItemSize() const { return ItemSize; }
    TIEListChanges GetChanged() const { return Changed; }
    void SetChanged(TIEListChanges v) { Changed = v; }

    // A negative index is outside the list's positions and is refused (nothing changes).
    void InsertItem(int32_t i, const void* p);
    int32_t AddItem(const void* p);
    int32_t IndexOfItem(const void* p) const;
    // The caller keeps i within 0..Count - 1.
    void* BaseGetItem(int32_t i);
    const void* BaseGetItem(int32_t i) const;
    void BaseSetItem(int32_t i, const void* p);

protected:
    int32_t ItemSize = 0;
    int32_t Count = 0;
    std::vector<uint8_t> Data;
    TIEListChanges Changed;
};

// A list of numbers of type V with the range and current value of a device setting.
template <typename V>
class TIENumberList : public TIEList {
public:
    TIENumberList() { Clear(); }

    void Clear() override;
    void Assign(const TIEList* Source) override;

    int32_t Add(V v) { return AddItem(&v); }
    V GetItem(int32_t i) const { return *static_cast<const V*>(BaseGetItem(i)); }
    void SetItem(int32_t i, V v) { BaseSetItem(i, &v); }
    void Insert(int32_t i, V v) { InsertItem(i, &v); }
    // Compares bytes: for floating point -0.0 and 0.0 are different values here.
    int32_t IndexOf(V v) const { return IndexOfItem(&v); }

    V GetRangeMin() const { return RangeMin; }
    V GetRangeMax() const { return RangeMax; }
    V GetRangeStep() const { return RangeStep; }
    V GetCurrentValue() const { return CurrentValue; }
    void SetRangeMin(V v) { RangeMin = v; Changed += ielRange; }
    void SetRangeMax(V v) { RangeMax = v; Changed += ielRange; }
    void SetRangeStep(V v) { RangeStep = v; Changed += ielRange; }
    void SetCurrentValue(V v) { CurrentValue = v; Changed += ielCurrentValue; }

private:
    V RangeMin{}, RangeMax{}, RangeStep{}, CurrentValue{};
};

class TIEDoubleList : public TIENumberList<double> {};
class TIEIntegerList : public TIENumberList<int32_t> {};

class TIERecordList : public TIEList {
public:
    explicit TIERecordList(int32_t ItemSize_);

    void* GetItem(int32_t i) { return BaseGetItem(i); }
    void SetItem(int32_t i, const void* p) { BaseSetItem(i, p); }
    int32_t Add(const void* p) { return AddItem(p); }
    void Insert(int32_t i, const void* p) { InsertItem(i, p); }
    int32_t IndexOf(const void* p) const { return IndexOfItem(p); }
};
