// The icon list: brackets and change events, entries, the stored form "Icons" and its writing through the
// filer against an ancestor, and graphics stored as "Data".
#include <gtest/gtest.h>

#include <memory>

#include "controls/FcGIF.h"
#include "controls/IcoList.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/SysUtils.h"
#include "tests/controls/IconFixtures.h"

using namespace icon_fixtures;

namespace {

// Builds a 16 x 16, 4-bit icon file with the fixture and loads it; each seed gives a different
// palette and different pixels.
std::unique_ptr<TIcon> MakeIcon(uint32_t Seed) {
    const Bytes file = Ico(16, 16, 4, Seed);
    TMemoryStream s;
    s.WriteBuffer(file.data(), int32_t(file.size()));
    s.SetPosition(0);
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromStream(&s);
    return icon;
}

// a, empty, b.
void FillThree(TIconList& list) {
    list.Add(MakeIcon(1).get());
    // A null entry is kept as an empty slot, so FillThree always leaves three entries.
    list.Add(nullptr);
    list.Add(MakeIcon(2).get());
}

// Writes only the list's properties against the given ancestor, so values equal to the ancestor's
// can be left out, and returns the written bytes.
std::string Written(TIconList& list, TPersistent* ancestor) {
    TMemoryStream s;
    TWriter w(&s);
    w.SetAncestor(ancestor);
    w.WriteProperties(&list);
    return std::string(static_cast<const char*>(s.GetMemory()), size_t(s.GetSize()));
}

} // namespace

TEST(TIconList, ClearInsideABracketFiresOnceAtTheOutermostEnd) {
    TIconList list;
    FillThree(list);
    int32_t changes = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.BeginUpdate();
    list.BeginUpdate();
    list.Clear();
    list.EndUpdate();
    // The inner EndUpdate still leaves one bracket open, so Clear has not been reported yet.
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    // The outermost EndUpdate reports the clear exactly once.
    EXPECT_EQ(changes, 1);
    // Editing an icon of the list notifies the list.
    FillThree(list);
    changes = 0;
    // The counter is reset first, so marking one held icon as modified must be seen as exactly one
    // change, outside any bracket.
    list.Get(0)->SetModified(true);
    EXPECT_EQ(changes, 1);
}

TEST(TIconList, EntriesPutMoveExchangeAndIndexOf) {
    TIconList list;
    FillThree(list);
    TIcon* a = list.Get(0);
    TIcon* b = list.Get(2);
    EXPECT_EQ(list.IndexOf(b), 2);
    EXPECT_EQ(list.IndexOf(a), 0);
    auto c = MakeIcon(3);
    list.Put(3, c.get()); // index = count appends
    ASSERT_EQ(list.GetCount(), 4);
    // The icons are compared by their pixels, not by pointer.
    EXPECT_EQ(list.Get(3)->GetPixels().argb, c->GetPixels().argb);
    // After the exchange the order is b, empty, a, c; moving index 2 to 0 then gives a, b, empty,
    // c.
    list.Exchange(0, 2);
    EXPECT_EQ(list.Get(0), b);
    list.Move(2, 0);
    EXPECT_EQ(list.Get(0), a);
    // Deleting a leaves b, empty and c.
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(a), -1);
    // Index 7 lies past the end, so Get throws.
    EXPECT_THROW(list.Get(7), EListError);
    // A failed Add leaves the list as it was.
    TBitmap bitmap(4, 4);
    // A 4 x 4 bitmap cannot become an icon, and the count stays at the three left after the
    // Delete.
    EXPECT_THROW(list.Add(&bitmap), EConvertError);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(TIconList, ResourcesAreTheIconsRegisteredUnderTheirNames) {
    const Bytes a = Ico(16, 16, 4, 5), b = Ico(8, 8, 8, 6);
    RegisterIconResource("ICONLIST_A", a);
    RegisterIconResource("ICONLIST_B", b);
    TIconList list;
    int32_t changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // The first resource takes index 0, B is inserted in front of it, and the unregistered name
    // still adds an empty icon.
    EXPECT_EQ(list.AddResource(nullptr, "ICONLIST_A"), 0);
    list.InsertResource(0, nullptr, "ICONLIST_B");
    list.AddResource(nullptr, "NO_SUCH_ICON");
    // Each of the three calls raises one change, including the call whose name is not registered.
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(0)->GetWidth(), 8);
    EXPECT_EQ(list.Get(1)->GetWidth(), 16);
    EXPECT_TRUE(list.Get(2)->GetEmpty());
    TMemoryStream s;
    list.Get(1)->SaveToStream(&s);
    // Saving the loaded icon gives back exactly the registered bytes.
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(s.GetMemory()), static_cast<const uint8_t*>(s.GetMemory()) + s.GetSize()), a);
}

