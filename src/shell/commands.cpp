// Commands of the File, Edit, Options, Help and URL Manage menus that act on
// the current tab's page, the home page kept in the registry, the help file
// and the script switch.

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "platform/ini.h"
#include "platform/qt/pictures.h"
#include "platform/registry.h"
#include "shell/main.h"

namespace {

const QString kHomeKey = QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main");
const QString kHomeValue = QStringLiteral("Start Page");

platform::TEmbeddedWB& Current(const Tfrmmain& f) {
    platform::TEmbeddedWB* b = f.CurrentBrowser();
    if (!b) throw platform::BrowserError("the tab has no browser");
    return *b;
}

// Runs a browser command on the current tab; when it fails the given
// message is shown. `editCommand` commands run only when the browser says
// they are supported and enabled, and nothing else (no latched flag).
void PageCommand(Tfrmmain& f, platform::OleCmd cmd, bool editCommand, const QString& failText,
                 const QString& failCaption) {
    try {
        platform::TEmbeddedWB& b = Current(f);
        if (editCommand && b.QueryStatusWB(cmd) != (platform::OLECMDF_SUPPORTED | platform::OLECMDF_ENABLED)) return;
        b.ExecWB(cmd);
    } catch (const std::exception&) {
        platform::MessageBox(&f, failText, failCaption, platform::MsgIcon::Warning);
    }
}

void NoContent(Tfrmmain& f, platform::OleCmd cmd, bool editCommand) {
    PageCommand(f, cmd, editCommand, QStringLiteral("No content in the homepage"), QStringLiteral("Hint"));
}

// Text size 0 (Smallest) to 4 (Largest); errors are of no interest here.
void Zoom(Tfrmmain& f, int level) {
    try {
        Current(f).ExecWB(platform::OleCmd::Zoom, level);
    } catch (const std::exception&) {
    }
}

}  // namespace

void Tfrmmain::MenuItem1Click() {
    platform::TEmbeddedWB& b = Current(*this);
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setFileMode(QFileDialog::ExistingFile);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog1->setDefaultSuffix(QStringLiteral("htm"));
        OpenDialog1->setNameFilters({QStringLiteral("Web pages (*.html *.htm)"), QStringLiteral("All files (*)")});
    }
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList files = OpenDialog1->selectedFiles();
    if (files.isEmpty()) return;
    CB_Url->setEditText(files.first());
    b.Navigate(files.first());
}

void Tfrmmain::FileF1Click() {
    PageCommand(*this, platform::OleCmd::SaveAs, false, QStringLiteral("Have no content to de done"),
                QStringLiteral("!Hint"));
}

void Tfrmmain::MenuItem3Click() { NoContent(*this, platform::OleCmd::Print, false); }
void Tfrmmain::MenuItem4Click() { NoContent(*this, platform::OleCmd::PrintPreview, false); }
void Tfrmmain::MenuItem5Click() { NoContent(*this, platform::OleCmd::PageSetup, false); }
void Tfrmmain::MenuItem11Click() { NoContent(*this, platform::OleCmd::Cut, true); }
void Tfrmmain::MenuItem12Click() { NoContent(*this, platform::OleCmd::Copy, true); }
void Tfrmmain::MenuItem13Click() { NoContent(*this, platform::OleCmd::Paste, true); }
void Tfrmmain::MenuItem15Click() { NoContent(*this, platform::OleCmd::SelectAll, true); }

void Tfrmmain::N_AddClick() { Zoom(*this, 4); }
void Tfrmmain::N_EditClick() { Zoom(*this, 3); }
void Tfrmmain::N3Click() { Zoom(*this, 2); }
void Tfrmmain::N4Click() { Zoom(*this, 1); }
void Tfrmmain::N5Click() { Zoom(*this, 0); }

void Tfrmmain::GetHomePage(QString& text) { text = platform::ReadRegistryString(kHomeKey, kHomeValue); }

void Tfrmmain::SetHomePage(const QString& text) {
    // A value the store cannot hold is not written, as with a key that
    // cannot be opened.
    platform::WriteRegistryString(kHomeKey, kHomeValue, text);
}

void Tfrmmain::SetHomePage1Click() { SetHomePage(CB_Url->currentText()); }

void Tfrmmain::MenuItem22Click() {
    // What the desktop does with a missing file is left to it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(platform::ResolveHomePath(QStringLiteral("Help/MARLUNE.CHM"))));
}

void Tfrmmain::MenuItem17Click() { ShowAddUrlDialog(); }
void Tfrmmain::MenuItem18Click() { ShowDeleteUrlDialog(); }

void Tfrmmain::N_15Click() {
    // Any failure ends the switch silently; what was done before stays.
    try {
        const QString path = platform::HomeDir() + QStringLiteral("RuDivovi.ini");
        QString word;
        if (platform::ReadFirstLine(path, word)) {
            if (word == QLatin1String("Open")) {
                if (!platform::WriteOneLine(path, QStringLiteral("Close"))) return;
                N_15->setText(QStringLiteral("Filter Webpages (Closed)"));
            } else {
                const int answer = platform::MessageBox(
                    this, QStringLiteral("Are you sure? Some webpage can`t show inextenso!"), QStringLiteral("Marlune"),
                    platform::MsgIcon::None, QMessageBox::Ok | QMessageBox::Cancel);
                if (answer != QMessageBox::Ok) return;
                if (!platform::WriteOneLine(path, QStringLiteral("Open"))) return;
                N_15->setText(QStringLiteral("Filter Webpages (Opened)"));
            }
        }
        if (platform::ReadFirstLine(path, word)) FilterMode = word;
        const unsigned options =
            FilterMode == QLatin1String("Close") ? platform::kDownloadScriptsOn : platform::kDownloadScriptsOff;
        WebBro->SetDownloadOptions(options);
        for (int i = 1; i < PageControl1->PageCount(); ++i) {
            bool ok = false;
            const int n = PageControl1->Pages(i)->Name.mid(1).toInt(&ok);
            // A page without a browser stops the walk.
            if (!ok || n < 0 || n > kMaxTabs || !TabWebBro[size_t(n)]) return;
            TabWebBro[size_t(n)]->SetDownloadOptions(options);
        }
    } catch (...) {
    }
}
