/*
 * The Delete URL dialog lists every monitored URL each time it is shown and deletes the selected
 * one by its stored site name and the NEWSID kept in a hidden column. It then removes that site's
 * rows from UPDATA_AMOUNT_TABLE. However the dialog closes, done rebuilds the Websites group.
 */
#include "config/addedit.h"

#include <QHeaderView>

#include "config/sites.h"
#include "config/sql.h"
#include "shell/main.h"

Tfrmaddedit1* frmaddedit1 = nullptr;

Tfrmaddedit1::Tfrmaddedit1() : TConfigDialog(QStringLiteral("Delete URL"), QSize(540, 330)) {
    Label1 = StripCaption;
    listview1 = new QTreeWidget(this);
    listview1->setGeometry(10, 34, 520, 250);
    listview1->setColumnCount(3);
    listview1->setHeaderLabels({QStringLiteral("Website"), QStringLiteral("URL"), QString()});
    listview1->setColumnWidth(0, 150);
    listview1->setColumnWidth(1, 367);
    listview1->setColumnHidden(2, true);
    listview1->setRootIsDecorated(false);
    listview1->setSelectionBehavior(QAbstractItemView::SelectRows);
    listview1->setSelectionMode(QAbstractItemView::SingleSelection);
    listview1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Button3 = MakeButton(QStringLiteral("&Delete"), 365, 294, [this] { Button3Click(); });
    Button3->setDefault(true);
    Button2 = MakeButton(QStringLiteral("&Exit"), 455, 294, [this] { Button2Click(); });
}

void Tfrmaddedit1::FillSiteList() {
    listview1->clear();
    for (const config::MonitoredUrl& u : config::MonitoredUrls(config::Db()))
        new QTreeWidgetItem(listview1, {data::ShownName(u.storedName), u.url, QString::number(u.newsId)});
}

void Tfrmaddedit1::Button3Click() {
    const QList<QTreeWidgetItem*> selected = listview1->selectedItems();
    if (selected.isEmpty()) return;
    // Fewer than two rows means the last monitored URL would go, so it is refused: with one row
    // the box shows and nothing is deleted.
    if (listview1->topLevelItemCount() < 2) {
        platform::MessageBox(this, QStringLiteral("Can`t delete all data!"), QStringLiteral("警告"));
        return;
    }
    DeleteSelectedSite(selected.first());
}

void Tfrmaddedit1::DeleteSelectedSite(QTreeWidgetItem* row) {
    // The stored name is recovered from the shown name in column 0.
    const QString storedName = data::StoredName(row->text(0));
    platform::db::Connection& c = config::Db();
    config::DeleteMonitoredUrl(c, storedName, row->text(2).toLongLong());
    delete row;
    // The list moves its current row to a neighbour and selects it; left so,
    // another Enter or click would delete a site nobody chose.
    listview1->setCurrentItem(nullptr);
    listview1->clearSelection();
    // The rows are keyed only by the stored name, so every FORMWEB row of that site goes, not only
    // those of the deleted URL.
    config::Exec(c, QStringLiteral("delete from UPDATA_AMOUNT_TABLE where FORMWEB = :A"), {{"A", storedName}});
}

// The base class closes the dialog first; the rebuild then runs guarded, so an error shows in the
// box instead of escaping.
void Tfrmaddedit1::done(int r) {
    TConfigDialog::done(r);
    Guarded([] { RebuildSideBarGroup(kWebsitesGroup); });
}
