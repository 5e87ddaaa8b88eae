#pragma once
// The history manager: a borderless modal dialog with the tree of the
// snapshot folders and a grid of history rows, deleting whole days and
// single snapshots. Made once at program start; it keeps its tree and grid
// between shows.

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class TImagePanel;
}

class TF_History_Delphi : public QDialog {
    Q_OBJECT
public:
    // `root` is the snapshot root; empty means the one beside the executable.
    explicit TF_History_Delphi(const QString& root = QString(), QWidget* parent = nullptr);
    ~TF_History_Delphi() override;

    void FormShow();
    void TreeView1Click();
    void suiButton1Click();  // "&Delete List"
    void suiButton2Click();  // "Delete &Webpage"
    void suiButton3Click();  // "&Cancel"
    void SpeedButton2Click() { suiButton3Click(); }
    void Image1MouseDown(Qt::MouseButton button);

    void AddFolderNodes(const QString& path, QTreeWidgetItem* parentNode);

    // Runs a statement on HISTORY_TABLE and shows what it returns.
    void ShowRows(const QString& sql, const QString& pattern = QString());
    QString Root() const;

    platform::TImagePanel* Image1;
    QLabel* Label1;
    QPushButton* SpeedButton2;
    QTreeWidget* TreeView1;
    QTableWidget* DBGrid1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;

    // Esc and closing the window go the way of "&Cancel".
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Runs a handler as the message loop would: an escaping error goes to
    // the standard error box.
    void Guarded(void (TF_History_Delphi::*handler)());
    QString root_;
};

extern TF_History_Delphi* F_History_Delphi;
