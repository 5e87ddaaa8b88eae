// End to end with the real engine: a page served on 127.0.0.1 is saved to
// the history, listed under its day, reopened with its scripts not running,
// and deleted in the history manager.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebEngineScript>
#include <gtest/gtest.h>

#include "history/U_History_Delete.h"
#include "history/dialogs.h"
#include "history/favorites.h"
#include "history/snapshots.h"
#include "platform/qt/webbrowser.h"
#include "support/home_fixture.h"
#include "support/loopback_server.h"

namespace {

constexpr int kLoadWait = testsupport::kEngineLoadWaitMs;

// Each run of the page's script adds one marked paragraph.
class ScriptedSite : public testsupport::LoopbackServer {
public:
    ScriptedSite() {
        Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><meta charset=\"utf-8\"><title>Round trip</title></head><body>"
                            "<p id=\"t\">\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC</p>"
                            "<script>var p = document.createElement('p'); p.className = 'ran';"
                            "document.body.appendChild(p);</script></body></html>",
                            "text/html; charset=utf-8");
        });
        Routes().Get("/untitled.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p>No title here</p></body></html>", "text/html");
        });
        Start();
    }
};

// Runs a script in the application's world (it runs with page scripts off)
// and waits for its answer.
QVariant Evaluate(platform::QtWebBrowser* b, const QString& js) {
    QVariant out;
    bool done = false;
    b->Page()->runJavaScript(js, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kLoadWait));
    return out;
}

class RoundTripTest : public testsupport::RealBrowserWindowTest {
protected:
    // Types `url` into the address box and loads it in the first tab, as
    // the engine's control; null when that did not happen.
    platform::QtWebBrowser* LoadInFirstTab(const QString& url) {
        auto* b = dynamic_cast<platform::QtWebBrowser*>(w->WebBro);
        if (!b) return nullptr;
        w->CB_Url->setEditText(url);
        b->Navigate(url);
        return QTest::qWaitFor([&] { return b->Hint == url; }, kLoadWait) ? b : nullptr;
    }
    ScriptedSite site;
};

TEST_F(RoundTripTest, ASavedPageIsListedReopenedWithoutScriptsAndDeleted) {
    const QString url = site.Url("/");
    platform::QtWebBrowser* b = LoadInFirstTab(url);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(Evaluate(b, "document.querySelectorAll('p.ran').length").toInt(), 1);

    // Save: the engine hands the body over later.
    w->B_HClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Column("select FILE_NAME from HISTORY_TABLE").isEmpty(); }, kLoadWait));
    const QString file = Column("select FILE_NAME from HISTORY_TABLE").first();
    const QString day = Column("select TODAY_DATE from HISTORY_TABLE").first();
    EXPECT_EQ(Column("select NEWS_NAME from HISTORY_TABLE"), QStringList{"Round trip"});
    const QString path = Home("WebSnapshot/" + day + "/" + file + ".htm");
    EXPECT_TRUE(QFileInfo::exists(path));

    // Listed under its day: the save rebuilt the Date header.
    platform::TmxOutlookHeader* dates = w->mxOutlookBar1->Header(Tfrmmain::kDateHeader);
    ASSERT_EQ(dates->ButtonCount(), 1);
    EXPECT_EQ(dates->Button(0)->Caption(), day);
    w->mxOutlookBar1->SetActiveHeader(Tfrmmain::kDateHeader);
    dates->Button(0)->Click();
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Round trip");

    // Reopened from the list: the saved paragraph is there once, the script
    // did not add another, and the text came back as written.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    w->ListView1Click();
    const QString fileUrl = QUrl::fromLocalFile(path).toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->Hint == fileUrl; }, kLoadWait)) << b->Hint.toStdString();
    EXPECT_EQ(b->DownloadOptions(), platform::kDownloadSnapshot);
    EXPECT_EQ(Evaluate(b, "document.querySelectorAll('p.ran').length").toInt(), 1);
    EXPECT_EQ(Evaluate(b, "document.getElementById('t').textContent").toString(), QString::fromUtf8("Привет 日本"));

    // Deleted in the history manager.
    w->HistoryTreeChanged = "true";
    F_History_Delphi->FormShow();
    QTreeWidgetItem* top = F_History_Delphi->TreeView1->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    F_History_Delphi->TreeView1->setCurrentItem(top->child(0));
    F_History_Delphi->TreeView1Click();
    ASSERT_EQ(F_History_Delphi->DBGrid1->rowCount(), 1);
    F_History_Delphi->suiButton2->click();
    EXPECT_TRUE(Column("select FILE_NAME from HISTORY_TABLE").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    F_History_Delphi->TreeView1->setCurrentItem(top->child(0));
    F_History_Delphi->suiButton1->click();
    EXPECT_FALSE(QFileInfo::exists(Home("WebSnapshot/" + day)));
}

TEST_F(RoundTripTest, AnUntitledPageIsProposedByItsTabCaptionAndSavedWithoutATitle) {
    const QString url = site.Url("/untitled.html");
    ASSERT_NE(LoadInFirstTab(url), nullptr);
    platform::TTabSheet* tab = w->PageControl1->Pages(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(tab).endsWith("..."); }, kLoadWait));
    const QString caption = w->PageControl1->Caption(tab);

    // Save to History from the first tab: the page has no title of its own.
    w->B_HClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Column("select FILE_NAME from HISTORY_TABLE").isEmpty(); }, kLoadWait));
    EXPECT_EQ(Column("select NEWS_NAME from HISTORY_TABLE"), QStringList{""});
    EXPECT_EQ(Column("select WEB_NAME from HISTORY_TABLE"), QStringList{"127"});
    messages.clear();  // the save's own hint

    // Add to Favorites: the page's name is its address, so the tab's caption
    // without its "..." is proposed, and Enter takes it.
    QString proposed;
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = dynamic_cast<history::TAddFavoriteDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return int(QDialog::Rejected);
        proposed = dlg->NameEdit->text();
        dlg->show();
        QTest::keyClick(dlg->NameEdit, Qt::Key_Return);
        return dlg->result();
    });
    w->AndtoFavorites1Click();
    history::SetModalHook(nullptr);
    EXPECT_EQ(proposed, caption.chopped(3));
    EXPECT_TRUE(messages.empty());
    QFile shortcut(QDir(history::DefaultFavoritesFolder()).filePath(proposed + ".url"));
    ASSERT_TRUE(shortcut.open(QIODevice::ReadOnly)) << shortcut.fileName().toStdString();
    EXPECT_EQ(shortcut.readAll(), "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n");
}

}  // namespace
