/*
 * TConfigDialog builds a strip across the top of each dialog, with a caption and a close button,
 * and makes the strip drag the window, by a system move where the window system offers one and by
 * hand otherwise. Buttons made here run their handlers through Guarded, which hands them to the
 * main window's RunGuarded when it exists and otherwise shows std::exception messages itself.
 * showEvent calls the subclasses' FormShow only when the program itself shows the dialog.
 */
#include "config/dialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

#include "shell/main.h"

TConfigDialog::TConfigDialog(const QString& caption, QSize size)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(size);
    Image1 = new platform::TImagePanel(this);
    Image1->setGeometry(0, 0, size.width(), 26);
    Image1->setStyleSheet(QStringLiteral("background-color: rgb(40, 80, 140);"));
    StripCaption = new QLabel(caption, Image1);
    StripCaption->setGeometry(10, 4, size.width() - 50, 18);
    StripCaption->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    // The caption lets presses through, so grabbing its text still drags the strip.
    StripCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    SpeedButton2 = new platform::TOvalButton(platform::TOvalButton::Symbol::Close, QStringLiteral("Close"), Image1);
    SpeedButton2->move(size.width() - 30, 4);
    // Off so that focus on the close button never makes Enter close the dialog.
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton2Click(); }); });

    Image1->OnMouseDown = [this](QMouseEvent* e) { Image1MouseDown(e); };
    Image1->OnMouseMove = [this](QMouseEvent* e) {
        if (dragging_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - dragOffset_);
    };
    Image1->OnMouseUp = [this](QMouseEvent*) { dragging_ = false; };
}

void TConfigDialog::Image1MouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The window system moves the window where it can; elsewhere the strip
    // follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // For a press at global (500,300) with the window at (400,280) the offset is (100,20), and a
    // move to (520,310) puts the window at (420,290).
    dragOffset_ = e->globalPosition().toPoint() - pos();
}

int TConfigDialog::ShowModal() {
    // The available geometry leaves out taskbars; with no primary screen the dialog opens where it
    // last was.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    return exec();
}

void TConfigDialog::Guarded(const std::function<void()>& handler) {
    if (frmmain) {
        frmmain->RunGuarded(handler);
        return;
    }
    // Only std::exception is caught here; anything else leaves the handler uncaught.
    try {
        handler();
    } catch (const std::exception& e) {
        platform::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Marlune"), platform::MsgIcon::Error);
    }
}

QPushButton* TConfigDialog::MakeButton(const QString& text, int x, int y, const std::function<void()>& handler) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(x, y, 75, 25);
    // Only a button given setDefault answers Enter.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, handler] { Guarded(handler); });
    return b;
}

QLabel* TConfigDialog::MakeLabel(const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    const QSize hint = l->sizeHint();
    l->setGeometry(x, y, hint.width(), std::max(21, hint.height()));
    return l;
}

void TConfigDialog::PlaceFieldRows(const QList<std::pair<QLabel*, QWidget*>>& rows, int fieldX) {
    constexpr int kGap = 6;
    constexpr int kMargin = 15;
    // The field column moves right of the widest label plus a 6 px gap: a label ending at x 94
    // gives 101 instead of 90, and in a 360-wide dialog the fields are 244 wide.
    for (const auto& [label, field] : rows) fieldX = std::max(fieldX, label->geometry().right() + 1 + kGap);
    for (const auto& [label, field] : rows)
        field->setGeometry(fieldX, label->y(), width() - kMargin - fieldX, std::max(21, field->sizeHint().height()));
}

void TConfigDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous shows, such as a restore by the window system, skip FormShow, so the fields are
    // not reloaded then.
    if (!e->spontaneous()) Guarded([this] { FormShow(); });
}

// Without a main window nothing is rebuilt.
void RebuildSideBarGroup(int kind) {
    if (!frmmain) return;
    frmmain->ClearSideBarHeader(kind);
    frmmain->FillSideBar(kind);
}
