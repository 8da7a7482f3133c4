/*
 * Turns the JSON text of grass layers and tier heights into checked records, and packs and looks
 * up tier heights. Each loader parses into a private stored struct, checks its fields and only
 * then builds the result, so a failed check throws before anything is returned. Tier heights can
 * also be built in memory: Init, then SetValue for the cells, then EndWrite, which hands the
 * gathered heights to GetValue.
 */
#include "foliage/grass/FoliageLayer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <tuple>

#include "platform/json/JsonException.h"
#include "platform/json/JsonFields.h"
#include "platform/json/JsonRecord.h"

namespace Foliage {

namespace {

// The JSON shape of FoliageLayer. m_Asset is plain text here, while the public record holds a
// loaded object under that name, so the loader puts the text into m_AssetPath.
struct StoredLayer {
    std::string m_Name;
    std::string m_Asset;
    float m_MinScale = 1;
    float m_MaxScale = 2;
    std::int32_t m_PerUnitNum = 8;
    float m_MinFactor = 1;
    float m_MaxFactor = 1;

    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(StoredLayer, m_Name), PLATFORM_JSON_FIELD(StoredLayer, m_Asset),
            PLATFORM_JSON_FIELD(StoredLayer, m_MinScale), PLATFORM_JSON_FIELD(StoredLayer, m_MaxScale),
            PLATFORM_JSON_FIELD(StoredLayer, m_PerUnitNum), PLATFORM_JSON_FIELD(StoredLayer, m_MinFactor),
            PLATFORM_JSON_FIELD(StoredLayer, m_MaxFactor));
    }
};

struct StoredTierHeights {
    std::int32_t m_Resolution = 513;
    std::vector<std::uint32_t> m_TierOffset;
    std::vector<float> m_Heights;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StoredTierHeights, m_Resolution),
                               PLATFORM_JSON_FIELD(StoredTierHeights, m_TierOffset),
                               PLATFORM_JSON_FIELD(StoredTierHeights, m_Heights));
    }
};

[[noreturn]] void Fail(const std::string& fileName, std::string_view field, std::string_view why) {
    throw FoliageRecordError(fileName + ": field " + std::string(field) + " " + std::string(why));
}

// Shortest text that reads back as the same float ("1", "1.5").
std::string FloatText(float value) {
    // The shortest form of a float always fits in 32 characters, which is why the error code of
    // to_chars is not consulted.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

template <typename T> T Parse(std::string_view text, const std::string& fileName) {
    try {
        return Platform::JsonRecord::FromJson<T>(text);
    } catch (const Platform::JsonException& e) {
        // Rethrown so that callers meet one exception type for syntax and content errors alike,
        // with the file named in front.
        throw FoliageRecordError(fileName + ": " + e.what());
    }
}

void RequireFinite(const std::string& fileName, std::string_view field, float value) {
    if (!std::isfinite(value))
        Fail(fileName, field, "is not a finite number");
}

constexpr std::uint32_t kTierMask = 0x3F;

// Heights a word needs: its base plus one per tier bit.
std::uint64_t HeightsEnd(std::uint32_t word) {
    // Word 643 is base 10 with mask 0b000011, so it needs 12 heights. A word without tiers still
    // needs its base to lie within the list.
    return (word >> 6) + static_cast<std::uint64_t>(std::popcount(word & kTierMask));
}

} // namespace

std::int32_t FoliageHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps those of 0x80 and above from being sign-extended, which
    // would change the upper bits of the hash.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::string FoliageLayer::GetDescription() const {
    return "minScale:" + FloatText(m_MinScale) + "\nmaxScale:" + FloatText(m_MaxScale) +
           "\nUnitNum:" + std::to_string(m_PerUnitNum);
}

void TierHeights::Init(std::int32_t nCount) {
    m_Resolution = nCount;
    // A negative count gives zero cells, and the widening comes before the product so that it is
    // not computed in 32 bits.
    const auto cells = static_cast<std::size_t>(std::max(nCount, 0)) * static_cast<std::size_t>(std::max(nCount, 0));
    if (m_TierOffset.size() != cells)
        m_TierOffset.assign(cells, 0);
    m_TempHeight.clear();
}

void TierHeights::SetValue(std::int32_t index, std::uint8_t bit, const std::vector<float>& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_TierOffset.size())
        return;
    // The base is the number of heights gathered so far, so the word must be formed before the
    // insert below. With 10 gathered, mask 0b101 and two values, the word is 645 and the heights
    // land at 10 and 11. The values must follow the set bits, lowest tier first, because GetValue
    // finds a height by counting bits.
    m_TierOffset[static_cast<std::size_t>(index)] =
        (bit & kTierMask) | (static_cast<std::uint32_t>(m_TempHeight.size()) << 6);
    m_TempHeight.insert(m_TempHeight.end(), value.begin(), value.end());
}

void TierHeights::EndWrite() {
    // Must follow the last SetValue: until then the new words are paired with the previous
    // m_Heights.
    m_Heights = std::move(m_TempHeight);
    // A moved-from vector has no specified content, so it is reset explicitly for the next round
    // of writes.
    m_TempHeight = {};
}

