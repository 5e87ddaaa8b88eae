#pragma once
// The tab strip: a page control whose sheets carry a name ("a0", "a1", ...)
// and a caption. It appends an inserted page and makes it active, activates
// the page to the left of a removed page, raises OnChange whenever the active
// page changes, and gives the page at an index (none when out of range) and
// the active page's index (0 when there is none). A caption is drawn as
// written, an "&" included, and makes no keyboard shortcut: captions are
// page titles and names from the side bar.

#include <QTabWidget>
#include <functional>

class QMenu;

namespace platform {

class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(const QString& name, QWidget* parent = nullptr) : QWidget(parent), Name(name) {}
    QString Name;

private:
    friend class TPageControl;
    QString caption_;  // as given; the strip is handed the literal form
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // Appends a page and makes it the active one.
    TTabSheet* AddPage(const QString& name, const QString& caption);
    // Removes and frees a page; the page to its left becomes active.
    void FreePage(TTabSheet* page);

    int PageCount() const { return count(); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const;
    int ActivePageIndex() const;
    void SetActivePage(TTabSheet* page);
    // The caption as given (empty for a page of another control).
    QString Caption(TTabSheet* page) const;
    void SetCaption(TTabSheet* page, const QString& caption);

    std::function<void()> OnChange;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    QMenu* PopupMenu = nullptr;  // the strip's context menu

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // The strip beyond the last tab is part of the strip: its presses,
    // double clicks and context menu act as on the tabs.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // True for a point of this widget that lies on the strip, not on the
    // active page below it.
    bool OnStrip(const QPoint& at) const;
};

}  // namespace platform
