#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "support/fixtures.h"

using platform::db::DbError;
using platform::db::Query;
using platform::db::RewriteParameters;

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
        EXPECT_EQ(RewriteParameters(c.sql, &names), c.rewritten) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

class DbTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Exec("create table T (ID Integer, TXT VarChar(2000), D DATE)");
    }
};

TEST_F(DbTest, ParametersRoundTripTextIntegerDateAndRepeatedName) {
    Query q(db);
    q.SetSQL("insert into T (ID, TXT, D) values (:id, :t, :d)");
    const QString awkward = QString::fromUtf8("it's \"quoted\" ; drop table T; -- Ünïcødé 新闻");
    const QString longText(2000, QChar('x'));
    struct Row {
        qint64 id;
        QString text;
    };
    for (const Row& r : {Row{1, awkward}, Row{2, longText}, Row{3, QString()}}) {
        q.ParamByName("id").SetInteger(r.id);
        q.ParamByName("T").SetString(r.text);  // names compare without case
        q.ParamByName("d").SetDate(QDate(2026, 12, 15));
        EXPECT_EQ(q.ExecSQL(), 1);
    }

    q.SetSQL("select * from T where ID = :n or ID = :n + 1 order by ID");
    q.ParamByName("n").SetString("1");  // text converts to the column's integer
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("txt").AsString(), awkward);
    EXPECT_EQ(q.Fields(2).AsDate(), QDate(2026, 12, 15));
    q.Next();
    EXPECT_EQ(q.FieldByName("TXT").AsString(), longText);
    q.Next();
    EXPECT_TRUE(q.Eof());

    EXPECT_EQ(Column("select count(*) from T"), QStringList{"3"});  // nothing was dropped
}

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
    EXPECT_EQ(Column("Select First 3 * from T").size(), 3);
    Exec("create table marlSite (NEWSID Integer)");
    Exec("insert into MARLSITE values (1)");  // unquoted names ignore case
    Exec("drop Table marlsite");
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
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.ParamByName("nope"), DbError);
    q.SetSQL("insert into T (ID) values (:a)");
    q.ParamByName("a").SetString("not a number");
    EXPECT_THROW(q.ExecSQL(), DbError);
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"0"});
    Exec("insert into T (ID) values (9)");
    EXPECT_EQ(Column("select ID from T"), QStringList{"9"});
}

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
    EXPECT_NO_THROW(db.Connect());  // already open: nothing happens
    EXPECT_TRUE(db.Connected());

    platform::db::Connection c;
    c.Database = dbPath;
    c.User = "SYSDBA";
    c.Protocol = "postgresql";
    EXPECT_THROW(c.Connect(), DbError);
    EXPECT_FALSE(c.Connected());
    c.Protocol = "firebird-1.5";
    c.Connect();
    EXPECT_TRUE(c.Connected());
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
    EXPECT_THROW(Query(c).ExecSQL(), DbError);

    c.Database = Path("missing.fdb");
    EXPECT_THROW(c.Connect(), DbError);
}

TEST(ConnectionString, HostAndPort) {
    platform::db::Connection c;
    c.Database = "/srv/db/m.fdb";
    EXPECT_EQ(c.ConnectionString(), "/srv/db/m.fdb");
    c.HostName = "dbhost";
    EXPECT_EQ(c.ConnectionString(), "dbhost:/srv/db/m.fdb");
    c.Port = 3051;
    EXPECT_EQ(c.ConnectionString(), "dbhost/3051:/srv/db/m.fdb");
}
