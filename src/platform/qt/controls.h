#pragma once
// Small Qt-backed stand-ins for the skinned controls the forms use: message
// boxes, picture panels, oval glyph buttons and flat menu-bar buttons.

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <functional>

namespace platform {

enum class MsgIcon { None, Warning, Information, Question, Error };

// A modal message box with the given caption; returns the button pressed
// (QMessageBox::Ok, Cancel, Yes, No). The text is shown as written, never
// as markup: messages embed file names and what the user typed.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon = MsgIcon::None,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Lets tests answer message boxes: while set, it is called instead of
// showing the box and its result is returned.
using MessageBoxHook = std::function<int(const QString& text, const QString& caption, MsgIcon icon)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A hint (tooltip) that shows `text` exactly as written. Qt draws a tooltip
// that looks like markup as rich text, so such a text is handed over escaped,
// its spaces and line breaks kept; any other text is returned unchanged.
// For every hint whose text comes from the user, a site or a file.
QString LiteralHint(const QString& text);

// The text to give a tab or a button so that it draws `caption` exactly as
// written. Qt takes an "&" in such a text for the mark of a shortcut letter:
// it would hide the "&", underline the next letter and make Alt with that
// letter press the control. Every "&" is doubled, which Qt draws as one "&"
// and which makes no shortcut.
QString LiteralCaption(const QString& caption);

// A panel that shows a picture stretched over its area (the skinned image
// panels and pictures of the forms) and reports mouse presses, moves and
// double clicks.
class TImagePanel : public QLabel {
    Q_OBJECT
public:
    explicit TImagePanel(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& pm);
    void ClearPicture();
    bool HasPicture() const { return has_; }

    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void()> OnDblClick;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool has_ = false;
};

// An oval button with a glyph picture (or a drawn symbol when no picture is
// set) and a hint.
class TOvalButton : public QPushButton {
    Q_OBJECT
public:
    enum class Symbol { Minimize, Maximize, Close, Plain };
    TOvalButton(Symbol symbol, const QString& hint, QWidget* parent = nullptr);
    void SetGlyph(const QPixmap& pm);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Symbol symbol_;
    QPixmap glyph_;
};

}  // namespace platform
