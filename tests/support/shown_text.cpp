#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>

namespace testsupport {

namespace {
// Qt's tooltip is a label of its own, a top-level window while it shows.
QLabel* HintShowing() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<QLabel*>(top); tip && tip->isVisible() && tip->inherits("QTipLabel")) return tip;
    return nullptr;
}
}  // namespace

QString ShownText(const QLabel* label) {
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument rendered;
    rendered.setHtml(label->text());
    return rendered.toPlainText();
}

QString ShownHint(QWidget* widget, QPoint at) {
    // A hint still up from before would be reused, or taken for this one.
    if (QLabel* earlier = HintShowing()) earlier->close();
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &rest);
    const QLabel* tip = HintShowing();
    return tip ? ShownText(tip) : QString();
}

}  // namespace testsupport
