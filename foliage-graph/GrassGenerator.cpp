/*
 * Holds the layers at the end of the graph and turns them into per-cell counts and prototypes for
 * the component. Each layer has a foliage kind, three inputs and four square grids: base, mask,
 * scale and a view that is base minus mask. Values come from linked nodes through Generate or from
 * rectangle edits, and Process packs the view as bytes into the results. Layers are kept in blocks
 * of equal length, one block per tier with the kinds in the same order, and the code that adds
 * kinds or changes the tier count depends on that layout.
 */
#include "foliage-graph/GrassGenerator.h"

#include <algorithm>
#include <cmath>

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GraphRecord.h"
#include "foliage-graph/Matrix.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/log/Log.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {

// A window onto the texture's own data, so writes change the texture. A null texture gives an
// empty span, which the loops bounded by its size simply pass over.
std::span<float> Raw(const std::shared_ptr<Platform::Texture2D>& t) {
    return t ? t->GetRawFloatData() : std::span<float>{};
}

std::size_t Cells(std::int32_t r) {
    // Widened before multiplying, since a large side squared would overflow 32 bits. Zero and
    // negative sides give no cells.
    return r > 0 ? static_cast<std::size_t>(r) * static_cast<std::size_t>(r) : 0;
}

// Copies a grid's values in order into raw texture data (as many as both hold).
void CopyInto(std::span<float> dst, const Matrix& m) {
    const std::size_t n = std::min({dst.size(), m.array->size(), static_cast<std::size_t>(std::max(m.count, 0))});
    std::copy_n(m.array->begin(), n, dst.begin());
}

std::uint8_t CountByte(float view, std::int32_t perUnit) {
    // NaN passes through clamp unchanged and has no defined conversion to an integer, so it is
    // caught first.
    if (std::isnan(view))
        return 0;
    const float v = std::clamp(view, 0.0f, 1.0f);
    const auto n = static_cast<float>(std::clamp(perUnit, 0, GrassGenerator::kMaxPerUnitNum));
    // The fraction is cut off, not rounded: a view of 0.5 with 5 per unit gives 2.5 and is stored
    // as 2. Both factors are clamped above, so negative views count as 0.
    return static_cast<std::uint8_t>(v * n);
}

// No kind at all is allowed and leaves a layer unassigned; only a kind with too many per unit is
// logged and refused.
bool KindAllowed(const Foliage::FoliageLayer* kind) {
    if (kind && kind->m_PerUnitNum > GrassGenerator::kMaxPerUnitNum) {
        Platform::Log::Error(GrassGenerator::kPerUnitNumRefused + kind->m_Name + " (" +
                             std::to_string(kind->m_PerUnitNum) + ")");
        return false;
    }
    return true;
}

// Calls f(cell index, buffer index) for the cells of a rectangle that lie inside an r x r grid.
template <class F>
void ForRect(std::int32_t r, std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height, F f) {
    for (std::int32_t i = 0; i < height; ++i)
        for (std::int32_t j = 0; j < width; ++j) {
            const std::int32_t x = xBase + j, y = yBase + i;
            if (x < 0 || y < 0 || x >= r || y >= r)
                continue;
            // The buffer index counts skipped cells too, so clipping does not shift the data. For
            // a 4 x 4 grid and a 2 x 1 rectangle at (-1, 2), the first value is dropped and buffer
            // entry 1 goes to cell 8.
            f(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(r),
              static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j));
        }
}

} // namespace

// ---- layer ----

void GrassGenerator::Layer::Init(std::int32_t size) {
    // Set first because CreateShowTexture takes the side from it.
    m_Resolution = size;
    // The connectors are made once and kept, so existing links survive a change of resolution. The
    // three are created together, and testing one is enough.
    if (!m_Input) {
        m_Input = std::make_shared<InputNode>();
        m_Mask = std::make_shared<InputNode>();
        m_Scale = std::make_shared<InputNode>();
    }
    // Load calls with 0 to get connectors that can be linked while no resolution is known yet.
    if (size < 1)
        return;
    CreateShowTexture(m_ViewTexture);
    CreateShowTexture(m_RealTexture);
    CreateShowTexture(m_MaskTexture);
    CreateShowTexture(m_ScaleTexture);
}

