#pragma once
// Page snapshots on disk: the snapshot root beside the executable, one day
// folder per save date, one file per save named by its time stamp. None of
// this needs a form.
//
// Nothing here follows a symbolic link or touches a path outside the
// snapshot root: a day folder or snapshot that is a link is refused (or, when
// deleting, only the link itself goes).

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace history {

class SnapshotError : public std::runtime_error {
public:
    explicit SnapshotError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// "<home>/WebSnapshot/".
QString SnapshotRoot();

// The day folder name "mm-dd-yyyy" and the time stamp "mm-dd-yyyy-hh-mm-ss"
// of one clock reading.
QString SnapshotDay(const QDateTime& t);
QString SnapshotTime(const QDateTime& t);

// Whether `text` is a day folder name ("mm-dd-yyyy").
bool IsSnapshotDay(const QString& text);
// Whether `text` is a snapshot's time stamp: "mm-dd-yyyy-hh-mm-ss", or the
// same followed by "-n" (n from 2) for a later save within the same second.
bool IsSnapshotTime(const QString& text);

// The short site word of an address-box text: after "www" and one more
// character when the text holds "www", else after the first "/" and one
// more character (the second character on when there is no "/"); then up
// to the first "." (empty when none follows).
QString SiteWord(const QString& address);

// The day folder `day` of `root`, created when missing (the root itself
// never is). Throws SnapshotError when it cannot be made, or when the name
// is taken by something that is not a plain folder (a file, a link).
QString EnsureDayFolder(const QString& root, const QString& day);

// Writes one snapshot into `dayFolder`: the text as UTF-8 (with a byte-order
// mark, so the browser reads it back as UTF-8) followed by CR LF. The file is
// "<stamp>.htm"; when that exists already, "<stamp>-2.htm", "-3" and so on,
// so a save never replaces another. Returns the name used, without ".htm".
// Throws SnapshotError when nothing could be written.
QString WriteSnapshot(const QString& dayFolder, const QString& stamp, const QString& html);

// The folder a history-tree node stands for: `root` followed by the names
// from the tree's root (exclusive) down to the node. Throws SnapshotError
// unless every name is a plain folder name (not empty, not "." or "..", no
// "/"), and no part of the path that exists is anything but a real folder
// (links are refused). The folder itself may be missing.
QString ResolveNodeFolder(const QString& root, const QStringList& names);

// Deletes every file of `folder` and of the folders below it whose name does
// not begin with "."; folders beginning with "." are not entered, folders
// themselves stay, and a link is removed as a link, never followed. Returns
// the paths that could not be deleted.
QStringList DeleteFolderFiles(const QString& folder);

// Deletes the snapshot file of a time stamp: `root`, the day (the stamp up
// to its third "-"), "/", the stamp and ".htm". Nothing is deleted when
// `stamp` is not a snapshot's time stamp or the day folder is not a real
// folder; a missing file is passed over. Throws SnapshotError when the file
// (or whatever stands in its place) is there and will not go.
void DeleteSnapshotFile(const QString& root, const QString& stamp);

// Whether `info` counts as a folder of the history: a real (not linked),
// owner-writable directory whose name does not begin with ".".
bool IsHistoryFolder(const QFileInfo& info);

}  // namespace history
