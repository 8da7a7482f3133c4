/*
 * Turns markup into plain text plus lists of regions and inline markers, then edits the glyph mesh
 * at each population so that those regions show their effects. Setting the text runs ParseText,
 * which fills the region lists; OnPopulateMesh later reads them, after mapping visible characters
 * to quads and lines. Region ranges count visible characters, so the mesh steps go through that
 * mapping to find vertices. Steps that address four vertices per quad run before the mesh becomes
 * a triangle stream with six per quad. Outline and shadow copies lengthen that stream, and a
 * per-character count of added vertices lets later passes find their blocks.
 */
#include "client/ui/richtext/CHyperText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "platform/engine/LayerMask.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

bool IsWhiteSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// |w| < max(0.000001 * |w|, 8 * the smallest positive float): any normal non-zero width counts.
// The gradient's colour at t: color_g2 + (color_g1 - color_g2) x t.
template <class Param> Platform::Color GradientAt(const Param& p, float t) {
    const auto &g1 = p.color_g1, &g2 = p.color_g2;
    return {g2.r + (g1.r - g2.r) * t, g2.g + (g1.g - g2.g) * t, g2.b + (g1.b - g2.b) * t, g2.a + (g1.a - g2.a) * t};
}

// The outline's shifts in pass order: four diagonal, then with `high` four axis-aligned (the other axis 0).
template <class Param> std::vector<Platform::Vector2> OutlineShifts(const Param& p, float m) {
    const float ex = p.effectDistance.x * m, ey = p.effectDistance.y * m;
    const float ox = p.offset.x, oy = p.offset.y;
    std::vector<Platform::Vector2> shifts = {
        {ex + ox, ey + oy}, {ex + ox, oy - ey}, {ox - ex, ey + oy}, {ox - ex, oy - ey}};
    if (p.high)
        shifts.insert(shifts.end(), {{ex + ox, 0}, {ox - ex, 0}, {0, ey + oy}, {0, oy - ey}});
    return shifts;
}

// Zero passes because of the second term, which stays positive when the first is 0. For 0.5 the
// limit is 0.0000005, so it does not pass.
bool ApproximatelyZero(float w) {
    return std::fabs(w) < std::max(0.000001f * std::fabs(w), 8 * std::numeric_limits<float>::denorm_min());
}

} // namespace

int CHyperText::uiLayer() {
    // The layer is looked up on the first call and kept for the life of the process.
    static const int layer = Platform::LayerMask::NameToLayer(kUILayerName);
    return layer;
}

void CHyperText::Init(OnAddHyperItem onAdd, OnRemoveHyperItem onRemove, OnRefreshHyperItem onRefresh,
                      OnClickHrefRegion onClickHref) {
    m_OnAddHyperItem = std::move(onAdd);
    m_OnRemoveHyperItem = std::move(onRemove);
    m_OnRefreshHyperItem = std::move(onRefresh);
    m_OnClickHrefRegion = std::move(onClickHref);
}

void CHyperText::SetText(std::string markup) {
    m_OriginalText = std::move(markup);
    // The version goes up before the parse because ParseText hands it to the work it starts for
    // each marker.
    ++m_Version;
    Text::SetText(ParseText());
    SetMeshDirty();
}

// Parses the stored markup again under a new version, for when something other than the markup has
// changed. It does not call SetMeshDirty itself; ForceUpdate adds that and the rebuild.
void CHyperText::UpdateText() {
    ++m_Version;
    Text::SetText(ParseText());
}

void CHyperText::ForceUpdate() {
    UpdateText();
    SetMeshDirty();
    Rebuild();
}

// Rebuilds the mesh from the last parse: the version, regions and inline markers stay as they are.
void CHyperText::ForceMeshUpdate() {
    SetMeshDirty();
    Rebuild();
}

void CHyperText::SetMeshDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
    InvalidateGenerator();
}

void CHyperText::OnRectTransformDimensionsChange() {
    SetMeshDirty();
    Rebuild();
}

