/*
 * Finds files below a home folder, matching each part of the path without regard to case, and
 * loads pictures from the result. The home folder is the executable's folder unless SetHomeDir
 * overrides it. HomeDir always ends in "/", which ResolveHomePath drops before appending parts.
 */
#include "platform/qt/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString& HomeOverride() {
    // Empty means no override, so SetHomeDir with an empty string restores the executable's
    // folder.
    static QString dir;
    return dir;
}
}  // namespace

QString HomeDir() {
    QString dir = HomeOverride().isEmpty() ? QCoreApplication::applicationDirPath() : HomeOverride();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

void SetHomeDir(const QString& dir) { HomeOverride() = dir; }

QString ResolveHomePath(const QString& relative) {
    QString path = HomeDir();
    path.chop(1);
    // Backslashes become slashes and empty parts are skipped, so "pic1\\\\Logo.bmp" gives "pic1"
    // and "Logo.bmp".
    const QStringList parts = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString exact = path + QLatin1Char('/') + part;
        // An exact match wins. Otherwise the first entry matching without case is taken, so "PIC1"
        // finds "pic1". With no match, the part is kept as given and the later parts are still
        // appended.
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        QString found;
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        path += QLatin1Char('/') + (found.isEmpty() ? part : found);
    }
    return path;
}

QPixmap LoadPicture(const QString& relative) {
    const QString path = ResolveHomePath(relative);
    QPixmap pm;
    if (!QFileInfo(path).isFile() || !pm.load(path))
        throw PictureError(QStringLiteral("Cannot open file \"%1\".").arg(path).toStdString());
    return pm;
}

}  // namespace platform
