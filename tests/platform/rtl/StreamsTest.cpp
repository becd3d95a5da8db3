/*
 * Checks the stream classes and file saving. TFileStream must raise exactly the expected
 * exceptions and messages, accept only regular files (or links to them), and read, write, seek and
 * resize correctly. TMemoryStream must grow, copy and round-trip through files, and SaveToFile
 * must refuse a file without write bits. MessageOf runs a call and returns the Message of the
 * exception type it is given. SpecialFiles supplies a FIFO, a socket and a device link for the
 * refusal test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/SpecialFiles.h"
#include "tests/platform/rtl/TempDir.h"

namespace {
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
    // When nothing is raised, a marker text comes back so that the EXPECT_EQ fails with a readable
    // value. An exception of any other type is not caught here and fails the test through gtest.
    try {
        f();
    } catch (const E& e) {
        return e.Message;
    }
    return "(nothing raised)";
}
}  // namespace

TEST(TFileStream, RaisesWithTheExactMessages) {
    TempDir dir;
    const std::string missing = dir / "missing.bin";
    // The open happens in the constructor, so only building the stream inside the lambda is
    // needed.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); }), "Cannot open file " + missing);
    // A missing parent folder, not permissions: the tests may run as root.
    const std::string noFolder = dir / "no/folder/new.bin";
    EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(noFolder, fmCreate); }),
              "Cannot create file " + noFolder);
    // A folder opened for reading raises the same open error as a missing file.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(dir.Path(), fmOpenRead); }), "Cannot open file " + dir.Path());
}

// A FIFO would block the open until some writer comes, and it and the devices never end: only regular
// files open, in every mode, and at once.
TEST(TFileStream, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TempDir dir;
    // The ".jpg" names show that the kind of file, not its name, decides.
    SpecialFiles special(dir / "a.jpg", dir / "b.jpg", dir / "c.jpg");
    ASSERT_TRUE(special.Made());
    const std::string null = dir / "d.jpg";
    // A link to /dev/null is added as a second device.
    ASSERT_EQ(symlink("/dev/null", null.c_str()), 0);
    std::vector<std::string> names = special.All();
    names.push_back(null);
    for (const std::string& name : names)
        for (uint16_t mode :
             {fmOpenRead, uint16_t(fmOpenRead | fmShareDenyWrite), fmOpenWrite, fmOpenReadWrite})
            EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(name, mode); }), "Cannot open file " + name)
                << name << " " << mode;
    // A link to a regular file is that file.
    const std::string link = dir / "e.jpg";
    ASSERT_EQ(symlink(dir.Write("f.jpg", "data").c_str(), link.c_str()), 0);
    TFileStream f(link, fmOpenRead);
    char buf[4];
    f.ReadBuffer(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "data");
}

TEST(TFileStream, ReadsWritesSeeksAndResizes) {
    TempDir dir;
    {
        TFileStream f(dir / "f.bin", fmCreate);
        f.WriteBuffer("hello world", 11);
        EXPECT_EQ(f.GetSize(), 11);
        // From the end of the 11 bytes, -5 lands at position 6, which is where "world" starts.
        f.Seek(-5, soEnd);
        char buf[5];
        f.ReadBuffer(buf, 5);
        EXPECT_EQ(std::string(buf, 5), "world");
        f.SetSize(5);
        // Shrinking the size below the position pulls the position back, here from 11 to 5.
        EXPECT_EQ(f.GetPosition(), 5);
    }
    // Closing the stream at the end of the block leaves the truncated contents "hello" on disc.
    EXPECT_EQ(dir.Read("f.bin"), "hello");
    {
        // A share mode or-ed into fmCreate still creates (and empties) the file.
        TFileStream again(dir / "f.bin", fmCreate | fmShareExclusive);
        EXPECT_EQ(again.GetSize(), 0);
        again.WriteBuffer("hello", 5);
    }
    TFileStream r(dir / "f.bin", fmOpenRead | fmShareDenyWrite);
    char buf[8];
    // Read returns how many bytes it got, 5 of the 8 asked, without raising.
    EXPECT_EQ(r.Read(buf, 8), 5);
    // ReadBuffer raises when it cannot fill the whole buffer.
    EXPECT_EQ(MessageOf<EReadError>([&] { r.SetPosition(0); r.ReadBuffer(buf, 8); }), "Stream read error");
    // A stream opened only for reading refuses writes.
    EXPECT_THROW(r.WriteBuffer("x", 1), EWriteError);
    // Seek returns the new position.
    EXPECT_EQ(r.Seek(0, soFromBeginning), 0);
}

TEST(TMemoryStream, GrowsOnWritesAndCopiesFromOtherStreams) {
    TMemoryStream m;
    m.SetPosition(4);
    // Writing past the end grows the stream to 6 bytes and fills the gap with zero bytes.
    m.WriteBuffer("ab", 2);
    EXPECT_EQ(m.GetSize(), 6);
    EXPECT_EQ(std::memcmp(m.GetMemory(), "\0\0\0\0ab", 6), 0);
    TMemoryStream copy;
    // A count of 0 copies the whole source from its start and returns the 6 bytes copied.
    EXPECT_EQ(copy.CopyFrom(&m, 0), 6);
    EXPECT_EQ(std::memcmp(copy.GetMemory(), m.GetMemory(), 6), 0);
    m.SetPosition(4);
    copy.SetPosition(0);
    // A nonzero count copies from the source's current position, so position 4 gives "ab".
    copy.CopyFrom(&m, 2);
    EXPECT_EQ(std::memcmp(copy.GetMemory(), "ab", 2), 0);
    m.SetPosition(5);
    // Only 1 byte remains after position 5, so asking for 2 raises.
    EXPECT_THROW(copy.CopyFrom(&m, 2), EReadError);
    m.SetSize(2);
    // Shrinking brings a position beyond the new end back to 2.
    EXPECT_EQ(m.GetPosition(), 2);
    // A size that cannot be allocated raises EOutOfMemory.
    EXPECT_THROW(m.SetSize(INT64_MAX), EOutOfMemory);
}

TEST(TMemoryStream, RoundTripsThroughAFile) {
    TempDir dir;
    TMemoryStream m;
    m.WriteBuffer("data", 4);
    m.SaveToFile(dir / "m.bin");
    TMemoryStream back;
    back.LoadFromFile(dir / "m.bin");
    EXPECT_EQ(back.GetSize(), 4);
    // Loading leaves the position at the start.
    EXPECT_EQ(back.GetPosition(), 0);
    EXPECT_THROW(back.LoadFromFile(dir / "nope.bin"), EFOpenError);
}

TEST(SaveToFile, AFileWithoutWriteBitsIsRefusedAndKeptEvenForRoot) {
    // Root could write it anyway: the mode bits decide, so that every user sees the same.
    TempDir dir;
    const std::string path = dir.Write("ro.bin", "old");
    chmod(path.c_str(), 0444);
    TMemoryStream m;
    m.WriteBuffer("new", 3);
    TStringList list;
    list.Add("new");
    // Both the memory stream and the string list refuse the save with the same exception and
    // message.
    EXPECT_EQ(MessageOf<EFCreateError>([&] { m.SaveToFile(path); }), "Cannot create file " + path);
    EXPECT_EQ(MessageOf<EFCreateError>([&] { list.SaveToFile(path); }), "Cannot create file " + path);
    EXPECT_EQ(dir.Read("ro.bin"), "old");
    chmod(path.c_str(), 0644);
    // With the write bits back, the same save replaces the contents.
    m.SaveToFile(path);
    EXPECT_EQ(dir.Read("ro.bin"), "new");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { m.SaveToFile(dir / "no/folder/m.bin"); }),
              "Cannot create file " + dir / "no/folder/m.bin");
}