std::string CHyperText::ParseText() {
    TryInitRoot();
    m_BestFitOutlineRegions.clear();
    m_ShadowRegions.clear();
    m_VertexOffsetRegions.clear();
    // These two lists go through ClearBoundsRegions, not a plain clear, so that their box lists
    // return to the pool.
    ClearBoundsRegions(m_HrefRegions);
    ClearBoundsRegions(m_UnderlineRegions);
    CHyperTextTagParser inlineParser(SupportRichText(), FontSize());
    CHyperTextRegionTagParser regionParser(SupportRichText());
    Platform::TextAnimation::NativeTagParser nativeParser(SupportRichText());
    // One pass over the markup feeds all three parsers. Each gathers its own results, so they are
    // read only after Parse has returned.
    Platform::TextAnimation::TagParserBase* parsers[] = {&inlineParser, &regionParser, &nativeParser};
    std::string output = Platform::TextAnimation::TextParser::Parse(m_OriginalText, true, parsers);
    m_InvisibleCharacterIdxList = inlineParser.invisibleCharacterIdxList();
    m_HyperTagResult = inlineParser.results();
    // Runs with or without an add callback, and before any new marker is processed; only the
    // processing below depends on the callback.
    ClearHyperItems(*m_HyperTagResult);
    if (m_OnAddHyperItem) {
        // The tasks are not awaited, so one may finish after this method has returned. The version
        // passed along lets it be compared with the current one by then. The sort after the loop
        // does not wait for them either.
        for (std::size_t i = 0; i < m_HyperTagResult->size(); ++i)
            ProcessTagMarker(i, (*m_HyperTagResult)[i], m_Version).Forget();
        SortHyperItems();
    }
    m_HyperRegionResult = regionParser.results();
    for (const auto& [id, region] : *m_HyperRegionResult)
        ProcessHyperRegion(region);
    return output;
}

// Sends a region to the list of its kind; an id that matches none is ignored. Href runs are kept
// only if the click callback is set at parse time, so calling Init after SetText gives no links
// until the next parse.
void CHyperText::ProcessHyperRegion(const CHyperTextRegion& region) {
    const auto& id = region.tagId;
    if (id == "bestfitoutline")
        ProcessHyperRegionCommon(region, m_BestFitOutlineRegions);
    else if (id == "shadow")
        ProcessHyperRegionCommon(region, m_ShadowRegions);
    else if (id == "vertexoffset")
        ProcessHyperRegionCommon(region, m_VertexOffsetRegions);
    else if (id == "underline")
        ProcessHyperRegionCommon(region, m_UnderlineRegions);
    else if (id == "href" && m_OnClickHrefRegion)
        ProcessHyperRegionCommon(region, m_HrefRegions);
}

void CHyperText::OnPopulateMesh(Platform::VertexHelper& vh) {
    Text::OnPopulateMesh(vh);
    // The counts describe the stream of one population. Left over from the previous one, they
    // would put every later block start in the wrong place.
    m_VertIncreaseDic.clear();
    m_Verts.clear();
    // Must come before the region steps: ForEachQuad and the line boxes read the mapping it
    // builds.
    RefreshCharacterVertInfo();
    m_BestFitMultiplier = 1;
    if (ResizeTextForBestFit()) {
        // With a used size of 20, a maximum of 41 and 1 pixel per unit, this gives 20 / 40 = 0.5.
        // The clamp below keeps the effects from growing beyond their configured size.
        float m = static_cast<float>(cachedTextGenerator().FontSizeUsedForBestFit()) /
                  static_cast<float>(ResizeTextMaxSize() - 1) / PixelsPerUnit();
        m_BestFitMultiplier = std::clamp(m, 0.0f, 1.0f);
    }
    ProcessHyperItem(vh, GetRootOffset(), m_BestFitMultiplier);
    // Glyphs are moved before the href and underline boxes are measured, so the boxes follow the
    // moved glyphs.
    ProcessVertexOffset(vh);
    for (auto& run : m_HrefRegions)
        ProcessBoundsRegionOne(vh, run);
    for (auto& run : m_UnderlineRegions)
        ProcessBoundsRegionOne(vh, run);
    ProcessHyperItemMesh(vh);
    // The gradient comes before the copies because each copy pass leaves an unchanged duplicate of
    // the glyph as the top layer, and that duplicate must already carry the gradient.
    ProcessBestFitOutline_Gradient(vh);
    // From here the vertices are a triangle list, so indexes of the form 4 * q no longer hold. The
    // outline goes first, so that a shadow over the same characters also copies their outline.
    if (!m_BestFitOutlineRegions.empty() || !m_ShadowRegions.empty()) {
        vh.GetUIVertexStream(m_Verts);
        ProcessBestFitOutline_Outline(m_BestFitMultiplier);
        ProcessShadow();
        vh.Clear();
        vh.AddUIVertexTriangleStream(m_Verts);
    }
    // Drawn after the stream has been put back, since the Clear above would discard the bars. They
    // therefore lie over the text.
    DrawUnderline(vh, m_BestFitMultiplier);
}

