#include "foliage-graph/Extensions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "framework/core/filesystem/VirtualPath.h"
#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {
constexpr std::int32_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

template <class Encode>
bool Save(const Platform::Texture2D& tex, std::string_view name, std::string_view extension, Encode encode) {
    const std::string path = Extensions::ExportPath(Platform::Application::DataPath(), name, extension);
    return !path.empty() && WriteFile(path, encode(tex));
}
} // namespace

bool Extensions::InRange(Platform::Rect rect, Platform::Vector3 pos) {
    const float cx = rect.x + rect.width / 2, cz = rect.y + rect.height / 2;
    const float dx = pos.x - cx, dz = pos.z - cz;
    return dx * dx + dz * dz < (rect.width / 2) * (rect.width / 2);
}

Platform::Vector3 Extensions::ToDir(float angle) {
    const float a = angle * 0.017453292f;
    return {std::sin(a), 0, std::cos(a)};
}

float Extensions::ToAngle(Platform::Vector3 dir) {
    return std::atan2(dir.x, dir.z) * 57.29578f;
}

bool Extensions::Intersects(Platform::Rect r1, Platform::Rect r2) {
    return !(r2.x + r2.width < r1.x || r1.x + r1.width < r2.x || r2.y + r2.height < r1.y || r1.y + r1.height < r2.y);
}

bool Extensions::Intersects(Platform::Rect r1, const std::vector<Platform::Rect>& rects) {
    for (const auto& r : rects)
        if (Intersects(r1, r))
            return true;
    return false;
}

bool Extensions::Contains(Platform::Rect r1, Platform::Rect r2) {
    return r1.x < r2.x && r1.y < r2.y && r1.x + r1.width > r2.x + r2.width && r1.y + r1.height > r2.y + r2.height;
}

std::int32_t Extensions::BitCount(std::uint32_t n) {
    std::int32_t count = 0;
    while (n != 0) {
        count += kNibbleBits[n & 15u];
        if (n <= 15u)
            break;
        n >>= 4;
    }
    return count;
}

std::int32_t Extensions::RoundfToInt(float f) {
    return static_cast<std::int32_t>(std::floor(f + 0.5f));
}

void Extensions::Subtract(std::vector<float>& data, const std::vector<float>& mask) {
    if (mask.size() < data.size())
        throw std::out_of_range("Extensions::Subtract: mask shorter than data");
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::max(data[i] - mask[i], 0.0f);
}

void Extensions::Add(Matrix& data, const Matrix& m) {
    data.Add(m);
    float* a = data.data();
    for (std::int32_t i = 0; i < data.count; ++i)
        a[i] = std::min(a[i], 1.0f);
}

void Extensions::Fill(std::vector<float>& data, const std::vector<float>& m) {
    if (m.size() < data.size())
        throw std::out_of_range("Extensions::Fill: source shorter than data");
    std::copy_n(m.begin(), data.size(), data.begin());
}

void Extensions::WriteZeroToTexture(Platform::Texture2D& tex) {
    for (int y = 0; y < tex.Height(); ++y)
        for (int x = 0; x < tex.Width(); ++x)
            tex.SetPixel(x, y, Platform::Color::Clear());
    tex.Apply();
}

void Extensions::WriteToTexture(Platform::Texture2D& tex, const Matrix& buffer) {
    const int w = tex.Width();
    const std::size_t n = buffer.array->size();
    for (int y = 0; y < tex.Height(); ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            tex.SetPixel(x, y, {0, 0, 0, at < n ? (*buffer.array)[at] : 0.0f});
        }
}

void Extensions::WriteToTexture01(Platform::Texture2D& tex, const Matrix& buffer) {
    WriteToTexture(tex, buffer);
    tex.Apply();
}

void Extensions::WriteRToTexture(Platform::Texture2D& tex, const Matrix& m) {
    auto raw = tex.GetRawFloatData();
    std::copy_n(m.array->begin(), std::min(raw.size(), m.array->size()), raw.begin());
    tex.Apply();
}

