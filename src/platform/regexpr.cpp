#include "platform/regexpr.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

// The members of \s, as they are written inside a bracket expression.
constexpr QLatin1StringView kSpaceMembers(" \\t\\n\\r\\f");
constexpr QLatin1StringView kSpaceClass("[ \\t\\n\\r\\f]");
constexpr QLatin1StringView kNotSpaceClass("[^ \\t\\n\\r\\f]");

// Copies "\Q...\E" (or the rest of the text when "\E" is missing) from
// `i`, which stands on the backslash. Returns the index after it.
qsizetype CopyQuoted(const QString& p, qsizetype i, QString& out) {
    qsizetype end = p.indexOf(QLatin1StringView("\\E"), i + 2);
    end = end < 0 ? p.size() : end + 2;
    out += QStringView(p).sliced(i, end - i);
    return end;
}

// Rewrites one bracket expression starting at `i` (on its "[") and
// returns the index after its closing "]". \s becomes its five members;
// \S cannot stand inside a bracket expression as a set of characters, so
// a class holding it becomes a group: [X\S] is "X or not space" and
// [^X\S] is "space but not X".
qsizetype TranslateClass(const QString& p, qsizetype i, QString& out) {
    const qsizetype n = p.size();
    qsizetype j = i + 1;
    bool negated = false;
    if (j < n && p[j] == u'^') {
        negated = true;
        ++j;
    }
    QString body;
    bool notSpace = false;
    // A "]" right after the opening stands for itself.
    if (j < n && p[j] == u']') {
        body += u']';
        ++j;
    }
    while (j < n && p[j] != u']') {
        const QChar c = p[j];
        if (c == u'\\' && j + 1 < n) {
            const QChar e = p[j + 1];
            if (e == u's') {
                body += kSpaceMembers;
            } else if (e == u'S') {
                notSpace = true;
            } else if (e == u'Q') {
                j = CopyQuoted(p, j, body);
                continue;
            } else {
                body += c;
                body += e;
            }
            j += 2;
        } else if (c == u'[' && j + 1 < n && (p[j + 1] == u':' || p[j + 1] == u'.' || p[j + 1] == u'=')) {
            // A POSIX name such as [:alpha:]: copied whole, its "]" included.
            const QChar kind = p[j + 1];
            const QChar closing[2] = {kind, u']'};
            qsizetype end = p.indexOf(QStringView(closing, 2), j + 2);
            end = end < 0 ? n : end + 2;
            body += QStringView(p).sliced(j, end - j);
            j = end;
        } else {
            body += c;
            ++j;
        }
    }
    if (j >= n) {
        // Unterminated: hand it on as written so PCRE reports it.
        out += QStringView(p).sliced(i);
        return n;
    }
    ++j;  // the closing "]"
    if (!notSpace) {
        out += u'[';
        if (negated) out += u'^';
        out += body;
        out += u']';
        return j;
    }
    if (body.isEmpty()) {
        out += negated ? kSpaceClass : kNotSpaceClass;
        return j;
    }
    // A leading "^" of the body would turn the copied class into a negation.
    QString cls(u'[');
    if (body.startsWith(u'^')) cls += u'\\';
    cls += body;
    cls += u']';
    if (negated) {
        out += QLatin1StringView("(?:(?!");
        out += cls;
        out += u')';
        out += kSpaceClass;
        out += u')';
    } else {
        out += QLatin1StringView("(?:");
        out += cls;
        out += u'|';
        out += kNotSpaceClass;
        out += u')';
    }
    return j;
}

// Compiled expressions by their text. QRegularExpression shares its
// compiled form between copies, so a cache hit costs a reference count.
QRegularExpression Compiled(const QString& expression) {
    static QMutex mutex;
    static QHash<QString, QRegularExpression> cache;
    constexpr qsizetype kMaxCached = 256;

    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(expression); it != cache.constEnd()) return *it;
    lock.unlock();

    QRegularExpression re(RegExpr::TranslateExpression(expression), QRegularExpression::DotMatchesEverythingOption);
    if (!re.isValid()) {
        throw RegExprError(QStringLiteral("regular expression \"%1\": %2 at offset %3")
                               .arg(expression, re.errorString())
                               .arg(re.patternErrorOffset())
                               .toStdString());
    }
    re.optimize();

    lock.relock();
    if (cache.size() >= kMaxCached) cache.clear();
    cache.insert(expression, re);
    return re;
}

}  // namespace

QString RegExpr::TranslateExpression(const QString& p) {
    QString out;
    out.reserve(p.size() + 16);
    const qsizetype n = p.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < n) {
            const QChar e = p[i + 1];
            if (e == u's') {
                out += kSpaceClass;
            } else if (e == u'S') {
                out += kNotSpaceClass;
            } else if (e == u'Q') {
                i = CopyQuoted(p, i, out);
                continue;
            } else {
                out += c;
                out += e;
            }
            i += 2;
        } else if (c == u'[') {
            i = TranslateClass(p, i, out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

RegExpr::RegExpr(const QString& expression) { SetExpression(expression); }

void RegExpr::SetExpression(const QString& expression) {
    re_ = Compiled(expression);
    expression_ = expression;
    matched_ = false;
    match_ = QRegularExpressionMatch();
}

bool RegExpr::Run(qsizetype offset) {
    matched_ = false;
    if (offset < 0 || offset > input_.size()) return false;
    match_ = re_.match(input_, offset);
    matched_ = match_.hasMatch();
    return matched_;
}

bool RegExpr::Exec(const QString& input) {
    input_ = input;
    return Run(0);
}

bool RegExpr::ExecPos(qsizetype offset) { return Run(offset); }

bool RegExpr::ExecNext() {
    if (!matched_) return false;
    const qsizetype start = match_.capturedStart(0);
    const qsizetype end = match_.capturedEnd(0);
    return Run(end > start ? end : end + 1);
}

int RegExpr::SubExprCount() const { return re_.captureCount(); }

QString RegExpr::Match(int n) const {
    if (!matched_ || n < 0 || n > re_.captureCount()) return QString();
    return match_.captured(n);
}

qsizetype RegExpr::MatchPos(int n) const {
    if (!matched_ || n < 0 || n > re_.captureCount()) return -1;
    return match_.capturedStart(n);
}

qsizetype RegExpr::MatchLen(int n) const {
    if (!matched_ || n < 0 || n > re_.captureCount()) return -1;
    const qsizetype start = match_.capturedStart(n);
    return start < 0 ? -1 : match_.capturedLength(n);
}

}  // namespace platform
