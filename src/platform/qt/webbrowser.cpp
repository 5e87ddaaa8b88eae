#include "platform/qt/webbrowser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtGlobal>
#include <algorithm>
#include <unistd.h>
#include <utility>

#include "platform/qt/pictures.h"
#include "platform/registry.h"

namespace platform {

namespace {

const QString kHomeKey = QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main");
const QString kHomeValue = QStringLiteral("Start Page");
const QString kBlank = QStringLiteral("about:blank");
const QString kProfileName = QStringLiteral("WebProfile");

// The shared profile, the controls alive and the views of released controls
// still waiting for their deferred deletion: what must go before the
// profile does.
QWebEngineProfile*& Profile() {
    static QWebEngineProfile* profile = nullptr;
    return profile;
}
// The profile's folder while it cannot keep the profile's data.
QString& UnusableFolder() {
    static QString folder;
    return folder;
}
std::vector<QtWebBrowser*>& Controls() {
    static std::vector<QtWebBrowser*> controls;
    return controls;
}
std::vector<QPointer<QWebEngineView>>& DeferredViews() {
    static std::vector<QPointer<QWebEngineView>> views;
    return views;
}

// Whether the engine can keep its data in `folder`: a folder that is there
// or can be made, and that this user may write in. The engine itself only
// logs its failures there and goes on without its data.
bool UsableFolder(const QString& folder) {
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool IsEditCommand(OleCmd cmd) {
    return cmd == OleCmd::Cut || cmd == OleCmd::Copy || cmd == OleCmd::Paste || cmd == OleCmd::SelectAll;
}

QWebEnginePage::WebAction EditAction(OleCmd cmd) {
    switch (cmd) {
    case OleCmd::Cut: return QWebEnginePage::Cut;
    case OleCmd::Copy: return QWebEnginePage::Copy;
    case OleCmd::Paste: return QWebEnginePage::Paste;
    default: return QWebEnginePage::SelectAll;
    }
}

bool IsKnownCommand(OleCmd cmd) {
    switch (cmd) {
    case OleCmd::SaveAs:
    case OleCmd::Print:
    case OleCmd::PrintPreview:
    case OleCmd::PageSetup:
    case OleCmd::Cut:
    case OleCmd::Copy:
    case OleCmd::Paste:
    case OleCmd::SelectAll:
    case OleCmd::Zoom:
        return true;
    }
    return false;
}

}  // namespace

// The engine's page: navigation requests, pop-ups and script dialogs come
// here as virtual calls and are passed on to the control that owns it.
class QtWebBrowser::EnginePage : public QWebEnginePage {
public:
    EnginePage(QtWebBrowser* owner, QObject* parent) : QWebEnginePage(SharedProfile(), parent), owner_(owner) {}

    // Cleared when the control lets go of its page, so late calls from the
    // engine reach nobody.
    QtWebBrowser* owner_;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (QtWebBrowser* b = owner_) {
            b->Raise([&] {
                bool cancel = false;
                b->OnBeforeNavigate2(b, url.toString(), &cancel);
            });
        }
        // Navigations always go ahead; the handlers only watch them.
        return true;
    }

    QWebEnginePage* createWindow(WebWindowType) override {
        QtWebBrowser* b = owner_;
        if (!b) return nullptr;
        TEmbeddedWB* target = nullptr;
        bool cancel = false;
        b->Raise([&] { b->OnNewWindow2(b, &target, &cancel); });
        if (cancel || !target || target == b) return nullptr;
        // Only another engine-backed control can take the pop-up's page.
        auto* other = dynamic_cast<QtWebBrowser*>(target);
        if (!other || other->Released()) return nullptr;
        return other->page_;
    }

    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!SilentNow()) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return SilentNow() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def, QString* result) override {
        return SilentNow() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }

private:
    // A silent control shows no dialogs; a released one has no owner to ask.
    bool SilentNow() const { return !owner_ || owner_->silent_; }
};

