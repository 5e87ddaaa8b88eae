#pragma once
// The crawler's database work: the work queue, a site's first-visit test,
// its stored URLs, the storing of one link with its keyword tags, and the
// site's new-item count. Each function runs its statements on the holder
// form's query objects and is called on the main thread.
//
// A site's stored name is spliced into SQL text as a table name only after
// IsStoredTableName has accepted it; every other value is a parameter.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "monitor/parse.h"

class TwebForm;

namespace monitor {

// A stored name that is refused as a table name.
class BadTableName : public std::invalid_argument {
public:
    explicit BadTableName(const QString& name);
};

// True for the stored names that can name a news table: "marl" followed by
// ASCII letters and digits only (registration removes the punctuation, and
// a name keeping anything else gets an overflow table instead).
bool IsStoredTableName(const QString& name);
// The name itself when IsStoredTableName accepts it; throws BadTableName.
const QString& CheckedTableName(const QString& name);

// One row of the work queue.
struct QueueEntry {
    QString storedName;
    QString url;
    friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

// Empties requesturl1 when it holds a row.
void ClearQueue(TwebForm& form);
// Copies REQUESTURL into requesturl1, newest first. `busy` is called with
// "yes" before the copy and with "no" when it ends, however it ends.
void RebuildQueue(TwebForm& form, const std::function<void(const QString&)>& busy);

// True when the site's news table holds no row.
bool SiteTableEmpty(TwebForm& form, const QString& storedName);
// NEWSURL of every row of the site's table, in the order returned.
QStringList LoadStoredUrls(TwebForm& form, const QString& storedName);

// The page's links whose URL is none of `stored` (exact comparison), in
// page order. A URL standing twice on the page comes twice. Takes time in
// proportion to the two lists' lengths. `perLink` runs after each page
// link; it returns false to end the comparison early.
LinkList NewLinks(const QStringList& stored, const LinkList& page, const std::function<bool()>& perLink = {});

// The highest NEWSID of the site's table as text; empty when it has no row.
QString ReadMaxNewsId(TwebForm& form, const QString& storedName);
// Tags a stored news item with every keyword of the site (or of every
// site) that occurs in its title, case-sensitively. Throws when a tag
// cannot be written.
void MatchKeywords(TwebForm& form, qint64 newsId, const QString& title, const QString& storedName);
// Inserts one news row; false when the insert failed.
bool InsertNewsItem(TwebForm& form, const QString& table, const QString& url, const QString& title,
                    const QString& site, qint64 newsId);
// Stores one link as the site's next news item, tags it and adds 1 to the
// site's new-item count, all in one transaction. Returns whether its row
// was stored; every failure is swallowed (and leaves nothing behind).
bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title);
// The same over a run of links of one site: `highestId` carries the
// highest NEWSID from one call to the next (-1: not read yet), so the table
// is scanned for its highest id once per run rather than once per link.
// Only the crawler adds news rows, and a failed insert sets it back to -1.
bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title,
               qint64& highestId);

// Adds `count` to the site's new-item count in one statement: every row of
// the site is raised (an empty value counting 0), or a row holding `count`
// is made when the site has none.
void RaiseSiteCount(TwebForm& form, qint64 count, const QString& storedName);
// The site's new-item count: UPDATASUM of its first row, 0 without a row.
qint64 SiteCount(TwebForm& form, const QString& storedName);
// RaiseSiteCount, then the new total.
qint64 AddToSiteCount(TwebForm& form, qint64 count, const QString& storedName);

}  // namespace monitor
