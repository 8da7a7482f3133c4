/*
 * Blends a stack of matrices into one: Generate starts from layer 0 and applies each further layer
 * with its own function and opacity. The result is published to the output and kept in `m_Data`,
 * from which SyncDataToTexture fills the preview later. Inputs and Outputs create connectors on
 * demand, so Generate calls both before using them. Save and Load carry the algorithms and
 * opacities, not the connectors.
 */
#include "foliage-graph/BlendGenerator.h"

#include <algorithm>
#include <cmath>

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GraphRecord.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {

float Mix(float, float b) {
    return b;
}
float Add(float a, float b) {
    return a + b;
}
float Sub(float a, float b) {
    return a - b;
}
float Mul(float a, float b) {
    return a * b;
}
// Dividing by 0 gives infinity, or not-a-number for 0 / 0; the clamp at the end of Generate turns
// what is left of these into 1 or 0.
float Div(float a, float b) {
    return a / b;
}
float Difference(float a, float b) {
    return std::fabs(a - b);
}
float Min(float a, float b) {
    return a < b ? a : b;
}
float Max(float a, float b) {
    return a > b ? a : b;
}
float Overlay(float a, float b) {
    return a > 0.5f ? 1 - 2 * (1 - a) * (1 - b) : 2 * a * b;
}
// Overlay with the test on b instead of a: for a = 0.25 and b = 0.75 this gives 0.625, Overlay
// 0.375.
float HardLight(float a, float b) {
    return b > 0.5f ? 1 - 2 * (1 - a) * (1 - b) : 2 * a * b;
}
// At b = 0.5 the second term vanishes and a comes back unchanged.
float SoftLight(float a, float b) {
    return 2 * a * b + (1 - 2 * b) * a * a;
}

// The order must match the numbers of Algorithm, which index this table and are also what Save
// writes; moving an entry would change the meaning of stored graphs.
constexpr BlendGenerator::BlendFunc kFunctions[] = {Mix, Add, Sub,     Mul,       Div,      Difference,
                                                    Min, Max, Overlay, HardLight, SoftLight};

// The blend clamp: 0..1, not-a-number to 0 (it would survive a plain clamp and reach the count bytes).
float Clamp01NaN(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

} // namespace

BlendGenerator::BlendGenerator() : m_Layers(2) {}

BlendGenerator::BlendFunc BlendGenerator::GetAlgorithm(Algorithm algorithm) {
    const auto i = static_cast<std::int32_t>(algorithm);
    // A number outside the table falls back to Mix.
    return i >= 0 && i <= 10 ? kFunctions[i] : kFunctions[0];
}

// The layers own the connectors; the returned pointers hold only as long as their layers do.
std::vector<InputNode*> BlendGenerator::Inputs() {
    std::vector<InputNode*> inputs;
    for (auto& layer : m_Layers) {
        if (!layer.m_Input)
            layer.m_Input = std::make_shared<InputNode>();
        inputs.push_back(layer.m_Input.get());
    }
    return inputs;
}

std::vector<OutputNode*> BlendGenerator::Outputs() {
    if (!m_Output)
        m_Output = std::make_shared<OutputNode>();
    return {m_Output.get()};
}

void BlendGenerator::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Outputs();
    Inputs();
    if (m_Layers.empty()) {
        m_Output->SetObject(results, {});
        return;
    }
    const auto base = m_Layers[0].m_Input->GetObject<Matrix>(results);
    if (m_Layers.size() == 1) {
        // A single layer is passed on as the same matrix, neither copied nor clamped, and the
        // preview data is left alone.
        m_Output->SetObject(results, base ? std::any(base) : std::any());
        return;
    }
    // Copied because the loop writes in place, and the input's matrix belongs to the results of
    // another node.
    auto result = base ? base->Copy() : std::make_shared<Matrix>(m_Resolution);
    float* a = result->data();
    for (std::size_t i = 1; i < m_Layers.size(); ++i) {
        const auto layer = m_Layers[i].m_Input->GetObject<Matrix>(results);
        if (!layer)
            continue;
        const BlendFunc f = GetAlgorithm(m_Layers[i].m_Algorithm);
        const float opacity = m_Layers[i].m_Opacity;
        const float* b = layer->data();
        // Guards against a layer of another size: cells beyond the shorter one keep their value.
        const std::int32_t n = std::min(result->count, static_cast<std::int32_t>(layer->array->size()));
        for (std::int32_t k = 0; k < n; ++k)
            a[k] = (1 - opacity) * a[k] + opacity * f(a[k], b[k]);
    }
    // Clamped once, after all layers, so values in between may pass 1: 0.8 + 0.6 - 0.6 at full
    // opacity ends at 0.8, not 0.4.
    for (std::int32_t k = 0; k < result->count; ++k)
        a[k] = Clamp01NaN(a[k]);
    if (!m_Texture && m_Resolution > 0) {
        m_Texture =
            std::make_shared<Platform::Texture2D>(m_Resolution, m_Resolution, Platform::TextureFormat::Alpha8, false);
        Extensions::WriteZeroToTexture(*m_Texture);
    }
    m_Data = result;
    m_IsDirty = true;
    m_Output->SetObject(results, result);
}

void BlendGenerator::SyncDataToTexture() {
    if (m_Data && m_Texture)
        Extensions::WriteToTexture01(*m_Texture, *m_Data);
}

void BlendGenerator::Save(NodeRecord& record) const {
    record.blend = std::make_shared<BlendRecord>();
    for (const auto& layer : m_Layers)
        record.blend->m_Layers.push_back({static_cast<std::int32_t>(layer.m_Algorithm), layer.m_Opacity});
}

void BlendGenerator::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                          const GraphAssets&) {
    if (!record.blend)
        return;
    // Built apart and moved in at the end, so `m_Layers` is replaced in one step after all entries
    // have been checked.
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < record.blend->m_Layers.size(); ++i) {
        const auto& stored = record.blend->m_Layers[i];
        const std::string field = where + ".blend.m_Layers[" + std::to_string(i) + "]";
        RequireRange(file, field + ".m_Algorithm", stored.m_Algorithm, 0, 10);
        RequireFinite(file, field + ".m_Opacity", stored.m_Opacity);
        layers.push_back({nullptr, static_cast<Algorithm>(stored.m_Algorithm), stored.m_Opacity});
    }
    m_Layers = std::move(layers);
}

} // namespace FoliageGraph
