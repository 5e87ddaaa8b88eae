// Captions of tabs and side-bar buttons carry page titles, site names,
// keywords, days and favourites' names: they are drawn as written, "&"
// included, read back as given, and make no Alt shortcut.

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>

#include "platform/qt/outlookbar.h"
#include "platform/qt/pagecontrol.h"
#include "support/printing.h"
#include "support/shown_text.h"

using platform::TmxOutlookBar;
using platform::TmxOutlookButton;
using platform::TPageControl;
using platform::TTabSheet;
using testsupport::DrawnTabCaption;
using testsupport::DrawnText;

namespace {

struct CaptionCase {
    const char* caption;
    // The key that Qt would take for the caption's shortcut, were the "&"
    // read as its mark (0: none).
    Qt::Key altKey;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << '"' << c.caption << '"'; }

const CaptionCase kCases[] = {
    {"Q&A AT&T", Qt::Key_A},    {"Tom & Jerry", Qt::Key_Space}, {"R&D notes", Qt::Key_D},
    {"News && more", Qt::Key(0)}, {"&&&x", Qt::Key_X},         {"end&", Qt::Key(0)},
    {"&", Qt::Key(0)},            {"no mark", Qt::Key(0)},
};

// A shown, active window holding a tab strip and a side bar, so that a
// shortcut a caption made would answer Alt and its letter.
class CaptionsTest : public ::testing::TestWithParam<CaptionCase> {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        tabs = new TPageControl(&window);
        bar = new TmxOutlookBar(&window);
        layout->addWidget(tabs);
        layout->addWidget(bar);
        first = tabs->AddPage(QStringLiteral("a0"), QStringLiteral("first"));
        bar->AddHeader(QStringLiteral("Keywords"));
        bar->SetActiveHeader(0);
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QString Caption() const { return QString::fromUtf8(GetParam().caption); }

    QWidget window;
    TPageControl* tabs = nullptr;
    TmxOutlookBar* bar = nullptr;
    TTabSheet* first = nullptr;
};

TEST_P(CaptionsTest, ATabDrawsItsCaptionAsWrittenAndMakesNoShortcut) {
    TTabSheet* added = tabs->AddPage(QStringLiteral("a1"), Caption());
    TTabSheet* renamed = tabs->AddPage(QStringLiteral("a2"), QStringLiteral("x"));
    tabs->SetCaption(renamed, Caption());
    QApplication::processEvents();
    for (TTabSheet* page : {added, renamed}) {
        EXPECT_EQ(tabs->Caption(page), Caption());
        EXPECT_EQ(DrawnTabCaption(tabs->tabBar(), tabs->indexOf(page)), Caption());
    }
    tabs->SetActivePage(first);
    if (GetParam().altKey) testsupport::PressAlt(&window, GetParam().altKey);
    EXPECT_EQ(tabs->ActivePage(), first);
}

TEST_P(CaptionsTest, AButtonDrawsItsCaptionAsWrittenAndMakesNoShortcut) {
    TmxOutlookButton* b = bar->Header(0)->AddButton();
    int clicks = 0;
    b->OnClick = [&](TmxOutlookButton*) { ++clicks; };
    b->SetCaption(Caption());
    QApplication::processEvents();
    EXPECT_EQ(b->Caption(), Caption());
    EXPECT_EQ(DrawnText(b), Caption());
    // Wide enough for the caption as drawn, not for the text Qt is handed.
    EXPECT_EQ(b->minimumSizeHint().width(),
              std::max(TmxOutlookButton::WidthFor(b->font(), Caption(), b->style()), b->iconSize().width()));
    if (GetParam().altKey) testsupport::PressAlt(&window, GetParam().altKey);
    EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Platform, CaptionsTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    return "case" + std::to_string(info.index);
});

// The drawn-text reader itself: a text handed to Qt with its shortcut mark
// is drawn without it, so the tests above can see the fault they guard.
TEST(DrawnTextTest, SeesTheShortcutMarkGoAsQtDrawsIt) {
    QTabBar bar;
    bar.addTab(QStringLiteral("Q&A AT&T"));
    bar.addTab(QStringLiteral("News && more"));
    bar.resize(400, 40);
    bar.show();
    EXPECT_EQ(DrawnTabCaption(&bar, 0), "QA ATT");  // every lone mark goes
    EXPECT_EQ(DrawnTabCaption(&bar, 1), "News & more");
}

}  // namespace
