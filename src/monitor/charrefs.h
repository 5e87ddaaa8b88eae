#pragma once
// HTML's character references in the links and anchor texts of a page:
// "&amp;", "&#39;", "&#x2019;", "&eacute;" stand for the characters a
// browser shows and follows, so they are stored as those characters.

#include <QString>
#include <QStringView>

namespace monitor {

// Where the text stands in the page: HTML reads a reference in an
// attribute's value (a link) a little differently from one in the text.
enum class ReferenceContext { Text, Attribute };

// Decodes the references of `text` into `out` as HTML does: named ones,
// decimal "&#n" and hexadecimal "&#xh", each ended by ";" or not. A name
// without ";" is read only when it is one of HTML's legacy names ("amp",
// "copy", "eacute"...), the longest that the letters after "&" begin with;
// in an attribute such a name that "=", a letter or a digit follows stays
// as written ("?a=1&copy=2" keeps its parameter). An unknown reference
// stays as written. A number that is 0, a surrogate or beyond U+10FFFF
// becomes U+FFFD, and 0x80 to 0x9F the Windows-1252 character of that
// byte, as browsers read them.
// Returns false, leaving `out` alone, when there is nothing to decode: a
// text without "&" costs one scan for it.
bool DecodeCharacterReferences(QStringView text, QString& out, ReferenceContext context);

// The text with its references decoded.
QString DecodedCharacterReferences(QStringView text, ReferenceContext context);

}  // namespace monitor
