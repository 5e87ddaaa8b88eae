#pragma once
// The main window. One class, because every subsystem addresses its handlers
// by name; the definitions live with their subsystems.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/browser.h"
#include "platform/qt/controls.h"
#include "platform/qt/outlookbar.h"
#include "platform/qt/pagecontrol.h"
#include "platform/worker.h"

class QLocalServer;
class QTreeWidgetItem;
class TF_Sec;
namespace news {
struct ListQuery;
}

// The window's class name, by which a second start finds the first.
inline constexpr const char* kInstanceName = "myname";

// A thin bar between two regions; dragging it reports how far it moved.
class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(Qt::Orientation o, QWidget* parent);
    std::function<void(int delta)> OnMoved;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Qt::Orientation orientation_;
    QPoint pressed_;
    bool dragging_ = false;
};

class Tfrmmain : public QWidget {
    Q_OBJECT
public:
    Tfrmmain();
    ~Tfrmmain() override;

    // ---- start, show, activation, shutdown --------------------------------
    void CreateParams();  // registers the instance name
    // The splash window with loading.jpg and its timer: the first step of
    // the window's creation.
    void ShowSplash();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void Timer2Timer();
    // Returns the memory the process has freed to the system.
    static void TrimWorkingSet();
    void SpeedButton4Click();  // the orderly shutdown
    void MenuItem7Click() { SpeedButton4Click(); }
    void N26Click();
    void FormDestroy();
    void ClearTempFolder();
    // $1400: restore when minimised, else bring the window to the front.
    void WMActivateInstance();

    // ---- frame, layouts, tray ---------------------------------------------
    void SpeedButton3Click();  // layout switch
    void Image1DblClick() { SpeedButton3Click(); }
    void Image1MouseDown(Qt::MouseButton button);
    void Image1MouseUp();
    void Image1MouseMove();
    void suiImagePanel5MouseDown(Qt::MouseButton button);
    void PopMenu(QMenu* menu, QPoint normal, QPoint large);
    void SB_FileClick();
    void SB_EditClick();
    void SpeedButton6Click();
    void SB_AddWeiHuClick();
    void SpeedButton2Click();
    void SB_HelpClick();
    void Image2Click();
    void Image3Click();
    void Splitter1Moved();
    void Splitter2Moved();
    void SpeedButton1Click();  // into the tray
    void WMTrayIcon(int mouseMessage);
    void adsf1Click();
    void Restore();
    void N54Click();  // always on top
    void MenuItem23Click();  // About
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The background picture fills the whole window.
    void FitBackground();
    // Fits the current run-time tab's browser to the tab strip.
    void FitCurrentBrowser();
    // The screen size used by the layout rules (tests can pin it).
    QSize ScreenSize() const;
    std::function<QSize()> ScreenSizeOverride;

    // ---- tabs (the current-tab rule) --------------------------------------
    // Element N is the browser of tab "aN"; 0 stands for WebBro.
    static constexpr int kMaxTabs = 19000;
    std::array<platform::TEmbeddedWB*, kMaxTabs + 1> TabWebBro{};
    int ActiveTabNo() const;
    platform::TEmbeddedWB* CurrentBrowser() const;

