/*
 * Turns the node's settings into one grid per graph run. Generate copies the grid found under the
 * input port, or starts a zero one, adds the clamped noise to it and puts the sum under the output
 * port in Results. Ports and preview texture are made on demand, so Inputs, Outputs and Generate
 * each call Init before touching them. Load runs all its checks before it assigns the first
 * member.
 */
#include "foliage-graph/NoiseGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GraphRecord.h"
#include "foliage-graph/Noise.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

void NoiseGenerator::Init() {
    // A texture of the right size is kept and reused; a resolution of 0 or less neither creates
    // nor replaces one.
    if (m_Resolution > 0 && (!m_Texture || m_Texture->Width() != m_Resolution || m_Texture->Height() != m_Resolution))
        m_Texture =
            std::make_shared<Platform::Texture2D>(m_Resolution, m_Resolution, Platform::TextureFormat::Alpha8, false);
    // Both ports are made together, so testing one covers both. They are made once because callers
    // hold the raw pointers that Inputs and Outputs return.
    if (!m_Input) {
        m_Input = std::make_shared<InputNode>();
        m_Output = std::make_shared<OutputNode>();
    }
}

std::vector<InputNode*> NoiseGenerator::Inputs() {
    Init();
    return {m_Input.get()};
}

std::vector<OutputNode*> NoiseGenerator::Outputs() {
    Init();
    return {m_Output.get()};
}

std::int32_t NoiseGenerator::Octaves(float size) {
    // No logarithm below 2^-126 or of a non-number: 0 octaves (converting -inf to an integer is undefined).
    if (!(size >= std::numeric_limits<float>::min()) || !std::isfinite(size))
        return 0;
    // Size 200 gives 7.64, so 7 + 1 = 8 octaves; 0.7 gives -0.51, which truncates to 0, so 1.
    // Narrowing can round up: 16777215 lies just below 2^24, becomes 24.0f and gives 25.
    return static_cast<std::int32_t>(static_cast<float>(std::log2(static_cast<double>(size)))) + 1;
}

void NoiseGenerator::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Init();
    const auto input = m_Input->GetObject<Matrix>(results);
    // The loop below adds in place, so it works on a copy and leaves the input's grid unchanged
    // for its other readers.
    auto grid = input ? input->Copy() : std::make_shared<Matrix>(m_Resolution);
    const Noise noise(m_Seed, 16384);
    const std::int32_t iterations = Octaves(m_Size);
    const float size = m_Size / 512.0f * static_cast<float>(m_Resolution);
    const auto ox = static_cast<std::int32_t>(m_Offset.x), oz = static_cast<std::int32_t>(m_Offset.y);
    // The input's grid may differ in size from m_Resolution; the smaller side keeps both indices
    // inside it, and cells beyond keep the input's values.
    const std::int32_t side = std::min(m_Resolution, grid->size);
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t z = 0; z < side; ++z) {
            const float n = noise.LegacyFractal(x + ox, z + oz, size, iterations, m_Detail, m_Durbulence,
                                                static_cast<std::int32_t>(m_Type));
            // m_High below m_Low inverts the noise: high 0, low 1 and n = 0.25 give 0.75.
            const float v = std::clamp((m_High - m_Low) * n + m_Low, 0.0f, 1.0f);
            (*grid)(x, z) += v;
        }
    // The preview shows the sum, input included, not the noise alone.
    if (m_Texture)
        Extensions::WriteToTexture01(*m_Texture, *grid);
    m_Output->SetObject(results, grid);
}

void NoiseGenerator::Save(NodeRecord& record) const {
    // Filled by position, so this order must match the member order of NoiseRecord.
    record.noise = std::make_shared<NoiseRecord>(NoiseRecord{m_Seed,
                                                             m_High,
                                                             m_Low,
                                                             m_Size,
                                                             m_Detail,
                                                             m_Durbulence,
                                                             {m_Offset.x, m_Offset.y},
                                                             static_cast<std::int32_t>(m_Type)});
}

void NoiseGenerator::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                          const GraphAssets&) {
    if (!record.noise)
        return;
    const NoiseRecord& n = *record.noise;
    const std::string field = where + ".noise.";
    const std::pair<const char*, float> floats[] = {{"m_High", n.m_High},
                                                    {"m_Low", n.m_Low},
                                                    {"m_Size", n.m_Size},
                                                    {"m_Detail", n.m_Detail},
                                                    {"m_Durbulence", n.m_Durbulence},
                                                    {"m_Offset", n.m_Offset[0]},
                                                    {"m_Offset", n.m_Offset[1]}};
    // Must come before the offset limit below: a comparison with NaN is false, so that test alone
    // would let one through.
    for (const auto& [name, value] : floats)
        RequireFinite(file, field + name, value);
    RequireRange(file, field + "m_Type", n.m_Type, 0, 3);
    // The offset is truncated to whole cells; keep it where a cell index cannot overflow.
    if (std::fabs(n.m_Offset[0]) > 1e8f || std::fabs(n.m_Offset[1]) > 1e8f)
        FailRecord(file, field + "m_Offset", "is outside +-100000000");
    m_Seed = n.m_Seed;
    m_High = n.m_High;
    m_Low = n.m_Low;
    m_Size = n.m_Size;
    m_Detail = n.m_Detail;
    m_Durbulence = n.m_Durbulence;
    m_Offset = {n.m_Offset[0], n.m_Offset[1]};
    m_Type = static_cast<Type>(n.m_Type);
}

} // namespace FoliageGraph
