// The Favorites group: shortcut files as buttons, the folder from the
// registry, Add to Favorites and Organize Favorites.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include "history/dialogs.h"
#include "history/favorites.h"
#include "platform/registry.h"
#include "support/home_fixture.h"
#include "support/shown_text.h"

using testsupport::FakeBrowser;
using testsupport::WriteFile;

namespace {

// Builds the smallest shortcut body: the section header and one URL key, each line ending in CRLF.
QByteArray Shortcut(const QByteArray& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // Returns a marker instead of an empty array, so a missing file never equals an expected
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class FavoritesTest : public testsupport::ShownWindowTest {
protected:
    // Points the registry value at a fresh folder under the test home and reads it, so each test
    // starts with an empty, known Favorites folder.
    void SetUp() override {
        ShownWindowTest::SetUp();
        folder = Home("Fav");
        ASSERT_TRUE(QDir().mkpath(folder));
        UseRegistryFolder(folder);
        w->ReadFavoritesFolder();  // as the first show does
    }
    void TearDown() override {
        // Cleared so that a hook capturing this test's locals never runs after the test has ended.
        history::SetModalHook(nullptr);
        ShownWindowTest::TearDown();
    }
    void UseRegistryFolder(const QString& f) {
        ASSERT_TRUE(platform::WriteRegistryString(history::kShellFoldersKey, history::kFavoritesValue, f));
    }
    platform::TmxOutlookHeader* Header() { return w->mxOutlookBar1->Header(Tfrmmain::kFavoritesHeader); }
    // Caption -> URL of every button, in order.
    QStringList Buttons() {
        QStringList out;
        for (int i = 0; i < Header()->ButtonCount(); ++i) {
            platform::TmxOutlookButton* b = Header()->Button(i);
            // Every favourite button's hint must equal its UserString, the address read from the
            // file.
            EXPECT_EQ(b->Hint(), b->UserString);
            out << b->Caption() + " -> " + b->UserString;
        }
        // Sorted so the expectation does not depend on the order in which the folder is listed.
        out.sort();
        return out;
    }
    QString folder;
};

TEST_F(FavoritesTest, ShortcutFilesBecomeButtons) {
    // The 9-character prefix plus 2991 letters make 3000 characters. The expected button shows
    // only the first 2047 of them.
    const QByteArray longUrl = "http://x/" + QByteArray(2991, 'a');  // 3000 characters
    WriteFile(folder + "/word.url", Shortcut("http://word/"));
    WriteFile(folder + "/A.URL", Shortcut("http://caps/"));
    WriteFile(folder + "/a.url.url", Shortcut("http://twice/"));
    WriteFile(folder + "/long.url", Shortcut(longUrl));
    WriteFile(folder + "/nokey.url", "[InternetShortcut]\r\nIconFile=x\r\n");
    // A megabyte of trailing bytes after the URL line. The button must still get the address.
    WriteFile(folder + "/big.url", Shortcut("http://big/") + QByteArray(1024 * 1024, 'z'));
    WriteFile(folder + "/readonly.url", Shortcut("http://ro/"));
    QFile::setPermissions(folder + "/readonly.url", QFileDevice::ReadOwner);
    WriteFile(folder + "/.hidden.url", Shortcut("http://hidden/"));
    WriteFile(folder + "/sub/inner.url", Shortcut("http://inner/"));
    WriteFile(Home("outside.url"), Shortcut("http://outside/"));
    ASSERT_TRUE(QFile::link(Home("outside.url"), folder + "/link.url"));
    w->FillFavorites(folder);
    // Only six buttons are expected. A.URL keeps its upper-case extension in the caption,
    // a.url.url loses one .url, and nokey gets an empty address. The read-only, hidden, nested and
    // symlinked files give no button.
    EXPECT_EQ(Buttons(), (QStringList{"A.URL -> http://caps/", "a.url -> http://twice/", "big -> http://big/",
                                      "long -> " + QString::fromLatin1(longUrl.left(2047)), "nokey -> ",
                                      "word -> http://word/"}));
    // It only adds: a second fill doubles the header.
    w->FillFavorites(folder);
    // Each fill adds six buttons, so two fills give 12.
    EXPECT_EQ(Header()->ButtonCount(), 12);
}

TEST_F(FavoritesTest, AClickOnAFavouriteRunsTheSideBarClick) {
    WriteFile(folder + "/word.url", Shortcut("http://word/"));
    w->FillFavorites(folder);
    ASSERT_EQ(Header()->ButtonCount(), 1);
    // The button must carry a click handler, so a click runs the side-bar click.
    EXPECT_TRUE(bool(Header()->Button(0)->OnClick));
}

TEST_F(FavoritesTest, AMissingFolderGivesNoButtonsAndNoError) {
    w->FillFavorites(Home("no-such-folder"));
    EXPECT_EQ(Header()->ButtonCount(), 0);
    // messages collects every message box the window would show. None may appear for a missing
    // folder.
    EXPECT_TRUE(messages.empty());
}

TEST_F(FavoritesTest, TheFolderComesFromTheRegistryOrTheHome) {
    // Cleared first, so the value seen afterwards can only have come from the registry.
    w->FavoritesFolder.clear();
    w->ReadFavoritesFolder();
    EXPECT_EQ(w->FavoritesFolder, folder);
    // No value: the folder read before stays.
    platform::SetRegistryPath(Home("other-registry.ini"));
    w->ReadFavoritesFolder();
    EXPECT_EQ(w->FavoritesFolder, folder);
    // Never named: the home's Favorites folder.
    w->FavoritesFolder.clear();
    // With FavoritesFolder empty, the fill is expected to use the Favorites folder under the home.
    WriteFile(Home("Favorites/home.url"), Shortcut("http://home/"));
    w->FillFavorites(w->FavoritesFolder);
    EXPECT_EQ(Buttons(), QStringList{"home -> http://home/"});
}

TEST_F(FavoritesTest, AddToFavoritesWritesTheShortcutUnderTheChosenName) {
    WebBro()->locationUrl = "http://example.com/page";
    WebBro()->documentTitle = "Example page";
    QString proposed;
    // The hook gets each dialog about to run modally and returns the result in place of the user's
    // answer.
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = dynamic_cast<history::TAddFavoriteDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        proposed = dlg->NameEdit->text();
        // A Cyrillic name checks that non-ASCII text reaches the file name unchanged.
        dlg->NameEdit->setText(QString::fromUtf8("Мой пример"));
        dlg->accept();
        return dlg->result();
    });
    w->AndtoFavorites1Click();
    EXPECT_EQ(proposed, "Example page");
    // The file is the chosen name plus .url, and its content is a shortcut to the page's address.
    EXPECT_EQ(ReadAll(folder + QString::fromUtf8("/Мой пример.url")), Shortcut("http://example.com/page"));
    EXPECT_EQ(Buttons(), QStringList{QString::fromUtf8("Мой пример -> http://example.com/page")});
    // The Options menu's entry runs the same command; the header shows each
    // favourite once.
    w->AndtoFavorites2Click();
    EXPECT_EQ(Header()->ButtonCount(), 1);
}

