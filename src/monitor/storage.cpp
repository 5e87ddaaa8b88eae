#include "monitor/storage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <limits>
#include <set>

#include "data/records.h"
#include "monitor/webman.h"

namespace monitor {

using platform::db::Query;

BadTableName::BadTableName(const QString& name)
    : std::invalid_argument("not a news table name: " + name.toStdString()) {}

bool IsStoredTableName(const QString& name) {
    const QLatin1String prefix(data::kStoredNamePrefix);
    if (!name.startsWith(prefix)) return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!ok) return false;
    }
    return true;
}

const QString& CheckedTableName(const QString& name) {
    if (!IsStoredTableName(name)) throw BadTableName(name);
    return name;
}

namespace {

// A stored name as a quoted SQL string literal.
QString Quoted(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Each step leaves its query object closed, whatever happens.
struct Closing {
    Query& q;
    ~Closing() { q.Close(); }
};

}  // namespace

void ClearQueue(TwebForm& form) {
    Query& test = form.readonly;
    {
        Closing c{test};
        test.Close();
        test.SetSQL(QStringLiteral("Select first 3  * from requesturl1"));
        test.Open();
        if (test.Eof()) return;
    }
    Query& del = form.ReadQuery;
    Closing c{del};
    del.Close();
    del.SetSQL(QStringLiteral("delete  from  requesturl1"));
    del.ExecSQL();
}

void RebuildQueue(TwebForm& form, const std::function<void(const QString&)>& busy) {
    struct Flags {
        const std::function<void(const QString&)>& busy;
        explicit Flags(const std::function<void(const QString&)>& b) : busy(b) {
            if (busy) busy(QStringLiteral("yes"));
        }
        ~Flags() {
            if (busy) busy(QStringLiteral("no"));
        }
    } flags(busy);
    Query& sites = form.readonly;
    Query& insert = form.ReadQuery;
    Closing c1{sites};
    Closing c2{insert};
    sites.Close();
    sites.SetSQL(QStringLiteral("Select * from requesturl order by NEWSID desc "));
    sites.Open();
    insert.Close();
    insert.SetSQL(QStringLiteral("insert into requesturl1 (WEBNAME1,REQUESTURL1) Values (:one,:tow)"));
    for (; !sites.Eof(); sites.Next()) {
        insert.ParamByName(QStringLiteral("one")).SetString(sites.Fields(0).AsString());
        insert.ParamByName(QStringLiteral("tow")).SetString(sites.Fields(1).AsString());
        insert.ExecSQL();
    }
}

bool SiteTableEmpty(TwebForm& form, const QString& storedName) {
    Query& q = form.readonly;
    Closing c{q};
    q.Close();
    q.SetSQL(QStringLiteral("Select First 3 * from ") + CheckedTableName(storedName));
    q.Open();
    return q.Eof();
}

bool HasNewestFirstIndex(platform::db::Connection& connection, const QString& table) {
    Query q(connection);
    q.SetSQL(QStringLiteral(
        "select first 1 i.RDB$INDEX_NAME from RDB$INDICES i join RDB$INDEX_SEGMENTS s "
        "on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where i.RDB$RELATION_NAME = :t "
        "and s.RDB$FIELD_NAME = 'NEWSID' and s.RDB$FIELD_POSITION = 0 and i.RDB$INDEX_TYPE = 1 "
        "and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0"));
    q.ParamByName(QStringLiteral("t")).SetString(CheckedTableName(table).toUpper());
    q.Open();
    return !q.Eof();
}

namespace {

// Every live cache, so that the upkeep, which knows only the connection,
// can reach the ones bound to it. Caches are made, dropped and reached on
// the main thread only.
std::set<StoredUrlCache*>& Caches() {
    static std::set<StoredUrlCache*> caches;
    return caches;
}

// Rows per statement of a sliced read: a few milliseconds' worth.
constexpr int kSliceRows = 1000;
constexpr qint64 kLowestId = std::numeric_limits<qint32>::min();
constexpr qint64 kHighestId = std::numeric_limits<qint32>::max();

}  // namespace

// A read under way takes the rows with Floor() <= NEWSID <= top, newest
// first, a slice at a time, straight into what becomes the site's entry.
struct StoredUrlRead::State {
    quint64 forgets = 0;  // the cache's Forgets() as the read began
    // The cache knew the site: only rows from its newest known on are read,
    // and that row must come back as it was.
    bool known = false;
    std::optional<StoredUrlCache::Newest> knownNewest;
    bool knownNewestSeen = false;
    StoredUrlCache::Entry result;  // the known entry, then every new row
    qint64 top = kHighestId;

