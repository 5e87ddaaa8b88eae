#include "monitor/linkurl.h"

#include "monitor/textscan.h"

#include <QVarLengthArray>

namespace monitor {

namespace {

inline bool IsAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

// Characters that QUrl leaves as they stand in a path, a query or a
// fragment when it writes the fully encoded form.
inline bool IsPlain(char16_t c) {
    if (IsAlnum(c)) return true;
    switch (c) {
    case u'-': case u'.': case u'_': case u'~': case u'/': case u'!': case u'$': case u'&':
    case u'(': case u')': case u'*': case u'+': case u',': case u';': case u'=': case u':':
    case u'@':
        return true;
    default:
        return false;
    }
}

// Whether a segment of the path is "." or "..". Qt's substring search is
// slow on needles this short, so the dots are found one by one.
bool HasDotSegment(QStringView path) {
    const char16_t* p = path.utf16();
    const qsizetype n = path.size();
    for (qsizetype i = scan::IndexOf(path, u'.'); i >= 0; i = scan::IndexOf(path, u'.', i + 1)) {
        if (i > 0 && p[i - 1] != u'/') continue;
        if (i + 1 == n || p[i + 1] == u'/') return true;
        if (p[i + 1] == u'.' && (i + 2 == n || p[i + 2] == u'/')) return true;
    }
    return false;
}

// A URL being put together: on the stack for all but the longest, and
// turned into its string once, at its final size (half a million links
// make half a million strings, and every spare character of each is memory
// the page's parse touches).
using UrlBuffer = QVarLengthArray<char16_t, 512>;

void Append(UrlBuffer& out, QStringView text) { out.append(text.utf16(), text.size()); }

// RFC 3986, 5.2.4: `path` without its dot segments, appended to `out`.
void AppendWithoutDots(QStringView path, UrlBuffer& out) {
    // Most paths have no dot segment at all.
    if (!HasDotSegment(path)) {
        Append(out, path);
        return;
    }
    const qsizetype root = out.size();  // what stood before stays
    auto dropLastSegment = [&] {
        qsizetype slash = out.size() - 1;
        while (slash >= root && out[slash] != u'/') --slash;
        out.resize(slash < root ? root : slash);
    };
    const char16_t* p = path.utf16();
    const qsizetype n = path.size();
    // The character at k, or 0 past the end (a path holds no NUL here).
    auto at = [&](qsizetype k) -> char16_t { return k < n ? p[k] : u'\0'; };
    qsizetype i = 0;  // the input still to be read is path[i..n)
    while (i < n) {
        const char16_t c0 = p[i], c1 = at(i + 1), c2 = at(i + 2);
        if (c0 == u'.' && c1 == u'.' && c2 == u'/') {  // "../"
            i += 3;
        } else if (c0 == u'.' && c1 == u'/') {  // "./"
            i += 2;
        } else if (c0 == u'/' && c1 == u'.' && c2 == u'/') {  // "/./"
            i += 2;
        } else if (c0 == u'/' && c1 == u'.' && i + 2 == n) {  // "/." ending the path
            out.append(u'/');
            break;
        } else if (c0 == u'/' && c1 == u'.' && c2 == u'.' && at(i + 3) == u'/') {  // "/../"
            i += 3;
            dropLastSegment();
        } else if (c0 == u'/' && c1 == u'.' && c2 == u'.' && i + 3 == n) {  // "/.." ending the path
            dropLastSegment();
            out.append(u'/');
            break;
        } else if (c0 == u'.' && (i + 1 == n || (c1 == u'.' && i + 2 == n))) {  // "." or ".." alone
            break;
        } else {
            const qsizetype next = scan::IndexOf(path, u'/', i + 1);
            const qsizetype len = (next < 0 ? n : next) - i;
            out.append(p + i, len);
            i += len;
        }
    }
}

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsAlpha(char16_t c) { return IsAlnum(c) && !IsDigit(c); }

// Whether `text` can be the scheme of a URL: a letter, then letters,
// digits, "+", "-" and ".". Anything else before a link's first colon
// ("2:", "my_page:") makes the link a relative path.
bool IsScheme(QStringView text) {
    if (text.isEmpty() || !IsAlpha(text[0].unicode())) return false;
    for (QChar c : text) {
        if (!IsAlnum(c.unicode()) && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return true;
}

// A host QUrl may read as an IPv4 address: each of its labels begins with
// a digit. QUrl writes such a host as a dotted quad ("127.1" and "0x7f"
// become "127.0.0.1" and "0.0.0.127"), so only one that already is a
// dotted quad, four decimal numbers up to 255 without leading zeros, is
// written back unchanged.
bool IsNumericHost(QStringView host) {
    for (qsizetype i = 0; i < host.size(); ++i) {
        if ((i == 0 || host[i - 1] == u'.') && !IsDigit(host[i].unicode())) return false;
    }
    return true;
}

bool IsDottedQuad(QStringView host) {
    int labels = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.') {
            if (!IsDigit(host[i].unicode())) return false;
            continue;
        }
        const QStringView label = host.sliced(start, i - start);
        if (label.isEmpty() || label.size() > 3 || (label.size() > 1 && label[0] == u'0') || label.toInt() > 255)
            return false;
        ++labels;
        start = i + 1;
    }
    return labels == 4;
}

// A host written in lower case, labels of up to 63 letters, digits and
// inner "-" apart from punycode and numeric addresses QUrl rewrites, an
// optional port without leading zeros: QUrl writes such an authority back
// unchanged (and takes a host for invalid when a label is longer or begins
// or ends with "-").
bool IsPlainAuthority(QStringView a) {
    qsizetype colon = scan::IndexOf(a, u':');
    const QStringView host = colon < 0 ? a : a.first(colon);
    if (host.isEmpty() || scan::Find(host, u"xn--") >= 0) return false;
    qsizetype start = 0;  // of the current label
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == u'.') {
            const qsizetype length = i - start;
            if (length == 0 || length > 63 || host[start] == u'-' || host[i - 1] == u'-') return false;
            start = i + 1;
            continue;
        }
        const char16_t c = host[i].unicode();
        if (!((c >= u'a' && c <= u'z') || IsDigit(c) || c == u'-')) return false;
    }
    if (IsNumericHost(host) && !IsDottedQuad(host)) return false;
    if (colon < 0) return true;
    const QStringView port = a.sliced(colon + 1);
    if (port.isEmpty() || port.size() > 5 || port[0] == u'0') return false;
    int value = 0;
    for (QChar c : port) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 65535;
}

