// The level values are read by other layers as plain numbers, and the names key the data packs.
#include "quality-levels/PerformanceLevel.h"

#include <gtest/gtest.h>

using namespace ArtCode::TATools;

TEST(PerformanceLevel, ValuesAndNamesAreFixed) {
    const struct {
        PerformanceLevel level;
        int value;
        const char* name;
    } rows[] = {{PerformanceLevel::VeryLow, 0, "VeryLow"},
                {PerformanceLevel::Low, 1, "Low"},
                {PerformanceLevel::Medium, 2, "Medium"},
                {PerformanceLevel::High, 3, "High"},
                {PerformanceLevel::VeryHigh, 4, "VeryHigh"}};
    for (const auto& r : rows) {
        EXPECT_EQ(static_cast<int>(r.level), r.value);
        EXPECT_EQ(PerformanceLevelName(r.level), r.name);
    }
}

TEST(PerformanceLevel, ValueOutsideTheLevelsHasNoName) {
    EXPECT_TRUE(PerformanceLevelName(static_cast<PerformanceLevel>(-1)).empty());
    EXPECT_TRUE(PerformanceLevelName(static_cast<PerformanceLevel>(5)).empty());
}
