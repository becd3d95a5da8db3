/*
 * Checks the list of JPEG marker types and their data bytes through its stream form, its lookups
 * and edits, copying, and damaged streams. Reading a damaged stream must stop at a bad length and
 * keep the markers read so far.
 */
#include "imagecore/iemarkers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

TEST(TIEMarkerList, StreamFormRoundTripsTypesLengthsAndBytes) {
    TIEMarkerList l;
    l.AddMarker(0xE0, "JFIF\0", 5);
    l.AddMarker(0xED, "", 0);
    l.AddMarker(0xFE, "comment", 7);
    TMemoryStream s;
    l.SaveToStream(&s);
    // The stream holds 5 header bytes, 5 bytes per marker for type and length, and the 5 + 0 + 7
    // data bytes.
    EXPECT_EQ(s.GetSize(), 5 + 3 * 5 + 12);
    s.SetPosition(0);
    TIEMarkerList r;
    r.LoadFromStream(&s);
    ASSERT_EQ(r.GetCount(), 3);
    EXPECT_EQ(r.GetMarkerType(2), 0xFE);
    EXPECT_EQ(r.GetMarkerLength(1), 0);
    EXPECT_EQ(std::memcmp(r.GetMarkerData(2), "comment", 7), 0);
    // Each marker's stream is handed out rewound to its start.
    EXPECT_EQ(r.GetMarkerStream(0)->GetPosition(), 0);

    TIEMarkerList empty;
    TMemoryStream e;
    empty.SaveToStream(&e);
    EXPECT_EQ(e.GetSize(), 5);
}

TEST(TIEMarkerList, IndexOfFindsTheFirstOfAType) {
    TIEMarkerList l;
    l.AddMarker(0xE1, "x", 1);
    l.AddMarker(0xED, "a", 1);
    l.AddMarker(0xED, "b", 1);
    EXPECT_EQ(l.IndexOf(0xED), 1);
    EXPECT_EQ(l.IndexOf(0xE2), -1);
    // Inserting at 0 puts the new 0xED in front, so IndexOf now returns it instead of the one at
    // index 2; note the argument order (index, data, type, length).
    l.InsertMarker(0, "c", 0xED, 1);
    EXPECT_EQ(l.IndexOf(0xED), 0);
    // SetMarker replaces the type, data and length of the item at that index.
    l.SetMarker(0, 0xE2, "dd", 2);
    EXPECT_EQ(l.GetMarkerLength(0), 2);
    l.DeleteMarker(0);
    EXPECT_EQ(l.GetMarkerType(0), 0xE1);
    // After the delete two items remain, so index 3 throws EListError, and so does -1.
    EXPECT_THROW(l.GetMarkerType(3), EListError);
    EXPECT_THROW(l.DeleteMarker(-1), EListError);
}

TEST(TIEMarkerList, AssignCopiesAndNilChangesNothing) {
    TIEMarkerList a, b;
    a.AddMarker(0xE0, "abc", 3);
    b.AddMarker(0xFE, "z", 1);
    b.Assign(nullptr);
    EXPECT_EQ(b.GetCount(), 1);
    b.Assign(&a);
    ASSERT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.GetMarkerType(0), 0xE0);
    // The copy holds its own data, at a different address from a's.
    EXPECT_NE(b.GetMarkerData(0), a.GetMarkerData(0));
}

// A hostile stream: lengths past the end or beyond 16 bits end the reading instead of allocating.
TEST(TIEMarkerList, BadStreamsKeepTheMarkersReadSoFar) {
    const struct {
        int32_t length;
        int32_t extra;
    } cases[] = {{100, 10}, {-1, 0}, {70000, 70000}, {0x7FFFFFFF, 4}};
    for (const auto& c : cases) {
        TMemoryStream s;
        const uint8_t head[] = {0, 2, 0, 0, 0, 0xE0, 1, 0, 0, 0, 'a', 0xE1};
        s.WriteBuffer(head, sizeof head);
        // The length is written in host byte order, right after the fixed head.
        s.WriteBuffer(&c.length, 4);
        std::string filler(size_t(c.extra), 'x');
        s.WriteBuffer(filler.data(), int32_t(filler.size()));
        s.SetPosition(0);
        TIEMarkerList l;
        l.LoadFromStream(&s);
        // In every case only the first, complete marker is kept.
        EXPECT_EQ(l.GetCount(), 1) << c.length;
    }
}