void GrassGenerator::Layer::CreateShowTexture(std::shared_ptr<Platform::Texture2D>& texture) {
    // Comparing the width is enough, since these grids are created square.
    if (texture && texture->Width() == m_Resolution)
        return;
    auto fresh =
        std::make_shared<Platform::Texture2D>(m_Resolution, m_Resolution, Platform::TextureFormat::RFloat, false);
    fresh->SetFilterMode(Platform::FilterMode::Point);
    // The old grid is passed to CopyTexture before it is replaced, so a new resolution does not
    // simply start from nothing.
    if (texture && texture->Width() > 0)
        Extensions::CopyTexture(*texture, *fresh);
    texture = std::move(fresh);
    m_IsDirty = true;
}

void GrassGenerator::Layer::SyncMatrixToData(const Matrix& matrix) {
    // Writes the base grid alone. The view is out of date until SyncDataToView runs, which
    // Generate does once the mask is in place as well.
    CopyInto(Raw(m_RealTexture), matrix);
    m_IsDirty = true;
    ApplyForPreView();
}

void GrassGenerator::Layer::SyncDataToView() {
    auto real = Raw(m_RealTexture), mask = Raw(m_MaskTexture), view = Raw(m_ViewTexture);
    // Relies on the grids having the same side, as Init leaves them. Where the mask exceeds the
    // base the difference stays negative, and CountByte later turns it into 0.
    for (std::size_t c = 0; c < view.size(); ++c)
        view[c] = real[c] - mask[c];
    ApplyForPreView();
}

void GrassGenerator::Layer::ApplyForPreView() {
    // Other layers have their raw data changed without Apply being called on their textures.
    if (!m_bSelected)
        return;
    for (auto* t : {&m_RealTexture, &m_MaskTexture, &m_ScaleTexture, &m_ViewTexture})
        if (*t)
            (*t)->Apply();
}

void GrassGenerator::Layer::UnlinkInput() {
    for (auto* i : {&m_Input, &m_Mask, &m_Scale})
        if (*i)
            (*i)->Unlink();
}

void GrassGenerator::Layer::SetMaskData(const Platform::Texture2D* pTexture, const Platform::Texture2D* pBeforeMask) {
    auto mask = Raw(m_MaskTexture);
    const std::int32_t r = m_Resolution;
    for (std::int32_t i = 0; i < r && !mask.empty(); ++i)
        for (std::int32_t j = 0; j < r; ++j) {
            // Samples at the cell's lower corner rather than its centre: with r = 4, column 2
            // reads u = 0.5.
            const float u = static_cast<float>(j) / static_cast<float>(r),
                        v = static_cast<float>(i) / static_cast<float>(r);
            float& m = mask[static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * static_cast<std::size_t>(r)];
            // Takes the earlier mask out before the new one is added, stopping at 0. A cell at 0.7
            // with 0.5 before and 0.25 now becomes 0.45; one at 0.2 drops to 0 rather than -0.3
            // before the addition.
            if (pBeforeMask)
                m = std::max(m - Platform::SampleTexture(*pBeforeMask, u, v, Platform::FilterMode::Bilinear).a, 0.0f);
            if (pTexture)
                m += Platform::SampleTexture(*pTexture, u, v, Platform::FilterMode::Bilinear).a;
        }
    // The view grid is not recomputed here and shows the new mask after the next SyncDataToView.
    m_IsDirty = true;
}

void GrassGenerator::Layer::SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                                        const std::vector<float>& buffer) {
    auto real = Raw(m_RealTexture), mask = Raw(m_MaskTexture), view = Raw(m_ViewTexture);
    ForRect(m_Resolution, xBase, yBase, width, height, [&](std::size_t c, std::size_t b) {
        // A buffer shorter than the rectangle leaves the remaining cells as they were.
        if (b < buffer.size()) {
            real[c] = buffer[b];
            // Base and view change together, so the view stays right without a pass over the whole
            // grid.
            view[c] = buffer[b] - mask[c];
        }
    });
    m_IsDirty = true;
    ApplyForPreView();
}

void GrassGenerator::Layer::SetMaskData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                                        const std::vector<float>& buffer) {
    auto real = Raw(m_RealTexture), mask = Raw(m_MaskTexture), view = Raw(m_ViewTexture);
    ForRect(m_Resolution, xBase, yBase, width, height, [&](std::size_t c, std::size_t b) {
        if (b < buffer.size()) {
            mask[c] = buffer[b];
            // Same pairing as in SetBaseData, seen from the mask side: the base is read and the
            // view follows.
            view[c] = real[c] - buffer[b];
        }
    });
    m_IsDirty = true;
    ApplyForPreView();
}

