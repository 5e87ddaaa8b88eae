/*
 * Builds the side bar from three cooperating types. The bar keeps a vertical layout of headers.
 * Each header has a caption button and a scroll area that wraps a column of buttons. Each button
 * reaches its header, and through it the bar, for name checks, its position and its icon. The
 * bar's Relayout rebuilds its layout so that only the active header's scroll area is added and
 * shown, taking the spare height. A header's Relayout re-inserts its buttons in vector order above
 * the column's trailing stretch. Context menus from the bar, the caption buttons and the columns
 * all arrive at the bar's event filter.
 */
#include "platform/qt/outlookbar.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/controls.h"

namespace platform {

// ---- button -------------------------------------------------------------------

TmxOutlookButton::TmxOutlookButton(TmxOutlookHeader* header) : QToolButton(nullptr), header_(header) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar keeps the keyboard focus, so its key handler sees every key.
    setFocusPolicy(Qt::NoFocus);
    // Real clicks go through Click, so a click from code and a click by the user run the same
    // OnClick handler.
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TmxOutlookButton::SetCaption(const QString& caption) {
    caption_ = caption;
    setText(LiteralCaption(caption));
}

void TmxOutlookButton::SetHint(const QString& hint) {
    hint_ = hint;
    setToolTip(LiteralHint(hint));
}

// Checks every other button of the same header before storing, so a clash leaves the old name in
// place. With "Home" taken, "HOME" throws; a button may still re-case its own name, since it skips
// itself.
void TmxOutlookButton::SetName(const QString& name) {
    if (!name.isEmpty()) {
        for (int i = 0; i < header_->ButtonCount(); ++i) {
            TmxOutlookButton* other = header_->Button(i);
            if (other != this && other->name_.compare(name, Qt::CaseInsensitive) == 0)
                throw OutlookBarError(QStringLiteral("A button named \"%1\" already exists.").arg(name).toStdString());
        }
    }
    name_ = name;
    setObjectName(name);
}

void TmxOutlookButton::SetImageIndex(int index) {
    imageIndex_ = index;
    // Image gives an empty icon for an out-of-range index, so the default index of -1 shows no
    // picture. SetImages re-applies the stored index later.
    setIcon(header_->Bar()->Image(index));
}

// Gives -1 once the button has left its header's list.
int TmxOutlookButton::Position() const { return header_->IndexOf(this); }
// Move clamps the position, so 99 in a header of three buttons puts this one last.
void TmxOutlookButton::SetPosition(int position) { header_->Move(this, position); }

void TmxOutlookButton::Click() {
    if (OnClick) OnClick(this);
}

// For example, with a frame width of 2, a caption 40 pixels wide needs 40 + 4 + 2 = 46.
int TmxOutlookButton::WidthFor(const QFont& font, const QString& caption, const QStyle* style) {
    // The style draws the text inside the button's frame, one frame width in
    // from either side, and clips it there.
    return QFontMetrics(font).horizontalAdvance(caption) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
}

QSize TmxOutlookButton::minimumSizeHint() const {
    // The tool button's own hint pads the text with two blanks, which would
    // make the column scroll sideways before any of the caption is hidden.
    const int w = std::max(WidthFor(font(), caption_, style()), iconSize().width());
    return {w, QToolButton::minimumSizeHint().height()};
}

// ---- header -------------------------------------------------------------------

TmxOutlookHeader::TmxOutlookHeader(TmxOutlookBar* bar, const QString& caption)
    : QObject(bar), bar_(bar), caption_(caption) {
    // The header is a plain QObject, so its widgets are children of the bar, and the bar's layout
    // places them.
    captionButton_ = new QToolButton(bar);
    captionButton_->setText(caption);
    captionButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    captionButton_->setFocusPolicy(Qt::NoFocus);
    captionButton_->setStyleSheet(QStringLiteral(
        "QToolButton { background: #c9d6ea; border: 1px solid #9fb3d3; font-weight: bold; padding: 2px; }"));
    // Routes right clicks on the caption to the bar's eventFilter.
    captionButton_->installEventFilter(bar);
    area_ = new QScrollArea(bar);
    // The column stretches to the area's width and scrolls vertically once its buttons are taller
    // than the area.
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setFocusPolicy(Qt::NoFocus);
    column_ = new QWidget;
    column_->installEventFilter(bar);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(2, 2, 2, 2);
    columnLayout_->setSpacing(2);
    // The trailing stretch keeps the buttons packed at the top; Relayout inserts the buttons at
    // indices 0..n-1, ahead of it.
    columnLayout_->addStretch(1);
    area_->setWidget(column_);
    area_->hide();
}

TmxOutlookHeader::~TmxOutlookHeader() = default;  // the widgets belong to the bar

TmxOutlookButton* TmxOutlookHeader::AddButton() {
    auto* b = new TmxOutlookButton(this);
    b->setParent(column_);
    // Only a header given fit samples hands its fitted font to new buttons; otherwise the button
    // inherits the column's font.
    if (!fitSamples_.isEmpty()) b->setFont(buttonFont_);
    buttons_.push_back(b);
    Relayout();
    return b;
}

TmxOutlookButton* TmxOutlookHeader::Button(int index) const {
    if (index < 0 || index >= ButtonCount()) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void TmxOutlookHeader::RemoveButton(int index) {
    // An out-of-range index is ignored without an error.
    if (index < 0 || index >= ButtonCount()) return;
    TmxOutlookButton* b = buttons_[static_cast<size_t>(index)];
    buttons_.erase(buttons_.begin() + index);
    // The button leaves the layout and is hidden now, while the deletion waits for the event loop.
    columnLayout_->removeWidget(b);
    b->hide();
    // A button may be removed from inside its own click.
    b->deleteLater();
    b->setParent(nullptr);
}

void TmxOutlookHeader::Clear() {
    // Going from the last index down keeps the indices not yet visited valid.
    for (int i = ButtonCount() - 1; i >= 0; --i) RemoveButton(i);
}

int TmxOutlookHeader::IndexOf(const TmxOutlookButton* b) const {
    auto it = std::find(buttons_.begin(), buttons_.end(), b);
    return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

void TmxOutlookHeader::Move(TmxOutlookButton* b, int position) {
    const int from = IndexOf(b);
    if (from < 0) return;
    // The count still includes b. With three buttons, moving index 0 to 5 clamps to 2; after the
    // erase, the insert at 2 lands at the end.
    position = std::clamp(position, 0, ButtonCount() - 1);
    buttons_.erase(buttons_.begin() + from);
    buttons_.insert(buttons_.begin() + position, b);
    Relayout();
}

void TmxOutlookHeader::Relayout() {
    // Removing all the buttons and then inserting them in order makes the layout's order match
    // buttons_, with the stretch left last.
    for (TmxOutlookButton* b : buttons_) columnLayout_->removeWidget(b);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        columnLayout_->insertWidget(static_cast<int>(i), buttons_[i]);
        buttons_[i]->show();
    }
}

// ---- bar ----------------------------------------------------------------------

TmxOutlookBar::TmxOutlookBar(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    installEventFilter(this);
}

TmxOutlookBar::~TmxOutlookBar() = default;

TmxOutlookHeader* TmxOutlookBar::AddHeader(const QString& caption) {
    auto* h = new TmxOutlookHeader(this, caption);
    const int index = HeaderCount();
    headers_.push_back(h);
    // The index is fixed when the header is added, so the caption click activates the header at
    // that position.
    connect(h->captionButton_, &QToolButton::clicked, this, [this, index] { SetActiveHeader(index); });
    // The first header added becomes active; later headers leave the choice alone.
    if (active_ < 0) active_ = 0;
    Relayout();
    return h;
}

TmxOutlookHeader* TmxOutlookBar::Header(int index) const {
    if (index < 0 || index >= HeaderCount()) return nullptr;
    return headers_[static_cast<size_t>(index)];
}

TmxOutlookHeader* TmxOutlookBar::ActiveHeader() const { return Header(active_); }

void TmxOutlookBar::SetActiveHeader(int index) {
    if (index < 0 || index >= HeaderCount()) return;
    active_ = index;
    Relayout();
}

void TmxOutlookBar::SetImages(const QList<QIcon>& images) {
    images_ = images;
    for (TmxOutlookHeader* h : headers_)
        for (TmxOutlookButton* b : h->buttons_) b->setIcon(Image(b->ImageIndex()));
}

QIcon TmxOutlookBar::Image(int index) const {
    if (index < 0 || index >= images_.size()) return {};
    return images_[index];
}

void TmxOutlookHeader::FitButtonText(const QStringList& samples) {
    fitSamples_ = samples;
    RefitButtonText();
}

void TmxOutlookBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Headers without samples return at once from RefitButtonText.
    for (TmxOutlookHeader* header : headers_) header->RefitButtonText();
}

void TmxOutlookHeader::RefitButtonText() {
    if (fitSamples_.isEmpty()) return;
    // A button gets the bar's width less the column's margins and, while
    // the header scrolls, its scroll bar.
    const QMargins margins = columnLayout_->contentsMargins();
    // The scroll bar's width is taken off even while it is hidden. For example, a 200-pixel bar
    // with margins of 2 + 2, a 15-pixel scroll bar and no frame leaves 181.
    const int room = bar_->width() - margins.left() - margins.right() - area_->verticalScrollBar()->sizeHint().width() -
                     2 * area_->frameWidth();
    const auto fits = [&](const QFont& f) {
        for (const QString& sample : fitSamples_)
            if (TmxOutlookButton::WidthFor(f, sample, bar_->style()) > room) return false;
        return true;
    };
    QFont f = bar_->font();
    if (!fits(f)) {
        // Steps down one pixel at a time from just below the bar's size. A 13-pixel font whose
        // longest sample first fits at 11 tries 12, then stops at 11. If nothing fits, the font
        // stays at kSmallestButtonPixels.
        for (int px = QFontInfo(f).pixelSize() - 1; px >= TmxOutlookBar::kSmallestButtonPixels; --px) {
            f.setPixelSize(px);
            if (fits(f)) break;
        }
    }
    // An unchanged result skips touching the buttons.
    if (f == buttonFont_) return;
    buttonFont_ = f;
    // Each button gets the font itself: under the skins' style sheets a
    // font set on the column does not reach the buttons.
    for (TmxOutlookButton* b : buttons_) b->setFont(f);
}

void TmxOutlookBar::Relayout() {
    while (layout_->count() > 0) layout_->takeAt(0);
    for (size_t i = 0; i < headers_.size(); ++i) {
        TmxOutlookHeader* h = headers_[i];
        layout_->addWidget(h->captionButton_);
        const bool open = static_cast<int>(i) == active_;
        // Only the open header's area gets the stretch; the other areas are hidden. active_ stays
        // below 0 only while there are no headers.
        if (open) layout_->addWidget(h->area_, 1);
        h->area_->setVisible(open);
    }
    if (active_ < 0) layout_->addStretch(1);
}

bool TmxOutlookBar::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::ContextMenu) return QWidget::eventFilter(o, e);
    TmxOutlookHeader* target = nullptr;
    for (TmxOutlookHeader* h : headers_)
        if (o == h->captionButton_ || o == h->column_) target = h;
    // A right click on the bar itself, outside any child, goes to the active header.
    if (!target && o == this) target = ActiveHeader();
    // Returning false lets an unmatched event go on.
    if (!target) return false;
    const QPoint at = static_cast<QContextMenuEvent*>(e)->globalPos();
    // OnPopup takes precedence over the header's PopupMenu; the event is consumed either way, even
    // when neither is set.
    if (OnPopup)
        OnPopup(target, at);
    else if (target->PopupMenu)
        target->PopupMenu->popup(at);
    return true;
}

}  // namespace platform
