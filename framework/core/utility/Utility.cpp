/*
 * Searches node trees by name, edits renderers' material lists, converts colours to and from
 * hexadecimal text, and reads and writes text files through FileUtil. The helpers that change a
 * material list take a local copy, edit it and hand it back through the setter; without that last
 * step the renderer would keep its old list. Bad input is answered in one of three ways: a null or
 * empty result, an error log with nothing changed, or an exception from the colour parser.
 */
#include "framework/core/utility/Utility.h"

#include <charconv>
#include <regex>
#include <stdexcept>

#include "framework/core/base/TextFormat.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/FileSystem.h"
#include "platform/io/HexDigits.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Core {

namespace {

// A scene node's name is its scene object's name.
std::string NodeName(const Platform::Transform& node) {
    const auto owner = node.GetSceneObject();
    return owner ? owner->GetName() : node.GetName();
}

// `node` must not be null; the public caller tests the parent first. A child's whole subtree is
// finished before the next sibling, so with children B (holding X) and X, the X under B is
// returned.
std::shared_ptr<Platform::Transform> FindDepthFirst(const std::shared_ptr<Platform::Transform>& node,
                                                    std::string_view name) {
    if (NodeName(*node) == name)
        return node;
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (auto found = FindDepthFirst(node->GetChild(i), name))
            return found;
    }
    return nullptr;
}

int HexByte(std::string_view text, std::size_t at) {
    // Checked before either character is read: "ff8" with `at` 2 needs four characters, has three,
    // and raises.
    if (at + 2 > text.size())
        throw std::invalid_argument("colour text too short: " + std::string(text));
    const int high = Platform::HexDigitValue(text[at]);
    const int low = Platform::HexDigitValue(text[at + 1]);
    if (high < 0 || low < 0)
        throw std::invalid_argument("colour text is not hexadecimal: " + std::string(text));
    return high * 16 + low;
}

} // namespace

std::shared_ptr<Platform::Transform> Utility::GetTransformInChildren(const std::shared_ptr<Platform::Transform>& parent,
                                                                     std::string_view childName) {
    if (!parent || childName.empty())
        return nullptr;
    return FindDepthFirst(parent, childName);
}

std::shared_ptr<Platform::SkinnedMeshRenderer>
Utility::AddMaterialsToEnd(const std::shared_ptr<Platform::SkinnedMeshRenderer>& smr,
                           const std::vector<std::shared_ptr<Platform::Material>>& materials) {
    std::vector<std::shared_ptr<Platform::Material>> all = smr->GetMaterials();
    all.insert(all.end(), materials.begin(), materials.end());
    smr->SetMaterials(std::move(all));
    return smr;
}

std::shared_ptr<Platform::SkinnedMeshRenderer>
Utility::RemoveMaterialsInEnd(const std::shared_ptr<Platform::SkinnedMeshRenderer>& smr, int removeLength) {
    std::vector<std::shared_ptr<Platform::Material>> all = smr->GetMaterials();
    // Past this test the unsigned subtraction below cannot wrap. A count equal to the list's size
    // is accepted and leaves an empty list.
    if (removeLength < 0 || static_cast<std::size_t>(removeLength) > all.size()) {
        Platform::Log::Error(
            FormatNumbered(kRemoveLengthOutOfRange, {std::to_string(removeLength), std::to_string(all.size())}));
        return smr;
    }
    all.resize(all.size() - static_cast<std::size_t>(removeLength));
    smr->SetMaterials(std::move(all));
    return smr;
}

void Utility::RemoveMaterial(const std::shared_ptr<Platform::Renderer>& renderer,
                             const std::shared_ptr<Platform::Material>& material) {
    std::vector<std::shared_ptr<Platform::Material>> shared = renderer->GetSharedMaterials();
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list skips the loop.
    for (std::size_t i = shared.size(); i-- > 0;) {
        // Compares pointers, so a copy with the same name does not match, while a null `material`
        // matches an empty slot.
        if (shared[i] == material) {
            shared.erase(shared.begin() + static_cast<std::ptrdiff_t>(i));
            renderer->SetSharedMaterials(std::move(shared));
            return;
        }
    }
}