void GrassGenerator::Layer::SetScaleData(std::int32_t xBase, std::int32_t yBase, std::int32_t width,
                                         std::int32_t height, const std::vector<float>& buffer) {
    // Scale plays no part in the view, so there is nothing else to bring up to date.
    auto scale = Raw(m_ScaleTexture);
    ForRect(m_Resolution, xBase, yBase, width, height, [&](std::size_t c, std::size_t b) {
        if (b < buffer.size())
            scale[c] = buffer[b];
    });
    m_IsDirty = true;
    ApplyForPreView();
}

static std::vector<float> ReadRect(const std::shared_ptr<Platform::Texture2D>& t, std::int32_t r, std::int32_t xBase,
                                   std::int32_t yBase, std::int32_t width, std::int32_t height) {
    // The result has width times height entries whatever the grid covers, with 0 for cells outside
    // it. Reading 2 x 1 at the last column gives that cell's value and then 0. A negative side
    // gives an empty vector.
    std::vector<float> out(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)),
                           0.0f);
    auto raw = Raw(t);
    ForRect(r, xBase, yBase, width, height, [&](std::size_t c, std::size_t b) { out[b] = raw[c]; });
    return out;
}

std::vector<float> GrassGenerator::Layer::GetBaseData(std::int32_t x, std::int32_t y, std::int32_t w,
                                                      std::int32_t h) const {
    return ReadRect(m_RealTexture, m_Resolution, x, y, w, h);
}

std::vector<float> GrassGenerator::Layer::GetMaskData(std::int32_t x, std::int32_t y, std::int32_t w,
                                                      std::int32_t h) const {
    return ReadRect(m_MaskTexture, m_Resolution, x, y, w, h);
}

std::vector<float> GrassGenerator::Layer::GetScaleData(std::int32_t x, std::int32_t y, std::int32_t w,
                                                       std::int32_t h) const {
    return ReadRect(m_ScaleTexture, m_Resolution, x, y, w, h);
}

void GrassGenerator::Layer::ClearDataGrass() {
    // Mask and scale stay. The view is set to 0 rather than to minus the mask, which makes no
    // difference to the counts, as both come out as 0.
    for (auto* t : {&m_RealTexture, &m_ViewTexture})
        std::ranges::fill(Raw(*t), 0.0f);
    m_State = 1;
    m_IsDirty = true;
    ApplyForPreView();
}

void GrassGenerator::Layer::ClearDataMask() {
    std::ranges::fill(Raw(m_MaskTexture), 0.0f);
    // With the mask at 0 the view equals the base, so a copy replaces the subtraction.
    std::ranges::copy(Raw(m_RealTexture), Raw(m_ViewTexture).begin());
    m_IsDirty = true;
    ApplyForPreView();
}

void GrassGenerator::Layer::ClearDataScale() {
    std::ranges::fill(Raw(m_ScaleTexture), 0.0f);
    m_IsDirty = true;
    ApplyForPreView();
}

bool GrassGenerator::Layer::CheckLayerState() {
    auto real = Raw(m_RealTexture), mask = Raw(m_MaskTexture);
    // Works from base and mask instead of the view, so the answer holds even when the view is out
    // of date. State 0 means some cell is above 0 and state 1 that none is; a layer without grids
    // counts as empty.
    for (std::size_t c = 0; c < real.size(); ++c)
        if (real[c] - mask[c] > 0) {
            m_State = 0;
            return false;
        }
    m_State = 1;
    return true;
}

std::vector<std::uint8_t> GrassGenerator::Layer::GetLayerViewDataUndo() {
    // Must come first, since both the state and the bytes below are read from the view.
    SyncDataToView();
    const auto view = Raw(m_ViewTexture);
    m_State = std::ranges::any_of(view, [](float v) { return v > 0; }) ? 0 : 1;
    return CountBytes();
}

std::vector<std::uint8_t> GrassGenerator::Layer::CountBytes() const {
    if (!m_FoliageLayer)
        return {};
    const auto view = Raw(m_ViewTexture);
    // Sized from the resolution, not from the texture, so a layer with a kind but no view grid
    // still yields a full grid of zeros.
    std::vector<std::uint8_t> bytes(Cells(m_Resolution), 0);
    for (std::size_t c = 0; c < bytes.size() && c < view.size(); ++c)
        bytes[c] = CountByte(view[c], m_FoliageLayer->m_PerUnitNum);
    return bytes;
}

