// The window frame: controls, the two layouts, dragging, menus, panels,
// splitters, tray icon, always-on-top and the About box.

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <limits>
#include <optional>

#include "news/rules.h"
#include "shell/About.h"
#include "shell/main.h"
#include "platform/qt/pictures.h"

using platform::TImagePanel;
using platform::TOvalButton;

// ---- splitter ----------------------------------------------------------------

TSplitter::TSplitter(Qt::Orientation o, QWidget* parent) : QWidget(parent), orientation_(o) {
    // The vertical bar is dragged sideways and the horizontal one up and down, and each gets the
    // cursor for that direction.
    setCursor(o == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    // A plain QWidget paints its stylesheet background only with WA_StyledBackground set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #9bb3d6;"));
}

void TSplitter::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    // The global press position is the base for the first move; each move then reports only the
    // change since the previous reported move.
    pressed_ = e->globalPosition().toPoint();
}

void TSplitter::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPoint now = e->globalPosition().toPoint();
    // A vertical bar measures horizontal travel and a horizontal bar vertical travel. Example:
    // pressed at x=100, now at x=104 gives delta 4; pressed_ becomes x=104, so the next move
    // counts from there.
    const int delta = orientation_ == Qt::Vertical ? now.x() - pressed_.x() : now.y() - pressed_.y();
    // Motion along the other axis alone gives no report, and pressed_ keeps its last reported
    // position.
    if (delta == 0) return;
    pressed_ = now;
    if (OnMoved) OnMoved(delta);
}

void TSplitter::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// ---- controls ----------------------------------------------------------------

namespace {

QPushButton* FlatButton(const QString& caption, QWidget* parent, QRect geom) {
    auto* b = new QPushButton(caption, parent);
    b->setFlat(true);
    b->setGeometry(geom);
    // NoFocus keeps a click on these buttons from taking keyboard focus from the page or the
    // address box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The drawn skin of a region, behind its picture; scoped to the region
// itself so that its children keep their own look.
void Skin(QWidget* w, const char* name, const char* css) {
    w->setObjectName(QLatin1String(name));
    w->setAttribute(Qt::WA_StyledBackground);
    // The "#name" selector limits the rule to this widget; a bare declaration would cascade to
    // every child. Example: Skin(Panel1, "Panel1", "background: #eef2f8;") gives "#Panel1 {
    // background: #eef2f8; }".
    w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QLatin1String(name), QLatin1String(css)));
}

}  // namespace

