#pragma once
// Readable test output: texts print as text, and a case of a parameterised
// test prints (and is named) by its `label` or its `name`.
//
// Every test file of a program that compares texts includes this header,
// so that all of them print texts the same way.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QStringList& texts, std::ostream* os);

namespace testsupport {

// The text a case of a parameterised test is known by: its own `label`, or
// its `name` where it has no label (a case may need `name` for a value).
template <class Case>
std::string CaseLabel(const Case& c) {
    if constexpr (requires { c.label; })
        return std::string(c.label);
    else
        return std::string(c.name);
}

// The name generator of parameterised tests.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseLabel(info.param);
    }
};

// A case prints as the text it is named by, not as raw bytes; each case
// struct calls this from its own PrintTo, where GoogleTest finds it.
template <class Case>
void PrintCaseName(const Case& c, std::ostream* os) {
    *os << CaseLabel(c);
}

}  // namespace testsupport
