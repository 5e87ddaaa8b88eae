/*
 * Checks the database layer against a real database. It covers the fixed tables' column counts and
 * positions, numeric comparison on numbered columns, the news table's column text, and the text
 * forms of times and names. It also covers how OpenDatabase reads the ini file beside the
 * executable's folder to pick the port, path and driver. SchemaTest runs on the shared fixture's
 * fresh database. OpenDatabaseTest creates a database file in a temporary folder in SetUp and
 * writes the ini anew for each case. The last test runs the separate database-creation tool as a
 * process, twice on one path.
 */
#include <gtest/gtest.h>

#include "support/printing.h"

#include <QDir>
#include <QProcess>

#include "data/dataM.h"
#include "data/records.h"
#include "data/schema.h"
#include "support/fixtures.h"

using platform::db::Query;

class SchemaTest : public testsupport::DatabaseTest {};

TEST_F(SchemaTest, EveryFixedTableHasItsColumnsAtTheirPositions) {
    const QStringList tables = data::FixedTableNames();
    // A fresh database must hold exactly eleven fixed tables. Each is empty and has as many
    // columns as FixedTableColumns lists for it.
    ASSERT_EQ(tables.size(), 11);
    Query q(db);
    for (const QString& t : tables) {
        q.SetSQL("select * from " + t);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 0) << qPrintable(t);
        const QStringList want = data::FixedTableColumns(t);
        ASSERT_EQ(q.FieldCount(), want.size()) << qPrintable(t);
    }
    // The binding positions, spelled out for the tables read by position.
    const std::pair<const char*, QStringList> binding[] = {
        {"REQUESTURL", {"WEBNAME", "REQUESTURL"}},
        {"requesturl1", {"WEBNAME1", "REQUESTURL1"}},
        {"WEBNAME", {"LOCALID", "WEBNAME", "NEWURL"}},
        {"ERRORTABLESUM", {"ERRORSUM"}},
        {"ITEM", {"TIEM_NUM", "ITEM_NAME", "WEBNAME"}},
        {"UPDATA_AMOUNT_TABLE", {"UPDATASUM"}},
        {"HISTORY_TABLE", {"NEWS_NAME", "WEB_NAME", "DOWN_TIME", "FILE_NAME", "TODAY_DATE", "SAVE_DATE"}},
    };
    // Reads each table's column names from the system catalogue in field-position order. The table
    // name is upper-cased to match the catalogue's stored form, and each name is trimmed before
    // comparing.
    for (const auto& [table, cols] : binding) {
        q.SetSQL(QString("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :t "
                         "order by RDB$FIELD_POSITION"));
        q.ParamByName("t").SetString(QString(table).toUpper());
        q.Open();
        QStringList got;
        for (; !q.Eof(); q.Next()) got << q.Fields(0).AsString().trimmed();
        // Only the leading columns are compared, so a table may carry further columns after the
        // ones read by position.
        EXPECT_EQ(got.mid(0, cols.size()), cols) << table;
    }
    // One more table, LSJL, must appear exactly once in the catalogue's relation list.
    EXPECT_TRUE(Column("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'LSJL'").size() == 1);
}

TEST_F(SchemaTest, NumberedColumnsCompareAsNumbers) {
    // max() + 1 numbering must not compare "9" above "10".
    for (int id : {9, 10, 2}) Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, 'marlx', 'u')").arg(id));
    // Worked case: the rows hold 9, 10 and 2. A numeric max is 10, so the next number is 11; a
    // text max would pick 9 and give 10.
    EXPECT_EQ(Column("select max(LOCALID) + 1 from WEBNAME"), QStringList{"11"});
    Exec("insert into COLLATE3 (ITEM_ID, NEW_ID) values ('12', 3)");  // ITEM_ID takes the digits of a TIEM_NUM
    EXPECT_EQ(Column("select ITEM_ID from COLLATE3"), QStringList{"12"});
}