std::vector<float> GrassGenerator::Layer::ScaleValues() const {
    const auto scale = Raw(m_ScaleTexture);
    return {scale.begin(), scale.end()};
}

// ---- node ----

std::vector<InputNode*> GrassGenerator::Inputs() {
    std::vector<InputNode*> inputs;
    // Each layer adds input, mask and scale in that order, so the mask of the second layer is
    // index 4. Stored links are matched by this position; changing the order would connect saved
    // graphs to the wrong inputs.
    for (auto& layer : m_BaseLayers)
        if (layer.m_Input) {
            inputs.push_back(layer.m_Input.get());
            inputs.push_back(layer.m_Mask.get());
            inputs.push_back(layer.m_Scale.get());
        }
    return inputs;
}

void GrassGenerator::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    for (auto& layer : m_BaseLayers) {
        // Comes before the connectors are used, because a layer added by hand may not have them
        // yet.
        layer.Init(resolution);
        // When the input delivers no value, the base grid keeps what was painted into it.
        if (const auto value = layer.m_Input->GetObject<Matrix>(results))
            layer.SyncMatrixToData(*value);
    }
    for (auto& layer : m_BaseLayers) {
        if (const auto mask = layer.m_Mask->GetObject<Matrix>(results); mask && layer.m_MaskTexture) {
            CopyInto(Raw(layer.m_MaskTexture), *mask);
            // Called directly, so the mask texture is applied even for a layer that is not
            // selected.
            layer.m_MaskTexture->Apply();
            layer.m_IsDirty = true;
        }
        // Needs base and mask both written; otherwise the counts would be taken from the previous
        // mask.
        layer.SyncDataToView();
        if (const auto scale = layer.m_Scale->GetObject<Matrix>(results))
            CopyInto(Raw(layer.m_ScaleTexture), *scale);
    }
}

void GrassGenerator::SetGuiRect(Platform::Rect rect) {
    m_GuiRect = rect;
    // Tier windows stand 300 apart in a row: with rect.x at 100 they start at 100, 400 and 700.
    // The first one coincides with the node's own rectangle.
    for (std::size_t i = 0; i < m_LayerGroups.size(); ++i)
        m_LayerGroups[i].m_GuiRect = {rect.x + 300.0f * static_cast<float>(i), rect.y, rect.width, rect.height};
}

void GrassGenerator::InitGUI(const Foliage::FoliageMagic& foliage) {
    const auto tiers = static_cast<std::size_t>(std::max(foliage.m_TierNum, 0));
    // Shrinks from the back, so the remaining groups keep tier numbers that match their positions.
    while (m_LayerGroups.size() > tiers)
        m_LayerGroups.pop_back();
    while (m_LayerGroups.size() < tiers) {
        LayerGroup group;
        group.m_Tier = static_cast<std::int32_t>(m_LayerGroups.size());
        if (!m_LayerGroups.empty()) {
            // A new window takes the size of the last one and stands 300 to its right, at a fixed
            // height of 300. The very first group keeps its default rectangle.
            group.m_GuiRect = m_LayerGroups.back().m_GuiRect;
            group.m_GuiRect.x += 300;
            group.m_GuiRect.y = 300;
        }
        m_LayerGroups.push_back(group);
    }
}

void GrassGenerator::Process(Results& results, GeneratorsAsset&) {
    std::vector<std::vector<std::uint8_t>> grids;
    std::vector<std::shared_ptr<Foliage::FoliagePrototype>> prototypes;
    for (const auto& layer : m_BaseLayers) {
        // A layer without a kind is left out of both vectors, so grid i always belongs to
        // prototype i.
        if (!layer.m_FoliageLayer)
            continue;
        grids.push_back(layer.CountBytes());
        prototypes.push_back(std::make_shared<Foliage::FoliagePrototype>(
            layer.m_FoliageLayer, static_cast<std::int8_t>(layer.m_TierIndex), layer.ScaleValues()));
    }
    // With no usable layer `apply` is not set, and CalculateRoutine then has nothing to pass to
    // the component.
    if (!grids.empty())
        results.apply.emplace(std::move(grids), std::move(prototypes));
}