void CHyperText::ApplyShadowForUnderline(Platform::VertexHelper& vh, const std::array<Platform::UIVertex, 4>& source,
                                         std::array<Platform::UIVertex, 4>& temp, Platform::Color32 color, float x,
                                         float y, bool useGraphicAlpha) {
    for (std::size_t k = 0; k < 4; ++k) {
        temp[k] = source[k];
        temp[k].position.x += x;
        temp[k].position.y += y;
        // With useGraphicAlpha the two alphas are multiplied: 128 and 128 give 128 * 128 / 255 =
        // 64. Otherwise the effect's own alpha is used as it is.
        unsigned char alpha =
            useGraphicAlpha
                ? static_cast<unsigned char>(static_cast<int>(color.a) * static_cast<int>(source[k].color.a) / 255)
                : color.a;
        temp[k].color = {color.r, color.g, color.b, alpha};
    }
    vh.AddUIVertexQuad(temp);
}

void CHyperText::DrawUnderlineColorOne(const BestFitOutlineParam* param, Platform::Color defaultColor) {
    if (param && param->open) {
        // The upper edge samples the gradient one unit further than the lower. An offset_g of 0
        // gives t = 1 (color_g1) on top and 0 (color_g2) below; 0.5 gives 1 and 0.5.
        const auto top = GradientAt(*param, std::clamp(param->offset_g + 1, 0.0f, 1.0f));
        const auto bottom = GradientAt(*param, std::clamp(param->offset_g, 0.0f, 1.0f));
        // Corners 0 and 1 are the upper edge, 2 and 3 the lower. SetRGB keeps each vertex's alpha,
        // which here comes from the probe glyph.
        for (std::size_t k = 0; k < 4; ++k)
            m_VertsArray[k].color = SetRGB(m_VertsArray[k].color, k < 2 ? top : bottom);
        return;
    }
    for (auto& v : m_VertsArray)
        v.color = Platform::Color32::From(defaultColor);
}

void CHyperText::DrawUnderlineShadowOne(Platform::VertexHelper& vh, const ShadowParam* param) {
    if (!param)
        return;
    // The shadow distance is used unscaled, unlike the outline distance, which follows the
    // best-fit multiplier.
    ApplyShadowForUnderline(vh, m_VertsArray, m_VertsArray2, Platform::Color32::From(param->effectColor),
                            param->effectDistance.x, param->effectDistance.y, param->useGraphicAlpha);
}

void CHyperText::DrawUnderlineOutlineOne(Platform::VertexHelper& vh, const BestFitOutlineParam* param, float m) {
    if (!param)
        return;
    // Only the distance is scaled by m, not the offset. A distance of (1, -1) with m = 0.5 and no
    // offset gives the four corners at plus or minus 0.5.
    const float ex = param->effectDistance.x * m, ey = param->effectDistance.y * m;
    const float ox = param->offset.x, oy = param->offset.y;
    const auto color = Platform::Color32::From(param->effectColor);
    std::vector<Platform::Vector2> shifts = {
        {ex + ox, ey + oy}, {ex + ox, oy - ey}, {ox - ex, ey + oy}, {ox - ex, oy - ey}};
    if (param->high)
        shifts.insert(shifts.end(), {{ex + ox, 0}, {ox - ex, 0}, {0, ey + oy}, {0, oy - ey}});
    for (auto s : shifts)
        ApplyShadowForUnderline(vh, m_VertsArray, m_VertsArray2, color, s.x, s.y, param->useGraphicAlpha);
}