TEST_F(FavoritesTest, AddToFavoritesAsksBeforeReplacingAndRefusesBadNames) {
    WebBro()->locationUrl = "http://new/";
    WriteFile(folder + "/old.url", Shortcut("http://old/"));
    ASSERT_TRUE(QDir(folder).mkpath("dir.url"));
    QStringList tried;
    int result = 0;
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = static_cast<history::TAddFavoriteDialog*>(d);
        // An unpaired high surrogate followed by a letter, which is not valid text on its own.
        const QString loneSurrogate = QString(QChar(0xD800)) + "x";
        // Six names tried in order: empty, leading dot, a path escape, the lone surrogate, an
        // existing folder's name and an existing favourite. Each must leave the dialog unaccepted.
        // The first five do so with a refusal box; the last does so after the replace question is
        // answered No.
        for (const QString& name :
             {QString(""), QString(".dot"), QString("../escape"), loneSurrogate, QString("dir"), QString("old")}) {
            dlg->NameEdit->setText(name);
            dlg->accept();
            if (dlg->result() == QDialog::Accepted) tried << name;
        }
        result = dlg->result();
        return result;
    });
    messageAnswer = QMessageBox::No;
    w->AndtoFavorites1Click();
    EXPECT_TRUE(tried.isEmpty());
    EXPECT_EQ(messages.size(), 6u);  // five refusals and the question
    EXPECT_EQ(ReadAll(folder + "/old.url"), Shortcut("http://old/"));
    // The escaping name must have written nothing outside the folder.
    EXPECT_FALSE(QFileInfo::exists(Home("escape.url")));
    messages.clear();
    // Answered Yes this time, so the same name replaces the old shortcut's content.
    messageAnswer = QMessageBox::Yes;
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = static_cast<history::TAddFavoriteDialog*>(d);
        dlg->NameEdit->setText("old");
        dlg->accept();
        return dlg->result();
    });
    w->AndtoFavorites1Click();
    EXPECT_EQ(ReadAll(folder + "/old.url"), Shortcut("http://new/"));
}

TEST_F(FavoritesTest, AddToFavoritesProposesTheTabCaptionForAnAddressTitle) {
    FakeBrowser* b = OpenTab();
    b->locationUrl = "http://untitled/";  // and no title
    // The caption's trailing dots are expected to be stripped from the proposed name.
    w->PageControl1->SetCaption(w->PageControl1->ActivePage(), "untitled...");
    QString proposed;
    history::SetModalHook([&](QDialog* d) {
        proposed = static_cast<history::TAddFavoriteDialog*>(d)->NameEdit->text();
        // Rejected, so no shortcut file may be written.
        return int(QDialog::Rejected);
    });
    w->AndtoFavorites1Click();
    EXPECT_EQ(proposed, "untitled");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(FavoritesTest, AddToFavoritesWithoutAnAddressDoesNothing) {
    int shown = 0;
    // Counts each dialog shown. The comma operator increments first, then returns Rejected.
    history::SetModalHook([&](QDialog*) { return ++shown, int(QDialog::Rejected); });
    // A button already in the header shows that the header is left as it was when there is no
    // address.
    Header()->AddButton()->SetCaption("kept");
    w->AndtoFavorites1Click();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Header()->ButtonCount(), 1);
}