TEST(TIconList, StoredFormKeepsEmptyEntriesAndRefusesLengthsPastTheData) {
    TIconList list;
    FillThree(list);
    TMemoryStream s;
    list.SaveIconsStream(&s);
    s.SetPosition(0);
    TIconList back;
    back.LoadIconsStream(&s);
    ASSERT_EQ(back.GetCount(), 3);
    // The empty middle entry comes back as null, not as an empty icon.
    EXPECT_EQ(back.Get(1), nullptr);
    EXPECT_EQ(back.Get(2)->GetPixels().argb, list.Get(2)->GetPixels().argb);
    // A count or a length the stream cannot hold is refused before anything is allocated.
    for (const Bytes& bad : {Le32s({0x7FFFFFFF}), Le32s({1, 0x7FFFFFF0}), Le32s({2, 0})}) {
        TMemoryStream b;
        b.WriteBuffer(bad.data(), int32_t(bad.size()));
        b.SetPosition(0);
        EXPECT_THROW(back.LoadIconsStream(&b), EReadError);
    }
}

TEST(TIconList, IconsAreWrittenOnlyWhenThereIsSomethingToStore) {
    TIconList empty, list, copy;
    // An empty list writes only the single zero byte that ends the property list.
    EXPECT_EQ(Written(empty, nullptr), std::string(1, '\0'));
    FillThree(list);
    const std::string full = Written(list, nullptr);
    // The full form starts with the property name "Icons" after its length byte.
    EXPECT_EQ(full.substr(0, 6), std::string("\x05Icons", 6));
    // Against an ancestor holding the very same icon objects nothing is written; other objects are.
    EXPECT_EQ(Written(list, &list), std::string(1, '\0'));
    copy.Assign(&list);
    // The copy holds equal icons in other objects, so the whole form is written again, byte for
    // byte as with no ancestor.
    EXPECT_EQ(Written(list, &copy), full);
    // Read back through the filer, the empty entry is kept.
    TMemoryStream s;
    s.WriteBuffer(full.data(), int32_t(full.size()));
    s.SetPosition(0);
    TIconList back;
    TReader(&s).ReadProperties(&back);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.Get(1), nullptr);
}

TEST(TFiler, AGIFImageStoredAsDataReadsBackWithItsFrames) {
    RegisterGIFImage();
    TGIFImage gif;
    TBitmap red(6, 4), blue(6, 4);
    red.GetCanvas()->GetBrush()->SetColor(clRed);
    red.GetCanvas()->FillRect(TRect{0, 0, 6, 4});
    gif.AppendFrame(&red);
    gif.AppendFrame(&blue);
    TMemoryStream s;
    // The image is written as an object and read back through the class registry that
    // RegisterGIFImage fills.
    TWriter(&s).WriteObject(&gif);
    s.SetPosition(0);
    std::unique_ptr<TPersistent> back(TReader(&s).ReadObject());
    auto* image = dynamic_cast<TGIFImage*>(back.get());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetFrameCount(), 2);
    EXPECT_EQ(image->GetFrame(0)->FrameBitmap()->GetCanvas()->GetPixels(1, 1), clRed);
    // A property nobody defines and a class nobody registered are refused.
    TMemoryStream other;
    const std::string unknown("\x09TGIFImage\x04Nope\x01\0\0\0\0\0", 21);
    other.WriteBuffer(unknown.data(), int32_t(unknown.size()));
    other.SetPosition(0);
    // TGIFImage is known, but nothing defines "Nope", so reading throws EReadError; the delete
    // runs only if an object comes back.
    EXPECT_THROW(delete TReader(&other).ReadObject(), EReadError);
    other.SetPosition(0);
    other.WriteBuffer("\x04TFoo", 5);
    other.SetPosition(0);
    // "TFoo" is not a registered class, so reading throws EClassNotFound.
    EXPECT_THROW(delete TReader(&other).ReadObject(), EClassNotFound);
}
