// platform/bundles/TemplateComponents.h
//
// TemplateComponents — makes scene objects from the template and scene records of bundles
// (BundleFormat::TemplateNode). Components are stored by type name with text fields; a subsystem that puts its
// components into templates registers a factory per type name, which adds the component to the object from its
// fields. Transforms other than the plain one (a UI rect transform) register a transform factory the same way.
// A factory receives the record's root object as well, so a field that names another object of the same record
// ("Panel/Button") is found with root.GetTransform()->Find(path): components are added only once every object of
// the record exists.
// A factory whose field names another asset (a template added into a panel) asks ResolveAsset while the bundle
// builds the record: the bundle answers from its own assets only, and refuses one that is still being built, so a
// template naming itself (or a ring of them) ends instead of recursing.
// A factory whose field names a component of another object (a level group naming its levels' renderers) defers
// that lookup with Defer: deferred steps run once every component of the record was made, in the order deferred.
// The render components (mesh filters, renderers, level groups, light-probe groups) are registered by the platform
// itself (RenderComponents.h); a record may use them without a registration of its own. A record is outside input: an
// unknown type or a malformed field is logged and skipped, a throwing factory is logged and the rest is built. Threads:
// main thread only (registration included).
#pragma once
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/bundles/AssetFormat.h"
#include "platform/engine/Math.h"

namespace Platform {

class Object;
class SceneObject;
class Transform;

class TemplateComponents {
public:
    using Fields = std::vector<BundleFormat::TemplateField>;
    using ComponentFactory = std::function<void(SceneObject& object, const Fields& fields, SceneObject& root)>;
    using TransformFactory = std::function<std::shared_ptr<Transform>(const Fields& fields)>;
    // The named asset of the bundle being loaded if it has that type, or null (the resolver says why in the log).
    using AssetResolver = std::function<std::shared_ptr<Object>(const std::string& name, std::type_index type)>;

    // "{0}" the type, "{1}" the object's name.
    static constexpr const char* kUnknownComponent = "Unknown component type '{0}' on '{1}' skipped";
    static constexpr const char* kUnknownTransform = "Unknown transform type '{0}' on '{1}': a plain transform is used";
    // "{0}" the field, "{1}" its value, "{2}" the object's name.
    static constexpr const char* kBadField = "Bad field '{0}' = '{1}' on '{2}' skipped";
    // "{0}" the asset's name.
    static constexpr const char* kNoAssetResolver = "Asset '{0}' named outside a bundle load: left empty";
    // The transform fields every transform reads ("x,y,z").
    static constexpr const char* kLocalPosition = "localPosition";
    static constexpr const char* kLocalEulerAngles = "localEulerAngles";
    static constexpr const char* kLocalScale = "localScale";

    // Registers (or replaces) the factory of a type name.
    static void Register(std::string type, ComponentFactory factory);
    static void RegisterTransform(std::string type, TransformFactory factory);
    static bool IsRegistered(const std::string& type);

    // The value of `key`, or null.
    static const std::string* Find(const Fields& fields, std::string_view key);
    // "x,y,z" (or "x,y" with z 0), or none.
    static std::optional<Vector3> ParseVector3(std::string_view text);
    // Field texts of the other shapes factories read, or none: a comma-separated list (items trimmed of spaces;
    // an empty text is an empty list), a number list of `count` numbers (any count when 0), a number, a flag
    // ("true"/"1", "false"/"0").
    static std::vector<std::string> ParseList(std::string_view text);
    static std::optional<std::vector<float>> ParseFloats(std::string_view text, std::size_t count = 0);
    template <class T> static std::optional<T> ParseNumber(std::string_view text);
    static std::optional<bool> ParseFlag(std::string_view text);
    // Calls `apply(value)` when `key` is present and `parse` reads its text; a text it refuses is logged
    // (kBadField) and skipped.
    template <class Parse, class Setter>
    static void Apply(const Fields& fields, std::string_view key, const std::string& owner, Parse parse, Setter apply) {
        const std::string* text = Find(fields, key);
        if (!text)
            return;
        if (auto value = parse(*text))
            apply(*value);
        else
            LogBadField(key, *text, owner);
    }
    static void LogBadField(std::string_view key, std::string_view value, std::string_view owner);

    // The object of `node` with its branch, made where SceneObject::Create puts objects now (the template holder
    // inside SceneObject::BuildTemplate, the scene being built inside a scene builder).
    static std::shared_ptr<SceneObject> Build(const BundleFormat::TemplateNode& node);
    // The same, with `resolver` answering the factories' ResolveAsset calls while it builds.
    static std::shared_ptr<SceneObject> Build(const BundleFormat::TemplateNode& node, const AssetResolver& resolver);

    // For factories: runs `step` once every component of the record being built exists (at once outside a Build).
    static void Defer(std::function<void()> step);

    // For factories: the named asset through the resolver of the innermost Build running, or null.
    static std::shared_ptr<Object> ResolveAsset(const std::string& name, std::type_index type);
    template <class T> static std::shared_ptr<T> ResolveAsset(const std::string& name) {
        return std::static_pointer_cast<T>(ResolveAsset(name, std::type_index(typeid(T))));
    }
};

template <class T> std::optional<T> TemplateComponents::ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace Platform
