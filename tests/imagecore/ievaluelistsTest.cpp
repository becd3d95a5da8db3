/*
 * Tests the typed value lists, which share add, insert, delete and search behaviour, a set of
 * change flags, range settings and assignment; integer items take 4 bytes, double items 8 bytes,
 * and record lists a size given at construction.
 */
#include "imagecore/ievaluelists.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

TEST(TIEIntegerList, StartsEmptyAndRecordsEveryKindOfChange) {
    TIEIntegerList l;
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetItemSize(), 4);
    EXPECT_TRUE(l.GetChanged().empty());
    EXPECT_EQ(l.Add(7), 0);
    // Add returns the new index and records ielItems; the range and current-value setters add
    // their own flags, and Clear empties the flags and resets the range.
    EXPECT_EQ(l.GetChanged(), TIEListChanges{ielItems});
    l.SetRangeMax(10);
    l.SetCurrentValue(3);
    EXPECT_EQ(l.GetChanged(), (TIEListChanges{ielItems, ielRange, ielCurrentValue}));
    l.Clear();
    EXPECT_TRUE(l.GetChanged().empty());
    EXPECT_EQ(l.GetRangeMax(), 0);
}

TEST(TIEIntegerList, OutOfRangePositionsAreRefusedOrAppended) {
    TIEIntegerList l;
    l.Add(1);
    l.Add(2);
    l.SetChanged({});
    // Delete, SetItem and Insert at a bad position change nothing and raise no flag, but Insert
    // past the end (7) appends.
    l.Delete(2);
    l.Delete(-1);
    l.SetItem(2, 9);
    l.Insert(-1, 9);
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_TRUE(l.GetChanged().empty());
    l.Insert(7, 3);
    l.Insert(0, 0);
    ASSERT_EQ(l.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(l.GetItem(i), i);
    l.Delete(1);
    EXPECT_EQ(l.GetItem(1), 2);
    EXPECT_EQ(l.IndexOf(3), 2);
    EXPECT_EQ(l.IndexOf(42), -1);
}

TEST(TIEDoubleList, IndexOfComparesBytes) {
    TIEDoubleList l;
    EXPECT_EQ(l.GetItemSize(), 8);
    l.Add(-0.0);
    // IndexOf compares raw bytes, so -0.0 does not match 0.0 even though the two are equal as
    // doubles.
    EXPECT_EQ(l.IndexOf(0.0), -1);
    EXPECT_EQ(l.IndexOf(-0.0), 0);
}

TEST(TIEDoubleList, AssignCopiesItemsRangeAndChangesAndRefusesOtherKinds) {
    TIEDoubleList a, b;
    a.Add(1.5);
    a.SetRangeStep(0.25);
    b.Assign(&a);
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.GetItem(0), 1.5);
    EXPECT_EQ(b.GetRangeStep(), 0.25);
    EXPECT_EQ(b.GetChanged(), a.GetChanged());
    // Assigning from null leaves the list as it was; assigning from a list of another kind throws
    // EConvertError.
    b.Assign(nullptr);
    EXPECT_EQ(b.GetCount(), 1);
    TIEIntegerList i;
    EXPECT_THROW(b.Assign(&i), EConvertError);
}

TEST(TIERecordList, HoldsRecordsOfItsOwnSize) {
    struct P {
        int32_t x, y;
    };
    TIERecordList l(sizeof(P));
    P a{1, 2}, b{3, 4};
    l.Add(&a);
    l.Insert(0, &b);
    EXPECT_EQ(static_cast<P*>(l.GetItem(0))->x, 3);
    // IndexOf finds the record by its bytes, and `a` sits at index 1 once `b` is inserted before
    // it.
    EXPECT_EQ(l.IndexOf(&a), 1);
}