void GrassGenerator::SetBaseData(std::int32_t xBase, std::int32_t yBase, std::int32_t width, std::int32_t height,
                                 std::int32_t index, const std::vector<float>& buffer) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_BaseLayers.size())
        m_BaseLayers[static_cast<std::size_t>(index)].SetBaseData(xBase, yBase, width, height, buffer);
}

void GrassGenerator::ApplyCalcMaskLayer(const std::vector<std::shared_ptr<Platform::Texture2D>>& pMaskList,
                                        const std::vector<std::shared_ptr<Platform::Texture2D>>& pTierMaskList) {
    for (auto& layer : m_BaseLayers) {
        // With the links cut, no upstream node can overwrite the mask at a later Generate.
        layer.UnlinkInput();
        const auto tier = static_cast<std::size_t>(std::max(layer.m_TierIndex, 0));
        // Masks are chosen by tier, so layers of one tier share them. A tier beyond the end of a
        // list passes null, and SetMaskData then skips that half of its work.
        layer.SetMaskData(tier < pMaskList.size() ? pMaskList[tier].get() : nullptr,
                          tier < pTierMaskList.size() ? pTierMaskList[tier].get() : nullptr);
    }
}

std::vector<std::shared_ptr<Foliage::FoliagePrototype>> GrassGenerator::BuildPrototypes(std::int32_t tiers) {
    const auto n = static_cast<std::int32_t>(m_BaseLayers.size());
    // Kinds per tier. Six layers in two tiers give K = 3, so layers 0 to 2 get tier 0 and layers 3
    // to 5 get tier 1. The split fits only when the layer count is a multiple of `tiers`. K is 0
    // when there are fewer layers than tiers, and the test below then avoids dividing by it.
    const std::int32_t K = tiers > 0 ? n / tiers : 0;
    std::vector<std::shared_ptr<Foliage::FoliagePrototype>> prototypes;
    for (std::int32_t i = 0; i < n; ++i) {
        auto& layer = m_BaseLayers[static_cast<std::size_t>(i)];
        // Creates whatever connectors and grids are still missing, so ScaleValues has a grid to
        // read.
        layer.Init(layer.m_Resolution);
        layer.m_TierIndex = (tiers == 0 || K == 0) ? 0 : i / K;
        // Layers without a kind are included here, unlike in Process, so prototype i stands for
        // layer i.
        prototypes.push_back(std::make_shared<Foliage::FoliagePrototype>(
            layer.m_FoliageLayer, static_cast<std::int8_t>(layer.m_TierIndex), layer.ScaleValues()));
    }
    return prototypes;
}

void GrassGenerator::SyncToFoliagePrototype(Foliage::FoliageMagic& foliage) {
    foliage.SetPrototypes(BuildPrototypes(foliage.m_TierNum));
}

std::int32_t GrassGenerator::AddPrototype(Foliage::FoliageMagic& foliage, const Foliage::FoliagePrototype& src) {
    // Kinds are compared by pointer, and one already in use is refused with -1 before anything
    // changes.
    for (const auto& layer : m_BaseLayers)
        if (layer.m_FoliageLayer == src.m_Layer)
            return -1;
    if (!KindAllowed(src.m_Layer.get()))
        return -1;
    const std::int32_t T = foliage.m_TierNum;
    const auto n = static_cast<std::int32_t>(m_BaseLayers.size());
    if (T > 0) {
        // Appends the kind to the end of each tier's block. With layers A B A B in two tiers, the
        // first insert at 2 gives A B C A B. The step is then (4 + 2) / 2 = 3, and the insert at 5
        // gives A B C A B C.
        std::int32_t pos = n / T;
        for (std::int32_t t = 0; t < T; ++t) {
            Layer layer;
            layer.m_State = 1;
            layer.m_IsDirty = true;
            layer.m_FoliageLayer = src.m_Layer;
            // Only the number is set; the connectors and grids are built when
            // SyncToFoliagePrototype runs Init on each layer.
            layer.m_Resolution = m_Resolution;
            if (pos > static_cast<std::int32_t>(m_BaseLayers.size()))
                m_BaseLayers.push_back(std::move(layer));
            else
                m_BaseLayers.insert(m_BaseLayers.begin() + pos, std::move(layer));
            pos += (n + T) / T;
        }
    }
    SyncToFoliagePrototype(foliage);
    // The new kind's position within a tier, taken from the count before the insert. Without tiers
    // no layer is added and the result is 0.
    return T > 0 ? n / T : 0;
}

