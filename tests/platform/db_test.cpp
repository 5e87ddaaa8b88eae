/*
 * Tests a Firebird-backed database layer: RewriteParameters, which turns named ":name" parameters
 * into positional "?" markers, and the Query, Connection and Transaction types, run against the
 * database the DatabaseTest fixture provides as db and dbPath. A Query takes a Connection and gets
 * its SQL through SetSQL. Its values are set through ParamByName, and it then runs either ExecSQL,
 * which returns the affected row count, or Open followed by Fields/FieldByName, Next and Eof. The
 * fixture's Exec and Column helpers run SQL apart from the Query under test, so they can check
 * what was really stored. Failures are expected as DbError, with nothing partly written and the
 * connection still usable afterwards.
 */
#include <gtest/gtest.h>

#include "support/printing.h"

#include "platform/db/connection.h"
#include "support/fixtures.h"

using platform::db::DbError;
using platform::db::Query;
using platform::db::RewriteParameters;

// A repeated name is listed once per occurrence, so ":x, ':y', :x" gives "?, ':y', ?" with names
// {"x","x"}. Text inside single or double quotes is left alone, even with a doubled quote before
// the colon. A colon with no name after it, as in "a:", stays as written.
TEST(RewriteParameters, NamesQuotesAndRepeats) {
    struct Case {
        const char* sql;
        const char* rewritten;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from T where A=:A and B = :one", "select * from T where A=? and B = ?", {"A", "one"}},
        {"insert into T values (:x, ':y', :x)", "insert into T values (?, ':y', ?)", {"x", "x"}},
        {"select 'it''s :no' from T where \"Col:z\" = :Y_2", "select 'it''s :no' from T where \"Col:z\" = ?",
         {"Y_2"}},
        {"select a: from T", "select a: from T", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        // RewriteParameters returns the rewritten SQL and fills the names list through the pointer
        // in order of appearance.
        EXPECT_EQ(RewriteParameters(c.sql, &names), c.rewritten) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

class DbTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // TXT is VarChar(2000), so the tests below can probe that length exactly.
        Exec("create table T (ID Integer, TXT VarChar(2000), D DATE)");
    }
};

TEST_F(DbTest, ParametersRoundTripTextIntegerDateAndRepeatedName) {
    Query q(db);
    q.SetSQL("insert into T (ID, TXT, D) values (:id, :t, :d)");
    // The text carries quotes, a semicolon, a comment marker and non-ASCII characters. Reading it
    // back unchanged, plus the final count of 3, shows it was bound as a value rather than spliced
    // into the SQL.
    const QString awkward = QString::fromUtf8("it's \"quoted\" ; drop table T; -- Ünïcødé 新闻");
    const QString longText(2000, QChar('x'));
    struct Row {
        qint64 id;
        QString text;
    };
    // The one prepared insert is reused with new values for each row; row 3's null QString checks
    // that an empty text is accepted.
    for (const Row& r : {Row{1, awkward}, Row{2, longText}, Row{3, QString()}}) {
        q.ParamByName("id").SetInteger(r.id);
        q.ParamByName("T").SetString(r.text);  // names compare without case
        q.ParamByName("d").SetDate(QDate(2026, 12, 15));
        EXPECT_EQ(q.ExecSQL(), 1);
    }

    // ":n" appears twice and both places take the single value set below. With n = 1, IDs 1 and 2
    // match and ID 3 does not.
    q.SetSQL("select * from T where ID = :n or ID = :n + 1 order by ID");
    q.ParamByName("n").SetString("1");  // text converts to the column's integer
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("txt").AsString(), awkward);
    EXPECT_EQ(q.Fields(2).AsDate(), QDate(2026, 12, 15));
    // Each Next moves one row on; after the second row, Eof is true.
    q.Next();
    EXPECT_EQ(q.FieldByName("TXT").AsString(), longText);
    q.Next();
    EXPECT_TRUE(q.Eof());

    EXPECT_EQ(Column("select count(*) from T"), QStringList{"3"});  // nothing was dropped
}

// A max over an empty table gives one row holding a null, which AsInteger reads as 0. A plain
// select of the empty table gives no row, and asking it for a field throws instead of returning a
// default.
TEST_F(DbTest, NullsAndEmptyResultAndMaxOfEmptyTable) {
    Query q(db);
    q.SetSQL("select max(ID) from T");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.Fields(0).IsNull());
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);

    q.SetSQL("select * from T");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_THROW(q.Fields(0), DbError);
}

TEST_F(DbTest, FirebirdDialectStatementsWork) {
    Exec("insert into T (ID) values (1)");
    Exec("insert into T (ID) values (2)");
    Exec("insert into T (ID) values (3)");
    Exec("insert into T (ID) values (4)");
    // "First 3" is Firebird's row-limit syntax; four rows exist, so exactly three come back.
    EXPECT_EQ(Column("Select First 3 * from T").size(), 3);
    Exec("create table marlSite (NEWSID Integer)");
    Exec("insert into MARLSITE values (1)");  // unquoted names ignore case
    Exec("drop Table marlsite");
    // After the drop, the name no longer resolves, so the select throws.
    EXPECT_THROW(Column("select * from marlSite"), DbError);
}

