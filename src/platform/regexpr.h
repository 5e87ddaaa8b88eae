#pragma once
// The regular-expression engine the site monitor picks pages apart with,
// over QRegularExpression (PCRE2, JIT-compiled by Qt).
//
// Its fixed settings:
//  - matching is case-sensitive;
//  - "." matches every character, line breaks included;
//  - quantifiers are greedy unless followed by "?";
//  - \w, \d and \b know ASCII letters, digits and "_" only;
//  - \s is exactly space, tab, line feed, carriage return and form feed
//    (PCRE's own \s also takes the vertical tab), \S every other character,
//    in and out of bracket expressions.
// Positions and lengths count QString code units from 0.
//
// Compiled expressions are cached by their text, so building a RegExpr for
// a fixed pattern inside a loop costs a lookup, not a compile.
// An input so hostile that PCRE2 gives up on it (its backtracking limit)
// reads as "no match".

#include <QRegularExpression>
#include <QString>
#include <stdexcept>

namespace platform {

// A malformed expression. what() names PCRE's complaint and its offset.
class RegExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegExpr {
public:
    RegExpr() = default;
    // Compiles at once; throws RegExprError on a malformed expression.
    explicit RegExpr(const QString& expression);

    void SetExpression(const QString& expression);
    const QString& Expression() const { return expression_; }

    // First match in `input`.
    bool Exec(const QString& input);
    // First match in the last input at or after `offset`.
    bool ExecPos(qsizetype offset);
    // The next match after the last one; matches never overlap, and an
    // empty match moves the search on by one character.
    bool ExecNext();

    // Number of capture groups in the expression.
    int SubExprCount() const;
    // Group n of the last match (0 is the whole match): its text, its
    // position and its length. A group that did not take part gives "",
    // -1 and -1.
    QString Match(int n = 0) const;
    qsizetype MatchPos(int n = 0) const;
    qsizetype MatchLen(int n = 0) const;

    // The expression as PCRE2 receives it (\s and \S spelt out).
    static QString TranslateExpression(const QString& expression);

private:
    bool Run(qsizetype offset);

    QString expression_;
    QRegularExpression re_;
    QString input_;
    QRegularExpressionMatch match_;
    bool matched_ = false;
};

}  // namespace platform
