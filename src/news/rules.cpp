/*
 * Builds the texts the side bar and the news lists show, and the SQL of a list query. Covers the
 * website count captions, the site column text, how a stored CLICK reads, and the escaped LIKE
 * patterns of keyword searches.
 */
#include "news/rules.h"

#include "data/records.h"
#include "monitor/storage.h"

namespace news {

// For example, a shown name "example" with count 3 gives "examp...", twelve blanks and "new3". A
// count of -2 gives "new0".
QString CountCaption(const QString& storedName, int count) {
    // A count that is not above 0 means nothing new, wherever it came from.
    return data::ShownName(storedName).left(5) + QStringLiteral("...") + QString(12, QLatin1Char(' ')) +
           QStringLiteral("new") + QString::number(count > 0 ? count : 0);
}

QStringList WidestCountCaptions() {
    QStringList out;
    for (const char* letters : {"WWWWW", "MMMMM", "mmmmm", "wwwww"})
        out << CountCaption(QLatin1String(data::kStoredNamePrefix) + QLatin1String(letters), 99999);
    return out;
}

QString SiteText(const QString& formWeb) {
    const QLatin1String prefix(data::kStoredNamePrefix);
    return formWeb.startsWith(prefix) ? formWeb.mid(prefix.size()) : formWeb;
}

bool Clicked(const QString& click) { return click.trimmed() == QLatin1String("yes"); }

QString ListQuery::Sql() const {
    // The table name cannot be a bound parameter, so it passes CheckedTableName before it is
    // joined in. The row limit is written in as kListRows.
    return QStringLiteral("select first %1 * from ").arg(kListRows) + monitor::CheckedTableName(table) +
           QStringLiteral(" where ") + where + QStringLiteral(" order by NEWSID desc");
}

ListQuery WebsiteListQuery(const QString& storedName) {
    return {storedName, QStringLiteral("FORMWEB = :site"), {{QStringLiteral("site"), storedName}}};
}

ListQuery KeywordListQuery(const QString& table, const QString& keyword) {
    return {table, QStringLiteral("NEWSTITLE like :keyword escape '\\'"),
            {{QStringLiteral("keyword"), ContainsPattern(keyword)}}};
}

QString ContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        // Each of the three special characters gets a leading backslash, so "50%_off" becomes the
        // pattern "%50\%\_off%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace news
