// Opening what a row of the news lists stands for: a news item in a new tab,
// marked as read, or a saved snapshot in the current tab.

#include <QTreeWidget>
#include <QUrl>

#include "data/dataM.h"
#include "monitor/linkurl.h"
#include "monitor/storage.h"
#include "platform/db/connection.h"
#include "shell/main.h"
#include "tabs/tabrules.h"

using platform::db::Query;

namespace {

constexpr const char* kNoNews = "Have no news";
constexpr const char* kNoHistory = "Hove no information";

// The row click shared by both lists. `first` tells ListView1 from
// ListView2: the first list also ignores the Date list's message row and
// marks rows only while it shows news rows.
void RowClick(Tfrmmain& f, QTreeWidget* list, bool first) {
    QTreeWidgetItem* selected = list->selectedItems().isEmpty() ? nullptr : list->selectedItems().first();
    if (!selected) return;
    const QString caption = selected->text(0);
    if (caption == QLatin1String(kNoNews) || (first && caption == QLatin1String(kNoHistory))) return;
    if (QTreeWidgetItem* focused = list->currentItem()) f.SelectedSnapshotFile = focused->text(2);
    const QString listName = first ? QStringLiteral("ListView1") : QStringLiteral("ListView2");
    try {
        const QString id = selected->text(3);
        const QString table = QStringLiteral("marl") + selected->text(1);
        if (!first || f.ListShowsHistory != QLatin1String("true")) {
            f.WaitWhileYes(f.AddUrlBusy, Tfrmmain::kAddUrlWaitMs);
            selected->setCheckState(0, Qt::Checked);
            bool ok = false;
            const qint64 newsId = id.toLongLong(&ok);
            if (!ok) throw std::invalid_argument("'" + id.toStdString() + "' is not a valid integer value");
            if (!frmDataM) throw platform::db::DbError(QStringLiteral("The database is not open."));
            Query q(frmDataM->ZConnection1);
            q.SetSQL(QStringLiteral("update ") + monitor::CheckedTableName(table) +
                     QStringLiteral(" set CLICK = :click where NEWSID = :id"));
            q.ParamByName(QStringLiteral("click")).SetString(QStringLiteral("yes"));
            q.ParamByName(QStringLiteral("id")).SetInteger(newsId);
            q.ExecSQL();
        }
        if (f.ListShowsHistory == QLatin1String("true")) {
            f.OpenSnapshot();
            f.CaptionTabFromHistoryRow(listName);
        } else if (f.ListShowsHistory == QLatin1String("false")) {
            if (f.OpenNewsItem(id, table)) f.CaptionTabFromNewsRow(listName);
        }
    } catch (const std::exception& e) {
        platform::MessageBox(&f, QString::fromUtf8(e.what()), QStringLiteral("Marlune"));
    } catch (...) {
    }
}

QTreeWidgetItem* SelectedRow(Tfrmmain& f, const QString& listName) {
    QTreeWidget* list = listName == QLatin1String("ListView1") ? f.ListView1 : f.ListView2;
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

}  // namespace

void Tfrmmain::ListView1Click() { RowClick(*this, ListView1, true); }
void Tfrmmain::ListView2Click() { RowClick(*this, ListView2, false); }

bool Tfrmmain::OpenNewsItem(const QString& id, const QString& table) {
    try {
        if (!frmDataM) return false;
        bool ok = false;
        const qint64 newsId = id.toLongLong(&ok);
        if (!ok) return false;
        Query q(frmDataM->ZConnection1);
        q.SetSQL(QStringLiteral("select * from ") + monitor::CheckedTableName(table) +
                 QStringLiteral(" where NEWSID = :id"));
        q.ParamByName(QStringLiteral("id")).SetInteger(newsId);
        q.Open();
        if (q.Eof()) return false;
        const QString url = q.Fields(1).AsString();
        // The item is marked read, but a script address is not run: the
        // browser would run it in the new tab as the page's own script. The
        // browser control reads the address as typed, so that reading is
        // checked too.
        if (monitor::IsScriptAddress(url) || monitor::IsScriptAddress(QUrl::fromUserInput(url).toString()))
            return false;
        OpenInNewTab(url);
        if (NewPageMode == QLatin1String("Open")) CB_Url->setEditText(url);
        return true;
    } catch (...) {
        return false;
    }
}

void Tfrmmain::OpenInNewTab(const QString& url) {
    NewTab();
    platform::TEmbeddedWB* b = TabWebBro[size_t(TabCounter)];
    if (!b) return;
    b->Navigate(url);
    // A page opened from the lists runs its scripts whatever the switch says.
    b->SetDownloadOptions(platform::kDownloadScriptsOn);
    b->SetSilent(true);
}

void Tfrmmain::CaptionTabFromNewsRow(const QString& listName) {
    try {
        QTreeWidgetItem* row = SelectedRow(*this, listName);
        if (!row) return;
        const QString caption = tabs::TabCaption(row->text(0));
        platform::TTabSheet* page = ActiveTabNo() == 0 && NewPageMode == QLatin1String("Open")
                                        ? PageControl1->Pages(0)
                                        : PageControl1->Pages(PageControl1->PageCount() - 1);
        if (page) PageControl1->SetCaption(page, caption);
    } catch (...) {
    }
}

void Tfrmmain::CaptionTabFromHistoryRow(const QString& listName) {
    try {
        QTreeWidgetItem* row = SelectedRow(*this, listName);
        if (!row) return;
        if (platform::TTabSheet* page = PageControl1->ActivePage())
            PageControl1->SetCaption(page, tabs::TabCaption(row->text(0)));
    } catch (...) {
    }
}
