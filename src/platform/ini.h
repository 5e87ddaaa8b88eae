#pragma once
// Windows-style ini files: "[Section]" headers and "key=value" lines.
// Sections and keys compare without regard to case, the first match wins,
// values are trimmed, and a missing or unreadable file simply has no keys.
// QSettings is not used on purpose: it splits values on commas and
// unescapes backslashes, which changes what the files say.

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// One line as the reader sees it: trimmed, ";" starting a comment, "[name]"
// a section header (what follows its "]" ignored), "key=value" an entry
// (split at the first "=", both sides trimmed, the key not empty).
struct IniLine {
    enum Kind { Skipped, Section, Entry };
    Kind kind = Skipped;
    QString name;   // the section's name or the entry's key
    QString value;  // the entry's value
};
IniLine ParseIniLine(const QString& line);

// The lines of an ini file (LF or CRLF), the byte-order marks it begins
// with taken off. `ok` is false when the file cannot be read.
QStringList ReadIniLines(const QString& path, bool* ok);

class IniFile {
public:
    explicit IniFile(const QString& path);

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    // A value that is not a whole number reads as `def`.
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool HasKey(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    const QString* Find(const QString& section, const QString& key) const;
    std::vector<Entry> entries_;
};

// The one-word settings files ("Open"/"Close"): the first line, whole.
// Returns false when the file is missing or unreadable (the caller keeps
// its setting as it was).
bool ReadFirstLine(const QString& path, QString& line);
// Replaces the file with that one line. Returns false, writing nothing, when
// it cannot write or when the line is not valid UTF-16 (a lone surrogate).
bool WriteOneLine(const QString& path, const QString& line);

}  // namespace platform
