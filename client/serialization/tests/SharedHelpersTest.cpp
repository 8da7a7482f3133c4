// The serializer's small helpers: splitting text, power-of-two arithmetic (its odd IsPowerOf2 answer included) and
// the log facade's levels and tagged lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/serialization/mgr/StringMgr.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Logger.h"
#include "client/serialization/shared/PowerOf2.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using Kavo::Shared::PowerOf2;
using Kavo::Shared::Mgr::StringMgr;
using Kavo::Shared::Util::Logger;

// Resets shared state around each test, so the pooled index buffer is not left grown by a
// neighbouring test.
class StringMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(StringMgrTest, SplitKeepsEveryPieceBetweenSeparators) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // A text with n separators gives n + 1 pieces, empty ones included: "a,,b," has three commas
    // and four pieces. Empty text is the exception and gives no piece at all, not one empty piece.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
        {"", {}},
        {",a", {"", "a"}},
        {"one,two,three", {"one", "two", "three"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringMgr::Split(c.text, ','), c.pieces) << '"' << c.text << '"';
    // More separators than the pooled index buffer first holds, and the buffer reused by the next call.
    const std::string many(300, ';');
    // 300 separators and nothing between them must give 301 empty strings. The next call has a
    // single separator, so indices left over from this one would show up as wrong pieces.
    EXPECT_EQ(StringMgr::Split(many, ';'), std::vector<std::string>(301));
    EXPECT_EQ(StringMgr::Split(u"x\u3001y", u'\u3001'), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(PowerOf2, RoundsUpAndCountsHalvings) {
    struct Case {
        std::int32_t n;
        std::int32_t roundedUp;
        std::uint8_t power;
    };
    // power is the number of halvings down to 1, not the exponent of roundedUp: 9 goes 4, 2, 1 and
    // gives 3, although it rounds up to 16, which is 2 to the 4th. The two agree only for exact
    // powers such as 8. Zero gives 0 for both.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {5, 8, 2}, {8, 8, 3}, {9, 16, 3}, {1 << 30, 1 << 30, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(PowerOf2::RoundUpToPowerOf2(c.n), c.roundedUp) << c.n;
        EXPECT_EQ(PowerOf2::GetPower(c.n), c.power) << c.n;
    }
    // Kept out of the table because this value has a power but cannot be rounded up.
    EXPECT_EQ(PowerOf2::GetPower(INT32_MAX), 30);
    // 1 << 30 is the largest power of two a signed 32-bit integer holds, so anything above it has
    // no result to round to. Negative input is refused too.
    for (std::int32_t bad : {(1 << 30) + 1, INT32_MAX, -1, INT32_MIN}) {
        try {
            PowerOf2::RoundUpToPowerOf2(bad);
            ADD_FAILURE() << bad << " was rounded";
        } catch (const Kavo::Shared::ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), PowerOf2::kArgumentName);
        }
    }
    EXPECT_THROW(PowerOf2::GetPower(-1), Kavo::Shared::ArgumentOutOfRangeException);
}

TEST(PowerOf2, IsPowerOf2AnswersTrueForNonPowers) {
    // The expected answers match (n & (n - 1)) != 0: for 6 that is 6 & 5 = 4, so true; for 8 it is
    // 8 & 7 = 0, so false. Zero falls in the false group as well.
    for (std::int32_t n : {3, 5, 6, 12, INT32_MAX, -1})
        EXPECT_TRUE(PowerOf2::IsPowerOf2(n)) << n;
    for (std::int32_t n : {0, 1, 2, 8, 1 << 30, INT32_MIN})
        EXPECT_FALSE(PowerOf2::IsPowerOf2(n)) << n;
}

TEST(Logger, WritesEachLevelToTheEngineLogWithItsTag) {
    // The capture has to exist before the first log call, since the entries are read back from it.
    Platform::LogCapture capture;
    Logger::D("plain");
    Logger::W("Kavo", "careful");
    Logger::E("Kavo", "broken");
    // Neither this call nor the failed Assert below may add an entry or stop the test; the count
    // of three for five calls proves it.
    Logger::LA("never");
    Logger::Assert(false);
    const auto entries = capture.Entries();
    // ASSERT rather than EXPECT, because the lines below index the entries and would read past the
    // end of a shorter list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, Platform::LogLevel::Info);
    EXPECT_EQ(entries[0].message, "plain");
    EXPECT_EQ(entries[1].level, Platform::LogLevel::Warning);
    EXPECT_EQ(entries[1].message, "[Kavo] careful");
    EXPECT_EQ(entries[2].level, Platform::LogLevel::Error);
    EXPECT_EQ(entries[2].message, "[Kavo] broken");
}

} // namespace
