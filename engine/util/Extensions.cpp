#include "engine/util/Extensions.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/util/MD5Helper.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/io/FileSystem.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

namespace ElvoraEngine {

using Platform::Rect;
using Platform::Vector3;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The whole text as a number of type T, or the standard parse's error.
template <class T> T Whole(const std::string& text, const char* kind) {
    const std::string t = Trimmed(text);
    T value{};
    const char* begin = t.data();
    if (!t.empty() && t[0] == '+')
        ++begin;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range(std::string("Value was either too large or too small for ") + kind + ": " + text);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty())
        throw std::invalid_argument(std::string("Input string was not in a correct format for ") + kind + ": " + text);
    return value;
}

std::optional<float> InvariantFloat(const std::string& text) {
    const std::string t = Trimmed(text);
    if (t.empty())
        return std::nullopt;
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    float value = 0;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

// The current locale's reading (its decimal separator), the whole text.
std::optional<float> LocaleFloat(const std::string& text) {
    const std::string t = Trimmed(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(t.c_str(), &end);
    if (errno != 0 || end != t.c_str() + t.size())
        return std::nullopt;
    return value;
}

bool ParseBool(const std::string& text) {
    std::string t = Trimmed(text);
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    throw std::invalid_argument("String was not recognized as a valid Boolean: " + text);
}

} // namespace

Vector3 Extensions::Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

Vector3 Extensions::ToDir(float angle) {
    const float a = angle * kDegToRad;
    return {std::sin(a), 0, std::cos(a)};
}

float Extensions::ToAngle(Vector3 dir) {
    return std::atan2(dir.x, dir.z) * kRadToDeg;
}

Vector3 Extensions::Lerp(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Extensions::Average(const std::vector<Vector3>& vectors) {
    Vector3 sum{};
    for (const auto& v : vectors)
        sum = sum + v;
    const float n = static_cast<float>(vectors.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

Platform::Bounds Extensions::CalculateBounds(const Platform::Bounds& aabb, const Platform::Matrix4x4& worldMatrix) {
    const Vector3 c = aabb.center, e = aabb.extents;
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p = worldMatrix.MultiplyPoint(
            {c.x + (corner & 1 ? e.x : -e.x), c.y + (corner & 2 ? e.y : -e.y), c.z + (corner & 4 ? e.z : -e.z)});
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    return {worldMatrix.MultiplyPoint(c), (hi - lo) * 0.5f};
}

bool Extensions::IntersectAABBFrustum(const std::array<Platform::Plane, 6>& planes, const Platform::Bounds& aabb) {
    return Platform::GeometryUtility::TestPlanesAABB(planes, aabb);
}

bool Extensions::InRange(const Rect& rect, Vector3 pos) {
    const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    const float dx = pos.x - cx, dz = pos.z - cy;
    return dx * dx + dz * dz < (rect.width / 2) * (rect.width / 2);
}

Rect Extensions::ToRect(Vector3 center, float range) {
    return {center.x - range, center.z - range, 2 * range, 2 * range};
}

Rect Extensions::Extend(const Rect& rect, float f) {
    return {rect.x - f, rect.y - f, rect.width + 2 * f, rect.height + 2 * f};
}

bool Extensions::Intersects(const Rect& r1, const Rect& r2) {
    return !(r2.x + r2.width < r1.x || r1.x + r1.width < r2.x || r2.y + r2.height < r1.y || r1.y + r1.height < r2.y);
}

bool Extensions::Intersects(const Rect& r1, const std::vector<Rect>& rects) {
    for (const auto& r : rects)
        if (Intersects(r1, r))
            return true;
    return false;
}

bool Extensions::Contains(const Rect& r1, const Rect& r2) {
    return r2.x > r1.x && r2.y > r1.y && r2.x + r2.width < r1.x + r1.width && r2.y + r2.height < r1.y + r1.height;
}

Rect Extensions::Clamp(const Rect& rect, float p) {
    return {rect.x, rect.y, rect.width * p, rect.height};
}
Rect Extensions::Clamp(const Rect& rect, int p) {
    return {rect.x, rect.y, static_cast<float>(p), rect.height};
}

Rect Extensions::ClampFromLeft(const Rect& rect, float p) {
    const float width = rect.width * p;
    return {rect.x + rect.width - width, rect.y, width, rect.height};
}

Rect Extensions::ClampFromLeft(const Rect& rect, int p) {
    const float width = static_cast<float>(p);
    return {rect.x + rect.width - width, rect.y, width, rect.height};
}

void Extensions::Subtract(std::vector<float>& data, const std::vector<float>& mask) {
    for (std::size_t i = 0; i < data.size() && i < mask.size(); ++i) {
        const float v = data[i] - mask[i];
        data[i] = v <= 0 ? 0 : v;
    }
}

void Extensions::Normalize(std::vector<float>& array, int width, int height, int layers, int pinnedLayer) {
    const auto at = [&](int x, int y, int layer) -> float& {
        return array[static_cast<std::size_t>((layer * height + y) * width + x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float& pinned = at(x, y, pinnedLayer);
            pinned = std::clamp(pinned, 0.0f, 1.0f);
            float others = 0;
            for (int layer = 0; layer < layers; ++layer)
                if (layer != pinnedLayer)
                    others += at(x, y, layer);
            for (int layer = 0; layer < layers; ++layer)
                if (layer != pinnedLayer)
                    at(x, y, layer) = others <= 0 ? 0 : at(x, y, layer) * (1 - pinned) / others;
        }
}

std::shared_ptr<Platform::Texture2D> Extensions::ColorTexture(int width, int height, Platform::Color color) {
    auto tex = std::make_shared<Platform::Texture2D>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tex->SetPixel(x, y, color);
    tex->Apply();
    return tex;
}

void Extensions::WriteZeroToTexture(Platform::Texture2D& tex) {
    for (int y = 0; y < tex.Height(); ++y)
        for (int x = 0; x < tex.Width(); ++x)
            tex.SetPixel(x, y, {0, 0, 0, 0});
    tex.Apply();
}

void Extensions::WriteToTexture(Platform::Texture2D& tex, const std::vector<float>& buffer) {
    for (int y = 0; y < tex.Height(); ++y)
        for (int x = 0; x < tex.Width(); ++x) {
            const auto i = static_cast<std::size_t>(y * tex.Width() + x);
            tex.SetPixel(x, y, {0, 0, 0, i < buffer.size() ? buffer[i] : 0});
        }
}

void Extensions::WriteToTexture01(Platform::Texture2D& tex, const std::vector<float>& buffer) {
    WriteToTexture(tex, buffer);
    tex.Apply();
}

void Extensions::CopyTexture(const Platform::Texture2D& src, Platform::Texture2D& des) {
    const float r = static_cast<float>(src.Width()) / static_cast<float>(des.Width());
    for (int i = 0; i < des.Width(); ++i)
        for (int j = 0; j < des.Width(); ++j)
            des.SetPixel(
                j, i,
                src.GetPixel(static_cast<int>(r * static_cast<float>(j)), static_cast<int>(r * static_cast<float>(i))));
    des.Apply();
}

std::vector<Platform::Color> Extensions::ToColors(const std::vector<Platform::Vector4>& vectors) {
    std::vector<Platform::Color> colors;
    colors.reserve(vectors.size());
    for (const auto& v : vectors)
        colors.push_back({v.x, v.y, v.z, v.w});
    return colors;
}

bool Extensions::IdenticalTo(const Platform::AnimationCurve* c1, const Platform::AnimationCurve* c2) {
    return c1 && c2 && c1->keys == c2->keys;
}

std::any Extensions::Parse(const std::string& s, const std::type_info& t) {
    const auto eq = s.find('=');
    const std::string text = eq == std::string::npos ? s : s.substr(eq + 1);
    if (t == typeid(float)) {
        if (auto v = InvariantFloat(text))
            return *v;
        if (auto v = LocaleFloat(text))
            return *v;
        throw std::invalid_argument(kCouldNotParseFloat + text);
    }
    if (t == typeid(int))
        return Whole<int>(text, "int");
    if (t == typeid(bool))
        return ParseBool(text);
    if (t == typeid(std::string))
        return text;
    if (t == typeid(std::uint8_t))
        return Whole<std::uint8_t>(text, "byte");
    if (t == typeid(short))
        return Whole<short>(text, "short");
    if (t == typeid(long long))
        return Whole<long long>(text, "long");
    if (t == typeid(double))
        return Whole<double>(text, "double");
    if (t == typeid(char)) {
        if (text.size() != 1)
            throw std::invalid_argument("String must be exactly one character long: " + text);
        return text[0];
    }
    if (t == typeid(std::int8_t))
        return Whole<std::int8_t>(text, "sbyte");
    if (t == typeid(unsigned))
        return Whole<unsigned>(text, "uint");
    if (t == typeid(unsigned long long))
        return Whole<unsigned long long>(text, "ulong");
    return {};
}

std::optional<std::vector<std::uint8_t>> Extensions::GetFileBytes(const std::string& sFilePath,
                                                                  const std::string& sBegin, const std::string& sEnd) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(sFilePath, error))
        return std::nullopt;
    std::ifstream in(sFilePath, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::size_t start = sBegin.empty() ? std::string::npos : text.find(sBegin);
    if (start == std::string::npos)
        start = 0;
    std::size_t end = sEnd.empty() ? std::string::npos : text.find(sEnd, start);
    if (end == std::string::npos)
        end = text.size();
    return std::vector<std::uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(start),
                                     text.begin() + static_cast<std::ptrdiff_t>(end));
}

std::optional<std::string> Extensions::GetMD5(const std::vector<std::uint8_t>& data) {
    return MD5Helper::Digest(data);
}

std::string Extensions::PicturePath(const std::string& name, const std::string& extension) {
    // The name comes from hot-loaded code: a plain file name only, and the joined path confirmed under the folder.
    const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                       name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
    if (!plain)
        throw std::invalid_argument("Extensions.SaveTo: not a plain file name: " + name);
    namespace fs = std::filesystem;
    const fs::path folder = fs::weakly_canonical(fs::path(Platform::Application::DataPath()));
    const fs::path target = fs::weakly_canonical(folder / (name + extension));
    if (target.parent_path() != folder)
        throw std::invalid_argument("Extensions.SaveTo: not under the data folder: " + name);
    return target.string();
}

void Extensions::SaveToPNG(const Platform::Texture2D& tex, const std::string& name) {
    // The name is checked before anything is encoded or written.
    const std::string path = PicturePath(name, ".png");
    Platform::FileSystem::ReplaceAtomically(path, Platform::ImageConversion::EncodeToPNG(tex));
}

void Extensions::SaveToTGA(const Platform::Texture2D& tex, const std::string& name) {
    // The name is checked before anything is encoded or written.
    const std::string path = PicturePath(name, ".tga");
    Platform::FileSystem::ReplaceAtomically(path, Platform::ImageConversion::EncodeToTGA(tex));
}

void Extensions::SaveToEXR(const Platform::Texture2D& tex, const std::string& name) {
    // The name is checked before anything is encoded or written.
    const std::string path = PicturePath(name, ".exr");
    Platform::FileSystem::ReplaceAtomically(path, Platform::ImageConversion::EncodeToEXR(tex));
}

std::shared_ptr<Platform::SceneObject> Extensions::FindChild(const std::shared_ptr<Platform::SceneObject>& go,
                                                             const std::string& name) {
    if (!go)
        return nullptr;
    auto t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        auto child = t->GetChild(i)->GetSceneObject();
        if (child && child->GetName() == name)
            return child;
    }
    return nullptr;
}

std::shared_ptr<Platform::SceneObject> Extensions::FindChildRecursive(const std::shared_ptr<Platform::SceneObject>& go,
                                                                      const std::string& name) {
    if (!go || go->GetTransform()->ChildCount() == 0)
        return nullptr;
    if (auto direct = FindChild(go, name))
        return direct;
    auto t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (auto hit = FindChildRecursive(t->GetChild(i)->GetSceneObject(), name))
            return hit;
    return nullptr;
}

std::string Extensions::GetSceneObjectPath(const std::shared_ptr<Platform::SceneObject>& go) {
    if (!go)
        return {};
    std::string path;
    for (auto t = go->GetTransform(); t; t = t->GetParent()) {
        auto owner = t->GetSceneObject();
        const std::string n = owner ? owner->GetName() : std::string();
        path = path.empty() ? n : n + "/" + path;
    }
    return path;
}

std::vector<const Platform::Reflection::FieldMember*> Extensions::UsableFields(const Platform::Reflection::Type& type,
                                                                               bool nonPublic, bool includeStatic) {
    std::vector<const Platform::Reflection::FieldMember*> fields;
    for (const auto& f : type.Fields())
        if ((f.isPublic || nonPublic) && (!f.isStatic || includeStatic) && !f.isLiteral && !f.isPointer &&
            !f.notSerialized)
            fields.push_back(&f);
    return fields;
}

std::vector<const Platform::Reflection::PropertyMember*>
Extensions::UsableProperties(const Platform::Reflection::Type& type, bool nonPublic, bool skipItems) {
    std::vector<const Platform::Reflection::PropertyMember*> properties;
    for (const auto& p : type.Properties())
        if ((p.isPublic || nonPublic) && !p.isStatic && p.canWrite && !(skipItems && p.isIndexer && p.name == "Item"))
            properties.push_back(&p);
    return properties;
}

std::vector<const Platform::Reflection::Type*> Extensions::Subtypes(const Platform::Reflection::Type& parent) {
    std::vector<const Platform::Reflection::Type*> types;
    const auto* module = Platform::Reflection::TypeRegistry::FindModule(parent.Module());
    if (!module)
        return types;
    for (const Platform::Reflection::Type* t : module->Types())
        if (t->IsClass() && !t->IsAbstract() && t->IsSubclassOf(parent))
            types.push_back(t);
    return types;
}

bool Extensions::IsPlaying() {
    return Platform::Application::IsPlaying();
}
bool Extensions::IsEditor() {
    return Platform::Application::IsEditor();
}
bool Extensions::IsSupportsComputeShaders() {
    return Platform::SystemInfo::SupportsComputeShaders();
}

} // namespace ElvoraEngine
