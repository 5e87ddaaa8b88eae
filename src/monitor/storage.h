#pragma once
// The crawler's database work: the work queue, a site's first-visit test,
// its stored URLs (kept between visits), the storing of its new links with
// their keyword tags, and the site's new-item count. Each function runs its
// statements on the holder form's query objects and is called on the main
// thread; the long ones do a bounded share of their work per call, so that
// the window runs between the crawler's steps.
//
// A site's stored name is spliced into SQL text as a table name only after
// IsStoredTableName has accepted it; every other value is a parameter.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "monitor/parse.h"
#include "platform/db/connection.h"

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

// Whether the site table has an active descending index led by NEWSID, the
// one that reads it newest first without sorting. Without one, every slice
// of a read would sort or scan the whole table, so such a table is read in
// one statement. Throws BadTableName for a name that is no stored name.
bool HasNewestFirstIndex(platform::db::Connection& connection, const QString& table);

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

// The URLs stored for each site, kept between visits so that a visit reads
// only the rows added since the last. One cache belongs to one holder form
// and so to one connection; whatever removes news rows or a news table
// makes it forget the site (ForgetStoredUrls), so that an entry never
// holds a URL whose row is gone. Main thread only.
class StoredUrlCache {
public:
    explicit StoredUrlCache(platform::db::Connection& connection);
    ~StoredUrlCache();
    StoredUrlCache(const StoredUrlCache&) = delete;
    StoredUrlCache& operator=(const StoredUrlCache&) = delete;

    // The row with a table's highest NEWSID, which the next read sees
    // again to know that the table is still the one read.
    struct Newest {
        qint64 id = 0;
        QString url;
    };
    // What the last whole read of one site's table found.
    struct Entry {
        QStringList urls;              // NEWSURL of every row, in no particular order
        std::optional<Newest> newest;  // none while no row has a NEWSID
        bool sliced = false;           // the table has a newest-first NEWSID index
    };
    // By table, so names differing only in letter case (one table to the
    // database) share an entry.
    bool Knows(const QString& storedName) const { return entries_.contains(Key(storedName)); }
    // The site's entry, which the cache no longer holds; none when unknown.
    std::optional<Entry> Take(const QString& storedName);
    void Keep(const QString& storedName, Entry entry) { entries_.insert(Key(storedName), std::move(entry)); }
    void Forget(const QString& storedName);
    void ForgetAll();
    // Goes up at every Forget and ForgetAll: a read begun before a change
    // knows that what it has read may be gone.
    quint64 Forgets() const { return forgets_; }
    platform::db::Connection& Connection() const { return connection_; }

private:
    static QString Key(const QString& storedName) { return storedName.toUpper(); }

    platform::db::Connection& connection_;
    QHash<QString, Entry> entries_;
    quint64 forgets_ = 0;
};

// Makes every cache bound to `connection` forget the site's stored URLs
// (every site's, for an empty name). Called wherever news rows or a news
// table go.
void ForgetStoredUrls(platform::db::Connection& connection, const QString& storedName = {});

// One visit's read of a site's stored URLs, carried from one step to the
// next. A new one always starts a new read; one left part-way (the crawler
// stopped) is dropped with all it held, and the site is read whole at its
// next visit.
class StoredUrlRead {
public:
    StoredUrlRead();
    ~StoredUrlRead();
    StoredUrlRead(StoredUrlRead&&) noexcept;
    StoredUrlRead& operator=(StoredUrlRead&&) noexcept;

    struct State;

private:
    friend bool ReadStoredUrls(TwebForm&, const QString&, StoredUrlRead&, QStringList&, qint64&, int);
    std::unique_ptr<State> state_;
};

// One main-thread step of `read`, reading the site's stored URLs into the
// holder's cache: the whole table at the site's first read, afterwards only
// the rows added since. A table with a newest-first NEWSID index is read
// in slices for about `budgetMs` per step. Returns true once the read is
// complete; then `urls` holds the NEWSURL of every row and `highestId`,
// when the table has a numbered row, its highest NEWSID. False: another
// step of the same read must follow. Throws what the statements throw (a
// table that is gone); the site is then read whole next time.
bool ReadStoredUrls(TwebForm& form, const QString& storedName, StoredUrlRead& read, QStringList& urls,
                    qint64& highestId, int budgetMs);

// How long one main-thread step of reading or storing may go on before it
// lets the window run.
inline constexpr int kStepBudgetMs = 20;

// The page's links whose URL is none of `stored` (exact comparison), in
// page order. A URL standing twice on the page comes twice. Takes time in
// proportion to the two lists' lengths. `perLink` runs after each page
// link; it returns false to end the comparison early.
LinkList NewLinks(const QStringList& stored, const LinkList& page, const std::function<bool()>& perLink = {});

// The highest NEWSID of the site's table as text; empty when it has no row.
QString ReadMaxNewsId(TwebForm& form, const QString& storedName);

// A keyword as the tagging reads it from ITEM.
struct Keyword {
    QString word;    // ITEM_NAME
    QString site;    // WEBNAME; empty for every site
    QString number;  // TIEM_NUM as text (empty when it has none)
};
QList<Keyword> ReadKeywords(TwebForm& form);
// Tags a stored news item with every keyword of the site (or of every
// site) that occurs in its title, case-sensitively. Throws when a tag
// cannot be written.
void MatchKeywords(TwebForm& form, const QList<Keyword>& keywords, qint64 newsId, const QString& title,
                   const QString& storedName);
// Inserts one news row; false when the insert failed.
bool InsertNewsItem(TwebForm& form, const QString& table, const QString& url, const QString& title,
                    const QString& site, qint64 newsId);

// Stores links[next], links[next + 1] ... (each of the site its Site
// names) as news items in one transaction: each link is stored as the
// site's next item with its tags and its share of the site's count, kept
// or undone as one (a savepoint each), so a link counts only with its row
// and every tag. Goes on until every link is tried, `budgetMs` has passed
// or `stop` says so, trying at least one; `next` moves past the links
// tried (at least one, however the step ends). `highestId` carries the table's highest NEWSID from one call to
// the next (-1: not read yet; only the crawler adds news rows, and a failed
// insert sets it back). Returns how many links were stored; every failure
// is swallowed, and one that undoes the transaction leaves none of the
// links tried stored, so they stay new.
int StoreLinks(TwebForm& form, const LinkList& links, qsizetype& next, qint64& highestId,
               int budgetMs = kStepBudgetMs, const std::function<bool()>& stop = {});
// One link alone; whether it was stored.
bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title);

// Adds `count` to the site's new-item count in one statement: every row of
// the site is raised (an empty value counting 0), or a row holding `count`
// is made when the site has none.
void RaiseSiteCount(TwebForm& form, qint64 count, const QString& storedName);
// The site's new-item count: UPDATASUM of its first row, 0 without a row.
qint64 SiteCount(TwebForm& form, const QString& storedName);
// RaiseSiteCount, then the new total.
qint64 AddToSiteCount(TwebForm& form, qint64 count, const QString& storedName);

}  // namespace monitor
