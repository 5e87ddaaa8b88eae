#pragma once
// The per-user registry the program reads and writes (the home page, the
// Favorites folder): string values under keys such as
// "Software\Microsoft\Internet Explorer\Main", kept in an ini-style file.
//
// The file holds one "[key]" section per key, written verbatim (backslashes
// and all), and "value=text" lines under it. Keys and value names compare
// without regard to case, as the registry's do; texts are trimmed on reading.
// The file is re-read on every call, so several copies of the program (and
// tests) see each other's writes.

#include <QString>

namespace platform {

// Where the store lives: the path set by SetRegistryPath if any, else the
// environment variable MARLUNE_REGISTRY if set, else
// <generic config location>/marlune/registry.ini.
QString RegistryPath();
// Points the store at another file; an empty path goes back to the default.
void SetRegistryPath(const QString& path);

// The text of `value` under `key`. `found` (when given) tells whether the
// value exists; a missing key, value or file gives an empty text.
QString ReadRegistryString(const QString& key, const QString& value, bool* found = nullptr);

// Sets `value` under `key` to `text`, creating the key, the file and its
// folder as needed. Returns false, writing nothing, when the file cannot be
// saved or when the file could not hold the names or the text so that they
// read back as given: a line break anywhere, an empty key or value name, a
// key holding "]", a value name holding "=" or beginning with "[" or ";",
// blanks around a name or the text (the reader trims them), a name or text
// that is not valid UTF-16 (a lone surrogate, which UTF-8 cannot hold).
bool WriteRegistryString(const QString& key, const QString& value, const QString& text);

}  // namespace platform
