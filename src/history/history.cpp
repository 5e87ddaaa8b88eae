// The main window's steps of the page history and the Favorites group.

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTreeWidget>

#include "data/dataM.h"
#include "data/schema.h"
#include "history/U_History_Delete.h"
#include "history/dialogs.h"
#include "history/favorites.h"
#include "history/snapshots.h"
#include "platform/qt/controls.h"
#include "platform/qt/pictures.h"
#include "platform/registry.h"
#include "shell/main.h"

namespace {

void InsertHistoryRow(const QString& title, const QString& site, const QString& stamp, const QString& day) {
    // A throw here while saving a snapshot is caught by the callback's catch-all, so the save ends
    // without a message.
    if (!frmDataM) throw std::runtime_error("The database is not open.");
    platform::db::Query q(frmDataM->ZConnection1);
    q.SetSQL(QStringLiteral("insert into HISTORY_TABLE (NEWS_NAME,WEB_NAME,DOWN_TIME,FILE_NAME,TODAY_DATE,SAVE_DATE) "
                            "Values (:A,:B,:C,:D,:E,:F)"));
    // Titles and site words are cut to the column, so a long title still
    // gets its row.
    q.ParamByName(QStringLiteral("A")).SetString(title.left(data::kNewsTextLength));
    q.ParamByName(QStringLiteral("B")).SetString(site.left(data::kNewsTextLength));
    // DOWN_TIME and FILE_NAME both get the name WriteSnapshot returned, which may carry a "-n"
    // suffix.
    q.ParamByName(QStringLiteral("C")).SetString(stamp);
    q.ParamByName(QStringLiteral("D")).SetString(stamp);
    q.ParamByName(QStringLiteral("E")).SetString(day);
    // SAVE_DATE is always stored as NULL.
    q.ParamByName(QStringLiteral("F")).SetNull();
    q.ExecSQL();
}

// The caption of the active tab page (the first page when none is active).
QString ActiveCaption(const Tfrmmain& f) {
    // With no active page, page 0 is used; with no pages at all, the caption is empty.
    platform::TTabSheet* page = f.PageControl1->ActivePage() ? f.PageControl1->ActivePage() : f.PageControl1->Pages(0);
    return page ? f.PageControl1->Caption(page) : QString();
}

}  // namespace

// ---- page snapshots -------------------------------------------------------------

void Tfrmmain::B_HClick() {
    // The manager's tree is emptied before anything is saved, even when the save later fails or no
    // browser is found.
    if (F_History_Delphi) F_History_Delphi->TreeView1->clear();
    HistoryTreeChanged = QStringLiteral("true");
    const int tab = ActiveTabNo();
    // Day and stamp are taken at the click, not when the engine answers, so the names follow the
    // time of the click.
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = history::SnapshotDay(now);
    const QString stamp = history::SnapshotTime(now);
    // A day folder that cannot be made is reported; nothing else is done.
    const QString dayFolder = history::EnsureDayFolder(history::SnapshotRoot(), day);
    const QString site = history::SiteWord(CB_Url->currentText());
    const QString caption = ActiveCaption(*this);
    platform::TEmbeddedWB* b = CurrentBrowser();
    // With no browser nothing is saved, though the day folder may already have been made.
    if (!b) return;
    // The engine hands the HTML over later; by then the window may be gone.
    QPointer<Tfrmmain> self(this);
    // Everything the callback needs is captured by value now, because the tab, address and caption
    // may change before the HTML arrives.
    b->DocumentBodyOuterHtml([self, b, tab, dayFolder, stamp, day, site, caption](const QString& html) {
        // self becomes null once the main window is destroyed, so the callback stops before
        // touching it.
        if (!self) return;
        // From here on every failure ends the save silently.
        try {
            if (html.isEmpty()) return;  // no document or no body
            // The name may differ from stamp when several saves fall in the same second.
            const QString name = history::WriteSnapshot(dayFolder, stamp, html);
            // Tab 0 uses the document's title; other tabs use the caption captured at the click.
            const QString title = tab == 0 ? b->DocumentTitle() : caption;
            InsertHistoryRow(title, site, name, day);
            self->ClearSideBarHeader(2);
            self->FillSideBar(2);
            // Shown only after both the file and its row exist.
            platform::MessageBox(self, QStringLiteral("Already have saved "), QStringLiteral("Hint"),
                                 platform::MsgIcon::Warning);
        } catch (...) {
        }
    });
}

