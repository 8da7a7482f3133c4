#include "platform/ui/Graphic.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

std::shared_ptr<Material> Graphic::GetMaterial() {
    if (!m_material)
        m_material = std::make_shared<Material>("UI/Default", "Default UI Material");
    return m_material;
}

std::shared_ptr<Canvas> Graphic::GetCanvas() const {
    auto owner = GetSceneObject();
    return owner ? owner->GetComponentInParent<Canvas>() : nullptr;
}

void Image::SetNativeSize() {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    if (m_sprite && rect)
        rect->SetSize(m_sprite->Size());
}

void Graphic::Rebuild() {
    if (!m_verticesDirty)
        return;
    m_verticesDirty = false;
    m_mesh.Clear();
    OnPopulateMesh(m_mesh);
    if (auto owner = GetSceneObject())
        for (const auto& effect : owner->GetComponents<BaseMeshEffect>())
            if (effect->IsActiveAndEnabled())
                effect->ModifyMesh(m_mesh);
}

void Text::SetText(std::string text) {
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
    s.pivot = rect ? rect->GetPivot() : Vector2{0.5f, 0.5f};
    s.horizontalOverflow = m_overflow;
    s.verticalOverflow = m_verticalOverflow;
    s.textAnchor = m_alignment;
    s.resizeTextForBestFit = m_bestFit;
    s.resizeTextMaxSize = m_bestFitMax;
    s.resizeTextMinSize = m_bestFitMin;
    return s;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    auto rect = std::dynamic_pointer_cast<RectTransform>(GetTransform());
    Vector2 extents = rect ? rect->GetSize() : Vector2{};
    if (!m_generator.Populate(GetText(), GetGenerationSettings(extents)))
        return;
    const auto& verts = m_generator.Verts();
    for (std::size_t i = 0; i + 4 <= verts.size(); i += 4)
        vh.AddUIVertexQuad({verts[i], verts[i + 1], verts[i + 2], verts[i + 3]});
}

} // namespace Platform
