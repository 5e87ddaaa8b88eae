#pragma once
// The database schema: the fixed tables every database must hold before the
// program first starts, and the columns of a site's news table.

#include <QString>
#include <QStringList>

namespace platform::db {
class Connection;
}

namespace data {

// The names of the fixed tables, in the order they are created.
QStringList FixedTableNames();

// Column names of a fixed table in their binding order (empty for an
// unknown table).
QStringList FixedTableColumns(const QString& table);

// The column list of a site news table, with its parentheses, exactly as
// the creating statement declares it:
// "(NEWSID Integer, NEWSURL VarChar(2000), ...)".
QString NewsTableColumnsSql();
// The column names of a news table in position order.
QStringList NewsTableColumns();
// The declared size of the news table's text columns (URL, title, ...).
inline constexpr int kNewsTextLength = 2000;

// Creates every fixed table on an open connection.
void CreateFixedTables(platform::db::Connection& c);

// Creates a new database file at `path` holding the empty fixed tables.
// Throws platform::db::DbError when the file exists or cannot be made.
void CreateDatabase(const QString& path, const QString& user, const QString& password);

}  // namespace data