    // ---- tab browsers (NewTab, tab strip, browser events, re-binding) ----
    // Makes tab "a<TabCounter + 1>" with its own browser, binds the browser
    // by the position the tab gets and puts the tab in front or behind by
    // NewPageMode. Throws, changing nothing, once every TabWebBro slot is
    // taken.
    void NewTab();
    // Binds the seven handlers of position t to `b` (nothing outside 1..88).
    void BindTabHandlers(platform::TEmbeddedWB* b, int t);
    // The first tab's handlers, the tab strip's events and its two buttons
    // (Close Tab, the new-page mode); runs as soon as WebBro exists.
    void InstallTabStrip();
    // The application-wide key filter that offers keys to the current tab.
    void InstallKeyboardRouter();
    // Sizes a run-time tab's browser from the tab strip's size.
    void FitTabBrowser(platform::TEmbeddedWB* b);
    // The number of the tab on the sheet at `position`; throws when there
    // is none.
    int TabNumberAt(int position) const;
    // Tab strip.
    void PageControl1Change();
    void PageControl1Click();
    void PageControl1DblClick();
    void SpeedButton8Click();  // close the active tab
    void N88Click() { SpeedButton8Click(); }
    void ClosePage1Click() { SpeedButton8Click(); }
    void MenuItem2Click();  // "&New Tab"
    void OB_OpenClick();    // toggle the new-page mode
    // Samples the cursor's screen x into Label1a; runs as each mouse press,
    // double click and key reaches the application.
    void Timer1aTimer();
    // The keyboard router; true when the key was taken by the page and must
    // not be delivered again.
    bool AppMessage(QObject* receiver, QEvent* event);
    // The browser that last took the router's keys.
    platform::TEmbeddedWB* OleInPlaceActiveObject = nullptr;
    // By tab number: "false" once an address was sent from the address box.
    std::array<QString, kMaxTabs + 1> TabLoaded{};
    // By position; only position 1's flag is used.
    std::array<QString, 89> NewWindowFlag{};
    // Handlers of the run-time tabs' browsers, by the position t bound for.
    void TabWebBroNewWindow2(int t, platform::TEmbeddedWB* ASender, platform::TEmbeddedWB** ppDisp, bool* Cancel);
    void TabWebBroTitleChange(int t, platform::TEmbeddedWB* ASender, const QString& Text);
    void TabWebBroNavigateComplete2(int t, platform::TEmbeddedWB* ASender, const QString& URL);
    void TabWebBroStatusTextChange(int t, platform::TEmbeddedWB* ASender, const QString& Text);
    void TabWebBroDownloadBegin(int t, platform::TEmbeddedWB* ASender);
    void TabWebBroDocumentComplete(int t, platform::TEmbeddedWB* ASender, const QString& URL);
    // Re-binds the active tab's title and navigate-complete handlers to the
    // position it stands at now; the same at every t.
    void TabWebBroBeforeNavigate2(int t, platform::TEmbeddedWB* ASender, const QString& URL, bool* Cancel);
    // The first tab's handlers.
    void WebBroNewWindow2(platform::TEmbeddedWB* ASender, platform::TEmbeddedWB** ppDisp, bool* Cancel);
    void WebBroTitleChange(platform::TEmbeddedWB* ASender, const QString& Text);
    void WebBroNavigateComplete2(platform::TEmbeddedWB* ASender, const QString& URL);
    void WebBroStatusTextChange(platform::TEmbeddedWB* ASender, const QString& Text);
    void WebBroDownloadBegin(platform::TEmbeddedWB* ASender);
    void WebBroDocumentComplete(platform::TEmbeddedWB* ASender, const QString& URL);
    void WebBroWindowClosing(platform::TEmbeddedWB* ASender, bool* Cancel);
    void WebBroBeforeNavigate2(platform::TEmbeddedWB* ASender, const QString& URL, bool* Cancel);

