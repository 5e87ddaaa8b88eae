/*
 * Stages a private program home in the test's temporary folder and drives the main window inside
 * it. SetUp points the home folder and registry at that folder, records each message box and
 * answers it with messageAnswer, and installs fake browsers before staging files. MakeWindow then
 * builds the window, data module and history manager, and the globals frmDataM and
 * F_History_Delphi point at the owned objects. TearDown undoes this in reverse, clearing the
 * globals and restoring the previous home, so every test starts from its own folder.
 */
#include "support/home_fixture.h"

#include <QDir>
#include <QPainter>
#include <QTest>

#include "data/schema.h"
#include "history/U_History_Delete.h"
#include "platform/qt/pictures.h"
#include "platform/registry.h"
#include "shell/U_Sec.h"

namespace testsupport {

namespace {
void Picture(const QString& path, int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 80, 140));
    ASSERT_TRUE(img.save(path, format)) << qPrintable(path);
}
}  // namespace

void MainWindowTest::SetUp() {
    ASSERT_TRUE(tmp.isValid());
    // Saved so TearDown can put back whatever home was set before this test.
    previousHome_ = platform::HomeDir();
    platform::SetHomeDir(tmp.path());
    platform::SetRegistryPath(Path("registry.ini"));
    // The hook stands in for the modal box: nothing blocks, and each box's text, caption and icon
    // are kept for the test to check.
    platform::SetMessageBoxHook([this](const QString& text, const QString& caption, platform::MsgIcon icon) {
        messages.push_back({text, caption, icon});
        return messageAnswer;
    });
    browsers = std::make_unique<FakeBrowserFactory>();
    StageHome();
}

void MainWindowTest::TearDown() {
    // Objects are destroyed in the reverse of MakeWindow's order: history manager, then window,
    // then data module.
    historyManager.reset();
    delete w;
    w = nullptr;
    // The browser profile was made in this home; the next test makes its own.
    platform::CloseBrowserProfile();
    dataModule.reset();
    frmDataM = nullptr;
    browsers.reset();
    platform::SetMessageBoxHook(nullptr);
    platform::SetRegistryPath(QString());
    platform::SetHomeDir(previousHome_);
}

void MainWindowTest::StageHome() {
    QDir home(tmp.path());
    // The folders are made before the pictures, because QImage::save does not create folders.
    for (const char* d : {"pic1", "temp", "Fire_Bird_Data", "WebSnapshot", "Help"}) home.mkpath(d);
    Picture(Path("pic1/loading.jpg"), 318, 156, "JPG");
    Picture(Path("pic1/saving.jpg"), 318, 156, "JPG");
    Picture(Path("pic1/Back.jpg"), 80, 60, "JPG");
    Picture(Path("pic1/Back1.jpg"), 100, 70, "JPG");
    Picture(Path("pic1/Max.bmp"), 16, 12, "BMP");
    Picture(Path("pic1/Max_Min.bmp"), 16, 12, "BMP");
    Picture(Path("pic1/normal.ico"), 32, 32, "ICO");
    Picture(Path("pic1/LV1.bmp"), 16, 16, "BMP");
    Picture(Path("pic1/LV.bmp"), 16, 16, "BMP");
    // A one-frame GIF is enough for the busy indicator.
    QImage gif(4, 4, QImage::Format_Indexed8);
    static const char kGif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x00\x00\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";
    // sizeof counts the literal's closing NUL, hence the minus one, so the file holds only the GIF
    // bytes.
    WriteFile(Path("bar.gif"), QByteArray(kGif, sizeof kGif - 1));
    WriteFile(Path("OpenNewPage.ini"), "Open\r\n");
    WriteFile(Path("RuDivovi.ini"), "Close\r\n");
    WriteFile(Path("Data.ini"),
              "[DataSour]\r\nAdderstr=\r\nPort=0\r\nName=test.fdb\r\nType=firebird-1.5\r\n"
              "[User]\r\nname=SYSDBA\r\npassword=\r\n");
    // An existing database is kept, so calling StageHome again does not drop rows a test already
    // added.
    if (!QFileInfo::exists(Path("Fire_Bird_Data/test.fdb")))
        data::CreateDatabase(Path("Fire_Bird_Data/test.fdb"), "SYSDBA", QString());
}

void MainWindowTest::RemovePicture(const QString& rel) { ASSERT_TRUE(QFile::remove(Path(rel))); }

void MainWindowTest::MakeWindow() {
    w = new Tfrmmain();
    // A fixed 1280x1024 screen keeps window sizing the same on whatever display the test runs.
    w->ScreenSizeOverride = [] { return QSize(1280, 1024); };
    dataModule = std::make_unique<TfrmDataM>(tmp.path());
    frmDataM = dataModule.get();
    historyManager = std::make_unique<TF_History_Delphi>();
    F_History_Delphi = historyManager.get();
}

void MainWindowTest::ShowWindow() {
    w->F_Sec->Timer9Timer();
    w->FormActivate();
}

FakeBrowser* MainWindowTest::OpenTab() {
    w->NewTab();
    w->PageControl1->SetActivePage(w->PageControl1->Pages(w->PageControl1->PageCount() - 1));
    // The new tab's browser is taken from TabWebBro at index TabCounter; its calls so far are
    // cleared so the test sees only what follows.
    auto* b = static_cast<FakeBrowser*>(w->TabWebBro[size_t(w->TabCounter)]);
    b->calls.clear();
    return b;
}

void MainWindowTest::ChooseFromMenu(QMenu* menu, const QString& caption) {
    // Waits up to 5 s for the popup, then clicks the centre of the entry's rectangle, so the click
    // goes through the menu's own mouse handling.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) << "the menu did not show";
    QAction* entry = w->MenuEntry(menu, caption);
    ASSERT_NE(entry, nullptr) << qPrintable(caption);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

QString PageCalls(const FakeBrowser* b) {
    QStringList out;
    // For example, calls "TranslateAccelerator x", "Navigate a" and "Refresh" give "Navigate a |
    // Refresh".
    for (const QString& c : b->calls)
        if (!c.startsWith("TranslateAccelerator") && !c.startsWith("SetDownloadOptions")) out << c;
    return out.join(" | ");
}

QStringList DropDown(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

void MainWindowTest::Exec(const QString& sql) {
    // This uses the data module's connection, so it works only after MakeWindow.
    platform::db::Query q(Db());
    q.SetSQL(sql);
    q.ExecSQL();
}

QStringList MainWindowTest::Column(const QString& sql) {
    platform::db::Query q(Db());
    q.SetSQL(sql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
}

}  // namespace testsupport
