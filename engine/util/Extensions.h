// engine/util/Extensions.h
//
// Extensions — the engine layer's small shared helpers: vector, rectangle and bounds math, frustum-versus-box,
// setting-text parsing, file bytes between markers, digests, scene-object lookups, and texture pictures written
// to the application's data folder.
//  - Vectors are (x, y, z); rectangles (Platform::Rect) are x-min, y-min, width, height; angles in degrees.
//  - SaveToPNG / SaveToTGA / SaveToEXR take a plain file name only (no separator, not "." or "..", not absolute, no
//    NUL): anything else raises std::invalid_argument and writes nothing. The picture replaces
//    "<data folder>/<name>.<ext>" atomically, so a failed write (a full disk) raises the IO error and leaves no
//    half file under the final name.
//  - Parse raises std::invalid_argument("Could not parse float <text>") for a float that parses under no rule,
//    and the standard parse's error for the other kinds; an unknown kind gives an empty value.
// Threads: stateless; the scene-object and texture helpers are main-thread work like the objects they touch.
#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/GeometryUtility.h"

namespace Platform {
class SceneObject;
class Texture2D;
namespace Reflection {
class Type;
struct FieldMember;
struct PropertyMember;
} // namespace Reflection
} // namespace Platform

namespace ElvoraEngine {

class Extensions {
public:
    static constexpr const char* kCouldNotParseFloat = "Could not parse float ";

    static Platform::Vector3 Abs(Platform::Vector3 v);
    static int Abs(int n) { return n < 0 ? -n : n; }
    static Platform::Vector3 V3(Platform::Vector2 v) { return {v.x, 0, v.y}; }
    static Platform::Vector2 V2(Platform::Vector3 v) { return {v.x, v.z}; }
    static Platform::Vector3 ToV3(float f) { return {f, f, f}; }
    static Platform::Vector3 ToDir(float angle);
    static Platform::Vector3 Direction(float angle) { return ToDir(angle); }
    static float ToAngle(Platform::Vector3 dir);
    static float Angle(Platform::Vector3 dir) { return ToAngle(dir); }
    static Platform::Vector3 Lerp(Platform::Vector3 a, Platform::Vector3 b, float t);
    static Platform::Vector3 Average(const std::vector<Platform::Vector3>& vectors);
    static Platform::Bounds CalculateBounds(const Platform::Bounds& aabb, const Platform::Matrix4x4& worldMatrix);
    static bool IntersectAABBFrustum(const std::array<Platform::Plane, 6>& planes, const Platform::Bounds& aabb);

    static bool InRange(const Platform::Rect& rect, Platform::Vector3 pos);
    static Platform::Rect ToRect(Platform::Vector3 center, float range);
    static Platform::Rect Extend(const Platform::Rect& rect, float f);
    static bool Intersects(const Platform::Rect& r1, const Platform::Rect& r2);
    static bool Intersects(const Platform::Rect& r1, const std::vector<Platform::Rect>& rects);
    static bool Contains(const Platform::Rect& r1, const Platform::Rect& r2);

    // Width times `p` / width `p`; the FromLeft forms keep the right edge in place.
    static Platform::Rect Clamp(const Platform::Rect& rect, float p);
    static Platform::Rect Clamp(const Platform::Rect& rect, int p);
    static Platform::Rect ClampFromLeft(const Platform::Rect& rect, float p);
    static Platform::Rect ClampFromLeft(const Platform::Rect& rect, int p);
    // data[i] -= mask[i], 0 where that is 0 or less (over the shorter of the two).
    static void Subtract(std::vector<float>& data, const std::vector<float>& mask);
    // A (width x height x layers) array, x fastest then y then layer: at every (x, y) the pinned layer is clamped
    // to 0..1 and the other layers scaled to share (1 - pinned), or set to 0 when they sum to 0 or less.
    static void Normalize(std::vector<float>& array, int width, int height, int layers, int pinnedLayer);

    // Textures (each writer but WriteToTexture applies the texture).
    static std::shared_ptr<Platform::Texture2D> ColorTexture(int width, int height, Platform::Color color);
    static void WriteZeroToTexture(Platform::Texture2D& tex);
    static void WriteToTexture01(Platform::Texture2D& tex, const std::vector<float>& buffer);
    static void WriteToTexture(Platform::Texture2D& tex, const std::vector<float>& buffer);
    // Nearest-sample copy between square textures.
    static void CopyTexture(const Platform::Texture2D& src, Platform::Texture2D& des);
    static std::vector<Platform::Color> ToColors(const std::vector<Platform::Vector4>& vectors);

