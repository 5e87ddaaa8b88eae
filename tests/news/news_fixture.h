#pragma once
// Shared by the news tests: news rows written in one statement, and the
// main window with sites on its side bar.

#include <QApplication>
#include <QTest>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "data/schema.h"
#include "support/home_fixture.h"

namespace newstest {

// "insert into <table> ... select" of rows from..to (at most 10 000 rows a
// statement): NEWSURL "http://<table>.test/<id>", NEWSTITLE "Item <id>",
// DOWNTIME "01-02-2024 03-04-05", FORMWEB the table, CLICK empty.
inline QString InsertRowsSql(const QString& table, int from, int to) {
    return QStringLiteral(
               "insert into %1 (NEWSID, NEWSURL, NEWSTITLE, DOWNTIME, FORMWEB, CLICK) "
               "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 99) "
               "select %2 + a.n * 100 + b.n, 'http://%1.test/' || (%2 + a.n * 100 + b.n), "
               "'Item ' || (%2 + a.n * 100 + b.n), '01-02-2024 03-04-05', '%1', '' "
               "from r a cross join r b where %2 + a.n * 100 + b.n <= %3")
        .arg(table)
        .arg(from)
        .arg(to);
}

// The main window over a fresh database; sites are WEBNAME rows with their
// news tables.
class NewsWindowTest : public testsupport::MainWindowTest {
protected:
    void AddSite(int id, const QString& name, const QString& url, bool table = true) {
        Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, '%2', '%3')").arg(id).arg(name, url));
        if (table) Exec("create table " + name + " " + data::NewsTableColumnsSql());
    }
    void Rows(const QString& table, int from, int to) {
        for (int start = from; start <= to; start += 10000)
            Exec(InsertRowsSql(table, start, std::min(to, start + 9999)));
    }
    void SetCount(const QString& site, int n) {
        Exec(QString("insert into UPDATA_AMOUNT_TABLE (UPDATASUM, FORMWEB) values (%1, '%2')").arg(n).arg(site));
    }
    // Lets the layouts, scroll bars and item views catch up, as the shown
    // window would before the user looks at it.
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    platform::TmxOutlookHeader* Header(int index) { return w->mxOutlookBar1->Header(index); }
    QStringList Captions(int header) {
        QStringList out;
        for (int i = 0; i < Header(header)->ButtonCount(); ++i) out << Header(header)->Button(i)->Caption();
        return out;
    }
    void Refill(int kind) {
        w->ClearSideBarHeader(kind);
        w->FillSideBar(kind);
    }
    // The button of header `header` with that caption (null when none).
    platform::TmxOutlookButton* Button(int header, const QString& caption) {
        for (int i = 0; i < Header(header)->ButtonCount(); ++i)
            if (Header(header)->Button(i)->Caption() == caption) return Header(header)->Button(i);
        return nullptr;
    }
    // Clicks a button with its header open, as a user does.
    void Click(int header, platform::TmxOutlookButton* b) {
        ASSERT_NE(b, nullptr);
        w->mxOutlookBar1->SetActiveHeader(header);
        b->Click();
    }
    // Clicks row `i` of a list as the user does.
    void ClickRow(QTreeWidget* list, int i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        ASSERT_NE(item, nullptr);
        list->setCurrentItem(item);
        const QRect r = list->visualItemRect(item);
        list->show();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.center().x() + 60, r.center().y()));
    }
    // A website button by its stored name.
    platform::TmxOutlookButton* Site(const QString& stored) {
        for (int i = 0; i < Header(Tfrmmain::kWebsitesHeader)->ButtonCount(); ++i)
            if (Header(Tfrmmain::kWebsitesHeader)->Button(i)->Name() == stored)
                return Header(Tfrmmain::kWebsitesHeader)->Button(i);
        return nullptr;
    }
    // The texts of a list's rows: caption, the two columns and the key.
    static QStringList Row(QTreeWidget* list, int i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (!item) return {};
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }
};

class ShownNewsTest : public NewsWindowTest {
protected:
    void SetUp() override {
        NewsWindowTest::SetUp();
        MakeWindow();
        ShowWindow();
        WebBro()->calls.clear();
    }
};

}  // namespace newstest