void CHyperText::DrawUnderline(Platform::VertexHelper& vh, float m) {
    if (m_UnderlineRegions.empty())
        return;
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    auto settings = GetGenerationSettings(rect ? rect->GetSize() : Platform::Vector2{});
    // Best fit is switched off for the probe because the fitted size is applied by hand below: a
    // font size of 30 with m = 0.5 becomes 15.
    settings.resizeTextForBestFit = false;
    settings.fontSize = ResizeTextForBestFit() ? static_cast<int>(static_cast<float>(FontSize()) * m) : FontSize();
    auto& probe = cachedTextGeneratorForLayout();
    // Without a full probe quad there is no fill to sample, so no bar is drawn for any run.
    if (!probe.Populate(kUnderlineProbe, settings) || probe.Verts().size() < 4)
        return;
    const auto& pv = probe.Verts();
    // Corners 0 and 2 are opposite, so their average is the middle of the glyph. Giving that one
    // texture point to all four corners fills the bar evenly at any length, without stretching the
    // glyph's edges.
    const Platform::Vector4 uvCentre{(pv[0].uv0.x + pv[2].uv0.x) / 2, (pv[0].uv0.y + pv[2].uv0.y) / 2,
                                     (pv[0].uv0.z + pv[2].uv0.z) / 2, (pv[0].uv0.w + pv[2].uv0.w) / 2};
    for (const auto& run : m_UnderlineRegions) {
        if (!run.boundsList)
            continue;
        const auto colour = ParseColor("color", run.paramDic).value_or(settings.color);
        const float left = ParseFloat("left", run.paramDic).value_or(0);
        const float right = ParseFloat("right", run.paramDic).value_or(0);
        // The bar is centred on the lower edge of the box: the default height of 2 puts it from 1
        // above to 1 below.
        const float half = ParseFloat("height", run.paramDic).value_or(2) * 0.5f;
        const float offsetX = ParseFloat("offsetx", run.paramDic).value_or(0);
        const float offsetY = ParseFloat("offsety", run.paramDic).value_or(0);
        // Bars choose their settings by their own keys, not by the "index" key of the glyph
        // effects. A null result means that the bar goes without that effect.
        const auto* outline = SelectParam(run, m_BestFitOutlineParam, "outlineindex");
        const auto* shadow = SelectParam(run, m_ShadowParam, "shadowindex");
        for (const auto& box : *run.boundsList) {
            Platform::Vector3 size = box.extents * 2;
            // Written as a negated test so that a NaN size is skipped along with zero and negative
            // ones.
            if (!(size.x > 0) || !(size.y > 0))
                continue;
            for (std::size_t k = 0; k < 4; ++k) {
                m_VertsArray[k] = pv[k];
                m_VertsArray[k].uv0 = uvCentre;
            }
            DrawUnderlineColorOne(outline, colour);
            const auto lo = box.Min();
            // A box starting at x = 10 and 50 wide, with left 2, right 3 and no offset, gives a
            // bar from 8 to 63.
            const float x0 = lo.x + offsetX - left, x1 = lo.x + size.x + offsetX + right;
            const float yTop = lo.y + offsetY + half, yBottom = lo.y + offsetY - half;
            m_VertsArray[0].position = {x0, yTop, 0};
            m_VertsArray[1].position = {x1, yTop, 0};
            m_VertsArray[2].position = {x1, yBottom, 0};
            m_VertsArray[3].position = {x0, yBottom, 0};
            // The copies read m_VertsArray, so its positions and colours must be complete by now.
            // Shadow, outline and bar are added in that order, which puts the bar on top.
            DrawUnderlineShadowOne(vh, shadow);
            DrawUnderlineOutlineOne(vh, outline, m);
            vh.AddUIVertexQuad(m_VertsArray);
        }
    }
}

// A character without a quad, such as a space, is skipped and does not end the run: for the range
// 3 to 6 with a space at 4, characters 3 and 5 are visited. An open start visits nothing.
template <class F> void CHyperText::ForEachQuad(const HyperRegion& run, F&& visit) const {
    auto [x, y] = run.range;
    if (x == CHyperTextRegionRange::kOpen)
        return;
    std::int32_t end = y == CHyperTextRegionRange::kOpen ? m_CharacterCount : y;
    for (std::int32_t c = x; c < end; ++c)
        if (auto q = GetVertBaseIndexByCharacterIndex(c))
            if (!visit(c, *q))
                return;
}

