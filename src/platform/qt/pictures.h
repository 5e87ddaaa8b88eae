#pragma once
// Pictures beside the executable. "pic1" and "Pic1" name one folder, and
// file names are looked up without regard to case, as the program's files
// were named on a system that ignores case.

#include <QPixmap>
#include <QString>
#include <stdexcept>

namespace platform {

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's home folder (the executable's folder, with a trailing "/").
// Tests point it at a staged folder.
QString HomeDir();
void SetHomeDir(const QString& dir);

// Resolves a path below the home folder, matching each part without case.
// Returns the path as it should be when nothing matches.
QString ResolveHomePath(const QString& relative);

// Loads "pic1/<name>" (or any path below the home folder); throws
// PictureError when the file is missing or unreadable.
QPixmap LoadPicture(const QString& relative);

}  // namespace platform
