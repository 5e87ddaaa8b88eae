// The address box and the navigation buttons, always acting on the current
// tab's browser, and the history of typed addresses kept in LSJL.

#include <QComboBox>
#include <QDate>

#include "data/dataM.h"
#include "data/records.h"
#include "platform/db/connection.h"
#include "shell/main.h"

void Tfrmmain::RunGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        platform::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Marlune"), platform::MsgIcon::Error);
    }
}

void Tfrmmain::SpeedButton5Click() {
    TypedUrlPending = QStringLiteral("yes");
    GoToAddress();
}

void Tfrmmain::GoToAddress() {
    if (platform::TEmbeddedWB* b = CurrentBrowser()) b->Navigate(CB_Url->currentText());
    Panel9->hide();
    ListPanelState = QStringLiteral("no");
    LayoutPanel1();
    // Puts Image2 back on the moved splitter and fits a run-time tab.
    Splitter2Moved();
}

namespace {

// Runs one history or reload operation on the current tab's browser; a tab
// without a browser counts as a failed operation. Returns false on failure.
bool OnCurrentBrowser(Tfrmmain& f, void (platform::TEmbeddedWB::*op)()) {
    try {
        platform::TEmbeddedWB* b = f.CurrentBrowser();
        if (!b) return false;
        (b->*op)();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void Tfrmmain::SB_ForwardClick() {
    if (!OnCurrentBrowser(*this, &platform::TEmbeddedWB::GoBack)) {
        platform::MessageBox(this, QStringLiteral("Have no back!"), QStringLiteral("Hint"), platform::MsgIcon::Warning);
        return;
    }
    FitCurrentBrowser();
}

void Tfrmmain::SB_BackClick() {
    if (!OnCurrentBrowser(*this, &platform::TEmbeddedWB::GoForward)) {
        platform::MessageBox(this, QStringLiteral("Have no forward!"), QStringLiteral("Hint"),
                             platform::MsgIcon::Warning);
        return;
    }
    FitCurrentBrowser();
}

void Tfrmmain::SB_RefreshClick() {
    if (OnCurrentBrowser(*this, &platform::TEmbeddedWB::Refresh)) FitCurrentBrowser();
}

void Tfrmmain::SB_StopClick() {
    if (OnCurrentBrowser(*this, &platform::TEmbeddedWB::Stop)) FitCurrentBrowser();
}

void Tfrmmain::SB_HomeClick() {
    if (OnCurrentBrowser(*this, &platform::TEmbeddedWB::GoHome)) FitCurrentBrowser();
}

void Tfrmmain::RememberAddress(const QString& url) {
    if (!frmDataM) return;
    platform::db::Query q(frmDataM->ZConnection1);
    q.SetSQL(QStringLiteral("select LSJL_VALUE from LSJL"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        if (q.Fields(0).AsString() == url) return;
    }
    platform::db::Query ins(frmDataM->ZConnection1);
    ins.SetSQL(QStringLiteral("insert into LSJL (LSJL_VALUE, LSJL_DATA) values (:v, :d)"));
    ins.ParamByName(QStringLiteral("v")).SetString(url);
    ins.ParamByName(QStringLiteral("d")).SetString(data::ShortDateText(QDate::currentDate()));
    ins.ExecSQL();
    // An address stands in the list once, even one that expired earlier in
    // the run or that the box started with.
    if (CB_Url->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QString text = CB_Url->currentText();
        CB_Url->addItem(url);
        CB_Url->setEditText(text);
    }
}
