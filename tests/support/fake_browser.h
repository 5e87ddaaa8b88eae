#pragma once
// A stand-in for the browser control: records every call as a line of text,
// answers from fields the test sets, and raises any event on demand. A
// released double raises nothing.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/browser.h"

namespace testsupport {

class FakeBrowser : public platform::TEmbeddedWB {
public:
    explicit FakeBrowser(QWidget* parent = nullptr);
    ~FakeBrowser() override;

    // Every call, in order: "Navigate about:blank", "GoBack", "GoForward",
    // "GoHome", "Refresh", "Stop", "QueryStatusWB 11", "ExecWB 19 3",
    // "DocumentBodyOuterHtml", "TranslateAccelerator <key code>",
    // "SetSilent true", "SetDownloadOptions <decimal>", "Release".
    QStringList calls;

    // Answers; calls never change them (Navigate leaves locationUrl alone).
    // QueryStatusWB gives `status[cmd]` when set, else
    // `defaultStatus`; ExecWB (and GoBack/GoForward with `historyThrows`)
    // throws platform::BrowserError when asked to, after recording the call.
    std::map<platform::OleCmd, int> status;
    int defaultStatus = platform::OLECMDF_SUPPORTED | platform::OLECMDF_ENABLED;
    bool execThrows = false;
    bool historyThrows = false;
    QString locationUrl;
    QString bodyHtml;
    // The page's own title; the location name follows from it and the
    // address, as with the real control.
    QString documentTitle;
    bool acceleratorTaken = false;

    QWidget* Widget() override { return widget_; }
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Refresh() override;
    void Stop() override;
    int QueryStatusWB(platform::OleCmd cmd) override;
    void ExecWB(platform::OleCmd cmd, int in = 0) override;
    QString LocationURL() const override { return locationUrl; }
    void DocumentBodyOuterHtml(std::function<void(const QString&)> done) override;
    QString DocumentTitle() const override { return documentTitle; }
    bool TranslateAccelerator(QKeyEvent* event) override;
    void SetSilent(bool silent) override;
    bool Silent() const { return silent_; }
    void SetDownloadOptions(unsigned options) override;
    unsigned DownloadOptions() const override { return options_; }
    void Release() override;
    bool Released() const override { return released_; }

    // Events, raised as the control raises them. Each returns what the
    // handler wrote back (the pop-up's browser, Cancel).
    void FireTitleChange(const QString& text);
    void FireNavigateComplete(const QString& url);
    void FireDocumentComplete(const QString& url);
    void FireStatusText(const QString& text);
    void FireDownloadBegin();
    platform::TEmbeddedWB* FireNewWindow();
    bool FireBeforeNavigate(const QString& url);
    bool FireWindowClosing();

    // Called when the double goes, so a factory can forget it.
    std::function<void(FakeBrowser*)> onDestroyed;

private:
    QPointer<QWidget> widget_;
    unsigned options_ = 0;
    bool silent_ = false;
    bool released_ = false;
};

// Installs a browser factory that makes FakeBrowsers for as long as it
// lives, then puts the previous factory back. It keeps every double made,
// in order; an entry turns null when its double is deleted. Doubles still
// alive when the factory goes are deleted with it.
class FakeBrowserFactory {
public:
    FakeBrowserFactory();
    ~FakeBrowserFactory();
    FakeBrowserFactory(const FakeBrowserFactory&) = delete;
    FakeBrowserFactory& operator=(const FakeBrowserFactory&) = delete;

    std::vector<FakeBrowser*> made;
    FakeBrowser* Last() const { return made.empty() ? nullptr : made.back(); }

private:
    platform::BrowserFactory previous_;
};

}  // namespace testsupport
