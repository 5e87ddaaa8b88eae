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

IniFile::IniFile(const QString& path) {
    bool ok = false;
    const QStringList lines = ReadLines(path, &ok);
    QString section;
    bool first = true;
    for (QString line : lines) {
        if (first) {
            // A byte-order mark written by Windows editors is not part of the text.
            if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            first = false;
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('['))) {
            const int close = t.indexOf(QLatin1Char(']'));
            if (close > 0) section = t.mid(1, close - 1).trimmed();
            continue;
        }
        const int eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        entries_.push_back({section, t.left(eq).trimmed(), t.mid(eq + 1).trimmed()});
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
    line = lines.isEmpty() ? QString() : lines.first();
    return true;
}

bool WriteOneLine(const QString& path, const QString& line) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(line.toUtf8());
    f.write("\r\n");
    return f.commit();
}

}  // namespace platform
