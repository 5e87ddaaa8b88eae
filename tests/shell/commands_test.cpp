// Page commands: edit commands, text sizes, save and print, the home page,
// the help file, opening a local file and the script switch.

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "platform/registry.h"
#include "support/home_fixture.h"

using testsupport::FakeBrowser;

namespace {

// Keeps only the ExecWB calls, in the order they were made, so that navigation and other calls do
// not disturb the comparisons.
QStringList ExecCalls(const FakeBrowser* b) {
    QStringList out;
    for (const QString& c : b->calls)
        if (c.startsWith("ExecWB")) out << c;
    return out;
}

// Registered as the handler for file URLs, it records each URL that QDesktopServices passes to its
// open slot, so the help test can see the target without opening a viewer. Q_OBJECT and the moc
// include at the end of the file let the slot be called by name.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URLs in the order they were opened.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class CommandsTest : public testsupport::ShownWindowTest {
protected:
    // Reads RuDivovi.ini from the home directory as UTF-8. A file that cannot be opened yields an
    // empty string, just as an empty file would.
    QString Ini() const {
        QFile f(Home("RuDivovi.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// For each of the four edit handlers and each status value, an ExecWB call with argument 0 is
// expected only when the browser reports status 3. Every other status, 7 included, must produce no
// call at all.
TEST_F(CommandsTest, EditCommandsRunOnlyWhenTheStatusIsExactlyThree) {
    using platform::OleCmd;
    const std::pair<void (Tfrmmain::*)(), OleCmd> commands[] = {{&Tfrmmain::MenuItem11Click, OleCmd::Cut},
                                                                {&Tfrmmain::MenuItem12Click, OleCmd::Copy},
                                                                {&Tfrmmain::MenuItem13Click, OleCmd::Paste},
                                                                {&Tfrmmain::MenuItem15Click, OleCmd::SelectAll}};
    for (auto [handler, cmd] : commands) {
        for (int status : {0, 1, 2, 7, 3}) {
            // Clearing the calls on each round means only that round's command is compared.
            WebBro()->calls.clear();
            WebBro()->status[cmd] = status;
            (w->*handler)();
            const QStringList expected =
                status == 3 ? QStringList{QString("ExecWB %1 0").arg(int(cmd))} : QStringList{};
            EXPECT_EQ(ExecCalls(WebBro()), expected) << int(cmd) << " status " << status;
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The five text-size handlers send command 19 with levels 4 down to 0, in the order listed. Later,
// with a tab open whose ExecWB throws, N3Click still sends level 2 to that tab and swallows the
// error without showing a message.
TEST_F(CommandsTest, TextSizesMapToZoomLevelsInOrderOnTheCurrentTab) {
    const std::pair<void (Tfrmmain::*)(), int> sizes[] = {{&Tfrmmain::N_AddClick, 4},
                                                          {&Tfrmmain::N_EditClick, 3},
                                                          {&Tfrmmain::N3Click, 2},
                                                          {&Tfrmmain::N4Click, 1},
                                                          {&Tfrmmain::N5Click, 0}};
    for (auto [handler, level] : sizes) (w->*handler)();
    EXPECT_EQ(ExecCalls(WebBro()), (QStringList{"ExecWB 19 4", "ExecWB 19 3", "ExecWB 19 2", "ExecWB 19 1", "ExecWB 19 0"}));
    FakeBrowser* tab = OpenTab();
    WebBro()->calls.clear();
    tab->execThrows = true;
    w->N3Click();  // errors are ignored
    EXPECT_EQ(ExecCalls(tab), QStringList{"ExecWB 19 2"});
    EXPECT_TRUE(ExecCalls(WebBro()).isEmpty());
    EXPECT_TRUE(messages.empty());
}

// With the current tab's ExecWB throwing, each handler shows exactly one warning with its own text
// and caption. The expected ExecWB list shows that each one reached the tab with its command
// before failing, and the first browser got nothing.
TEST_F(CommandsTest, FailingPageCommandsShowTheirMessages) {
    struct Case {
        void (Tfrmmain::*handler)();
        const char* text;
        const char* caption;
    };
    // Texts and captions are compared exactly as the handlers show them, spelling and the leading
    // "!" of the first caption included.
    const Case cases[] = {{&Tfrmmain::FileF1Click, "Have no content to de done", "!Hint"},
                          {&Tfrmmain::MenuItem3Click, "No content in the homepage", "Hint"},
                          {&Tfrmmain::MenuItem4Click, "No content in the homepage", "Hint"},
                          {&Tfrmmain::MenuItem5Click, "No content in the homepage", "Hint"},
                          {&Tfrmmain::MenuItem13Click, "No content in the homepage", "Hint"}};
    FakeBrowser* tab = OpenTab();
    tab->execThrows = true;
    for (const Case& c : cases) {
        messages.clear();
        (w->*c.handler)();
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(messages[0].icon, platform::MsgIcon::Warning);
    }
    EXPECT_EQ(ExecCalls(tab), (QStringList{"ExecWB 4 0", "ExecWB 6 0", "ExecWB 7 0", "ExecWB 8 0", "ExecWB 13 0"}));
    EXPECT_TRUE(ExecCalls(WebBro()).isEmpty());
}

// GetHomePage overwrites its argument with an empty string when the registry has no Start Page
// value. SetHomePage1Click stores the address box's edit text there, and GetHomePage then reads
// that text back.
TEST_F(CommandsTest, HomePageIsReadAndWrittenInTheRegistry) {
    QString home = "stale";
    w->GetHomePage(home);
    EXPECT_EQ(home, "");  // no key yet
    w->CB_Url->setEditText("http://home.test/");
    w->SetHomePage1Click();
    EXPECT_EQ(platform::ReadRegistryString("Software\\Microsoft\\Internet Explorer\\Main", "Start Page"),
              "http://home.test/");
    w->GetHomePage(home);
    EXPECT_EQ(home, "http://home.test/");
}

// MenuItem22Click opens Help/MARLUNE.CHM under the home directory through QDesktopServices. The
// handler is removed straight after the click so it cannot catch file URLs in later tests.
TEST_F(CommandsTest, HelpOpensTheFileBesideTheProgram) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    w->MenuItem22Click();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), Home("Help/MARLUNE.CHM"));
}

// MenuItem1Click blocks in its modal file dialog. The zero-delay timer runs once that dialog's
// loop has started, picks the file and accepts. The picked path then fills the box and is
// navigated once, and TypedUrlPending is not "yes", so the address is not remembered as typed.
TEST_F(CommandsTest, OpenPutsThePickedFileInTheBoxAndLoadsItUnremembered) {
    const QString file = Home("page.htm");
    testsupport::WriteFile(file, "<html></html>");
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->selectFile(file);
            static_cast<QDialog*>(d)->accept();
        }
    });
    w->MenuItem1Click();
    EXPECT_EQ(w->CB_Url->currentText(), file);
    EXPECT_EQ(WebBro()->calls.filter("Navigate"), QStringList{"Navigate " + file});
    EXPECT_NE(w->TypedUrlPending, "yes");
}

// Starting from "Open" in the file, a click switches to "Close" without asking. It sets the
// caption, FilterMode and script-on download options on every browser. Starting from "Close" it
// asks first: Cancel leaves the file and the tabs as they were, and Ok writes "Open" and turns
// scripts off on every browser.
TEST_F(CommandsTest, ScriptSwitchWritesWithoutAskingFromOpenAndAsksTheNextTime) {
    FakeBrowser* tab = OpenTab();
    testsupport::WriteFile(Home("RuDivovi.ini"), "Open\r\n");
    w->N_15Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Ini().trimmed(), "Close");
    EXPECT_EQ(w->N_15->text(), "Filter Webpages (Closed)");
    EXPECT_EQ(w->FilterMode, "Close");
    EXPECT_EQ(WebBro()->DownloadOptions(), platform::kDownloadScriptsOn);
    EXPECT_EQ(tab->DownloadOptions(), platform::kDownloadScriptsOn);

