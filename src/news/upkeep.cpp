/*
 * Runs upkeep statements for the site news tables on the connection it is given. It drops the
 * tables listed in DELETE_WEB along with their ITEM rows, empties NEW_URL and DELETE_WEB, trims
 * each WEBNAME table to its newest ids, and adds a descending NEWSID index. Names read from the
 * database go into SQL text only after a monitor name check, while the ITEM delete binds its name
 * as a parameter. DELETE_WEB is emptied last, so a purge broken off by an exception still finds
 * its list next time.
 */
#include "news/upkeep.h"

#include <QCryptographicHash>

#include "monitor/storage.h"

namespace news {

using platform::db::Query;

namespace {

// Collects DELETE_WEB_NAME from every DELETE_WEB row in reading order; an empty table gives an
// empty list.
QStringList DeletedNames(platform::db::Connection& db) {
    Query q(db);
    q.SetSQL(QStringLiteral("Select * from DELETE_WEB"));
    q.Open();
    QStringList names;
    for (; !q.Eof(); q.Next()) names << q.FieldByName(QStringLiteral("DELETE_WEB_NAME")).AsString();
    return names;
}

// "first 1" means the check fetches at most one row, which is enough to tell whether the table
// holds any.
bool HasRow(platform::db::Connection& db, const QString& table) {
    Query q(db);
    q.SetSQL(QStringLiteral("select first 1 * from ") + table);
    q.Open();
    return !q.Eof();
}

// The table name is pasted into the statement text, so callers here pass only fixed names.
void DeleteAll(platform::db::Connection& db, const QString& table) {
    Query q(db);
    q.SetSQL(QStringLiteral("delete from ") + table);
    q.ExecSQL();
}

}  // namespace

void PurgeDeletedSites(platform::db::Connection& db) {
    for (const QString& name : DeletedNames(db)) {
        // A name that fails the stored-name check never reaches the drop text, and its URLs are
        // not forgotten either.
        if (name.isEmpty() || !monitor::IsStoredTableName(name)) continue;
        monitor::ForgetStoredUrls(db, name);
        // Only the drop is guarded, so an error from ForgetStoredUrls still ends the whole purge.
        try {
            Query drop(db);
            drop.SetSQL(QStringLiteral("drop Table ") + name);
            drop.ExecSQL();
        } catch (const platform::db::DbError&) {
            // A table that is gone already, or that will not go now.
        }
    }
    // The list is read again, and ITEM rows are deleted for every name in it, including those
    // skipped above, with the name bound as a parameter.
    for (const QString& name : DeletedNames(db)) {
        Query del(db);
        del.SetSQL(QStringLiteral("delete from ITEM where WEBNAME = :name"));
        del.ParamByName(QStringLiteral("name")).SetString(name);
        del.ExecSQL();
    }
    ClearNewUrl(db);
    if (HasRow(db, QStringLiteral("DELETE_WEB"))) DeleteAll(db, QStringLiteral("DELETE_WEB"));
}

void ClearNewUrl(platform::db::Connection& db) {
    if (HasRow(db, QStringLiteral("NEW_URL"))) DeleteAll(db, QStringLiteral("NEW_URL"));
}

int TrimNewsTables(platform::db::Connection& db) {
    QStringList tables;
    {
        // The block ends the reading query before the per-table statements run.
        Query q(db);
        q.SetSQL(QStringLiteral("Select * from WEBNAME"));
        q.Open();
        for (; !q.Eof(); q.Next()) tables << q.FieldByName(QStringLiteral("WEBNAME")).AsString();
    }
    int removed = 0;
    for (const QString& name : tables) {
        try {
            const QString& table = monitor::CheckedTableName(name);
            Query q(db);
            q.SetSQL(QStringLiteral("select count(*), max(NEWSID) from ") + table);
            q.Open();
            // With a threshold of 2000, a count of 2500 is trimmed and a count of exactly 2000 is
            // left alone.
            if (q.Fields(0).AsInteger() <= kTrimThreshold) continue;
            Query del(db);
            del.SetSQL(QStringLiteral("delete from ") + table + QStringLiteral(" where NEWSID < :limit"));
            // If the highest NEWSID is 5400, the limit is 3400, so only ids from 3400 to 5400
            // survive.
            del.ParamByName(QStringLiteral("limit")).SetInteger(q.Fields(1).AsInteger() - kTrimThreshold);
            // The crawler's knowledge of the table's URLs goes with its rows.
            monitor::ForgetStoredUrls(db, table);
            // ExecSQL returns the number of rows the delete touched, and these are summed over all
            // tables.
            removed += del.ExecSQL();
        } catch (const std::exception&) {
            // This table stays as it is; the others are still trimmed.
        }
    }
    return removed;
}

void EnsureNewestFirstIndex(platform::db::Connection& db, const QString& table) {
    if (monitor::HasNewestFirstIndex(db, table)) return;
    // Upper-casing makes the digest, and with it the index name, the same however the caller
    // spelled the table.
    const QString name = monitor::CheckedTableName(table).toUpper();
    // Table names may take the whole identifier length, so the index is
    // named by a digest of its table's name.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(16);
    Query create(db);
    create.SetSQL(QStringLiteral("create descending index NEWEST_") + QString::fromLatin1(digest).toUpper() +
                  QStringLiteral(" on ") + name + QStringLiteral(" (NEWSID)"));
    create.ExecSQL();
}

}  // namespace news
