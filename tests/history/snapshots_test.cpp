// Snapshot names, the site word, writing snapshots and deleting history
// folders, on temporary folders.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "history/snapshots.h"
#include "support/printing.h"
#include "support/fixtures.h"

using testsupport::TempDirTest;
using testsupport::WriteFile;

namespace {

// Returns a "<missing>" marker instead of empty bytes when the file cannot be opened, so a missing
// file never passes a comparison against empty content.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each row pairs an address with the word SiteWord is expected to cut from it.
struct SiteWordCase {
    const char* name;
    friend void PrintTo(const SiteWordCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* address;
    const char* word;
};

class SiteWordTest : public ::testing::TestWithParam<SiteWordCase> {};

TEST_P(SiteWordTest, CutsTheWordAsTheAddressBoxRuleSays) {
    EXPECT_EQ(history::SiteWord(QString::fromUtf8(GetParam().address)), QString::fromUtf8(GetParam().word));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteWordTest,
    ::testing::Values(SiteWordCase{"WwwHostGivesItsSecondLabel", "http://www.example.com/page", "example"},
                      SiteWordCase{"NoWwwGivesTheFirstLabel", "http://news.site.org/a.htm", "news"},
                      SiteWordCase{"NoDotAfterTheCutIsEmpty", "http://localhost:8080/x", ""},
                      SiteWordCase{"WwwWithoutScheme", "www.abc.de", "abc"},
                      SiteWordCase{"NoSlashStartsAtTheSecondCharacter", "example.com", "xample"},
                      SiteWordCase{"WwwInsideThePathCounts", "http://a.b/wwwxfoo.bar", "foo"},
                      SiteWordCase{"EmptyText", "", ""},
                      SiteWordCase{"NonAscii", "http://пример.рф/", "пример"}),
    testsupport::CaseName());

// Both names come from one fixed QDateTime. The day is month-day-year, and the time adds
// zero-padded hour, minute and second: 14:05:09 gives "14-05-09".
TEST(SnapshotNames, DayAndTimeComeFromOneReading) {
    const QDateTime t(QDate(2006, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(history::SnapshotDay(t), "03-07-2006");
    EXPECT_EQ(history::SnapshotTime(t), "03-07-2006-14-05-09");
}

// A stamp may end in a counter such as "-2" or "-17", but "-0", a bare trailing dash, a
// single-digit field, a leading letter and any path text with "/" or ".." are refused.
TEST(SnapshotNames, TimeStampForm) {
    for (const char* good : {"03-07-2006-14-05-09", "03-07-2006-14-05-09-2", "12-31-1999-23-59-59-17"})
        EXPECT_TRUE(history::IsSnapshotTime(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "03-07-2006", "03-07-2006-14", "03-07-2006-14-05-9", "../03-07-2006-14-05-09",
                            "03-07-2006-14-05-09/../../x", "03-07-2006-14-05-09-0", "03-07-2006-14-05-09-",
                            "a3-07-2006-14-05-09"})
        EXPECT_FALSE(history::IsSnapshotTime(QString::fromLatin1(bad))) << bad;
    // A day needs a four-digit year: "03-07-06" is refused.
    EXPECT_TRUE(history::IsSnapshotDay("03-07-2006"));
    EXPECT_FALSE(history::IsSnapshotDay("03-07-06"));
    EXPECT_FALSE(history::IsSnapshotDay("%"));
}

// Each test gets a WebSnapshot root and a sibling "outside" folder whose keep.htm holds
// "precious". Tests read that file again to show that no write or delete reached past the root.
class SnapshotFilesTest : public TempDirTest {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, the test stops here before any path is built
        // on it.
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("WebSnapshot"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("outside"));
        WriteFile(Path("outside/keep.htm"), "precious");
    }
    QString Root() const { return Path("WebSnapshot"); }
};

TEST_F(SnapshotFilesTest, WritesUtf8WithAByteOrderMarkAndOneLineEnd) {
    const QString day = history::EnsureDayFolder(Root(), "03-07-2006");
    EXPECT_EQ(day, Path("WebSnapshot/03-07-2006"));
    const QString html = QString::fromUtf8("<body>Привет \"мир\" 日本</body>");
    EXPECT_EQ(history::WriteSnapshot(day, "03-07-2006-14-05-09", html), "03-07-2006-14-05-09");
    // Expected bytes are the UTF-8 byte order mark EF BB BF, the UTF-8 body and exactly one CRLF.
    EXPECT_EQ(ReadAll(day + "/03-07-2006-14-05-09.htm"), QByteArray("\xEF\xBB\xBF") + html.toUtf8() + "\r\n");
    // A second day folder call reuses it.
    EXPECT_EQ(history::EnsureDayFolder(Root(), "03-07-2006"), day);
}

// Three saves with the same stamp return the base name, then "-2", then "-3". The returned name is
// the file actually written, and earlier files keep their own content.
TEST_F(SnapshotFilesTest, SavesWithinOneSecondGetFilesOfTheirOwn) {
    const QString day = history::EnsureDayFolder(Root(), "03-07-2006");
    EXPECT_EQ(history::WriteSnapshot(day, "03-07-2006-14-05-09", "<body>1</body>"), "03-07-2006-14-05-09");
    EXPECT_EQ(history::WriteSnapshot(day, "03-07-2006-14-05-09", "<body>2</body>"), "03-07-2006-14-05-09-2");
    EXPECT_EQ(history::WriteSnapshot(day, "03-07-2006-14-05-09", "<body>3</body>"), "03-07-2006-14-05-09-3");
    EXPECT_TRUE(ReadAll(day + "/03-07-2006-14-05-09.htm").contains("<body>1</body>"));
    EXPECT_TRUE(ReadAll(day + "/03-07-2006-14-05-09-2.htm").contains("<body>2</body>"));
}

// A symlink already at the snapshot's name counts as taken. The write moves on to "-2", and the
// link's target keeps "precious".
TEST_F(SnapshotFilesTest, ALinkOfTheSnapshotsNameIsNeverWrittenThrough) {
    const QString day = history::EnsureDayFolder(Root(), "03-07-2006");
    ASSERT_TRUE(QFile::link(Path("outside/keep.htm"), day + "/03-07-2006-14-05-09.htm"));
    EXPECT_EQ(history::WriteSnapshot(day, "03-07-2006-14-05-09", "<body>x</body>"), "03-07-2006-14-05-09-2");
    EXPECT_EQ(ReadAll(Path("outside/keep.htm")), "precious");
}

// A missing root throws, and the root is not created.
TEST_F(SnapshotFilesTest, DayFolderThatCannotBeMadeIsAnError) {
    // No root.
    EXPECT_THROW(history::EnsureDayFolder(Path("missing"), "03-07-2006"), history::SnapshotError);
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    // The name is a file, or a link to a folder elsewhere.
    WriteFile(Path("WebSnapshot/03-07-2006"), "x");
    EXPECT_THROW(history::EnsureDayFolder(Root(), "03-07-2006"), history::SnapshotError);
    ASSERT_TRUE(QFile::link(Path("outside"), Path("WebSnapshot/03-08-2006")));
    EXPECT_THROW(history::EnsureDayFolder(Root(), "03-08-2006"), history::SnapshotError);
    // A link that points nowhere.
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("WebSnapshot/03-09-2006")));
    EXPECT_THROW(history::EnsureDayFolder(Root(), "03-09-2006"), history::SnapshotError);
    EXPECT_FALSE(QFileInfo::exists(Path("nowhere")));
}

// The result is the cleaned root joined with the names, whether or not the folders exist
// ("gone/x").
TEST_F(SnapshotFilesTest, NodeFoldersStayInsideTheRoot) {
    ASSERT_TRUE(QDir(Root()).mkpath("a/b"));
    EXPECT_EQ(history::ResolveNodeFolder(Root(), {"a", "b"}), QDir::cleanPath(Root()) + "/a/b");
    EXPECT_EQ(history::ResolveNodeFolder(Root(), {"gone", "x"}), QDir::cleanPath(Root()) + "/gone/x");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("WebSnapshot/link")));
    WriteFile(Path("WebSnapshot/file"), "x");
    // Refused, each with a throw: an empty list, "." and "..", an empty name, a name holding a
    // slash, a link and a plain file.
    const QStringList refused[] = {{}, {".."}, {"."}, {""}, {"a", ".."}, {"../outside"}, {"link"}, {"file"},
                                   {"a/b"}};
    for (const QStringList& names : refused)
        EXPECT_THROW(history::ResolveNodeFolder(Root(), names), history::SnapshotError) << names.join('|').toStdString();
}

