/*
 * Describes the fixed tables and the news-table columns as static lists of names and type texts,
 * and builds both the creating statements and the column-name lists from them. CreateDatabase
 * makes the file, connects, and creates every fixed table in list order. FixedTableNames,
 * FixedTableColumns and NewsTableColumns read the same lists, so their names match what was
 * created.
 */
#include "data/schema.h"

#include <array>

#include "platform/db/connection.h"

namespace data {

namespace {

struct Column {
    const char* name;
    const char* type;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

// Integer columns wherever a value is numbered as the highest + 1 or
// counted, so that max() compares numbers; text long enough for URLs.
constexpr const char* kName = "VarChar(500)";
constexpr const char* kText = "VarChar(2000)";
constexpr const char* kWord = "VarChar(10)";
constexpr const char* kDay = "VarChar(40)";

// Built once on the first call and kept afterwards. The order here is both the creation order and
// each table's column order.
const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = {
        {"REQUESTURL",
         {{"WEBNAME", kName}, {"REQUESTURL", kText}, {"KEYWORD", kWord}, {"LINKHEAD", kWord},
          {"CLASS", kWord}, {"BIG5", kWord}, {"SECRECY", kWord}, {"PROXY", kWord}, {"NEWSID", "Integer"}}},
        {"requesturl1", {{"WEBNAME1", kName}, {"REQUESTURL1", kText}}},
        {"WEBNAME", {{"LOCALID", "Integer"}, {"WEBNAME", kName}, {"NEWURL", kText}}},
        {"DELETE_WEB", {{"DELETE_WEB_NAME", kName}}},
        {"ERRORTABLESUM", {{"ERRORSUM", "Integer"}}},
        {"ITEM",
         {{"TIEM_NUM", "Integer"}, {"ITEM_NAME", kText}, {"WEBNAME", kName}, {"KEYWORD", kText},
          {"CLASS", kText}, {"STATES", kWord}}},
        {"COLLATE3", {{"ITEM_ID", "Integer"}, {"NEW_ID", "Integer"}}},
        {"UPDATA_AMOUNT_TABLE", {{"UPDATASUM", "Integer"}, {"FORMWEB", kName}}},
        {"HISTORY_TABLE",
         {{"NEWS_NAME", kText}, {"WEB_NAME", kText}, {"DOWN_TIME", kDay}, {"FILE_NAME", kDay},
          {"TODAY_DATE", kDay}, {"SAVE_DATE", kDay}}},
        {"LSJL", {{"LSJL_VALUE", kText}, {"LSJL_DATA", kDay}}},
        {"NEW_URL", {{"NEW_URL", kText}}},
    };
    return tables;
}

// The four VarChar(2000) columns match kNewsTextLength, and their positions are the order
// NewsTableColumns reports.
const std::array<Column, 7> kNewsColumns = {{
    {"NEWSID", "Integer"},
    {"NEWSURL", "VarChar(2000)"},
    {"NEWSTITLE", "VarChar(2000)"},
    {"DOWNTIME", "VarChar(2000)"},
    {"FORMWEB", "VarChar(2000)"},
    {"DOWNDATA", "DATE"},
    {"CLICK", "VarChar(10)"},
}};

template <typename Columns>
QString ColumnListSql(const Columns& cols) {
    QStringList parts;
    // Two columns {NEWSID, Integer} and {CLICK, VarChar(10)} give "(NEWSID Integer, CLICK
    // VarChar(10))".
    for (const Column& c : cols) parts << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QStringList FixedTableNames() {
    QStringList names;
    for (const Table& t : Tables()) names << QLatin1String(t.name);
    return names;
}

QStringList FixedTableColumns(const QString& table) {
    QStringList names;
    for (const Table& t : Tables()) {
        // The name compares ignoring case, so "item" finds ITEM's columns; an unknown name gives
        // an empty list.
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0) continue;
        for (const Column& c : t.columns) names << QLatin1String(c.name);
    }
    return names;
}

QString NewsTableColumnsSql() { return ColumnListSql(kNewsColumns); }

QStringList NewsTableColumns() {
    QStringList names;
    for (const Column& c : kNewsColumns) names << QLatin1String(c.name);
    return names;
}

void CreateFixedTables(platform::db::Connection& c) {
    platform::db::Query q(c);
    for (const Table& t : Tables()) {
        // One query is reused for every statement. The first create that throws ends the loop and
        // leaves the tables made before it in place.
        q.SetSQL(QStringLiteral("create table %1 %2").arg(QLatin1String(t.name), ColumnListSql(t.columns)));
        q.ExecSQL();
    }
}

void CreateDatabase(const QString& path, const QString& user, const QString& password) {
    // The file is made first and then opened with a fresh connection that lives only for this
    // call.
    platform::db::CreateDatabaseFile(path, user, password);
    platform::db::Connection c;
    c.Database = path;
    c.User = user;
    c.Password = password;
    c.Connect();
    CreateFixedTables(c);
}

}  // namespace data
