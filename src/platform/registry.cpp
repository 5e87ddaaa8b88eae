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

// Whether the lines written for `key`, `value` and `text` read back as
// exactly these: no name or text the reader would take differently (a
// value name read as a section or a comment, a key cut at a "]", blanks
// around any of them that the reader trims away, a lone surrogate that
// UTF-8 cannot hold).
bool ReadsBack(const QString& key, const QString& value, const QString& text) {
    if (key.isEmpty() || HasLineBreak(key) || HasLineBreak(value) || HasLineBreak(text)) return false;
    if (!key.isValidUtf16() || !value.isValidUtf16() || !text.isValidUtf16()) return false;
    const IniLine head = ParseIniLine(QLatin1Char('[') + key + QLatin1Char(']'));
    const IniLine entry = ParseIniLine(value + QLatin1Char('=') + text);
    return head.kind == IniLine::Section && head.name == key && entry.kind == IniLine::Entry &&
           entry.name == value && entry.value == text;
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
    if (!ReadsBack(key, value, text)) return false;

    const QString path = RegistryPath();
    bool readable = false;
    QStringList lines = ReadIniLines(path, &readable);
    // The split leaves one empty piece after the final line break.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

    const QString entry = value + QLatin1Char('=') + text;
    // Replace the first entry of the first matching section, which is the
    // one the reader finds; otherwise add it at the end of that section, or
    // add the section.
    int sectionStart = -1;
    int sectionEnd = -1;  // one past the section's last non-blank line
    for (int i = 0; i < lines.size(); ++i) {
        const IniLine l = ParseIniLine(lines[i]);
        if (l.kind == IniLine::Section) {
            if (sectionStart >= 0) break;
            if (l.name.compare(key, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0) continue;
        if (l.kind == IniLine::Entry && l.name.compare(value, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            sectionEnd = -2;  // done
            break;
        }
        if (!lines[i].trimmed().isEmpty()) sectionEnd = i + 1;
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QLatin1Char('[') + key + QLatin1Char(']') << entry;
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
