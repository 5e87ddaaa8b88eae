#pragma once
// The browser control over Qt WebEngine: one QWebEngineView per control,
// with a page of our own that turns the engine's signals and requests into
// the control's events.
//
// All controls share one profile kept in the home's WebProfile/ folder, so
// the cookies that sites give a lifetime, the cache and the sites' own
// storage last from one run to the next, as they do in the system's browser.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/browser.h"

class QPrinter;
class QWebEnginePage;
class QWebEngineView;
class QWebEngineProfile;

namespace platform {

// Where the shared profile keeps cookies, cache and site storage: WebProfile/
// in the program's home folder.
QString WebProfileRoot();

// The engine's signals become the control's events: a navigation request is
// before-navigate (always let through), a URL change navigate-complete (and a
// finished load that kept its URL counts as one too), a finished load
// document-complete, a started load download-begin, a hovered link the
// status text, a page's request for a window new-window (the pop-up loads in
// the control the handler hands back, when that is one of these; otherwise
// it is not opened), and a page's request to close its window
// window-closing (the page stays whatever the handler says).
//
// Commands: GoBack/GoForward throw BrowserError when there is no page to go
// to; ExecWB throws it when no page is loaded, and saving or printing a blank
// page counts as none. Edit commands report 3 only while the page's own
// action is enabled (the page must have had the focus; copy and cut need a
// selection). Once released, or once the view has gone with its parent
// widget, every call does nothing and no event is raised.
class QtWebBrowser : public TEmbeddedWB {
public:
    // The text-size levels 0..4 as zoom factors; level 2 is the normal size.
    static constexpr double kZoomFactors[5] = {0.7, 0.85, 1.0, 1.2, 1.5};

    explicit QtWebBrowser(QWidget* parent = nullptr);
    ~QtWebBrowser() override;

    QWidget* Widget() override;

    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Refresh() override;
    void Stop() override;

    int QueryStatusWB(OleCmd cmd) override;
    void ExecWB(OleCmd cmd, int in = 0) override;

    QString LocationURL() const override;

    void DocumentBodyOuterHtml(std::function<void(const QString&)> done) override;
    QString DocumentTitle() const override;

    // Sends a copy of the key event to the page while the page holds the
    // focus; true when the page accepted it. The page then has the key, so
    // a caller that lets the original event go on would deliver it twice.
    bool TranslateAccelerator(QKeyEvent* event) override;

    void SetSilent(bool silent) override;
    void SetDownloadOptions(unsigned options) override;
    unsigned DownloadOptions() const override;

    void Release() override;
    bool Released() const override;

    // The engine objects, for tests and for the few places that need Qt's
    // own API; null once released.
    QWebEngineView* View() const { return view_; }
    QWebEnginePage* Page() const;

    bool Silent() const { return silent_; }

    // The profile every control uses, made on first use in the WebProfile/
    // folder of the home of that moment (see WebProfileRoot); closed by
    // CloseBrowserProfile, after which the next use makes it again.
    static QWebEngineProfile* SharedProfile();

private:
    class EnginePage;
    friend class EnginePage;

    // Runs an event of this control; nothing once released. Counts the
    // events in progress so that a handler may release the control safely.
    template <typename Fn>
    void Raise(Fn&& fn);

    bool HasPage() const;      // something other than no address at all
    bool HasDocument() const;  // a page that can be saved or printed
    void RunPrint();
    void RunPreview();
    void RunSave();
    void RunPageSetup();
    QPrinter& Printer();
    void DropEngine(bool deferred);

    QPointer<QWebEngineView> view_;
    QPointer<EnginePage> page_;
    std::vector<QMetaObject::Connection> connections_;
    std::unique_ptr<QPrinter> printer_;  // keeps the page setup between prints
    unsigned options_ = kDownloadScriptsOn;
    bool silent_ = false;
    bool released_ = false;
    bool urlChangedInLoad_ = false;  // since the last load finished
    int raising_ = 0;
};

}  // namespace platform