// An empty result is expected when every deletion succeeds. Files are removed in nested folders,
// but the folders themselves stay.
TEST_F(SnapshotFilesTest, DeletingFilesSkipsDotNamesAndNeverFollowsLinks) {
    WriteFile(Path("WebSnapshot/d/1.htm"), "1");
    WriteFile(Path("WebSnapshot/d/.keep"), "k");
    WriteFile(Path("WebSnapshot/d/sub/2.htm"), "2");
    WriteFile(Path("WebSnapshot/d/.hidden/3.htm"), "3");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("WebSnapshot/d/dirlink")));
    ASSERT_TRUE(QFile::link(Path("outside/keep.htm"), Path("WebSnapshot/d/filelink")));
    EXPECT_TRUE(history::DeleteFolderFiles(Path("WebSnapshot/d")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("WebSnapshot/d/1.htm")));
    EXPECT_FALSE(QFileInfo::exists(Path("WebSnapshot/d/sub/2.htm")));
    EXPECT_TRUE(QFileInfo(Path("WebSnapshot/d/sub")).isDir());
    // Names starting with a dot, and everything under such a folder, are skipped.
    EXPECT_TRUE(QFileInfo::exists(Path("WebSnapshot/d/.keep")));
    EXPECT_TRUE(QFileInfo::exists(Path("WebSnapshot/d/.hidden/3.htm")));
    // Both links are removed as links. The file "outside" keeps "precious", so no link was
    // followed.
    EXPECT_FALSE(QFileInfo(Path("WebSnapshot/d/dirlink")).isSymLink());
    EXPECT_FALSE(QFileInfo(Path("WebSnapshot/d/filelink")).isSymLink());
    EXPECT_EQ(ReadAll(Path("outside/keep.htm")), "precious");
}

