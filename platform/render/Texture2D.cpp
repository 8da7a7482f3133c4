#include "platform/render/Texture2D.h"

#include <stdexcept>
#include <string>

namespace Platform {

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Texture2D: width and height must be at least 1");
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color::Clear());
}

std::size_t Texture2D::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("Texture2D: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the texture");
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    m_pixels[Index(x, y)] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
    return m_pixels[Index(x, y)];
}

} // namespace Platform
