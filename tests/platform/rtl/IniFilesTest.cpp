/*
 * Exercises TIniFile against real files in a fresh TempDir per test, where dir / name builds a
 * path, dir.Write makes a file and yields its path, and dir.Read gives a file's bytes. Reads of a
 * missing file, section or key give the caller's default. A write rewrites the whole file with
 * CRLF line ends, keeps every line it does not touch, and matches sections and keys without regard
 * to case. A write that cannot be done raises EIniFileException and leaves both the file and later
 * reads as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TempDir.h"

TEST(TIniFile, TheFirstWriteCreatesTheFile) {
    TempDir dir;
    TIniFile ini(dir / "settings.ini");
    // Reading a file that does not exist yet gives the default and must not create the file.
    EXPECT_EQ(ini.ReadString("Main", "Effect", "none"), "none");
    EXPECT_FALSE(FileExists(dir / "settings.ini"));
    ini.WriteInteger("Main", "Effect", 12);
    // The first write creates the file with the section header and the key, each line ended by
    // CRLF.
    EXPECT_EQ(dir.Read("settings.ini"), "[Main]\r\nEffect=12\r\n");
    // Section and key are found whatever their case.
    EXPECT_EQ(ini.ReadInteger("main", "EFFECT", 0), 12);
}

TEST(TIniFile, AWriteKeepsOtherSectionsKeysAndComments) {
    TempDir dir;
    const std::string path = dir.Write("s.ini", "; settings\n[A]\nx=1\ny = 2\n\n[B]\nz=3\n");
    TIniFile ini(path);
    ini.WriteString("A", "x", "changed");
    ini.WriteString("A", "new", "4");
    ini.WriteString("C", "w", "5");
    // x is replaced in place and "y = 2" keeps its spaces. The new key goes after A's last key but
    // before the blank line, and C is appended at the end. Every line end, the comment's included,
    // becomes CRLF.
    EXPECT_EQ(dir.Read("s.ini"), "; settings\r\n[A]\r\nx=changed\r\ny = 2\r\nnew=4\r\n\r\n[B]\r\nz=3\r\n[C]\r\nw=5\r\n");
    // The blanks around '=' are not part of the value, so "y = 2" reads as "2".
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    EXPECT_EQ(ini.ReadString("B", "z", ""), "3");
}

TEST(TIniFile, BoolsAndIntegersFollowTheRuntimeConversions) {
    TempDir dir;
    TIniFile ini(dir.Write("s.ini", "[S]\nhex=$10\nbad=12a\nyes=2\nword=true\n"));
    // "$10" is hexadecimal, so it reads as 16.
    EXPECT_EQ(ini.ReadInteger("S", "hex", 0), 16);
    // "12a" is not a whole integer, so the default is returned.
    EXPECT_EQ(ini.ReadInteger("S", "bad", -1), -1);
    // Any integer other than zero reads as true, so "2" counts.
    EXPECT_TRUE(ini.ReadBool("S", "yes", false));
    // Not a number: the default decides.
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    ini.WriteBool("S", "flag", true);
    ini.WriteBool("S", "off", false);
    // Bools are stored as "1" and "0".
    EXPECT_EQ(ini.ReadString("S", "flag", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "off", ""), "0");
}

TEST(TIniFile, AFileWithoutWriteBitsRaisesOnWriteEvenForRoot) {
    TempDir dir;
    const std::string path = dir.Write("ro.ini", "[A]\nx=1\n");
    // Root could write the file anyway, so the refusal has to come from the mode bits themselves.
    chmod(path.c_str(), 0444);
    TIniFile ini(path);
    try {
        ini.WriteString("A", "x", "2");
        FAIL();
    } catch (const EIniFileException& e) {
        // The message carries the full path.
        EXPECT_EQ(e.Message, "Unable to write to " + path);
    }
    // The failed write leaves the file's bytes, LF line ends included, untouched.
    EXPECT_EQ(dir.Read("ro.ini"), "[A]\nx=1\n");
    // The object still reads the old value, so the refused change was not kept in memory either.
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
}

TEST(TIniFile, AFolderWithoutWriteBitsRaisesOnWriteEvenForRoot) {
    TempDir dir;
    ASSERT_TRUE(CreateDir(dir / "ro"));
    chmod((dir / "ro").c_str(), 0555);
    TIniFile ini(dir / "ro/s.ini");
    EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniFileException);
    EXPECT_FALSE(FileExists(dir / "ro/s.ini"));
    // Once the folder is writable, the same object writes, so the earlier failure left no state
    // behind.
    chmod((dir / "ro").c_str(), 0755);
    ini.WriteString("A", "x", "1");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
}

TEST(TIniFile, AWriteIntoAMissingFolderRaises) {
    TempDir dir;
    TIniFile ini(dir / "missing/s.ini");
    EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniFileException);
    // The write does not make the folder it is missing.
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

// Something that can't be read as a settings file reads as the defaults; a folder is never written over,
// while junk that reads as no keys is rewritten with the new key.
TEST(TIniFile, WhatCannotBeReadGivesTheDefaultsAndAFolderIsNotReplaced) {
    TempDir dir;
    ASSERT_TRUE(CreateDir(dir / "folder.ini"));
    // The length argument is needed because the bytes begin with '\0', which would otherwise end
    // the string at once.
    const std::string junk = dir.Write("junk.ini", std::string("\0\xff\x89PNG\r\n\x1a\n\x01\x02=\x03", 14));
    const struct {
        std::string path;
        bool writable;
    } cases[] = {{dir / "folder.ini", false}, {junk, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TIniFile ini(c.path);
        EXPECT_EQ(ini.ReadInteger("Options", "Effect", 7), 7);
        EXPECT_FALSE(ini.SectionExists("Options"));
        if (c.writable) {
            ini.WriteInteger("Options", "Effect", 3);
            EXPECT_EQ(ini.ReadInteger("Options", "Effect", 7), 3);
        } else {
            EXPECT_THROW(ini.WriteInteger("Options", "Effect", 3), EIniFileException);
        }
    }
    // The failed write did not remove or replace the folder.
    EXPECT_TRUE(DirectoryExists(dir / "folder.ini"));
}

TEST(TIniFile, ListsSectionsKeysAndErases) {
    TempDir dir;
    TIniFile ini(dir.Write("s.ini", "[A]\nx=1\n;c=0\ny=\"quoted\"\n[B]\nz=3\n"));
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(list.GetText(), "A\r\nB\r\n");
    // The same list is refilled by each call. Its earlier lines are gone, and the section is found
    // as "a".
    ini.ReadSection("a", &list);
    EXPECT_EQ(list.GetText(), "x\r\ny\r\n");
    ini.ReadSectionValues("A", &list);
    // The comment line ";c=0" is skipped, and the quotes around a value are taken off.
    EXPECT_EQ(list.GetText(), "x=1\r\ny=quoted\r\n");
    EXPECT_TRUE(ini.ValueExists("B", "z"));
    ini.DeleteKey("B", "z");
    EXPECT_FALSE(ini.ValueExists("B", "z"));
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_TRUE(ini.SectionExists("B"));
}
