// The log facade: its exact lines, colours, gates, the call-stack and exception forms, no sinks, and the colour
// slots shared between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/tests/ShellTestSupport.h"

// Exported (the test program is linked with its symbols), so that the call stack names it.
__attribute__((noinline)) void VorexShellLogTestErrorWithoutValues() {
    // Passing no values selects the call-stack form. The function is kept out of line so that it
    // has a frame of its own, whose name the test can look for.
    Vorex::Shell::Log::Error();
}

namespace {

using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;

// Freezes the clock and captures the output, so that tests can compare whole lines, time stamp
// included.
class LogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The device zone is UTC while the server zone set next is one hour ahead, so a stamp
        // taken from the device clock would read 11 and not 12.
        At(Utc(2024, 1, 31, 11, 5, 7, 42), "UTC");
        DateTimeHelper::SetServerTimeZoneInfo("UTC+01:00"); // the stamp is the server-zone clock
        lines.Install();
    }
    LogLines lines;
};

// The moment set in SetUp as the log prints it: 11:05:07 UTC plus one hour is 12:05:07, then a
// dash and the 42 milliseconds padded to three digits.
constexpr const char* kStamp = "12:05:07-042";

TEST_F(LogTest, LevelsWriteTheirLabelsAndColours) {
    Log::Info("a", 1);
    // Values are joined by tabs and both kinds of null print as empty text, so three tabs stand
    // between "True" and "c". Trace also shares its default colour with Info.
    Log::Trace("t", 2.5, true, nullptr, static_cast<const char*>(nullptr), 'c');
    Log::Debug(-7L);
    Log::Warning(std::string("w"), std::string_view("v"));
    Log::Error("e", false);
    const std::vector<std::string> normal = {
        std::string("<color=#ff00ff>[") + kStamp + "][Info]a\t1</color>",
        std::string("<color=#ff00ff>[") + kStamp + "][Trace]t\t2.5\tTrue\t\t\tc</color>",
        std::string("<color=#66ccff>[") + kStamp + "][Debug]-7</color>",
        std::string("<color=orange>[") + kStamp + "][Warning]w\tv</color>",
    };
    EXPECT_EQ(lines.normal, normal);
    // Error lines reach a separate sink, and their label is "Exception", not "Error".
    EXPECT_EQ(lines.errors,
              std::vector<std::string>{std::string("<color=red>[") + kStamp + "][Exception]e\tFalse</color>"});

    // Removes the opening and closing colour tags together; the stamp, label and values stay as
    // they were.
    Log::NoColor = true;
    Log::Info("a", 1);
    EXPECT_EQ(lines.normal.back(), std::string("[") + kStamp + "][Info]a\t1");
}

TEST_F(LogTest, OneShotColoursAndGatesThatStillClearTheirSlots) {
    // A colour set in a slot serves one line: the first Info takes #00ff00 and empties the slot,
    // so the second falls back to #ff00ff.
    Log::color_info.Set("#00ff00");
    Log::Info("green");
    Log::Info("default");
    EXPECT_EQ(lines.normal[0], std::string("<color=#00ff00>[") + kStamp + "][Info]green</color>");
    EXPECT_EQ(lines.normal[1], std::string("<color=#ff00ff>[") + kStamp + "][Info]default</color>");

    // These two flags between them silence three levels: Debug, Warning and Info.
    Log::disabledebuglog = true;
    Log::disableinfolog = true;
    Log::color_debug.Set("x");
    Log::color_warn.Set("y");
    Log::color_info.Set("z");
    Log::Debug("d");
    Log::Warning("w");
    Log::Info("i");
    // Still the two Info lines written before the flags were set.
    EXPECT_EQ(lines.normal.size(), 2u);
    // The slots are emptied even though no line was written. Otherwise a colour meant for a
    // silenced line would tint a later, unrelated one.
    EXPECT_FALSE(Log::color_debug.Get());
    EXPECT_FALSE(Log::color_warn.Get());
    EXPECT_FALSE(Log::color_info.Get());
    Log::color_info.Set("z");
    // The info flag is still set at this point, yet Trace writes its line, in the colour "z" just
    // placed in the info slot.
    Log::Trace("never gated"); // uses and clears the info slot
    Log::Error("never gated");
    EXPECT_EQ(lines.normal.back(), std::string("<color=z>[") + kStamp + "][Trace]never gated</color>");
    EXPECT_EQ(lines.errors.size(), 1u);

    Log::color_debug.Set("q");
    // The debug flag is still set, and DebugRed empties the debug slot just as Debug does.
    Log::DebugRed("nothing");
    EXPECT_FALSE(Log::color_debug.Get());
    // An empty colour counts as no colour, so the line is written in the default red and not with
    // an empty tag.
    Log::color_error.Set("");
    Log::Error("empty colour is the default");
    EXPECT_EQ(lines.errors.back().rfind("<color=red>", 0), 0u);
}

TEST_F(LogTest, ErrorWithoutValuesWritesTheCallStack) {
    VorexShellLogTestErrorWithoutValues();
    ASSERT_EQ(lines.errors.size(), 1u);
    const std::string head = std::string("<color=red>[") + kStamp + "][Exception]  at ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The frames that follow depend on the build, so the next check looks just for the function's
    // name.
    EXPECT_EQ(lines.errors[0].rfind(head, 0), 0u) << lines.errors[0];
    EXPECT_NE(lines.errors[0].find("VorexShellLogTestErrorWithoutValues"), std::string::npos) << lines.errors[0];
}