template <class Param>
const Param* CHyperText::SelectParam(const HyperRegion& run, const std::vector<Param>& params, const char* key) const {
    // A missing, negative or too large index selects nothing, and callers then skip the effect.
    // The pointer refers into the vector, so it must not be kept across a change to it.
    auto index = ParseInt(key, run.paramDic);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= params.size())
        return nullptr;
    return &params[static_cast<std::size_t>(*index)];
}

Platform::Color32 CHyperText::SetRGB(Platform::Color32 c1, Platform::Color c2) {
    // 0.5 becomes 127, since 127.5 is truncated. A value above 1 wraps instead of stopping at 255:
    // 1.1 gives 280, whose low 8 bits are 24.
    auto channel = [](float v) { return static_cast<unsigned char>(static_cast<int>(v * 255.0f) & 0xFF); };
    return {channel(c2.r), channel(c2.g), channel(c2.b), c1.a};
}

void CHyperText::ProcessVertexOffset(Platform::VertexHelper& vh) {
    for (const auto& run : m_VertexOffsetRegions) {
        auto ax = ParseFloat("offsetx", run.paramDic);
        auto ay = ParseFloat("offsety", run.paramDic);
        std::optional<std::vector<Platform::UIVertex>> probe;
        // The value of "top" is appended to the text and laid out with it, so the last quad of the
        // probe shows the height at which that text would sit. Line breaks are removed and
        // overflow allowed to keep the probe from being broken up or cut.
        if (const auto* top = run.paramDic.Find("top")) {
            auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
            auto settings = GetGenerationSettings(rect ? rect->GetSize() : Platform::Vector2{});
            settings.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
            settings.verticalOverflow = Platform::VerticalWrapMode::Overflow;
            settings.pixelsPerUnit = 1; // the probe in layout pixels
            std::string probeText = GetText();
            std::erase(probeText, '\n');
            if (cachedTextGeneratorForLayout().Populate(probeText + *top, settings))
                probe = cachedTextGeneratorForLayout().Verts();
        }
        ForEachQuad(run, [&](std::int32_t, std::int32_t q) {
            int i = 4 * q;
            // A mesh with fewer quads than the text has characters ends the run here.
            if (i >= vh.CurrentVertCount())
                return false;
            std::optional<float> lift;
            // The glyph is looked up in the probe at the same index as in the mesh. With the last
            // quad at y = 30, the glyph at 20 and 2 pixels per unit, the lift is 5. If the probe
            // is too short there is no lift, but the plain offsets still apply.
            if (probe && static_cast<int>(probe->size()) >= std::max(i + 1, 4))
                lift = ((*probe)[probe->size() - 4].position.y - (*probe)[static_cast<std::size_t>(i)].position.y) /
                       PixelsPerUnit();
            for (int k = i; k < i + 4 && k < vh.CurrentVertCount(); ++k) {
                Platform::UIVertex v;
                vh.PopulateUIVertex(v, k);
                if (ax)
                    v.position.x += *ax;
                if (ay)
                    v.position.y += *ay;
                if (lift)
                    v.position.y += *lift;
                vh.SetUIVertex(v, k);
            }
            return true;
        });
    }
}

void CHyperText::ProcessBestFitOutline_Gradient(Platform::VertexHelper& vh) {
    for (const auto& run : m_BestFitOutlineRegions) {
        const auto* p = SelectParam(run, m_BestFitOutlineParam);
        // Gradient colours apply only where `open` is set; the outline pass does not look at that
        // flag.
        if (!p || !p->open)
            continue;
        const Platform::Color top = GradientAt(*p, std::clamp(p->offset_g + 1, 0.0f, 1.0f));
        const Platform::Color bottom = GradientAt(*p, std::clamp(p->offset_g, 0.0f, 1.0f));
        ForEachQuad(run, [&](std::int32_t, std::int32_t q) {
            int i = 4 * q;
            if (i + 4 > vh.CurrentVertCount())
                return false;
            for (int k = 0; k < 4; ++k)
                vh.PopulateUIVertex(m_VertsArray[static_cast<std::size_t>(k)], i + k);
            for (int k = 0; k < 4; ++k) {
                auto& v = m_VertsArray[static_cast<std::size_t>(k)];
                v.color = SetRGB(v.color, k < 2 ? top : bottom);
                vh.SetUIVertex(v, i + k);
            }
            return true;
        });
    }
}

