/*
 * Wraps statements on a database connection for the config code. Bind prepares a statement and
 * fills its named parameters, Exec and Open run it, and HighestPlusOne reads one number through
 * Open. Each call builds its own Query, so statements share nothing but the connection.
 */
#include "config/sql.h"

#include "data/dataM.h"

namespace config {

using platform::db::Query;

platform::db::Connection& Db() {
    if (!frmDataM) throw platform::db::DbError(QStringLiteral("no database"));
    return frmDataM->ZConnection1;
}

namespace {
void Bind(Query& q, const QString& sql, std::initializer_list<Arg> args) {
    q.SetSQL(sql);
    for (const Arg& a : args) {
        platform::db::Param& p = q.ParamByName(QLatin1String(a.name));
        // Only a QVariant holding qint64 binds as an integer; an int value, like every other type,
        // binds as text.
        if (a.value.typeId() == QMetaType::LongLong) p.SetInteger(a.value.toLongLong());
        else p.SetString(a.value.toString());
    }
}
}  // namespace

int Exec(platform::db::Connection& c, const QString& sql, std::initializer_list<Arg> args) {
    Query q(c);
    Bind(q, sql, args);
    return q.ExecSQL();
}

Query Open(platform::db::Connection& c, const QString& sql, std::initializer_list<Arg> args) {
    Query q(c);
    Bind(q, sql, args);
    q.Open();
    return q;
}

qint64 HighestPlusOne(platform::db::Connection& c, const QString& sql) {
    Query q = Open(c, sql);
    // An empty result counts as 0, so a statement that returns no row gives 1.
    return (q.Eof() ? 0 : q.Fields(0).AsInteger()) + 1;
}

}  // namespace config