// Where the scheme of a link would end: its first colon, when it stands
// before the first "/", "?" or "#"; -1 when there is none.
qsizetype SchemeColon(QStringView link) {
    for (qsizetype i = 0; i < link.size(); ++i) {
        switch (link[i].unicode()) {
        case u':': return i;
        case u'/': case u'?': case u'#': return -1;
        default: break;
        }
    }
    return -1;
}

}  // namespace

QString ResolveUrl(const QUrl& base, const QString& cleanedLink) {
    // A first segment holding a colon after something that cannot be a
    // scheme ("2:x.htm") is a relative path, as browsers read it; QUrl
    // takes such a reference for invalid unless the path says it is one.
    const qsizetype colon = SchemeColon(cleanedLink);
    if (colon >= 0 && !IsScheme(QStringView(cleanedLink).first(colon)))
        return ResolveUrl(base, QStringLiteral("./") + cleanedLink);
    // An empty reference is the base itself.
    const QUrl ref(cleanedLink, QUrl::TolerantMode);
    if (!ref.isValid() && !cleanedLink.isEmpty()) return cleanedLink;
    const QUrl absolute = base.resolved(ref);
    if (!absolute.isValid()) return cleanedLink;
    return absolute.toString(QUrl::FullyEncoded);
}

LinkResolver::LinkResolver(const QString& baseUrl) : base_(baseUrl, QUrl::TolerantMode) {
    const QString scheme = base_.scheme();
    plainBase_ = base_.isValid() && (scheme == u"http" || scheme == u"https") && base_.userInfo().isEmpty() &&
                 !base_.host().isEmpty() && !base_.hasFragment();
    if (!plainBase_) return;
    origin_ = scheme + QStringLiteral("://") + base_.authority(QUrl::FullyEncoded);
    path_ = base_.path(QUrl::FullyEncoded);
    if (base_.hasQuery()) query_ = QLatin1Char('?') + base_.query(QUrl::FullyEncoded);
    // The quick way writes the base's parts back as it read them.
    plainBase_ = origin_ + path_ + query_ == base_.toString(QUrl::FullyEncoded) &&
                 IsPlainAuthority(base_.authority(QUrl::FullyEncoded));
}

