// quality-levels/PerformanceLevel.h
//
// PerformanceLevel — the five graphics performance levels. The values are fixed (0 to 4), since world streaming
// indexes its per-level tables with them and the data packs key each level's entry by its name. PerformanceLevelName
// gives the name exactly as the packs store it; a value outside 0 to 4 has no name and gives an empty text.
#pragma once
#include <cstdint>
#include <string_view>

namespace ArtCode::TATools {

enum class PerformanceLevel : std::int32_t {
    VeryLow = 0,
    Low = 1,
    Medium = 2,
    High = 3,
    VeryHigh = 4,
};

inline constexpr std::int32_t kPerformanceLevelCount = 5;

std::string_view PerformanceLevelName(PerformanceLevel level);

} // namespace ArtCode::TATools
