#include "monitor/charrefs.h"

#include "monitor/textscan.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace monitor {

namespace {

struct NamedReference {
    const char* name;
    char16_t units[2];  // the second is 0 for a single unit
    bool legacy;        // also read without its ";"
};

constexpr NamedReference kNamed[] = {
#include "monitor/charrefs_table.inc"
};

// No name in the table is longer; no legacy name is longer than the second.
constexpr qsizetype kLongestName = 31;
constexpr qsizetype kLongestLegacyName = 6;

// What browsers show for the numbers 0x80 to 0x9F, which pages mean as
// Windows-1252 bytes; 0 where that byte has no character (the number stays).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

inline bool IsAsciiAlnum(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

inline int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (!hex) return -1;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// What one reference stands for: one or two UTF-16 units.
struct Units {
    char16_t unit[2] = {0, 0};
    int count = 0;
};

Units FromCodePoint(char32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp >= 0x80 && cp <= 0x9F && kWindows1252[cp - 0x80]) cp = kWindows1252[cp - 0x80];
    if (cp > 0xFFFF) return {{QChar::highSurrogate(cp), QChar::lowSurrogate(cp)}, 2};
    return {{char16_t(cp), 0}, 1};
}

Units UnitsOf(const NamedReference& r) { return {{r.units[0], r.units[1]}, r.units[1] ? 2 : 1}; }

// The named reference whose name is the `length` characters of `t` from
// `at` (ASCII letters and digits), or none.
const NamedReference* Lookup(QStringView t, qsizetype at, qsizetype length) {
    char key[kLongestName + 1];
    for (qsizetype k = 0; k < length; ++k) key[k] = char(t[at + k].unicode());
    key[length] = 0;
    const auto* end = std::end(kNamed);
    const auto* hit = std::lower_bound(std::begin(kNamed), end, key, [](const NamedReference& r, const char* k) {
        return std::strcmp(r.name, k) < 0;
    });
    return hit != end && std::strcmp(hit->name, key) == 0 ? hit : nullptr;
}

// The reference that begins with the "&" at `at`: its length, and what it
// stands for in `units`; 0 when none begins there.
qsizetype DecodeOne(QStringView t, qsizetype at, ReferenceContext context, Units& units) {
    const qsizetype n = t.size();
    qsizetype i = at + 1;
    if (i < n && t[i] == u'#') {
        ++i;
        const bool hex = i < n && (t[i] == u'x' || t[i] == u'X');
        if (hex) ++i;
        const qsizetype digits = i;
        char32_t value = 0;
        for (int d; i < n && (d = DigitValue(t[i].unicode(), hex)) >= 0; ++i) {
            // Past U+10FFFF the exact number no longer matters.
            value = std::min<char32_t>(value * (hex ? 16 : 10) + d, 0x110000);
        }
        if (i == digits) return 0;
        units = FromCodePoint(value);
        if (i < n && t[i] == u';') ++i;
        return i - at;
    }
    // The letters and digits after "&", as far as a name could reach.
    const qsizetype name = i;
    while (i < n && i - name <= kLongestName && IsAsciiAlnum(t[i].unicode())) ++i;
    const qsizetype run = i - name;
    if (run == 0) return 0;
    // The whole run with its ";" is the longest reference that can begin here.
    if (run <= kLongestName && i < n && t[i] == u';') {
        if (const NamedReference* hit = Lookup(t, name, run)) {
            units = UnitsOf(*hit);
            return run + 2;
        }
    }
    // Else the longest legacy name the run begins with, read without ";".
    for (qsizetype length = std::min(run, kLongestLegacyName); length > 0; --length) {
        const NamedReference* hit = Lookup(t, name, length);
        if (!hit || !hit->legacy) continue;
        // In an attribute, "&copy=2" and "&copyright" are not references:
        // an address's bare "&" before a parameter's name stays as written.
        if (context == ReferenceContext::Attribute && name + length < n) {
            const char16_t next = t[name + length].unicode();
            if (next == u'=' || IsAsciiAlnum(next)) return 0;
        }
        units = UnitsOf(*hit);
        return length + 1;
    }
    return 0;
}

}  // namespace

bool DecodeCharacterReferences(QStringView text, QString& out, ReferenceContext context) {
    QString decoded;
    qsizetype copied = 0;  // text before this is in `decoded` already
    // An "&" that begins no reference costs nothing but the look at it: it
    // is copied later with the text around it.
    for (qsizetype amp = scan::IndexOf(text, u'&'); amp >= 0; amp = scan::IndexOf(text, u'&', amp + 1)) {
        Units units;
        const qsizetype length = DecodeOne(text, amp, context, units);
        if (length == 0) continue;
        if (decoded.isNull()) decoded.reserve(text.size());
        decoded += text.sliced(copied, amp - copied);
        decoded.append(reinterpret_cast<const QChar*>(units.unit), units.count);
        copied = amp + length;
        amp = copied - 1;
    }
    if (decoded.isNull()) return false;
    decoded += text.sliced(copied);
    out = std::move(decoded);
    return true;
}

QString DecodedCharacterReferences(QStringView text, ReferenceContext context) {
    QString out;
    return DecodeCharacterReferences(text, out, context) ? out : text.toString();
}

}  // namespace monitor
