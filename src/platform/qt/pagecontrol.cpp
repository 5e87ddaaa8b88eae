/*
 * Wraps a tab widget so that each page carries a name and an unaltered caption, and turns tab-bar
 * and strip mouse events into the OnClick, OnDblClick and PopupMenu hooks. The control filters its
 * own tab bar, so presses on tabs go through eventFilter. Presses on the strip beyond the last tab
 * reach the control's own mouse handlers, which use OnStrip to tell the strip from the page.
 * OnChange follows every currentChanged signal, including those caused by AddPage and FreePage.
 */
#include "platform/qt/pagecontrol.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

#include "platform/qt/controls.h"

namespace platform {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    // Removing the active tab then selects its left neighbour, which FreePage relies on.
    tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (OnChange) OnChange();
    });
}

TTabSheet* TPageControl::AddPage(const QString& name, const QString& caption) {
    auto* page = new TTabSheet(name);
    page->caption_ = caption;
    const int i = addTab(page, LiteralCaption(caption));
    // On an empty control, addTab already makes the page current; for later pages this call
    // changes the active page and so raises OnChange.
    setCurrentIndex(i);
    return page;
}

void TPageControl::FreePage(TTabSheet* page) {
    const int i = indexOf(page);
    if (i < 0) return;
    const bool wasActive = currentIndex() == i;
    // Activate the page to the left first, so the change is reported once
    // with the page that stays in front.
    if (wasActive && i > 0) setCurrentIndex(i - 1);
    // The index is looked up again after the activation above. When i is 0 there is no left page,
    // and the tab bar picks the active one itself.
    removeTab(indexOf(page));
    // Deferred, so a handler running inside the page can free it.
    page->deleteLater();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    // qobject_cast gives null for a widget that is not a TTabSheet.
    return qobject_cast<TTabSheet*>(widget(index));
}

TTabSheet* TPageControl::ActivePage() const { return qobject_cast<TTabSheet*>(currentWidget()); }

int TPageControl::ActivePageIndex() const { return currentIndex() < 0 ? 0 : currentIndex(); }

void TPageControl::SetActivePage(TTabSheet* page) {
    const int i = indexOf(page);
    if (i >= 0) setCurrentIndex(i);
}

QString TPageControl::Caption(TTabSheet* page) const { return indexOf(page) >= 0 ? page->caption_ : QString(); }

void TPageControl::SetCaption(TTabSheet* page, const QString& caption) {
    const int i = indexOf(page);
    if (i < 0) return;
    page->caption_ = caption;
    setTabText(i, LiteralCaption(caption));
}

bool TPageControl::eventFilter(QObject* o, QEvent* e) {
    if (o == tabBar()) {
        // Queued, so OnClick runs after the tab bar has handled the press; returning false lets
        // the bar handle it.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // Reported once the bar has switched pages.
            QMetaObject::invokeMethod(
                this, [this] { if (OnClick) OnClick(); }, Qt::QueuedConnection);
            return false;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            if (OnDblClick) OnDblClick();
            // The second press of the double click then acts as a press: the
            // tab now under the pointer, if any, comes to the front.
            const int i = tabBar()->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (i >= 0) setCurrentIndex(i);
            // Consumed, so the tab bar does no double-click handling of its own.
            return true;
        }
        // Without a PopupMenu, the event falls through to the default handling.
        if (e->type() == QEvent::ContextMenu && PopupMenu) {
            PopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
    }
    return QTabWidget::eventFilter(o, e);
}

bool TPageControl::OnStrip(const QPoint& at) const {
    const QWidget* page = currentWidget();
    // With no page, the whole widget counts as strip.
    if (!page) return true;
    // The page's rectangle is mapped into this control's coordinates; every point outside it
    // counts as strip.
    return !QRect(page->mapTo(this, QPoint(0, 0)), page->size()).contains(at);
}

void TPageControl::mousePressEvent(QMouseEvent* e) {
    // Non-left presses and presses on the page get the default handling.
    if (e->button() != Qt::LeftButton || !OnStrip(e->position().toPoint())) {
        QTabWidget::mousePressEvent(e);
        return;
    }
    e->accept();
    if (OnClick) OnClick();
}

void TPageControl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!OnStrip(e->position().toPoint())) {
        QTabWidget::mouseDoubleClickEvent(e);
        return;
    }
    e->accept();
    if (OnDblClick) OnDblClick();
}

void TPageControl::contextMenuEvent(QContextMenuEvent* e) {
    // Without a menu, or off the strip, the default handling runs.
    if (!PopupMenu || !OnStrip(e->pos())) {
        QTabWidget::contextMenuEvent(e);
        return;
    }
    e->accept();
    PopupMenu->popup(e->globalPos());
}

}  // namespace platform
