#include "platform/render/Texture2D.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/process/ProcessReset.h"

namespace Platform {

int FullMipCount(int width, int height) {
    int count = 0;
    for (unsigned side = static_cast<unsigned>(std::max(width, height)); side != 0; side >>= 1)
        ++count;
    return std::max(count, 1);
}

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Texture2D: width and height must be at least 1");
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color::Clear());
    m_mipCount = FullMipCount(width, height);
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : Texture2D(width, height) {
    m_format = format;
    if (format == TextureFormat::RFloat)
        m_floats.assign(m_pixels.size(), 0.0f);
    if (!mipChain)
        m_mipCount = 1;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, int mipCount, bool linear)
    : Texture2D(width, height) {
    m_format = format;
    if (format == TextureFormat::RFloat)
        m_floats.assign(m_pixels.size(), 0.0f);
    m_linear = linear;
    if (mipCount > 0)
        m_mipCount = std::min(mipCount, m_mipCount);
}

int Texture2D::MipWidth(int mip) const {
    return std::max(1, m_width >> mip);
}

int Texture2D::MipHeight(int mip) const {
    return std::max(1, m_height >> mip);
}

std::span<const Color> Texture2D::GetMipData(int mip) const {
    if (mip < 0 || mip >= m_mipCount)
        throw std::out_of_range("Texture2D: mip level " + std::to_string(mip) + " does not exist");
    if (mip == 0)
        return m_pixels;
    if (m_mips.size() < static_cast<std::size_t>(m_mipCount))
        m_mips.resize(static_cast<std::size_t>(m_mipCount));
    auto& level = m_mips[static_cast<std::size_t>(mip)];
    if (level.empty())
        level.assign(static_cast<std::size_t>(MipWidth(mip)) * static_cast<std::size_t>(MipHeight(mip)),
                     Color::Clear());
    return level;
}

std::span<Color> Texture2D::GetMipData(int mip) {
    const auto view = std::as_const(*this).GetMipData(mip);
    return {const_cast<Color*>(view.data()), view.size()};
}

std::size_t Texture2D::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("Texture2D: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the texture");
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    const std::size_t at = Index(x, y);
    if (m_format == TextureFormat::RFloat)
        m_floats[at] = color.r;
    else if (m_format == TextureFormat::Alpha8)
        m_pixels[at] = {0, 0, 0, Color32::From(color).a / 255.0f};
    else
        m_pixels[at] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
    const std::size_t at = Index(x, y);
    if (m_format == TextureFormat::RFloat)
        return {m_floats[at], 0, 0, 1};
    return m_pixels[at];
}

std::span<const float> Texture2D::GetRawFloatData() const {
    if (m_format != TextureFormat::RFloat)
        throw std::logic_error("Texture2D: raw float data needs an RFloat texture");
    return m_floats;
}

std::span<float> Texture2D::GetRawFloatData() {
    const auto view = std::as_const(*this).GetRawFloatData();
    return {const_cast<float*>(view.data()), view.size()};
}

void Texture2D::CopyPixels(const Texture2D& source) {
    if (source.m_width != m_width || source.m_height != m_height)
        throw std::invalid_argument("Texture2D: CopyPixels needs a texture of the same size");
    m_pixels = source.m_pixels;
    if (m_format == TextureFormat::RFloat && source.m_format == TextureFormat::RFloat)
        m_floats = source.m_floats;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> pixels;
    pixels.reserve(m_pixels.size());
    for (std::size_t i = 0; i < m_pixels.size(); ++i)
        pixels.push_back(Color32::From(m_floats.empty() ? m_pixels[i] : Color{m_floats[i], 0, 0, 1}));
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
std::shared_ptr<Texture2D>& Black() {
    static std::shared_ptr<Texture2D> black;
    return black;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.whiteTexture", [] { White().reset(); });
[[maybe_unused]] const bool kBlackResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.blackTexture", [] { Black().reset(); });

const std::shared_ptr<Texture2D>& BuiltIn(std::shared_ptr<Texture2D>& slot, const char* name, Color colour) {
    if (!slot) {
        slot = std::make_shared<Texture2D>(4, 4);
        slot->SetName(name);
        for (auto& texel : slot->GetRawTextureData())
            texel = colour;
    }
    return slot;
}
} // namespace

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    return BuiltIn(White(), "White", Color::White());
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    return BuiltIn(Black(), "Black", Color::Black());
}

} // namespace Platform
