#include "devops/core/RectTransformEx.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace Devops::Core {

eAnchorType RectTransformEx::GetAnchorType(const Platform::RectTransform& rect) {
    const auto min = rect.GetAnchorMin();
    const auto max = rect.GetAnchorMax();
    const float dx = min.x - max.x;
    const float dy = min.y - max.y;
    if (dx * dx + dy * dy >= 9.999999e-11f)
        return eAnchorType::Unknow;
    const float x = min.x;
    const float y = min.y;
    if (std::fabs(x - 0.5f) < 0.001f && std::fabs(y - 0.5f) < 0.001f)
        return eAnchorType::Center;
    if (x < 0.001f)
        return y < 0.001f ? eAnchorType::LeftBottom : y > 0.999f ? eAnchorType::LeftTop : eAnchorType::Left;
    if (x > 0.999f)
        return y < 0.001f ? eAnchorType::RightBottom : y > 0.999f ? eAnchorType::RightTop : eAnchorType::Right;
    return y < 0.001f ? eAnchorType::Bottom : y > 0.999f ? eAnchorType::Top : eAnchorType::Unknow;
}

bool RectTransformEx::IsNearSide_horizontal(const Platform::RectTransform& rect, float& distance,
                                            eAnchorType& anchorType) {
    anchorType = GetAnchorType(rect);
    switch (anchorType) {
    case eAnchorType::RightTop:
    case eAnchorType::Right:
    case eAnchorType::RightBottom:
    case eAnchorType::LeftBottom:
    case eAnchorType::Left:
    case eAnchorType::LeftTop:
        distance = std::fabs(rect.GetAnchoredPosition().x);
        return true;
    default:
        distance = 0;
        return false;
    }
}

bool RectTransformEx::IsNearSide_vertical(const Platform::RectTransform& rect, float& distance,
                                          eAnchorType& anchorType) {
    anchorType = GetAnchorType(rect);
    switch (anchorType) {
    case eAnchorType::Top:
    case eAnchorType::RightTop:
    case eAnchorType::LeftTop:
    case eAnchorType::RightBottom:
    case eAnchorType::Bottom:
    case eAnchorType::LeftBottom:
        distance = std::fabs(rect.GetAnchoredPosition().y);
        return true;
    default:
        distance = 0;
        return false;
    }
}

void RectTransformEx::ResetAnchor(Platform::RectTransform& rect, Platform::Vector2 anchorCenter) {
    const auto oldMin = rect.GetAnchorMin();
    const auto oldMax = rect.GetAnchorMax();
    const auto oldPosition = rect.GetAnchoredPosition();
    const auto area = rect.GetRect();
    Platform::Vector2 parentSize{0, 0};
    if (auto parent = std::dynamic_pointer_cast<Platform::RectTransform>(rect.GetParent())) {
        const auto parentRect = parent->GetRect();
        parentSize = {parentRect.width, parentRect.height};
    }
    rect.SetAnchorMin(anchorCenter);
    rect.SetAnchorMax(anchorCenter);
    rect.SetSize(area.width, area.height);
    const Platform::Vector2 oldCenter{(oldMin.x + oldMax.x) / 2, (oldMin.y + oldMax.y) / 2};
    rect.SetAnchoredPosition({oldPosition.x - (anchorCenter.x - oldCenter.x) * parentSize.x,
                              oldPosition.y - (anchorCenter.y - oldCenter.y) * parentSize.y});
}

} // namespace Devops::Core
