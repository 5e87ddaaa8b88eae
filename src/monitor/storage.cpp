#include "monitor/storage.h"

#include <QDateTime>
#include <QSet>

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

QStringList LoadStoredUrls(TwebForm& form, const QString& storedName) {
    Query& q = form.readonly;
    Closing c{q};
    q.Close();
    q.SetSQL(QStringLiteral("Select * from ") + CheckedTableName(storedName));
    q.Open();
    QStringList urls;
    urls.reserve(q.RecordCount());
    for (; !q.Eof(); q.Next()) urls << q.FieldByName(QStringLiteral("NEWSURL")).AsString();
    return urls;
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

void MatchKeywords(TwebForm& form, qint64 newsId, const QString& title, const QString& storedName) {
    Query& items = form.readonly;
    Query& tag = form.ZQNew;
    Closing c1{items};
    Closing c2{tag};
    items.Close();
    items.SetSQL(QStringLiteral("select * from ITEM"));
    items.Open();
    for (; !items.Eof(); items.Next()) {
        const QString site = items.Fields(2).AsString();
        if (!site.isEmpty() && site != storedName) continue;
        const QString keyword = items.Fields(1).AsString();
        if (keyword.isEmpty() || !title.contains(keyword, Qt::CaseSensitive)) continue;
        tag.Close();
        tag.SetSQL(QStringLiteral("insert into COLLATE3 (ITEM_ID,NEW_ID)Values(:A,:B)"));
        tag.ParamByName(QStringLiteral("A")).SetString(items.FieldByName(QStringLiteral("TIEM_NUM")).AsString());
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

bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title) {
    qint64 highest = -1;
    return StoreLink(form, url, storedName, title, highest);
}

bool StoreLink(TwebForm& form, const QString& url, const QString& storedName, const QString& title,
               qint64& highestId) {
    try {
        // The row, its tags and its share of the site's count are kept or
        // lost together, so a stop at any moment (a crash, a kill) leaves
        // them agreeing.
        platform::db::Transaction unit(form.Connection());
        qint64 highest = highestId;
        if (highest < 0) {
            const QString text = ReadMaxNewsId(form, storedName);
            bool ok = true;
            highest = text.isEmpty() ? 0 : text.toLongLong(&ok);
            if (!ok) return false;
        }
        const qint64 next = highest + 1;
        // The row first: a link counts, and is tagged, only once it is stored.
        if (!InsertNewsItem(form, storedName, url, title, storedName, next)) {
            highestId = -1;
            return false;
        }
        // A tag that cannot be written undoes the row with it.
        MatchKeywords(form, next, CutToColumn(title), storedName);
        RaiseSiteCount(form, 1, storedName);
        unit.Commit();
        highestId = next;
        return true;
    } catch (...) {
        highestId = -1;
        return false;
    }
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
