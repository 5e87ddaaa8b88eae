// marlune-initdb PATH: makes a new database file holding the empty fixed
// tables. An existing file is never overwritten.

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "data/schema.h"
#include "platform/db/connection.h"
#include "platform/ini.h"

// Every failure path exits here: 2 for a wrong argument count, 1 for an existing file or a
// creation error, and 0 only after the database is made.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: marlune-initdb PATH [Data.ini]\n"
                             "Creates a new database file at PATH holding the empty fixed tables.\n"
                             "The account is read from the [User] section of Data.ini (default: SYSDBA).\n");
        return 2;
    }
    // The path is made absolute first, so the existence check, the creation and every message all
    // use the same full path.
    const QString path = QFileInfo(args[1]).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "marlune-initdb: %s exists already; it is left as it is.\n", qPrintable(path));
        return 1;
    }
    // Without a Data.ini argument the account is SYSDBA with an empty password.
    QString user = QStringLiteral("SYSDBA");
    QString password;
    if (args.size() == 3) {
        const platform::IniFile ini(args[2]);
        // A missing name key keeps SYSDBA, while a missing password key leaves the password empty.
        user = ini.ReadString(QStringLiteral("User"), QStringLiteral("name"), user);
        password = ini.ReadString(QStringLiteral("User"), QStringLiteral("password"));
    }
    // Only DbError is caught and reported here.
    try {
        data::CreateDatabase(path, user, password);
    } catch (const platform::db::DbError& e) {
        std::fprintf(stderr, "marlune-initdb: cannot create %s: %s\n", qPrintable(path), e.what());
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
    return 0;
}
