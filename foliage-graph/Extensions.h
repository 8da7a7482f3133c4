// foliage-graph/Extensions.h
//
// Extensions — the common operations of the placement graph and its tools, with the edge rules the nodes rely on:
//  - Rectangles: Intersects counts touching edges as intersecting; Contains wants r2 strictly inside r1 on all four
//    sides (a rectangle does not contain itself); ClampFromLeft keeps the right edge.
//  - BitCount sums set bits by 4-bit groups; RoundfToInt is floor(f + 0.5) (-2.5 -> -2).
//  - ParseFloat takes the text after the first "=", reads it the same in every locale (then as the current locale
//    reads it) and raises std::invalid_argument("Could not parse float " + text) when nothing reads it.
//  - Texture writers: WriteToTexture01 puts a grid into the alpha of a texture (row y, column x at
//    y * width + x); WriteRToTexture into an RFloat texture's raw floats; CopyTexture samples the nearest source
//    texel into a square destination. The uploading forms call Apply.
//  - SaveToPNG/TGA/EXR write data folder + "/" + name + extension; a name with "/" or "\", a ".." or a NUL is
//    refused (logged, false, nothing written), and the path is confined to the data folder.
//  - Tier names: "_grasslayer" + digits; LastTierMatch finds the last occurrence in a name first.
//  - Package paths are fixed texts under the content root: GetPackagePath "foliage", GetResourcesPath
//    "foliage/ResourcesEx", GetSavePath content root + "/foliage/heightmapfile/".
//  - UsableFields: the fields platform/reflection describes for a type (public ones; non-public and static on
//    request), without constants, pointers and fields marked not to be serialised.
// Threads: stateless; texture operations on the main thread like every texture.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foliage-graph/Matrix.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/reflection/Type.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

struct Extensions {
    static constexpr const char* kParseFloatError = "Could not parse float ";
    static constexpr const char* kExportRefused = "Refused export name: ";

    static bool InRange(Platform::Rect rect, Platform::Vector3 pos);
    static Platform::Vector3 ToDir(float angle);
    static float ToAngle(Platform::Vector3 dir);
    static Platform::Vector3 V3(Platform::Vector2 p) { return {p.x, 0, p.y}; }
    static Platform::Vector2 V2(Platform::Vector3 p) { return {p.x, p.z}; }
    static Platform::Rect Clamp(Platform::Rect rect, float p) { return {rect.x, rect.y, rect.width * p, rect.height}; }
    static Platform::Rect ClampFromLeft(Platform::Rect rect, float p) {
        return {rect.x + (1 - p) * rect.width, rect.y, rect.width * p, rect.height};
    }
    static Platform::Rect Clamp(Platform::Rect rect, std::int32_t p) {
        return {rect.x, rect.y, static_cast<float>(p), rect.height};
    }
    static Platform::Rect ClampFromLeft(Platform::Rect rect, std::int32_t p) {
        return {rect.x + rect.width - static_cast<float>(p), rect.y, static_cast<float>(p), rect.height};
    }
    static Platform::Rect ToRect(Platform::Vector3 center, float range) {
        return {center.x - range, center.z - range, 2 * range, 2 * range};
    }
    static Platform::Rect Extend(Platform::Rect rect, float f) {
        return {rect.x - f, rect.y - f, rect.width + 2 * f, rect.height + 2 * f};
    }
    static bool Intersects(Platform::Rect r1, Platform::Rect r2);
    static bool Intersects(Platform::Rect r1, const std::vector<Platform::Rect>& rects);
    static bool Contains(Platform::Rect r1, Platform::Rect r2);
    static float Lerp(float a, float b, float t) { return (b - a) * t + a; }

    static std::int32_t BitCount(std::uint32_t n);
    static std::int32_t RoundfToInt(float f);

    static void Subtract(std::vector<float>& data, const std::vector<float>& mask);
    static void Add(Matrix& data, const Matrix& m);
    static void Fill(std::vector<float>& data, const std::vector<float>& m);

    static void WriteZeroToTexture(Platform::Texture2D& tex);
    static void WriteToTexture(Platform::Texture2D& tex, const Matrix& buffer);
    static void WriteToTexture01(Platform::Texture2D& tex, const Matrix& buffer);
    static void WriteRToTexture(Platform::Texture2D& tex, const Matrix& m);
    static void CopyTexture(const Platform::Texture2D& src, Platform::Texture2D& dst);

    static bool IdenticalTo(const Platform::AnimationCurve* c1, const Platform::AnimationCurve* c2);

    static bool SaveToPNG(const Platform::Texture2D& tex, std::string_view name);
    static bool SaveToTGA(const Platform::Texture2D& tex, std::string_view name);
    static bool SaveToEXR(const Platform::Texture2D& tex, std::string_view name);
    // The file an export name would be written to under `dataFolder`, or empty (logged) when it is refused.
    static std::string ExportPath(std::string_view dataFolder, std::string_view name, std::string_view extension);

    static float ParseFloat(std::string_view s);

    static std::string TierMatchWord() { return "_grasslayer\\d+"; }
    static std::string TierReplaceWord() { return "_grasslayer"; }
    // The last "_grasslayer<digits>" in `name`, empty when there is none.
    static std::string LastTierMatch(const std::string& name);

    static std::string GetPackagePath() { return "foliage"; }
    static std::string GetResourcesPath() { return "foliage/ResourcesEx"; }
    static std::string GetSavePath();

    static std::vector<const Platform::Reflection::FieldMember*> UsableFields(const Platform::Reflection::Type& type,
                                                                              bool nonPublic, bool includeStatic);
};

} // namespace FoliageGraph
