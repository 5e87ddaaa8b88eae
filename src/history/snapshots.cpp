/*
 * Lays out page snapshots on disk as root/day/stamp.htm and removes them again. SnapshotDay and
 * SnapshotTime make the names that IsSnapshotDay and IsSnapshotTime accept. EnsureDayFolder must
 * supply the folder before WriteSnapshot puts a file in it, and DeleteSnapshotFile finds the day
 * folder again from the first ten characters of a stamp. The path helpers refuse links and
 * non-folders on the way, and failures are thrown as SnapshotError.
 */
#include "history/snapshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/qt/pictures.h"

namespace history {

namespace {

// How many saves within one second get a file of their own.
constexpr int kMaxSameSecond = 1000;

// Accepts only one path component: it rejects empty, ".", "..", any "/" and NUL.
bool PlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// A folder that exists and is a folder of its own, not a link to one.
bool RealFolder(const QString& path) {
    const QFileInfo fi(path);
    return fi.isDir() && !fi.isSymLink();
}

}  // namespace

// Ends in "/", so callers add a day name without a separator.
QString SnapshotRoot() { return platform::HomeDir() + QStringLiteral("WebSnapshot/"); }

// Month, day and year with zero padding give exactly ten characters, the prefix DeleteSnapshotFile
// cuts back off a stamp.
QString SnapshotDay(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy")); }

QString SnapshotTime(const QDateTime& t) { return t.toString(QStringLiteral("MM-dd-yyyy-HH-mm-ss")); }

bool IsSnapshotDay(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d\\d\\d$"));
    return re.match(text).hasMatch();
}

bool IsSnapshotTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\d\\d-\\d\\d-\\d\\d\\d\\d-\\d\\d-\\d\\d-\\d\\d(-[1-9]\\d{0,5})?$"));
    // The optional suffix is "-" and one to six digits with no leading zero, which covers
    // WriteSnapshot's "-2" to "-1000".
    return re.match(text).hasMatch();
}

QString SiteWord(const QString& address) {
    QString s;
    const int www = address.indexOf(QLatin1String("www"));
    if (www >= 0) {
        s = address.mid(www + 4);
    } else {
        // Counting from 1, the text from the first "/" + 2 (from 2 when none).
        const int slash = address.indexOf(QLatin1Char('/')) + 1;
        s = address.mid(slash + 1);
    }
    const int dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : s.left(dot);
}

QString EnsureDayFolder(const QString& root, const QString& day) {
    const QString folder = QDir(root).filePath(day);
    const QFileInfo fi(folder);
    // An existing real folder is reused; a file or a link of that name is refused.
    if (fi.exists() || fi.isSymLink()) {
        if (RealFolder(folder)) return folder;
        throw SnapshotError(QStringLiteral("Cannot create the folder \"%1\": the name is taken.").arg(folder));
    }
    // Only the day level is made, so a missing root is reported rather than created.
    if (!QFileInfo(root).isDir())
        throw SnapshotError(QStringLiteral("Cannot create the folder \"%1\": \"%2\" does not exist.").arg(folder, root));
    if (!QDir(root).mkdir(day)) throw SnapshotError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

QString WriteSnapshot(const QString& dayFolder, const QString& stamp, const QString& html) {
    // A UTF-8 byte order mark comes first and a CRLF comes last.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += html.toUtf8();
    bytes += "\r\n";
    // Try 1 uses the bare stamp and tries 2 to 1000 add "-n", so same-second saves get separate
    // files.
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const QString name = n == 1 ? stamp : stamp + QStringLiteral("-%1").arg(n);
        const QString path = QDir(dayFolder).filePath(name + QStringLiteral(".htm"));
        // A dangling link also counts as taken and is skipped.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
        // NewOnly refuses a name that appeared meanwhile, link or not.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // When the name appeared between the check and the open, the next number is tried; any
            // other open failure is thrown.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
            throw SnapshotError(QStringLiteral("Cannot write \"%1\".").arg(path));
        }
        // A short or unflushed write removes the file, so no partial snapshot stays under that
        // name.
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            f.close();
            f.remove();
            throw SnapshotError(QStringLiteral("Cannot write \"%1\".").arg(path));
        }
        f.close();
        return name;
    }
    throw SnapshotError(QStringLiteral("Too many snapshots in one second."));
}

// The walk goes from the cleaned root through each node name, refusing a non-plain name, a link,
// or a non-folder. Below the first missing level nothing is checked: with names a, b and a
// missing, root/a/b is returned without a look at b.
QString ResolveNodeFolder(const QString& root, const QStringList& names) {
    if (names.isEmpty()) throw SnapshotError(QStringLiteral("No folder of the history is selected."));
    QString path = QDir::cleanPath(root);
    bool missing = false;  // below a missing folder nothing can exist
    for (const QString& name : names) {
        if (!PlainName(name))
            throw SnapshotError(QStringLiteral("\"%1\" is not a folder of the history.").arg(name));
        path += QLatin1Char('/') + name;
        if (missing) continue;
        const QFileInfo fi(path);
        if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
            throw SnapshotError(QStringLiteral("\"%1\" is not a folder of the history.").arg(path));
        missing = !fi.exists();
    }
    return path;
}

// Removes files and links at every depth but keeps the folders themselves, skipping dot-names at
// each level; it returns the paths that could not be removed, so an empty list means all went.
QStringList DeleteFolderFiles(const QString& folder) {
    QStringList failed;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& fi : entries) {
        if (fi.fileName().startsWith(QLatin1Char('.'))) continue;
        if (fi.isDir() && !fi.isSymLink()) {
            failed += DeleteFolderFiles(fi.filePath());
            continue;
        }
        // QFile::remove unlinks a link itself, never its target.
        if (!QFile::remove(fi.filePath())) failed << fi.filePath();
    }
    return failed;
}

void DeleteSnapshotFile(const QString& root, const QString& stamp) {
    // A bad stamp, a missing or linked day folder, or a missing file all return quietly; only a
    // failed remove throws.
    if (!IsSnapshotTime(stamp)) return;
    // A valid stamp starts with its ten-character day, which names its folder.
    const QString day = stamp.left(10);
    const QString folder = QDir(root).filePath(day);
    if (!RealFolder(folder)) return;
    const QString path = QDir(folder).filePath(stamp + QStringLiteral(".htm"));
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) return;
    if (!QFile::remove(path)) throw SnapshotError(QStringLiteral("Cannot delete \"%1\"; the snapshot is kept.").arg(path));
}

// The same four tests as IsFavoriteFile, asked of a folder.
bool IsHistoryFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink() && (info.permissions() & QFileDevice::WriteOwner) &&
           !info.fileName().startsWith(QLatin1Char('.'));
}

}  // namespace history