TEST_F(DbTest, ErrorsCarryFirebirdTextAndConnectionStaysUsable) {
    Query q(db);
    q.SetSQL("select * from NO_SUCH_TABLE");
    try {
        q.Open();
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Message().contains("NO_SUCH_TABLE")) << e.what();
    }
    // A failed Open leaves the query inactive. An unknown parameter name throws at once, while a
    // text that cannot convert to Integer only fails at execution, and nothing is inserted.
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.ParamByName("nope"), DbError);
    q.SetSQL("insert into T (ID) values (:a)");
    q.ParamByName("a").SetString("not a number");
    EXPECT_THROW(q.ExecSQL(), DbError);
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"0"});
    // The same connection still accepts statements after the errors above.
    Exec("insert into T (ID) values (9)");
    EXPECT_EQ(Column("select ID from T"), QStringList{"9"});
}

// Outside a transaction, a second Connection to the same file sees the row as soon as Exec
// returns.
TEST_F(DbTest, EveryStatementCommitsAtOnce) {
    Exec("insert into T (ID) values (5)");
    platform::db::Connection other;
    other.Database = dbPath;
    other.User = "SYSDBA";
    other.Connect();
    Query q(other);
    q.SetSQL("select ID from T");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 5);
}

TEST_F(DbTest, ConnectRules) {
    db.Database = "/nonexistent/elsewhere.fdb";
    // Connect on an already open connection ignores the changed Database path.
    EXPECT_NO_THROW(db.Connect());  // already open: nothing happens
    EXPECT_TRUE(db.Connected());

    platform::db::Connection c;
    c.Database = dbPath;
    c.User = "SYSDBA";
    c.Protocol = "postgresql";
    // An unsupported protocol throws and leaves the connection closed; "firebird-1.5" is accepted.
    EXPECT_THROW(c.Connect(), DbError);
    EXPECT_FALSE(c.Connected());
    c.Protocol = "firebird-1.5";
    c.Connect();
    EXPECT_TRUE(c.Connected());
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
    // A query on a disconnected connection throws instead of reconnecting.
    EXPECT_THROW(Query(c).ExecSQL(), DbError);

    c.Database = Path("missing.fdb");
    EXPECT_THROW(c.Connect(), DbError);
}

// With no host, the string is the file path alone. A host adds "host:" in front, and a port adds
// "/port" after the host, e.g. "dbhost/3051:/srv/db/m.fdb".
TEST(ConnectionString, HostAndPort) {
    platform::db::Connection c;
    c.Database = "/srv/db/m.fdb";
    EXPECT_EQ(c.ConnectionString(), "/srv/db/m.fdb");
    c.HostName = "dbhost";
    EXPECT_EQ(c.ConnectionString(), "dbhost:/srv/db/m.fdb");
    c.Port = 3051;
    EXPECT_EQ(c.ConnectionString(), "dbhost/3051:/srv/db/m.fdb");
}

// A text is stored whole or refused with an error; its length is never
// wrapped, whatever its size.
struct LongTextCase {
    const char* name;
    friend void PrintTo(const LongTextCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* column;  // the column's type
    int bytes;           // the text's length (ASCII, so bytes = characters)
    bool stored;
};

// Combines the database fixture with a parameter, so each LongTextCase gets the fixture's db and
// helpers.
class DbLongText : public testsupport::DatabaseTest, public ::testing::WithParamInterface<LongTextCase> {};

// The case's column type is created, and a text of c.bytes 'u' characters is bound. "Stored" means
// exactly that text reads back. "Refused" means DbError with L still empty, so a shortened text is
// never written.
TEST_P(DbLongText, IsStoredWholeOrRefused) {
    const LongTextCase& c = GetParam();
    Exec(QString("create table L (V %1)").arg(c.column));
    const QString text(c.bytes, QChar('u'));
    Query q(db);
    q.SetSQL("insert into L (V) values (:v)");
    q.ParamByName("v").SetString(text);
    if (c.stored) {
        EXPECT_EQ(q.ExecSQL(), 1);
        EXPECT_EQ(Column("select V from L"), QStringList{text});
    } else {
        EXPECT_THROW(q.ExecSQL(), DbError);
        EXPECT_EQ(Column("select count(*) from L"), QStringList{"0"});
    }
}

// WrapsAt64K uses 65536 + 94 characters; taken modulo 65536 that length would be 94 and would fit
// VarChar(2000), yet refusal is expected. "character set none" keeps one byte per character, so
// 32765 is stored and 32766 is refused.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DbLongText,
    ::testing::Values(LongTextCase{"FitsItsColumn", "VarChar(2000)", 2000, true},
                      LongTextCase{"LongerThanItsColumn", "VarChar(2000)", 2001, false},
                      LongTextCase{"WrapsAt64K", "VarChar(2000)", 65536 + 94, false},
                      LongTextCase{"EngineLimit", "VarChar(32765) character set none", 32765, true},
                      LongTextCase{"BeyondEngineLimit", "VarChar(32765) character set none", 32766, false},
                      LongTextCase{"FarBeyond", "VarChar(32765) character set none", 65536 + 10, false}),
    testsupport::CaseName());