void Tfrmmain::BuildControls() {
    setWindowTitle(QStringLiteral("Marlune"));
    resize(801, 599);

    Image1 = new TImagePanel(this);
    Image1->setGeometry(0, 0, 801, 599);
    Skin(Image1, "Image1", "background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3d6aa8, stop:1 #1e3559);");
    // Image1MouseDown decides first whether a drag starts; only then is the cursor's offset from
    // the window recorded.
    Image1->OnMouseDown = [this](QMouseEvent* e) {
        Image1MouseDown(e->button());
        if (dragging_) dragOffset_ = e->globalPosition().toPoint() - pos();
    };
    // During a drag a move only repositions the window, so Image1MouseMove and its NotedPos update
    // run only while no drag is under way.
    Image1->OnMouseMove = [this](QMouseEvent* e) {
        if (dragging_) {
            move(e->globalPosition().toPoint() - dragOffset_);
            return;
        }
        Image1MouseMove();
    };
    Image1->OnMouseUp = [this](QMouseEvent*) { Image1MouseUp(); };
    Image1->OnDblClick = [this] { Image1DblClick(); };

    suiImagePanel1 = new QWidget(this);
    suiImagePanel1->setGeometry(688, 15, 90, 22);
    SpeedButton1 = new TOvalButton(TOvalButton::Symbol::Minimize, QStringLiteral("Minimize"), suiImagePanel1);
    SpeedButton3 = new TOvalButton(TOvalButton::Symbol::Maximize, QStringLiteral("Maximize"), suiImagePanel1);
    SpeedButton4 = new TOvalButton(TOvalButton::Symbol::Close, QStringLiteral("Close"), suiImagePanel1);
    SpeedButton1->move(0, 2);
    SpeedButton3->move(30, 2);
    SpeedButton4->move(60, 2);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tfrmmain::SpeedButton1Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tfrmmain::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tfrmmain::SpeedButton4Click);

    Panel2 = new QWidget(this);
    Panel2->setGeometry(187, 12, 430, 24);
    Panel2->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; }"));
    const std::pair<QPushButton**, const char*> menuButtons[] = {
        {&SB_File, "&File"}, {&SB_Edit, "&Edit"}, {&SpeedButton6, "&View"},
        {&SB_AddWeiHu, "&URL Manage"}, {&SpeedButton2, "&Options"}, {&SB_Help, "&Help"}};
    int x = 0;
    for (auto [slot, caption] : menuButtons) {
        // Width follows the caption's length, '&' included. Example: "&File" has 5 characters,
        // giving 5*8+14 = 54 pixels. The buttons sit end to end from x=0.
        const int w = QString::fromLatin1(caption).size() * 8 + 14;
        *slot = FlatButton(QString::fromLatin1(caption), Panel2, QRect(x, 0, w, 24));
        x += w;
    }
    connect(SB_File, &QPushButton::clicked, this, &Tfrmmain::SB_FileClick);
    connect(SB_Edit, &QPushButton::clicked, this, &Tfrmmain::SB_EditClick);
    connect(SpeedButton6, &QPushButton::clicked, this, &Tfrmmain::SpeedButton6Click);
    connect(SB_AddWeiHu, &QPushButton::clicked, this, &Tfrmmain::SB_AddWeiHuClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tfrmmain::SpeedButton2Click);
    connect(SB_Help, &QPushButton::clicked, this, &Tfrmmain::SB_HelpClick);

    suiImagePanel4 = new TImagePanel(this);
    suiImagePanel4->setGeometry(14, 45, 771, 30);
    Skin(suiImagePanel4, "suiImagePanel4", "background: #dfe8f5; border-radius: 4px;");
    Panel4 = new QWidget(suiImagePanel4);
    Panel4->setGeometry(2, 2, 130, 26);
    const std::pair<QPushButton**, const char*> navButtons[] = {
        {&SB_Forward, "<"}, {&SB_Back, ">"}, {&SB_Refresh, "R"}, {&SB_Stop, "x"}, {&SB_Home, "H"}};
    // SB_Forward goes back and SB_Back forward, as their handlers do.
    const char* navHints[] = {"Back", "Forward", "Refresh", "Stop", "Home"};
    x = 0;
    for (size_t i = 0; i < std::size(navButtons); ++i) {
        *navButtons[i].first = FlatButton(QString::fromLatin1(navButtons[i].second), Panel4, QRect(x, 0, 26, 26));
        (*navButtons[i].first)->setToolTip(QString::fromLatin1(navHints[i]));
        x += 26;
    }
    CB_Url = new QComboBox(suiImagePanel4);
    CB_Url->setEditable(true);
    CB_Url->setInsertPolicy(QComboBox::NoInsert);  // the box adds no entries itself
    // An address is sent exactly as typed, however long.
    CB_Url->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    CB_Url->setGeometry(134, 3, 329, 24);
    // The two sample entries of the drop-down list.
    CB_Url->addItems({QStringLiteral("http://www.google.com"), QStringLiteral("http://www.yahoo.com")});
    // Index -1 leaves the edit text empty instead of showing the first sample address.
    CB_Url->setCurrentIndex(-1);

    suiImagePanel5 = new TImagePanel(suiImagePanel4);
    suiImagePanel5->setGeometry(465, 1, 300, 28);
    suiImagePanel5->OnMouseDown = [this](QMouseEvent* e) {
        suiImagePanel5MouseDown(e->button());
        if (dragging_) dragOffset_ = e->globalPosition().toPoint() - pos();
    };
    suiImagePanel5->OnMouseMove = [this](QMouseEvent* e) {
        if (dragging_) move(e->globalPosition().toPoint() - dragOffset_);
    };
    suiImagePanel5->OnMouseUp = [this](QMouseEvent*) { dragging_ = false; };
    const std::tuple<QPushButton**, const char*, const char*> toolButtons[] = {
        {&SpeedButton5, "Go", "Go To"},
        {&SB_AddDog, "+Mon", "Add URL for Monitor"},
        {&SB_History, "Hist", "Save to History"},
        {&OB_Open, "New", "Display the new page(Open)"},
        {&SpeedButton8, "Close", "Close Tab"}};
    x = 4;
    for (auto [slot, caption, hint] : toolButtons) {
        *slot = FlatButton(QString::fromLatin1(caption), suiImagePanel5, QRect(x, 2, 54, 24));
        (*slot)->setToolTip(QString::fromLatin1(hint));
        x += 58;
    }

    Panel1 = new QWidget(this);
    Panel1->setGeometry(11, 80, 778, 500);
    Skin(Panel1, "Panel1", "background: #eef2f8;");
    suiPanel1 = new QWidget(Panel1);
    Skin(suiPanel1, "suiPanel1", "background: #f7f9fc;");
    auto* sideCaption = new QLabel(QStringLiteral("Marlune Documents"), suiPanel1);
    sideCaption->setGeometry(0, 0, 400, 20);
    sideCaption->setStyleSheet(QStringLiteral("background: #2c4f86; color: white; font-weight: bold; padding-left: 4px;"));
    mxOutlookBar1 = new platform::TmxOutlookBar(suiPanel1);
    mxOutlookBar1->setObjectName(QStringLiteral("mxOutlookBar1"));
    for (const char* caption : {"Keywords", "Favorites", "Websites", "Date"})
        mxOutlookBar1->AddHeader(QString::fromLatin1(caption));
    mxOutlookBar1->SetActiveHeader(kWebsitesHeader);
    // A website button's count is what the group is for: it must show.
    mxOutlookBar1->Header(kWebsitesHeader)->FitButtonText(news::WidestCountCaptions());
    mxOutlookBar1->setFocusPolicy(Qt::StrongFocus);
    Splitter1 = new TSplitter(Qt::Vertical, Panel1);
    Image3 = new TImagePanel(Splitter1);
    Skin(Image3, "Image3", "background: #2c4f86;");
    Image3->setToolTip(QStringLiteral("Show or hide the side panel"));
    Image3->OnClick = [this] { Image3Click(); };
    Panel9 = new QWidget(Panel1);
    ListView1 = new QTreeWidget(Panel9);
    ListView2 = new QTreeWidget(Panel9);
    Button2 = FlatButton(QStringLiteral("Next Page"), Panel9, QRect(572, 0, 80, 22));
    Splitter2 = new TSplitter(Qt::Horizontal, Panel1);
    Image2 = new TImagePanel(Splitter2);
    Skin(Image2, "Image2", "background: #2c4f86;");
    Image2->setToolTip(QStringLiteral("Show or hide the news lists"));
    Image2->OnClick = [this] { Image2Click(); };
    Splitter1->OnMoved = [this](int d) {
        // Keeps the side panel between 40 pixels and 100 pixels less than Panel1's width. Example:
        // width 778, side width 200 and a drag of +10 give 210. std::clamp needs its lower bound
        // at or below its upper one, so Panel1 must be at least 140 wide.
        SidePanelWidth = std::clamp(SidePanelWidth + d, 40, Panel1->width() - 100);
        LayoutPanel1();
        Splitter1Moved();
    };
    Splitter2->OnMoved = [this](int d) {
        // The same rule for the list panel's height: at least 30, and at most Panel1's height less
        // 60.
        ListPanelHeight = std::clamp(ListPanelHeight + d, 30, Panel1->height() - 60);
        LayoutPanel1();
        Splitter2Moved();
    };
    PageControl1 = new platform::TPageControl(Panel1);
    // The first sheet's name is "a0". N_15Click reads tab numbers from page names after their
    // first character and starts its walk at page 1, so this sheet, which holds WebBro, is left
    // out.
    FirstSheet = PageControl1->AddPage(QStringLiteral("a0"), QStringLiteral("HomePage"));

    suiImagePanel2 = new TImagePanel(this);
    suiImagePanel2->setGeometry(0, 577, 801, 22);
    Skin(suiImagePanel2, "suiImagePanel2", "background: #2c4f86;");
    L_Url = new QLabel(suiImagePanel2);
    L_Url->setGeometry(14, 5, 600, 14);
    L_Url->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    L_Url->setTextFormat(Qt::PlainText);  // a page's status text and addresses, never markup
    Panel8 = new QWidget(suiImagePanel2);
    Panel8->setGeometry(633, 10, 60, 10);
    Image5 = new QLabel(Panel8);
    Image5->setGeometry(0, 0, 60, 10);
    Image5->setScaledContents(true);

    Label1a = new QLabel(QStringLiteral("Label1a"), this);  // until the cursor is first sampled
    // "862" is the normal layout's close limit, the same value ApplyLayout and Image1MouseMove
    // set. CloseLimit reads it back from this hidden label's text.
    Label3a = new QLabel(QStringLiteral("862"), this);
    Label2_Url = new QLabel(QStringLiteral("about:blank"), this);
    // These labels are never shown; they hold values as plain text.
    for (QLabel* l : {Label1a, Label3a, Label2_Url}) {
        l->setTextFormat(Qt::PlainText);
        l->hide();
    }

    InstallNewsLists();
    // Runs last, so every child it places already exists.
    LayoutPanel1();
}

