#pragma once
// The site monitor's holder of query objects: a form that is never shown.
// Every query object is bound to the shared connection and is used on the
// main thread only, inside the crawler's main-thread steps.

#include "monitor/storage.h"
#include "platform/db/connection.h"

class TwebForm {
public:
    explicit TwebForm(platform::db::Connection& connection);

    platform::db::Connection& Connection() { return connection_; }

    platform::db::Query ZRWew;      // walks the work queue during a pass
    platform::db::Query ReadQuery;  // empties and fills the work queue
    platform::db::Query readonly;   // first-rows tests, ITEM walk, news insert, count row
    platform::db::Query ZQNew;      // COLLATE3 inserts while `readonly` walks ITEM
    platform::db::Query ZQuery1;    // the highest NEWSID of a site table
    platform::db::Query ZQuery2;    // reading a site's count row
    platform::db::Query ZQuery3;    // inserting a site's count row

    // The URLs stored for each site, as the crawler's visits have read them.
    monitor::StoredUrlCache StoredUrls;

private:
    platform::db::Connection& connection_;
};

// The program's holder, bound to the data module's connection. Made at its
// first use (the data module is made after the main window), and made
// again when the data module has been replaced. Throws
// platform::db::DbError while there is no data module.
extern TwebForm* webForm;
TwebForm& WebForm();