    qint64 Floor() const { return knownNewest ? knownNewest->id : kLowestId; }
};

StoredUrlRead::StoredUrlRead() = default;
StoredUrlRead::~StoredUrlRead() = default;
StoredUrlRead::StoredUrlRead(StoredUrlRead&&) noexcept = default;
StoredUrlRead& StoredUrlRead::operator=(StoredUrlRead&&) noexcept = default;

namespace {

using ReadState = StoredUrlRead::State;

// Takes one row of a read: a row at the floor of a later read is one known
// already (it shows that the newest known row is still there), any other
// row is new.
void TakeRow(ReadState& s, const platform::db::Field& id, const QString& url) {
    if (id.IsNull()) {
        s.result.urls << url;
        return;
    }
    const qint64 n = id.AsInteger();
    if (s.knownNewest && n == s.knownNewest->id) {
        if (url == s.knownNewest->url) s.knownNewestSeen = true;
        return;
    }
    s.result.urls << url;
    if (!s.result.newest || n > s.result.newest->id) s.result.newest = StoredUrlCache::Newest{n, url};
}

std::unique_ptr<ReadState> BeginRead(TwebForm& form, const QString& table) {
    StoredUrlCache& cache = form.StoredUrls;
    auto s = std::make_unique<ReadState>();
    // The entry leaves the cache while it is read on: a read that fails or
    // is left part-way leaves the site unknown, to be read whole.
    if (std::optional<StoredUrlCache::Entry> known = cache.Take(table)) {
        s->known = true;
        s->knownNewest = known->newest;
        s->result = std::move(*known);
    }
    s->forgets = cache.Forgets();
    // An index goes only with its table, and that takes the entry with it:
    // once found, it is not asked for again.
    if (!s->result.sliced) s->result.sliced = HasNewestFirstIndex(form.Connection(), table);
    return s;
}

// One statement of the read. Returns true when it was the last.
bool ReadSlice(TwebForm& form, const QString& table, ReadState& s) {
    Query& q = form.readonly;
    Closing c{q};
    q.Close();
    if (!s.result.sliced) {
        // The whole rest at once: without the index any slice would cost a
        // pass over the whole table.
        if (s.known) {
            q.SetSQL(QStringLiteral("select NEWSID, NEWSURL from ") + table + QStringLiteral(" where NEWSID >= :f"));
            q.ParamByName(QStringLiteral("f")).SetInteger(s.Floor());
        } else {
            q.SetSQL(QStringLiteral("select NEWSID, NEWSURL from ") + table);
        }
        q.Open();
        for (; !q.Eof(); q.Next()) TakeRow(s, q.Fields(0), q.Fields(1).AsString());
        return true;
    }
    q.SetSQL(QStringLiteral("select first %1 NEWSID, NEWSURL from ").arg(kSliceRows) + table +
             QStringLiteral(" where NEWSID >= :f and NEWSID <= :t order by NEWSID desc"));
    q.ParamByName(QStringLiteral("f")).SetInteger(s.Floor());
    q.ParamByName(QStringLiteral("t")).SetInteger(s.top);
    q.Open();
    if (q.RecordCount() < kSliceRows) {
        for (; !q.Eof(); q.Next()) TakeRow(s, q.Fields(0), q.Fields(1).AsString());
        if (!s.known) {
            // Rows without a number come in no slice.
            q.Close();
            q.SetSQL(QStringLiteral("select NEWSURL from ") + table + QStringLiteral(" where NEWSID is null"));
            q.Open();
            for (; !q.Eof(); q.Next()) s.result.urls << q.Fields(0).AsString();
        }
        return true;
    }
    // A full slice: its lowest NEWSID (its last row's) may go on below it,
    // so the rows of that id come whole with the next slice.
    const qint64 highest = q.Fields(0).AsInteger();
    qint64 lowest = highest;
    for (; !q.Eof(); q.Next()) lowest = q.Fields(0).AsInteger();
    if (highest == lowest) {
        // The whole slice holds one id: that id is read whole on its own.
        q.Close();
        q.SetSQL(QStringLiteral("select NEWSID, NEWSURL from ") + table + QStringLiteral(" where NEWSID = :i"));
        q.ParamByName(QStringLiteral("i")).SetInteger(lowest);
        q.Open();
        for (; !q.Eof(); q.Next()) TakeRow(s, q.Fields(0), q.Fields(1).AsString());
        s.top = lowest - 1;
    } else {
        for (q.First(); !q.Eof(); q.Next()) {
            const platform::db::Field id = q.Fields(0);
            if (id.AsInteger() != lowest) TakeRow(s, id, q.Fields(1).AsString());
        }
        s.top = lowest;
    }
    return s.top < s.Floor();
}

}  // namespace

StoredUrlCache::StoredUrlCache(platform::db::Connection& connection) : connection_(connection) {
    Caches().insert(this);
}

StoredUrlCache::~StoredUrlCache() { Caches().erase(this); }

std::optional<StoredUrlCache::Entry> StoredUrlCache::Take(const QString& storedName) {
    const auto it = entries_.find(Key(storedName));
    if (it == entries_.end()) return std::nullopt;
    std::optional<Entry> entry(std::move(*it));
    entries_.erase(it);
    return entry;
}

void StoredUrlCache::Forget(const QString& storedName) {
    ++forgets_;
    entries_.remove(Key(storedName));
}

void StoredUrlCache::ForgetAll() {
    ++forgets_;
    entries_.clear();
}

void ForgetStoredUrls(platform::db::Connection& connection, const QString& storedName) {
    for (StoredUrlCache* cache : Caches()) {
        if (&cache->Connection() != &connection) continue;
        if (storedName.isEmpty()) {
            cache->ForgetAll();
        } else {
            cache->Forget(storedName);
        }
    }
}

bool ReadStoredUrls(TwebForm& form, const QString& storedName, StoredUrlRead& read, QStringList& urls,
                    qint64& highestId, int budgetMs) {
    const QString& table = CheckedTableName(storedName);
    std::unique_ptr<ReadState>& s = read.state_;
    // Rows or the table went since the read began: what it holds may be
    // gone, so it starts again.
    if (s && s->forgets != form.StoredUrls.Forgets()) s.reset();
    try {
        QElapsedTimer clock;
        clock.start();
        if (!s) s = BeginRead(form, table);
        bool last = false;
        do {
            last = ReadSlice(form, table, *s);
        } while (!last && !clock.hasExpired(budgetMs));
        if (!last) return false;
    } catch (...) {
        s.reset();
        throw;
    }
    const std::unique_ptr<ReadState> done = std::move(s);
    // The newest row known is gone or changed: the table is not what was
    // read before, so the next step reads it again whole.
    if (done->knownNewest && !done->knownNewestSeen) return false;
    urls = done->result.urls;
    if (done->result.newest) highestId = done->result.newest->id;
    form.StoredUrls.Keep(storedName, std::move(done->result));
    return true;
}

LinkList NewLinks(const QStringList& stored, const LinkList& page, const std::function<bool()>& perLink) {
    const QSet<QString> known(stored.begin(), stored.end());
    LinkList fresh;
    for (const PageLink& link : page) {
        if (!known.contains(link.Url)) fresh.append(link);
        if (perLink && !perLink()) break;
    }
    return fresh;
}

QString ReadMaxNewsId(TwebForm& form, const QString& storedName) {
    Query& q = form.ZQuery1;
    Closing c{q};
    q.Close();
    q.SetSQL(QStringLiteral("Select max(NEWSID) from ") + CheckedTableName(storedName));
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

QList<Keyword> ReadKeywords(TwebForm& form) {
    Query& items = form.readonly;
    Closing c{items};
    items.Close();
    items.SetSQL(QStringLiteral("select * from ITEM"));
    items.Open();
    QList<Keyword> keywords;
    keywords.reserve(items.RecordCount());
    for (; !items.Eof(); items.Next())
        keywords.append({items.Fields(1).AsString(), items.Fields(2).AsString(),
                         items.FieldByName(QStringLiteral("TIEM_NUM")).AsString()});
    return keywords;
}

void MatchKeywords(TwebForm& form, const QList<Keyword>& keywords, qint64 newsId, const QString& title,
                   const QString& storedName) {
    Query& tag = form.ZQNew;
    Closing c{tag};
    for (const Keyword& k : keywords) {
        if (!k.site.isEmpty() && k.site != storedName) continue;
        if (k.word.isEmpty() || !title.contains(k.word, Qt::CaseSensitive)) continue;
        tag.Close();
        tag.SetSQL(QStringLiteral("insert into COLLATE3 (ITEM_ID,NEW_ID)Values(:A,:B)"));
        tag.ParamByName(QStringLiteral("A")).SetString(k.number);
        tag.ParamByName(QStringLiteral("B")).SetInteger(newsId);
        tag.ExecSQL();
    }
}

bool InsertNewsItem(TwebForm& form, const QString& table, const QString& url, const QString& title,
                    const QString& site, qint64 newsId) {
    try {
        Query& q = form.readonly;
        Closing c{q};
        q.Close();
        q.SetSQL(QStringLiteral("insert into ") + CheckedTableName(table) +
                 QStringLiteral(" (NEWSID,NEWSURL,NEWSTITLE,DOWNTIME,FORMWEB,DOWNDATA,CLICK) ") +
                 QStringLiteral("Values (:one,:tow,:three,:fore,:fiv,:six ,:sevent)"));
        const QDateTime now = QDateTime::currentDateTime();
        q.ParamByName(QStringLiteral("one")).SetInteger(newsId);
        q.ParamByName(QStringLiteral("tow")).SetString(CutToColumn(url));
        q.ParamByName(QStringLiteral("three")).SetString(CutToColumn(title));
        q.ParamByName(QStringLiteral("fore")).SetString(data::StoreTimeText(now));
        q.ParamByName(QStringLiteral("fiv")).SetString(CutToColumn(site));
        q.ParamByName(QStringLiteral("six")).SetDate(now.date());
        q.ParamByName(QStringLiteral("sevent")).SetString(QString());
        q.ExecSQL();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

void RunStatement(TwebForm& form, const QString& sql) {
    Query q(form.Connection());
    q.SetSQL(sql);
    q.ExecSQL();
}

// One link inside the open transaction, as one piece: its row, then its
// tags and its share of the count (a link counts, and is tagged, only with
// its row). Throws when any of it fails.
void StoreOneLink(TwebForm& form, const QList<Keyword>& keywords, const PageLink& link, qint64& highestId) {
    if (highestId < 0) {
        const QString text = ReadMaxNewsId(form, link.Site);
        bool ok = true;
        const qint64 highest = text.isEmpty() ? 0 : text.toLongLong(&ok);
        if (!ok) throw std::runtime_error("the highest NEWSID is no number");
        highestId = highest;
    }
    const qint64 next = highestId + 1;
    if (!InsertNewsItem(form, link.Site, link.Url, link.Title, link.Site, next)) {
        highestId = -1;
        throw std::runtime_error("the news row was not stored");
    }
    MatchKeywords(form, keywords, next, CutToColumn(link.Title), link.Site);
    RaiseSiteCount(form, 1, link.Site);
}

}  // namespace

int StoreLinks(TwebForm& form, const LinkList& links, qsizetype& next, qint64& highestId, int budgetMs,
               const std::function<bool()>& stop) {
    if (next >= links.size()) return 0;
    const qsizetype first = next;
    QElapsedTimer clock;
    clock.start();
    qint64 highest = highestId;
    int stored = 0;
    try {
        // The links of one step commit together, so a stop at any moment (a
        // crash, a kill) leaves every row with its tags and its count, or
        // none of them.
        platform::db::Transaction unit(form.Connection());
        const QList<Keyword> keywords = ReadKeywords(form);
        do {
            const PageLink& link = links[next++];
            // A new savepoint of the same name releases the last link's, and
            // the commit the last one: no release of their own.
            RunStatement(form, QStringLiteral("SAVEPOINT NEWLINK"));
            try {
                StoreOneLink(form, keywords, link, highest);
                ++highest;
                ++stored;
            } catch (...) {
                // This link leaves nothing behind; the next one follows, and
                // reads the highest id again when this one's insert failed.
                RunStatement(form, QStringLiteral("ROLLBACK TO SAVEPOINT NEWLINK"));
            }
        } while (next < links.size() && !clock.hasExpired(budgetMs) && !(stop && stop()));
        unit.Commit();
    } catch (...) {
        // Nothing of this step is kept; it still moves on, so a caller
        // going through the links comes to their end.
        if (next == first) ++next;
        highestId = -1;
        return 0;
    }
    highestId = highest;
    return stored;
}

bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title) {
    qint64 highest = -1;
    qsizetype next = 0;
    return StoreLinks(form, {{url, storedName, title}}, next, highest) == 1;
}

void RaiseSiteCount(TwebForm& form, qint64 count, const QString& storedName) {
    CheckedTableName(storedName);
    // One statement, so the count is never missing half-way: every row of
    // the site is raised, or a row is made when it has none.
    Query& q = form.ZQuery3;
    Closing c{q};
    q.Close();
    q.SetSQL(QStringLiteral("merge into UPDATA_AMOUNT_TABLE t using rdb$database on t.FORMWEB = :B "
                            "when matched then update set t.UPDATASUM = coalesce(t.UPDATASUM, 0) + :A "
                            "when not matched then insert (UPDATASUM, FORMWEB) values (:A, :B)"));
    q.ParamByName(QStringLiteral("A")).SetInteger(count);
    q.ParamByName(QStringLiteral("B")).SetString(storedName);
    q.ExecSQL();
}

qint64 SiteCount(TwebForm& form, const QString& storedName) {
    CheckedTableName(storedName);
    Query& read = form.ZQuery2;
    Closing c{read};
    read.Close();
    read.SetSQL(QStringLiteral("select * from UPDATA_AMOUNT_TABLE where FORMWEB=") + Quoted(storedName));
    read.Open();
    return read.Eof() ? 0 : read.FieldByName(QStringLiteral("UPDATASUM")).AsInteger();
}

qint64 AddToSiteCount(TwebForm& form, qint64 count, const QString& storedName) {
    RaiseSiteCount(form, count, storedName);
    return SiteCount(form, storedName);
}

}  // namespace monitor