void Tfrmmain::LayoutPanel1() {
    // Fills Panel1 from left to right: the side panel when shown, then the 6-pixel Splitter1. The
    // remaining column holds the list panel, Splitter2 and the page control, which takes the rest
    // of the height.
    const int w = Panel1->width();
    const int h = Panel1->height();
    constexpr int kBar = 6;
    int x = 0;
    suiPanel1->setVisible(SidePanelShown);
    if (SidePanelShown) {
        suiPanel1->setGeometry(0, 0, SidePanelWidth, h);
        mxOutlookBar1->setGeometry(0, 20, SidePanelWidth, h - 20);
        x = SidePanelWidth;
    }
    Splitter1->setGeometry(x, 0, kBar, h);
    x += kBar;
    int y = 0;
    // isVisibleTo(Panel1) tests visibility relative to Panel1, so it also holds while the window
    // itself is hidden. State "ok" sizes the list panel even before it is shown.
    if (Panel9->isVisibleTo(Panel1) || ListPanelState == QLatin1String("ok")) {
        Panel9->setGeometry(x, 0, w - x, ListPanelHeight);
        ListView1->setGeometry(0, 0, w - x, ListPanelHeight);
        ListView2->setGeometry(ListView1->geometry());
        y = ListPanelHeight;
    }
    // A hidden list panel takes no height, even with state "ok". Example: w=778 and a side panel
    // 200 wide give x=206; a visible list panel 150 high puts Splitter2 at y=150 and the page
    // control at (206,156) with size 572 by h-156.
    if (!Panel9->isVisibleTo(Panel1)) y = 0;
    Splitter2->setGeometry(x, y, w - x, kBar);
    PageControl1->setGeometry(x, y + kBar, w - x, h - y - kBar);
    // FirstSheet->rect() is in the sheet's own coordinates, starting at (0,0), so WebBro fills the
    // whole sheet.
    if (WebBro) WebBro->Widget()->setGeometry(FirstSheet->rect());
}