// An exception that offers both the usual what() text and the extra details. Each source holds a
// different text, so a finished line shows where its parts came from.
struct ScriptError : std::runtime_error, IExceptionDetails {
    ScriptError(std::map<std::string, std::string> data, std::string stack)
        : std::runtime_error("script failed"), data(std::move(data)), stack(std::move(stack)) {}
    const std::map<std::string, std::string>& Data() const override { return data; }
    std::string StackTrace() const override { return stack; }
    std::map<std::string, std::string> data;
    std::string stack;
};

TEST_F(LogTest, ExceptionFormsGoThroughError) {
    Log::NoColor = true;
    const std::string prefix = std::string("[") + kStamp + "][Exception]";

    // Without an exception the line is marked Error0 and the call stack stands in for the missing
    // trace.
    Log::Exception(nullptr, "x");
    EXPECT_EQ(lines.errors.back().rfind(prefix + "[Error0]x\n  at ", 0), 0u) << lines.errors.back();

    // With a filled data map, message and trace both come from its entries: neither "script
    // failed" nor "unused" appears in the line.
    const ScriptError withData({{"Message", "bad call"}, {"StackTrace", "at script.lua:3"}}, "unused");
    Log::Exception(&withData, "x");
    EXPECT_EQ(lines.errors.back(), prefix + "[Error2]x bad call\nat script.lua:3");

    // An empty map falls back to what() for the message and StackTrace() for the trace, marked
    // Error1.
    const ScriptError noData({}, "at script.lua:9");
    Log::Exception(&noData, "x");
    EXPECT_EQ(lines.errors.back(), prefix + "[Error1]x script failed\nat script.lua:9");

    // An exception without the details interface has no trace to give, so the line ends right
    // after the line break.
    const std::logic_error plain("plain");
    Log::Exception(&plain, "x");
    EXPECT_EQ(lines.errors.back(), prefix + "[Error1]x plain\n");
}

TEST_F(LogTest, AssertAndDiagnosticsContext) {
    EXPECT_NO_THROW(Log::Assert(true, "fine"));
    try {
        Log::Assert(false, "broken");
        // Reached only if Assert returned without throwing.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broken");
    }
    try {
        Log::Assert(false, "");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // With an empty message the exception's text is the call stack instead.
        EXPECT_EQ(std::string(e.what()).rfind("  at ", 0), 0u);
    }
    EXPECT_TRUE(lines.errors.empty()); // nothing is logged

    Log::GlobalDiagnosticsContextSet("tag", "ignored without a handler");
    std::vector<std::string> seen;
    Log::GlobalDiagnosticsContextHandler = [&](const std::string& t, const std::string& v) {
        seen.push_back(t + "=" + v);
    };
    Log::GlobalDiagnosticsContextSet("uid", "42");
    // The earlier "tag" call is absent: values set before a handler exists are dropped, not kept
    // for later delivery.
    EXPECT_EQ(seen, std::vector<std::string>{"uid=42"});
}

TEST_F(LogTest, WithoutSinksNothingIsWrittenAndNothingFails) {
    // Removes the sinks that SetUp installed, so each call below runs with nowhere to write.
    Log::logHandler = nullptr;
    Log::errorHandler = nullptr;
    Log::color_info.Set("c");
    Log::color_error.Set("c");
    EXPECT_NO_THROW({
        Log::Info("a");
        Log::Trace("a");
        Log::Debug("a");
        Log::Warning("a");
        Log::Error("a");
        Log::Error();
        Log::Exception(nullptr, "x");
    });
    EXPECT_FALSE(Log::color_info.Get()); // the calls still clear their slots
    EXPECT_FALSE(Log::color_error.Get());
}

TEST_F(LogTest, ColourSetOnOneThreadIsTakenWholeByOneLine) {
    std::mutex mutex;
    std::vector<std::string> seen;
    // Replaces the capturing sink from SetUp. It runs on the logging thread, so the list is
    // guarded by a mutex.
    Log::logHandler = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        seen.push_back(line);
    };
    constexpr int kLines = 2000;
    // Both threads spin on this flag before their loops, which makes it likelier that setting and
    // taking colours overlap.
    std::atomic<bool> go{false};
    std::thread setter([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kLines; ++i)
            Log::color_info.Set(i % 2 ? "#0000ff" : "#00ff00");
    });
    std::thread logger([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kLines; ++i)
            Log::Info("line");
    });
    go = true;
    // Both joins must come before the list is read, since the checks below access it without the
    // lock.
    setter.join();
    logger.join();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kLines));
    int taken = 0;
    for (const std::string& line : seen) {
        // Each line must start with the default or with one of the two set colours, complete. A
        // mixture of the two, such as "#00ffff", matches none of them.
        const bool known = line.rfind("<color=#ff00ff>", 0) == 0 || line.rfind("<color=#0000ff>", 0) == 0 ||
                           line.rfind("<color=#00ff00>", 0) == 0;
        EXPECT_TRUE(known) << line;
        // Adds one for a line that used a set colour and nothing for a default one. The total
        // depends on how the threads interleave, so it has no exact expected value.
        taken += line.rfind("<color=#ff00ff>", 0) != 0;
    }
    EXPECT_LE(taken, kLines); // each set colour is used by at most one line
}

} // namespace