    // ---- side bar, news lists and news-table upkeep -------------------------
    // Header indexes of mxOutlookBar1.
    static constexpr int kKeywordsHeader = 0;
    static constexpr int kFavoritesHeader = 1;
    static constexpr int kWebsitesHeader = 2;
    static constexpr int kDateHeader = 3;
    void FillSideBar(int kind);
    void ClearSideBarHeader(int kind);
    // The click handler of every side-bar button.
    void ButtonClick(QObject* Sender);
    void SetAddUrlBusy(const QString& flag);
    // "yes" while a site is registered from the address box.
    QString AddUrlBusy = QStringLiteral("no");
    void PurgeDeletedWebsites();
    void ClearNewUrlTable();
    void TrimNewsTablesAndClose();
    // Header pop-up menus of the side bar.
    QMenu* pm1 = nullptr;            // Keywords
    QMenu* PM_Favorites = nullptr;   // Favorites
    QMenu* PM_Delete_Web = nullptr;  // Websites
    QMenu* PM_History = nullptr;     // Date
    void N15Click();  // "Add Keyword..."
    void N16Click();  // "Modify Keyword..."
    void N1Click();   // "&URL Manage..."
    // -- news lists --
    // Appends a button to header `header` whose click runs ButtonClick.
    platform::TmxOutlookButton* AddSideBarButton(int header);
    // Writes the count caption on the Websites button named `site` (case
    // counts); nothing changes when there is none.
    void SetWebsiteNewCount(int count, const QString& site);
    // Counts handed over by the crawler and not shown yet, one per site, in
    // the order they came; Timer3's tick shows them all.
    std::vector<std::pair<QString, int>> PendingNewCounts;
    // "yes" while a website click deletes its site's count row.
    QString CountResetBusy = QStringLiteral("no");
    // The stored name of the site of the last clicked keyword.
    QString SelectedKeywordSite;
    // "true" while the lists show a Date list, "false" for a news list.
    QString ListShowsHistory;
    // Waits while `flag` reads "yes", letting the workers' steps run, for at
    // most boundMs; returns whether the flag was cleared in time.
    bool WaitWhileYes(const QString& flag, int boundMs);
    static constexpr int kAddUrlWaitMs = 1000;
    static constexpr int kCountResetWaitMs = 500;
    // Brings the news-list panel to the front with ListView1 showing.
    void ShowNewsLists();
    // Kind 1 keyword (text: the keyword), 3 website (its stored name), 4 date
    // (a day folder "mm-dd-yyyy").
    void ShowNewsList(int kind, const QString& text);
    // Fills the two lists from `query` with a new list filler; no error
    // reaches the caller.
    void RunListQuery(const news::ListQuery& query);
    void Button2Click();  // paging between the two lists
    QTreeWidget* ListView2 = nullptr;
    // A list row: caption, sub-items 0 and 1 in the columns, sub-item 2 (the
    // key the click finds the row by) in a hidden column.
    static QTreeWidgetItem* MakeListRow(const QStringList& texts, bool ticked);
    void AddListRow(QTreeWidget* list, const QStringList& texts, bool ticked);
    // Row clicks of the two lists.
    void ListView1Click();
    void ListView2Click();
    // Opens the NEWSURL of row `id` of `table` in a new tab; errors stay
    // inside. A script address (a row stored before such links were kept
    // out) opens nothing. Returns whether a tab was opened.
    bool OpenNewsItem(const QString& id, const QString& table);
    // A new tab navigated to `url`, with page scripts on.
    void OpenInNewTab(const QString& url);
    // Caption a tab from the selected row of "ListView1" or (any other
    // name) ListView2.
    void CaptionTabFromNewsRow(const QString& listName);
    void CaptionTabFromHistoryRow(const QString& listName);
    // Sets the lists, the paging button and the list filler up; called as
    // the controls are built.
    void InstallNewsLists();

    // ---- history and favorites ------------------------------------------------
    void FillFavorites(const QString& folder);
    void FillSnapshotDates(const QString& folder);
    // Opens the snapshot of SelectedSnapshotDate/SelectedSnapshotFile in the
    // current tab.
    void OpenSnapshot();
    QString FavoritesFolder;
    QString SelectedSnapshotDate;
    QString SelectedSnapshotFile;
    void SavetoHistory1Click() { B_HClick(); }
    void SavetoHistory2Click() { B_HClick(); }
    void AndtoFavorites1Click();   // "Add to Favorites..."
    void Organize1Click();         // "Organize Favorites..."
    void AndtoFavorites2Click() { AndtoFavorites1Click(); }
    void OrganizeFavorites1Click() { Organize1Click(); }
    void N30Click();  // "History Manage..."
    // Reads FavoritesFolder from the registry; it keeps its value when the
    // registry names no folder (an empty value means the home's
    // "Favorites" folder).
    void ReadFavoritesFolder();
    // Empties the Favorites header and fills it again from the folder the
    // registry names now.
    void RefillFavorites();

    // ---- typed addresses ----------------------------------------------------
    void ExpireTypedAddresses();
    void FillTypedAddressList();