// ---- layouts -----------------------------------------------------------------

QSize Tfrmmain::ScreenSize() const {
    // ScreenSizeOverride, when set, replaces the screen query entirely.
    if (ScreenSizeOverride) return ScreenSizeOverride();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Prefers the window's own screen, then the primary one, and falls back to 1024x768 when there
    // is neither.
    return s ? s->geometry().size() : QSize(1024, 768);
}

void Tfrmmain::FitBackground() { Image1->setGeometry(0, 0, width(), height()); }

// toInt gives 0 when the label's text is not a number.
int Tfrmmain::CloseLimit() const { return Label3a->text().toInt(); }
void Tfrmmain::SetCloseLimit(int v) { Label3a->setText(QString::number(v)); }

namespace {
struct Geometry {
    std::optional<int> left, top, width, height;
};
void Apply(QWidget* w, const Geometry& g) {
    // Only the fields that are set change. moveLeft and moveTop keep the size, and setWidth and
    // setHeight keep the top-left corner.
    QRect r = w->geometry();
    if (g.left) r.moveLeft(*g.left);
    if (g.top) r.moveTop(*g.top);
    if (g.width) r.setWidth(*g.width);
    if (g.height) r.setHeight(*g.height);
    w->setGeometry(r);
}
}  // namespace

void Tfrmmain::ApplyLayout(bool large) {
    const QSize screenSize = ScreenSize();
    if (large) {
        resize(1024, 738);
        move(0, 0);
    } else {
        resize(801, 599);
        // Centres the normal window, 10 pixels below centre. Example: on a 1280x1024 screen, x =
        // 640-400 = 240 and y = 512-299+10 = 223 (integer division).
        move(screenSize.width() / 2 - 801 / 2, screenSize.height() / 2 - 599 / 2 + 10);
    }
    // Runs before the picture is loaded, so the background already fits the new size if the load
    // throws.
    FitBackground();
    // A missing picture ends the switch here; what was set stays.
    Image1->SetPicture(platform::LoadPicture(large ? QStringLiteral("pic1/Back1.jpg") : QStringLiteral("pic1/Back.jpg")));
    SpeedButton3->SetGlyph(platform::LoadPicture(large ? QStringLiteral("pic1/Max_Min.bmp") : QStringLiteral("pic1/Max.bmp")));
    struct Row {
        QWidget* w;
        Geometry normal, big;
    };
    // Panel1's large size comes from width() and height() after the resize above. Example: 1024-30
    // = 994 and 738-102 = 636.
    const Row rows[] = {
        {Panel1, {11, 80, 778, 500}, {14, 80, width() - 30, height() - 102}},
        {Panel2, {187, 12, 430, {}}, {260, 12, {}, {}}},
        {suiImagePanel1, {688, 15, {}, {}}, {900, 17, {}, {}}},
        {suiImagePanel2, {0, 577, {}, {}}, {{}, 712, 1020, {}}},
        {L_Url, {{}, 5, {}, {}}, {{}, 7, {}, {}}},
        {suiImagePanel4, {14, 45, 771, {}}, {20, 48, 980, {}}},
        {suiImagePanel5, {465, 1, 300, {}}, {680, {}, {}, {}}},
        {CB_Url, {134, {}, 329, {}}, {{}, {}, 545, {}}},
        {Panel8, {633, 10, {}, {}}, {870, 8, {}, {}}},
        {Button2, {572, {}, {}, {}}, {792, {}, {}, {}}},
        {Image2, {260, {}, {}, {}}, {360, {}, {}, {}}},
    };
    // Geometry fields a row leaves empty keep whatever value the widget already had.
    for (const Row& r : rows) Apply(r.w, large ? r.big : r.normal);
    // Each layout's own close limit, as Image1MouseMove also restores it.
    SetCloseLimit(large ? 970 : 862);
    // Panel1 may have changed size, so its children are placed again.
    LayoutPanel1();
}

