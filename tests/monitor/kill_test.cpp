// A crawler killed with SIGKILL at any moment of its storing leaves the
// site's rows, their keyword tags and the site's count agreeing. The test
// program runs itself again as the crawler (told so by the environment),
// kills that copy at random moments and looks at the database after each
// kill.

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>

#include "support/printing.h"
#include <iostream>
#include <random>
#include <thread>

#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/webman.h"
#include "support/fixtures.h"

namespace {

constexpr const char* kChildVar = "MARLUNE_STORE_UNTIL_KILLED";
constexpr const char* kReady = "STORING-NOW";
constexpr const char* kSite = "marlnews";

// The killed copy: visits of a page of new links, one after the other,
// until it is killed (or, should nobody kill it, for half a minute).
void StoreUntilKilled(const QString& dbPath) {
    platform::db::Connection c;
    c.Database = dbPath;
    c.User = QStringLiteral("SYSDBA");
    c.Connect();
    TwebForm form(c);
    mymath::Settings settings;
    settings.form = &form;
    settings.linkPauseMs = 0;
    mymath crawler(settings);
    crawler.SiteName = QString::fromLatin1(kSite);
    crawler.SiteUrl = QStringLiteral("http://n.test/");
    std::cout << kReady << std::endl;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int visit = 0; std::chrono::steady_clock::now() < end; ++visit) {
        QByteArray page;
        for (int i = 0; i < 40; ++i) page += QStringLiteral("<a href=\"/%1/%2\">News %2</a>\n").arg(visit).arg(i).toUtf8();
        crawler.PageText = page;
        crawler.NewLinkCount = 0;
        crawler.VisitFetchedPage();
    }
}

class StorageKill : public testsupport::DatabaseTest {};

TEST_F(StorageKill, RowsTagsAndCountAgreeAfterAKillAtAnyMoment) {
    if (qEnvironmentVariableIsSet(kChildVar)) {
        StoreUntilKilled(qEnvironmentVariable(kChildVar));
        return;
    }
    Exec(QStringLiteral("create table %1 %2").arg(kSite, data::NewsTableColumnsSql()));
    Exec("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (1, 'News', '', '1')");
    db.Disconnect();  // the embedded engine lets one process have the file

    std::mt19937 random(20260415);
    std::uniform_int_distribution<int> delayMs(0, 400);
    qint64 lastRows = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVar, dbPath);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StorageKill.RowsTagsAndCountAgreeAfterAKillAtAnyMoment")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains(kReady) && child.state() == QProcess::Running) {
            child.waitForReadyRead(200);
            out += child.readAll();
        }
        ASSERT_TRUE(out.contains(kReady)) << out.toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        db.Connect();
        const qint64 rows = Column(QStringLiteral("select count(*) from %1").arg(kSite)).value(0).toLongLong();
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << rows << " rows");
        EXPECT_GE(rows, lastRows);
        lastRows = rows;
        EXPECT_EQ(Column(QStringLiteral("select count(distinct NEWSID) from %1").arg(kSite)),
                  QStringList{QString::number(rows)});
        EXPECT_EQ(Column("select coalesce(sum(UPDATASUM), 0) from UPDATA_AMOUNT_TABLE where FORMWEB = 'marlnews'"),
                  QStringList{QString::number(rows)});
        EXPECT_EQ(Column(QStringLiteral("select count(*) from %1 n where (select count(*) from COLLATE3 c "
                                        "where c.NEW_ID = n.NEWSID) <> 1")
                             .arg(kSite)),
                  QStringList{"0"});
        EXPECT_EQ(Column("select count(*) from COLLATE3"), QStringList{QString::number(rows)});
        db.Disconnect();
        if (HasFailure()) break;
    }
    EXPECT_GT(lastRows, 0);
    RecordProperty("rows", int(lastRows));
}

}  // namespace
