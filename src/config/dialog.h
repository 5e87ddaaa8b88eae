#pragma once
// What the site and keyword dialogs share: a borderless modal form with a
// picture strip across its top that drags the window, the strip's caption,
// a close button at the strip's right end, centring on the screen at each
// showing, and handlers whose escaping errors show in the standard error
// box while the dialog stays open. The dialogs are made once and hidden,
// not destroyed, when they close.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <utility>

#include "platform/qt/controls.h"

// The side-bar groups the dialogs rebuild.
inline constexpr int kKeywordsGroup = 1;
inline constexpr int kWebsitesGroup = 3;
// Clears the side-bar group of `kind` and fills it again.
void RebuildSideBarGroup(int kind);

class TConfigDialog : public QDialog {
    Q_OBJECT
public:
    TConfigDialog(const QString& caption, QSize size);

    // Centres the dialog on the screen and shows it modally.
    int ShowModal();

    platform::TImagePanel* Image1;  // the strip
    QLabel* StripCaption;
    QPushButton* SpeedButton2;      // closes
    // The left button on the strip drags the window.
    void Image1MouseDown(QMouseEvent* e);
    virtual void SpeedButton2Click() { reject(); }

protected:
    // Runs when the dialog is shown (errors go to the error box).
    virtual void FormShow() {}
    void Guarded(const std::function<void()>& handler);
    // A button at (x, y) whose click runs `handler` guarded.
    QPushButton* MakeButton(const QString& text, int x, int y, const std::function<void()>& handler);
    // A label at (x, y) as wide as its text.
    QLabel* MakeLabel(const QString& text, int x, int y);
    // Puts each field on its label's line, the fields in one column from
    // `fieldX`, or further right where a label's text needs it, to the
    // dialog's right margin.
    void PlaceFieldRows(const QList<std::pair<QLabel*, QWidget*>>& rows, int fieldX);
    void showEvent(QShowEvent* e) override;

private:
    bool dragging_ = false;
    QPoint dragOffset_;
};
