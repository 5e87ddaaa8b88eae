#pragma once
// The Favorites folder: Internet shortcut files read as ini files, and the
// two small dialogs that add a shortcut and rename or delete shortcuts.
//
// A favourite is a regular, owner-writable file directly in the folder whose
// name does not begin with "." (the stand-ins for "archive only, neither
// hidden nor system nor read-only"); links are never followed.

#include <QDialog>
#include <QString>
#include <vector>

class QFileInfo;
class QLineEdit;
class QListWidget;

namespace history {

// The registry key and value naming the user's Favorites folder.
inline constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kFavoritesValue = "Favorites";

// "<home>/Favorites": the folder used while the registry names none.
QString DefaultFavoritesFolder();
// The folder the program works on: `named` (the registry's), or the default
// folder while that is empty.
QString EffectiveFavoritesFolder(const QString& named);

// At most this many characters of a shortcut's URL are read.
inline constexpr int kMaxShortcutUrl = 2047;

struct Favorite {
    QString fileName;
    QString caption;  // the file name without its first ".url" (case counts)
    QString url;
};

bool IsFavoriteFile(const QFileInfo& info);
// The URL of a shortcut file: section "InternetShortcut", key "URL", cut to
// kMaxShortcutUrl characters; empty when the key is missing or the file
// cannot be read (or is too large to be a shortcut).
QString ReadShortcutUrl(const QString& path);
QString FavoriteCaption(const QString& fileName);
// The favourites of `folder` in the order the file system lists them.
std::vector<Favorite> ListFavorites(const QString& folder);

// Why `name` cannot name a shortcut file (empty when it can): it must not
// be empty, begin with ".", or hold "/" or a line break.
QString CheckFavoriteName(const QString& name);
// The file name a favourite called `name` gets: `name` + ".url".
QString ShortcutFileName(const QString& name);
// Writes (or replaces) the shortcut file `fileName` in `folder` pointing
// at `url`. Throws std::runtime_error when it cannot; an entry of that name
// that is not a regular file (a folder, a link) is never replaced.
void WriteShortcut(const QString& folder, const QString& fileName, const QString& url);

// Add to Favorites: shows the page's address, proposes a name and lets the
// user change it. OK is refused (with a message) for a name that cannot be
// a file name, and asks before a shortcut of that name is replaced.
class TAddFavoriteDialog : public QDialog {
    Q_OBJECT
public:
    TAddFavoriteDialog(const QString& folder, const QString& url, const QString& proposedName,
                       QWidget* parent = nullptr);
    QLineEdit* NameEdit;
    QString FileName() const;  // valid once accepted
    void accept() override;

private:
    QString folder_;
};

// Organize Favorites: lists the favourites; renames the selected one to the
// name in the edit field, or deletes it after asking.
class TOrganizeFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOrganizeFavoritesDialog(const QString& folder, QWidget* parent = nullptr);
    QListWidget* List;
    QLineEdit* NameEdit;
    void Reload();
    void RenameSelected();
    void DeleteSelected();

private:
    QString folder_;
};

}  // namespace history
