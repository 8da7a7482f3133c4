/*
 * Maps a level to its stored name by using the enum value as an index, so the table has to keep
 * the order of the enum.
 */
#include "quality-levels/PerformanceLevel.h"

#include <array>

namespace ArtCode::TATools {

std::string_view PerformanceLevelName(PerformanceLevel level) {
    static constexpr std::array<std::string_view, kPerformanceLevelCount> kNames = {"VeryLow", "Low", "Medium", "High",
                                                                                    "VeryHigh"};
    const auto i = static_cast<std::int32_t>(level);
    return i >= 0 && i < kPerformanceLevelCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

} // namespace ArtCode::TATools