void Extensions::CopyTexture(const Platform::Texture2D& src, Platform::Texture2D& dst) {
    const int W = dst.Width(), w = src.Width();
    const float step = static_cast<float>(w) / static_cast<float>(W);
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < W; ++j) {
            const int sx = std::min(static_cast<int>(step * static_cast<float>(j)), w - 1);
            const int sy = std::min(static_cast<int>(step * static_cast<float>(i)), src.Height() - 1);
            if (i < dst.Height())
                dst.SetPixel(j, i, src.GetPixel(sx, sy));
        }
    dst.Apply();
}

bool Extensions::IdenticalTo(const Platform::AnimationCurve* c1, const Platform::AnimationCurve* c2) {
    return c1 && c2 && c1->keys == c2->keys;
}

std::string Extensions::ExportPath(std::string_view dataFolder, std::string_view name, std::string_view extension) {
    const bool bad = name.empty() || name.find('/') != std::string_view::npos ||
                     name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
                     name.find("..") != std::string_view::npos;
    if (bad) {
        std::string shown(name);
        for (char& c : shown)
            if (c == '\0')
                c = '?';
        Platform::Log::Error(kExportRefused + shown);
        return {};
    }
    try {
        return Vorex::Core::FileSystem::VirtualPath::Resolve(dataFolder, std::string(name) + std::string(extension));
    } catch (const Vorex::Core::FileSystem::VirtualPathRefused& e) {
        Platform::Log::Error(kExportRefused + std::string(name) + " (" + e.what() + ")");
        return {};
    }
}

bool Extensions::SaveToPNG(const Platform::Texture2D& tex, std::string_view name) {
    return Save(tex, name, ".png",
                [](const Platform::Texture2D& t) { return Platform::ImageConversion::EncodeToPNG(t); });
}

bool Extensions::SaveToTGA(const Platform::Texture2D& tex, std::string_view name) {
    return Save(tex, name, ".tga",
                [](const Platform::Texture2D& t) { return Platform::ImageConversion::EncodeToTGA(t); });
}

bool Extensions::SaveToEXR(const Platform::Texture2D& tex, std::string_view name) {
    return Save(tex, name, ".exr",
                [](const Platform::Texture2D& t) { return Platform::ImageConversion::EncodeToEXR(t); });
}

float Extensions::ParseFloat(std::string_view s) {
    const std::string original(s);
    if (const auto eq = s.find('='); eq != std::string_view::npos)
        s = s.substr(eq + 1);
    std::string_view t = s;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    float value = 0;
    if (!t.empty()) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec == std::errc() && end == t.data() + t.size())
            return value;
        // Then as the current locale writes numbers (a decimal comma, say).
        const std::string text(t);
        char* stop = nullptr;
        value = std::strtof(text.c_str(), &stop);
        if (stop && *stop == '\0' && stop != text.c_str())
            return value;
    }
    throw std::invalid_argument(kParseFloatError + original);
}

std::string Extensions::LastTierMatch(const std::string& name) {
    static const std::regex word(TierMatchWord());
    std::string last;
    for (auto it = std::sregex_iterator(name.begin(), name.end(), word); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

std::string Extensions::GetSavePath() {
    return Platform::Application::DataPath() + "/foliage/heightmapfile/";
}

std::vector<const Platform::Reflection::FieldMember*> Extensions::UsableFields(const Platform::Reflection::Type& type,
                                                                               bool nonPublic, bool includeStatic) {
    std::vector<const Platform::Reflection::FieldMember*> fields;
    for (const auto& f : type.Fields()) {
        if ((!f.isPublic && !nonPublic) || (f.isStatic && !includeStatic) || f.isLiteral || f.isPointer ||
            f.notSerialized)
            continue;
        fields.push_back(&f);
    }
    return fields;
}

} // namespace FoliageGraph
