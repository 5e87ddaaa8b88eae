/*
 * Builds a fixed-size, frameless About dialog with its own drawn title bar, lets the user drag it
 * by that bar, and makes the web-site and mail labels act as links that change colour on hover.
 * The constructor places every child at fixed coordinates. The title bar's three mouse callbacks
 * share dragOffset_ and dragging_: a left press records the cursor's offset, each move keeps the
 * window at that offset, and the release ends the drag. The event filter on the two link labels
 * recolours them on enter and leave and sends a release to Label8Click or Label10Click.
 */
#include "shell/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include "shell/main.h"

namespace {
// The label is parented to `parent`, so Qt deletes it with the dialog; only the point size and
// weight differ from the inherited font.
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geom, int pointSize = 9, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geom);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// Replaces the label's whole stylesheet, so any style set on it earlier is lost; `colour` is a CSS
// colour name such as "blue".
void SetLinkColour(QLabel* l, const char* colour) {
    l->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(QLatin1String(colour)));
}
}  // namespace

TF_About::TF_About(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setFixedSize(466, 281);
    setStyleSheet(QStringLiteral("TF_About { background: #f4f6fa; }"));
    // 233 and 140 are half of 466 and 281 (rounded down), so the dialog's centre lands on the
    // screen's centre.
    if (QScreen* s = screen()) move(s->geometry().center() - QPoint(233, 140));

    Image2 = new platform::TImagePanel(this);
    Image2->setGeometry(0, 0, 466, 26);
    Image2->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4a78b8, stop:1 #2c4f86);"));
    Image2->OnMouseDown = [this](QMouseEvent* e) { Image2MouseDown(e->button(), e->globalPosition().toPoint()); };
    Image2->OnMouseMove = [this](QMouseEvent* e) {
        // Example: a press at global (500,300) with the window at (400,290) stores (100,10); a
        // move to (520,310) places the window at (420,300).
        if (dragging_) move(e->globalPosition().toPoint() - dragOffset_);
    };
    Image2->OnMouseUp = [this](QMouseEvent*) { dragging_ = false; };
    Label12 = MakeLabel(this, QStringLiteral("About"), QRect(10, 4, 200, 18), 9, true);
    Label12->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Presses on the title text pass through to Image2 underneath, so the whole bar drags.
    Label12->setAttribute(Qt::WA_TransparentForMouseEvents);
    SpeedButton2 = new platform::TOvalButton(platform::TOvalButton::Symbol::Close, QStringLiteral("Close"), this);
    SpeedButton2->move(436, 4);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_About::SpeedButton2Click);

    // Thin lines along the left, right and bottom edges.
    for (QRect r : {QRect(0, 26, 1, 255), QRect(465, 26, 1, 255), QRect(0, 280, 466, 1)}) {
        auto* line = new QFrame(this);
        line->setGeometry(r);
        line->setStyleSheet(QStringLiteral("background: #2c4f86;"));
    }

    Label1 = MakeLabel(this, QStringLiteral("Marlune Project"), QRect(30, 40, 400, 40), 20, true);
    Label2 = MakeLabel(this, QStringLiteral("Marlune"), QRect(30, 88, 400, 22), 12, true);
    MakeLabel(this, QStringLiteral("Version :"), QRect(30, 120, 80, 20));
    Label4 = MakeLabel(this, QLatin1String(kVersion), QRect(120, 120, 200, 20));
    MakeLabel(this, QStringLiteral("Our website:"), QRect(30, 148, 90, 20));
    Label8 = MakeLabel(this, QLatin1String(kWebSite), QRect(120, 148, 300, 20));
    MakeLabel(this, QStringLiteral("Email:"), QRect(30, 176, 90, 20));
    Label10 = MakeLabel(this, QLatin1String(kMail), QRect(120, 176, 300, 20));
    for (QLabel* link : {Label8, Label10}) {
        SetLinkColour(link, "blue");
        link->setCursor(Qt::PointingHandCursor);
        // WA_Hover makes Qt send the Enter and Leave events that eventFilter uses to recolour the
        // link.
        link->setAttribute(Qt::WA_Hover);
        link->installEventFilter(this);
    }
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(20, 214, 426, 4);
    Label11 = MakeLabel(this, QStringLiteral("Copyright (C) 2026 the Marlune Project"), QRect(30, 228, 400, 20));
}

void TF_About::Image2MouseDown(Qt::MouseButton button, QPoint globalPos) {
    // Only the left button starts a drag; other presses change nothing.
    if (button != Qt::LeftButton) return;
    dragging_ = true;
    dragOffset_ = globalPos - pos();
}

void TF_About::Label8Click() {
    // Opens the site in the main window's current tab rather than a desktop browser; nothing
    // happens without a main window or a current browser.
    if (frmmain)
        if (platform::TEmbeddedWB* b = frmmain->CurrentBrowser()) b->Navigate(QLatin1String(kWebSite));
}

void TF_About::Label10Click() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QLatin1String(kMail)));
}

bool TF_About::eventFilter(QObject* o, QEvent* e) {
    // qobject_cast gives null for anything that is not a label, and null matches neither link.
    auto* link = qobject_cast<QLabel*>(o);
    if (link == Label8 || link == Label10) {
        if (e->type() == QEvent::Enter) SetLinkColour(link, "red");
        if (e->type() == QEvent::Leave) SetLinkColour(link, "blue");
        if (e->type() == QEvent::MouseButtonRelease) {
            if (link == Label8) Label8Click();
            else Label10Click();
            // Returning true consumes the release, so the label does nothing more with it.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
