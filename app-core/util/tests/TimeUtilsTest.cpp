// Minutes and seconds from the stored texts, and minutes past the table written in full.
#include <gtest/gtest.h>

#include "app-core/util/TimeUtils.h"

namespace {

TEST(TimeUtils, SecToMMSS) {
    struct Row {
        int duration;
        const char* text;
    };
    const Row rows[] = {{0, "00:00"},    {61, "01:01"},   {3599, "59:59"},  {-5, ""},
                        {3600, "60:00"}, {3661, "61:01"}, {6000, "100:00"}, {2147483647, "35791394:07"}};
    for (const Row& row : rows)
        EXPECT_EQ(OrbCore::TimeUtils::SecToMMSS(row.duration), row.text) << row.duration;
}

} // namespace
