// The client shell's fixed texts, pinned once against their literals. Behaviour tests match these texts
// through the constants.
#include <gtest/gtest.h>

#include <string>

#include "client/shell/ShellStartup.h"
#include "platform/testing/NamedCase.h"

namespace {

using Vorex::Shell::ShellStartup;

struct FixedText : Vorex::Testing::NamedCase {
    std::string code;
    const char* stated;
};

class FixedTextTest : public ::testing::TestWithParam<FixedText> {};

TEST_P(FixedTextTest, CodeHoldsTheStatedText) {
    EXPECT_EQ(GetParam().code, GetParam().stated);
}

const FixedText kStartUp[] = {
    {"ShellStartup_kStartFailed", ShellStartup::kStartFailed, "Do VorexFramework.Start failed with error : {0}"},
};
INSTANTIATE_TEST_SUITE_P(StartUp, FixedTextTest, ::testing::ValuesIn(kStartUp), Vorex::Testing::CaseName{});

} // namespace