void CHyperText::ApplyShadowZeroAlloc(std::vector<Platform::UIVertex>& verts, Platform::Color32 color, int& start,
                                      int& end, float x, float y, bool useGraphicAlpha, int& increase) {
    const int a = end - start;
    // Room for the whole pass is reserved up front, so the inserts below do not reallocate.
    if (verts.capacity() < verts.size() + static_cast<std::size_t>(a))
        verts.reserve(verts.size() + static_cast<std::size_t>(a));
    for (int i = start; i < end; ++i) {
        // v is a copy: it is first inserted unchanged behind the block, in the same order, and
        // then moved, recoloured and written over the original. Its alpha is read before its
        // colour is replaced.
        Platform::UIVertex v = verts[static_cast<std::size_t>(i)];
        verts.insert(verts.begin() + end + (i - start), v);
        v.position.x += x;
        v.position.y += y;
        unsigned char alpha =
            useGraphicAlpha ? static_cast<unsigned char>(static_cast<int>(color.a) * static_cast<int>(v.color.a) / 255)
                            : color.a;
        v.color = {color.r, color.g, color.b, alpha};
        verts[static_cast<std::size_t>(i)] = v;
    }
    // The next pass works on the unchanged duplicates. Starting from 0 to 6, one pass leaves the
    // shifted vertices at 0 to 5 and the duplicates at 6 to 11, and the range becomes 6 to 12. The
    // unshifted glyph thus ends up last and is drawn on top.
    start = end;
    end = end + a;
    increase += a;
}

void CHyperText::InsertCopies(const HyperRegion& run, Platform::Color32 color, bool useGraphicAlpha,
                              const std::vector<Platform::Vector2>& shifts) {
    // The same result as inserting into m_Verts block by block, built into a second buffer in one pass, so a long
    // run costs its length instead of one tail move per inserted vertex.
    auto& out = m_VertsOut;
    out.clear();
    int copied = 0; // m_Verts[0, copied) is in `out`
    int start = -1;
    ForEachQuad(run, [&](std::int32_t c, std::int32_t q) {
        // Computed once, for the first character: with 48 vertices added to each of characters 0
        // and 1, quad 2 starts at 96 + 12 = 108. Later blocks follow directly, since characters
        // without a quad take no space in the stream.
        if (start < 0)
            start = GetVertIncreaseFromBeginning(c) + 6 * q;
        // The block includes copies from earlier passes. After eight outline shifts it holds 6 +
        // 48 = 54 vertices, and a shadow then duplicates all 54.
        int end = start + GetVertIncrease(c) + 6;
        // Every character's block must lie inside the stream (a truncated layout has fewer quads than
        // characters): the run ends at the first one that does not.
        if (start < copied || end > static_cast<int>(m_Verts.size()))
            return false;
        // Carries over the untouched vertices in front of the block; after the first character
        // there are none, because start equals copied.
        out.insert(out.end(), m_Verts.begin() + copied, m_Verts.begin() + start);
        m_Block.assign(m_Verts.begin() + start, m_Verts.begin() + end);
        int blockStart = 0, blockEnd = end - start, n = 0;
        for (auto shift : shifts)
            ApplyShadowZeroAlloc(m_Block, color, blockStart, blockEnd, shift.x, shift.y, useGraphicAlpha, n);
        out.insert(out.end(), m_Block.begin(), m_Block.end());
        copied = end;
        start = end;
        // Positions in this loop refer to the old m_Verts. Raising the count here does not disturb
        // them, as start is not computed from the counts again during the run.
        AddVertIncrease(c, n);
        return true;
    });
    if (copied == 0)
        return; // nothing copied: m_Verts stays as it is
    // The tail must be added before the swap, or everything after the run would be lost. Swapping
    // also keeps the storage of both buffers for the next run.
    out.insert(out.end(), m_Verts.begin() + copied, m_Verts.end());
    m_Verts.swap(out);
}

