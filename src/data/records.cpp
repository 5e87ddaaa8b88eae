#include "data/records.h"

namespace data {

QString ShownName(const QString& storedName) { return storedName.mid(4); }

QString StoredName(const QString& shownName) { return QLatin1String(kStoredNamePrefix) + shownName; }

QString StoreTimeText(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy hh-mm-ss")); }

QString SnapshotTimeText(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy-hh-mm-ss")); }

QString SnapshotDayText(const QDate& d) { return d.toString(QStringLiteral("MM-dd-yyyy")); }

}  // namespace data