TEST_F(SchemaTest, NewsTableTakesItsColumnsInOrderAndFullLengthText) {
    // Matched character for character, because the text is appended straight to a create-table
    // statement, as the next line does.
    EXPECT_EQ(data::NewsTableColumnsSql(),
              "(NEWSID Integer, NEWSURL VarChar(2000), NEWSTITLE VarChar(2000), DOWNTIME VarChar(2000), "
              "FORMWEB VarChar(2000), DOWNDATA DATE, CLICK VarChar(10))");
    Exec("create table marlExample " + data::NewsTableColumnsSql());
    Query q(db);
    q.SetSQL("insert into marlExample values (:id, :url, :title, :t, :w, :d, :c)");
    // A 15-character non-ASCII prefix plus 1985 copies of one letter make 2000 characters, the
    // full VarChar(2000) width of NEWSTITLE.
    const QString title = QString::fromUtf8("Ünïcødé «news» ") + QString(1985, QChar('t'));
    q.ParamByName("id").SetInteger(1);
    // The single quotes in the address check that a bound parameter carries them without breaking
    // the statement.
    q.ParamByName("url").SetString("http://example.test/a?x='1'");
    q.ParamByName("title").SetString(title);
    q.ParamByName("t").SetString(data::StoreTimeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    q.ParamByName("w").SetString("marlExample");
    q.ParamByName("d").SetDate(QDate(2026, 1, 2));
    q.ParamByName("c").SetString("yes ");
    q.ExecSQL();
    q.SetSQL("select * from marlexample");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const QStringList cols = data::NewsTableColumns();
    // Each column read by position must equal the same column read by name. This ties
    // NewsTableColumns' order to the table that was created.
    for (int i = 0; i < cols.size(); ++i) EXPECT_EQ(q.Fields(i).Value(), q.FieldByName(cols[i]).Value());
    EXPECT_EQ(q.Fields(2).AsString(), title);
    EXPECT_EQ(q.Fields(3).AsString(), "01-02-2026 03-04-05");
    // CLICK is compared after trimming, so only the stored letters matter, not the trailing space.
    EXPECT_EQ(q.Fields(6).AsString().trimmed(), "yes");
}

TEST(Records, TextFormsAndNames) {
    const QDateTime t(QDate(2026, 3, 7), QTime(14, 5, 9));
    // Store form: month, day and year, then hours, minutes and seconds, each two digits and joined
    // by dashes, with a space between date and time. The snapshot form uses a dash in place of
    // that space, and 5 seconds shows as 05.
    EXPECT_EQ(data::StoreTimeText(t), "03-07-2026 14-05-09");
    EXPECT_EQ(data::SnapshotTimeText(t), "03-07-2026-14-05-09");
    EXPECT_EQ(data::SnapshotDayText(t.date()), "03-07-2026");
    // ShownName strips the stored prefix, and StoredName puts it back; each is the inverse of the
    // other for this name.
    EXPECT_EQ(data::ShownName("marlNewsSite"), "NewsSite");
    EXPECT_EQ(data::StoredName("NewsSite"), "marlNewsSite");
}

// OpenDatabase reads Data.ini beside the executable's folder.
class OpenDatabaseTest : public testsupport::TempDirTest {
protected:
    // Each test gets a real database file inside the data folder. The ini written later names it
    // relative to that folder.
    void SetUp() override {
        QDir(tmp.path()).mkpath("Fire_Bird_Data");
        data::CreateDatabase(Path("Fire_Bird_Data/m.fdb"), "SYSDBA", QString());
    }
    // Only the DataSour body changes between cases. The section headers and user keys are fixed,
    // with CRLF line ends.
    void WriteIni(const QByteArray& dataSour) {
        testsupport::WriteFile(Path("Data.ini"), "[DataSour]\r\n" + dataSour + "\r\n[User]\r\nname=SYSDBA\r\npassword=\r\n");
    }
};

TEST_F(OpenDatabaseTest, PortRuleAndPathRule) {
    struct Case {
        QByteArray ini;
        int port;
        bool connects;
    };
    // A Port that is missing, zero or not a number all end up as 0 and connect. An empty Name and
    // an unknown Type do not connect. In every case Database stays under the data folder.
    const Case cases[] = {
        {"Adderstr=\r\nPort=0\r\nName=m.fdb\r\nType=firebird-1.5", 0, true},
        {"Adderstr=\r\nName=m.fdb\r\nType=firebird-1.5", 0, true},
        {"Adderstr=\r\nPort=abc\r\nName=m.fdb\r\nType=firebird-1.5", 0, true},
        {"Adderstr=\r\nPort=\r\nName=\r\nType=firebird-1.5", 0, false},  // names the folder itself
        {"Adderstr=\r\nName=m.fdb\r\nType=mysql", 0, false},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        // A new module for each case, so no connection carries over from the case before.
        TfrmDataM dm(tmp.path());
        // OpenDatabase must swallow a failed connection rather than throw.
        EXPECT_NO_THROW(dm.OpenDatabase());
        EXPECT_EQ(dm.ZConnection1.Port, c.port) << c.ini.constData();
        EXPECT_EQ(dm.ZConnection1.Connected(), c.connects) << c.ini.constData();
        EXPECT_TRUE(dm.ZConnection1.Database.startsWith(QDir(tmp.path()).filePath("Fire_Bird_Data/")));
    }
}

TEST_F(OpenDatabaseTest, MissingIniFailsSilentlyAndACorrectedIniConnectsNextTime) {
    TfrmDataM dm(tmp.path());
    dm.ZConnection1.Port = 0;
    EXPECT_NO_THROW(dm.OpenDatabase());
    EXPECT_FALSE(dm.ZConnection1.Connected());
    // With no ini at all, the path falls back to the data folder with nothing appended.
    EXPECT_EQ(dm.ZConnection1.Database, QDir(tmp.path()).filePath("Fire_Bird_Data/"));

    // A Name for a file that does not exist still fails quietly. The same module then connects
    // once the ini names the real file, so a failed open does not block a retry.
    WriteIni("Adderstr=\r\nPort=0\r\nName=missing.fdb\r\nType=firebird-1.5");
    dm.OpenDatabase();
    EXPECT_FALSE(dm.ZConnection1.Connected());

    WriteIni("Adderstr=\r\nPort=0\r\nName=m.fdb\r\nType=firebird-1.5");
    dm.OpenDatabase();
    EXPECT_TRUE(dm.ZConnection1.Connected());
}

TEST_F(OpenDatabaseTest, ChangedIniWhileConnectedKeepsTheRunningConnection) {
    WriteIni("Adderstr=\r\nPort=0\r\nName=m.fdb\r\nType=firebird-1.5");
    TfrmDataM dm(tmp.path());
    dm.OpenDatabase();
    ASSERT_TRUE(dm.ZConnection1.Connected());
    // The new ini names another host, port and file. The open connection must stay on the first
    // database, which the count from its empty table then shows.
    WriteIni("Adderstr=otherhost\r\nPort=3050\r\nName=other.fdb\r\nType=firebird-1.5");
    dm.OpenDatabase();
    EXPECT_TRUE(dm.ZConnection1.Connected());
    Query q(dm.ZConnection1);
    q.SetSQL("select count(*) from WEBNAME");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST_F(OpenDatabaseTest, SubFolderNameWorksBelowTheDataFolder) {
    QDir(tmp.path()).mkpath("Fire_Bird_Data/sub");
    data::CreateDatabase(Path("Fire_Bird_Data/sub/n.fdb"), "SYSDBA", QString());
    // A Name containing a slash resolves to a file in a sub-folder of the data folder.
    WriteIni("Adderstr=\r\nName=sub/n.fdb\r\nType=firebird-1.5");
    TfrmDataM dm(tmp.path());
    dm.OpenDatabase();
    EXPECT_TRUE(dm.ZConnection1.Connected());
}

TEST(InitDb, CreatesOnceAndRefusesToOverwrite) {
    QTemporaryDir dir;
    // The tool's path comes from a build-time macro.
    const QString tool = MARLUNE_INITDB_EXE;
    const QString path = dir.filePath("new.fdb");
    QProcess p;
    p.start(tool, {path});
    // Waits up to 60000 ms, that is one minute, for the tool to finish before failing the test.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    ASSERT_TRUE(QFileInfo::exists(path));
    const qint64 size = QFileInfo(path).size();

    // A second run on the same path must exit non-zero, say so on standard error and leave the
    // file's size unchanged.
    p.start(tool, {path});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString(p.readAllStandardError()).contains("exists already"));
    EXPECT_EQ(QFileInfo(path).size(), size);

    // The created file must open with the default user and already hold an empty REQUESTURL table.
    platform::db::Connection c;
    c.Database = path;
    c.User = "SYSDBA";
    c.Connect();
    Query q(c);
    q.SetSQL("select count(*) from REQUESTURL");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}
