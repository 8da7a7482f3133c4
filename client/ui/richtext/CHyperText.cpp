#include "client/ui/richtext/CHyperText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/LayerMask.h"

namespace Vorex::Client::UI {
namespace {

bool IsWhiteSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// |w| < max(0.000001 * |w|, 8 * the smallest positive float): any normal non-zero width counts.
bool ApproximatelyZero(float w) {
    return std::fabs(w) < std::max(0.000001f * std::fabs(w), 8 * std::numeric_limits<float>::denorm_min());
}

} // namespace

int CHyperText::uiLayer() {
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
    ++m_Version;
    Text::SetText(ParseText());
    SetMeshDirty();
}

void CHyperText::UpdateText() {
    ++m_Version;
    Text::SetText(ParseText());
}

void CHyperText::ForceUpdate() {
    UpdateText();
    SetMeshDirty();
    Rebuild();
}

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
    m_BestFitOutlineRegions.clear();
    m_ShadowRegions.clear();
    m_VertexOffsetRegions.clear();
    m_HrefRegions.clear();
    m_UnderlineRegions.clear();
    CHyperTextTagParser inlineParser(SupportRichText(), FontSize());
    CHyperTextRegionTagParser regionParser(SupportRichText());
    Platform::TextAnimation::NativeTagParser nativeParser(SupportRichText());
    Platform::TextAnimation::TagParserBase* parsers[] = {&inlineParser, &regionParser, &nativeParser};
    std::string output = Platform::TextAnimation::TextParser::Parse(m_OriginalText, true, parsers);
    m_InvisibleCharacterIdxList = inlineParser.invisibleCharacterIdxList();
    m_HyperTagResult = inlineParser.results();
    m_HyperRegionResult = regionParser.results();
    for (const auto& [id, region] : *m_HyperRegionResult)
        ProcessHyperRegion(region);
    return output;
}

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
    RefreshCharacterVertInfo();
    m_BestFitMultiplier = 1;
    if (ResizeTextForBestFit()) {
        float m = static_cast<float>(cachedTextGenerator().FontSizeUsedForBestFit()) /
                  static_cast<float>(ResizeTextMaxSize() - 1) / PixelsPerUnit();
        m_BestFitMultiplier = std::clamp(m, 0.0f, 1.0f);
    }
}

bool CHyperText::IsCharacterVisible(std::int32_t textIdx, char32_t character, const Platform::UICharInfo& info) const {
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
    for (std::size_t i = 0; i < text.size() && i < characters.size(); ++i) {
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
