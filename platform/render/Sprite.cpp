/*
 * Builds a sprite from a checked rectangle of a texture, deriving its size and UVs from that
 * rectangle.
 */
#include "platform/render/Sprite.h"

#include <stdexcept>

#include "platform/render/Texture2D.h"

namespace Platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture)
        throw std::invalid_argument("Sprite::Create: no texture");
    auto width = static_cast<float>(texture->Width());
    auto height = static_cast<float>(texture->Height());
    // Written as a negated conjunction so that a NaN in the rectangle fails the test too and
    // throws.
    if (!(rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width &&
          rect.y + rect.height <= height))
        throw std::invalid_argument("Sprite::Create: the rectangle is empty or leaves the texture");
    // The name is read here, before the texture pointer is moved into the sprite.
    auto sprite = std::make_shared<Sprite>(texture->GetName(), Vector2{rect.width, rect.height});
    sprite->m_texture = std::move(texture);
    sprite->m_rect = rect;
    sprite->m_pivot = pivot;
    sprite->m_pixelsPerUnit = pixelsPerUnit;
    // A 64 by 32 rectangle at (32, 0) in a 128 by 64 texture gives (0.25, 0, 0.75, 0.5).
    Vector4 uv{rect.x / width, rect.y / height, (rect.x + rect.width) / width, (rect.y + rect.height) / height};
    sprite->m_outerUV = uv;
    sprite->m_innerUV = uv;
    return sprite;
}

} // namespace Platform