void Utility::RemoveMaterials(const std::shared_ptr<Platform::Renderer>& renderer,
                              const std::vector<std::shared_ptr<Platform::Material>>& materials) {
    // Each entry takes out at most one slot: a material that fills two slots must be listed twice
    // to disappear. The renderer's list is read afresh for each entry, so earlier removals are
    // seen.
    for (const auto& material : materials)
        RemoveMaterial(renderer, material);
}

std::shared_ptr<Platform::Material> Utility::GetMaterialByName(const std::shared_ptr<Platform::Renderer>& renderer,
                                                               std::string_view name) {
    // Empty slots are skipped. This is a substring test, so "Skin" also finds "Skin (Instance)",
    // and an empty `name` finds the first material that is not null.
    for (const auto& material : renderer->GetMaterials()) {
        if (material && material->GetName().find(name) != std::string::npos)
            return material;
    }
    return nullptr;
}

std::string Utility::SetMaterialUniqueName(const std::shared_ptr<Platform::Material>& material) {
    char buffer[32];
    // to_chars writes the shortest text that reads back as the same float, independent of locale:
    // 12.5 gives "12.5". It adds no terminating zero, so the suffix is cut at result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(Platform::Time::RealtimeSinceStartup()));
    std::string suffix(buffer, result.ptr);
    material->SetName(material->GetName() + suffix);
    return suffix;
}

std::optional<std::array<Platform::Vector3, 4>>
Utility::GetWorldCorners(const std::shared_ptr<Platform::RectTransform>& rectTransform) {
    if (!rectTransform)
        return std::nullopt;
    std::array<Platform::Vector3, 4> corners{};
    rectTransform->GetWorldCorners(corners);
    return corners;
}

bool Utility::IsSceneObjectNull(const std::shared_ptr<Platform::SceneObject>& go) {
    return !Platform::IsAlive(go);
}
bool Utility::IsTransformNull(const std::shared_ptr<Platform::Transform>& tr) {
    return !Platform::IsAlive(tr);
}
bool Utility::IsObjectNull(const std::shared_ptr<Platform::Object>& obj) {
    return !Platform::IsAlive(obj);
}

// Defined here because the header only forward-declares Object, and GetName needs the full type.
std::string Utility::ObjectName(const Platform::Object& obj) {
    return obj.GetName();
}

bool Utility::Regex_IsMatch(const std::string& input, const std::string& pattern) {
    // regex_search accepts a match anywhere, so "b+" matches "abbc"; a pattern that must cover the
    // whole text needs ^ and $.
    return std::regex_search(input, std::regex(pattern, std::regex::ECMAScript));
}

std::string Utility::FileReadAllText(const std::string& fileName) {
    const std::string path = Platform::Application::PersistentDataPath() + "/" + fileName;
    // LoadFileText raises for a missing file, so existence is tested first. The caller cannot tell
    // a missing file from an empty one.
    if (!Platform::FileSystem::Exists(path))
        return std::string();
    return FileUtil::LoadFileText(path);
}

void Utility::FileWriteAllText(const std::string& fileName, std::string_view content) {
    FileUtil::SaveFileText(content, Platform::Application::PersistentDataPath() + "/" + fileName);
}

void Utility::ColorHx16ToRGBA(std::string_view colorHx16toRGB, int& r, int& g, int& b, int& a) {
    // All four values are parsed into locals first, so an exception leaves the caller's variables
    // untouched. "ff800040" gives 255, 128, 0, 64; seven characters raise because the alpha pair
    // is cut short; characters after the eighth are ignored.
    const int red = HexByte(colorHx16toRGB, 0);
    const int green = HexByte(colorHx16toRGB, 2);
    const int blue = HexByte(colorHx16toRGB, 4);
    const int alpha = colorHx16toRGB.size() > 6 ? HexByte(colorHx16toRGB, 6) : 255;
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

std::string Utility::RGBAToColorHx16(int r, int g, int b, int a) {
    // This range also keeps the digit index below within 0..15; 300 >> 4 would be 18.
    for (int component : {r, g, b, a}) {
        if (component < 0 || component > 255) {
            Platform::Log::Error(FormatNumbered(kColorComponentOutOfRange, {std::to_string(r), std::to_string(g),
                                                                            std::to_string(b), std::to_string(a)}));
            return std::string();
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int component : {r, g, b, a}) {
        // High four bits first: 200 splits into 12 and 8 and is written "c8".
        text += kDigits[component >> 4];
        text += kDigits[component & 0xF];
    }
    return text;
}

} // namespace Vorex::Core
