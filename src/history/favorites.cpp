/*
 * Reads and writes Internet shortcut files in a favourites folder, and backs the Add and Organize
 * dialogs with the same checks. ListFavorites filters the folder's entries through IsFavoriteFile
 * and reads each URL with ReadShortcutUrl. The dialogs check a name with CheckFavoriteName and
 * Replaceable before anything touches the disk, and WriteShortcut repeats both checks itself, so a
 * caller that skips the dialog cannot skip them. A process-wide hook kept in a function-local
 * static lets ShowModal hand any dialog to a test instead of running its loop. Problems inside the
 * dialogs become message boxes; WriteShortcut throws std::runtime_error.
 */
#include "history/favorites.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <stdexcept>

#include "history/dialogs.h"
#include "platform/ini.h"
#include "platform/qt/controls.h"
#include "platform/qt/pictures.h"

namespace history {

namespace {

// A shortcut is a few lines; anything far larger is not read at all.
constexpr qint64 kMaxShortcutBytes = 16 * 1024 * 1024;

// The static is built on the first call, so a hook set before any dialog is shown is seen however
// statics are ordered; an empty function means no hook.
ModalHook& Hook() {
    static ModalHook hook;
    return hook;
}

// A warning box titled "Hint" with the default buttons; its answer is ignored.
void Hint(QWidget* parent, const QString& text) {
    platform::MessageBox(parent, text, QStringLiteral("Hint"), platform::MsgIcon::Warning);
}

// True only when the user picks Yes; any other answer counts as a refusal.
bool Ask(QWidget* parent, const QString& text) {
    return platform::MessageBox(parent, text, QStringLiteral("Hint"), platform::MsgIcon::Question,
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Whether the entry `fileName` of `folder` may be replaced: nothing there,
// or a regular file (never a folder or a link).
bool Replaceable(const QString& folder, const QString& fileName, bool* exists) {
    // isSymLink is asked apart from exists because exists follows links: a link to a missing
    // target reports exists() false, yet it still takes the name.
    const QFileInfo fi(QDir(folder).filePath(fileName));
    *exists = fi.exists() || fi.isSymLink();
    // Example: a dangling link gives exists=true and returns false; a plain file gives exists=true
    // and returns true; no entry gives exists=false and returns true.
    return !*exists || (fi.isFile() && !fi.isSymLink());
}

}  // namespace

// Passing an empty function restores the dialog's own exec loop.
void SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

int ShowModal(QDialog* dialog) {
    // With a hook set, the dialog's loop never runs and the hook's number is returned unchanged.
    if (Hook()) return Hook()(dialog);
    return dialog->exec();
}

QString DefaultFavoritesFolder() { return platform::HomeDir() + QStringLiteral("Favorites"); }

QString EffectiveFavoritesFolder(const QString& named) { return named.isEmpty() ? DefaultFavoritesFolder() : named; }

// All four tests must hold: a regular file, not a link, writable by its owner, and no leading dot.
bool IsFavoriteFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink() && (info.permissions() & QFileDevice::WriteOwner) &&
           !info.fileName().startsWith(QLatin1Char('.'));
}

QString ReadShortcutUrl(const QString& path) {
    const QFileInfo fi(path);
    // A file over 16 MiB gives an empty URL without being opened as an ini file.
    if (fi.size() > kMaxShortcutBytes) return QString();
    return platform::IniFile(path)
        .ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"))
        .left(kMaxShortcutUrl);
}

// Only the first ".url" is removed, wherever it stands and matching case: "a.url.url" gives
// "a.url", "my.urlx" gives "myx", and "News.URL" stays as it is.
QString FavoriteCaption(const QString& fileName) {
    QString caption = fileName;
    const int at = caption.indexOf(QLatin1String(".url"));
    if (at >= 0) caption.remove(at, 4);
    return caption;
}

std::vector<Favorite> ListFavorites(const QString& folder) {
    std::vector<Favorite> out;
    // Checked first because QDir("") is the current directory, which would otherwise be listed.
    if (folder.isEmpty()) return out;
    // QDir::System also brings broken links and special files into the list, so IsFavoriteFile
    // alone decides. Unsorted keeps the file system's own order.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Unsorted);
    for (const QFileInfo& fi : entries) {
        if (!IsFavoriteFile(fi)) continue;
        out.push_back({fi.fileName(), FavoriteCaption(fi.fileName()), ReadShortcutUrl(fi.filePath())});
    }
    return out;
}

// The checks run in order and the first problem found is returned, so a name that is only spaces
// gets the "type a name" message.
QString CheckFavoriteName(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("Please type a name.");
    if (name.startsWith(QLatin1Char('.'))) return QStringLiteral("A name may not begin with \".\".");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QChar(0)))
        return QStringLiteral("A name may not hold \"/\" or a line break.");
    // A broken character would be written to the file system as "?".
    if (!name.isValidUtf16()) return QStringLiteral("A name may hold only whole characters.");
    return QString();
}

