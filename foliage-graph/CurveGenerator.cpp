/*
 * Runs a grid through an editable curve and shows the outcome in a preview texture. Inputs,
 * Outputs and Generate each pass through Init, so the connectors exist before anyone uses them,
 * while the texture waits until Generate has set a resolution. Generate reads the linked grid,
 * works on a copy and publishes that copy. Save and Load carry the keys and the frame, not the
 * texture or connectors.
 */
#include "foliage-graph/CurveGenerator.h"

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GraphRecord.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

CurveGenerator::CurveGenerator() {
    curve.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
}

void CurveGenerator::Init() {
    // Inputs or Outputs may run before the first Generate, when m_Resolution is still 0; no
    // texture is made then, which is why Generate tests m_Texture before writing.
    if (m_Resolution > 0 && (!m_Texture || m_Texture->Width() != m_Resolution)) {
        m_Texture =
            std::make_shared<Platform::Texture2D>(m_Resolution, m_Resolution, Platform::TextureFormat::Alpha8, false);
        Extensions::WriteZeroToTexture(*m_Texture);
    }
    // One test covers both connectors because they are made together. They are never replaced
    // here, since links and stored results refer to these very objects.
    if (!m_Input) {
        m_Input = std::make_shared<InputNode>();
        m_Output = std::make_shared<OutputNode>();
    }
}

std::vector<InputNode*> CurveGenerator::Inputs() {
    Init();
    return {m_Input.get()};
}

std::vector<OutputNode*> CurveGenerator::Outputs() {
    Init();
    return {m_Output.get()};
}

void CurveGenerator::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Init();
    const auto input = m_Input->GetObject<Matrix>(results);
    if (!input) {
        if (m_Texture)
            Extensions::WriteZeroToTexture(*m_Texture);
        // An empty value erases the stored one, so nodes further on cannot read the grid of an
        // earlier evaluation.
        m_Output->SetObject(results, {});
        return;
    }
    // The input grid is the object stored on the linked output; remapping it in place would change
    // what other readers of that output see.
    auto copy = input->Copy();
    const Curve evaluator(curve);
    float* v = copy->data();
    for (std::int32_t k = 0; k < copy->count; ++k)
        v[k] = evaluator.Evaluate(v[k]);
    if (m_Texture)
        Extensions::WriteToTexture01(*m_Texture, *copy);
    m_Output->SetObject(results, copy);
}

void CurveGenerator::Reversal() {
    Platform::AnimationCurve flipped;
    // With min.y 0 and max.y 1, a key of value 0.25 moves to 0.75 and a tangent of 2 becomes -2;
    // times stay, so key order does too.
    for (const auto& k : curve.keys)
        flipped.keys.push_back(
            {k.time, min.y + (max.y - min.y) * (1 - (k.value - min.y) / (max.y - min.y)), -k.inTangent, -k.outTangent});
    curve = std::move(flipped);
}

void CurveGenerator::Save(NodeRecord& record) const {
    record.curve = std::make_shared<CurveRecord>();
    for (const auto& k : curve.keys)
        record.curve->curve.push_back({k.time, k.value, k.inTangent, k.outTangent});
    record.curve->min = {min.x, min.y};
    record.curve->max = {max.x, max.y};
}

void CurveGenerator::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                          const GraphAssets&) {
    // A record without a curve leaves the constructor's ramp in place.
    if (!record.curve)
        return;
    Platform::AnimationCurve loaded;
    for (std::size_t i = 0; i < record.curve->curve.size(); ++i) {
        const auto& k = record.curve->curve[i];
        const std::string field = where + ".curve.curve[" + std::to_string(i) + "]";
        for (const float f : {k.time, k.value, k.inTangent, k.outTangent})
            RequireFinite(file, field, f);
        loaded.keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    }
    for (const float f : {record.curve->min[0], record.curve->min[1], record.curve->max[0], record.curve->max[1]})
        RequireFinite(file, where + ".curve.min/max", f);
    // Assigned only after every number has passed RequireFinite, so a throw leaves the node's
    // curve and frame as they were.
    curve = std::move(loaded);
    min = {record.curve->min[0], record.curve->min[1]};
    max = {record.curve->max[0], record.curve->max[1]};
}

} // namespace FoliageGraph
