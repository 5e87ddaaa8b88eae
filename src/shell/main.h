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

#include "platform/browser.h"
#include "platform/qt/controls.h"
#include "platform/qt/pagecontrol.h"
#include "platform/worker.h"

class QLocalServer;
class TF_Sec;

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
    void FormCreate();
    void FormShow();
    void FormActivate();
    void Timer2Timer();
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

    // ---- filled in by the side bar, news and history subsystems ------------
    void FillSideBar(int kind);
    void ClearSideBarHeader(int kind);
    void PurgeDeletedWebsites();
    void ClearNewUrlTable();
    void TrimNewsTablesAndClose();
    void ExpireTypedAddresses();
    void FillTypedAddressList();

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

    // Workers, created suspended.
    platform::TThread* MonitorThread = nullptr;
    platform::TThread* AddUrlThread = nullptr;
    platform::TThread* ListFillThread = nullptr;
    // Makes the three workers; later subsystems put their classes here.
    static std::function<platform::TThread*()> MakeMonitorThread;
    static std::function<platform::TThread*()> MakeAddUrlThread;
    static std::function<platform::TThread*()> MakeListFillThread;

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
    QWidget* mxOutlookBar1;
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
    int SidePanelWidth = 140;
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
};

extern Tfrmmain* frmmain;
