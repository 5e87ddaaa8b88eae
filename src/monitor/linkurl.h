#pragma once
// Making the links of a page absolute against the site's URL, quickly.
//
// QUrl resolves a reference in about a microsecond, which on a page of half
// a million links is most of the parse. The links of real pages are nearly
// all plain: a relative path, or an http(s) address, made of characters
// that need no encoding. LinkResolver resolves those itself, following RFC
// 3986 as QUrl does and giving the same text as
// base.resolved(ref).toString(QUrl::FullyEncoded); anything else goes to
// QUrl.

#include <QString>
#include <QStringView>
#include <QUrl>

namespace monitor {

class LinkResolver {
public:
    explicit LinkResolver(const QString& baseUrl);

    // The link made absolute against the base, as QUrl gives it; a text
    // that is no URL at all is kept as it stands.
    QString Resolve(QStringView link) const;

    // Whether Resolve took its own way for this link (for the tests).
    bool ResolvesItself(QStringView link) const;

    const QUrl& Base() const { return base_; }

private:
    bool Fast(QStringView link, QString& result) const;

    QUrl base_;
    bool plainBase_ = false;  // scheme and authority that the quick way can reuse
    QString origin_;          // "scheme://authority"
    QString path_;            // the base's path, encoded
    QString query_;           // with its "?", or empty when it has none
};

// The reference resolution of QUrl: base.resolved(link), fully encoded. A
// link whose first segment holds a colon after something that cannot be a
// scheme ("2:x.htm", "my_page:x") is a relative path, as browsers read it;
// a text that is no URL at all is kept as it stands.
QString ResolveUrl(const QUrl& base, const QString& cleanedLink);

// An address as a browser reads it before anything else: every tab, line
// feed and carriage return taken out of `address` (in place), and the
// control characters and spaces around what is left not part of it.
QStringView ReadAsAddress(QString& address);

// Whether the address, read as a browser reads it, has the scheme
// "javascript", "vbscript" or "data", in any case: opening it would run a
// script or show a document made by whoever wrote it.
bool IsScriptAddress(QStringView address);

}  // namespace monitor