bool TierHeights::IsValidData() const {
    return m_Resolution > 0 &&
           m_TierOffset.size() == static_cast<std::size_t>(m_Resolution) * static_cast<std::size_t>(m_Resolution);
}

float TierHeights::GetValue(std::int32_t nTier, std::int32_t x, std::int32_t z) const {
    // The mask has six bits, hence tiers 0 to 5. Negative coordinates have no height, whereas
    // those past the far edge are clamped to the last cell below.
    if (m_Resolution <= 0 || nTier < 0 || nTier > 5 || x < 0 || z < 0)
        return 0.0f;
    // Cells are stored in rows along x. At resolution 4, x 9 and z 1 clamp to x 3 and give index
    // 7.
    const std::size_t i =
        static_cast<std::size_t>(std::min(x, m_Resolution - 1)) +
        static_cast<std::size_t>(m_Resolution) * static_cast<std::size_t>(std::min(z, m_Resolution - 1));
    if (i >= m_TierOffset.size())
        return 0.0f;
    const std::uint32_t word = m_TierOffset[i];
    if ((word & (1u << nTier)) == 0)
        return 0.0f;
    // Skips the heights of the lower tiers present in this cell. For word 645 (base 10, mask
    // 0b101), tier 2 has one present tier below it and reads index 11; tier 1 has already returned
    // 0.
    const std::size_t at = (word >> 6) + static_cast<std::size_t>(std::popcount(word & ((1u << nTier) - 1)));
    return at < m_Heights.size() ? m_Heights[at] : 0.0f;
}

FoliageLayer LoadFoliageLayer(std::string_view text, const std::string& fileName) {
    const auto stored = Parse<StoredLayer>(text, fileName);
    const std::pair<const char*, float> floats[] = {{"m_MinScale", stored.m_MinScale},
                                                    {"m_MaxScale", stored.m_MaxScale},
                                                    {"m_MinFactor", stored.m_MinFactor},
                                                    {"m_MaxFactor", stored.m_MaxFactor}};
    // Has to precede the range comparisons: NaN compares false with everything and would pass
    // them.
    for (const auto& [field, value] : floats)
        RequireFinite(fileName, field, value);
    if (stored.m_PerUnitNum < 0)
        Fail(fileName, "m_PerUnitNum", "is negative");
    if (stored.m_MinScale > stored.m_MaxScale)
        Fail(fileName, "m_MinScale", "is above m_MaxScale");
    if (stored.m_MinFactor > stored.m_MaxFactor)
        Fail(fileName, "m_MinFactor", "is above m_MaxFactor");
    FoliageLayer layer;
    layer.m_Name = stored.m_Name;
    if (layer.m_Name.empty()) {
        const auto slash = fileName.find_last_of('/');
        std::string stem = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
        // Only the last extension is cut: "grass/tall.v2.json" gives "tall.v2", and a name without
        // a dot is kept whole.
        layer.m_Name = stem.substr(0, stem.find_last_of('.'));
    }
    layer.m_AssetPath = stored.m_Asset;
    layer.m_MinScale = stored.m_MinScale;
    layer.m_MaxScale = stored.m_MaxScale;
    layer.m_PerUnitNum = stored.m_PerUnitNum;
    layer.m_MinFactor = stored.m_MinFactor;
    layer.m_MaxFactor = stored.m_MaxFactor;
    return layer;
}

TierHeights LoadTierHeights(std::string_view text, const std::string& fileName) {
    auto stored = Parse<StoredTierHeights>(text, fileName);
    // Checked before squaring, so the cell count is at most 67,125,249.
    if (stored.m_Resolution <= 0 || stored.m_Resolution > 8193)
        Fail(fileName, "m_Resolution", "is outside 1..8193");
    const auto cells = static_cast<std::size_t>(stored.m_Resolution) * static_cast<std::size_t>(stored.m_Resolution);
    // An empty list is accepted; the resulting record fails IsValidData and answers 0 for every
    // lookup.
    if (!stored.m_TierOffset.empty() && stored.m_TierOffset.size() != cells)
        Fail(fileName, "m_TierOffset", "does not hold m_Resolution squared words");
    for (std::size_t i = 0; i < stored.m_TierOffset.size(); ++i)
        if (HeightsEnd(stored.m_TierOffset[i]) > stored.m_Heights.size())
            Fail(fileName, "m_TierOffset[" + std::to_string(i) + "]", "points past m_Heights");
    for (std::size_t i = 0; i < stored.m_Heights.size(); ++i)
        RequireFinite(fileName, "m_Heights[" + std::to_string(i) + "]", stored.m_Heights[i]);
    TierHeights heights;
    heights.m_Resolution = stored.m_Resolution;
    heights.m_TierOffset = std::move(stored.m_TierOffset);
    heights.m_Heights = std::move(stored.m_Heights);
    return heights;
}

} // namespace Foliage
