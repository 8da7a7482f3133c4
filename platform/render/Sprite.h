// platform/render/Sprite.h
//
// Sprite — a named image region as UI images show it: its size in pixels and, where a texture backs it, the
// texture, the rectangle in it, the pivot and the pixels per unit; the measures a sliced image reads: outer and
// inner UV rectangles (x min, y min, x max, y max), padding and border (left, bottom, right, top) in sprite
// pixels. A sprite made by name alone has no texture, zero measures and an outer UV of the whole texture.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class Texture2D;

class Sprite : public Object {
public:
    explicit Sprite(std::string name, Vector2 size = {}) : Object(std::move(name)), m_size(size) {}

    // A sprite over `rect` of `texture` (pixels, row 0 at the bottom); its UVs are the rectangle's share of the
    // texture, inner UV equal to outer (no border). A null texture, or a rectangle that is empty or leaves the
    // texture, throws std::invalid_argument.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100);

    Vector2 Size() const { return m_size; }
    std::shared_ptr<Texture2D> GetTexture() const { return m_texture; }
    Rect GetRect() const { return m_rect; }
    Vector2 GetPivot() const { return m_pivot; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }

    Vector4 OuterUV() const { return m_outerUV; }
    Vector4 InnerUV() const { return m_innerUV; }
    Vector4 Padding() const { return m_padding; }
    Vector4 Border() const { return m_border; }
    // As the sprite editor sets them.
    void SetMeasures(Vector4 outerUV, Vector4 innerUV, Vector4 padding, Vector4 border) {
        m_outerUV = outerUV;
        m_innerUV = innerUV;
        m_padding = padding;
        m_border = border;
    }

private:
    Vector2 m_size;
    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100;
    Vector4 m_outerUV{0, 0, 1, 1};
    Vector4 m_innerUV{0, 0, 1, 1};
    Vector4 m_padding;
    Vector4 m_border;
};

} // namespace Platform