// Lower-case ".url" is the same text FavoriteCaption removes, so a name written here comes back as
// its caption.
QString ShortcutFileName(const QString& name) { return name + QStringLiteral(".url"); }

void WriteShortcut(const QString& folder, const QString& fileName, const QString& url) {
    bool exists = false;
    // The name check is applied to the whole file name, ".url" included, and a taken non-favourite
    // entry is refused before anything is opened.
    if (!CheckFavoriteName(fileName).isEmpty() || !Replaceable(folder, fileName, &exists))
        throw std::runtime_error(QStringLiteral("Cannot write the favourite \"%1\".").arg(fileName).toStdString());
    QString address = url;
    // With line breaks removed, the address stays on its "URL=" line and cannot add keys or
    // sections to the file.
    address.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // A replaced file is swapped whole; a link of that name would be replaced, not followed.
    QSaveFile f(QDir(folder).filePath(fileName));
    // QSaveFile writes to a temporary file and only puts it in place on commit; when any step
    // fails, the uncommitted temporary file is discarded and an error is thrown.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QByteArrayLiteral("[InternetShortcut]\r\nURL=") + address.toUtf8() + "\r\n") < 0 || !f.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write the favourite \"%1\" in \"%2\".").arg(fileName, folder).toStdString());
}

// ---- Add to Favorites ----------------------------------------------------------

