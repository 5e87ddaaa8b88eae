#pragma once
// The splash window: a borderless picture shown while the program starts
// and while it shuts down. It is the application's main form: closing it
// ends the program.

#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/qt/controls.h"

class TF_Sec : public QWidget {
    Q_OBJECT
public:
    TF_Sec();

    void FormShow();    // each time it becomes visible
    void Timer9Timer(); // 3 s after the main window's creation: first show of the main window

    platform::TImagePanel* Image20;
    QTimer* Timer9;
    // Called by Timer9Timer to show the main window.
    std::function<void()> ShowMainWindow;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
