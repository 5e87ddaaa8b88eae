#pragma once
// The monitored sites as the Delete URL dialog lists and deletes them, and
// the keywords as the keyword dialogs keep them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/records.h"

namespace platform::db {
class Connection;
}

namespace config {

// One REQUESTURL row.
struct MonitoredUrl {
    QString storedName;
    QString url;
    qint64 newsId = 0;
};

// Every REQUESTURL row, ordered by stored name.
QList<MonitoredUrl> MonitoredUrls(platform::db::Connection& c);

// Stops monitoring the REQUESTURL row `newsId` of the site `storedName` and
// deletes the site's counts. When it was the site's last row, the site's
// WEBNAME rows go as well and its stored name is recorded in DELETE_WEB, so
// that its table and keywords are dropped at the next activation; while
// another row still feeds the table, the table stays.
void DeleteMonitoredUrl(platform::db::Connection& c, const QString& storedName, qint64 newsId);

// The shown name of every WEBNAME row, in the order the database returns.
QStringList ShownSiteNames(platform::db::Connection& c);

// Every ITEM row's text and number, in the order the database returns.
QList<data::Keyword> Keywords(platform::db::Connection& c);
// The ITEM row numbered `number`, if there is one.
std::optional<data::Keyword> LoadKeyword(platform::db::Connection& c, qint64 number);
// Adding: inserts `k` as the keyword numbered the highest TIEM_NUM + 1.
// Otherwise rewrites the row numbered `k.number`. Returns the number.
qint64 StoreKeyword(platform::db::Connection& c, data::Keyword k, bool adding);
void DeleteKeyword(platform::db::Connection& c, qint64 number);

}  // namespace config
