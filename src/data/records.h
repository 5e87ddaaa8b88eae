#pragma once
// The records that travel between subsystems, and the fixed text forms in
// which dates and times are stored.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace data {

// The prefix of every stored site name; a shown name drops it.
inline constexpr const char* kStoredNamePrefix = "marl";

// A monitored website: its stored name (also its news table's name) and
// its monitored URL.
struct Site {
    QString storedName;
    QString url;
};

// One row of a site's news table.
struct NewsItem {
    qint64 newsId = 0;
    QString url;
    QString title;     // "Blank" when the anchor had no text
    QString downTime;  // store time, "mm-dd-yyyy hh-mm-ss"
    QString fromWeb;   // the site's stored name
    QDate downDate;
    QString click;     // empty when stored, "yes" once opened
};

// One row of ITEM: a keyword bound to one site (empty site: every site).
struct Keyword {
    qint64 number = 0;  // TIEM_NUM
    QString name;       // ITEM_NAME, matched inside news titles
    QString site;       // WEBNAME, a stored name
    QString keyword;
    QString className;
    QString states;
};

// The shown name of a site: the stored name without its first 4 characters.
QString ShownName(const QString& storedName);
// The stored name again: "marl" in front of a shown name.
QString StoredName(const QString& shownName);

// Store time of a news item: "mm-dd-yyyy hh-mm-ss".
QString StoreTimeText(const QDateTime& t);
// Snapshot time: "mm-dd-yyyy-hh-mm-ss".
QString SnapshotTimeText(const QDateTime& t);
// Snapshot day: "mm-dd-yyyy".
QString SnapshotDayText(const QDate& d);

}  // namespace data

namespace data {
// Day of a typed address: the system's short date form (its order and
// separator), always with a four-digit year so that the text reads back as
// the same day.
QString ShortDateFormat();
QString ShortDateText(const QDate& d);
// An invalid date when the text is not in that form.
QDate ParseShortDate(const QString& text);
}  // namespace data