QString WebProfileRoot() { return HomeDir() + kProfileName + QLatin1Char('/'); }

QWebEngineProfile* QtWebBrowser::SharedProfile() {
    QWebEngineProfile*& profile = Profile();
    if (profile) return profile;
    // A profile with a storage name keeps its data on disk. Its folders are
    // set before any page uses it; only the engine's small preferences file
    // is written at its default place first, as the profile is made.
    const QString folder = QDir::cleanPath(WebProfileRoot());
    UnusableFolder() = UsableFolder(folder) ? QString() : folder;
    profile = new QWebEngineProfile(kProfileName);
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder);
    // Cookies given a lifetime are kept as such; session cookies end with
    // the run, as in any browser.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    return profile;
}

void CloseBrowserProfile() {
    QWebEngineProfile*& profile = Profile();
    if (!profile) return;
    // Pages must go before their profile: one left over makes the engine
    // keep the profile's data half let go, and it may never be written.
    const std::vector<QtWebBrowser*> controls = Controls();
    for (QtWebBrowser* b : controls) b->Release();
    std::vector<QPointer<QWebEngineView>> deferred;
    deferred.swap(DeferredViews());
    for (const QPointer<QWebEngineView>& view : deferred) delete view.data();
    delete std::exchange(profile, nullptr);
    UnusableFolder().clear();
}

QString UnusableBrowserDataFolder() { return UnusableFolder(); }

template <typename Fn>
void QtWebBrowser::Raise(Fn&& fn) {
    if (released_) return;
    ++raising_;
    try {
        fn();
    } catch (const std::exception& e) {
        // The engine calls us from code that cannot pass exceptions on.
        qWarning("Browser event handler failed: %s", e.what());
    } catch (...) {
        qWarning("Browser event handler failed");
    }
    --raising_;
}

QtWebBrowser::QtWebBrowser(QWidget* parent) {
    Controls().push_back(this);
    view_ = new QWebEngineView(parent);
    // The page goes in before the view is asked for one, or the view would
    // make its own on the engine's default profile.
    page_ = new EnginePage(this, view_);
    view_->setPage(page_);
    SetDownloadOptions(options_);

    QWebEnginePage* p = page_;
    connections_ = {
        QObject::connect(p, &QWebEnginePage::titleChanged, p,
                         [this](const QString& t) { Raise([&] { OnTitleChange(this, t); }); }),
        QObject::connect(p, &QWebEnginePage::urlChanged, p,
                         [this](const QUrl& u) {
                             urlChangedInLoad_ = true;
                             Raise([&] { OnNavigateComplete2(this, u.toString()); });
                         }),
        QObject::connect(p, &QWebEnginePage::loadFinished, p,
                         [this, p](bool) {
                             // A load that kept the address (the same page
                             // again) changes no URL, yet it has navigated.
                             // (A pop-up's address may change before its load
                             // starts, so the mark is cleared only here.)
                             const QString url = p->url().toString();
                             if (!urlChangedInLoad_) Raise([&] { OnNavigateComplete2(this, url); });
                             urlChangedInLoad_ = false;
                             Raise([&] { OnDocumentComplete(this, url); });
                         }),
        QObject::connect(p, &QWebEnginePage::loadStarted, p, [this] { Raise([&] { OnDownloadBegin(this); }); }),
        QObject::connect(p, &QWebEnginePage::linkHovered, p,
                         [this](const QString& url) { Raise([&] { OnStatusTextChange(this, url); }); }),
        QObject::connect(p, &QWebEnginePage::windowCloseRequested, p,
                         [this] {
                             // Only the handler decides; with none bound (or not
                             // cancelling) the page simply stays, since the tab
                             // strip owns the closing of tabs.
                             Raise([&] {
                                 bool cancel = false;
                                 OnWindowClosing(this, &cancel);
                             });
                         }),
        // The view may go with its parent widget before the control is
        // released; the control then behaves as released.
        QObject::connect(view_, &QObject::destroyed, [this] {
            released_ = true;
            if (page_) page_->owner_ = nullptr;
        }),
    };
}

