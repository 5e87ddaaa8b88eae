#pragma once
// TEmbeddedWB: the browser control that every tab hosts. The program uses
// only what is declared here; src/platform/qt/ implements it over
// QWebEngineView and tests/support/ holds a test double.
//
// Events are slots that can be re-bound at any time: a slot is read at the
// moment its event fires, so a handler bound later is the one that runs.
// Each slot also carries the tab position its handler was bound for (0 for
// handlers that belong to no position, -1 when unbound), so the binding of
// every browser can be inspected.

#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;
class QKeyEvent;

namespace platform {

// Command ids of ExecWB and QueryStatusWB.
enum class OleCmd : int {
    SaveAs = 4,
    Print = 6,
    PrintPreview = 7,
    PageSetup = 8,
    Cut = 11,
    Copy = 12,
    Paste = 13,
    SelectAll = 17,
    Zoom = 19,
};

// QueryStatusWB answers with these bits; 3 = supported and enabled.
inline constexpr int OLECMDF_SUPPORTED = 1;
inline constexpr int OLECMDF_ENABLED = 2;

// Download-control options.
enum DownloadControl : unsigned {
    DLCTL_DLIMAGES = 0x10,
    DLCTL_VIDEOS = 0x20,
    DLCTL_BGSOUNDS = 0x40,
    DLCTL_NO_SCRIPTS = 0x80,
    DLCTL_NO_JAVA = 0x100,
    DLCTL_SILENT = 0x40000000,
};
inline constexpr unsigned kDownloadScriptsOn = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_SILENT;
inline constexpr unsigned kDownloadScriptsOff = kDownloadScriptsOn | DLCTL_NO_SCRIPTS;
inline constexpr unsigned kDownloadSnapshot = kDownloadScriptsOn | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA;

// Raised by ExecWB when the command cannot run (no page loaded, ...).
class BrowserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename... Args>
class EventSlot {
public:
    using Handler = std::function<void(Args...)>;

    void Bind(Handler h, int position = 0) {
        handler_ = std::move(h);
        position_ = handler_ ? position : -1;
    }
    void Clear() { Bind(nullptr); }
    bool Bound() const { return bool(handler_); }
    // The tab position the handler was bound for; -1 when unbound.
    int Position() const { return position_; }
    // Runs the handler bound at this moment (a copy, so a handler may re-bind
    // its own slot while it runs).
    void operator()(Args... args) const {
        Handler h = handler_;
        if (h) h(args...);
    }

private:
    Handler handler_;
    int position_ = -1;
};

class TEmbeddedWB {
public:
    virtual ~TEmbeddedWB() = default;

    // The widget that shows the page (owned by the control).
    virtual QWidget* Widget() = 0;

    // Starts loading; "about:blank" blanks the page.
    virtual void Navigate(const QString& url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    virtual int QueryStatusWB(OleCmd cmd) = 0;
    // The zoom command takes the level 0 (smallest) to 4 (largest) in `in`.
    // Throws BrowserError when the command cannot run.
    virtual void ExecWB(OleCmd cmd, int in = 0) = 0;

    virtual QString LocationURL() const = 0;
    // The loaded page's name: its title, or its whole address when it has
    // none. Every control answers it the same way from the two below.
    QString LocationName() const {
        const QString title = DocumentTitle();
        return title.isEmpty() ? LocationURL() : title;
    }

    // The document: its body's outer HTML and its title. The HTML is
    // handed to `done` once the page has given it (empty when none). The
    // title is the page's own, empty for a page without one.
    virtual void DocumentBodyOuterHtml(std::function<void(const QString&)> done) = 0;
    virtual QString DocumentTitle() const = 0;

    // Offers a key event to the page (the in-place object's accelerator
    // translation); true when the page took it.
    virtual bool TranslateAccelerator(QKeyEvent* event) = 0;

    virtual void SetSilent(bool silent) = 0;
    // One of the three option sets above; applies to the next pages loaded.
    virtual void SetDownloadOptions(unsigned options) = 0;
    virtual unsigned DownloadOptions() const = 0;

    // Drops the page of a closed tab: no renderer and no more events. The
    // object itself, its Hint and its bindings stay.
    virtual void Release() = 0;
    virtual bool Released() const = 0;

    // The address of the last completed navigation (kept by the handlers).
    QString Hint;

    // Events. `ppDisp` of OnNewWindow2 is set by the handler to the browser
    // that will load the pop-up; left null, the pop-up is not opened.
    EventSlot<TEmbeddedWB*, TEmbeddedWB**, bool*> OnNewWindow2;
    EventSlot<TEmbeddedWB*, const QString&> OnTitleChange;
    EventSlot<TEmbeddedWB*, const QString&> OnNavigateComplete2;
    EventSlot<TEmbeddedWB*, const QString&> OnStatusTextChange;
    EventSlot<TEmbeddedWB*> OnDownloadBegin;
    EventSlot<TEmbeddedWB*, const QString&> OnDocumentComplete;
    EventSlot<TEmbeddedWB*, const QString&, bool*> OnBeforeNavigate2;
    EventSlot<TEmbeddedWB*, bool*> OnWindowClosing;
};

// Makes the browser controls: the Qt one in the program, the test double in
// tests. `parent` owns the control's widget.
using BrowserFactory = std::function<TEmbeddedWB*(QWidget* parent)>;
BrowserFactory& DefaultBrowserFactory();

// Releases the page of every browser control still holding one, then the
// profile they share (the sites' cookies, cache and storage). Called at the
// end while the application still runs: no page may outlive its profile,
// and the engine writes a profile's data out once the profile is gone and
// the engine itself stops, with the application object.
void CloseBrowserProfile();

// The folder the shared profile was made to keep its data in, when that
// folder cannot be used: WebProfile/ of the home is no folder and cannot be
// made one, or cannot be written. The browser works all the same but keeps
// nothing after the run. Empty while the folder serves, and before the
// profile is made (and again once it is closed).
QString UnusableBrowserDataFolder();

}  // namespace platform