void GrassGenerator::RemovePrototype(Foliage::FoliageMagic& foliage, std::int32_t) {
    SyncToFoliagePrototype(foliage);
}

void GrassGenerator::SetTierNum(Foliage::FoliageMagic& foliage, std::int32_t oldT, std::int32_t newT) {
    const auto n = static_cast<std::int32_t>(m_BaseLayers.size());
    const std::int32_t K = oldT > 0 ? n / oldT : 0;
    if (newT < oldT) {
        // Whole tiers go from the end: going from 3 tiers to 2 with six layers, K is 2 and the
        // last two layers are dropped with their grids.
        for (std::int32_t i = 0; i < K * (oldT - newT) && !m_BaseLayers.empty(); ++i)
            m_BaseLayers.pop_back();
    } else if (K > 0) {
        // Tiers still missing. Four layers in two tiers going to three give (2 * 3 - 4) / 2 = 1;
        // an unchanged tier count gives 0.
        const std::int32_t added = (K * newT - n) / K;
        for (std::int32_t t = 0; t < added; ++t)
            for (std::int32_t k = 0; k < K; ++k) {
                Layer layer;
                // The first K layers serve as the pattern: a new tier repeats their kinds and
                // resolution but starts with grids of its own and takes over no painted values.
                layer.m_FoliageLayer = m_BaseLayers[static_cast<std::size_t>(k)].m_FoliageLayer;
                layer.Init(m_BaseLayers[static_cast<std::size_t>(k)].m_Resolution);
                m_BaseLayers.push_back(std::move(layer));
            }
    }
    // Uses the new count from the argument, so the tiers come out right whether or not
    // foliage.m_TierNum has been changed yet.
    foliage.SetPrototypes(BuildPrototypes(newT));
}

bool GrassGenerator::SetLayerKind(std::int32_t index, std::shared_ptr<Foliage::FoliageLayer> kind) {
    // A null kind is accepted and clears the layer's assignment. A bad index is refused silently,
    // while KindAllowed logs its refusal.
    if (index < 0 || static_cast<std::size_t>(index) >= m_BaseLayers.size() || !KindAllowed(kind.get()))
        return false;
    auto& layer = m_BaseLayers[static_cast<std::size_t>(index)];
    layer.m_FoliageLayer = std::move(kind);
    layer.m_IsDirty = true;
    return true;
}

void GrassGenerator::Save(NodeRecord& record) const {
    record.grass = std::make_shared<GrassRecord>();
    // Stores the kind's name and the tier. An unassigned layer is written with an empty name to
    // keep its place, and the grids are not part of the record.
    for (const auto& layer : m_BaseLayers)
        record.grass->m_BaseLayers.push_back(
            {layer.m_FoliageLayer ? layer.m_FoliageLayer->m_Name : "", layer.m_TierIndex});
}

void GrassGenerator::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                          const GraphAssets& assets) {
    // A record without a grass block is accepted and adds no layers.
    if (!record.grass)
        return;
    for (std::size_t i = 0; i < record.grass->m_BaseLayers.size(); ++i) {
        const auto& stored = record.grass->m_BaseLayers[i];
        const std::string field = where + ".grass.m_BaseLayers[" + std::to_string(i) + "]";
        // The upper bound also keeps the tier within the signed byte it is cast to for the
        // prototypes.
        RequireRange(file, field + ".m_TierIndex", stored.m_TierIndex, 0, 63);
        Layer layer;
        layer.m_TierIndex = stored.m_TierIndex;
        // With no name or no lookup the kind stays null; such a layer is kept, and Process passes
        // over it.
        if (!stored.m_FoliageLayer.empty() && assets.layer)
            layer.m_FoliageLayer = assets.layer(stored.m_FoliageLayer);
        // Checked here rather than through KindAllowed, because a load must fail with the file and
        // field instead of logging and going on.
        if (layer.m_FoliageLayer && layer.m_FoliageLayer->m_PerUnitNum > kMaxPerUnitNum)
            FailRecord(file, field + ".m_FoliageLayer", "names a kind of more than 255 per cell");
        // Makes the three connectors that LinkAll will ask for through Inputs(); the grids wait
        // until Generate brings a resolution.
        layer.Init(0);
        m_BaseLayers.push_back(std::move(layer));
    }
}

} // namespace FoliageGraph
