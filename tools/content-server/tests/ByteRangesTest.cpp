// The header forms the HTTP layer lets through are covered over the wire in ContentServerRangeTest; these are
// the ones it refuses before they reach the server, which ResolveRanges must still answer sensibly.
#include <gtest/gtest.h>

#include "tools/content-server/ByteRanges.h"

namespace Vorex::Tools {
namespace {

TEST(ByteRanges, ResolvesAgainstTheSize) {
    const struct {
        const char* header;
        RangeResult result;
        std::vector<ByteRange> ranges;
    } cases[] = {
        {"bytes=0-99999999999999999999999", RangeResult::Partial, {{0, 100}}}, // saturates, then clamps
        {"bytes=-99999999999999999999999", RangeResult::Partial, {{0, 100}}},
        {"Bytes = 1-2 ,, 5- ", RangeResult::Partial, {{1, 2}, {5, 95}}},
        {"bytes=100-,-0", RangeResult::Unsatisfiable, {}},
        {"items=0-5", RangeResult::Whole, {}}, // unknown unit: ignored
        {"bytes=5-2", RangeResult::Whole, {}}, // malformed: ignored
        {"bytes=abc", RangeResult::Whole, {}},
        {"bytes=1-x", RangeResult::Whole, {}},
        {"bytes=-", RangeResult::Whole, {}},
        {"bytes=", RangeResult::Whole, {}},
        {"0-5", RangeResult::Whole, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ResolvedRanges r = ResolveRanges(c.header, 100);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.ranges, c.ranges);
    }
    EXPECT_EQ(ResolveRanges("bytes=0-", 0).result, RangeResult::Unsatisfiable);
}

} // namespace
} // namespace Vorex::Tools
