// Test output itself: texts and parameterised cases print readably.

#include <gtest/gtest.h>

#include "support/printing.h"

namespace {

struct SomeCase {
    const char* name;
    friend void PrintTo(const SomeCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    int value;
};

// A case that needs `name` for a value is known by its `label`.
struct LabelledCase {
    const char* label;
    friend void PrintTo(const LabelledCase& c, std::ostream* os) { testsupport::PrintCaseName(c, os); }
    const char* name;
};

TEST(TestOutput, TextsAndCasesPrintReadably) {
    EXPECT_EQ(::testing::PrintToString(QString::fromUtf8("Ünï \"q\"")), QString::fromUtf8("\"Ünï \"q\"\"").toStdString());
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "b"}), "{\"a\", \"b\"}");
    EXPECT_EQ(::testing::PrintToString(SomeCase{"ReadableName", 4}), "ReadableName");
    EXPECT_EQ(testsupport::CaseName()(::testing::TestParamInfo<SomeCase>(SomeCase{"Named", 1}, 0)), "Named");
    EXPECT_EQ(::testing::PrintToString(LabelledCase{"TheLabel", "value"}), "TheLabel");
    EXPECT_EQ(testsupport::CaseName()(::testing::TestParamInfo<LabelledCase>(LabelledCase{"TheLabel", "value"}, 0)),
              "TheLabel");
}

}  // namespace
