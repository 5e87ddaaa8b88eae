#pragma once
// The Delete URL dialog: the monitored URLs with their sites, and the
// deletion of one.

#include <QTreeWidget>

#include "config/dialog.h"

class Tfrmaddedit1 : public TConfigDialog {
    Q_OBJECT
public:
    Tfrmaddedit1();

    QLabel* Label1;  // on the strip
    // Columns "Website" and "URL"; a third, hidden column holds the row's
    // NEWSID.
    QTreeWidget* listview1;
    QPushButton* Button3;  // "&Delete", the default button
    QPushButton* Button2;  // "&Exit", Escape

    void FillSiteList();
    void Button3Click();
    void DeleteSelectedSite(QTreeWidgetItem* row);
    void Button2Click() { reject(); }

    // However the dialog closes, the Websites group is rebuilt.
    void done(int r) override;

protected:
    void FormShow() override { FillSiteList(); }
};

extern Tfrmaddedit1* frmaddedit1;
