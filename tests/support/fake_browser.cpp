/*
 * Each call on the double is logged as one text line in `calls`, queries are answered from fields
 * the test sets, and the ExecWB, GoBack and GoForward calls throw BrowserError when asked to,
 * always after logging. The Fire methods call the control's event handlers directly, but only
 * until Release has been called, and hand back whatever the handler wrote into its out-parameters.
 * FakeBrowserFactory swaps the global default factory for one that builds these doubles and lists
 * them in `made`. Each double's onDestroyed callback nulls its own entry, and the factory's
 * destructor puts the old factory back and deletes whatever doubles still live.
 */
#include "support/fake_browser.h"

#include <QKeyEvent>

namespace testsupport {

using platform::BrowserError;
using platform::OleCmd;
using platform::TEmbeddedWB;

FakeBrowser::FakeBrowser(QWidget* parent) : widget_(new QWidget(parent)) {}

FakeBrowser::~FakeBrowser() {
    // widget_ is a QPointer, so if the parent has already deleted the widget, data() is null and
    // this delete does nothing; onDestroyed runs last, so a factory can null its entry.
    delete widget_.data();
    if (onDestroyed) onDestroyed(this);
}

void FakeBrowser::Navigate(const QString& url) { calls << QStringLiteral("Navigate ") + url; }

void FakeBrowser::GoBack() {
    calls << QStringLiteral("GoBack");
    // The call is logged before the throw, so the log also shows calls that failed.
    if (historyThrows) throw BrowserError("no earlier page");
}

void FakeBrowser::GoForward() {
    calls << QStringLiteral("GoForward");
    if (historyThrows) throw BrowserError("no later page");
}

void FakeBrowser::GoHome() { calls << QStringLiteral("GoHome"); }
void FakeBrowser::Refresh() { calls << QStringLiteral("Refresh"); }
void FakeBrowser::Stop() { calls << QStringLiteral("Stop"); }

int FakeBrowser::QueryStatusWB(OleCmd cmd) {
    calls << QStringLiteral("QueryStatusWB %1").arg(int(cmd));
    const auto it = status.find(cmd);
    // A command missing from `status` gets defaultStatus.
    return it != status.end() ? it->second : defaultStatus;
}

void FakeBrowser::ExecWB(OleCmd cmd, int in) {
    calls << QStringLiteral("ExecWB %1 %2").arg(int(cmd)).arg(in);
    if (execThrows) throw BrowserError("no page loaded");
}

void FakeBrowser::DocumentBodyOuterHtml(std::function<void(const QString&)> done) {
    calls << QStringLiteral("DocumentBodyOuterHtml");
    // After Release the callback still runs, but with an empty string; a null callback is skipped.
    if (done) done(released_ ? QString() : bodyHtml);
}

bool FakeBrowser::TranslateAccelerator(QKeyEvent* event) {
    calls << QStringLiteral("TranslateAccelerator %1").arg(event ? event->key() : 0);
    // Logged even after Release, but then it always returns false, whatever acceleratorTaken says.
    return !released_ && acceleratorTaken;
}

void FakeBrowser::SetSilent(bool silent) {
    calls << QStringLiteral("SetSilent ") + (silent ? QStringLiteral("true") : QStringLiteral("false"));
    silent_ = silent;
}

void FakeBrowser::SetDownloadOptions(unsigned options) {
    calls << QStringLiteral("SetDownloadOptions %1").arg(options);
    options_ = options;
}

void FakeBrowser::Release() {
    calls << QStringLiteral("Release");
    released_ = true;
}

void FakeBrowser::FireTitleChange(const QString& text) {
    if (!released_) OnTitleChange(this, text);
}

void FakeBrowser::FireNavigateComplete(const QString& url) {
    if (!released_) OnNavigateComplete2(this, url);
}

void FakeBrowser::FireDocumentComplete(const QString& url) {
    if (!released_) OnDocumentComplete(this, url);
}

void FakeBrowser::FireStatusText(const QString& text) {
    if (!released_) OnStatusTextChange(this, text);
}

void FakeBrowser::FireDownloadBegin() {
    if (!released_) OnDownloadBegin(this);
}

TEmbeddedWB* FakeBrowser::FireNewWindow() {
    TEmbeddedWB* disp = nullptr;
    bool cancel = false;
    if (!released_) OnNewWindow2(this, &disp, &cancel);
    // The handler's Cancel is ignored; the result is the browser the handler put in disp, or null
    // when it set none or the double is released.
    return disp;
}

bool FakeBrowser::FireBeforeNavigate(const QString& url) {
    bool cancel = false;
    if (!released_) OnBeforeNavigate2(this, url, &cancel);
    return cancel;
}

bool FakeBrowser::FireWindowClosing() {
    bool cancel = false;
    if (!released_) OnWindowClosing(this, &cancel);
    return cancel;
}

FakeBrowserFactory::FakeBrowserFactory() : previous_(platform::DefaultBrowserFactory()) {
    platform::DefaultBrowserFactory() = [this](QWidget* parent) -> TEmbeddedWB* {
        auto* b = new FakeBrowser(parent);
        // Nulls every entry equal to the double being destroyed, so `made` keeps its order and its
        // length.
        b->onDestroyed = [this](FakeBrowser* gone) {
            for (FakeBrowser*& m : made) {
                if (m == gone) m = nullptr;
            }
        };
        made.push_back(b);
        return b;
    };
}

FakeBrowserFactory::~FakeBrowserFactory() {
    // The previous factory is restored first, so nothing that runs afterwards can make a new
    // double.
    platform::DefaultBrowserFactory() = previous_;
    for (FakeBrowser* b : made) {
        if (!b) continue;
        // Cleared before the delete, so the destructor does not write into `made` while this loop
        // walks it.
        b->onDestroyed = nullptr;
        delete b;
    }
}

}  // namespace testsupport
