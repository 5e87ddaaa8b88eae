/*
 * A frameless modal dialog for deleting snapshot history, with a tree of history folders on disk
 * on the left and a grid of HISTORY_TABLE rows on the right. Clicking a tree node lists either all
 * rows or the rows whose DOWN_TIME begins with the node's name. "Delete List" removes a folder's
 * files and, for a day folder, the rows whose files are gone; "Delete Webpage" removes one
 * snapshot's file and then its rows. Every handler runs through Guarded, which shows any
 * std::exception in a message box. The tree is rebuilt on show only while the main window's
 * HistoryTreeChanged text reads "true", and the flag is then reset.
 */
#include "history/U_History_Delete.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWindow>
#include <stdexcept>

#include "data/dataM.h"
#include "history/snapshots.h"
#include "platform/qt/controls.h"
#include "shell/main.h"

// The destructor clears this pointer when it points at the dialog being destroyed.
TF_History_Delphi* F_History_Delphi = nullptr;

namespace {
constexpr const char* kHistoryNode = "History";
// Index of the grid's "Time" column, whose text is the row's DOWN_TIME.
constexpr int kTimeColumn = 2;

platform::db::Connection& Db() {
    // Thrown from a handler, this ends up in Guarded's message box.
    if (!frmDataM) throw std::runtime_error("The database is not open.");
    return frmDataM->ZConnection1;
}

// The rows of one snapshot, which share its time stamp.
void DeleteRows(const QString& t) {
    platform::db::Query del(Db());
    // Every row with this exact DOWN_TIME goes, which may be more than the one row the grid
    // showed.
    del.SetSQL(QStringLiteral("delete from HISTORY_TABLE where DOWN_TIME = :t"));
    del.ParamByName(QStringLiteral("t")).SetString(t);
    del.ExecSQL();
}
}  // namespace

TF_History_Delphi::TF_History_Delphi(const QString& root, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), root_(root) {
    setObjectName(QStringLiteral("F_History_Delphi"));
    setWindowTitle(QStringLiteral("Manage the History"));
    setModal(true);
    setFixedSize(539, 256);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xDE, 0xDF));
    setPalette(pal);

    Image1 = new platform::TImagePanel(this);
    Image1->setGeometry(0, 0, 539, 24);
    Image1->setStyleSheet(QStringLiteral("background-color: rgb(70, 110, 170);"));
    // The window has no title bar of its own, so a press on this strip starts the move.
    Image1->OnMouseDown = [this](QMouseEvent* e) { Image1MouseDown(e->button()); };
    Label1 = new QLabel(QStringLiteral("Manage the History"), Image1);
    Label1->setGeometry(8, 0, 300, 24);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The label lets mouse presses through so that the strip under it still receives them.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    SpeedButton2 = new QPushButton(QStringLiteral("x"), this);
    SpeedButton2->setFlat(true);
    SpeedButton2->setGeometry(515, 2, 20, 20);
    SpeedButton2->setFocusPolicy(Qt::NoFocus);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setGeometry(8, 32, 160, 186);

    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Website"), QStringLiteral("Time")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setColumnWidth(0, 150);
    DBGrid1->setColumnWidth(1, 80);
    DBGrid1->setColumnWidth(2, 115);
    DBGrid1->setGeometry(176, 32, 355, 186);

    suiButton1 = new QPushButton(QStringLiteral("&Delete List"), this);
    suiButton2 = new QPushButton(QStringLiteral("Delete &Webpage"), this);
    suiButton3 = new QPushButton(QStringLiteral("&Cancel"), this);
    suiButton1->setGeometry(176, 224, 110, 26);
    suiButton2->setGeometry(296, 224, 110, 26);
    suiButton3->setGeometry(421, 224, 110, 26);
    suiButton2->setDefault(true);

    // Each handler is wrapped so that an exception becomes a message box instead of leaving the
    // slot.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { Guarded(&TF_History_Delphi::TreeView1Click); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { Guarded(&TF_History_Delphi::suiButton1Click); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { Guarded(&TF_History_Delphi::suiButton2Click); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { Guarded(&TF_History_Delphi::suiButton3Click); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Guarded(&TF_History_Delphi::SpeedButton2Click); });
}