QtWebBrowser::~QtWebBrowser() {
    DropEngine(raising_ > 0);
    std::erase(Controls(), this);
}

void QtWebBrowser::DropEngine(bool deferred) {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    connections_.clear();
    if (page_) page_->owner_ = nullptr;
    QWebEngineView* view = view_;
    QWebEnginePage* page = page_;
    view_ = nullptr;
    page_ = nullptr;
    if (!view) return;
    view->hide();
    if (deferred) {
        // A handler is releasing the control that raised its event: the page
        // is still on the call stack, so it goes once the event is over
        // (or with the profile, should that close first).
        std::erase_if(DeferredViews(), [](const QPointer<QWebEngineView>& v) { return v.isNull(); });
        DeferredViews().emplace_back(view);
        view->deleteLater();
    } else {
        delete page;  // before its view, which shows it
        delete view;
    }
}

void QtWebBrowser::Release() {
    if (released_) return;
    released_ = true;
    DropEngine(raising_ > 0);
}

bool QtWebBrowser::Released() const { return released_; }

QWidget* QtWebBrowser::Widget() { return view_; }

QWebEnginePage* QtWebBrowser::Page() const { return page_; }

void QtWebBrowser::Navigate(const QString& url) {
    if (released_) return;
    // Addresses as the user types them: "www.host", a local path, a URL.
    const QUrl u = QUrl::fromUserInput(url);
    if (u.isEmpty() || !u.isValid()) return;
    page_->load(u);
}

void QtWebBrowser::GoBack() {
    if (released_) return;
    if (!page_->history()->canGoBack()) throw BrowserError("no earlier page");
    page_->triggerAction(QWebEnginePage::Back);
}

void QtWebBrowser::GoForward() {
    if (released_) return;
    if (!page_->history()->canGoForward()) throw BrowserError("no later page");
    page_->triggerAction(QWebEnginePage::Forward);
}

void QtWebBrowser::GoHome() {
    if (released_) return;
    const QString home = ReadRegistryString(kHomeKey, kHomeValue);
    Navigate(home.trimmed().isEmpty() ? kBlank : home);
}

void QtWebBrowser::Refresh() {
    if (released_) return;
    page_->triggerAction(QWebEnginePage::Reload);
}

void QtWebBrowser::Stop() {
    if (released_) return;
    page_->triggerAction(QWebEnginePage::Stop);
}

bool QtWebBrowser::HasPage() const { return !released_ && !LocationURL().isEmpty(); }

bool QtWebBrowser::HasDocument() const { return HasPage() && LocationURL() != kBlank; }

int QtWebBrowser::QueryStatusWB(OleCmd cmd) {
    if (released_ || !IsKnownCommand(cmd)) return 0;
    if (!HasPage()) return OLECMDF_SUPPORTED;
    if (IsEditCommand(cmd)) {
        QAction* a = page_->action(EditAction(cmd));
        return a && a->isEnabled() ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : OLECMDF_SUPPORTED;
    }
    const bool document = cmd == OleCmd::Zoom || HasDocument();
    return document ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : OLECMDF_SUPPORTED;
}

void QtWebBrowser::ExecWB(OleCmd cmd, int in) {
    if (released_) return;
    if (!IsKnownCommand(cmd)) throw BrowserError("command not supported");
    if (!HasPage()) throw BrowserError("no page loaded");
    switch (cmd) {
    case OleCmd::Zoom:
        if (in < 0 || in > 4) throw BrowserError("zoom level out of range");
        page_->setZoomFactor(kZoomFactors[in]);
        return;
    case OleCmd::Cut:
    case OleCmd::Copy:
    case OleCmd::Paste:
    case OleCmd::SelectAll:
        page_->triggerAction(EditAction(cmd));
        return;
    default:
        break;
    }
    if (!HasDocument()) throw BrowserError("no page loaded");
    switch (cmd) {
    case OleCmd::SaveAs: RunSave(); break;
    case OleCmd::Print: RunPrint(); break;
    case OleCmd::PrintPreview: RunPreview(); break;
    case OleCmd::PageSetup: RunPageSetup(); break;
    default: break;
    }
}