    // messageAnswer is the reply the fixture gives to the confirmation box, so it is set before
    // the click.
    messageAnswer = QMessageBox::Cancel;
    w->N_15Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure? Some webpage can`t show inextenso!");
    EXPECT_EQ(messages[0].caption, "Marlune");
    EXPECT_EQ(Ini().trimmed(), "Close");
    EXPECT_EQ(tab->DownloadOptions(), platform::kDownloadScriptsOn);

    messageAnswer = QMessageBox::Ok;
    w->N_15Click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(Ini().trimmed(), "Open");
    EXPECT_EQ(w->N_15->text(), "Filter Webpages (Opened)");
    EXPECT_EQ(WebBro()->DownloadOptions(), platform::kDownloadScriptsOff);
    EXPECT_EQ(tab->DownloadOptions(), platform::kDownloadScriptsOff);
}

// Lower-case "open" does not count as "Open", so the click asks, and with the fixture's default
// reply the file ends as "Open". With the file removed and FilterMode cleared, a click shows
// nothing, creates no file, keeps the caption and leaves the scripts as the first click set them.
TEST_F(CommandsTest, ScriptSwitchAsksForAnOddWordAndWritesNothingWithoutTheFile) {
    testsupport::WriteFile(Home("RuDivovi.ini"), "open\r\n");
    w->N_15Click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Ini().trimmed(), "Open");

    messages.clear();
    QFile::remove(Home("RuDivovi.ini"));
    w->FilterMode = "";
    const QString caption = w->N_15->text();
    w->N_15Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(QFileInfo::exists(Home("RuDivovi.ini")));
    EXPECT_EQ(w->N_15->text(), caption);
    EXPECT_EQ(WebBro()->DownloadOptions(), platform::kDownloadScriptsOff);
}

#include "commands_test.moc"
