#include "shell/U_Sec.h"

#include <QCoreApplication>

TF_Sec::TF_Sec() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen) {
    setWindowTitle(QStringLiteral("Marlune"));
    setFixedSize(318, 156);
    move(340, 259);
    Image20 = new platform::TImagePanel(this);
    Image20->setGeometry(0, 0, 318, 156);
    Timer9 = new QTimer(this);
    Timer9->setInterval(3000);
    Timer9->setSingleShot(false);
    connect(Timer9, &QTimer::timeout, this, &TF_Sec::Timer9Timer);
}

// Window animation is a no-op here; the window simply appears.
void TF_Sec::FormShow() {}

void TF_Sec::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TF_Sec::Timer9Timer() {
    hide();
    if (ShowMainWindow) ShowMainWindow();
    Timer9->stop();
    Image20->ClearPicture();
}

void TF_Sec::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // The application's main form: its closing ends the message loop.
    QCoreApplication::quit();
}