    // ---- shortcuts, address box, page commands ----
    // Key-down handlers of the three controls that run the shortcut table;
    // `Key` is a Windows virtual-key code and is never changed, so the
    // control still handles the key as usual.
    void CB_UrlKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
    void mxOutlookBar1KeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
    void ListView1KeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift);
    // Runs a command as the message loop would: an error that escapes it is
    // shown in the standard error box and the program goes on.
    void RunGuarded(const std::function<void()>& command);
    // Address box and navigation. SB_Forward goes back, SB_Back forward.
    void SpeedButton5Click();  // Go To
    void GoURL1Click() { SpeedButton5Click(); }
    void GoToAddress();
    void SB_ForwardClick();  // back
    void aa1Click() { SB_ForwardClick(); }
    void SB_BackClick();  // forward
    void Forward1Click() { SB_BackClick(); }
    void SB_RefreshClick();
    void Refresh1Click() { SB_RefreshClick(); }
    void SB_StopClick();
    void Stop1Click() { SB_StopClick(); }
    void SB_HomeClick();
    void Home1Click() { SB_HomeClick(); }
    void GetHomePage1Click() { SB_HomeClick(); }
    // Keeps an address reached by typing in LSJL and the drop-down list.
    void RememberAddress(const QString& url);
    // "yes" from a sent address until the next document completes.
    QString TypedUrlPending;
    // Page commands.
    void MenuItem1Click();   // open a local file
    void FileF1Click();      // save as
    void MenuItem3Click();   // print
    void MenuItem4Click();   // print preview
    void MenuItem5Click();   // page setup
    void MenuItem11Click();  // cut
    void MenuItem12Click();  // copy
    void MenuItem13Click();  // paste
    void MenuItem15Click();  // select all
    void N_AddClick();       // text size Largest
    void N_EditClick();      // Large
    void N3Click();          // Medium
    void N4Click();          // small
    void N5Click();          // Smallest
    void SetHomePage1Click();
    void MenuItem22Click();  // help file
    void MenuItem17Click();  // Add URL dialog
    void MenuItem18Click();  // Delete URL dialog
    void N_15Click();        // the script switch
    void GetHomePage(QString& text);
    void SetHomePage(const QString& text);
    class QFileDialog* OpenDialog1 = nullptr;
    // Show the Add URL and the Delete URL dialog modally (nothing while the
    // dialog does not exist).
    void ShowAddUrlDialog();
    void ShowDeleteUrlDialog();
    void B_HClick();  // save the page to the history
    // Adds the address box's page as a monitored site (the add-page worker).
    void SB_AddDogClick();
    // Installs the key handlers and connects the navigation buttons.
    void WireCommands();

    // ---- shared state -------------------------------------------------------
    platform::SharedText ClosingFlag{QStringLiteral("no")};
    int TabCounter = 0;
    bool RestoringFromTray = false;
    bool AlwaysOnTop = false;
    bool SidePanelShown = true;
    bool LargeLayout = false;
    bool InTray = false;
    bool FirstShowDone = false;
    QString ListPanelState = QStringLiteral("ok");
    QString NewPageMode;
    QString FilterMode;
    QString HistoryTreeChanged;
    QPoint NotedPos;  // window position at the last mouse move over the background
    int CloseLimit() const;
    void SetCloseLimit(int v);

    // While an add-page job runs, the shutdown waits as long as this says
    // the crawler is writing a site's count (the crawler sets it).
    std::function<bool()> CrawlerWritingCount;
    void CloseWindows();
    // How long the shutdown lets steps handed over by the stopped workers run.
    static constexpr int kStopGraceMs = 200;

    // Workers, created suspended.
    platform::TThread* MonitorThread = nullptr;
    platform::TThread* AddUrlThread = nullptr;
    platform::TThread* ListFillThread = nullptr;
    // Make the three workers (none where a factory is empty): the site
    // monitor sets the first two (InstallSiteMonitor), the news lists the
    // list filler (InstallNewsLists), each where no other factory is set.
    static std::function<platform::TThread*()> MakeMonitorThread;
    static std::function<platform::TThread*()> MakeAddUrlThread;
    static std::function<platform::TThread*()> MakeListFillThread;

    // ---- site monitor (crawler, add-page worker) ----
    // Starts the crawler at lower priority, once: the first tick that finds
    // it suspended replaces it with a running one and stops Timer1.
    void Timer1Timer();
    // Moves a count handed over by the crawler onto its site's button.
    void Timer3Timer();
    // Suspends the add-page worker and marks it terminated; called from the
    // worker's own main-thread step, so it halts as that step ends.
    void StopAddPageThread();
    // Registers the address box's page as a monitored site (the add-page
    // worker's job).
    void RegisterSiteFromAddressBox();
    // The crawler's hand-over of a site's new total (main thread).
    void SetPendingNewCount(int count, const QString& site);
    int PendingNewCount = 0;
    QString PendingNewSite;
    QString ListPageState;
    QTimer* Timer1 = nullptr;  // 10000 ms, running from the window's creation
    QTimer* Timer3 = nullptr;  // 100 ms, off until a hand-over
    // Called by the constructor before FormCreate creates the workers: makes
    // Timer1 and Timer3, puts the monitor's worker classes into
    // MakeMonitorThread and MakeAddUrlThread where no other factory is set,
    // and points CrawlerWritingCount at the crawler's UpdateState.
    bool InstallSiteMonitor();

    // ---- controls -----------------------------------------------------------
    platform::TImagePanel* Image1;  // background
    QWidget* suiImagePanel1;
    platform::TOvalButton* SpeedButton1;
    platform::TOvalButton* SpeedButton3;
    platform::TOvalButton* SpeedButton4;
    QWidget* Panel2;
    QPushButton* SB_File;
    QPushButton* SB_Edit;
    QPushButton* SpeedButton6;
    QPushButton* SB_AddWeiHu;
    QPushButton* SpeedButton2;
    QPushButton* SB_Help;
    platform::TImagePanel* suiImagePanel4;
    QWidget* Panel4;
    QPushButton* SB_Back;
    QPushButton* SB_Forward;
    QPushButton* SB_Stop;
    QPushButton* SB_Refresh;
    QPushButton* SB_Home;
    QComboBox* CB_Url;
    platform::TImagePanel* suiImagePanel5;
    QPushButton* SpeedButton5;  // Go To
    QPushButton* SB_AddDog;     // Add URL for Monitor
    QPushButton* SB_History;    // Save to History
    QPushButton* OB_Open;
    QPushButton* SpeedButton8;  // Close Tab
    QWidget* Panel1;
    QWidget* suiPanel1;
    platform::TmxOutlookBar* mxOutlookBar1;
    TSplitter* Splitter1;
    platform::TImagePanel* Image3;
    QWidget* Panel9;
    QTreeWidget* ListView1;
    QPushButton* Button2;
    TSplitter* Splitter2;
    platform::TImagePanel* Image2;
    platform::TPageControl* PageControl1;
    platform::TTabSheet* FirstSheet;  // "a0"
    platform::TEmbeddedWB* WebBro = nullptr;
    platform::TImagePanel* suiImagePanel2;
    QLabel* L_Url;
    QWidget* Panel8;
    QLabel* Image5;  // busy animation
    QLabel* Label1a;     // cursor screen x (hidden)
    QLabel* Label3a;     // close limit (hidden)
    QLabel* Label2_Url;  // first tab's remembered address (hidden)
    QTimer* Timer2;

    // Menus.
    QMenu* PM_File;
    QMenu* PM_Edit;
    QMenu* PM_FIND;
    QMenu* PM_AddWeiHu;
    QMenu* PM_HO;
    QMenu* PM_Help;
    QMenu* PopupMenu1;  // tray
    QMenu* PopupMenu9;  // tab strip
    QAction* N54;       // "Always Active"
    QAction* N_15;      // "Filter Webpages"
    // An entry of a menu by its caption (null when there is none).
    QAction* MenuEntry(QMenu* menu, const QString& caption) const;

    QSystemTrayIcon* TrayIcon = nullptr;
    TF_Sec* F_Sec = nullptr;
    QLocalServer* InstanceServer = nullptr;

    // Lays the side panel, the lists and the tab strip out inside Panel1.
    void LayoutPanel1();
    // Wide enough for a website button's caption with its count in a
    // readable font, and narrow enough in the normal layout that the lists'
    // columns show without scrolling sideways.
    int SidePanelWidth = 158;
    int ListPanelHeight = 130;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BuildControls();
    void BuildMenus();
    void ApplyLayout(bool large);
    bool dragging_ = false;
    bool pressPending_ = false;
    QPoint dragOffset_;
    bool shuttingDown_ = false;
    bool reshowing_ = false;  // shown again only to change its window flags
};

extern Tfrmmain* frmmain;