// L holds 94 'u's, and the parameter is 65536 + 94 'u's, which would equal that row if its length
// were cut to 16 bits. A count of 0 or a DbError both show no such cut.
TEST_F(DbTest, AComparisonWithAnOverlongTextNeverMatchesACutText) {
    Exec("create table L (V VarChar(2000))");
    Exec(QString("insert into L (V) values ('%1')").arg(QString(94, QChar('u'))));
    Query q(db);
    q.SetSQL("select count(*) from L where V = :v");
    q.ParamByName("v").SetString(QString(65536 + 94, QChar('u')));
    try {
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    } catch (const DbError&) {
        // refused: just as good
    }
}

TEST_F(DbTest, ADateOutsideTheEnginesRangeIsRefused) {
    Query q(db);
    q.SetSQL("insert into T (ID, D) values (1, :d)");
    // A null QDate and years 0, -5 and 10000 each throw and insert nothing; year 1 is then
    // accepted.
    for (const QDate& d : {QDate(), QDate(0, 1, 1), QDate(-5, 3, 1), QDate(10000, 1, 1)}) {
        q.ParamByName("d").SetDate(d);
        EXPECT_THROW(q.ExecSQL(), DbError) << qPrintable(d.toString());
    }
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"0"});
    q.ParamByName("d").SetDate(QDate(1, 1, 1));
    EXPECT_EQ(q.ExecSQL(), 1);
}

TEST_F(DbTest, AnIntegerTooLargeForItsColumnIsRefused) {
    Query q(db);
    q.SetSQL("insert into T (ID) values (:i)");
    // 2^40 = 1099511627776 is beyond the 32-bit range of an Integer column, so the insert throws
    // and T stays empty.
    q.ParamByName("i").SetInteger(qint64(1) << 40);
    EXPECT_THROW(q.ExecSQL(), DbError);
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"0"});
}

// Statements between StartTransaction and Commit form one unit: another
// connection sees none of them until the commit, a rollback (or a
// transaction left open when its guard goes) undoes them all, and a failing
// statement inside it undoes only itself.
TEST_F(DbTest, ATransactionCommitsOrUndoesItsStatementsTogether) {
    platform::db::Connection other;
    other.Database = dbPath;
    other.User = "SYSDBA";
    other.Connect();
    // Reads through the second connection, so it counts only committed rows.
    auto seenByOther = [&] {
        Query q(other);
        q.SetSQL("select count(*) from T");
        q.Open();
        return q.Fields(0).AsInteger();
    };
    {
        // The guard starts a transaction on construction; leaving its scope without Commit undoes
        // its work, as the second block shows.
        platform::db::Transaction t(db);
        EXPECT_TRUE(db.InTransaction());
        Exec("insert into T (ID) values (1)");
        Exec("insert into T (ID) values (2)");
        // The failing insert undoes only itself: the two earlier inserts remain, giving a count of
        // 2.
        EXPECT_THROW(Exec("insert into T (ID) values ('x')"), DbError);
        EXPECT_EQ(Column("select count(*) from T"), QStringList{"2"});  // its own statements see each other
        EXPECT_EQ(seenByOther(), 0);
        t.Commit();
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(seenByOther(), 2);
    {
        platform::db::Transaction t(db);
        Exec("insert into T (ID) values (3)");
        Exec("delete from T where ID = 1");
    }  // not committed
    EXPECT_FALSE(db.InTransaction());
    // The guard's rollback undid both the insert of 3 and the delete of 1, leaving IDs 1 and 2.
    EXPECT_EQ(Column("select ID from T order by ID"), (QStringList{"1", "2"}));
    db.StartTransaction();
    EXPECT_THROW(db.StartTransaction(), DbError);  // one at a time
    Exec("insert into T (ID) values (4)");
    db.Rollback();
    // After Rollback no transaction is open, so Commit throws.
    EXPECT_THROW(db.Commit(), DbError);
    // Back to auto-commit.
    Exec("insert into T (ID) values (5)");
    // The 2 committed rows plus the auto-committed 5 give 3; the rolled-back 4 is absent.
    EXPECT_EQ(seenByOther(), 3);
}

// Disconnecting with a transaction open undoes it, so after reconnecting T is empty.
TEST_F(DbTest, DisconnectUndoesAnOpenTransaction) {
    db.StartTransaction();
    Exec("insert into T (ID) values (1)");
    db.Disconnect();
    EXPECT_FALSE(db.InTransaction());
    db.Connect();
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"0"});
}