TEST_F(FavoritesTest, AddToAMissingRegistryFolderIsReported) {
    WebBro()->locationUrl = "http://x/";
    // Both the window's folder and the registry name a folder that does not exist. The add must
    // report one error and must not create the folder.
    w->FavoritesFolder = Home("gone");
    UseRegistryFolder(Home("gone"));
    w->RunGuarded([this] { w->AndtoFavorites1Click(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(Home("gone")));
}

TEST_F(FavoritesTest, OrganizeRenamesAndDeletesFavourites) {
    WriteFile(folder + "/one.url", Shortcut("http://one/"));
    WriteFile(folder + "/two.url", Shortcut("http://two/"));
    WriteFile(Home("outside.url"), Shortcut("http://outside/"));
    // The symlink points outside the folder. Organize must neither list it nor change its target.
    ASSERT_TRUE(QFile::link(Home("outside.url"), folder + "/link.url"));
    w->FavoritesFolder = folder;
    messageAnswer = QMessageBox::Yes;
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = dynamic_cast<history::TOrganizeFavoritesDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        QStringList listed;
        for (int i = 0; i < dlg->List->count(); ++i) listed << dlg->List->item(i)->text();
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"one.url", "two.url"}));  // the link is no favourite
        if (listed.size() != 2) return int(QDialog::Rejected);
        // The first exact match is turned back into a row to select it. row() of a null item gives
        // -1, which selects nothing.
        dlg->List->setCurrentRow(dlg->List->row(dlg->List->findItems("one.url", Qt::MatchExactly).value(0)));
        EXPECT_EQ(dlg->NameEdit->text(), "one.url");
        dlg->NameEdit->setText("../uno.url");
        dlg->RenameSelected();  // refused
        dlg->NameEdit->setText("uno.url");
        dlg->RenameSelected();
        dlg->List->setCurrentRow(dlg->List->row(dlg->List->findItems("two.url", Qt::MatchExactly).value(0)));
        // messageAnswer is Yes from above, so any confirmation box the delete shows is answered
        // yes.
        dlg->DeleteSelected();
        return int(QDialog::Accepted);
    });
    w->Organize1Click();
    // Afterwards only the link and the renamed file remain in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"link.url", "uno.url"}));
    EXPECT_EQ(ReadAll(Home("outside.url")), Shortcut("http://outside/"));
    // The rebuilt header drops .url from the caption and keeps the address read from the renamed
    // file.
    EXPECT_EQ(Buttons(), QStringList{"uno -> http://one/"});
    history::SetModalHook([](QDialog*) { return int(QDialog::Accepted); });
    w->OrganizeFavorites1Click();  // the Options menu's entry
    // Accepting with no changes rebuilds the header to one button, not two.
    EXPECT_EQ(Header()->ButtonCount(), 1);
}

// A favourite's address is whatever its file or the page holds: the side
// bar's hint, the Organize list's hint and the Add dialog show it as
// written, also where it reads like markup.
TEST_F(FavoritesTest, AddressesShowAsWrittenWhereTheyReadLikeMarkup) {
    // The address holds a tag and an entity, and the file name holds a tag, so rendering either as
    // rich text would change what is shown.
    const QString url = "http://x.test/?q=<b>news</b>&amp;p=2";
    WriteFile(folder + "/<big>news.url", Shortcut(url.toUtf8()));
    w->FillFavorites(folder);
    ASSERT_EQ(Header()->ButtonCount(), 1);
    // Made the active header so its button is laid out and its tooltip can be read at its centre.
    w->mxOutlookBar1->SetActiveHeader(Tfrmmain::kFavoritesHeader);
    platform::TmxOutlookButton* button = Header()->Button(0);
    EXPECT_EQ(button->Caption(), "<big>news");
    EXPECT_EQ(testsupport::ShownHint(button, button->rect().center()), url);

    QString listHint = "<not shown>";
    history::SetModalHook([&](QDialog* d) {
        auto* dlg = static_cast<history::TOrganizeFavoritesDialog*>(d);
        // Shown so that the list has item geometry for the tooltip lookup.
        dlg->show();
        if (QListWidgetItem* item = dlg->List->item(0))
            listHint = testsupport::ShownHint(dlg->List->viewport(), dlg->List->visualItemRect(item).center());
        return int(QDialog::Accepted);
    });
    w->Organize1Click();
    EXPECT_EQ(listHint, url);

    WebBro()->locationUrl = url;
    QStringList labels;
    history::SetModalHook([&](QDialog* d) {
        d->show();
        // Collects every label's displayed text. The address must appear among them exactly as
        // written.
        for (const QLabel* label : d->findChildren<QLabel*>()) labels << testsupport::ShownText(label);
        return int(QDialog::Rejected);
    });
    w->AndtoFavorites1Click();
    EXPECT_TRUE(labels.contains(url)) << labels.join(" | ").toStdString();
}