void CHyperText::ProcessBestFitOutline_Outline(float m) {
    for (const auto& run : m_BestFitOutlineRegions) {
        const auto* p = SelectParam(run, m_BestFitOutlineParam);
        if (!p)
            continue;
        const float ex = p->effectDistance.x * m, ey = p->effectDistance.y * m;
        const float ox = p->offset.x, oy = p->offset.y;
        std::vector<Platform::Vector2> shifts = {
            {ex + ox, ey + oy}, {ex + ox, oy - ey}, {ox - ex, ey + oy}, {ox - ex, oy - ey}};
        // Each shift adds one copy of the block, so a plain glyph grows by 24 vertices with four
        // shifts and by 48 with `high`.
        if (p->high)
            shifts.insert(shifts.end(), {{ex + ox, 0}, {ox - ex, 0}, {0, ey + oy}, {0, oy - ey}});
        InsertCopies(run, Platform::Color32::From(p->effectColor), p->useGraphicAlpha, shifts);
    }
}

void CHyperText::ProcessShadow() {
    for (const auto& run : m_ShadowRegions) {
        const auto* p = SelectParam(run, m_ShadowParam);
        if (!p)
            continue;
        InsertCopies(run, Platform::Color32::From(p->effectColor), p->useGraphicAlpha, {p->effectDistance});
    }
}

void CHyperText::Awake() {
    TryInitRoot();
}

void CHyperText::OnEnable() {
    Text::OnEnable();
    // The root may not exist yet or may already be gone, hence the check. Inline elements hang
    // below it and are shown and hidden with it.
    if (Platform::IsAlive(m_Root))
        m_Root->SetActive(true);
}

void CHyperText::OnDisable() {
    Text::OnDisable();
    if (Platform::IsAlive(m_Root))
        m_Root->SetActive(false);
}

void CHyperText::OnDestroy() {
    // Elements are removed before the base class tears itself down.
    ClearHyperItems();
    Text::OnDestroy();
}

void CHyperText::BoundsRegion::Reset(CHyperText& instance) {
    if (!boundsList)
        return;
    // The pool takes over the list and empties it, so this run must drop its pointer; otherwise it
    // would share a list that is later given to another run.
    instance.ReturnBoundsList(boundsList);
    boundsList.reset();
}

std::shared_ptr<CHyperText::BoundsList> CHyperText::GetBoundsList() {
    if (m_BoundsListPool.empty())
        return std::make_shared<BoundsList>();
    auto list = m_BoundsListPool.front();
    m_BoundsListPool.pop_front();
    return list;
}

void CHyperText::ReturnBoundsList(const std::shared_ptr<BoundsList>& boundsList) {
    // A list entered twice could be handed to two runs, which would then overwrite each other's
    // boxes.
    if (!boundsList ||
        std::find(m_BoundsListPool.begin(), m_BoundsListPool.end(), boundsList) != m_BoundsListPool.end())
        return;
    boundsList->clear();
    m_BoundsListPool.push_back(boundsList);
}

void CHyperText::ClearBoundsRegions(std::vector<BoundsRegion>& regions) {
    for (auto& run : regions)
        run.Reset(*this);
    regions.clear();
}

void CHyperText::ProcessBoundsRegionOne(Platform::VertexHelper& vh, BoundsRegion& region) {
    if (region.range.first == CHyperTextRegionRange::kOpen)
        return;
    // The run outlives a single population, so the boxes of the previous one are given back before
    // new ones are measured.
    region.Reset(*this);
    auto list = GetBoundsList();
    int currentLine = -1;
    Platform::Bounds box;
    ForEachQuad(region, [&](std::int32_t, std::int32_t q) {
        int i = 4 * q;
        if (i >= vh.CurrentVertCount() || static_cast<std::size_t>(q) >= m_VertInfos.size())
            return false;
        int line = m_VertInfos[static_cast<std::size_t>(q)].lineIdx;
        Platform::UIVertex v;
        if (currentLine == -1) {
            vh.PopulateUIVertex(v, i);
            // The box starts at the first vertex with no extent; starting from a default box could
            // draw the origin into it.
            box = {v.position, {}};
            currentLine = line;
        }
        for (int k = i; k < i + 4 && k < vh.CurrentVertCount(); ++k) {
            vh.PopulateUIVertex(v, k);
            if (line == currentLine) {
                box.Encapsulate(v.position);
            } else {
                list->push_back(box);
                box = {v.position, {}};
            }
            currentLine = line;
        }
        return true;
    });
    // Boxes are stored only on a change of line, so the last one is still open when the loop ends.
    if (currentLine != -1)
        list->push_back(box);
    if (list->empty())
        ReturnBoundsList(list);
    else
        region.boundsList = list;
}