void Tfrmmain::SpeedButton3Click() {
    // No switch on an 800x600 screen.
    if (ScreenSize() == QSize(800, 600)) return;
    const bool large = !LargeLayout;
    try {
        ApplyLayout(large);
    } catch (...) {
        return;  // errors during the switch are ignored
    }
    // LargeLayout changes only when ApplyLayout returned. After a failed switch the flag still
    // names the old layout, though some sizes, pictures or positions may already have changed.
    LargeLayout = large;
    FitCurrentBrowser();
}

// ---- dragging and the close limit ------------------------------------------

void Tfrmmain::Image1MouseDown(Qt::MouseButton button) {
    // Marks this press so that the next Image1MouseUp adjusts the close limit exactly once.
    pressPending_ = true;
    // Only a left press in the normal layout drags. Any other press is finished at once by
    // Image1MouseUp.
    if (button == Qt::LeftButton && !LargeLayout) {
        dragging_ = true;  // the drag ends at the release
        return;
    }
    Image1MouseUp();
}

// After every press on the background, once its drag (if any) has ended,
// the close limit follows the window's move since the last mouse move.
void Tfrmmain::Image1MouseUp() {
    dragging_ = false;
    if (!pressPending_) return;
    pressPending_ = false;
    // Shifts the limit by the window's horizontal travel since NotedPos. Example: limit 862,
    // NotedPos.x 100 and the window now at x=130 give 892. NotedPos is not updated during a drag,
    // so it holds the position from before the drag.
    SetCloseLimit(CloseLimit() + (x() - NotedPos.x()));
}

void Tfrmmain::Image1MouseMove() {
    // On any screen but 800x600, each move outside a drag resets the limit to the layout's value,
    // then notes the window position.
    if (ScreenSize() != QSize(800, 600)) SetCloseLimit(LargeLayout ? 970 : 862);
    NotedPos = pos();
}

void Tfrmmain::suiImagePanel5MouseDown(Qt::MouseButton button) {
    // Dragging from this panel leaves pressPending_ alone, so the close limit does not change; its
    // release only clears dragging_.
    if (button == Qt::LeftButton && !LargeLayout) dragging_ = true;
}

// ---- menus -------------------------------------------------------------------

void Tfrmmain::PopMenu(QMenu* menu, QPoint normal, QPoint large) {
    try {
        // Each menu opens at a fixed offset from the window's top-left corner, with one offset per
        // layout.
        menu->popup(pos() + (LargeLayout ? large : normal));
    } catch (...) {
    }
}

void Tfrmmain::SB_FileClick() { PopMenu(PM_File, {185, 40}, {255, 45}); }
void Tfrmmain::SB_EditClick() { PopMenu(PM_Edit, {235, 40}, {310, 45}); }
void Tfrmmain::SpeedButton6Click() { PopMenu(PM_FIND, {285, 40}, {355, 45}); }
void Tfrmmain::SB_AddWeiHuClick() { PopMenu(PM_AddWeiHu, {338, 40}, {405, 45}); }
void Tfrmmain::SpeedButton2Click() { PopMenu(PM_HO, {425, 40}, {485, 45}); }
void Tfrmmain::SB_HelpClick() { PopMenu(PM_Help, {560, 40}, {635, 45}); }

QAction* Tfrmmain::MenuEntry(QMenu* menu, const QString& caption) const {
    for (QAction* a : menu->actions()) {
        // Compares against the stored caption property, which has no shortcut text but keeps any
        // '&'. The first match wins, and null means no match.
        if (a->property("caption").toString() == caption) return a;
    }
    return nullptr;
}

