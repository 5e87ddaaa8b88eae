#pragma once
// Picking the links and their anchor texts out of a monitored page and
// making the links absolute against the site's URL.
//
// Nothing here needs a form or the database: the crawler runs these in its
// main-thread steps and owns the lists they fill. A step that fails
// unexpectedly hands its fixed message to the caller's reporter and ends;
// its caller goes on.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <functional>

#include "monitor/linkurl.h"

namespace monitor {

// The patterns, exactly as the regex engine (platform::RegExpr) reads them.
// FindAnchor, FindLink and FindTitle give the same matches as the engine
// running them, with work bounded by the text's length (see there).
inline constexpr const char kAnchorPattern[] = "<a\\s+[^>]*?href\\s*?=[^>]*?[^>]*?>.*?</a>";
inline constexpr const char kLinkPattern[] = "href=\\s*[\"']?(/|../|./)*\\w\\S*[\"']?";
inline constexpr const char kTitlePattern[] = ">.*?<";

// The anchor text of an anchor that has none.
inline constexpr const char kBlankTitle[] = "Blank";

// The messages of the parse steps' failure boxes.
inline constexpr const char kExtractAnchorsError[] = "Get Next Url Error Row 928";
inline constexpr const char kFilterAnchorError[] = "ParseURL Error Row 1033";
inline constexpr const char kExtractLinksError[] = "GetSecontWeb Error Row388";
inline constexpr const char kResolveLinkError[] = "Link Error row 711";
// For the crawler's own operations on the anchor list.
inline constexpr const char kInitListError[] = "InitList Error Row 939";
inline constexpr const char kDeleteLinkError[] = "Delete Link Error Row 211";

// Shows a failure message (on the main thread, in a plain box). An empty
// reporter drops the message.
using Reporter = std::function<void(const QString& message)>;

// One link of a page (and of the not-yet-stored list): the absolute URL,
// the site's stored name and the anchor text, cut to the news columns.
struct PageLink {
    QString Url;
    QString Site;
    QString Title;
    friend bool operator==(const PageLink&, const PageLink&) = default;
};

// Moved in memory as a block when the list grows.
}  // namespace monitor
Q_DECLARE_TYPEINFO(monitor::PageLink, Q_RELOCATABLE_TYPE);
namespace monitor {

// The kept anchor elements of a page, as views into the page text: the
// list lives only as long as the page it was parsed from (the crawler
// empties it in the same step), and a page of half a million anchors would
// otherwise be copied once more, anchor by anchor.
using AnchorList = QList<QStringView>;
using LinkList = QList<PageLink>;  // the links of a page, in page order

// The site a page belongs to: its monitored URL (the base of relative
// links) and its stored name, which every link of the page carries.
struct ParseSite {
    ParseSite(const QString& monitoredUrl, const QString& storedName);
    QString url;
    QString storedName;
    LinkResolver resolver;  // `url` read once for all links of the page
};

// Where a match lies in the text searched; pos -1 when there is none.
struct TextSpan {
    qsizetype pos = -1;
    qsizetype len = 0;
    bool found() const { return pos >= 0; }
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The parse: every match of the anchor pattern goes through FilterAnchor;
// when there was at least one, ExtractLinks turns `anchors` into `links`.
// The views added to `anchors` point into `page`.
void ExtractAnchors(const QString& page, const ParseSite& site, AnchorList& anchors, LinkList& links,
                    const Reporter& report);

// Drops an anchor holding "javascript", "<img", "onclick" or "mms" (case
// as written, anywhere in the element); appends any other to `anchors`
// (the view itself: the text it points into must outlive the list).
void FilterAnchor(QStringView anchor, AnchorList& anchors, const Reporter& report);
bool KeepAnchor(QStringView anchor);
// The same filter for a link whose address was spelled with character
// references: false when the decoded address holds "javascript" or "mms"
// (case as written).
bool KeepDecodedLink(QStringView link);

// One link per anchor that matches the link pattern, in order.
void ExtractLinks(const AnchorList& anchors, const ParseSite& site, LinkList& links, const Reporter& report);

// The text between the anchor's start tag and its next tag ("<b>" and
// "</b>" taken out first when "<b>" occurs), untrimmed, with its character
// references decoded; "Blank" if empty.
QString GetAnchorTitle(QStringView anchor);

// Makes the link text (the link match after "href=") absolute, once
// cleaned (CleanLinkText) and its character references decoded, and
// appends it with the site's stored name and the title. A decoded address
// is read as a browser reads it (ReadAsAddress) and goes through
// KeepDecodedLink. An empty text, and a link that resolves to a script
// address (IsScriptAddress), add nothing.
void ResolveLink(QStringView linkText, const QString& title, const ParseSite& site, LinkList& links,
                 const Reporter& report);

// The quote and space removal and the cut at the first ">" of a link text,
// then the tabs, line breaks and form feeds around it taken off.
QString CleanLinkText(QStringView linkText);

// The next match of the anchor pattern at or after `from`.
TextSpan FindAnchor(QStringView page, qsizetype from);
// The first match of the link pattern in an anchor.
TextSpan FindLink(QStringView anchor);
// The first match of the title pattern.
TextSpan FindTitle(QStringView anchor);

// A text cut to the size of the news table's text columns, never between
// the two halves of a surrogate pair.
QString CutToColumn(QString text);

// How a Content-Type value or a <meta> tag names its character set; group
// 1 is the label.
inline constexpr const char kCharsetPattern[] = "(?i)charset\\s*=\\s*[\"']?\\s*([^\"';\\s,>/]+)";
// Group 1 of the first match of kCharsetPattern, or "" (in time bounded by
// the text's length).
QString CharsetLabel(QStringView text);

// The page text from the bytes as fetched: the character set named by the
// HTTP Content-Type header, else by a <meta> tag near the top of the page,
// else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodePage(const QByteArray& body, const QString& contentTypeHeader);

}  // namespace monitor