TF_History_Delphi::~TF_History_Delphi() {
    if (F_History_Delphi == this) F_History_Delphi = nullptr;
}

// An empty root given at construction means the history module's default snapshot root.
QString TF_History_Delphi::Root() const { return root_.isEmpty() ? history::SnapshotRoot() : root_; }

void TF_History_Delphi::Guarded(void (TF_History_Delphi::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        platform::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Marlune"), platform::MsgIcon::Error);
    }
}

void TF_History_Delphi::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Shows that the system itself triggers are skipped; only the program's own show calls
    // FormShow.
    if (!e->spontaneous()) Guarded(&TF_History_Delphi::FormShow);
}

void TF_History_Delphi::FormShow() {
    // The flag is text compared with "true"; with no main window the tree is not rebuilt.
    if (!frmmain || frmmain->HistoryTreeChanged != QLatin1String("true")) return;
    TreeView1->clear();
    auto* top = new QTreeWidgetItem(TreeView1, {QString::fromLatin1(kHistoryNode)});
    AddFolderNodes(Root(), top);
    top->setExpanded(true);
    frmmain->HistoryTreeChanged = QStringLiteral("false");
}

void TF_History_Delphi::AddFolderNodes(const QString& path, QTreeWidgetItem* parentNode) {
    // Hidden and system folders are listed too, and IsHistoryFolder decides which become nodes.
    // The recursion adds each folder's subfolders below its node, in the unsorted order the file
    // system gives.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& fi : entries) {
        if (!history::IsHistoryFolder(fi)) continue;
        auto* node = new QTreeWidgetItem(parentNode, {fi.fileName()});
        AddFolderNodes(fi.filePath(), node);
    }
}

void TF_History_Delphi::ShowRows(const QString& sql, const QString& pattern) {
    platform::db::Query q(Db());
    q.SetSQL(sql);
    // A null pattern means the statement has no :p parameter to bind.
    if (!pattern.isNull()) q.ParamByName(QStringLiteral("p")).SetString(pattern);
    q.Open();
    DBGrid1->setRowCount(0);
    for (; !q.Eof(); q.Next()) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        int c = 0;
        // Cells come from NEWS_NAME, WEB_NAME and DOWN_TIME, in the grid's column order.
        for (const char* column : {"NEWS_NAME", "WEB_NAME", "DOWN_TIME"})
            DBGrid1->setItem(r, c++, new QTableWidgetItem(q.FieldByName(QString::fromLatin1(column)).AsString()));
    }
    // No row is current: after a delete, Enter on the default button must
    // not take a row the user never picked.
    DBGrid1->selectionModel()->clear();
}

void TF_History_Delphi::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    // The top History node lists all rows by time. Any other node lists the rows whose DOWN_TIME
    // begins with that node's own text, not its full path.
    if (!node->parent()) ShowRows(QStringLiteral("Select * from HISTORY_TABLE order by DOWN_TIME asc"));
    else ShowRows(QStringLiteral("select * from HISTORY_TABLE where DOWN_TIME like :p"), node->text(0) + QLatin1Char('%'));
    // A list the user asked for starts at its first row.
    if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(0, 0);
}

