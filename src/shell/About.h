#pragma once
// The About box, created, shown modally and freed on each use.

#include <QDialog>

#include "platform/qt/controls.h"

class QLabel;

class TF_About : public QDialog {
    Q_OBJECT
public:
    explicit TF_About(QWidget* parent);

    void Image2MouseDown(Qt::MouseButton button, QPoint globalPos);
    void SpeedButton2Click() { close(); }
    void Label8Click();   // the web site, in the current tab
    void Label10Click();  // the mail address, through the desktop

    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kWebSite = "http://marlune.example/";
    static constexpr const char* kMail = "support@marlune.example";

    platform::TImagePanel* Image2;
    QLabel* Label12;
    platform::TOvalButton* SpeedButton2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label8;
    QLabel* Label10;
    QLabel* Label11;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPoint dragOffset_;
    bool dragging_ = false;
};
