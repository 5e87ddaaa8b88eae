/*
 * Turns a typed or URL-derived site name into a stored name and registers the site. The caller
 * prefixes the name, and Register then makes it unique against WEBNAME and DELETE_WEB, strips
 * punctuation, creates the news table or an overflow table, and writes the REQUESTURL and WEBNAME
 * rows. Every statement runs through config's Exec and Open on the connection passed in, so values
 * travel as parameters; only the two create-table statements put a name into SQL text. Register
 * writes each step's result straight into the caller's name and url, so the caller holds the
 * latest stored name whichever step throws.
 */
#include "config/registration.h"

#include <QSet>

#include "config/sql.h"
#include "data/records.h"
#include "monitor/storage.h"
#include "news/upkeep.h"

namespace config {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Query;

QString PrefixedName(const QString& name, RegistrationPath path) {
    const QLatin1String prefix(data::kStoredNamePrefix);
    // The test is case-sensitive. On the address-box path "marlnews" stays as it is, while "news"
    // becomes "marlnews" and "Marlnews" becomes "marlMarlnews". The dialog path always prefixes,
    // so "marlnews" becomes "marlmarlnews".
    if (path == RegistrationPath::AddressBox && name.startsWith(prefix)) return name;
    return prefix + name;
}

QString CleanedName(const QString& candidate) {
    // Every character found in this set is dropped and the rest keep their order, so "my site.com"
    // becomes "mysitecom". An input made only of these characters yields an empty string.
    static const QString removed = QStringLiteral("`~!@#$%^&*()-+=_\\|[]{};:\",<>?. /");
    QString out;
    out.reserve(candidate.size());
    for (QChar ch : candidate)
        if (!removed.contains(ch)) out += ch;
    return out;
}

QString FixedUrl(const QString& url) {
    // Only the first character is checked: ".example.com" becomes "z.example.com", and an empty
    // URL comes back unchanged.
    return url.startsWith(QLatin1Char('.')) ? QLatin1Char('z') + url : url;
}

bool CanNameTable(const QString& storedName) {
    // Both tests must pass: the 31-character bound and the storage module's own check of the
    // name's form.
    return storedName.size() <= kMaxTableNameLength && monitor::IsStoredTableName(storedName);
}

namespace {

// Reads one named column from every row of a statement that takes no parameters, in the order the
// database returns them. The whole result is held in memory.
QStringList ColumnOf(Connection& c, const QString& sql, const QString& column) {
    Query q = Open(c, sql);
    QStringList out;
    for (; !q.Eof(); q.Next()) out << q.FieldByName(column).AsString();
    return out;
}

}  // namespace

QString UniqueCandidate(Connection& c, const QString& base) {
    const QStringList sites = ColumnOf(c, QStringLiteral("select * from WEBNAME"), QStringLiteral("WEBNAME"));
    QSet<QString> deleted;
    for (const QString& n :
         ColumnOf(c, QStringLiteral("select * from DELETE_WEB"), QStringLiteral("DELETE_WEB_NAME")))
        deleted.insert(n.toCaseFolded());
    QString candidate = base;
    // The suffix is always added to the base, not to the previous try. With WEBNAME holding
    // "marlx" and "marlx0", the loop tries "marlx", then "marlx0", and returns "marlx1".
    for (qint64 k = 0; sites.contains(candidate) || deleted.contains(candidate.toCaseFolded()); ++k)
        candidate = base + QString::number(k);
    return candidate;
}

namespace {

// The news table's creating statement, for a name already checked, then
// its newest-first index, so that the site's first list reads its newest
// rows at once instead of making the index inside the click. Throws only
// when the table itself cannot be made.
void CreateNewsTable(Connection& c, const QString& table) {
    // The same seven columns and types as the schema's news-table list. CheckedTableName is
    // applied at the one spot where the name enters SQL text.
    Exec(c, QStringLiteral("create table ") + monitor::CheckedTableName(table) +
                QStringLiteral(" (NEWSID Integer ,NEWSURL VarChar(2000) ") +
                QStringLiteral(" ,NEWSTITLE VarChar(2000), DOWNTIME VarChar(2000)") +
                QStringLiteral(" ,FORMWEB VarChar(2000),DOWNDATA DATE , CLICK VarChar(10) )"));
    // Only the index is optional. Any exception from it is swallowed, while a failure of the
    // create above reaches CreateSiteTable.
    try {
        news::EnsureNewestFirstIndex(c, table);
    } catch (const std::exception&) {
        // The table stands; the crawler's first visit or the first list
        // makes the index.
    }
}

bool TableExists(Connection& c, const QString& table) {
    // Unquoted identifiers are kept in upper case in RDB$RELATIONS, so the name is upper-cased
    // before comparing. No row or a zero count means the table is absent.
    Query q = Open(c, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :n"),
                   {{"n", table.toUpper()}});
    return !q.Eof() && q.Fields(0).AsInteger() > 0;
}

}  // namespace

QString CreateSiteTable(Connection& c, const QString& storedName) {
    // A name that fails CanNameTable goes straight to the overflow loop without trying a create.
    if (CanNameTable(storedName)) {
        try {
            CreateNewsTable(c, storedName);
            return storedName;
        } catch (const DbError&) {
            // Taken already, or refused: an overflow table takes its place.
        }
    }
    // Numbering continues above the highest ERRORSUM recorded. With none recorded HighestPlusOne
    // gives 1, so the first try is "marlErrorWeb1".
    qint64 n = HighestPlusOne(c, QStringLiteral("Select max(ERRORSUM) from ERRORTABLESUM"));
    QString table;
    // Each failed try advances both the attempt count and n. If "marlErrorWeb5" exists the loop
    // tries "marlErrorWeb6" next, and after the tenth failed try the error is rethrown.
    for (int attempt = 1;; ++attempt, ++n) {
        table = QLatin1String(kOverflowPrefix) + QString::number(n);
        try {
            CreateNewsTable(c, table);
            break;
        } catch (const DbError&) {
            // A number whose table exists already is passed over; any other
            // failure ends the registration.
            if (attempt >= kOverflowTries || !TableExists(c, table)) throw;
        }
    }
    // The number recorded is the one whose table was made, so the next overflow starts above it.
    Exec(c, QStringLiteral("insert into ERRORTABLESUM (ERRORSUM) Values (:A)"), {{"A", n}});
    return table;
}

bool UrlMonitored(Connection& c, const QString& url) {
    return ColumnOf(c, QStringLiteral("select * from REQUESTURL"), QStringLiteral("REQUESTURL")).contains(url);
}

void Register(Connection& c, QString& name, QString& url, const std::function<void()>& beforeRows) {
    // The order is fixed. Uniqueness is tested on the prefixed name before cleaning, and the table
    // step may replace the name with an overflow table's name, which is then what both rows store.
    name = UniqueCandidate(c, name);
    url = FixedUrl(url);
    name = CleanedName(name);
    name = CreateSiteTable(c, name);
    // Runs once the table exists and before any row is written, so an exception from it leaves the
    // table without rows.
    if (beforeRows) beforeRows();

    // The row is numbered one above the highest NEWSID. DeleteMonitoredUrl later removes a
    // REQUESTURL row by this number alone.
    const qint64 newsId = HighestPlusOne(c, QStringLiteral("Select max(NEWSID) from REQUESTURL"));
    Exec(c,
         QStringLiteral("insert into REQUESTURL (WEBNAME,REQUESTURL,KEYWORD,LINKHEAD,CLASS,BIG5,SECRECY,PROXY,NEWSID) "
                        "Values (:A,:B,:C,:D,:E,:F,:G,:H,:I)"),
         {{"A", name}, {"B", url}, {"C", QStringLiteral("f")}, {"D", QStringLiteral("e")}, {"E", QStringLiteral("d")},
          {"F", QStringLiteral("a")}, {"G", QStringLiteral("b")}, {"H", QStringLiteral("c")}, {"I", newsId}});
    try {
        const qint64 localId = HighestPlusOne(c, QStringLiteral("Select max(LOCALID) from WEBNAME"));
        Exec(c, QStringLiteral("insert into WEBNAME (LOCALID,WEBNAME,NEWURL) Values (:C,:A,:B)"),
             {{"C", localId}, {"A", name}, {"B", url}});
    } catch (const DbError&) {
        // The rollback matches on both NEWSID and WEBNAME so that only the row just inserted goes.
        // A failure of this delete is ignored, and the WEBNAME error is rethrown.
        try {
            Exec(c, QStringLiteral("delete from REQUESTURL where NEWSID = :I and WEBNAME = :A"),
                 {{"I", newsId}, {"A", name}});
        } catch (const DbError&) {
        }
        throw;
    }
}

QString SiteNameFromUrl(const QString& url) {
    if (url.contains(QLatin1String("www")) || url.contains(QLatin1String("WWW"))) {
        const QString rest = url.mid(url.indexOf(QLatin1Char('.')) + 1);
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : rest.left(dot);
    }
    const qsizetype start = url.indexOf(QLatin1Char('/')) + 2;
    const qsizetype dot = url.indexOf(QLatin1Char('.'));
    return dot > start ? url.mid(start, dot - start) : QString();
}

}  // namespace config