void TF_History_Delphi::suiButton1Click() {
    // Only a node the user sees selected: the tree may keep a current item
    // of its own making.
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The top node and a node that is not selected are ignored, so nothing is deleted without a
    // folder below History.
    if (!node || !node->isSelected() || !node->parent()) return;
    // Chosen for this one delete, however it ends.
    TreeView1->selectionModel()->clear();
    // The folder is the node's whole path below "History".
    QStringList names;
    // A node "b" under "a" under History gives the names ["a", "b"].
    for (QTreeWidgetItem* n = node; n->parent(); n = n->parent()) names.prepend(n->text(0));
    const QString folder = history::ResolveNodeFolder(Root(), names);
    // A day's rows are those of a day folder right below the root; the rows
    // of no other folder are touched.
    const bool day = names.size() == 1 && history::IsSnapshotDay(names.first());
    // Built from the folder right below the root; it is used only when day is true.
    const QString pattern = names.first() + QLatin1Char('%');
    // When the folder is gone from disk, a day's rows are removed, the grid is refreshed and the
    // error is shown. The node stays in the tree.
    if (!QFileInfo(folder).isDir()) {
        if (day) {  // nothing on disk for them to point to
            platform::db::Query del(Db());
            del.SetSQL(QStringLiteral("delete from HISTORY_TABLE where DOWN_TIME like :p"));
            del.ParamByName(QStringLiteral("p")).SetString(pattern);
            del.ExecSQL();
        }
        ShowRows(QStringLiteral("Select * from HISTORY_TABLE "));
        throw std::runtime_error(QStringLiteral("The folder \"%1\" does not exist.").arg(folder).toStdString());
    }
    // Files go first; a row goes with its file and stays while the file does.
    const QStringList failed = history::DeleteFolderFiles(folder);
    QStringList kept;
    // For a day, each row's file is its DOWN_TIME plus ".htm" inside the folder. A row whose file
    // is gone, and is not left as a dangling link, is deleted; otherwise its path is noted once
    // for the report.
    if (day) {
        platform::db::Query q(Db());
        q.SetSQL(QStringLiteral("select DOWN_TIME from HISTORY_TABLE where DOWN_TIME like :p"));
        q.ParamByName(QStringLiteral("p")).SetString(pattern);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString t = q.FieldByName(QStringLiteral("DOWN_TIME")).AsString();
            const QString path = QDir(folder).filePath(t + QStringLiteral(".htm"));
            const QFileInfo file(path);
            if (!file.exists() && !file.isSymLink()) DeleteRows(t);
            else if (!kept.contains(path)) kept << path;
        }
    }
    ShowRows(QStringLiteral("Select * from HISTORY_TABLE "));
    QStringList errors;
    for (const QString& path : kept) errors << QStringLiteral("Cannot delete \"%1\"; its snapshot is kept.").arg(path);
    // Files already reported as kept are not reported twice.
    for (const QString& path : failed)
        if (!kept.contains(path)) errors << QStringLiteral("Cannot delete \"%1\".").arg(path);
    // Any file left behind stops the delete here, before the folder is removed, so the node stays
    // in the tree.
    if (!errors.isEmpty()) throw std::runtime_error(errors.join(QLatin1Char('\n')).toStdString());
    // rmdir removes only an empty folder, so anything still inside makes it fail with this error.
    if (!QDir().rmdir(folder))
        throw std::runtime_error(QStringLiteral("Cannot remove the folder \"%1\".").arg(folder).toStdString());
    // Deleting the item removes its node and every child node from the tree.
    delete node;
    // The tree made a neighbour current and selected; the user chose none.
    TreeView1->selectionModel()->clear();
}

void TF_History_Delphi::suiButton2Click() {
    // Only the row the user sees selected.
    const int row = DBGrid1->currentRow();
    if (row < 0 || !DBGrid1->selectionModel()->isRowSelected(row, QModelIndex())) return;
    // The grid shows every row after the delete, no longer the chosen day's.
    TreeView1->selectionModel()->clear();
    QTableWidgetItem* cell = DBGrid1->item(row, kTimeColumn);
    const QString t = cell ? cell->text() : QString();
    // The file goes first: when it stays, so does the row that names it.
    history::DeleteSnapshotFile(Root(), t);
    DeleteRows(t);
    ShowRows(QStringLiteral("Select * from HISTORY_TABLE "));
}

void TF_History_Delphi::suiButton3Click() {
    // The dialog closes first. If there is a main window, it then clears and refills its side bar,
    // passing 2 to both calls.
    QDialog::reject();
    if (!frmmain) return;
    frmmain->ClearSideBarHeader(2);
    frmmain->FillSideBar(2);
}

// Escape calls reject, so it takes the same path as Cancel, including the side-bar refresh and the
// error box.
void TF_History_Delphi::reject() { Guarded(&TF_History_Delphi::suiButton3Click); }

void TF_History_Delphi::Image1MouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    // Until the dialog has a native window there is nothing to move.
    if (QWindow* win = windowHandle()) win->startSystemMove();
}
