#pragma once
// Upkeep of the site news tables: dropping the tables of deleted sites with
// their keywords, emptying NEW_URL, and trimming the tables that grew past
// their bound. Each runs its statements on the given connection.

#include "platform/db/connection.h"

namespace news {

// A table is trimmed once it holds more than this many rows.
inline constexpr int kTrimThreshold = 2000;

// Drops every table named in DELETE_WEB (a drop that fails, or a name that
// is no news table, is skipped), deletes the keywords of every name there,
// empties NEW_URL and then DELETE_WEB. A failure outside the drops stops
// the purge where it happened (throws), so what is left is done next time.
void PurgeDeletedSites(platform::db::Connection& db);

// Empties NEW_URL when it holds a row. Throws on failure.
void ClearNewUrl(platform::db::Connection& db);

// For every site of WEBNAME whose table holds more than kTrimThreshold
// rows: deletes the rows whose NEWSID is below the table's highest NEWSID
// minus kTrimThreshold, so the table keeps its newest ids. A table that
// fails is skipped. Returns how many rows went. Throws when WEBNAME itself
// cannot be read.
int TrimNewsTables(platform::db::Connection& db);

// Gives a site news table a descending index on NEWSID unless it has one,
// so that its newest rows are read without sorting the whole table (the
// lists, the highest id). Registration makes it with the table, the
// crawler's first visit of a run makes it for a table from before, and a
// list still makes it when it is missing. The index is named by a digest
// of the checked table name. Throws monitor::BadTableName for a name that
// is no stored name, and when the index cannot be made.
void EnsureNewestFirstIndex(platform::db::Connection& db, const QString& table);

}  // namespace news
