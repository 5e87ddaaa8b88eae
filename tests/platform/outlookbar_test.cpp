// The side bar control: buttons by position, names unique within a header
// ignoring case, removal (also from inside a click), and header menus.

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "platform/qt/outlookbar.h"
#include "support/printing.h"

using platform::OutlookBarError;
using platform::TmxOutlookBar;
using platform::TmxOutlookButton;

namespace {

// Collects each button's caption in position order, starting at index 0, so a test can compare the
// whole order in one check.
QStringList Captions(platform::TmxOutlookHeader* h) {
    QStringList out;
    for (int i = 0; i < h->ButtonCount(); ++i) out << h->Button(i)->Caption();
    return out;
}

TEST(OutlookBarTest, ButtonsKeepTheirPropertiesAndMoveByPosition) {
    TmxOutlookBar bar;
    auto* h = bar.AddHeader(QStringLiteral("Date"));
    for (const char* c : {"a", "b", "c"}) {
        TmxOutlookButton* b = h->AddButton();
        b->SetCaption(QString::fromLatin1(c));
        b->SetPosition(0);  // each new button goes first
    }
    // Each button moved to position 0 pushes the earlier ones down, so the order is the reverse of
    // creation.
    EXPECT_EQ(Captions(h), (QStringList{"c", "b", "a"}));
    TmxOutlookButton* b = h->Button(1);
    b->SetHint(QStringLiteral("hint"));
    b->UserString = QStringLiteral("user");
    b->SetImageIndex(0);
    // Button(1) is 'b', and Position reports the index it holds.
    EXPECT_EQ(b->Position(), 1);
    EXPECT_EQ(b->Hint(), "hint");
    EXPECT_EQ(b->ImageIndex(), 0);
    b->SetPosition(99);  // clamped to the end
    // Moving 'b' from index 1 to the end shifts 'a' down to index 1.
    EXPECT_EQ(Captions(h), (QStringList{"c", "a", "b"}));
}

TEST(OutlookBarTest, NamesAreUniqueWithinAHeaderIgnoringCase) {
    TmxOutlookBar bar;
    auto* one = bar.AddHeader(QStringLiteral("Websites"));
    auto* two = bar.AddHeader(QStringLiteral("Other"));
    one->AddButton()->SetName(QStringLiteral("marlNews"));
    // The clash check ignores case within one header. The same name in another header is allowed,
    // and so is an empty name given more than once.
    EXPECT_THROW(one->AddButton()->SetName(QStringLiteral("MARLNEWS")), OutlookBarError);
    EXPECT_NO_THROW(two->AddButton()->SetName(QStringLiteral("marlnews")));
    EXPECT_NO_THROW(one->AddButton()->SetName(QString()));
    EXPECT_NO_THROW(one->AddButton()->SetName(QString()));
    TmxOutlookButton* self = one->Button(0);
    EXPECT_NO_THROW(self->SetName(QStringLiteral("MarlNews")));  // renaming itself is no clash
}

TEST(OutlookBarTest, ClearRemovesEveryButtonEvenFromInsideAClick) {
    TmxOutlookBar bar;
    auto* h = bar.AddHeader(QStringLiteral("Keywords"));
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        TmxOutlookButton* b = h->AddButton();
        // Each handler clears its own header from inside a click, so the clicked button is removed
        // while its click is still running.
        b->OnClick = [&](TmxOutlookButton*) {
            ++clicks;
            h->Clear();
        };
    }
    h->Button(1)->click();
    // Only the clicked button's handler ran; clearing the header fired none of the others.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h->ButtonCount(), 0);
    // Runs any deletions deferred during the click, then checks that index 0 still gives nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h->Button(0), nullptr);
}

TEST(OutlookBarTest, OneHeaderIsOpenAndARightClickAsksForItsMenu) {
    TmxOutlookBar bar;
    for (const char* c : {"Keywords", "Favorites", "Websites", "Date"}) bar.AddHeader(QString::fromLatin1(c));
    // The first header added is the open one at the start.
    EXPECT_EQ(bar.ActiveHeaderIndex(), 0);
    bar.SetActiveHeader(2);
    EXPECT_EQ(bar.ActiveHeader()->Caption(), "Websites");
    bar.SetActiveHeader(7);  // out of range: unchanged
    EXPECT_EQ(bar.ActiveHeaderIndex(), 2);

    QString asked;
    bar.OnPopup = [&](platform::TmxOutlookHeader* h, QPoint) { asked = h->Caption(); };
    TmxOutlookButton* b = bar.Header(2)->AddButton();
    // A right-click sent to a button reaches OnPopup with the header that holds the button.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(b, &e);
    EXPECT_EQ(asked, "Websites");
}

}  // namespace
