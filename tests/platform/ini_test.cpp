/*
 * Checks the ini reader IniFile and the one-line helpers ReadFirstLine and WriteOneLine against
 * files written into each test's temporary folder. Sections and keys are looked up without regard
 * to case, and the first of two equal keys wins. Blanks around keys and values are trimmed, and
 * both CRLF and LF endings are read, as are byte order marks at the start. An integer that does
 * not parse falls back to the given default, and a missing file reads as one with no keys.
 */
#include <gtest/gtest.h>

#include "support/printing.h"

#include "platform/ini.h"
#include "support/fixtures.h"

using platform::IniFile;

// Adds nothing to the temporary-folder fixture; the tests only need its folder.
class IniTest : public testsupport::TempDirTest {};

// The key with an empty value still counts as present, the line 'name=first.fdb' wins over the
// later 'Name=second.fdb', and the ';' line is a comment rather than a key.
TEST_F(IniTest, ReadsCaseInsensitivelyFirstMatchTrimmedWithCrlf) {
    testsupport::WriteFile(Path("a.ini"),
                           "\xEF\xBB\xBF[DataSour]\r\n"
                           "Adderstr = \r\n"
                           " PORT= 3050 \r\n"
                           "name=first.fdb\r\n"
                           "Name=second.fdb\r\n"
                           "Type=firebird-1.5\r\n"
                           "; a comment=no\r\n"
                           "[user]\n"
                           "Name=SYSDBA\n"
                           "password= a=b,c\\d \n");
    const IniFile ini(Path("a.ini"));
    EXPECT_EQ(ini.ReadString("datasour", "adderstr"), "");
    EXPECT_TRUE(ini.HasKey("DATASOUR", "Adderstr"));
    // ' PORT= 3050 ' matches 'Port' and parses as 3050, so blanks on both sides of the key and the
    // value are dropped.
    EXPECT_EQ(ini.ReadInteger("DataSour", "Port"), 3050);
    EXPECT_EQ(ini.ReadString("DataSour", "Name"), "first.fdb");
    EXPECT_EQ(ini.ReadString("DataSour", "Type"), "firebird-1.5");
    EXPECT_EQ(ini.ReadString("User", "name"), "SYSDBA");
    // Commas, equals signs and backslashes are part of the value.
    EXPECT_EQ(ini.ReadString("User", "password"), "a=b,c\\d");
    EXPECT_FALSE(ini.HasKey("DataSour", "; a comment"));
    EXPECT_EQ(ini.ReadString("User", "missing", "dflt"), "dflt");
}

// A value that is not a number and an empty value both give the default, just as a missing key
// does.
TEST_F(IniTest, IntegerThatIsNotANumberReadsAsDefault) {
    testsupport::WriteFile(Path("b.ini"), "[S]\nPort=abc\nEmpty=\n");
    const IniFile ini(Path("b.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "Port", 0), 0);
    EXPECT_EQ(ini.ReadInteger("S", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 0), 0);
}

TEST_F(IniTest, MissingFileHasNoKeys) {
    const IniFile ini(Path("none.ini"));
    EXPECT_FALSE(ini.HasKey("DataSour", "Name"));
    EXPECT_EQ(ini.ReadString("DataSour", "Name"), "");
}

// On a missing file ReadFirstLine returns false and leaves its out parameter as it was.
TEST_F(IniTest, OneWordFilesReadFirstLineWholeAndWriteOneLine) {
    QString word = "unchanged";
    EXPECT_FALSE(platform::ReadFirstLine(Path("missing.ini"), word));
    EXPECT_EQ(word, "unchanged");

    testsupport::WriteFile(Path("o.ini"), "Close \r\nOpen\r\n");
    ASSERT_TRUE(platform::ReadFirstLine(Path("o.ini"), word));
    EXPECT_EQ(word, "Close ");  // whole line: callers compare it exactly

    // WriteOneLine replaces the whole file, so 'Open' is now the first line.
    ASSERT_TRUE(platform::WriteOneLine(Path("o.ini"), "Open"));
    ASSERT_TRUE(platform::ReadFirstLine(Path("o.ini"), word));
    EXPECT_EQ(word, "Open");
}

TEST_F(IniTest, EveryByteOrderMarkAtTheStartIsSkipped) {
    // Two marks in a row are both skipped before the section line.
    testsupport::WriteFile(Path("bom.ini"), "\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nKey=v\r\n");
    EXPECT_EQ(IniFile(Path("bom.ini")).ReadString("S", "Key"), "v");
}

TEST_F(IniTest, OneWordWriterRefusesTextThatIsNotValidUtf16) {
    ASSERT_TRUE(platform::WriteOneLine(Path("o.ini"), "Open"));
    // A lone surrogate has no UTF-8 form; it would come back as "?".
    EXPECT_FALSE(platform::WriteOneLine(Path("o.ini"), "Clos" + QString(QChar(0xD800))));
    QString word;
    ASSERT_TRUE(platform::ReadFirstLine(Path("o.ini"), word));
    // The refused write left the earlier contents in place.
    EXPECT_EQ(word, "Open");
}
