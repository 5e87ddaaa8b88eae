#pragma once
// Character lookups for the parse's hot loops. QStringView::indexOf(QChar)
// goes through the general substring search before reaching the vectorised
// character scan, which costs more than the scan itself on the short texts
// of links and anchors; these call the scan directly.

#include <QStringView>
#include <QtCore/qstringalgorithms.h>

namespace monitor::scan {

// The first `c` at or after `from`, or -1.
inline qsizetype IndexOf(QStringView hay, char16_t c, qsizetype from = 0) {
    if (from < 0) from = 0;
    if (from >= hay.size()) return -1;
    const QStringView rest = hay.sliced(from);
    const char16_t* hit = QtPrivate::qustrchr(rest, c);
    return hit == rest.utf16() + rest.size() ? -1 : from + (hit - rest.utf16());
}

inline bool Contains(QStringView hay, char16_t c) { return IndexOf(hay, c) >= 0; }

// Whether `needle` stands in `hay` at `i` (which leaves room for it),
// compared in line: the library's comparison is a call per candidate.
inline bool StandsAt(QStringView hay, qsizetype i, QStringView needle) {
    const char16_t* h = hay.utf16() + i;
    const char16_t* w = needle.utf16();
    for (qsizetype k = 0; k < needle.size(); ++k) {
        if (h[k] != w[k]) return false;
    }
    return true;
}

// The first `needle` (short, not empty) at or after `from`, or -1: found
// by its first character.
inline qsizetype Find(QStringView hay, QStringView needle, qsizetype from = 0) {
    const qsizetype last = hay.size() - needle.size();
    for (qsizetype i = IndexOf(hay, needle.front().unicode(), from); i >= 0 && i <= last;
         i = IndexOf(hay, needle.front().unicode(), i + 1)) {
        if (StandsAt(hay, i, needle)) return i;
    }
    return -1;
}

}  // namespace monitor::scan
