// The tab strip: switching, fitting, closing (button, menus, double click at
// the close limit), the empty new tab, the new-page mode toggle, the cursor
// sampling and the keyboard router.

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolTip>

#include "platform/ini.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"
#include "tabs/tabrules.h"

using platform::TEmbeddedWB;

namespace {

const QString kBlank = QStringLiteral("about:blank");

// Frees the sheet at `position` (1 or more). The page to its left comes to
// the front; the tab's browser loses its page but keeps its slot, its Hint
// and its bindings.
void ClosePageAt(Tfrmmain* f, int position) {
    platform::TTabSheet* page = f->PageControl1->Pages(position);
    if (!page) return;
    const int n = tabs::TabNumberFromName(page->Name);
    if (n >= 1 && n <= Tfrmmain::kMaxTabs) {
        if (TEmbeddedWB* b = f->TabWebBro[size_t(n)]) b->Release();
    }
    f->PageControl1->FreePage(page);
}

// The first tab is never closed: a close request blanks it.
void BlankFirstTab(Tfrmmain* f) {
    f->WebBro->Navigate(kBlank);
    f->PageControl1->SetCaption(f->PageControl1->Pages(0), kBlank);
}

// The double click's close: the active tab goes when the cursor was not
// beyond the close limit.
void CloseActiveAtLimit(Tfrmmain* f) {
    const int n = f->ActiveTabNo();
    const int p = f->PageControl1->ActivePageIndex();
    if (p == 0 || n == 0) {
        BlankFirstTab(f);
        return;
    }
    const int x = tabs::StrToInt(f->Label1a->text());
    const int limit = tabs::StrToInt(f->Label3a->text());
    if (x <= limit) ClosePageAt(f, p);
}

// Delivers the application's key events to the router once each: to the
// focus widget, or to the window when nothing has the focus (a key that is
// not taken travels on to the parents, which must not see it again).
//
// It also samples the cursor into Label1a as each press, double click and
// key arrives, before any handler sees it: the cursor's x is only ever read
// by the handlers of those events, so sampling it then gives them what a
// constant sampling would, without waking the program while it is idle.
class KeyboardRouter : public QObject {
public:
    explicit KeyboardRouter(Tfrmmain* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (o->isWidgetType()) form_->Timer1aTimer();
            break;
        default:
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        if (!o->isWidgetType()) return false;
        auto* target = static_cast<QWidget*>(o);
        QWidget* focus = QApplication::focusWidget();
        if (focus ? target != focus : !target->isWindow()) return false;
        return form_->AppMessage(o, e);
    }

private:
    Tfrmmain* form_;
};

}  // namespace

void Tfrmmain::PageControl1Change() {
    try {
        const int n = ActiveTabNo();
        if (n == 0) {
            CB_Url->setEditText(Label2_Url->text());
            Panel8->hide();
            return;
        }
        TEmbeddedWB* b = TabWebBro[size_t(n)];
        if (!b) {
            // The tab is being made and has no browser yet.
            Panel8->hide();
            return;
        }
        Panel8->setVisible(TabLoaded[size_t(n)] == QLatin1String("false"));
        CB_Url->setEditText(b->Hint);
    } catch (...) {
    }
}

void Tfrmmain::PageControl1Click() {
    try {
        Image2->move(Image2->x(), 0);
        Image2->raise();
        const int n = ActiveTabNo();
        if (n != 0) FitTabBrowser(TabWebBro[size_t(n)]);
    } catch (...) {
    }
}

void Tfrmmain::PageControl1DblClick() {
    try {
        CloseActiveAtLimit(this);
        for (int i = 1; i < PageControl1->PageCount(); ++i) FitTabBrowser(TabWebBro[size_t(TabNumberAt(i))]);
    } catch (...) {
    }
}

void Tfrmmain::SpeedButton8Click() {
    const int p = PageControl1->ActivePageIndex();
    if (p != 0) ClosePageAt(this, p);
    else WebBro->Navigate(kBlank);
}

void Tfrmmain::MenuItem2Click() {
    try {
        NewTab();
    } catch (...) {
    }
}

void Tfrmmain::OB_OpenClick() {
    try {
        const int n = ActiveTabNo();
        platform::TTabSheet* current = PageControl1->ActivePage();
        const QString path = platform::HomeDir() + QStringLiteral("OpenNewPage.ini");
        if (!QFileInfo::exists(path)) return;
        QString word;
        if (!platform::ReadFirstLine(path, word)) return;
        const bool wasOpen = word == QLatin1String("Open");
        if (!platform::WriteOneLine(path, wasOpen ? QStringLiteral("Close") : QStringLiteral("Open"))) return;
        const QString hint =
            wasOpen ? QStringLiteral("Display the new page (closed)") : QStringLiteral("Display the new page (opened)");
        OB_Open->setToolTip(hint);
        QToolTip::showText(OB_Open->mapToGlobal(QPoint(0, OB_Open->height())), hint, OB_Open);
        if (platform::ReadFirstLine(path, word)) NewPageMode = word;
        if (NewPageMode == QLatin1String("Open") && n >= 0 && current) PageControl1->SetActivePage(current);
    } catch (...) {
    }
}

void Tfrmmain::Timer1aTimer() { Label1a->setText(QString::number(QCursor::pos().x())); }

void Tfrmmain::InstallKeyboardRouter() { qApp->installEventFilter(new KeyboardRouter(this)); }

bool Tfrmmain::AppMessage(QObject*, QEvent* event) {
    bool handled = false;
    try {
        if (TEmbeddedWB* b = CurrentBrowser()) OleInPlaceActiveObject = b;
        if (OleInPlaceActiveObject) {
            auto* key = dynamic_cast<QKeyEvent*>(event);
            if (key && tabs::KeyOfferedToPage(key->key(), key->modifiers())) {
                // The page got its own copy of the key: the original must not
                // reach it as well.
                handled = OleInPlaceActiveObject->TranslateAccelerator(key);
            }
        }
    } catch (...) {
        try {
            CloseActiveAtLimit(this);
        } catch (...) {
        }
    }
    return handled;
}
