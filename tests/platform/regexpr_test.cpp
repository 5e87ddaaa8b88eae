// The regex engine's fixed settings, case by case, and walking its matches.

#include "platform/regexpr.h"

#include <gtest/gtest.h>

#include "support/printing.h"

#include <QStringList>

using platform::RegExpr;
using platform::RegExprError;

namespace {

// One row of the parameterised table: name labels the case in test output, pos is the expected
// start of the whole match, and match is its text, whose length MatchLen must also report.
struct FirstMatchCase {
    const char* name;
    friend void PrintTo(const FirstMatchCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    QString pattern;
    QString input;
    qsizetype pos;  // -1: no match
    QString match;
};

class RegExprFirstMatch : public ::testing::TestWithParam<FirstMatchCase> {};

TEST_P(RegExprFirstMatch, FindsTheExpectedMatch) {
    const FirstMatchCase& c = GetParam();
    RegExpr re(c.pattern);
    const bool found = re.Exec(c.input);
    // When found or not found is wrong, the pattern is printed as TranslateExpression renders it,
    // to show how it was read.
    ASSERT_EQ(found, c.pos >= 0) << qPrintable(RegExpr::TranslateExpression(c.pattern));
    // A case with no match has nothing more to check.
    if (!found) return;
    EXPECT_EQ(re.MatchPos(0), c.pos);
    EXPECT_EQ(re.Match(0), c.match);
    EXPECT_EQ(re.MatchLen(0), c.match.size());
}

const QString kE = QStringLiteral("\u00e9");  // é, a letter outside ASCII

// The cases pin the fixed settings. Matching is case-sensitive, the dot takes every line break,
// and repeats are greedy unless followed by '?'. \w, \d and \b know only ASCII, and \s takes form
// feed but not vertical tab or no-break space, alone and inside plain or negated classes. An
// escaped backslash or \Q...\E keeps the 's' literal.
INSTANTIATE_TEST_SUITE_P(
    Settings, RegExprFirstMatch,
    ::testing::Values(
        FirstMatchCase{"CaseSensitive", "href", "HREF href", 5, "href"},
        FirstMatchCase{"CaseSensitiveNoMatch", "<a", "<A HREF=x>", -1, ""},
        FirstMatchCase{"DotMatchesLineBreaks", "a.b", "a\nb", 0, "a\nb"},
        FirstMatchCase{"DotMatchesCarriageReturn", "a.*b", "a\r\n\rb", 0, "a\r\n\rb"},
        FirstMatchCase{"Greedy", "<.*>", "<a><b>", 0, "<a><b>"},
        FirstMatchCase{"LazyWithQuestionMark", "<.*?>", "<a><b>", 0, "<a>"},
        FirstMatchCase{"LazyAcrossLines", ">.*?<", "<a>x\ny</a>", 2, ">x\ny<"},
        FirstMatchCase{"WordIsAscii", "\\w+", kE + "ab_1" + kE, 1, "ab_1"},
        FirstMatchCase{"DigitIsAscii", "\\d+", QStringLiteral("\u0663\u0664") + "42", 2, "42"},
        FirstMatchCase{"BoundaryIsAscii", "\\bb", kE + "b", 1, "b"},
        FirstMatchCase{"SpaceSkipsVerticalTab", "\\s", "\v\u00a0 x", 2, " "},
        FirstMatchCase{"SpaceTakesFormFeed", "\\s+", "a\f\t\r\n b", 1, "\f\t\r\n "},
        FirstMatchCase{"NotSpaceTakesVerticalTabAndNbsp", "\\S+", " \v\u00a0a b", 1, "\v\u00a0a"},
        FirstMatchCase{"SpaceInsideClass", "[\\s,]+", "a, \t\n b", 1, ", \t\n "},
        FirstMatchCase{"NegatedSpaceClass", "[^\\s]+", " \vab ", 1, "\vab"},
        FirstMatchCase{"NotSpaceAloneInClass", "[\\S]+", " \vab ", 1, "\vab"},
        FirstMatchCase{"NotSpaceWithOtherMembers", "[,\\S]+", " a,b c", 1, "a,b"},
        FirstMatchCase{"NegatedClassWithNotSpace", "[^a\\S]+", "ab \t\vc", 2, " \t"},
        FirstMatchCase{"NegatedNotSpaceAlone", "[^\\S]+", "ab \t\vc", 2, " \t"},
        FirstMatchCase{"CaretAfterNotSpaceStaysLiteral", "[\\S^]+", " ^x ", 1, "^x"},
        FirstMatchCase{"BracketFirstInClassIsLiteral", "[]\\s]+", "a] ]b", 1, "] ]"},
        FirstMatchCase{"EscapedBackslashBeforeS", "\\\\s", "s \\s", 2, "\\s"},
        FirstMatchCase{"EscapedBackslashInClass", "[\\\\s]+", " s\\x", 1, "s\\"},
        FirstMatchCase{"QuotedTextKeepsBackslashS", "\\Q\\s\\E", " \\s", 1, "\\s"},
        FirstMatchCase{"PosixNameInClass", "[[:digit:]\\s]+", "a1 2b", 1, "1 2"},
        FirstMatchCase{"SpecQuotePair", "[\"']?x", "'x", 0, "'x"}),
    testsupport::CaseName());

// ExecNext resumes after the end of the previous match: '1' at 0, '22' at 2 and '333' at 5, after
// which the 'x' ends the walk.
TEST(RegExpr, ExecNextWalksMatchesWithoutOverlap) {
    RegExpr re("\\d+");
    QStringList found;
    QList<qsizetype> positions;
    for (bool ok = re.Exec("1 22 333x"); ok; ok = re.ExecNext()) {
        found << re.Match();
        positions << re.MatchPos();
    }
    EXPECT_EQ(found, QStringList({"1", "22", "333"}));
    EXPECT_EQ(positions, QList<qsizetype>({0, 2, 5}));
}

// 'x*' matches empty at 0, 1 and 2, the last being the end of 'ab'. Each empty match has to
// advance by one and the walk has to stop after the end. The cap of 10 bounds the loop if it does
// not.
TEST(RegExpr, EmptyMatchesMoveOnAndEnd) {
    RegExpr re("x*");
    QList<qsizetype> positions;
    for (bool ok = re.Exec("ab"); ok && positions.size() < 10; ok = re.ExecNext()) positions << re.MatchPos();
    EXPECT_EQ(positions, QList<qsizetype>({0, 1, 2}));
}

// In 'zac' group 2 takes no part in the match, so its text is empty and its position and length
// are -1. A group number past the count also gives -1.
TEST(RegExpr, GroupsGivePositionsAndLengths) {
    RegExpr re("(a)(b)?(c)");
    ASSERT_TRUE(re.Exec("zac"));
    EXPECT_EQ(re.SubExprCount(), 3);
    EXPECT_EQ(re.Match(1), "a");
    EXPECT_EQ(re.MatchPos(1), 1);
    EXPECT_EQ(re.MatchLen(1), 1);
    EXPECT_EQ(re.Match(2), "");
    EXPECT_EQ(re.MatchPos(2), -1);
    EXPECT_EQ(re.MatchLen(2), -1);
    EXPECT_EQ(re.MatchPos(3), 2);
    EXPECT_EQ(re.MatchPos(9), -1);
}

// ExecPos searches the last input from an offset. From 1 it finds the 'a' at 2, while from 3, the
// end, and from 99 it finds nothing, and a failed search leaves MatchPos at -1.
TEST(RegExpr, ExecPosSearchesFromOffset) {
    RegExpr re("a");
    ASSERT_TRUE(re.Exec("a_a"));
    ASSERT_TRUE(re.ExecPos(1));
    EXPECT_EQ(re.MatchPos(), 2);
    EXPECT_FALSE(re.ExecPos(3));
    EXPECT_FALSE(re.ExecPos(99));
    EXPECT_EQ(re.MatchPos(), -1);
}

// Unbalanced parentheses and an unclosed class both throw RegExprError from the constructor.
// Building the same bad pattern again checks that the second attempt also fails.
TEST(RegExpr, MalformedExpressionThrows) {
    EXPECT_THROW(RegExpr("(a"), RegExprError);
    EXPECT_THROW(RegExpr("[\\s"), RegExprError);
    // A cached failure is not remembered as a success.
    EXPECT_THROW(RegExpr("(a"), RegExprError);
}

}  // namespace
