/*
 * Holds the shared test helpers: a file writer that creates missing folders, helpers that run SQL
 * on a connection, and the database fixture's setup. SetUp creates a database file in the test's
 * temporary folder and connects to it as SYSDBA with an empty password. The fixture's Column and
 * Exec pass its own connection to the free functions, so SetUp must have run first.
 */
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>

#include "data/schema.h"

namespace testsupport {

void WriteFile(const QString& path, const QByteArray& text) {
    // The parent folder is made first, so a nested path such as "a/b/c.ini" can be written into a
    // fresh temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(text);
}

void DatabaseTest::SetUp() {
    // A failed assertion returns from SetUp, so no database is made when the folder is unusable.
    ASSERT_TRUE(tmp.isValid());
    dbPath = Path(QStringLiteral("test.fdb"));
    data::CreateDatabase(dbPath, QStringLiteral("SYSDBA"), QString());
    db.Database = dbPath;
    db.User = QStringLiteral("SYSDBA");
    db.Connect();
}

QStringList Column(platform::db::Connection& db, const QString& sql) {
    platform::db::Query q(db);
    q.SetSQL(sql);
    q.Open();
    QStringList out;
    // Only column 0 is read; an empty result gives an empty list.
    for (; !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
}

void Exec(platform::db::Connection& db, const QString& sql) {
    platform::db::Query q(db);
    q.SetSQL(sql);
    q.ExecSQL();
}

int NewestFirstIndexes(platform::db::Connection& db, const QString& table) {
    platform::db::Query q(db);
    q.SetSQL(QStringLiteral("select count(*) from RDB$INDICES i where i.RDB$RELATION_NAME = :t and i.RDB$INDEX_TYPE = 1 "
                            "and exists (select 1 from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                            "and s.RDB$FIELD_POSITION = 0 and trim(s.RDB$FIELD_NAME) = 'NEWSID')"));
    // The name is upper-cased to match the catalogue's form of it.
    q.ParamByName(QStringLiteral("t")).SetString(table.toUpper());
    q.Open();
    return q.Fields(0).AsInteger();
}

QStringList DatabaseTest::Column(const QString& sql) { return testsupport::Column(db, sql); }

void DatabaseTest::Exec(const QString& sql) { testsupport::Exec(db, sql); }

}  // namespace testsupport
