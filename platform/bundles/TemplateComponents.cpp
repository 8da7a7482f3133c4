#include "platform/bundles/TemplateComponents.h"

#include <charconv>
#include <exception>
#include <unordered_map>

#include "platform/bundles/detail/FormatText.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

using detail::FormatText;

struct Registry {
    std::unordered_map<std::string, TemplateComponents::ComponentFactory> components;
    std::unordered_map<std::string, TemplateComponents::TransformFactory> transforms;
};

Registry& State() {
    static Registry registry;
    return registry;
}

// The resolver of the innermost Build running; a template loaded by a factory builds inside its namer's Build.
const TemplateComponents::AssetResolver* g_resolver = nullptr;

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "TemplateComponents", [] { State() = Registry{}; });

void ApplyTransformFields(Transform& transform, const TemplateComponents::Fields& fields, const std::string& owner) {
    using Setter = void (*)(Transform&, Vector3);
    static const std::pair<const char*, Setter> kSetters[] = {
        {TemplateComponents::kLocalPosition, [](Transform& t, Vector3 v) { t.SetLocalPosition(v); }},
        {TemplateComponents::kLocalEulerAngles, [](Transform& t, Vector3 v) { t.SetLocalEulerAngles(v); }},
        {TemplateComponents::kLocalScale, [](Transform& t, Vector3 v) { t.SetLocalScale(v); }},
    };
    for (const auto& [key, set] : kSetters) {
        const auto* text = TemplateComponents::Find(fields, key);
        if (!text)
            continue;
        if (auto value = TemplateComponents::ParseVector3(*text))
            set(transform, *value);
        else
            Log::Error(FormatText(TemplateComponents::kBadField, {key, *text, owner}));
    }
}

std::shared_ptr<Transform> MakeTransform(const BundleFormat::TemplateNode& node) {
    std::shared_ptr<Transform> transform;
    if (!node.transformType.empty()) {
        const auto it = State().transforms.find(node.transformType);
        if (it == State().transforms.end()) {
            Log::Error(FormatText(TemplateComponents::kUnknownTransform, {node.transformType, node.name}));
        } else {
            try {
                transform = it->second(node.transformFields);
            } catch (const std::exception& e) {
                Log::Exception(e);
            }
        }
    }
    return transform ? transform : std::make_shared<Transform>();
}

// Objects first, depth first, each under its parent; `made` pairs every record with its object.
std::shared_ptr<SceneObject>
MakeObjects(const BundleFormat::TemplateNode& node, const std::shared_ptr<Transform>& parent,
            std::vector<std::pair<const BundleFormat::TemplateNode*, SceneObject*>>& made) {
    auto object = SceneObject::Create(node.name, MakeTransform(node));
    object->SetTag(node.tag);
    object->SetLayer(node.layer);
    if (!node.active)
        object->SetActive(false);
    auto transform = object->GetTransform();
    ApplyTransformFields(*transform, node.transformFields, node.name);
    if (parent)
        transform->SetParent(parent, false);
    made.emplace_back(&node, object.get());
    for (const auto& child : node.children)
        MakeObjects(child, transform, made);
    return object;
}

} // namespace

void TemplateComponents::Register(std::string type, ComponentFactory factory) {
    State().components[std::move(type)] = std::move(factory);
}

void TemplateComponents::RegisterTransform(std::string type, TransformFactory factory) {
    State().transforms[std::move(type)] = std::move(factory);
}

bool TemplateComponents::IsRegistered(const std::string& type) {
    return State().components.contains(type) || State().transforms.contains(type);
}

const std::string* TemplateComponents::Find(const Fields& fields, std::string_view key) {
    for (const auto& f : fields)
        if (f.key == key)
            return &f.value;
    return nullptr;
}

std::optional<Vector3> TemplateComponents::ParseVector3(std::string_view text) {
    float values[3] = {0, 0, 0};
    int count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (count < 3) {
        while (p < end && *p == ' ')
            ++p;
        const auto [next, ec] = std::from_chars(p, end, values[count]);
        if (ec != std::errc())
            return std::nullopt;
        ++count;
        p = next;
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            break;
        if (*p++ != ',')
            return std::nullopt;
    }
    if (p != end || count < 2)
        return std::nullopt;
    return Vector3{values[0], values[1], values[2]};
}

std::shared_ptr<SceneObject> TemplateComponents::Build(const BundleFormat::TemplateNode& node,
                                                       const AssetResolver& resolver) {
    const AssetResolver* previous = g_resolver;
    g_resolver = &resolver;
    struct Restore {
        const AssetResolver* previous;
        ~Restore() { g_resolver = previous; }
    } restore{previous};
    return Build(node);
}

std::shared_ptr<Object> TemplateComponents::ResolveAsset(const std::string& name, std::type_index type) {
    if (!g_resolver || !*g_resolver) {
        Log::Error(FormatText(kNoAssetResolver, {name}));
        return nullptr;
    }
    return (*g_resolver)(name, type);
}

std::shared_ptr<SceneObject> TemplateComponents::Build(const BundleFormat::TemplateNode& node) {
    std::vector<std::pair<const BundleFormat::TemplateNode*, SceneObject*>> made;
    auto root = MakeObjects(node, nullptr, made);
    for (const auto& [record, object] : made)
        for (const auto& component : record->components) {
            const auto it = State().components.find(component.type);
            if (it == State().components.end()) {
                Log::Error(FormatText(kUnknownComponent, {component.type, record->name}));
                continue;
            }
            const auto factory = it->second; // a factory may register others
            try {
                factory(*object, component.fields, *root);
            } catch (const std::exception& e) {
                Log::Exception(e);
            }
        }
    return root;
}

} // namespace Platform