void Tfrmmain::BuildMenus() {
    PM_File = new QMenu(this);
    PM_Edit = new QMenu(this);
    PM_FIND = new QMenu(this);
    PM_AddWeiHu = new QMenu(this);
    PM_HO = new QMenu(this);
    PM_Help = new QMenu(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu9 = new QMenu(this);
    // The page control shows PopupMenu9 as its popup menu.
    PageControl1->PopupMenu = PopupMenu9;
    pm1 = new QMenu(this);
    PM_Favorites = new QMenu(this);
    PM_Delete_Web = new QMenu(this);
    PM_History = new QMenu(this);
    const std::pair<int, QMenu*> headerMenus[] = {
        {kKeywordsHeader, pm1}, {kFavoritesHeader, PM_Favorites}, {kWebsitesHeader, PM_Delete_Web}, {kDateHeader, PM_History}};
    // Each outlook-bar header shows its own popup menu.
    for (auto [index, menu] : headerMenus) mxOutlookBar1->Header(index)->PopupMenu = menu;

    // Shortcut texts are shown only; the shortcut table serves the keys.
    struct Entry {
        QMenu* menu;
        const char* caption;  // nullptr: a separator
        const char* shortcut;
        void (Tfrmmain::*handler)();
    };
    const Entry entries[] = {
        {PM_File, "&Open...", "Ctrl+O", &Tfrmmain::MenuItem1Click},
        {PM_File, "&Save As...", "Ctrl+S", &Tfrmmain::FileF1Click},
        {PM_File, nullptr, nullptr, nullptr},
        {PM_File, "&Print...", "Ctrl+D", &Tfrmmain::MenuItem3Click},
        {PM_File, "P&rint Preveiw...", "Ctrl+R", &Tfrmmain::MenuItem4Click},
        {PM_File, "&Prin&t Options...", "Ctrl+E", &Tfrmmain::MenuItem5Click},
        {PM_File, nullptr, nullptr, nullptr},
        {PM_File, "E&xit", "Ctrl+Q", &Tfrmmain::MenuItem7Click},
        {PM_Edit, "&Cut", "Ctrl+X", &Tfrmmain::MenuItem11Click},
        {PM_Edit, "C&opy", "Ctrl+C", &Tfrmmain::MenuItem12Click},
        {PM_Edit, "&Paste", "Ctrl+P", &Tfrmmain::MenuItem13Click},
        {PM_Edit, "&Select All", "Ctrl+A", &Tfrmmain::MenuItem15Click},
        {PM_FIND, "Back", "Ctrl+N", &Tfrmmain::aa1Click},
        {PM_FIND, "Forward", "Ctrl+B", &Tfrmmain::Forward1Click},
        {PM_FIND, "Refresh", "Ctrl+K", &Tfrmmain::Refresh1Click},
        {PM_FIND, "Stop", "Ctrl+Alt+F", &Tfrmmain::Stop1Click},
        {PM_FIND, "Home", "Ctrl+Alt+H", &Tfrmmain::Home1Click},
        {PM_FIND, nullptr, nullptr, nullptr},
        {PM_FIND, "Close Tab", "Ctrl+T", &Tfrmmain::N88Click},
        {PM_FIND, nullptr, nullptr, nullptr},
        {PM_FIND, "Save to History", "Ctrl+Alt+I", &Tfrmmain::SavetoHistory1Click},
        {PM_FIND, "Go to", "Ctrl+Alt+Q", &Tfrmmain::GoURL1Click},
        {PM_FIND, nullptr, nullptr, nullptr},
        {PM_FIND, "Always Active", "Ctrl+Alt+Y", &Tfrmmain::N54Click},
        {PM_AddWeiHu, "&Add URL...", "Ctrl+Alt+G", &Tfrmmain::MenuItem17Click},
        {PM_AddWeiHu, "&Delete URL...", "Ctrl+Alt+J", &Tfrmmain::MenuItem18Click},
        {PM_HO, "Add to Favorites...", nullptr, &Tfrmmain::AndtoFavorites2Click},
        {PM_HO, "Organize Favorites...", nullptr, &Tfrmmain::OrganizeFavorites1Click},
        {PM_HO, nullptr, nullptr, nullptr},
        {PM_HO, "Largest", "Ctrl+M", &Tfrmmain::N_AddClick},
        {PM_HO, "Large", "Ctrl+L", &Tfrmmain::N_EditClick},
        {PM_HO, "Medium", "Ctrl+V", &Tfrmmain::N3Click},
        {PM_HO, "small", "Ctrl+Alt+P", &Tfrmmain::N4Click},
        {PM_HO, "Smallest", "Ctrl+Alt+W", &Tfrmmain::N5Click},
        {PM_HO, nullptr, nullptr, nullptr},
        {PM_HO, "Get HomePage", "Ctrl+F6", &Tfrmmain::GetHomePage1Click},
        {PM_HO, "Set HomePage", "Ctrl+F5", &Tfrmmain::SetHomePage1Click},
        {PM_Help, "Marlune Help", "F1", &Tfrmmain::MenuItem22Click},
        {PM_Help, "&About...", "F2", &Tfrmmain::MenuItem23Click},
        {PopupMenu1, "&Open Marlune...", nullptr, &Tfrmmain::adsf1Click},
        {PopupMenu1, "E&xit", nullptr, &Tfrmmain::N26Click},
        {PopupMenu9, "&New Tab", nullptr, &Tfrmmain::MenuItem2Click},
        {PopupMenu9, "&Close Tab", nullptr, &Tfrmmain::ClosePage1Click},
        {PopupMenu9, nullptr, nullptr, nullptr},
        {PopupMenu9, "&Save to History", nullptr, &Tfrmmain::SavetoHistory2Click},
        {PopupMenu9, nullptr, nullptr, nullptr},
        {PopupMenu9, "Filter Webpages", nullptr, &Tfrmmain::N_15Click},
        {pm1, "Add Keyword...", nullptr, &Tfrmmain::N15Click},
        {pm1, "Modify Keyword...", nullptr, &Tfrmmain::N16Click},
        {PM_Favorites, "Add to Favorites...", nullptr, &Tfrmmain::AndtoFavorites1Click},
        {PM_Favorites, "Organize Favorites...", nullptr, &Tfrmmain::Organize1Click},
        {PM_Delete_Web, "&URL Manage...", nullptr, &Tfrmmain::N1Click},
        {PM_History, "History Manage...", nullptr, &Tfrmmain::N30Click},
    };
    for (const Entry& e : entries) {
        if (!e.caption) {
            // A null caption adds a separator; the other fields of such an entry are not read.
            e.menu->addSeparator();
            continue;
        }
        QString text = QString::fromLatin1(e.caption);
        // The tab puts the shortcut text into the menu's shortcut column; no key sequence is bound
        // here.
        if (e.shortcut) text += QLatin1Char('\t') + QLatin1String(e.shortcut);
        QAction* a = e.menu->addAction(text);
        // The caption is stored apart from the visible text, so MenuEntry still finds an entry
        // after its text has changed.
        a->setProperty("caption", QString::fromLatin1(e.caption));
        // Each handler runs inside RunGuarded, so a std::exception it throws appears as an error
        // box instead of leaving the slot. The member pointer is copied into the lambda.
        if (e.handler) connect(a, &QAction::triggered, this, [this, h = e.handler] { RunGuarded([this, h] { (this->*h)(); }); });
    }
    // Runs after every entry has been added. A caption that differs from the table's gives
    // nullptr.
    N54 = MenuEntry(PM_FIND, QStringLiteral("Always Active"));
    N_15 = MenuEntry(PopupMenu9, QStringLiteral("Filter Webpages"));
    WireCommands();
}

// ---- panels and splitters ----------------------------------------------------

namespace {
void CentreOn(QWidget* picture, QWidget* bar, bool vertical, int along) {
    // Places the 40-pixel picture at `along` on the bar: across the full width of a vertical bar,
    // or the full height of a horizontal one. raise keeps it above the bar's other children.
    if (vertical) picture->setGeometry(0, along, bar->width(), 40);
    else picture->setGeometry(along, 0, 40, bar->height());
    picture->raise();
}
}  // namespace

void Tfrmmain::Image2Click() {
    // Runs before and after the layout so the picture fits the bar's old and new size while
    // keeping its position.
    CentreOn(Image2, Splitter2, false, Image2->x());
    // Only "ok" and "no" toggle the list panel. Any other value leaves it as it is, though the
    // layout and the fit still run.
    if (ListPanelState == QLatin1String("ok")) {
        ListPanelState = QStringLiteral("no");
        Panel9->hide();
    } else if (ListPanelState == QLatin1String("no")) {
        ListPanelState = QStringLiteral("ok");
        Panel9->show();
    }
    LayoutPanel1();
    CentreOn(Image2, Splitter2, false, Image2->x());
    FitCurrentBrowser();
}

void Tfrmmain::Image3Click() {
    try {
        // Any exception during the toggle is dropped, and the side panel's new state stays.
        SidePanelShown = !SidePanelShown;
        LayoutPanel1();
        CentreOn(Image3, Splitter1, true, Image3->y());
        FitCurrentBrowser();
    } catch (...) {
    }
}

void Tfrmmain::Splitter2Moved() {
    CentreOn(Image2, Splitter2, false, Image2->x());
    FitCurrentBrowser();
}

void Tfrmmain::Splitter1Moved() {
    CentreOn(Image3, Splitter1, true, Image3->y());
    FitCurrentBrowser();
}

void Tfrmmain::FitCurrentBrowser() {
    // WebBro fills its sheet by itself; run-time tabs follow the strip.
    if (ActiveTabNo() != 0) FitTabBrowser(CurrentBrowser());
}

// ---- tray ----------------------------------------------------------------------

void Tfrmmain::AddTrayIcon() {
    // A missing icon stops here, before anything changed.
    const QPixmap icon = platform::LoadPicture(QStringLiteral("Pic1/normal.ico"));
    // The tray icon is created and connected once and then reused while it exists. Double-click
    // and context activations are passed to WMTrayIcon as the two codes it tests.
    if (!TrayIcon) {
        TrayIcon = new QSystemTrayIcon(this);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick) WMTrayIcon(0x0203);
            if (r == QSystemTrayIcon::Context) WMTrayIcon(0x0204);
        });
    }
    TrayIcon->setIcon(QIcon(icon));
    TrayIcon->setToolTip(QStringLiteral("Marlune"));
    TrayIcon->show();
}

