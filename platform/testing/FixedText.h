// platform/testing/FixedText.h
//
// The pin table of a test program: each row holds what the code keeps in a constant and the text as stated,
// and fails under the constant's name when they differ. Include it from one file per test program (it defines
// the test), bring FixedText and FixedTextTest into scope, list the rows there and instantiate:
//
//     using Vorex::Testing::FixedText;
//     using Vorex::Testing::FixedTextTest;
//     const Vorex::Testing::FixedText kStartUp[] = {{"ShellStartup_kStartFailed", ShellStartup::kStartFailed,
//                                                    "Do VorexFramework.Start failed with error : {0}"}};
//     VOREX_PIN_FIXED_TEXTS(StartUp, kStartUp);
//
// A text the code composes from fragments is pinned whole: the row joins the constants with "{0}" where a
// value goes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/testing/NamedCase.h"

namespace Vorex::Testing {

struct FixedText : NamedCase {
    FixedText(const char* rowName, std::string codeText, const char* statedText)
        : NamedCase{rowName}, code(std::move(codeText)), stated(statedText) {}
    std::string code;
    const char* stated;
};

class FixedTextTest : public ::testing::TestWithParam<FixedText> {};

TEST_P(FixedTextTest, CodeHoldsTheStatedText) {
    EXPECT_EQ(GetParam().code, GetParam().stated);
}

} // namespace Vorex::Testing

#define VOREX_PIN_FIXED_TEXTS(group, rows)                                                                             \
    INSTANTIATE_TEST_SUITE_P(group, FixedTextTest, ::testing::ValuesIn(rows), ::Vorex::Testing::CaseName{})
