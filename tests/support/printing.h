#pragma once
// Readable test output: texts print as text, and a case of a parameterised
// test prints (and is named) by its `name`.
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

// The name generator of parameterised tests: each case's own `label`, or
// its `name` where it has no label (a case may need `name` for a value).
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.label; })
            return std::string(info.param.label);
        else
            return std::string(info.param.name);
    }
};

}  // namespace testsupport
