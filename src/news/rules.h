#pragma once
// Rules of the side bar and the news lists that need no window: the count
// caption of a website button, the list queries, and how a stored CLICK
// reads.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace news {

// The caption of a website button: the first 5 characters of the shown
// name, "...", 12 blanks, "new" and the count in decimal; a count that is
// not above 0 reads 0. Every writer of a website caption goes through here.
QString CountCaption(const QString& storedName, int count);

// The widest count captions a website button has to show whole: the widest
// letters a stored name can hold and a five-digit count.
QStringList WidestCountCaptions();

// The text of a news row's site column: FORMWEB without a leading "marl".
QString SiteText(const QString& formWeb);

// True when a stored CLICK, blanks removed, is "yes".
bool Clicked(const QString& click);

// The most rows a news list shows: 100 on the first page, 700 on the second.
inline constexpr int kFirstPageRows = 100;
inline constexpr int kListRows = 800;

// A news-list query: the rows of one site news table that pass `where`,
// newest first, at most kListRows of them. The table name is checked when
// the text is made, so a name that is no news table never reaches SQL.
struct ListQuery {
    QString table;
    QString where;  // a condition with ":name" parameters
    std::vector<std::pair<QString, QString>> params;  // text parameters

    // Throws monitor::BadTableName for a table name that is not a stored name.
    QString Sql() const;
};

// Every row of the site's table that the site stored.
ListQuery WebsiteListQuery(const QString& storedName);
// Every row of the table whose title holds `keyword` as it stands: quotes,
// "%" and "_" in it match themselves.
ListQuery KeywordListQuery(const QString& table, const QString& keyword);

// `text` as a LIKE pattern that matches it anywhere, with "\" escaping the
// wildcards and itself.
QString ContainsPattern(const QString& text);

}  // namespace news
