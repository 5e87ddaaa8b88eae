#include "data/dataM.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/ini.h"

TfrmDataM* frmDataM = nullptr;

TfrmDataM::TfrmDataM(const QString& homeDir) : homeDir_(homeDir) {
    if (homeDir_.isEmpty()) homeDir_ = QCoreApplication::applicationDirPath();
    if (!homeDir_.endsWith(QLatin1Char('/'))) homeDir_ += QLatin1Char('/');
}

void TfrmDataM::OpenDatabase() {
    const QString dataFolder = homeDir_ + QStringLiteral("Fire_Bird_Data/");
    const platform::IniFile ini(homeDir_ + QStringLiteral("Data.ini"));
    platform::db::Connection& c = ZConnection1;
    if (c.Connected()) return;  // settings read later take effect only after a failed attempt
    c.HostName = ini.ReadString(QStringLiteral("DataSour"), QStringLiteral("Adderstr"));
    const int port = ini.ReadInteger(QStringLiteral("DataSour"), QStringLiteral("Port"), 0);
    if (port != 0) c.Port = port;
    c.Database = dataFolder + ini.ReadString(QStringLiteral("DataSour"), QStringLiteral("Name"));
    c.Protocol = ini.ReadString(QStringLiteral("DataSour"), QStringLiteral("Type"));
    c.User = ini.ReadString(QStringLiteral("User"), QStringLiteral("name"));
    c.Password = ini.ReadString(QStringLiteral("User"), QStringLiteral("password"));
    try {
        c.Connect();
    } catch (...) {
        // Not reported: statements of the other handlers fail and are
        // swallowed there, and the next show tries again.
    }
}
