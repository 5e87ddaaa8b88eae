#pragma once
// Site registration: a unique stored name, the site's news table (or an
// overflow table in its place), and its REQUESTURL and WEBNAME rows.
//
// Only two statements put a name into SQL text, the two table creations,
// and only a name that monitor::CheckedTableName accepts and that Firebird
// can take as an unquoted identifier. A stored name that is not such a plain
// identifier (an apostrophe, characters outside ASCII, too long) takes the
// overflow route at once; every other value is a parameter.

#include <QString>
#include <functional>

namespace platform::db {
class Connection;
}

namespace config {

// The two ways in: the address box (a name taken from the URL) and the
// Add URL dialog (a typed name).
enum class RegistrationPath { AddressBox, Dialog };

// The longest table name Firebird 3 takes.
inline constexpr int kMaxTableNameLength = 31;
// How many overflow numbers are tried when the next one is taken already.
inline constexpr int kOverflowTries = 10;
// The prefix of every overflow table's name.
inline constexpr const char* kOverflowPrefix = "marlErrorWeb";

// Step 1: the dialog always puts "marl" in front; the address box only when
// the name does not begin with it already (case counts).
QString PrefixedName(const QString& name, RegistrationPath path);
// Removes the 32 punctuation and space characters that a stored name never
// holds; everything else stays.
QString CleanedName(const QString& candidate);
// A URL that begins with "." gets "z" in front; no other URL changes.
QString FixedUrl(const QString& url);
// True when the name can be spliced into SQL as a news table's name.
bool CanNameTable(const QString& storedName);

// The first of base, base0, base1, ... that is no WEBNAME (exact
// comparison) and no DELETE_WEB_NAME (ignoring case: table names ignore
// it, and the purge of a deleted site must not drop a new site's table).
QString UniqueCandidate(platform::db::Connection& c, const QString& base);

// Creates the site's news table; when that fails (or the name cannot name
// a table) an overflow table "marlErrorWeb" + n is made instead and
// recorded in ERRORTABLESUM. Returns the name of the table made. Throws
// when no table could be made.
QString CreateSiteTable(platform::db::Connection& c, const QString& storedName);

// True when a REQUESTURL row's URL equals `url` exactly.
bool UrlMonitored(platform::db::Connection& c, const QString& url);

// Steps 3 to 9 of a registration, on the caller's working texts: `name`
// (prefixed) ends as the stored name and `url` as the stored URL, also when
// a step throws. `beforeRows` runs between the table and the rows.
// When the WEBNAME row cannot be written the REQUESTURL row just written is
// taken back, so the crawler never visits a site that the side bar cannot
// show; the table made stays.
void Register(platform::db::Connection& c, QString& name, QString& url,
              const std::function<void()>& beforeRows = {});

// The site name that the address box's URL gives (empty when it gives none).
QString SiteNameFromUrl(const QString& url);

}  // namespace config