TAddFavoriteDialog::TAddFavoriteDialog(const QString& folder, const QString& url, const QString& proposedName,
                                       QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setWindowTitle(QStringLiteral("Add to Favorites"));
    setModal(true);
    auto* form = new QFormLayout(this);
    auto* address = new QLabel(url, this);
    // (leave the existing comment)
    address->setTextFormat(Qt::PlainText);  // a page's address, never markup
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Address:"), address);
    // The proposed name is filled in and can be edited; FileName later adds ".url" to it.
    NameEdit = new QLineEdit(proposedName, this);
    form->addRow(QStringLiteral("&Name:"), NameEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept below, which can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString TAddFavoriteDialog::FileName() const { return ShortcutFileName(NameEdit->text()); }

// Order: name check, then the taken-entry check, then confirmation of a replace; only then does
// the dialog close. Nothing is written here, because the caller writes with WriteShortcut.
void TAddFavoriteDialog::accept() {
    const QString problem = CheckFavoriteName(NameEdit->text());
    if (!problem.isEmpty()) {
        Hint(this, problem);
        return;
    }
    bool exists = false;
    if (!Replaceable(folder_, FileName(), &exists)) {
        Hint(this, QStringLiteral("\"%1\" is taken by something that is not a favourite.").arg(FileName()));
        return;
    }
    // When the user declines the replace, the dialog stays open so the name can be changed.
    if (exists && !Ask(this, QStringLiteral("\"%1\" exists already. Replace it?").arg(NameEdit->text()))) return;
    QDialog::accept();
}

// ---- Organize Favorites --------------------------------------------------------

TOrganizeFavoritesDialog::TOrganizeFavoritesDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setWindowTitle(QStringLiteral("Organize Favorites"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    layout->addWidget(List);
    NameEdit = new QLineEdit(this);
    layout->addWidget(NameEdit);
    auto* row = new QHBoxLayout;
    auto* rename = new QPushButton(QStringLiteral("&Rename"), this);
    auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    row->addWidget(rename);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    connect(rename, &QPushButton::clicked, this, &TOrganizeFavoritesDialog::RenameSelected);
    connect(remove, &QPushButton::clicked, this, &TOrganizeFavoritesDialog::DeleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Moving the selection copies the item's text into the edit, so a rename starts from the
    // current file name.
    connect(List, &QListWidget::currentTextChanged, NameEdit, &QLineEdit::setText);
    // Filled at construction, so the list is ready before the first show.
    Reload();
}

void TOrganizeFavoritesDialog::Reload() {
    List->clear();
    for (const Favorite& f : ListFavorites(folder_)) {
        // Items show full file names, ".url" included, not captions, so the edit and the rename
        // work on real file names.
        auto* item = new QListWidgetItem(f.fileName, List);
        item->setToolTip(platform::LiteralHint(f.url));
    }
    // Selecting row 0 fills NameEdit through currentTextChanged; an empty folder clears the edit
    // instead.
    if (List->count() > 0) List->setCurrentRow(0);
    else NameEdit->clear();
}

// The edit text becomes the new file name exactly as typed; no ".url" is added.
void TOrganizeFavoritesDialog::RenameSelected() {
    QListWidgetItem* item = List->currentItem();
    if (!item) return;
    const QString from = item->text();
    const QString to = NameEdit->text();
    // An unchanged name does nothing, with no message and no reload.
    if (to == from) return;
    const QString problem = CheckFavoriteName(to);
    if (!problem.isEmpty()) {
        Hint(this, problem);
        return;
    }
    const QDir dir(folder_);
    // The favourite must still be what was listed.
    if (!IsFavoriteFile(QFileInfo(dir.filePath(from)))) {
        // The file changed or vanished since listing, so only the list is refreshed and nothing is
        // renamed.
        Reload();
        return;
    }
    bool exists = false;
    if (!Replaceable(folder_, to, &exists)) {
        Hint(this, QStringLiteral("\"%1\" is taken by something that is not a favourite.").arg(to));
        return;
    }
    // Two names differing only in case may be one file; no replacing then.
    const bool sameFile = exists && QFileInfo(dir.filePath(from)).canonicalFilePath() ==
                                        QFileInfo(dir.filePath(to)).canonicalFilePath();
    // When the names differ only in case and resolve to one file, the rename goes ahead without
    // asking or removing.
    if (exists && !sameFile) {
        if (!Ask(this, QStringLiteral("\"%1\" exists already. Replace it?").arg(to))) return;
        // The target is removed first because QFile::rename fails when the new name already
        // exists.
        if (!QFile::remove(dir.filePath(to))) {
            Hint(this, QStringLiteral("Cannot replace \"%1\".").arg(to));
            return;
        }
    }
    // The list is reloaded whether or not the rename worked, so it shows what is really on disk.
    if (!QFile::rename(dir.filePath(from), dir.filePath(to))) Hint(this, QStringLiteral("Cannot rename \"%1\".").arg(from));
    Reload();
}

void TOrganizeFavoritesDialog::DeleteSelected() {
    QListWidgetItem* item = List->currentItem();
    if (!item) return;
    const QString name = item->text();
    // The user is asked before anything else is checked.
    if (!Ask(this, QStringLiteral("Delete \"%1\"?").arg(name))) return;
    const QString path = QDir(folder_).filePath(name);
    // The file is removed only while it still passes IsFavoriteFile; an entry that changed is
    // skipped without a message, and the reload then shows the folder as it is.
    if (IsFavoriteFile(QFileInfo(path)) && !QFile::remove(path)) Hint(this, QStringLiteral("Cannot delete \"%1\".").arg(name));
    Reload();
}

}  // namespace history
