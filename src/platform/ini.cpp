/*
 * Reads Windows-style ini files into a flat list of section, key and value entries, and reads and
 * writes one-line settings files. ReadLines decodes UTF-8 and splits on LF, ReadIniLines takes the
 * leading byte-order marks off, and ParseIniLine sorts each line into skipped, section or entry.
 * IniFile keeps entries in file order and looks them up by a linear scan that ignores case, so the
 * first match wins.
 */
#include "platform/ini.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

namespace {

QStringList ReadLines(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    const QString text = QString::fromUtf8(f.readAll());
    // Split on LF; a CR before it (CRLF files) is stripped per line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    }
    return lines;
}

}  // namespace

IniLine ParseIniLine(const QString& line) {
    IniLine out;
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return out;
    if (t.startsWith(QLatin1Char('['))) {
        // Index 0 holds "[", so a found "]" is at 1 or later; without one the line is skipped. "[
        // Main ] x" gives "Main", and "[]" gives an empty name.
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            out.kind = IniLine::Section;
            out.name = t.mid(1, close - 1).trimmed();
        }
        return out;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // Skips lines with no "=" (-1) or an empty key (0): "= v" is skipped, while "k = a=b" gives
    // key "k" and value "a=b".
    if (eq <= 0) return out;
    out.kind = IniLine::Entry;
    out.name = t.left(eq).trimmed();
    out.value = t.mid(eq + 1).trimmed();
    return out;
}

QStringList ReadIniLines(const QString& path, bool* ok) {
    QStringList lines = ReadLines(path, ok);
    // Byte-order marks written by Windows editors are not part of the text
    // (some files carry more than one).
    if (!lines.isEmpty()) {
        QString& first = lines.first();
        qsizetype n = 0;
        while (n < first.size() && first[n] == QChar(0xFEFF)) ++n;
        first.remove(0, n);
    }
    return lines;
}

IniFile::IniFile(const QString& path) {
    bool ok = false;
    QString section;
    for (const QString& line : ReadIniLines(path, &ok)) {
        const IniLine l = ParseIniLine(line);
        // Entries before any header get an empty section name; duplicate keys are all kept and
        // Find returns the earliest.
        if (l.kind == IniLine::Section) section = l.name;
        if (l.kind == IniLine::Entry) entries_.push_back({section, l.name, l.value});
    }
}

const QString* IniFile::Find(const QString& section, const QString& key) const {
    for (const Entry& e : entries_) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e.value;
    }
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const QString* v = Find(section, key);
    return v ? *v : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A missing key (empty string), a value such as "12abc" or one outside int range fails toInt
    // and yields def.
    const int v = ReadString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::HasKey(const QString& section, const QString& key) const {
    return Find(section, key) != nullptr;
}

bool ReadFirstLine(const QString& path, QString& line) {
    bool ok = false;
    const QStringList lines = ReadLines(path, &ok);
    if (!ok) return false;
    // An empty file still yields one empty line and true.
    line = lines.isEmpty() ? QString() : lines.first();
    return true;
}

bool WriteOneLine(const QString& path, const QString& line) {
    // A lone surrogate has no UTF-8 form and would be written as "?".
    if (!line.isValidUtf16()) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, which returns
    // false if any write failed, leaving the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(line.toUtf8());
    f.write("\r\n");
    return f.commit();
}

}  // namespace platform
