/*
 * Measures a label's one-line width with the text generator, and applies preferred sizes to a
 * rectangle one axis at a time.
 */
#include "platform/ui/ContentSizeFitter.h"

#include <algorithm>
#include <limits>

#include "platform/engine/SceneObject.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

float TextMeshText::PreferredWidth() {
    if (!GetFont() || GetText().empty())
        return 0;
    auto settings = GetGenerationSettings({0, 0});
    // Wrapping and best fit would both make the measured width depend on the rectangle, which is
    // given here as zero size.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.resizeTextForBestFit = false;
    auto& generator = cachedTextGeneratorForLayout();
    if (!generator.Populate(GetText(), settings) || generator.Characters().empty())
        return 0;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    // The width spans the outermost character edges: cursors 0 and 10 with widths 10 and 8 give
    // 18, or 9 at 2 pixels per unit.
    for (const auto& c : generator.Characters()) {
        left = std::min(left, c.cursorPos.x);
        right = std::max(right, c.cursorPos.x + c.charWidth);
    }
    return right > left ? (right - left) / settings.pixelsPerUnit : 0;
}

void ContentSizeFitter::SetLayoutHorizontal() {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    // Height is read back and passed unchanged, so this axis never disturbs the other.
    if (m_horizontalFit == FitMode::PreferredSize && rect)
        rect->SetSize({LayoutUtility::GetPreferredWidth(*rect), rect->GetSize().y});
}

void ContentSizeFitter::SetLayoutVertical() {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    if (m_verticalFit == FitMode::PreferredSize && rect)
        rect->SetSize({rect->GetSize().x, LayoutUtility::GetPreferredHeight(*rect)});
}

} // namespace Platform
