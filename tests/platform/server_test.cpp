// The data layer against a real Firebird server reached over TCP on
// 127.0.0.1 ("host/port:path"), not the embedded engine: a private server
// is started per test as a child process, with a root folder, lock folder,
// port and security database of its own, so it shares nothing with a
// system service or with other test runs.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/printing.h"

#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/webman.h"
#include "platform/db/connection.h"
#include "support/fixtures.h"

namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Query;

// Fixed install paths of the server and of isql; SetUp skips the test when either is not
// executable.
constexpr const char* kServerExe = "/usr/sbin/firebird";
constexpr const char* kIsqlExe = "/usr/bin/isql-fb";
// The only login the private server gets; its password is made fresh for each test.
constexpr const char* kUser = "SYSDBA";

// The installed engine's folder: plugins, character sets, messages.
QString EngineRoot() {
    // Looks for a Firebird 3.0 folder under each multiarch library folder and takes the first one
    // that holds the engine plugin. An empty result makes SetUp skip.
    const QStringList roots = QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs);
    for (const QString& r : roots) {
        const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(r);
        if (QFileInfo::exists(root + QStringLiteral("/plugins/libEngine12.so"))) return root;
    }
    return {};
}

// A port nobody listens on at this moment.
int FreePort() {
    // Binds to port 0 on loopback so the system picks a free port, reads that port back and closes
    // the socket. It returns 0 if the socket, bind or lookup fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// True when a TCP connect to the loopback port succeeds; SetUp uses this to tell when the server
// is listening.
bool Listening(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

class ServerTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        // The temporary folder must exist before any file is placed in it.
        ASSERT_TRUE(tmp.isValid());
        const QString engine = EngineRoot();
        if (engine.isEmpty() || !QFileInfo(kServerExe).isExecutable() || !QFileInfo(kIsqlExe).isExecutable())
            GTEST_SKIP() << "no Firebird 3 server here (" << kServerExe << ", " << kIsqlExe
                         << " and the engine's plugins are needed)";
        port = FreePort();
        ASSERT_NE(port, 0);
        // The first 20 characters of a UUID written as plain hex digits, with no braces or dashes.
        password = QUuid::createUuid().toString(QUuid::Id128).left(20);

        // The server's own root: the installed plugins and messages, a
        // configuration that listens on our port only, and a security
        // database of its own that holds the one login.
        const QString root = Path(QStringLiteral("root"));
        QDir().mkpath(root);
        QDir().mkpath(Path(QStringLiteral("lock")));
        // Symbolic links give the private root the installed plugins, character sets and messages
        // without copying them.
        for (const char* item : {"plugins", "intl", "firebird.msg", "plugins.conf"})
            QFile::link(engine + QLatin1Char('/') + QLatin1String(item), root + QLatin1Char('/') + QLatin1String(item));
        const QString security = Path(QStringLiteral("security.fdb"));
        // The server listens only on loopback at our port and uses the security database made
        // below, with Srp for both login and user management.
        testsupport::WriteFile(root + QStringLiteral("/firebird.conf"),
                               QStringLiteral("RemoteServicePort = %1\n"
                                              "RemoteBindAddress = 127.0.0.1\n"
                                              "SecurityDatabase = %2\n"
                                              "AuthServer = Srp\n"
                                              "UserManager = Srp\n")
                                   .arg(port)
                                   .arg(security)
                                   .toUtf8());
        // An empty alias file, so the data file is reached by its full path, as the connection
        // string shows.
        testsupport::WriteFile(root + QStringLiteral("/databases.conf"), {});
        env = QProcessEnvironment::systemEnvironment();
        // FIREBIRD points at the private root and FIREBIRD_LOCK at the private lock folder; the
        // isql run and the server both get this environment.
        env.insert(QStringLiteral("FIREBIRD"), root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), Path(QStringLiteral("lock")));

        // The embedded engine of isql, under the server's configuration,
        // makes the security database and its login.
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(kIsqlExe, {QStringLiteral("-q"), QStringLiteral("-user"), kUser});
        ASSERT_TRUE(isql.waitForStarted()) << "isql did not start";
        // The script creates the security database and the login, commits and quits; closing the
        // write channel ends isql's input.
        isql.write(QStringLiteral("create database '%1';\ncreate user %2 password '%3';\ncommit;\nquit;\n")
                       .arg(security, kUser, password)
                       .toUtf8());
        isql.closeWriteChannel();
        // isql gets 30 seconds. Its merged output is shown if it exits non-zero or leaves no
        // security file.
        ASSERT_TRUE(isql.waitForFinished(30000));
        const QByteArray isqlOut = isql.readAll();
        ASSERT_EQ(isql.exitCode(), 0) << isqlOut.constData();
        ASSERT_TRUE(QFileInfo::exists(security)) << isqlOut.constData();

        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(kServerExe, {});
        // If the server cannot start or ends at once, the test is skipped rather than failed. A
        // server that runs but never listens fails it.
        if (!server.waitForStarted()) GTEST_SKIP() << "the Firebird server did not start: " << qPrintable(server.errorString());
        // Polls up to 200 times, 50 ms apart, which is about 10 seconds, for the port to accept
        // connections.
        for (int i = 0; i < 200 && !Listening(port); ++i) {
            if (server.state() != QProcess::Running)
                GTEST_SKIP() << "the Firebird server ended at once: " << server.readAll().constData();
            QThread::msleep(50);
        }
        ASSERT_TRUE(Listening(port)) << "the Firebird server does not listen on port " << port;

        // The data file is made with the product's own schema, then handed
        // to the server.
        dbPath = Path(QStringLiteral("data.fdb"));
        data::CreateDatabase(dbPath, kUser, QString());
        db.Protocol = QString::fromLatin1(platform::db::kProtocol);
        db.HostName = QStringLiteral("127.0.0.1");
        db.Port = port;
        db.Database = dbPath;
        db.User = kUser;
        db.Password = password;
    }

    void TearDown() override {
        // The connection is closed before the server is stopped. Nothing more is needed when the
        // server is not running.
        db.Disconnect();
        if (server.state() == QProcess::NotRunning) return;
        server.terminate();
        // Asks the server to end and waits up to 15 seconds, then kills it and waits up to 5 more.
        if (!server.waitForFinished(15000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    // Shortcuts to shared helpers that run SQL on this fixture's connection.
    QStringList Column(const QString& sql) { return testsupport::Column(db, sql); }
    void Exec(const QString& sql) { testsupport::Exec(db, sql); }

    int port = 0;
    QString password;
    QString dbPath;
    QProcessEnvironment env;
    QProcess server;
    // db is declared after server, so on destruction the connection object goes before the process
    // object.
    Connection db;
};

TEST_F(ServerTest, StatementsRunThroughTheServerOverTcp) {
    // host/port:path form, with the data file named by its full path.
    EXPECT_EQ(db.ConnectionString(), QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(dbPath));
    ASSERT_NO_THROW(db.Connect());
    ASSERT_TRUE(db.Connected());
    // The attachment is the server's, over TCP, not the embedded engine's.
    EXPECT_EQ(Column("select trim(MON$REMOTE_PROTOCOL) from MON$ATTACHMENTS "
                     "where MON$ATTACHMENT_ID = current_connection"),
              QStringList{"TCPv4"});

    Exec("create table T (ID Integer, TXT VarChar(200), D DATE)");
    // The rows cover quotes and SQL-like text that must stay data, non-ASCII text, a leap day, and
    // null text and null date set through SetNull.
    const struct {
        int id;
        QString text;
        QDate date;
    } rows[] = {
        {1, QStringLiteral("it's -- \"quoted\"; drop table T"), QDate(2024, 2, 29)},
        {2, QStringLiteral("Grüße, 東京"), QDate(1999, 12, 31)},
        {3, QString(), QDate()},
    };
    for (const auto& r : rows) {
        Query q(db);
        q.SetSQL("insert into T (ID, TXT, D) values (:id, :txt, :d)");
        q.ParamByName("id").SetInteger(r.id);
        if (r.text.isNull()) q.ParamByName("txt").SetNull(); else q.ParamByName("txt").SetString(r.text);
        if (r.date.isNull()) q.ParamByName("d").SetNull(); else q.ParamByName("d").SetDate(r.date);
        // Each insert reports one affected row.
        EXPECT_EQ(q.ExecSQL(), 1);
    }

    Query q(db);
    q.SetSQL("select ID, TXT, D from T where ID >= :low order by ID");
    q.ParamByName("low").SetInteger(1);
    q.Open();
    // Rows come back ordered by ID, the same order as the array, so the loop compares them pair by
    // pair.
    ASSERT_EQ(q.RecordCount(), 3);
    for (const auto& r : rows) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), r.id);
        // Null text must come back as null, not merely empty.
        EXPECT_EQ(q.FieldByName("TXT").IsNull(), r.text.isNull()) << r.id;
        EXPECT_EQ(q.FieldByName("TXT").AsString(), r.text) << r.id;
        EXPECT_EQ(q.FieldByName("D").AsDate(), r.date) << r.id;
        q.Next();
    }

    // A transaction undone on the server leaves nothing behind.
    {
        // Leaving this scope without a commit undoes the delete, as the count of 3 below shows.
        platform::db::Transaction t(db);
        Exec("delete from T");
    }
    EXPECT_EQ(Column("select count(*) from T"), QStringList{"3"});

    // Statements keep working after a reconnect.
    db.Disconnect();
    ASSERT_NO_THROW(db.Connect());
    // Text stored through parameters reads back unchanged after a reconnect.
    EXPECT_EQ(Column("select TXT from T where ID = 2"), QStringList{QStringLiteral("Grüße, 東京")});
}