    static bool IdenticalTo(const Platform::AnimationCurve* c1, const Platform::AnimationCurve* c2);
    static std::vector<Platform::Keyframe> Copy(const std::vector<Platform::Keyframe>& keys) { return keys; }
    static Platform::AnimationCurve Copy(const Platform::AnimationCurve& curve) { return {curve.keys}; }

    template <class T> static void CheckAdd(std::set<T>& set, const T& obj) { set.insert(obj); }
    template <class K, class V>
    static void CheckAdd(std::unordered_map<K, V>& dict, const K& key, const V& value, bool replace) {
        auto [it, added] = dict.emplace(key, value);
        if (!added && replace)
            it->second = value;
    }
    template <class K, class V> static std::optional<V> CheckGet(const std::unordered_map<K, V>& dict, const K& key) {
        auto it = dict.find(key);
        return it == dict.end() ? std::nullopt : std::optional<V>(it->second);
    }
    template <class T> static void CheckRemove(std::set<T>& set, const T& obj) { set.erase(obj); }
    template <class K, class V> static void CheckRemove(std::unordered_map<K, V>& dict, const K& key) {
        dict.erase(key);
    }
    template <class T> static void SetState(std::set<T>& set, const T& obj, bool state) {
        if (state)
            set.insert(obj);
        else
            set.erase(obj);
    }

    template <class T> static std::string ToStringArray(const std::vector<T>& array) {
        std::string text;
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i)
                text += ",";
            if constexpr (std::is_convertible_v<T, std::string>)
                text += array[i];
            else
                text += std::to_string(array[i]);
        }
        return text;
    }

    // The value of `s` (after its first "=", when it has one) as `t`: float, int, bool, std::string, std::uint8_t,
    // short, long long, double, char, std::int8_t, unsigned, unsigned long long; anything else: empty.
    static std::any Parse(const std::string& s, const std::type_info& t);
    // The bytes of the file's text from the begin marker (included) up to the end marker (excluded); none when
    // the file does not exist.
    static std::optional<std::vector<std::uint8_t>> GetFileBytes(const std::string& sFilePath,
                                                                 const std::string& sBegin, const std::string& sEnd);
    static std::optional<std::string> GetMD5(const std::vector<std::uint8_t>& data);

    static void SaveToPNG(const Platform::Texture2D& tex, const std::string& name);
    static void SaveToTGA(const Platform::Texture2D& tex, const std::string& name);
    static void SaveToEXR(const Platform::Texture2D& tex, const std::string& name);
    // Where SaveTo* puts `name` with `extension`; std::invalid_argument when `name` is not a plain file name.
    static std::string PicturePath(const std::string& name, const std::string& extension);

    // From the type registry's member lists: the fields worth storing (instance fields, public plus non-public and
    // static when asked; never literals, pointers or fields marked not to be serialized), the writable instance
    // properties (public plus non-public when asked; the indexer "Item" left out with skipItems), and the classes
    // of the parent's module that derive from it and are not abstract. Computed whole.
    static std::vector<const Platform::Reflection::FieldMember*> UsableFields(const Platform::Reflection::Type& type,
                                                                              bool nonPublic, bool includeStatic);
    static std::vector<const Platform::Reflection::PropertyMember*>
    UsableProperties(const Platform::Reflection::Type& type, bool nonPublic, bool skipItems);
    static std::vector<const Platform::Reflection::Type*> Subtypes(const Platform::Reflection::Type& parent);

    static std::shared_ptr<Platform::SceneObject> FindChild(const std::shared_ptr<Platform::SceneObject>& go,
                                                            const std::string& name);
    static std::shared_ptr<Platform::SceneObject> FindChildRecursive(const std::shared_ptr<Platform::SceneObject>& go,
                                                                     const std::string& name);
    static std::string GetSceneObjectPath(const std::shared_ptr<Platform::SceneObject>& go);
    template <class C> static std::shared_ptr<C> GetOrAddComponent(const std::shared_ptr<Platform::SceneObject>& go);
    static bool IsPlaying();
    static bool IsEditor();
    // Whether the device runs compute shaders.
    static bool IsSupportsComputeShaders();
    static std::string GetCurPlatform() { return "Standalone"; }
};

} // namespace ElvoraEngine

#include "platform/engine/SceneObject.h"

namespace ElvoraEngine {

template <class C> std::shared_ptr<C> Extensions::GetOrAddComponent(const std::shared_ptr<Platform::SceneObject>& go) {
    if (auto existing = go->GetComponent<C>())
        return existing;
    return go->AddComponent<C>();
}

} // namespace ElvoraEngine
