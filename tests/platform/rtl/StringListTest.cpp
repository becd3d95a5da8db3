/*
 * Checks TStringList and TList: the sorted order and the duplicate rules, line ends of the text,
 * file saving and loading, Assign, name=value pairs, OnChange batching within update blocks,
 * CustomSort, and the pointer operations and index errors of TList. Items copies any TStrings into
 * a vector so that a whole list can be compared at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TempDir.h"

namespace {
std::vector<std::string> Items(const TStrings& list) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < list.GetCount(); ++i) v.push_back(list[i]);
    return v;
}
}  // namespace

TEST(TStringList, SortedOrderIgnoresCaseAndBreaksTiesByCaseWhateverTheOrderOfAdding) {
    std::vector<std::string> words = {"b", "a", "B", "A", "ab", "Ab", "_x", "a1"};
    // Letters compare as upper case, and '_' sorts after 'Z', so "_x" comes last. Items equal but
    // for case put the upper-case one first.
    const std::vector<std::string> expected = {"A", "a", "a1", "Ab", "ab", "B", "b", "_x"};
    std::sort(words.begin(), words.end());
    // Sorted by bytes, the first four words are A, Ab, B and _x. next_permutation runs all 24
    // orders of these four while the other words are added after them.
    do {
        TStringList list;
        list.SetSorted(true);
        for (const auto& w : words) list.Add(w);
        ASSERT_EQ(Items(list), expected);
    } while (std::next_permutation(words.begin(), words.begin() + 4));
}

TEST(TStringList, SortedAddKeepsNamesThatDifferOnlyInCase) {
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("a"), 0);
    // The second "a" is not added.
    EXPECT_EQ(list.Add("a"), 0);  // dupIgnore: the existing index
    // "A" is kept as a separate item, since exact equality is case-sensitive.
    list.Add("A");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"A", "a"}));
    // "A" sorts before "a", which moves "a" to index 1.
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(list.IndexOf("A"), 0);
    EXPECT_EQ(list.IndexOf("b"), -1);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("a"), EListError);
    list.SetDuplicates(dupAccept);
    list.Add("a");
    // With dupAccept the exact duplicate is added, giving 3 items.
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(TStringList, IndexOfFindsTheExactStringInUnsortedLists) {
    TStringList list;
    list.Add("Photo.JPG");
    list.Add("photo.jpg");
    EXPECT_EQ(list.IndexOf("photo.jpg"), 1);
    // In an unsorted list the match must be exact, case included.
    EXPECT_EQ(list.IndexOf("PHOTO.JPG"), -1);
}

TEST(TStringList, SortedListsRefuseInsertAndBadIndicesRaise) {
    TStringList list;
    list.SetSorted(true);
    // A sorted list decides the position itself, so inserting or putting at a given index raises.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);
    try {
        list.Get(3);
        FAIL();
    } catch (const EListError& e) {
        // The message carries the bad index.
        EXPECT_EQ(e.Message, "List index out of bounds (3)");
    }
}

TEST(TStringList, TextIsWrittenWithCrLfAndReadFromAnyLineEnd) {
    TStringList list;
    list.SetText("one\r\ntwo\nthree\rfour\r\n\r\nlast");
    // CRLF, LF and CR each end a line, "\r\n\r\n" yields one empty line, and a last line without
    // an ending is kept.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
    // Every line, the last included, is followed by CRLF.
    EXPECT_EQ(list.GetText(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nlast\r\n");
    list.SetText("");
    // Empty text gives no lines, not one empty line.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(TStringList, SavesAndLoadsFiles) {
    TempDir dir;
    TStringList list;
    list.Add("/pictures/a.jpg");
    list.Add("/pictures/b.jpg");
    list.SaveToFile(dir / "p.txt");
    EXPECT_EQ(dir.Read("p.txt"), "/pictures/a.jpg\r\n/pictures/b.jpg\r\n");
    dir.Write("unix.txt", "x\ny");
    TStringList loaded;
    loaded.LoadFromFile(dir / "unix.txt");
    // A file that does not end in a line break still gives both lines.
    EXPECT_EQ(Items(loaded), (std::vector<std::string>{"x", "y"}));
    EXPECT_THROW(loaded.LoadFromFile(dir / "missing.txt"), EFOpenError);
    // A missing folder makes the save raise EFCreateError.
    EXPECT_THROW(list.SaveToFile(dir / "no/such/folder/p.txt"), EFCreateError);
}

TEST(TStringList, SaveToFileReplacesTheFileWholeAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.Write("p.txt", "old contents\r\n");
    chmod(path.c_str(), 0640);
    TStringList list;
    list.Add("new");
    list.SaveToFile(path);
    EXPECT_EQ(dir.Read("p.txt"), "new\r\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The save keeps the file's mode bits, here 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A save that cannot be renamed into place (a folder has the name) leaves no temporary file behind.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_THROW(list.SaveToFile(dir / "taken"), EFCreateError);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // Only p.txt and the folder "taken" remain.
    EXPECT_EQ(entries, 2);
}

TEST(TStringList, AssignCopiesStringsAndObjectsAndValuesWorkOnPairs) {
    TStringList a, b;
    TObject marker;
    a.AddObject("Key=1", &marker);
    a.Add("other=2");
    b.Add("old");
    // Assign replaces the earlier contents, so "old" is gone.
    b.Assign(&a);
    EXPECT_EQ(Items(b), Items(a));
    // The object pointer is copied along with its string.
    EXPECT_EQ(b.GetObjects(0), &marker);
    // Names are matched without regard to case.
    EXPECT_EQ(b.GetValues("key"), "1");
    b.SetValues("other", "3");
    EXPECT_EQ(b[1], "other=3");
    b.SetValues("other", "");
    // Setting an empty value removes the pair, so the count drops from 2 to 1.
    EXPECT_EQ(b.GetCount(), 1);
    // The name is the part before '='.
    EXPECT_EQ(b.GetNames(0), "Key");
}

TEST(TStringList, OnChangeFiresOncePerUpdateBlock) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.EndUpdate();
    // The two adds inside the block fire one change, at EndUpdate, for a total of 2.
    EXPECT_EQ(changes, 2);
}

TEST(TStringList, CustomSortUsesTheGivenOrder) {
    TStringList list;
    for (const char* s : {"10", "9", "100"}) list.Add(s);
    // The comparator orders by numeric value, whereas text order would give "10", "100", "9".
    list.CustomSort([](TStringList* l, int32_t a, int32_t b) { return StrToInt((*l)[a]) - StrToInt((*l)[b]); });
    EXPECT_EQ(Items(list), (std::vector<std::string>{"9", "10", "100"}));
}

TEST(TList, HoldsPointersAndRaisesOnBadIndices) {
    int a, b, c;
    TList list;
    list.Add(&a);
    list.Add(&b);
    list.Insert(0, &c);
    EXPECT_EQ(list.IndexOf(&a), 1);
    // The list is c, a, b after the insert, and moving index 0 to 2 gives a, b, c.
    list.Move(0, 2);
    EXPECT_EQ(list.Last(), &c);
    // Remove returns the index the pointer had.
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.GetCount(), 2);
    // With 2 items, index 2 is out of range.
    EXPECT_THROW(list.Get(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
}
