#pragma once
// Statements of the site and keyword dialogs on the shared connection: each
// is prepared, run and freed on the spot, with every value a parameter.

#include <QString>
#include <QVariant>
#include <initializer_list>

#include "platform/db/connection.h"

namespace config {

// A named parameter: text, or an integer (qint64).
struct Arg {
    const char* name;
    QVariant value;
};

// The data module's connection; throws platform::db::DbError while there is
// no data module.
platform::db::Connection& Db();

// Runs a statement without a result; returns the rows it changed.
int Exec(platform::db::Connection& c, const QString& sql, std::initializer_list<Arg> args = {});
// Runs a statement that returns rows and reads them all.
platform::db::Query Open(platform::db::Connection& c, const QString& sql, std::initializer_list<Arg> args = {});
// The first column of a one-value statement ("Select max(...) from ..."),
// plus one; no value (an empty table) counts as 0.
qint64 HighestPlusOne(platform::db::Connection& c, const QString& sql);

}  // namespace config
