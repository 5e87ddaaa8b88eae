// The side-bar groups that the site and keyword dialogs rebuild.

#include <QTest>
#include <gtest/gtest.h>

#include "config_fixture.h"

namespace {

class ConfigSideBarTest : public ConfigWindowTest {
protected:
    // "name caption" of every button of a header, in order.
    QStringList Buttons(int header) {
        // Collects one entry per button, in header order. A button with an empty name is listed by
        // its caption, so buttons that only set a caption still show up.
        QStringList out;
        platform::TmxOutlookHeader* h = w->mxOutlookBar1->Header(header);
        for (int i = 0; i < h->ButtonCount(); ++i) {
            platform::TmxOutlookButton* b = h->Button(i);
            out << (b->Name().isEmpty() ? b->Caption() : b->Name());
        }
        return out;
    }
    QStringList Websites() { return Buttons(Tfrmmain::kWebsitesHeader); }
    QStringList KeywordButtons() { return Buttons(Tfrmmain::kKeywordsHeader); }
};

TEST_F(ConfigSideBarTest, EachRegistrationRebuildsTheWebsitesGroup) {
    // The first registration goes through the dialog's own fields and button. The second goes
    // through AddURL, which reads the address from the main window's box. Both paths must rebuild
    // the group.
    frmAdAder->Edit1->setText("news");
    frmAdAder->Edit2->setText("http://news.test/");
    frmAdAder->Button1->click();
    EXPECT_EQ(Websites(), QStringList{"marlnews"});
    w->CB_Url->setEditText("http://www.example.com/");
    frmAdAder->AddURL();
    EXPECT_EQ(Websites(), (QStringList{"marlexample", "marlnews"}));  // newest first
    // A refused address changes nothing.
    w->CB_Url->setEditText("about:blank");
    frmAdAder->AddURL();
    EXPECT_EQ(Websites(), (QStringList{"marlexample", "marlnews"}));
}

TEST_F(ConfigSideBarTest, DeleteUrlDialogRebuildsTheGroupWhenItCloses) {
    AddSite("a");
    AddSite("b");
    AddSite("c");
    // Cleared and refilled so that the group starts with exactly the three added sites before the
    // dialog opens.
    w->ClearSideBarHeader(3);
    w->FillSideBar(3);
    int round = 0;
    // Three ways to close the dialog, tried in turn. Only the first two delete the selected entry
    // before closing.
    for (auto close : std::vector<std::function<void()>>{
             [] { frmaddedit1->Button2->click(); }, [] { frmaddedit1->SpeedButton2->click(); },
             [] { QTest::keyClick(frmaddedit1->listview1, Qt::Key_Escape); }}) {
        frmaddedit1->show();
        frmaddedit1->listview1->setCurrentItem(frmaddedit1->listview1->topLevelItem(0));
        if (round < 2) {
            frmaddedit1->Button3Click();
            // Shown until the dialog closes.
            EXPECT_EQ(Websites().size(), 3 - round);
        }
        close();
        // Worked counts: round 0 shows 3 until the close and 2 after. Round 1 shows 2, then 1.
        // Round 2 deletes nothing, so 1 stays.
        EXPECT_EQ(Websites().size(), 2 - std::min(round, 1)) << round;
        ++round;
    }
    EXPECT_EQ(Websites(), QStringList{"marlc"});
}

TEST_F(ConfigSideBarTest, KeywordsGroupFollowsTheStoreAndTheListDialogsClose) {
    AddSite("news");
    // The first lambda fills and confirms the keyword dialog that the menu handler in the second
    // lambda opens.
    WhileModal(addnewcate, [&] {
        addnewcate->Edit1->setText("rain");
        addnewcate->fromweb->setEditText("news");
        addnewcate->Button1->click();
    }, [&] { w->N15Click(); });
    EXPECT_EQ(KeywordButtons(), QStringList{"rain"});
    // The keyword button holds the stored site name, prefix included, in UserString, not the name
    // shown for the site.
    EXPECT_EQ(w->mxOutlookBar1->Header(Tfrmmain::kKeywordsHeader)->Button(0)->UserString, "marlnews");
    WhileModal(detecate, [&] {
        detecate->ListView1->setCurrentItem(detecate->ListView1->topLevelItem(0));
        detecate->Button3->click();
        EXPECT_EQ(KeywordButtons(), QStringList{"rain"});  // until the list dialog closes
        detecate->Button2->click();
    }, [&] { w->N16Click(); });
    EXPECT_EQ(KeywordButtons(), QStringList{});
}

}  // namespace