// A delete only acts on a full time stamp. The day folder is the stamp's first ten characters, so
// "03-07-2006-14-05-09" names WebSnapshot/03-07-2006/03-07-2006-14-05-09.htm.
TEST_F(SnapshotFilesTest, DeletingOneSnapshotNeedsATimeStampAndARealDayFolder) {
    WriteFile(Path("WebSnapshot/03-07-2006/03-07-2006-14-05-09.htm"), "x");
    WriteFile(Path("WebSnapshot/03-07-2006.htm"), "y");
    // A short text names no file, and neither does a day that is a link.
    history::DeleteSnapshotFile(Root(), "03-07-2006");
    history::DeleteSnapshotFile(Root(), "03-07");
    EXPECT_TRUE(QFileInfo::exists(Path("WebSnapshot/03-07-2006.htm")));
    WriteFile(Path("outside/03-08-2006-01-02-03.htm"), "z");
    ASSERT_TRUE(QFile::link(Path("outside"), Path("WebSnapshot/03-08-2006")));
    // When the day folder is a link to "outside", the file behind it is left in place.
    history::DeleteSnapshotFile(Root(), "03-08-2006-01-02-03");
    EXPECT_TRUE(QFileInfo::exists(Path("outside/03-08-2006-01-02-03.htm")));
    history::DeleteSnapshotFile(Root(), "03-07-2006-14-05-09");
    EXPECT_FALSE(QFileInfo::exists(Path("WebSnapshot/03-07-2006/03-07-2006-14-05-09.htm")));
    history::DeleteSnapshotFile(Root(), "03-07-2006-14-05-09");  // gone already: ignored
    // Something in its place that will not go is an error, and stays.
    WriteFile(Path("WebSnapshot/03-07-2006/03-07-2006-14-05-10.htm/inner"), "x");
    // A non-empty folder sitting at the snapshot's name cannot be removed. The call throws, and
    // the folder's content stays.
    EXPECT_THROW(history::DeleteSnapshotFile(Root(), "03-07-2006-14-05-10"), history::SnapshotError);
    EXPECT_TRUE(QFileInfo::exists(Path("WebSnapshot/03-07-2006/03-07-2006-14-05-10.htm/inner")));
}

}  // namespace