// The date header is emptied before it is refilled, so calling this twice does not duplicate
// buttons.
void Tfrmmain::FillSnapshotDates(const QString& folder) {
    platform::TmxOutlookHeader* header = mxOutlookBar1->Header(kDateHeader);
    header->Clear();
    QString root = folder;
    // Adds a trailing "/" so entryList lists the folder's contents and the name is always treated
    // as a folder.
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : entries) {
        // Every entry whose name does not start with "." gets a button, whether it is a folder or
        // a file.
        if (name.startsWith(QLatin1Char('.'))) continue;
        platform::TmxOutlookButton* button = AddSideBarButton(kDateHeader);
        button->SetCaption(name);
        button->SetImageIndex(0);
        button->SetPosition(0);
    }
}

void Tfrmmain::OpenSnapshot() {
    platform::TEmbeddedWB* b = CurrentBrowser();
    if (!b) return;
    b->SetDownloadOptions(platform::kDownloadSnapshot);
    // SnapshotRoot already ends in "/", so the date can be added directly.
    b->Navigate(history::SnapshotRoot() + SelectedSnapshotDate + QLatin1Char('/') + SelectedSnapshotFile +
                QStringLiteral(".htm"));
}

void Tfrmmain::N30Click() {
    // Goes through ShowModal so a test hook can stand in; nothing happens while the manager has
    // not been made.
    if (F_History_Delphi) history::ShowModal(F_History_Delphi);
}

// ---- Favorites ------------------------------------------------------------------

void Tfrmmain::ReadFavoritesFolder() {
    bool found = false;
    const QString folder = platform::ReadRegistryString(QString::fromLatin1(history::kShellFoldersKey),
                                                        QString::fromLatin1(history::kFavoritesValue), &found);
    // When the value is absent, FavoritesFolder keeps its earlier content.
    if (found) FavoritesFolder = folder;
}

// An empty folder name falls back to the default folder through EffectiveFavoritesFolder.
void Tfrmmain::FillFavorites(const QString& folder) {
    for (const history::Favorite& f : history::ListFavorites(history::EffectiveFavoritesFolder(folder))) {
        platform::TmxOutlookButton* button = AddSideBarButton(kFavoritesHeader);
        button->SetCaption(f.caption);
        button->SetHint(f.url);
        // The URL is kept both as the hint and in UserString.
        button->UserString = f.url;
    }
}

// A failure to read the registry is ignored, and the last known FavoritesFolder is listed.
void Tfrmmain::RefillFavorites() {
    ClearSideBarHeader(2);
    try {
        ReadFavoritesFolder();
    } catch (...) {
    }
    FillFavorites(FavoritesFolder);
}

void Tfrmmain::AndtoFavorites1Click() {
    platform::TEmbeddedWB* b = CurrentBrowser();
    if (!b) return;
    QString proposed = b->LocationName();
    // A location name that looks like an address is replaced by the tab caption minus its last
    // three characters: "Weather abc" (11) gives "Weather " (8), and a caption under four
    // characters gives an empty proposal.
    if (proposed.contains(QLatin1String("http")) || proposed.contains(QLatin1String("HTTP"))) {
        const QString caption = ActiveCaption(*this);
        proposed = caption.size() < 4 ? QString() : caption.left(caption.size() - 3);
    }
    const QString address = b->LocationURL();
    // A page with no URL cannot be added, so nothing is shown.
    if (address.isEmpty()) return;
    const QString folder = history::EffectiveFavoritesFolder(FavoritesFolder);
    // The home's own folder is made on first use; a folder the registry
    // names is the user's and must exist.
    if (folder == history::DefaultFavoritesFolder()) QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        throw std::runtime_error(QStringLiteral("The Favorites folder \"%1\" does not exist.").arg(folder).toStdString());
    history::TAddFavoriteDialog dialog(folder, address, proposed, this);
    // The shortcut is written only on OK; WriteShortcut may still throw, in which case the refill
    // below is skipped.
    if (history::ShowModal(&dialog) == QDialog::Accepted) history::WriteShortcut(folder, dialog.FileName(), address);
    RefillFavorites();
}

void Tfrmmain::Organize1Click() {
    history::TOrganizeFavoritesDialog dialog(history::EffectiveFavoritesFolder(FavoritesFolder), this);
    // The result is ignored because each change was already made on disk inside the dialog.
    history::ShowModal(&dialog);
    RefillFavorites();
}
