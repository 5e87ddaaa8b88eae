#pragma once
// A staged home folder for the main window: pictures, the one-word files,
// Data.ini with a fresh database, temp/, a private registry file, browser
// test doubles, recorded message boxes, and the main window itself.

#include <QImage>
#include <QStringList>
#include <memory>

#include "data/dataM.h"
#include "shell/main.h"
#include "history/U_History_Delete.h"
#include "support/fake_browser.h"
#include "support/fixtures.h"

namespace testsupport {

struct ShownMessage {
    QString text;
    QString caption;
    platform::MsgIcon icon;
};

// The calls a browser got, less the key offers of the keyboard router and
// the options set at activation: what a command did to the page.
QString PageCalls(const FakeBrowser* b);
// The entries of the address box's drop-down list, in order.
QStringList DropDown(const QComboBox* box);

class MainWindowTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stages the folder; call before MakeWindow to change what is there.
    void StageHome();
    // Creates the data module and the main window (not shown yet).
    void MakeWindow();
    // Shows the window as the splash timer does, and activates it.
    void ShowWindow();
    // Opens a run-time tab, makes it the active one and clears its calls.
    FakeBrowser* OpenTab();
    // Clicks the entry `caption` of a menu that is popping up, as a user
    // does once it is shown.
    void ChooseFromMenu(QMenu* menu, const QString& caption);
    QString Home(const QString& rel = QString()) const { return Path(rel); }
    void RemovePicture(const QString& rel);
    platform::db::Connection& Db() { return dataModule->ZConnection1; }
    void Exec(const QString& sql);
    QStringList Column(const QString& sql);

    std::unique_ptr<FakeBrowserFactory> browsers;
    std::unique_ptr<TfrmDataM> dataModule;
    std::unique_ptr<TF_History_Delphi> historyManager;
    Tfrmmain* w = nullptr;
    std::vector<ShownMessage> messages;
    // Answer given to the next message boxes.
    int messageAnswer = QMessageBox::Ok;
    FakeBrowser* WebBro() const { return static_cast<FakeBrowser*>(w->WebBro); }

private:
    QString previousHome_;
};

// The main window made and shown, with the first tab's calls cleared.
class ShownWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeWindow();
        ShowWindow();
        WebBro()->calls.clear();
    }
};

// The main window made and shown on the real browser control (QtWebEngine)
// rather than the test double.
class RealBrowserWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        browsers.reset();  // the real browser control from here on
        MakeWindow();
        ShowWindow();
    }
};

}  // namespace testsupport