void Tfrmmain::RemoveTrayIcon() {
    if (!TrayIcon) return;
    TrayIcon->hide();
    // The next AddTrayIcon creates and connects a new icon.
    delete TrayIcon;
    TrayIcon = nullptr;
}

void Tfrmmain::SpeedButton1Click() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No notification area on this desktop: minimise as usual.
        showMinimized();
        return;
    }
    try {
        // Loads the icon in advance so a missing file is reported while the window is still
        // visible. Only PictureError is caught here; AddTrayIcon loads the file again.
        const QPixmap probe = platform::LoadPicture(QStringLiteral("Pic1/normal.ico"));
        Q_UNUSED(probe);
    } catch (const platform::PictureError& e) {
        platform::MessageBox(this, QString::fromStdString(e.what()), QStringLiteral("Marlune"), platform::MsgIcon::Error);
        return;
    }
    // InTray is set before the window hides, so tray actions are accepted from then on.
    InTray = true;
    RestoringFromTray = false;
    AddTrayIcon();
    hide();
    TrimWorkingSet();
}

void Tfrmmain::WMTrayIcon(int mouseMessage) {
    // Tray actions do nothing unless the window is in the tray.
    if (!InTray) return;
    if (mouseMessage == 0x0203) {
        InTray = false;
        Restore();
    } else if (mouseMessage == 0x0204) {
        PopupMenu1->popup(QCursor::pos());
    }
}