QPrinter& QtWebBrowser::Printer() {
    // One printer per control, so that the page setup holds for its prints.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

namespace {

// The view prints asynchronously; the dialogs expect the pages drawn when
// the call returns, so wait here for the print to end.
void PrintAndWait(QWebEngineView* view, QPrinter* printer) {
    QEventLoop loop;
    QObject::connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    view->print(printer);
    loop.exec();
}

}  // namespace

void QtWebBrowser::RunPrint() {
    QPrintDialog dialog(&Printer(), view_);
    if (dialog.exec() != QDialog::Accepted || !view_) return;
    PrintAndWait(view_, &Printer());
}

void QtWebBrowser::RunPreview() {
    QPrintPreviewDialog dialog(&Printer(), view_);
    QPointer<QWebEngineView> view = view_;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [view](QPrinter* printer) {
        if (view) PrintAndWait(view, printer);
    });
    dialog.exec();
}

void QtWebBrowser::RunPageSetup() {
    QPageSetupDialog dialog(&Printer(), view_);
    dialog.exec();
}

void QtWebBrowser::RunSave() {
    QString name = DocumentTitle();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name) {
        if (bad.contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    }
    if (name.trimmed().isEmpty()) name = QStringLiteral("page");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(view_, QString(), QDir(dir).filePath(name + QStringLiteral(".htm")),
                                                      QStringLiteral("Web page (*.htm *.html)"));
    if (path.isEmpty() || !page_) return;
    page_->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

QString QtWebBrowser::LocationURL() const {
    if (released_ || !page_) return QString();
    return page_->url().toString();
}

void QtWebBrowser::DocumentBodyOuterHtml(std::function<void(const QString&)> done) {
    if (released_ || !page_) {
        if (done) done(QString());
        return;
    }
    // The application's own world runs even when the page's scripts are off.
    page_->runJavaScript(QStringLiteral("document.body ? document.body.outerHTML : ''"),
                         QWebEngineScript::ApplicationWorld, [done](const QVariant& v) {
                             if (done) done(v.toString());
                         });
}

QString QtWebBrowser::DocumentTitle() const {
    if (released_ || !page_) return QString();
    // The page's title() stands in a shortened address for an untitled page
    // (no scheme, or a file's bare name); the current history entry keeps
    // the title the page itself gave, empty when it gave none, and follows
    // a title set later by its script.
    return page_->history()->currentItem().title();
}

bool QtWebBrowser::TranslateAccelerator(QKeyEvent* event) {
    // Offers the key to the page only while the page holds the focus. The
    // copy sent here passes through the application's event filters again,
    // so a router that calls this from a filter does not recurse.
    static bool forwarding = false;
    if (released_ || !event || forwarding) return false;
    QWidget* target = view_->focusProxy();
    if (!target || !target->hasFocus()) return false;
    std::unique_ptr<QKeyEvent> copy(event->clone());
    copy->setAccepted(false);
    forwarding = true;
    QCoreApplication::sendEvent(target, copy.get());
    forwarding = false;
    return copy->isAccepted();
}

void QtWebBrowser::SetSilent(bool silent) { silent_ = silent; }

void QtWebBrowser::SetDownloadOptions(unsigned options) {
    options_ = options;
    if (released_ || !page_) return;
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !(options & DLCTL_NO_SCRIPTS));
    s->setAttribute(QWebEngineSettings::AutoLoadImages, (options & DLCTL_DLIMAGES) != 0);
}

unsigned QtWebBrowser::DownloadOptions() const { return options_; }

BrowserFactory& DefaultBrowserFactory() {
    static BrowserFactory factory = [](QWidget* parent) -> TEmbeddedWB* { return new QtWebBrowser(parent); };
    return factory;
}

}  // namespace platform
