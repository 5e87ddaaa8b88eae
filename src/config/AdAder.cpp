/*
 * Both ways of adding a site end in config::Register: the dialog path checks the two fields and
 * writes what Register made of them back into the fields, and the address-box path checks the main
 * window's address box and marks the main window busy while Register runs. Both paths hand
 * Register a callback that pauses while the crawler's queue rebuild is under way, and both rebuild
 * the Websites group afterwards. The two queue flags are static and set from outside through
 * SetQueueRebuildFlag and SetQueueRebuildFlag2.
 */
#include "config/AdAder.h"

#include <QComboBox>
#include <QThread>

#include "config/registration.h"
#include "config/sql.h"
#include "monitor/ThreeUnit2.h"
#include "shell/main.h"

TfrmAdAder* frmAdAder = nullptr;

using config::RegistrationPath;

namespace {

const QString kHint = QStringLiteral("Hint");

// Every refusal in this file goes through here, titled kHint, with no icon unless one is given.
void Tell(QWidget* parent, const QString& text, platform::MsgIcon icon = platform::MsgIcon::None) {
    platform::MessageBox(parent, text, kHint, icon);
}

bool HoldsHttp(const QString& url) { return url.contains(QLatin1String("http"), Qt::CaseInsensitive); }


// True while either flag reads "yes"; AddURL polls this before it goes on.
bool QueueRebuilding() {
    return QueueRebuildFlag.Is(QStringLiteral("yes")) || QueueRebuildFlag2.Is(QStringLiteral("yes"));
}

}  // namespace

TfrmAdAder::TfrmAdAder() : TConfigDialog(QStringLiteral("Add URL"), QSize(360, 150)) {
    Label5 = StripCaption;
    Label1 = MakeLabel(QStringLiteral("Website:"), 15, 40);
    Edit1 = new QLineEdit(this);
    Label2 = MakeLabel(QStringLiteral("URL: "), 15, 72);
    Edit2 = new QLineEdit(QStringLiteral("http://"), this);
    PlaceFieldRows({{Label1, Edit1}, {Label2, Edit2}}, 90);
    Edit2->setToolTip(QStringLiteral("Http://"));
    Button1 = MakeButton(QStringLiteral("&Ok"), 180, 112, [this] { Button1Click(); });
    Button1->setDefault(true);
    Button2 = MakeButton(QStringLiteral("&Cancel"), 270, 112, [this] { Button2Click(); });
}

// The checks run in order and the first that fails shows its box and returns with the dialog still
// open; only when all pass is the site registered and the dialog accepted.
void TfrmAdAder::Button1Click() {
    if (Edit1->text().isEmpty()) return Tell(this, QStringLiteral("The name of website is blank"));
    if (Edit2->text().isEmpty()) return Tell(this, QStringLiteral("URL can`t be blank"));
    if (config::UrlMonitored(config::Db(), Edit2->text()))
        return Tell(this, QStringLiteral("The URL to search is exited"));
    if (!HoldsHttp(Edit2->text()))
        return Tell(this, QStringLiteral("Please add the URL with Http://"), platform::MsgIcon::Warning);
    RegisterSiteFromDialog();
    accept();
    RebuildSideBarGroup(kWebsitesGroup);
}

// With the defaults, 3 checks of 1000 ms each hold this thread for at most about three seconds
// before registration goes ahead anyway.
void TfrmAdAder::AddURL() {
    // The queue rebuild runs on the main thread, as this does, so the flags
    // are found set only while a rebuild is under way further up this
    // thread's stack: the wait is bounded and then goes on.
    for (int i = 0; i < QueueWaitChecks && QueueRebuilding(); ++i) QThread::msleep(QueueWaitMs);

    // Without a main window the URL is empty, so it fails the next check and the box has no
    // parent.
    const QString url = frmmain ? frmmain->CB_Url->currentText() : QString();
    const auto warn = platform::MsgIcon::Warning;
    if (!HoldsHttp(url) || !url.contains(QLatin1String("://")))
        return Tell(frmmain, QStringLiteral("Please add the URL with Http://"), warn);
    if (!url.contains(QLatin1Char('.'))) return Tell(frmmain, QStringLiteral("Please add the correct URL"), warn);
    const QString name = config::SiteNameFromUrl(url);
    if (config::UrlMonitored(config::Db(), url)) return Tell(frmmain, QStringLiteral("The URL is existed!"));
    RegisterSite(name, url);
    RebuildSideBarGroup(kWebsitesGroup);
}

// storedName and storedUrl are local copies that Register may rewrite; what it leaves in them is
// not used here.
void TfrmAdAder::RegisterSite(const QString& name, const QString& url) {
    QString storedName = config::PrefixedName(name, RegistrationPath::AddressBox);
    QString storedUrl = url;
    struct Busy {
        Busy() { if (frmmain) frmmain->SetAddUrlBusy(QStringLiteral("yes")); }
        // The destructor resets the flag to "no" on every way out of this function, a throwing
        // Register included.
        ~Busy() { if (frmmain) frmmain->SetAddUrlBusy(QStringLiteral("no")); }
    } busy;
    config::Register(config::Db(), storedName, storedUrl, [this] { PauseWhileQueueRebuilds(); });
}

void TfrmAdAder::RegisterSiteFromDialog() {
    QString name = config::PrefixedName(Edit1->text(), RegistrationPath::Dialog);
    QString url = Edit2->text();
    // Each step's result shows in the fields, also when a step fails.
    struct WriteBack {
        // Holding references to the locals lets the destructor see Register's changes; being
        // declared after them, it is destroyed before them.
        TfrmAdAder* d;
        QString& name;
        QString& url;
        ~WriteBack() {
            d->Edit1->setText(name);
            d->Edit2->setText(url);
        }
    } writeBack{this, name, url};
    config::Register(config::Db(), name, url, [this] { PauseWhileQueueRebuilds(); });
}

// Each call sleeps at most once, so how long a registration pauses depends on how often Register
// calls this.
void TfrmAdAder::PauseWhileQueueRebuilds() {
    if (QueueRebuildFlag2.Is(QStringLiteral("yes"))) QThread::msleep(QueueWaitMs);
}

void TfrmAdAder::SetQueueRebuildFlag(const QString& text) { QueueRebuildFlag.Set(text); }
void TfrmAdAder::SetQueueRebuildFlag2(const QString& text) { QueueRebuildFlag2.Set(text); }
