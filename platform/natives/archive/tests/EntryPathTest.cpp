// The extractor's name checks, on names as an archive's length-counted fields can hold them.
#include "platform/natives/archive/EntryPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/testing/NamedCase.h"

using namespace Platform::Natives::Archive;

namespace {

using namespace std::string_literals;

struct NameCase : Vorex::Testing::NamedCase {
    std::string text;
    std::optional<std::string> entryPath; // SafeEntryPath's answer
    bool linkTarget;                      // IsSafeLinkTarget's answer
};

const NameCase kNames[] = {
    {{"Plain"}, "a/b.txt", "a/b.txt", true},
    {{"DotsAndSlashesDropped"}, "./a//b/", "a/b", true},
    {{"DotsInAName"}, "..x", "..x", true},
    {{"DotDot"}, "a/../b", std::nullopt, false},
    {{"Absolute"}, "/etc/passwd", std::nullopt, false},
    // A C call ends each of these at the NUL, where they read ".." and "ok".
    {{"NulAfterDotDot"}, "..\0x"s, std::nullopt, false},
    {{"NulAtTheEnd"}, "ok\0"s, std::nullopt, false},
};

class EntryPathTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryPathTest, RefusesWhatLeavesTheFolder) {
    const NameCase& c = GetParam();
    EXPECT_EQ(SafeEntryPath(c.text), c.entryPath);
    EXPECT_EQ(IsSafeLinkTarget(c.text), c.linkTarget);
}

INSTANTIATE_TEST_SUITE_P(Names, EntryPathTest, ::testing::ValuesIn(kNames), Vorex::Testing::CaseName{});

} // namespace
