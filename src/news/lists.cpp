// The two news lists: their set-up, the list queries of the three kinds of
// side-bar button, the Date list, and the paging button.

#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>

#include "data/dataM.h"
#include "news/listfill.h"
#include "news/rules.h"
#include "platform/db/connection.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"

using platform::db::Query;

namespace {

// Column 3 holds sub-item 2, the key by which a click finds the row again.
constexpr int kKeyColumn = 3;

void SetUpList(QTreeWidget* list, const QStringList& captions) {
    list->setColumnCount(4);
    list->setHeaderLabels(captions + QStringList{QString()});
    // The columns keep their widths; the panel's spare room stays empty.
    // (Set before the key column is hidden: the header would go on counting
    // its width otherwise.)
    list->header()->setStretchLastSection(false);
    const int widths[] = {310, 150, 138};
    for (int c = 0; c < 3; ++c) list->setColumnWidth(c, widths[c]);
    list->setColumnHidden(kKeyColumn, true);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A styled item loses the style's selected-text colour, so it is given
    // here: the clicked row stays readable.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d8dee8; border-right: 1px solid #d8dee8; }"
                                       "QTreeView::item:selected { background: #cfe0f7; color: black; }"));
}

}  // namespace

void Tfrmmain::InstallNewsLists() {
    SetUpList(ListView1, {QStringLiteral("Title"), QStringLiteral("Website"), QStringLiteral("Time")});
    SetUpList(ListView2, {QStringLiteral("Titles"), QStringLiteral("Websites"), QStringLiteral("Time")});
    ListView2->hide();
    Button2->setText(QString());
    // It sits over the lists' header and no taller, so it hides no row.
    const int side = ListView1->header()->sizeHint().height();
    Button2->setFixedSize(side, side);
    Button2->setToolTip(QStringLiteral("Next Page"));
    Button2->hide();
    Button2->raise();
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button2Click(); }); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { RunGuarded([this] { ListView1Click(); }); });
    connect(ListView2, &QTreeWidget::itemClicked, this, [this] { RunGuarded([this] { ListView2Click(); }); });
    if (!MakeListFillThread)
        MakeListFillThread = [] { return static_cast<platform::TThread*>(new mymath2(*frmmain)); };
}

QTreeWidgetItem* Tfrmmain::MakeListRow(const QStringList& texts, bool ticked) {
    auto* item = new QTreeWidgetItem(texts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void Tfrmmain::AddListRow(QTreeWidget* list, const QStringList& texts, bool ticked) {
    list->addTopLevelItem(MakeListRow(texts, ticked));
}

void Tfrmmain::ShowNewsList(int kind, const QString& text) {
    if (kind != 1 && kind != 3 && kind != 4) return;
    if (!frmDataM) throw platform::db::DbError(QStringLiteral("The database is not open."));
    ListPageState = QStringLiteral("true");
    Panel9->show();
    LayoutPanel1();
    Image2->move(Image2->x(), 0);
    if (kind == 1) {
        Query q(frmDataM->ZConnection1);
        q.SetSQL(QStringLiteral("select webname from ITEM where webname = :site"));
        q.ParamByName(QStringLiteral("site")).SetString(SelectedKeywordSite);
        q.Open();
        if (q.Eof()) return;  // the lists keep what they show
        RunListQuery(news::KeywordListQuery(q.Fields(0).AsString(), text));
    } else if (kind == 3) {
        RunListQuery(news::WebsiteListQuery(text));
        return;
    } else {
        SelectedSnapshotDate = text;
        Query q(frmDataM->ZConnection1);
        q.SetSQL(QStringLiteral("select * from HISTORY_TABLE where TODAY_DATE = :day"));
        q.ParamByName(QStringLiteral("day")).SetString(text);
        q.Open();
        ListView1->clear();
        // The second page would show the last news list's rows while the
        // clicks take them for snapshots.
        ListView2->clear();
        Button2->hide();
        if (q.Eof()) AddListRow(ListView1, {QStringLiteral("Hove no information")}, false);
        QList<QTreeWidgetItem*> rows;
        for (; !q.Eof(); q.Next())
            rows << MakeListRow({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(3).AsString(),
                                 q.Fields(0).AsString()},
                                false);
        ListView1->addTopLevelItems(rows);
    }
    Image2->move(Image2->x(), 0);
    FitCurrentBrowser();
}

void Tfrmmain::RunListQuery(const news::ListQuery& query) {
    try {
        if (ListFillThread && ListFillThread->Release()) delete ListFillThread;
        ListFillThread = nullptr;
        auto* filler = new mymath2(*this);
        ListFillThread = filler;
        filler->ShowQuery(query);
        filler->Terminate();
    } catch (...) {
    }
    FitCurrentBrowser();
}

void Tfrmmain::Button2Click() {
    if (ListPageState == QLatin1String("true")) {
        Button2->setIcon(QIcon(platform::LoadPicture(QStringLiteral("pic1/LV.bmp"))));
        Button2->setToolTip(QStringLiteral("Forward Page"));
        ListPageState = QStringLiteral("false");
        ListView1->hide();
        ListView2->show();
        ListView2->raise();
    } else if (ListPageState == QLatin1String("false")) {
        Button2->setIcon(QIcon(platform::LoadPicture(QStringLiteral("pic1/LV1.bmp"))));
        Button2->setToolTip(QStringLiteral("Next Page"));
        ListPageState = QStringLiteral("true");
        ListView1->show();
        ListView1->raise();
        ListView2->hide();
    }
    Button2->raise();
}
