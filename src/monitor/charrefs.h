#pragma once
// HTML's character references in the links and anchor texts of a page:
// "&amp;", "&#39;", "&#x2019;", "&eacute;" stand for the characters a
// browser shows and follows, so they are stored as those characters.

#include <QString>
#include <QStringView>

namespace monitor {

// Decodes the references of `text` into `out` as HTML does: named ones,
// decimal "&#n;" and hexadecimal "&#xh;". Only a reference ended by ";" is
// decoded; an unknown or unterminated one stays as written. A number that
// is 0, a surrogate or beyond U+10FFFF becomes U+FFFD, and 0x80 to 0x9F
// the Windows-1252 character of that byte, as browsers read them.
// Returns false, leaving `out` alone, when there is nothing to decode: a
// text without "&" costs one scan for it.
bool DecodeCharacterReferences(QStringView text, QString& out);

// The text with its references decoded.
QString DecodedCharacterReferences(QStringView text);

}  // namespace monitor
