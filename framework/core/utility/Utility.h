// framework/core/utility/Utility.h
//
// Utility — small helpers for the game code: scene-node search, material lists of renderers, layer masks,
// null-or-destroyed tests of engine objects, colour text, a regular-expression test and text files under the
// persistent data folder.
// Threads: the scene-object and material helpers are main-thread only, as the engine objects are; the other
// helpers keep no state and may run on any thread.
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {
class Object;
class SceneObject;
class Transform;
class Material;
class Renderer;
class SkinnedMeshRenderer;
class RectTransform;
} // namespace Platform

namespace Vorex::Core {

class Utility {
public:
    static constexpr int UI_LAYER = 32;         // layer 5, the engine's interface layer
    static constexpr int UI_SCENE = 65'536;     // layer 16
    static constexpr int EVERYTHING_LAYER = -1; // all layers
    static constexpr const char* kRemoveLengthOutOfRange = "removeLength:{0} out of the number of smr materials:{1}";
    static constexpr const char* kColorComponentOutOfRange =
        "Only accept numbers between 0 - 255, r:{0},g:{1},b:{2},{3}";

    // Depth first, the parent itself first, then each child in order: the first node named `childName`.
    // Null for a null parent, an empty name or no match.
    static std::shared_ptr<Platform::Transform>
    GetTransformInChildren(const std::shared_ptr<Platform::Transform>& parent, std::string_view childName);

    // Sets the renderer's materials to its own material instances followed by `materials`; returns `smr`.
    static std::shared_ptr<Platform::SkinnedMeshRenderer>
    AddMaterialsToEnd(const std::shared_ptr<Platform::SkinnedMeshRenderer>& smr,
                      const std::vector<std::shared_ptr<Platform::Material>>& materials);
    // Removes the last `removeLength` material instances. A count above the number of materials (or below
    // zero) logs kRemoveLengthOutOfRange at error level and changes nothing. Returns `smr`.
    static std::shared_ptr<Platform::SkinnedMeshRenderer>
    RemoveMaterialsInEnd(const std::shared_ptr<Platform::SkinnedMeshRenderer>& smr, int removeLength);
    // Removes the last shared material that is `material` (the same object); nothing when it is not there.
    static void RemoveMaterial(const std::shared_ptr<Platform::Renderer>& renderer,
                               const std::shared_ptr<Platform::Material>& material);
    static void RemoveMaterials(const std::shared_ptr<Platform::Renderer>& renderer,
                                const std::vector<std::shared_ptr<Platform::Material>>& materials);
    // The first material instance whose name contains `name`; null if none.
    static std::shared_ptr<Platform::Material> GetMaterialByName(const std::shared_ptr<Platform::Renderer>& renderer,
                                                                 std::string_view name);
    // Appends the real time since start-up, in seconds as text, to the material's name; returns that suffix.
    static std::string SetMaterialUniqueName(const std::shared_ptr<Platform::Material>& material);
    // The four world-space corners; none for a null rectangle.
    static std::optional<std::array<Platform::Vector3, 4>>
    GetWorldCorners(const std::shared_ptr<Platform::RectTransform>& rectTransform);
    // Every layer but 5 and 16: -65,569.
    static constexpr int GetAllLayerExcludeUI() { return EVERYTHING_LAYER & ~UI_LAYER & ~UI_SCENE; }

    // True for null and for destroyed engine objects.
    static bool IsSceneObjectNull(const std::shared_ptr<Platform::SceneObject>& go);
    static bool IsTransformNull(const std::shared_ptr<Platform::Transform>& tr);
    static bool IsObjectNull(const std::shared_ptr<Platform::Object>& obj);

    template <class E>
    requires std::is_enum_v<E>
    static std::int32_t EnumToNum(E value) { return static_cast<std::int32_t>(value); }

    // The object's text (operator<< where it has one; an engine object's name); empty for null.
    template <class P> static std::string Object2String(const P& obj) {
        if (!obj)
            return std::string();
        return ToText(*obj);
    }

    // Whether the ECMAScript regular expression matches somewhere in `input`. A bad pattern raises
    // std::regex_error.
    // Cost: the pattern is compiled on every call, and the standard library's engine backtracks with one level of
    // recursion per character a repeat takes, so a long text (some tens of thousands of characters for a pattern
    // like "a+" on the main thread's stack, far fewer on a worker's) overflows the stack and ends the process.
    // Only for short texts and trusted patterns; text from outside is matched with a fixed-shape scanner instead.
    static bool Regex_IsMatch(const std::string& input, const std::string& pattern);

    // The text of fileName under the persistent data folder; empty when it does not exist.
    static std::string FileReadAllText(const std::string& fileName);
    static void FileWriteAllText(const std::string& fileName, std::string_view content);

    // Two hexadecimal digits each at 0, 2 and 4 (r, g, b) and, for a text longer than six characters, at
    // 6 (a; else 255). Too short or not hexadecimal raises std::invalid_argument.
    static void ColorHx16ToRGBA(std::string_view colorHx16toRGB, int& r, int& g, int& b, int& a);
    // Eight lower-case hexadecimal digits r, g, b, a. A component outside 0..255 logs
    // kColorComponentOutOfRange at error level and gives an empty text.
    static std::string RGBAToColorHx16(int r, int g, int b, int a);

private:
    static std::string ObjectName(const Platform::Object& obj);

    template <class T> static std::string ToText(const T& value) {
        if constexpr (std::is_base_of_v<Platform::Object, T>) {
            return ObjectName(value);
        } else if constexpr (requires(std::ostream & os) { os << value; }) {
            std::ostringstream text;
            text << value;
            return text.str();
        } else {
            static_assert(sizeof(T) == 0, "Object2String needs operator<< or an engine object");
        }
    }
};

} // namespace Vorex::Core
