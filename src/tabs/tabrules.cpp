#include "tabs/tabrules.h"

#include <stdexcept>

namespace tabs {

int StrToInt(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok) throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return v;
}

int TabNumberFromName(const QString& name) { return StrToInt(name.mid(1)); }

QString TabName(int number) { return QStringLiteral("a") + QString::number(number); }

QString TabCaption(const QString& title) {
    // A character made of two units is never cut in half: the cut then
    // falls before it.
    qsizetype n = qMin<qsizetype>(8, title.size());
    if (n == 8 && title.size() > 8 && title.at(7).isHighSurrogate() && title.at(8).isLowSurrogate()) n = 7;
    return title.left(n) + QStringLiteral("...");
}

bool KeyOfferedToPage(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_W:
    case Qt::Key_Y:
    case Qt::Key_Z:
        return false;
    default:
        break;
    }
    // The keypad's digits are keys of their own, not the main row's.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return (modifiers & Qt::KeypadModifier) != 0;
    if (qtKey >= Qt::Key_D && qtKey <= Qt::Key_U) return false;
    return true;
}

}  // namespace tabs
