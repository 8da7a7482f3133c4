// platform/ui/Graphic.h
//
// Graphic — a UI component that draws into its canvas and can be hit by the graphic raycaster: a colour, the
// raycast-target switch and its mesh. Marking the vertices dirty asks for a rebuild; Rebuild() (the canvas's
// pre-render step, or "rebuild now") refills the mesh through OnPopulateMesh when it is dirty, then lets the
// mesh effects of its object modify it (BaseMeshEffect.h). Image (a sprite)
// and RawImage (a texture) hold their data only; Text lays its string out with the text generator.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/TextGenerator.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/VertexHelper.h"

namespace Platform {

class Canvas;
class Font;
class Material;
class Sprite;
class Texture2D;

class Graphic : public UIBehaviour {
public:
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    // The material it draws with: the one set, else its own default UI material, made on first use.
    std::shared_ptr<Material> GetMaterial();
    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }
    // The nearest canvas at or above the graphic's object, or null.
    std::shared_ptr<Canvas> GetCanvas() const;

    virtual void SetVerticesDirty() { m_verticesDirty = true; }
    virtual void SetLayoutDirty() { ++m_layoutDirtyCount; }
    bool IsVerticesDirty() const { return m_verticesDirty; }
    int LayoutDirtyCount() const { return m_layoutDirtyCount; }
    // Refills the mesh when the vertices are dirty (the pre-render step of the canvas update).
    void Rebuild();
    const VertexHelper& Mesh() const { return m_mesh; }

protected:
    // Fills `vh` (already cleared) with the graphic's mesh.
    virtual void OnPopulateMesh(VertexHelper& /*vh*/) {}

private:
    Color m_color = Color::White();
    std::shared_ptr<Material> m_material;
    bool m_raycastTarget = true;
    bool m_verticesDirty = true;
    int m_layoutDirtyCount = 0;
    VertexHelper m_mesh;
};

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    // Sizes the image's rectangle to the sprite's pixel size; nothing without a sprite or a rectangle.
    void SetNativeSize();

private:
    std::shared_ptr<Sprite> m_sprite;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture2D> texture) { m_texture = std::move(texture); }

private:
    std::shared_ptr<Texture2D> m_texture;
};

class Text : public Graphic {
public:
    virtual const std::string& GetText() const { return m_text; }
    // Marks the vertices and the layout dirty when the text changes.
    virtual void SetText(std::string text);
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    std::shared_ptr<Font> GetFont() const { return m_font; }
    void SetFont(std::shared_ptr<Font> font) { m_font = std::move(font); }
    bool SupportRichText() const { return m_richText; }
    void SetSupportRichText(bool value) { m_richText = value; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    void SetPixelsPerUnit(float value) { m_pixelsPerUnit = value; }
    float LineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float value) { m_lineSpacing = value; }
    bool ResizeTextForBestFit() const { return m_bestFit; }
    void SetResizeTextForBestFit(bool value) { m_bestFit = value; }
    int ResizeTextMaxSize() const { return m_bestFitMax; }
    void SetResizeTextMaxSize(int value) { m_bestFitMax = value; }
    int ResizeTextMinSize() const { return m_bestFitMin; }
    void SetResizeTextMinSize(int value) { m_bestFitMin = value; }
    HorizontalWrapMode HorizontalOverflow() const { return m_overflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { m_overflow = mode; }
    VerticalWrapMode VerticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { m_verticalOverflow = mode; }
    TextAnchor Alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor anchor) { m_alignment = anchor; }

    // The settings for laying the text out in `extents` (the rectangle's size, its pivot).
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // The generator of the last mesh population, and a second one for layout-only probes.
    TextGenerator& cachedTextGenerator() { return m_generator; }
    TextGenerator& cachedTextGeneratorForLayout() { return m_layoutGenerator; }
    // Drops the generator's cached layout, so the next population lays out again.
    void InvalidateGenerator() { m_generator.Invalidate(); }

protected:
    // Lays the text out in the rectangle and adds one quad per four generated vertices.
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::string m_text;
    std::shared_ptr<Font> m_font;
    int m_fontSize = 14;
    bool m_richText = true;
    float m_pixelsPerUnit = 1;
    float m_lineSpacing = 1;
    bool m_bestFit = false;
    int m_bestFitMax = 40;
    int m_bestFitMin = 10;
    HorizontalWrapMode m_overflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Overflow;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    TextGenerator m_generator;
    TextGenerator m_layoutGenerator;
};

} // namespace Platform
