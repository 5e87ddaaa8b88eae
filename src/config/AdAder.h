#pragma once
// The Add URL dialog, and the registration of a site from the dialog or
// from the main window's address box.

#include <QLineEdit>

#include "config/dialog.h"

class TfrmAdAder : public TConfigDialog {
    Q_OBJECT
public:
    TfrmAdAder();

    QLabel* Label5;  // on the strip
    QLabel* Label1;
    QLineEdit* Edit1;  // Website
    QLabel* Label2;
    QLineEdit* Edit2;  // URL
    QPushButton* Button1;  // "&Ok", the default button
    QPushButton* Button2;  // "&Cancel", Escape

    // Checks the two fields, registers the site, closes and rebuilds the
    // Websites group.
    void Button1Click();
    void Button2Click() { reject(); }

    // Registers the page of the main window's address box.
    void AddURL();

    // The address-box path: `name` is the name taken from the URL.
    void RegisterSite(const QString& name, const QString& url);
    // The dialog path, on the two field texts: when it ends Edit1 holds the
    // stored name and Edit2 the stored URL.
    void RegisterSiteFromDialog();

    // The crawler's queue rebuild sets both while it copies REQUESTURL.
    static void SetQueueRebuildFlag(const QString& text);
    static void SetQueueRebuildFlag2(const QString& text);

    // How often AddURL checks the queue flags, a second apart, before it
    // goes on; how long a registration pauses when the rebuild is under way.
    int QueueWaitChecks = 3;
    int QueueWaitMs = 1000;

private:
    // One pause of QueueWaitMs while QueueRebuildFlag2 is "yes".
    void PauseWhileQueueRebuilds();
};

extern TfrmAdAder* frmAdAder;
