/*
 * Keeps one TwebForm for the program, built on the data module's ZConnection1 and rebuilt whenever
 * that connection object changes.
 */
#include "monitor/webman.h"

#include "data/dataM.h"

TwebForm* webForm = nullptr;

TwebForm::TwebForm(platform::db::Connection& connection)
    : ZRWew(connection),
      ReadQuery(connection),
      readonly(connection),
      ZQNew(connection),
      ZQuery1(connection),
      ZQuery2(connection),
      ZQuery3(connection),
      StoredUrls(connection),
      connection_(connection) {}

TwebForm& WebForm() {
    if (!frmDataM) throw platform::db::DbError(QStringLiteral("no data module"));
    // Comparing addresses catches a replaced data module: the old form's queries are bound to the
    // old connection, so the form is deleted and a new one made.
    if (!webForm || &webForm->Connection() != &frmDataM->ZConnection1) {
        delete webForm;
        webForm = new TwebForm(frmDataM->ZConnection1);
    }
    return *webForm;
}
