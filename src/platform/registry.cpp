#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "platform/ini.h"

namespace platform {

namespace {

QString& OverridePath() {
    static QString path;
    return path;
}

bool HasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// The section name of a "[name]" line, or a null string for other lines.
QString SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    if (close <= 0) return QString();
    return t.mid(1, close - 1).trimmed();
}

// Whether `line` is an entry for `name` (the reader's rules: trimmed,
// case-insensitive, comments skipped).
bool IsEntryFor(const QString& line, const QString& name) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('['))) return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    return t.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString RegistryPath() {
    if (!OverridePath().isEmpty()) return OverridePath();
    const QString env = qEnvironmentVariable("MARLUNE_REGISTRY");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/marlune/registry.ini");
}

void SetRegistryPath(const QString& path) { OverridePath() = path; }

QString ReadRegistryString(const QString& key, const QString& value, bool* found) {
    const IniFile ini(RegistryPath());
    const bool has = ini.HasKey(key, value);
    if (found) *found = has;
    return has ? ini.ReadString(key, value) : QString();
}

bool WriteRegistryString(const QString& key, const QString& value, const QString& text) {
    if (key.trimmed().isEmpty() || value.trimmed().isEmpty()) return false;
    if (HasLineBreak(key) || HasLineBreak(value) || HasLineBreak(text)) return false;
    if (key.contains(QLatin1Char(']')) || value.contains(QLatin1Char('='))) return false;

    const QString path = RegistryPath();
    QStringList lines;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (QString& l : lines) {
                if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
            }
            // The split leaves one empty piece after the final line break.
            if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        }
    }

    const QString entry = value.trimmed() + QLatin1Char('=') + text;
    // Replace the first entry of the first matching section, which is the
    // one the reader finds; otherwise add it at the end of that section, or
    // add the section.
    int sectionStart = -1;
    int sectionEnd = -1;  // one past the section's last non-blank line
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = SectionOf(lines[i]);
        if (!s.isNull()) {
            if (sectionStart >= 0) break;
            if (s.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0) continue;
        if (IsEntryFor(lines[i], value.trimmed())) {
            lines[i] = entry;
            sectionEnd = -2;  // done
            break;
        }
        if (!lines[i].trimmed().isEmpty()) sectionEnd = i + 1;
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QLatin1Char('[') + key.trimmed() + QLatin1Char(']') << entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

}  // namespace platform