TEST_F(ServerTest, WrongPasswordOrUnknownFileIsRefusedWithTheServersMessage) {
    // One appended character makes the password wrong, and the server's message must mention the
    // password.
    db.Password = password + QStringLiteral("x");
    try {
        db.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Message().contains("password", Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(db.Connected());

    db.Password = password;
    // The right password with a file that does not exist is also refused and leaves the connection
    // closed.
    db.Database = Path(QStringLiteral("missing.fdb"));
    EXPECT_THROW(db.Connect(), DbError);
    EXPECT_FALSE(db.Connected());
}

TEST_F(ServerTest, OneCrawlStoresItsLinksThroughTheServer) {
    ASSERT_NO_THROW(db.Connect());
    const QString site = QStringLiteral("marlnews");
    // The site's table gets the news columns before any crawl.
    Exec("create table " + site + " " + data::NewsTableColumnsSql());
    TwebForm form{db};
    mymath::Settings settings;
    settings.form = &form;
    settings.linkPauseMs = 0;
    // Each call builds a fresh crawler on the same settings and connection, so the second crawl
    // sees only what the first one stored.
    const auto crawler = [&] {
        auto m = std::make_unique<mymath>(settings);
        m->SiteName = site;
        return m;
    };
    // Turns URLs into a link list for this site, each link carrying the text 't'.
    const auto links = [&](const QStringList& urls) {
        monitor::LinkList l;
        for (const QString& u : urls) l.append({u, site, QStringLiteral("t")});
        return l;
    };

    auto first = crawler();
    first->CheckFirstVisit(site);
    // The table is still empty, and FirstVisit is "yes".
    EXPECT_EQ(first->FirstVisit, "yes");
    first->Alist1 = links({"http://n.test/b", "http://n.test/a"});
    first->StoreAllLinks(first->Alist1);
    // Both links are new; the final check shows they get NEWSID 1 and 2 in list order, b before a.
    EXPECT_EQ(first->NewLinkCount, 2);

    auto later = crawler();
    later->CheckFirstVisit(site);
    EXPECT_EQ(later->FirstVisit, "no");
    later->Alist1 = links({"http://n.test/a", "http://n.test/c"});
    later->CollectNewLinks(later->Alist2, later->Alist1);
    // Only 'c' counts as new, since 'a' is already stored; it becomes NEWSID 3.
    EXPECT_EQ(later->NewLinkCount, 1);
    EXPECT_EQ(Column("select NEWSID || ' ' || NEWSURL from " + site + " order by NEWSID"),
              (QStringList{"1 http://n.test/b", "2 http://n.test/a", "3 http://n.test/c"}));
}

}  // namespace
