#pragma once
// The keyword dialog, which adds a keyword or edits the one the list
// dialog opens it for, and the keyword list dialog.

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "config/dialog.h"

class Taddnewcate : public TConfigDialog {
    Q_OBJECT
public:
    Taddnewcate();

    QLabel* Label5;  // on the strip
    QLabel* Label1;
    QLineEdit* Edit1;  // the keyword
    QLabel* Label2;
    QComboBox* fromweb;    // the site, by its shown name
    QPushButton* Button1;  // "&Ok", the default button
    QPushButton* Button2;  // "&Cancle", Escape

    // The TIEM_NUM of the keyword under edit; empty in add mode. Set by the
    // list dialog's "&Modify", emptied when the dialog closes.
    QString EditItemNum;
    // The texts kept for the store: those of the keyword last loaded.
    QString KeptKeyword;
    QString KeptClass;

    void FillWebsiteList();
    void Button1Click();
    void Button2Click() { reject(); }
    void done(int r) override;

protected:
    void FormShow() override;
};

class Tdetecate : public TConfigDialog {
    Q_OBJECT
public:
    Tdetecate();

    QLabel* Label1;  // on the strip
    // One column "keyword"; a hidden second column holds the TIEM_NUM.
    QTreeWidget* ListView1;
    QPushButton* Button1;  // "&Modify", the default button
    QPushButton* Button3;  // "&Delete"
    QPushButton* Button2;  // "&Ok", Escape

    void FillKeywordList();
    void Button1Click();
    void Button3Click();
    void Button2Click() { reject(); }
    // However the dialog closes, the Keywords group is rebuilt.
    void done(int r) override;

protected:
    void FormShow() override { FillKeywordList(); }
};

extern Taddnewcate* addnewcate;
extern Tdetecate* detecate;
