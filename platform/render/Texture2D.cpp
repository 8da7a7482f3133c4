#include "platform/render/Texture2D.h"

#include <stdexcept>
#include <string>

#include "platform/process/ProcessReset.h"

namespace Platform {

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Texture2D: width and height must be at least 1");
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color::Clear());
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : Texture2D(width, height) {
    m_format = format;
    m_mipChain = mipChain;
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

void Texture2D::CopyPixels(const Texture2D& source) {
    if (source.m_width != m_width || source.m_height != m_height)
        throw std::invalid_argument("Texture2D: CopyPixels needs a texture of the same size");
    m_pixels = source.m_pixels;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> pixels;
    pixels.reserve(m_pixels.size());
    for (const auto& c : m_pixels)
        pixels.push_back(Color32::From(c));
    return pixels;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != m_pixels.size())
        throw std::invalid_argument("Texture2D: SetPixels32 needs one colour per pixel");
    for (std::size_t i = 0; i < pixels.size(); ++i)
        m_pixels[i] = {pixels[i].r / 255.0f, pixels[i].g / 255.0f, pixels[i].b / 255.0f, pixels[i].a / 255.0f};
}

namespace {
std::shared_ptr<Texture2D>& White() {
    static std::shared_ptr<Texture2D> white;
    return white;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.whiteTexture", [] { White().reset(); });
} // namespace

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    auto& white = White();
    if (!white) {
        white = std::make_shared<Texture2D>(4, 4);
        white->SetName("White");
        for (auto& texel : white->GetRawTextureData())
            texel = Color::White();
    }
    return white;
}

} // namespace Platform
