/*
 * Converts between stored and shown site names and formats dates and times as fixed texts. It also
 * supplies the system's short date form with its year widened to four digits.
 */
#include "data/records.h"

namespace data {

// Drops the first four characters whether or not they are the prefix; a name shorter than that
// gives empty.
QString ShownName(const QString& storedName) { return storedName.mid(4); }

QString StoredName(const QString& shownName) { return QLatin1String(kStoredNamePrefix) + shownName; }

// Both forms are month first and zero-padded. The store form puts a space between date and time,
// and the snapshot form a hyphen.
QString StoreTimeText(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy hh-mm-ss")); }

QString SnapshotTimeText(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy-hh-mm-ss")); }

QString SnapshotDayText(const QDate& d) { return d.toString(QStringLiteral("MM-dd-yyyy")); }

}  // namespace data

#include <QLocale>
#include <QRegularExpression>

namespace data {

QString ShortDateFormat() {
    QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    // A two-digit year would read back in the wrong century.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    f.replace(twoDigitYear, QStringLiteral("yyyy"));
    return f;
}

QString ShortDateText(const QDate& d) { return QLocale::system().toString(d, ShortDateFormat()); }

// Surrounding spaces are trimmed, and the text is parsed in the same form that ShortDateText
// writes.
QDate ParseShortDate(const QString& text) { return QLocale::system().toDate(text.trimmed(), ShortDateFormat()); }

}  // namespace data
