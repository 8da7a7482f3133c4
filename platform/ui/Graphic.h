// platform/ui/Graphic.h
//
// Graphic — a UI component that draws into its canvas and can be hit by the graphic raycaster: a colour, the
// raycast-target switch and its mesh. Marking the vertices dirty asks for a rebuild; Rebuild() (the canvas's
// pre-render step, or "rebuild now") refills the mesh through OnPopulateMesh when it is dirty, then lets the
// mesh effects of its object modify it (BaseMeshEffect.h). Image draws a sprite (image.h below); RawImage
// (a texture) holds its data only; Text lays its string out with the text generator.
//
// Image: the sprite (or the override sprite, which wins when set), the image type (simple, sliced, tiled,
// filled), the fill method, amount (clamped to 0..1) and centre switch, and the pixels per unit (the sprite's
// over the canvas's reference of 100, times the multiplier). Its mesh, headless: a quad over the rectangle with
// the sprite's outer UV for simple, tiled and radially filled images; nine quads cut at the borders for a sliced
// image whose sprite has a border (the centre dropped when fill centre is off); for a horizontal or vertical
// fill, the quad cut at the fill amount from the left or bottom.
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
    // The rectangle of the graphic's transform (canvases here do not snap to pixels); zero without one.
    Rect GetPixelAdjustedRect() const;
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
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    static constexpr float kReferencePixelsPerUnit = 100;

    std::shared_ptr<Sprite> GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    std::shared_ptr<Sprite> GetOverrideSprite() const { return m_overrideSprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
    // The override sprite when set, else the sprite.
    std::shared_ptr<Sprite> ActiveSprite() const { return m_overrideSprite ? m_overrideSprite : m_sprite; }
    // True when the active sprite has a border on any side.
    bool HasBorder() const;
    // Sizes the image's rectangle to the sprite's pixel size; nothing without a sprite or a rectangle.
    void SetNativeSize();

    Type GetType() const { return m_type; }
    void SetType(Type type);
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method);
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);
    bool FillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool value);
    float PixelsPerUnitMultiplier() const { return m_pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float value);
    float PixelsPerUnit() const;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Sprite> m_sprite;
    std::shared_ptr<Sprite> m_overrideSprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1;
    bool m_fillCenter = true;
    float m_pixelsPerUnitMultiplier = 1;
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
    TextGenerator m_generator;
    TextGenerator m_layoutGenerator;
};

} // namespace Platform
