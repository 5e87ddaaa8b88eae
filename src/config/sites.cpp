/*
 * Reads and writes the REQUESTURL, WEBNAME, DELETE_WEB and ITEM tables for the Delete URL and
 * keyword dialogs. Each function runs its statements through config's Open and Exec, with
 * parameters, on the connection it is given. Sites are listed and deleted by stored name and
 * NEWSID, and ShownSiteNames turns stored names into shown ones. Keywords are listed, loaded,
 * stored and deleted by their TIEM_NUM.
 */
#include "config/sites.h"

#include "config/sql.h"
#include "monitor/storage.h"

namespace config {

using platform::db::Connection;
using platform::db::Query;

QList<MonitoredUrl> MonitoredUrls(Connection& c) {
    Query q = Open(c, QStringLiteral("SELECT WebName, RequestURL, NEWSID FROM RequestURL ORDER BY WebName"));
    QList<MonitoredUrl> out;
    for (; !q.Eof(); q.Next()) out.append({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger()});
    return out;
}

void DeleteMonitoredUrl(Connection& c, const QString& storedName, qint64 newsId) {
    Query count = Open(c, QStringLiteral("select count(*) from REQUESTURL where WEBNAME = :A"), {{"A", storedName}});
    // The count is taken before this row goes, so a count of 0 or 1 (or no result) means no other
    // row of the site remains. A site with two URLs keeps its WEBNAME row when the first is
    // deleted and loses it with the second.
    const bool lastRow = count.Eof() || count.Fields(0).AsInteger() < 2;
    if (lastRow) {
        // These three steps run before the REQUESTURL row is deleted, so an exception in any of
        // them leaves that row in place.
        monitor::ForgetStoredUrls(c, storedName);
        Exec(c, QStringLiteral("insert into DELETE_WEB (DELETE_WEB_NAME) Values(:A)"), {{"A", storedName}});
        Exec(c, QStringLiteral("delete from WEBNAME where WEBNAME = :A"), {{"A", storedName}});
    }
    // Removes only the row with this NEWSID, whatever its WEBNAME.
    Exec(c, QStringLiteral("delete from REQUESTURL where NEWSID = :N"), {{"N", newsId}});
}

QStringList ShownSiteNames(Connection& c) {
    Query q = Open(c, QStringLiteral("select * from  webname"));
    QStringList out;
    // ShownName drops the first four characters, so a stored "marlnews" lists as "news".
    for (; !q.Eof(); q.Next()) out << data::ShownName(q.FieldByName(QStringLiteral("WEBNAME")).AsString());
    return out;
}

QList<data::Keyword> Keywords(Connection& c) {
    Query q = Open(c, QStringLiteral("select item_name,tiem_num from item"));
    QList<data::Keyword> out;
    for (; !q.Eof(); q.Next()) {
        data::Keyword k;
        k.name = q.Fields(0).AsString();
        k.number = q.Fields(1).AsInteger();
        out.append(k);
    }
    return out;
}

std::optional<data::Keyword> LoadKeyword(Connection& c, qint64 number) {
    Query q = Open(c, QStringLiteral("select item_name, class, webname, keyword, states from item where tiem_num = :n"),
                   {{"n", number}});
    // A number with no row gives nullopt rather than an empty keyword.
    if (q.Eof()) return std::nullopt;
    data::Keyword k;
    k.number = number;
    k.name = q.Fields(0).AsString();
    k.className = q.Fields(1).AsString();
    k.site = q.Fields(2).AsString();
    k.keyword = q.Fields(3).AsString();
    k.states = q.Fields(4).AsString();
    return k;
}

// k is taken by value, so in add mode the new number reaches the caller only through the return
// value.
qint64 StoreKeyword(Connection& c, data::Keyword k, bool adding) {
    if (adding) {
        // With TIEM_NUM 1, 2 and 7 present the new keyword gets 8; an empty ITEM gives 1.
        k.number = HighestPlusOne(c, QStringLiteral("Select max(TIEM_NUM) from ITEM"));
        Exec(c,
             QStringLiteral("insert into ITEM (TIEM_NUM,ITEM_NAME,KEYWORD,class,webname,states) "
                            "Values (:N,:A,:B,:C,:D,:E)"),
             {{"N", k.number}, {"A", k.name}, {"B", k.keyword}, {"C", k.className}, {"D", k.site}, {"E", k.states}});
    } else {
        // An update of a number that has no row changes nothing, and the given number is still
        // returned.
        Exec(c,
             QStringLiteral("update ITEM set ITEM_NAME = :A, KEYWORD = :B, class = :C, webname = :D, states = :E "
                            "where TIEM_NUM = :N"),
             {{"N", k.number}, {"A", k.name}, {"B", k.keyword}, {"C", k.className}, {"D", k.site}, {"E", k.states}});
    }
    return k.number;
}

void DeleteKeyword(Connection& c, qint64 number) {
    Exec(c, QStringLiteral("delete from item where tiem_num = :N"), {{"N", number}});
}

}  // namespace config
