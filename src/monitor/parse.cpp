#include "monitor/parse.h"

#include "data/schema.h"
#include "monitor/charrefs.h"
#include "monitor/textscan.h"
#include "platform/regexpr.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <sys/mman.h>
#include <cstdint>

namespace monitor {

namespace {

void Report(const Reporter& report, const char* message) {
    if (report) report(QString::fromLatin1(message));
}

// The engine's \s: space, tab, line feed, carriage return, form feed.
inline bool IsSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

// The engine's \w: ASCII letters, digits and "_".
inline bool IsWord(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

inline bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

// Large lists are backed by huge pages where the system allows it:
// first-touching a list of half a million links a page at a time costs
// more than filling it.
void HugePages(const void* p, std::size_t bytes) {
    constexpr std::size_t kHuge = 2u << 20;
    if (bytes < 2 * kHuge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

using scan::Find;
using scan::IndexOf;
using scan::StandsAt;

QStringView AnchorTitle(QStringView anchor, QString& stripped, QString& decoded);

// The last "href" in [from, end) that is followed by spaces and "=", all
// before `end`; -1 when there is none.
qsizetype LastHrefAssignment(QStringView t, qsizetype from, qsizetype end) {
    qsizetype last = -1;
    const QStringView tag = t.sliced(from, end - from);
    for (qsizetype h = Find(tag, u"href"); h >= 0; h = Find(tag, u"href", h + 4)) {
        qsizetype j = h + 4;
        while (j < tag.size() && IsSpace(tag[j])) ++j;
        if (j < tag.size() && tag[j] == u'=') last = from + h;
    }
    return last;
}

}  // namespace

ParseSite::ParseSite(const QString& monitoredUrl, const QString& storedName)
    : url(monitoredUrl), storedName(storedName), resolver(monitoredUrl) {}

// What kAnchorPattern matches, worked out: "<a" and a space; then, before
// the first ">" after it (the tag's end), an "href" that follows the space
// and is followed by spaces and "="; then everything up to the first
// "</a>" after the tag's end. The engine finds this by backtracking, which
// costs the rest of the page for every "<a" that has no "</a>" behind it
// (minutes on a page of unclosed anchors) and gives up, reporting no
// match, on an anchor longer than its backtracking limit. This scan gives
// the same matches in one pass: each tag is searched once however many
// "<a" it holds, and a page with no "</a>" or no ">" left cannot match any
// more.
TextSpan FindAnchor(QStringView t, qsizetype from) {
    const qsizetype n = t.size();
    qsizetype tagEnd = -1;    // the first ">" after the current tag's "<a"
    qsizetype lastHref = -1;  // its last usable "href", see LastHrefAssignment
    qsizetype pos = from;
    for (;;) {
        const qsizetype p = Find(t, u"<a", pos);
        if (p < 0 || p + 2 >= n) return {};
        if (!IsSpace(t[p + 2])) {
            pos = p + 1;
            continue;
        }
        // A later "<a" inside the same tag shares its end and its hrefs.
        if (tagEnd < p + 3) {
            tagEnd = IndexOf(t, u'>', p + 3);
            if (tagEnd < 0) return {};
            lastHref = LastHrefAssignment(t, p + 3, tagEnd);
        }
        if (lastHref < p + 3) {
            pos = p + 1;
            continue;
        }
        const qsizetype close = Find(t, u"</a>", tagEnd + 1);
        if (close < 0) return {};
        return {p, close + 4 - p};
    }
}

// What kLinkPattern matches, worked out. For each "href=" in turn: the
// spaces after it, greedily and then one fewer at a time, an optional
// quote, then the group (/|../|./) repeated, then a word character, then
// everything up to the next space. The group's alternatives overlap (a run
// of "/" can be split in exponentially many ways), so the engine's
// backtracking explodes on an anchor with a long run of slashes and gives
// up, missing a later good "href=". Here the engine's search order is
// followed exactly, but each position is settled once: First[x], the word
// character at which the group's repetition starting at x first succeeds
// (or -1), depends only on First[x+1..x+3], so a right-to-left sweep with
// three values in hand settles them all.
TextSpan FindLink(QStringView a) {
    const qsizetype n = a.size();
    auto slashAt = [&](qsizetype i) { return i < n && a[i] == u'/'; };
    for (qsizetype s = Find(a, u"href="); s >= 0; s = Find(a, u"href=", s + 1)) {
        const qsizetype start = s + 5;
        qsizetype spacesEnd = start;
        while (spacesEnd < n && IsSpace(a[spacesEnd])) ++spacesEnd;
        // The repetition cannot cross three characters without a "/": it
        // stops at the first such window after the last place it may begin.
        qsizetype top = spacesEnd + 1;
        while (slashAt(top) || slashAt(top + 1) || slashAt(top + 2)) ++top;

        // The sweep meets the places the repetition may begin in the order
        // the engine tries them: after the quote (if there is one), then
        // after all the spaces, then after one fewer, and so on.
        const bool quoted = spacesEnd < n && IsQuote(a[spacesEnd]);
        qsizetype word = -1;
        qsizetype r1 = -1, r2 = -1, r3 = -1;  // First[x+1], First[x+2], First[x+3]
        for (qsizetype x = top; x >= start; --x) {
            qsizetype r = -1;
            if (slashAt(x)) r = r1;                    // "/"
            if (r < 0 && slashAt(x + 2)) r = r3;       // "../"
            if (r < 0 && slashAt(x + 1)) r = r2;       // "./"
            if (r < 0 && x < n && IsWord(a[x])) r = x;  // leave the group, \w
            if (r >= 0 && (x <= spacesEnd || (x == spacesEnd + 1 && quoted))) {
                word = r;
                break;
            }
            r3 = r2;
            r2 = r1;
            r1 = r;
        }
        if (word < 0) continue;
        qsizetype end = word + 1;
        while (end < n && !IsSpace(a[end])) ++end;
        return {s, end - s};
    }
    return {};
}

// One walk over the anchor, looking at each place for the word that may
// begin there.
bool KeepAnchor(QStringView anchor) {
    const qsizetype n = anchor.size();
    for (qsizetype i = 0; i < n; ++i) {
        QStringView word;
        switch (anchor[i].unicode()) {
        case u'j': word = u"javascript"; break;
        case u'<': word = u"<img"; break;
        case u'o': word = u"onclick"; break;
        case u'm': word = u"mms"; break;
        default: continue;
        }
        if (n - i >= word.size() && StandsAt(anchor, i, word)) return false;
    }
    return true;
}

// Only links spelled with references come here, so the words are simply
// searched for.
bool KeepDecodedLink(QStringView link) { return Find(link, u"javascript") < 0 && Find(link, u"mms") < 0; }

void ExtractAnchors(const QString& page, const ParseSite& site, AnchorList& anchors, LinkList& links,
                    const Reporter& report) {
    try {
        if (page.isEmpty()) return;
        // Room for an anchor every 32 characters, about what a page made of
        // nothing but links holds: untouched room costs no memory.
        anchors.reserve(anchors.size() + page.size() / 32);
        HugePages(anchors.data() + anchors.size(), (anchors.capacity() - anchors.size()) * sizeof(QStringView));
        bool any = false;
        for (TextSpan m = FindAnchor(page, 0); m.found(); m = FindAnchor(page, m.pos + m.len)) {
            any = true;
            FilterAnchor(QStringView(page).sliced(m.pos, m.len), anchors, report);
        }
        if (any) ExtractLinks(anchors, site, links, report);
    } catch (...) {
        Report(report, kExtractAnchorsError);
    }
}

void FilterAnchor(QStringView anchor, AnchorList& anchors, const Reporter& report) {
    try {
        if (KeepAnchor(anchor)) anchors.append(anchor);
    } catch (...) {
        Report(report, kFilterAnchorError);
    }
}

void ExtractLinks(const AnchorList& anchors, const ParseSite& site, LinkList& links, const Reporter& report) {
    try {
        links.reserve(links.size() + anchors.size());
        HugePages(links.data() + links.size(), (links.capacity() - links.size()) * sizeof(PageLink));
        // Anchor texts repeat ("more", "News"): a title equal to the one
        // before shares its text instead of taking memory of its own.
        QString title;
        QString stripped;
        QString decoded;
        for (const QStringView anchor : anchors) {
            const TextSpan m = FindLink(anchor);
            if (!m.found()) continue;
            const QStringView text = AnchorTitle(anchor, stripped, decoded);
            if (title.isNull() || text != title) title = text.data() == decoded.constData() ? decoded : text.toString();
            ResolveLink(anchor.sliced(m.pos + 5, m.len - 5), title, site, links, report);
        }
    } catch (...) {
        Report(report, kExtractLinksError);
    }
}

// What kTitlePattern matches: the first ">" and the first "<" after it
// (when that "<" is missing, no later ">" has one either). The engine's
// lazy ".*?" counts every character against its backtracking limit and
// reports no match on a title of some million characters.
TextSpan FindTitle(QStringView anchor) {
    const qsizetype open = IndexOf(anchor, u'>');
    if (open < 0) return {};
    const qsizetype close = IndexOf(anchor, u'<', open + 1);
    if (close < 0) return {};
    return {open, close + 1 - open};
}

namespace {

// GetAnchorTitle as a view, into the anchor, into `stripped` (which holds
// the anchor without its bold tags, when it has any) or into `decoded` (the
// title with its character references decoded, when it has any).
QStringView AnchorTitle(QStringView anchor, QString& stripped, QString& decoded) {
    static const QString blank = QString::fromLatin1(kBlankTitle);
    QStringView text = anchor;
    if (Find(anchor, u"<b>") >= 0) {
        stripped = anchor.toString();
        stripped.remove(QLatin1StringView("<b>"));
        stripped.remove(QLatin1StringView("</b>"));
        text = stripped;
    }
    const TextSpan m = FindTitle(text);
    if (!m.found() || m.len <= 2) return blank;
    // The text between the tags is HTML: "&amp;" is the "&" the page shows.
    const QStringView title = text.sliced(m.pos + 1, m.len - 2);
    return DecodeCharacterReferences(title, decoded, ReferenceContext::Text) ? QStringView(decoded) : title;
}

}  // namespace

QString GetAnchorTitle(QStringView anchor) {
    QString stripped;
    QString decoded;
    return AnchorTitle(anchor, stripped, decoded).toString();
}

namespace {

// CleanLinkText into a buffer on the stack: most links are short, and a
// page may hold half a million of them.
using LinkBuffer = QVarLengthArray<char16_t, 256>;

QStringView CleanInto(QStringView text, LinkBuffer& out) {
    // Which quote goes is decided over the whole text; then the text is cut
    // at its first ">", which the removals do not move past anything.
    const char16_t quote = scan::Contains(text, u'"') ? u'"' : (scan::Contains(text, u'\'') ? u'\'' : u' ');
    if (const qsizetype gt = IndexOf(text, u'>'); gt >= 0) text = text.first(gt);
    out.clear();
    for (QChar c : text) {
        if (c != quote && c != u' ') out.append(c.unicode());
    }
    // Tabs and line breaks around the link are layout, as browsers read it.
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && IsSpace(out[begin])) ++begin;
    while (end > begin && IsSpace(out[end - 1])) --end;
    return QStringView(out.constData() + begin, end - begin);
}

}  // namespace

QString CleanLinkText(QStringView text) {
    LinkBuffer buffer;
    return CleanInto(text, buffer).toString();
}

void ResolveLink(QStringView linkText, const QString& title, const ParseSite& site, LinkList& links,
                 const Reporter& report) {
    try {
        if (linkText.isEmpty()) return;
        LinkBuffer buffer;
        QStringView link = CleanInto(linkText, buffer);
        // The attribute's value is HTML: "?a=1&amp;b=2" links to "?a=1&b=2".
        QString decoded;
        if (DecodeCharacterReferences(link, decoded, ReferenceContext::Attribute)) {
            link = ReadAsAddress(decoded);
            // "j&#97;vascript:" is the script link the filter drops when
            // written plainly.
            if (!KeepDecodedLink(link)) return;
        }
        QString url = site.resolver.Resolve(link);
        // Whatever its spelling, a script or inline document is no news.
        if (IsScriptAddress(url)) return;
        links.append(PageLink{CutToColumn(std::move(url)), site.storedName, CutToColumn(title)});
    } catch (...) {
        Report(report, kResolveLinkError);
    }
}

QString CutToColumn(QString text) {
    qsizetype n = data::kNewsTextLength;
    if (text.size() <= n) return text;
    if (text[n - 1].isHighSurrogate()) --n;
    text.truncate(n);
    return text;
}

// --- Character sets -------------------------------------------------------

namespace {

// How far into the page a <meta> naming the character set is looked for.
constexpr qsizetype kMetaScanBytes = 4096;

// A charset label as the decoder should see it. Pages labelled Latin-1 or
// ASCII are written in Windows-1252 in practice (browsers read them so),
// and GB2312 pages use the whole of GBK.
QString DecoderName(QString label) {
    label = label.trimmed().toLower();
    static const QStringList kWestern = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",  "l1",
                                         "us-ascii",   "ascii",     "cp1252",     "x-cp1252", "windows-1252"};
    static const QStringList kChinese = {"gb2312", "gb_2312-80", "csgb2312", "x-gbk", "gbk"};
    if (kWestern.contains(label)) return QStringLiteral("windows-1252");
    if (kChinese.contains(label)) return QStringLiteral("gbk");
    return label;
}

bool DecodeAs(const QString& label, const QByteArray& body, QString& text) {
    if (label.isEmpty()) return false;
    const QByteArray name = DecoderName(label).toLatin1();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) return false;
    text = decoder.decode(body);
    return true;
}

}  // namespace

// What kCharsetPattern matches, worked out: "charset" in any case, blanks,
// "=", blanks, an optional quote, blanks, then the label. Each of these
// steps can go only one way, so the first "charset" that is followed so
// gives the engine's match. The engine instead tries every split of a run
// of blanks between its three blank steps, which costs the square of the
// run's length (minutes for a header of a million blanks).
QString CharsetLabel(QStringView text) {
    const QStringView name = u"charset";
    const qsizetype n = text.size();
    auto isLabelEnd = [](QChar c) {
        return IsSpace(c) || IsQuote(c) || c == u';' || c == u',' || c == u'>' || c == u'/';
    };
    for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        qsizetype i = at + name.size();
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || text[i] != u'=') continue;
        ++i;
        while (i < n && IsSpace(text[i])) ++i;
        if (i < n && IsQuote(text[i])) ++i;
        while (i < n && IsSpace(text[i])) ++i;
        const qsizetype start = i;
        while (i < n && !isLabelEnd(text[i])) ++i;
        if (i > start) return text.sliced(start, i - start).toString();
    }
    return QString();
}

QString DecodePage(const QByteArray& body, const QString& contentTypeHeader) {
    QString text;
    if (DecodeAs(CharsetLabel(contentTypeHeader), body, text)) return text;

    const QString head = QString::fromLatin1(body.left(kMetaScanBytes));
    platform::RegExpr meta(QStringLiteral("(?i)<meta[\\s/][^>]*>"));
    for (bool ok = meta.Exec(head); ok; ok = meta.ExecNext()) {
        QString label = CharsetLabel(meta.Match());
        // A page that reached us as bytes of an ASCII-based charset cannot
        // be UTF-16, whatever its tag says.
        if (label.startsWith(QLatin1StringView("utf-16"), Qt::CaseInsensitive)) label = QStringLiteral("utf-8");
        if (DecodeAs(label, body, text)) return text;
    }

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    DecodeAs(QStringLiteral("windows-1252"), body, text);
    return text;
}

}  // namespace monitor
