// The message box of the forms: its text is shown as written.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/qt/controls.h"
#include "support/printing.h"
#include "support/shown_text.h"

namespace {

// Messages embed file names and what the user typed; one that reads like
// markup still shows its own characters.
TEST(MessageBoxTest, ShowsItsTextAsWritten) {
    for (const QString text : {QString("Cannot delete \"<b>news</b> &amp; more.url\"."),
                               QString("Cannot rename \"a  <i>b</i>\".\nTry again.")}) {
        QString shown = "<no box>";
        QTimer reader;
        reader.setInterval(10);
        // Read and closed by its Ok button once it is up, as a user would.
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = testsupport::ShownText(label);
            box->button(QMessageBox::Ok)->click();
        });
        reader.start();
        EXPECT_EQ(platform::MessageBox(nullptr, text, "Hint", platform::MsgIcon::Warning), QMessageBox::Ok);
        EXPECT_EQ(shown, text);
    }
}

}  // namespace
