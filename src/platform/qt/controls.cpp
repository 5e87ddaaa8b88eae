/*
 * Implements the message box helper with a hook for tests, two helpers that make text display
 * literally in hints and captions, and two widgets. TImagePanel shows a stretched picture and
 * hands its mouse events to optional callbacks; TOvalButton paints itself as an oval, with either
 * a picture or a drawn symbol.
 */
#include "platform/qt/controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace platform {

namespace {
MessageBoxHook& Hook() {
    // A function-local static, so the hook exists on first use; an empty std::function means no
    // hook is set.
    static MessageBoxHook hook;
    return hook;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
               QMessageBox::StandardButtons buttons) {
    // With a hook set no dialog appears, and the hook sees only text, caption and icon, not the
    // buttons.
    if (Hook()) return Hook()(text, caption, icon);
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    // exec returns the QMessageBox::StandardButton value of the button pressed.
    return box.exec();
}

QString LiteralHint(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QString LiteralCaption(const QString& caption) {
    QString shown = caption;
    // Example: "Tom & Jerry" becomes "Tom && Jerry", which Qt draws as "Tom & Jerry".
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

TImagePanel::TImagePanel(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    // Tracking makes move events arrive without a button held, so OnMouseMove sees hovering too.
    setMouseTracking(true);
}

void TImagePanel::SetPicture(const QPixmap& pm) {
    setPixmap(pm);
    // A null pixmap clears the flag, as ClearPicture does.
    has_ = !pm.isNull();
}

void TImagePanel::ClearPicture() {
    clear();
    has_ = false;
}

void TImagePanel::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
    // OnMouseDown fires for every button, OnClick only for the left one, and both on press rather
    // than release.
    if (OnClick && e->button() == Qt::LeftButton) OnClick();
}
void TImagePanel::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}
void TImagePanel::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp) OnMouseUp(e);
}
void TImagePanel::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click arrives here instead of mousePressEvent, so OnClick runs
    // only for the first press.
    if (OnDblClick) OnDblClick();
}

TOvalButton::TOvalButton(Symbol symbol, const QString& hint, QWidget* parent)
    : QPushButton(parent), symbol_(symbol) {
    setToolTip(hint);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(24, 18);
}

void TOvalButton::SetGlyph(const QPixmap& pm) {
    glyph_ = pm;
    update();
}

void TOvalButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 pixel so the 1-pixel outline stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Pressed gives the darkest face, hovered the lightest, otherwise the middle shade.
    QColor face = isDown() ? QColor(40, 70, 120) : underMouse() ? QColor(90, 140, 210) : QColor(60, 100, 170);
    p.setPen(QPen(QColor(20, 40, 80), 1));
    p.setBrush(face);
    p.drawEllipse(r);
    if (!glyph_.isNull()) {
        // A set picture replaces the drawn symbol, inset 3 pixels across and 2 down.
        p.drawPixmap(r.toRect().adjusted(3, 2, -3, -2), glyph_);
        return;
    }
    p.setPen(QPen(Qt::white, 2));
    const QPointF c = r.center();
    switch (symbol_) {
    // Each symbol is drawn around the center: a bar 8 wide below it, an 8 by 6 box, or a cross 6
    // wide.
    case Symbol::Minimize: p.drawLine(QPointF(c.x() - 4, c.y() + 3), QPointF(c.x() + 4, c.y() + 3)); break;
    case Symbol::Maximize: p.drawRect(QRectF(c.x() - 4, c.y() - 3, 8, 6)); break;
    case Symbol::Close:
        p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
        p.drawLine(QPointF(c.x() + 3, c.y() - 3), QPointF(c.x() - 3, c.y() + 3));
        break;
    case Symbol::Plain: break;
    }
}

}  // namespace platform
