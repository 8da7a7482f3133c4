/*
 * Builds the meshes of UI graphics on demand. Image's setters and a changed text mark the vertices
 * dirty; Rebuild then clears the mesh, has the subclass fill it through OnPopulateMesh and passes
 * it to the mesh effects. Image composes its mesh from textured quads, while Text copies the quads
 * its generator laid out. Both work in the rectangle of the object's RectTransform.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

// The default is created per graphic and kept, so changing it does not touch other graphics.
// Setting a null material brings a fresh default on the next call.
std::shared_ptr<Material> Graphic::GetMaterial() {
    if (!m_material)
        m_material = std::make_shared<Material>("UI/Default", "Default UI Material");
    return m_material;
}

std::shared_ptr<Canvas> Graphic::GetCanvas() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponentInParent<Canvas>() : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    return rect ? rect->GetRect() : Rect{};
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    m_sprite = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
    m_overrideSprite = std::move(sprite);
    SetVerticesDirty();
}

bool Image::HasBorder() const {
    auto sprite = ActiveSprite();
    if (!sprite)
        return false;
    // Border order is left, bottom, right, top, as OnPopulateMesh applies it.
    auto b = sprite->Border();
    return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
}

void Image::SetType(Type type) {
    m_type = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    m_fillMethod = method;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    // Out-of-range amounts are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    m_fillAmount = amount < 0 ? 0 : amount > 1 ? 1 : amount;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool value) {
    m_fillCenter = value;
    SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float value) {
    m_pixelsPerUnitMultiplier = value;
    SetVerticesDirty();
}

// Converts border pixels to rectangle units. A sprite at 200 pixels per unit with a multiplier of
// 2 gives 200 / 100 * 2 = 4, so an 8-pixel border is 2 units wide. Without a sprite the result is
// the multiplier alone.
float Image::PixelsPerUnit() const {
    auto sprite = ActiveSprite();
    float spritePixels = sprite ? sprite->PixelsPerUnit() : kReferencePixelsPerUnit;
    return spritePixels / kReferencePixelsPerUnit * m_pixelsPerUnitMultiplier;
}

namespace {

// Appends four corners clockwise from the bottom left and two triangles sharing the diagonal.
// Indices start at the current vertex count, so repeated calls build up one mesh.
void Quad(VertexHelper& vh, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 color) {
    int n = vh.CurrentVertCount();
    auto vertex = [&](float x, float y, float u, float v) {
        UIVertex vert;
        vert.position = {x, y, 0};
        vert.color = color;
        vert.uv0 = {u, v, 0, 0};
        vh.AddVert(vert);
    };
    vertex(min.x, min.y, uvMin.x, uvMin.y);
    vertex(min.x, max.y, uvMin.x, uvMax.y);
    vertex(max.x, max.y, uvMax.x, uvMax.y);
    vertex(max.x, min.y, uvMax.x, uvMin.y);
    vh.AddTriangle(n, n + 1, n + 2);
    vh.AddTriangle(n + 2, n + 3, n);
}

} // namespace

void Image::OnPopulateMesh(VertexHelper& vh) {
    auto sprite = ActiveSprite();
    // Without a sprite the quad covers the full 0..1 UV range.
    Vector4 outer = sprite ? sprite->OuterUV() : Vector4{0, 0, 1, 1};
    auto r = GetPixelAdjustedRect();
    auto color = Color32::From(GetColor());
    Vector2 min{r.x, r.y};
    Vector2 max{r.x + r.width, r.y + r.height};
    Vector2 uvMin{outer.x, outer.y};
    Vector2 uvMax{outer.z, outer.w};
    // HasBorder is false without an active sprite, so `sprite` can be dereferenced inside this
    // branch.
    if (m_type == Type::Sliced && HasBorder()) {
        Vector4 inner = sprite->InnerUV();
        Vector4 border = sprite->Border();
        float p = PixelsPerUnit();
        // The cuts keep borders at a fixed size while the middle stretches: for x from 0 to 100,
        // borders of 10 left and 20 right and p = 2, they fall at 0, 5, 90 and 100. The UV cuts
        // below pair with them index by index.
        float xs[4] = {min.x, min.x + border.x / p, max.x - border.z / p, max.x};
        float ys[4] = {min.y, min.y + border.y / p, max.y - border.w / p, max.y};
        float us[4] = {outer.x, inner.x, inner.z, outer.z};
        float vs[4] = {outer.y, inner.y, inner.w, outer.w};
        // i counts columns from the left and j rows from the bottom; i = j = 1 is the centre cell.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (m_fillCenter || i != 1 || j != 1)
                    Quad(vh, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
        return;
    }
    // Position and UV shrink by the same fraction, so the sprite is cropped instead of squeezed:
    // at 0.25 a width of 200 becomes 50 and U from 0 to 1 ends at 0.25.
    if (m_type == Type::Filled && m_fillMethod == FillMethod::Horizontal) {
        max.x = min.x + (max.x - min.x) * m_fillAmount;
        uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * m_fillAmount;
    } else if (m_type == Type::Filled && m_fillMethod == FillMethod::Vertical) {
        max.y = min.y + (max.y - min.y) * m_fillAmount;
        uvMax.y = uvMin.y + (uvMax.y - uvMin.y) * m_fillAmount;
    }
    Quad(vh, min, max, uvMin, uvMax, color);
}

void Image::SetNativeSize() {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    if (m_sprite && rect)
        rect->SetSize(m_sprite->Size());
}

void Graphic::Rebuild() {
    if (!m_verticesDirty)
        return;
    // Cleared before filling, so a SetVerticesDirty call made during population or by an effect
    // survives and causes another rebuild next time.
    m_verticesDirty = false;
    m_mesh.Clear();
    // Effects come after the fill and run in component order, each working on the mesh the
    // previous one left.
    OnPopulateMesh(m_mesh);
    if (auto owner = GetSceneObject())
        for (const auto& effect : owner->GetComponents<BaseMeshEffect>())
            if (effect->IsActiveAndEnabled())
                effect->ModifyMesh(m_mesh);
}

void Text::SetText(std::string text) {
    // Setting the same text again costs neither a mesh rebuild nor a layout request.
    if (text == m_text)
        return;
    m_text = std::move(text);
    SetVerticesDirty();
    SetLayoutDirty();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.font = m_font;
    s.fontSize = m_fontSize;
    s.richText = m_richText;
    s.lineSpacing = m_lineSpacing;
    s.pixelsPerUnit = m_pixelsPerUnit;
    s.color = GetColor();
    s.generationExtents = extents;
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    // Without a RectTransform the pivot falls back to the centre.
    s.pivot = rect ? rect->GetPivot() : Vector2{0.5f, 0.5f};
    s.horizontalOverflow = m_overflow;
    s.resizeTextForBestFit = m_bestFit;
    s.resizeTextMaxSize = m_bestFitMax;
    s.resizeTextMinSize = m_bestFitMin;
    return s;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    Vector2 extents = rect ? rect->GetSize() : Vector2{};
    // When generation fails the mesh stays empty, as Rebuild has already cleared it. The string
    // comes from the virtual GetText, so a subclass can supply different text to draw.
    if (!m_generator.Populate(GetText(), GetGenerationSettings(extents)))
        return;
    const auto& verts = m_generator.Verts();
    // Only whole groups of four become quads: 10 vertices give two quads and the last two are
    // ignored.
    for (std::size_t i = 0; i + 4 <= verts.size(); i += 4)
        vh.AddUIVertexQuad({verts[i], verts[i + 1], verts[i + 2], verts[i + 3]});
}

} // namespace Platform