bool CHyperText::OnPointerClick_HrefRegion(const Platform::PointerEventData& eventData) {
    if (!m_OnClickHrefRegion || m_HrefRegions.empty())
        return false;
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    auto local = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect.get(), eventData.position);
    if (!local)
        return false;
    const Platform::Vector3 point{local->x, local->y, 0};
    for (const auto& run : m_HrefRegions) {
        if (!run.boundsList)
            continue;
        // Where boxes overlap, the first run in list order takes the click.
        for (const auto& box : *run.boundsList)
            if (box.Contains(point)) {
                // Returning at once matters: a callback that sets new text empties the list being
                // walked. For the same reason it must be done with the run before it does so.
                m_OnClickHrefRegion(run);
                return true;
            }
    }
    return false;
}

int CHyperText::GetVertIncreaseFromBeginning(std::int32_t charIdx) const {
    int sum = 0;
    // The map is unordered, so the entries before charIdx can only be found by checking them all.
    for (const auto& [c, n] : m_VertIncreaseDic)
        if (c >= 0 && c < charIdx)
            sum += n;
    return sum;
}

int CHyperText::GetVertIncrease(std::int32_t charIdx) const {
    auto it = m_VertIncreaseDic.find(charIdx);
    return it == m_VertIncreaseDic.end() ? 0 : it->second;
}

void CHyperText::AddVertIncrease(std::int32_t charIdx, int increase) {
    m_VertIncreaseDic[charIdx] += increase;
}

bool CHyperText::IsCharacterVisible(std::int32_t textIdx, char32_t character, const Platform::UICharInfo& info) const {
    // Checked first, so a listed character stays invisible even if it is white space. Other white
    // space counts as visible whatever its width, because region ranges count it.
    if (m_InvisibleCharacterIdxList &&
        std::find(m_InvisibleCharacterIdxList->begin(), m_InvisibleCharacterIdxList->end(), textIdx) !=
            m_InvisibleCharacterIdxList->end())
        return false;
    if (IsWhiteSpace(character))
        return true;
    return !ApproximatelyZero(info.charWidth);
}

bool CHyperText::IsCharacterHasVerts(char32_t character, const Platform::UICharInfo& info) {
    return !IsWhiteSpace(character) && !ApproximatelyZero(info.charWidth);
}

void CHyperText::RefreshCharacterVertInfo() {
    m_VertBaseIndexDic.clear();
    m_LineInfos.clear();
    m_VertInfos.clear();
    auto& generator = cachedTextGenerator();
    const auto& text = generator.Text();
    const auto& characters = generator.Characters();
    const auto& lines = generator.Lines();
    std::int32_t v = 0, q = 0;
    std::size_t l = 0;
    // For "a b", a gets character 0 and quad 0, the space character 1 and no quad, and b character
    // 2 and quad 1. The loop stops at the shorter of text and character data.
    for (std::size_t i = 0; i < text.size() && i < characters.size(); ++i) {
        // Tested before visibility, so a line that begins with an invisible character is still
        // counted. As l has moved past the current line, its index is l - 1.
        if (l < lines.size() && lines[l].startCharIdx == static_cast<int>(i))
            m_LineInfos.push_back({lines[l++]});
        if (IsCharacterVisible(static_cast<std::int32_t>(i), text[i], characters[i])) {
            if (IsCharacterHasVerts(text[i], characters[i])) {
                m_VertBaseIndexDic[v] = q;
                m_VertInfos.push_back({static_cast<std::int32_t>(l) - 1});
                ++q;
            }
            ++v;
        }
    }
    // This count is the end of runs whose range is open.
    m_CharacterCount = v;
    m_VertBaseCount = q;
}

std::optional<std::int32_t> CHyperText::GetVertBaseIndexByCharacterIndex(std::int32_t charIdx) const {
    auto it = m_VertBaseIndexDic.find(charIdx);
    if (it == m_VertBaseIndexDic.end())
        return std::nullopt;
    return it->second;
}

} // namespace Vorex::Client::UI
