// Turning a patch's stored counts into packed grass records, and the terrain sampling placement uses.
#include <algorithm>
#include <bit>
#include <cmath>

#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/GrassInstance.h"

namespace Foliage {

namespace {
// Truncates to the sample at or below v: with 513 samples 0.5 gives 256, and 1.0 gives the last
// index, 512. Nothing is clamped here.
std::int32_t Sample(float v, std::int32_t resolution) {
    return static_cast<std::int32_t>(v * static_cast<float>(resolution - 1));
}
} // namespace

float FoliageMagic::GetHeight(std::int32_t tier, float x, float y) {
    return m_FoliageData ? m_FoliageData->GetValue(*this, tier, Sample(x, m_HeightmapResolution),
                                                   Sample(y, m_HeightmapResolution))
                         : 0.0f;
}

std::uint32_t FoliageMagic::GetLightmapData(std::int32_t tier, float x, float y) {
    return m_FoliageData ? m_FoliageData->GetLightmapData(*this, tier, Sample(x, m_HeightmapResolution),
                                                          Sample(y, m_HeightmapResolution))
                         : DataFormat::kNoWord;
}

std::uint32_t FoliageMagic::GetLightmapShadowMask(std::int32_t tier, float x, float y) {
    return m_FoliageData ? m_FoliageData->GetLightmapShadowMask(*this, tier, Sample(x, m_HeightmapResolution),
                                                                Sample(y, m_HeightmapResolution))
                         : DataFormat::kNoWord;
}

float FoliageMagic::GetInterpolatedHeight(std::int32_t tier, float x, float y, std::array<std::uint32_t, 2>* words) {
    if (!m_FoliageData) {
        // ForEachInstance passes an uninitialised array, so it has to be filled on this path too.
        if (words)
            *words = {DataFormat::kNoWord, DataFormat::kNoWord};
        return 0.0f;
    }
    const auto a = static_cast<float>(m_HeightmapResolution - 1);
    const auto b = static_cast<std::int32_t>(a * x), c = static_cast<std::int32_t>(a * y);
    const float fx = a * x - static_cast<float>(b), fz = a * y - static_cast<float>(c);
    float h[3];
    m_FoliageData->GetValues(*this, tier, b, c, fx > fz, h, words);
    const float h00 = h[0];
    if (fx > fz) {
        const float h10 = h[1];
        return h00 + fx * (h10 - h00) + fz * (h[2] - h10);
    }
    const float h01 = h[1];
    return h00 + fx * (h[2] - h01) + fz * (h01 - h00);
}

// Counts a layer's objects per band in buffer order: entry 0 is band 2, entry 2 is band 0. This is
// the order ForEachInstance expects in offset, and the counts match its bands when nMaxCount
// equals the layer's m_PerUnitNum.
std::array<std::int32_t, 3> FoliageMagic::GetPatchMaxUnitCount(std::int32_t patchX, std::int32_t patchY,
                                                               std::int32_t nLayerIndex, std::int32_t nMaxCount) const {
    std::array<std::int32_t, 3> lodcount{};
    const FoliagePatch* patch = PatchAt(patchX, patchY);
    if (!patch || nMaxCount <= 0)
        return lodcount;
    const std::size_t cells = static_cast<std::size_t>(m_PatchSamples) * static_cast<std::size_t>(m_PatchSamples);
    for (std::size_t l = 0; l < patch->layerIndices.size(); ++l) {
        if (patch->layerIndices[l] != nLayerIndex)
            continue;
        for (std::size_t cell = 0; cell < cells; ++cell)
            for (std::int32_t k = 1, n = patch->Count(l, cell, static_cast<std::size_t>(m_PatchSamples)); k <= n; ++k) {
                // With nMaxCount 8 and percentages (1, 0.5, 0.25), a cell of 5 has ratios 0.125 to
                // 0.625: two objects in band 2, two in band 1 and one in band 0, giving {2, 2, 1}.
                const std::int32_t band =
                    GetLODBand(static_cast<float>(k) / static_cast<float>(nMaxCount), m_LODPercentage);
                if (band >= 0)
                    ++lodcount[static_cast<std::size_t>(2 - band)];
            }
    }
    return lodcount;
}

// The one placement walk behind both GenerateData overloads, so packed and combined-mesh grass get
// the same objects in the same slots; write stores the record. offset must hold the band counts of
// this same patch and layer, since the slot check guards the buffer's end and not the border
// between bands. Returns false if any object found no room.
template <typename Write>
bool FoliageMagic::ForEachInstance(std::size_t bufferSize, const std::array<std::int32_t, 3>& offset,
                                   std::int32_t nLayerIndex, std::int32_t px, std::int32_t pz, InstanceRandom& pRandom,
                                   const FoliagePrototype& prototype, Write&& write) {
    const FoliagePatch* patch = PatchAt(px, pz);
    const FoliageLayer* layer = prototype.m_Layer.get();
    // The counts tested here are divisors further down. Having nothing to place counts as fitting.
    if (!patch || !layer || layer->m_PerUnitNum <= 0 || m_PatchCount < 1 || m_Resolution < 1)
        return true;
    // Counts {2, 2, 1} start band 0 at slot 4, band 1 at slot 2 and band 2 at slot 0.
    const std::int32_t S = m_PatchSamples, PC = m_PatchCount, R = m_Resolution;
    // Band 2 from slot 0, band 1 after it, band 0 last (BuffBias = 1 slot per instance).
    std::array<std::size_t, 3> next{static_cast<std::size_t>(offset[0] + offset[1]),
                                    static_cast<std::size_t>(offset[0]), 0};
    bool fits = true;
    for (std::size_t l = 0; l < patch->layerIndices.size(); ++l) {
        if (patch->layerIndices[l] != nLayerIndex)
            continue;
        for (std::int32_t i = 0; i < S; ++i)
            for (std::int32_t j = 0; j < S; ++j) {
                const std::uint8_t c =
                    patch->Count(l, static_cast<std::size_t>(j + S * i), static_cast<std::size_t>(S));
                if (c == 0)
                    continue;
                // Seeding per cell makes a cell's grass independent of the walk order and of
                // pRandom's earlier state. With PC = 4, S = 16, px = 1, pz = 2, i = 1, j = 3 and
                // hashcode 10 the seed is 6 * 1013 + 19 + 2560 = 8657. The unsigned arithmetic
                // wraps on overflow.
                pRandom.SetSeed(static_cast<std::uint32_t>(pz + px * PC) * 1013u +
                                static_cast<std::uint32_t>(S * i + j) +
                                static_cast<std::uint32_t>(S * S) * static_cast<std::uint32_t>(prototype.hashcode));
                const std::int32_t cx = px * S + j, cz = pz * S + i;
                // The cell's scale is the same for each of its objects.
                float g = 0;
                // g blends from m_MinScale to m_MaxScale; with no stored value it stays 0, which
                // means m_MinScale.
                if (m_IsPrefab)
                    g = m_FoliageData ? m_FoliageData->GetScale(nLayerIndex, cx, cz) : 0.0f;
                else if (const auto at = static_cast<std::size_t>(cx + R * cz); at < prototype.m_Scale.size())
                    g = prototype.m_Scale[at];
                // Each object takes four draws in a fixed order: u, v, rotation, size factor. They
                // come before the band test, so changing the level percentages does not shift
                // later objects, and raising a count from 3 to 4 keeps the first three in place.
                for (std::int32_t k = 1; k <= c; ++k) {
                    const float r1 = pRandom.GetValue(), r2 = pRandom.GetValue();
                    // Patch origin, cell origin, then a random offset within the cell: px = 1 of
                    // 4, j = 3, R = 64 and r1 = 0.5 give 0.25 + 0.046875 + 0.0078125 = 0.3046875.
                    const float u = static_cast<float>(px) / static_cast<float>(PC) +
                                    static_cast<float>(j) / static_cast<float>(R) + r1 / static_cast<float>(R);
                    const float v = static_cast<float>(pz) / static_cast<float>(PC) +
                                    static_cast<float>(i) / static_cast<float>(R) + r2 / static_cast<float>(R);
                    std::array<std::uint32_t, 2> words; // of the height's own sample: (u, v) sampled alike
                    const float h = GetInterpolatedHeight(prototype.m_Tier, u, v, &words);
                    const float r3 = pRandom.GetValue();
                    // A scale range of 1 to 2 at g = 0.5 gives 1.5; factors 0.8 to 1.2 with a draw
                    // of 0.25 give 1.1, so size is 1.65.
                    const float size = (layer->m_MinScale + (layer->m_MaxScale - layer->m_MinScale) * g) *
                                       pRandom.RangedRandom(layer->m_MinFactor, layer->m_MaxFactor);
                    const std::int32_t band =
                        GetLODBand(static_cast<float>(k) / static_cast<float>(layer->m_PerUnitNum), m_LODPercentage);
                    if (band < 0)
                        continue;
                    std::size_t& slot = next[static_cast<std::size_t>(band)];
                    // Carries on instead of returning, because a band that starts lower in the
                    // buffer may still have room.
                    if (slot >= bufferSize) {
                        fits = false;
                        continue;
                    }
                    write(slot++, u, v, h, size, r3, words);
                }
            }
    }
    return fits;
}

bool FoliageMagic::GenerateData(std::vector<std::array<std::uint32_t, 4>>& databuff,
                                const std::array<std::int32_t, 3>& offset, std::int32_t nLayerIndex, std::int32_t px,
                                std::int32_t pz, InstanceRandom& pRandom, const FoliagePrototype& prototype) {
    return ForEachInstance(databuff.size(), offset, nLayerIndex, px, pz, pRandom, prototype,
                           [&](std::size_t slot, float u, float v, float h, float size, float r3,
                               const std::array<std::uint32_t, 2>& words) {
                               databuff[slot] = PackInstance(
                                   {u, v, h, m_FoliageSize.y, size, r3, m_World_X, m_World_Z, words[0], words[1]});
                           });
}

bool FoliageMagic::GenerateData(std::vector<CombineMeshInfo>& databuff, const std::array<std::int32_t, 3>& offset,
                                std::int32_t nLayerIndex, std::int32_t px, std::int32_t pz, InstanceRandom& pRandom,
                                const FoliagePrototype& prototype) {
    // Truncates to the same 4095 steps as PackInstance, so both paths put an object at the same
    // spot. The scale below likewise uses its steps of 1/15: 1.65 becomes 24 / 15 = 1.6.
    const auto grid = [](float t) { return static_cast<float>(static_cast<std::int32_t>(t * 4095.0f)) / 4095.0f; };
    return ForEachInstance(
        databuff.size(), offset, nLayerIndex, px, pz, pRandom, prototype,
        [&](std::size_t slot, float u, float v, float h, float size, float r3,
            const std::array<std::uint32_t, 2>& lightmapWords) {
            // The shadow mask is used whether or not lightmaps are.
            const auto words = CombineWords(m_UseLightmap ? lightmapWords[0] : 0u, lightmapWords[1], m_UseLightmap);
            const float scale = static_cast<float>(static_cast<std::int32_t>(size * 15.0f)) / 15.0f;
            CombineMeshInfo& info = databuff[slot];
            // Carries the bits unchanged; a numeric conversion to float would round large words
            // and lose low bits.
            info.lightmapdata = std::bit_cast<float>(words[0]);
            info.shadowmask = std::bit_cast<float>(words[1]);
            info.transform = Platform::Matrix4x4::TRS(
                {grid(u) * m_FoliageSize.x + m_FoliageOffset.x, h, grid(v) * m_FoliageSize.z + m_FoliageOffset.y},
                Platform::Quaternion::AngleAxis(r3 * 360.0f, {0, 1, 0}), {scale, scale, scale});
        });
}

// The 1-2-1 weights sum to 4 across two sample spacings, so gx and gz are 8 times the slope, which
// is why y is 8. Heights rising 1 per sample at spacing 2 give gx = 4 and the direction (-4, 8,
// 0), a slope of 0.5. At the border, indices outside the map go to GetValue.
Platform::Vector3 FoliageMagic::CalculateNormalSobel(std::int32_t tier, std::int32_t x, std::int32_t y) {
    if (!m_FoliageData)
        return {0, 1, 0};
    const auto H = [&](std::int32_t i, std::int32_t j) { return m_FoliageData->GetValue(*this, tier, i, j); };
    const float spacing = m_FoliageSize.x / static_cast<float>(m_HeightmapResolution - 1);
    const float gx =
        (H(x + 1, y - 1) + 2 * H(x + 1, y) + H(x + 1, y + 1) - H(x - 1, y - 1) - 2 * H(x - 1, y) - H(x - 1, y + 1)) /
        spacing;
    const float gz =
        (H(x - 1, y + 1) + 2 * H(x, y + 1) + H(x + 1, y + 1) - H(x - 1, y - 1) - 2 * H(x, y - 1) - H(x + 1, y - 1)) /
        spacing;
    return NormalizeOrZero({-gx, 8, -gz});
}

// Blends the normals of the four surrounding samples and normalises again, since a blend of unit
// vectors is usually shorter than one. One call makes 48 height reads when data is present.
Platform::Vector3 FoliageMagic::GetInterpolatedNormal(std::int32_t tier, float x, float y) {
    const auto a = static_cast<float>(m_HeightmapResolution - 1);
    const auto b = static_cast<std::int32_t>(a * x), c = static_cast<std::int32_t>(a * y);
    const Platform::Vector3 n00 = CalculateNormalSobel(tier, b, c), n10 = CalculateNormalSobel(tier, b + 1, c);
    const Platform::Vector3 n01 = CalculateNormalSobel(tier, b, c + 1), n11 = CalculateNormalSobel(tier, b + 1, c + 1);
    // The clamp matters for x below 0, where truncation toward zero leaves a negative fraction.
    const float fx = std::clamp(a * x - static_cast<float>(b), 0.0f, 1.0f);
    const float fz = std::clamp(a * y - static_cast<float>(c), 0.0f, 1.0f);
    const auto lerp = [](Platform::Vector3 p, Platform::Vector3 q, float t) { return p + (q - p) * t; };
    return NormalizeOrZero(lerp(lerp(n00, n10, fx), lerp(n01, n11, fx), fz));
}

} // namespace Foliage
