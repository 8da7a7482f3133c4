// The hot-fix library's log: each call is one entry at its level, the values after the library's tag.
#include <gtest/gtest.h>

#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/tests/HotfixFixture.h"
#include "platform/log/Log.h"

namespace {

using Platform::LogLevel;
using Vorex::Framework::Hotfix::HotfixLogger;

TEST(HotfixLoggerTest, WritesOneTaggedEntryPerCallAtItsLevel) {
    Platform::LogCapture log;
    HotfixLogger::Log({"step", 3});
    HotfixLogger::LogError({"failed:", nullptr});
    HotfixLogger::LogWarning({"warned"});

    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(log.Has(LogLevel::Info, "[Hotfix] step 3 \n"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "[Hotfix] failed: null \n"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, Vorex::Testing::HotfixLine("warned")));
}

} // namespace
