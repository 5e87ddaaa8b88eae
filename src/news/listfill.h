#pragma once
// The list filler: fills the two news lists of the main window from a list
// query. It is a worker object that is never started; its fill runs on the
// caller's (the main) thread, inside the click that asked for the list.

#include "news/rules.h"
#include "platform/worker.h"

class Tfrmmain;

class mymath2 : public platform::TThread {
public:
    // Created suspended, for the given main window.
    explicit mymath2(Tfrmmain& form);
    ~mymath2() override;

    // Keeps the query and fills the lists from it before returning.
    void ShowQuery(const news::ListQuery& query);
    // Fills the lists from the kept query: rows 1 to 100 into ListView1,
    // 101 to 800 into ListView2, or the row "Have no news". Errors end the
    // fill where they happen; a missing picture of the paging button or a
    // query that cannot be read leaves the lists as they were.
    void FillNewsLists();

protected:
    void Execute() override;

private:
    Tfrmmain& form_;
    news::ListQuery query_;
};
