// Turning a patch's stored counts into packed grass records, and the terrain sampling placement uses.
#include <cmath>

#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/GrassInstance.h"

namespace Foliage {

namespace {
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

float FoliageMagic::GetInterpolatedHeight(std::int32_t tier, float x, float y) {
    if (!m_FoliageData)
        return 0.0f;
    const auto a = static_cast<float>(m_HeightmapResolution - 1);
    const auto b = static_cast<std::int32_t>(a * x), c = static_cast<std::int32_t>(a * y);
    const float fx = a * x - static_cast<float>(b), fz = a * y - static_cast<float>(c);
    const auto H = [&](std::int32_t i, std::int32_t j) { return m_FoliageData->GetValue(*this, tier, i, j); };
    const float h00 = H(b, c);
    if (fx > fz) {
        const float h10 = H(b + 1, c);
        return h00 + fx * (h10 - h00) + fz * (H(b + 1, c + 1) - h10);
    }
    const float h01 = H(b, c + 1);
    return h00 + fx * (H(b + 1, c + 1) - h01) + fz * (h01 - h00);
}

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
            for (std::int32_t k = 1; k <= patch->numberOfObjects[l * cells + cell]; ++k) {
                const std::int32_t band =
                    GetLODBand(static_cast<float>(k) / static_cast<float>(nMaxCount), m_LODPercentage);
                if (band >= 0)
                    ++lodcount[static_cast<std::size_t>(2 - band)];
            }
    }
    return lodcount;
}

bool FoliageMagic::GenerateData(std::vector<std::array<std::uint32_t, 4>>& databuff,
                                const std::array<std::int32_t, 3>& offset, std::int32_t nLayerIndex, std::int32_t px,
                                std::int32_t pz, InstanceRandom& pRandom, const FoliagePrototype& prototype) {
    const FoliagePatch* patch = PatchAt(px, pz);
    const FoliageLayer* layer = prototype.m_Layer.get();
    if (!patch || !layer || layer->m_PerUnitNum <= 0 || m_PatchCount < 1 || m_Resolution < 1)
        return true;
    const std::int32_t S = m_PatchSamples, PC = m_PatchCount, R = m_Resolution;
    // Band 2 from slot 0, band 1 after it, band 0 last (BuffBias = 1 slot per instance).
    std::array<std::size_t, 3> next{static_cast<std::size_t>(offset[0] + offset[1]),
                                    static_cast<std::size_t>(offset[0]), 0};
    bool fits = true;
    const std::size_t cells = static_cast<std::size_t>(S) * static_cast<std::size_t>(S);
    for (std::size_t l = 0; l < patch->layerIndices.size(); ++l) {
        if (patch->layerIndices[l] != nLayerIndex)
            continue;
        for (std::int32_t i = 0; i < S; ++i)
            for (std::int32_t j = 0; j < S; ++j) {
                const std::uint8_t c = patch->numberOfObjects[l * cells + static_cast<std::size_t>(j + S * i)];
                if (c == 0)
                    continue;
                pRandom.SetSeed(static_cast<std::uint32_t>(pz + px * PC) * 1013u +
                                static_cast<std::uint32_t>(S * i + j) +
                                static_cast<std::uint32_t>(S * S) * static_cast<std::uint32_t>(prototype.hashcode));
                const std::int32_t cx = px * S + j, cz = pz * S + i;
                for (std::int32_t k = 1; k <= c; ++k) {
                    const float r1 = pRandom.GetValue(), r2 = pRandom.GetValue();
                    float g = 0;
                    if (m_IsPrefab)
                        g = m_FoliageData ? m_FoliageData->GetScale(nLayerIndex, cx, cz) : 0.0f;
                    else if (const auto at = static_cast<std::size_t>(cx + R * cz); at < prototype.m_Scale.size())
                        g = prototype.m_Scale[at];
                    const float u = static_cast<float>(px) / static_cast<float>(PC) +
                                    static_cast<float>(j) / static_cast<float>(R) + r1 / static_cast<float>(R);
                    const float v = static_cast<float>(pz) / static_cast<float>(PC) +
                                    static_cast<float>(i) / static_cast<float>(R) + r2 / static_cast<float>(R);
                    const float h = GetInterpolatedHeight(prototype.m_Tier, u, v);
                    const float r3 = pRandom.GetValue();
                    const float size = (layer->m_MinScale + (layer->m_MaxScale - layer->m_MinScale) * g) *
                                       pRandom.RangedRandom(layer->m_MinFactor, layer->m_MaxFactor);
                    const std::int32_t band =
                        GetLODBand(static_cast<float>(k) / static_cast<float>(layer->m_PerUnitNum), m_LODPercentage);
                    if (band < 0)
                        continue;
                    std::size_t& slot = next[static_cast<std::size_t>(band)];
                    if (slot >= databuff.size()) {
                        fits = false;
                        continue;
                    }
                    databuff[slot++] = PackInstance({u, v, h, m_FoliageSize.y, size, r3, m_World_X, m_World_Z,
                                                     GetLightmapData(prototype.m_Tier, u, v),
                                                     GetLightmapShadowMask(prototype.m_Tier, u, v)});
                }
            }
    }
    return fits;
}

} // namespace Foliage
