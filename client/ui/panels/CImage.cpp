/*
 * Builds the mesh of a border-sliced image cut short along its fill axis. OnPopulateMesh picks
 * this path or the base one; GenerateSlicedSprite then lays four position lines and four UV lines
 * per axis into the scratch arrays, moves the position lines of the fill axis and emits the quads
 * between neighbouring lines through AddQuad. The scratch arrays are rewritten on each build, so
 * nothing in them carries over.
 */
#include "client/ui/panels/CImage.h"

#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {

using Platform::Vector2;
using Platform::Vector4;

void CImage::OnPopulateMesh(Platform::VertexHelper& vh) {
    // Radial fills, and sprites without a border, have no straight caps to preserve and go to the
    // base mesh.
    bool clipped = GetType() == Type::Filled && m_SlicedClipMode &&
                   (GetFillMethod() == FillMethod::Horizontal || GetFillMethod() == FillMethod::Vertical) &&
                   HasBorder();
    if (clipped)
        GenerateSlicedSprite(vh);
    else
        Platform::Image::OnPopulateMesh(vh);
}

void CImage::GenerateSlicedSprite(Platform::VertexHelper& toFill) {
    auto sprite = ActiveSprite();
    Vector4 outer = sprite ? sprite->OuterUV() : Vector4{};
    Vector4 inner = sprite ? sprite->InnerUV() : Vector4{};
    Vector4 padding = sprite ? sprite->Padding() : Vector4{};
    Vector4 border = sprite ? sprite->Border() : Vector4{};

    auto rect = GetPixelAdjustedRect();
    float p = PixelsPerUnit();
    Vector4 adjusted = GetAdjustedBorders({border.x / p, border.y / p, border.z / p, border.w / p}, rect);
    padding = {padding.x / p, padding.y / p, padding.z / p, padding.w / p};

    s_VertScratch[0] = {padding.x, padding.y};
    s_VertScratch[3] = {rect.width - padding.z, rect.height - padding.w};
    s_VertScratch[1] = {adjusted.x, adjusted.y};
    s_VertScratch[2] = {rect.width - adjusted.z, rect.height - adjusted.w};
    for (auto& line : s_VertScratch) {
        line.x += rect.x;
        line.y += rect.y;
    }
    // The UV lines are not cut with the positions, so a shortened middle squeezes its whole
    // texture range instead of cropping it.
    s_UVScratch[0] = {outer.x, outer.y};
    s_UVScratch[1] = {inner.x, inner.y};
    s_UVScratch[2] = {inner.z, inner.w};
    s_UVScratch[3] = {outer.z, outer.w};

    // The cut lines of the fill axis.
    auto axis = [&](int i) -> float& {
        // Returns a reference, so assigning to axis(i) moves the line itself; c0 to c3 below hold
        // the positions from before the cut.
        return GetFillMethod() == FillMethod::Horizontal ? s_VertScratch[i].x : s_VertScratch[i].y;
    };
    float f = FillAmount();
    float c0 = axis(0);
    float c1 = axis(1);
    float c2 = axis(2);
    float c3 = axis(3);
    if (f >= (c1 - c0) / (c3 - c0)) {
        float d = (1 - f) * (c2 - c0);
        axis(2) = c2 - d;
        axis(3) = c3 - d;
    } else if (f > 0) {
        axis(3) = c3 - c2 + c1;
        axis(2) = c1;
    } else {
        // An empty fill collapses the lines onto the start, leaving quads of no area.
        axis(1) = axis(2) = axis(3) = c0;
    }

    toFill.Clear();
    auto color = Platform::Color32::From(GetColor());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (!FillCenter() && i == 1 && j == 1)
                continue;
            AddQuad(toFill, {s_VertScratch[i].x, s_VertScratch[j].y}, {s_VertScratch[i + 1].x, s_VertScratch[j + 1].y},
                    color, {s_UVScratch[i].x, s_UVScratch[j].y}, {s_UVScratch[i + 1].x, s_UVScratch[j + 1].y});
        }
}

void CImage::AddQuad(Platform::VertexHelper& vertexHelper, Vector2 posMin, Vector2 posMax, Platform::Color32 color,
                     Vector2 uvMin, Vector2 uvMax) {
    // Must be read before the vertices are added, since the triangles index from the first new
    // one. The corners run lower left, upper left, upper right, lower right, and both triangles
    // share the diagonal from n to n + 2.
    int n = vertexHelper.CurrentVertCount();
    auto vertex = [&](Vector2 position, Vector2 uv) {
        Platform::UIVertex v;
        v.position = {position.x, position.y, 0};
        v.color = color;
        v.uv0 = {uv.x, uv.y, 0, 0};
        vertexHelper.AddVert(v);
    };
    vertex(posMin, uvMin);
    vertex({posMin.x, posMax.y}, {uvMin.x, uvMax.y});
    vertex(posMax, uvMax);
    vertex({posMax.x, posMin.y}, {uvMax.x, uvMin.y});
    vertexHelper.AddTriangle(n, n + 1, n + 2);
    vertexHelper.AddTriangle(n + 2, n + 3, n);
}

Vector4 CImage::GetAdjustedBorders(Vector4 border, Platform::Rect adjustedRect) const {
    auto own = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    Platform::Rect original = own ? own->GetRect() : Platform::Rect{};
    // x axis: left (x) and right (z); y axis: bottom (y) and top (w).
    auto fit = [](float& low, float& high, float ownSize, float adjustedSize) {
        // An own size of zero, also the result without a RectTransform, skips the scaling and
        // avoids a division by zero.
        if (ownSize != 0) {
            low *= adjustedSize / ownSize;
            high *= adjustedSize / ownSize;
        }
        // Shrinks both borders in proportion: 80 and 40 on a width of 100 sum to 120 and become
        // about 66.7 and 33.3.
        float sum = low + high;
        if (sum > adjustedSize && sum != 0) {
            low *= adjustedSize / sum;
            high *= adjustedSize / sum;
        }
    };
    fit(border.x, border.z, original.width, adjustedRect.width);
    fit(border.y, border.w, original.height, adjustedRect.height);
    return border;
}

} // namespace Vorex::Client::UI
