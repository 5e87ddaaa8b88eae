/*
 * Prints QString as quoted text and QStringList as those texts in braces, separated by commas, in
 * GoogleTest messages.
 */
#include "support/printing.h"

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << "{";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << "}";
}