bool LinkResolver::Fast(QStringView link, QString& result) const {
    UrlBuffer out;
    if (!plainBase_ || link.isEmpty()) return false;
    // Every character plain, at most one "#" and it ending the query part.
    qsizetype query = -1, fragment = -1;
    for (qsizetype i = 0; i < link.size(); ++i) {
        const char16_t c = link[i].unicode();
        if (c == u'#') {
            if (fragment >= 0) return false;
            fragment = i;
        } else if (c == u'?') {
            if (query < 0 && fragment < 0) query = i;
        } else if (!IsPlain(c)) {
            return false;
        }
    }
    if (fragment == 0 || link.startsWith(u"//")) return false;
    const qsizetype pathEnd = query >= 0 ? query : (fragment >= 0 ? fragment : link.size());
    const QStringView tail = link.sliced(pathEnd);  // query and fragment, as written

    if (const qsizetype colon = SchemeColon(link); colon >= 0 && IsScheme(link.first(colon))) {
        // A scheme: only plain http(s) addresses go the quick way.
        qsizetype start;
        if (link.startsWith(u"http://")) start = 7;
        else if (link.startsWith(u"https://")) start = 8;
        else return false;
        qsizetype authEnd = start;
        while (authEnd < pathEnd && link[authEnd] != u'/') ++authEnd;
        if (!IsPlainAuthority(link.sliced(start, authEnd - start))) return false;
        Append(out, link.first(authEnd));
        AppendWithoutDots(link.sliced(authEnd, pathEnd - authEnd), out);
        Append(out, tail);
        result = QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
        return true;
    }

    const QStringView path = link.first(pathEnd);
    if (path.isEmpty() && query < 0) return false;
    Append(out, origin_);
    if (path.isEmpty()) {
        // Only a query (and fragment): the base's path with the link's
        // query. QUrl takes the dot segments out of the base's path here
        // too, though RFC 3986 keeps it as it stands.
        AppendWithoutDots(path_, out);
    } else if (path.startsWith(u'/')) {
        AppendWithoutDots(path, out);
    } else {
        // The base's directory (the root when its path is empty), then the
        // link; dot segments are taken out of the two joined.
        QVarLengthArray<char16_t, 512> joined;
        const QStringView dir = path_.isEmpty() ? QStringView(u"/") : QStringView(path_).first(path_.lastIndexOf(u'/') + 1);
        joined.append(dir.utf16(), dir.size());
        joined.append(path.utf16(), path.size());
        AppendWithoutDots(QStringView(joined.constData(), joined.size()), out);
    }
    Append(out, tail);
    result = QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
    return true;
}

QString LinkResolver::Resolve(QStringView link) const {
    QString out;
    if (Fast(link, out)) return out;
    return ResolveUrl(base_, link.toString());
}

bool LinkResolver::ResolvesItself(QStringView link) const {
    QString out;
    return Fast(link, out);
}

namespace {

inline bool IsTabOrNewline(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; }
inline bool IsControlOrSpace(QChar c) { return c.unicode() <= u' '; }

}  // namespace

QStringView ReadAsAddress(QString& address) {
    address.removeIf(IsTabOrNewline);
    QStringView view(address);
    while (!view.isEmpty() && IsControlOrSpace(view.front())) view = view.sliced(1);
    while (!view.isEmpty() && IsControlOrSpace(view.back())) view.chop(1);
    return view;
}

bool IsScriptAddress(QStringView address) {
    static constexpr QLatin1StringView kSchemes[] = {QLatin1StringView("javascript"), QLatin1StringView("vbscript"),
                                                     QLatin1StringView("data")};
    constexpr qsizetype kLongest = 10;
    char16_t scheme[kLongest];
    qsizetype length = 0;
    qsizetype i = 0;
    while (i < address.size() && IsControlOrSpace(address[i])) ++i;
    // Nearly every link begins "http" or with a path: one look settles it.
    if (i == address.size()) return false;
    switch (address[i].unicode() | 0x20) {
    case u'j': case u'v': case u'd': break;
    default: return false;
    }
    for (; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if (IsTabOrNewline(c)) continue;
        if (c == u':') break;
        // Any other character ends the look: it is no scheme, or none of these.
        if (length == kLongest || !IsAlnum(c)) return false;
        scheme[length++] = c | 0x20;  // a letter in lower case; a digit is no letter of these names
    }
    if (i == address.size()) return false;
    const QStringView found(scheme, length);
    for (QLatin1StringView name : kSchemes) {
        if (found == name) return true;
    }
    return false;
}

}  // namespace monitor
