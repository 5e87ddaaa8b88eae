/*
 * Runs a kept news-list query on the data module's connection and splits the rows between the main
 * window's two lists. ShowQuery stores the query and calls Execute, which hands FillNewsLists to
 * Synchronize. The fill builds every item first and adds them in two batches while both lists'
 * repainting is off.
 */
#include "news/listfill.h"

#include <QIcon>
#include <QTreeWidget>

#include "data/dataM.h"
#include "news/upkeep.h"
#include "platform/db/connection.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"

mymath2::mymath2(Tfrmmain& form) : form_(form) {}

mymath2::~mymath2() { Release(); }

void mymath2::ShowQuery(const news::ListQuery& query) {
    query_ = query;
    Execute();
}

void mymath2::Execute() {
    Synchronize([this] { FillNewsLists(); });
}

void mymath2::FillNewsLists() {
    try {
        form_.Button2->setIcon(QIcon(platform::LoadPicture(QStringLiteral("pic1/LV1.bmp"))));
        if (!frmDataM) return;
        const QString sql = query_.Sql();
        try {
            news::EnsureNewestFirstIndex(frmDataM->ZConnection1, query_.table);
        } catch (const std::exception&) {
            // The list is read all the same, only slower.
        }
        platform::db::Query q(frmDataM->ZConnection1);
        q.SetSQL(sql);
        for (const auto& [name, value] : query_.params) q.ParamByName(name).SetString(value);
        q.Open();
        form_.ListView1->clear();
        form_.ListView2->clear();
        if (q.Eof()) {
            form_.AddListRow(form_.ListView1, {QStringLiteral("Have no news")}, false);
            return;
        }
        // The paging button shows only when more rows came back than the first page holds: with
        // 100 rows it stays hidden, and with 101 it shows.
        form_.Button2->setVisible(q.RecordCount() > news::kFirstPageRows);
        // The site text is read once, from the first row's field 4, and repeated on every row.
        const QString site = news::SiteText(q.Fields(4).AsString());
        form_.ListView1->setUpdatesEnabled(false);
        form_.ListView2->setUpdatesEnabled(false);
        // Turns repainting back on however the fill leaves, including by a throw or by the outer
        // catch.
        struct Updates {
            Tfrmmain& f;
            ~Updates() {
                f.ListView1->setUpdatesEnabled(true);
                f.ListView2->setUpdatesEnabled(true);
            }
        } updates{form_};
        QList<QTreeWidgetItem*> first, second;
        // Rows count from 1: rows 1 to 100 go to the first batch and 101 to 800 to the second.
        // kListRows ends the loop even if the query returned more.
        for (int row = 1; !q.Eof() && row <= news::kListRows; q.Next(), ++row) {
            const QStringList texts{q.Fields(2).AsString(), site, q.Fields(3).AsString(), q.Fields(0).AsString()};
            QTreeWidgetItem* item = Tfrmmain::MakeListRow(texts, news::Clicked(q.Fields(6).AsString()));
            (row <= news::kFirstPageRows ? first : second) << item;
        }
        form_.ListView1->addTopLevelItems(first);
        form_.ListView2->addTopLevelItems(second);
    } catch (const std::exception&) {
        // The rows added so far stay.
    }
}