void Tfrmmain::Restore() {
    // The size is read before show, because the show steps may resize the window; a large window
    // gets its size back afterwards.
    const bool wasLarge = width() == 1024 && height() == 738;
    RestoringFromTray = true;
    show();
    RemoveTrayIcon();
    if (wasLarge) resize(1024, 738);
    // The show steps sized the background for the normal window.
    FitBackground();
}

void Tfrmmain::adsf1Click() {
    if (!InTray) return;
    // Does the same as a double-click, except that InTray is cleared after Restore instead of
    // before.
    Restore();
    InTray = false;
}

// ---- always on top, About -----------------------------------------------------

void Tfrmmain::N54Click() {
    AlwaysOnTop = !AlwaysOnTop;
    // Changing the flag re-creates the window, which is then shown again
    // where it stood and at its size, in either layout; that is no show of
    // its own, so the show steps do not run.
    const QRect g = geometry();
    const bool visible = isVisible();
    // reshowing_ is set around the flag change and show, so that the show handling can tell this
    // re-show from a real one.
    reshowing_ = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, AlwaysOnTop);
    setGeometry(g);
    if (visible) show();
    reshowing_ = false;
    // The geometry is set again once the flag is cleared, in case the re-show moved or resized the
    // window.
    setGeometry(g);
    N54->setText(QString(AlwaysOnTop ? QStringLiteral("Not Always Active") : QStringLiteral("Always Active")) +
                 QStringLiteral("\tCtrl+Alt+Y"));
    // Keeps the caption property in step with the new text.
    N54->setProperty("caption", AlwaysOnTop ? QStringLiteral("Not Always Active") : QStringLiteral("Always Active"));
}

void Tfrmmain::MenuItem23Click() {
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
    TF_About about(this);
    about.exec();
}
