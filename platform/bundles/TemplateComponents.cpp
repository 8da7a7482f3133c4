/*
 * Turns a template record into a branch of scene objects in three passes: objects with their
 * transforms, then components through the registered factories, then the deferred steps. Factories
 * sit in one registry keyed by type name. Two file-level pointers, the current resolver and the
 * current deferred list, connect ResolveAsset and Defer to the Build that is running. A Build that
 * sets one saves the old value and puts it back on exit, so a factory may start another Build. The
 * text parsers keep no state and leave logging to their callers.
 */
#include "platform/bundles/TemplateComponents.h"

#include <charconv>
#include <exception>
#include <unordered_map>

#include "platform/bundles/RenderComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Platform {
namespace {

struct Registry {
    std::unordered_map<std::string, TemplateComponents::ComponentFactory> components;
    std::unordered_map<std::string, TemplateComponents::TransformFactory> transforms;
};

// Built on the first call, so a factory registered from another file's static initialiser finds a
// live registry whatever the initialisation order.
Registry& State() {
    static Registry registry;
    return registry;
}

// The resolver of the innermost Build running; a template loaded by a factory builds inside its namer's Build.
const TemplateComponents::AssetResolver* g_resolver = nullptr;
// The deferred steps of the innermost Build running, or null outside a Build.
std::vector<std::function<void()>>* g_deferred = nullptr;

// Runs a step of outside input, logging what it throws (the rest of the record is built).
template <class F> void Guarded(F&& step) {
    // Exceptions derived from std::exception stop here; anything else passes on to the caller of
    // Build, and the Restore guards reset the pointers as it unwinds.
    try {
        step();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

// The constant exists for its initialiser, which registers the reset at program start. A reset
// drops both maps, so factories have to be registered again afterwards.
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
        // A two-number text gives z 0 for the scale too: "2,2" sets (2, 2, 0). A refused text
        // leaves the transform's present value.
        if (auto value = TemplateComponents::ParseVector3(*text))
            set(transform, *value);
        else
            Log::Error(FormatText(TemplateComponents::kBadField, {key, *text, owner}));
    }
}

// The result is never null: an empty or unknown type, a factory that throws and a factory that
// returns null all end in a plain Transform. The common position, angle and scale fields are
// applied later, by MakeObjects.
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
    // The pair points into the caller's record, which must stay in place until Build returns.
    // Parents are added before their children, so components are later made in that order too.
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

// With duplicate keys the first one wins. The pointer leads into `fields` and dies with it.
const std::string* TemplateComponents::Find(const Fields& fields, std::string_view key) {
    for (const auto& f : fields)
        if (f.key == key)
            return &f.value;
    return nullptr;
}

// Reads up to three numbers, each followed by the end or a comma. "1, 2" stops at the end with
// count 2 and gives (1, 2, 0); "5" stops with count 1 and is refused; "1,2,3,4" leaves p at the 4
// and is refused.
std::optional<Vector3> TemplateComponents::ParseVector3(std::string_view text) {
    float values[3] = {0, 0, 0};
    int count = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (count < 3) {
        while (p < end && *p == ' ')
            ++p;
        // std::from_chars skips no leading spaces, hence the loop above, and ignores the locale,
        // so the decimal sign is always a point.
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

// Empty items are kept: "a,,b" gives three items and "a," gives two, the last one empty.
std::vector<std::string> TemplateComponents::ParseList(std::string_view text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    while (true) {
        const auto at = text.find(',');
        std::string_view item = text.substr(0, at);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        items.emplace_back(item);
        if (at == std::string_view::npos)
            return items;
        text.remove_prefix(at + 1);
    }
}

// One bad or empty item refuses the whole list. An empty text gives an empty list when count is 0,
// but none when count is 3.
std::optional<std::vector<float>> TemplateComponents::ParseFloats(std::string_view text, std::size_t count) {
    std::vector<float> values;
    for (const auto& item : ParseList(text)) {
        const auto value = ParseNumber<float>(item);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    if (count != 0 && values.size() != count)
        return std::nullopt;
    return values;
}

std::optional<bool> TemplateComponents::ParseFlag(std::string_view text) {
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

void TemplateComponents::LogBadField(std::string_view key, std::string_view value, std::string_view owner) {
    Log::Error(FormatText(kBadField, {key, value, owner}));
}

std::shared_ptr<SceneObject> TemplateComponents::Build(const BundleFormat::TemplateNode& node,
                                                       const AssetResolver& resolver) {
    const AssetResolver* previous = g_resolver;
    g_resolver = &resolver;
    // Restores on a throw as well as on return. The resolver is held by address, so it must
    // outlive this call.
    struct Restore {
        const AssetResolver* previous;
        ~Restore() { g_resolver = previous; }
    } restore{previous};
    return Build(node);
}

std::shared_ptr<Object> TemplateComponents::ResolveAsset(const std::string& name, std::type_index type) {
    // The second test catches an empty std::function, whose call would throw.
    if (!g_resolver || !*g_resolver) {
        Log::Error(FormatText(kNoAssetResolver, {name}));
        return nullptr;
    }
    return (*g_resolver)(name, type);
}

void TemplateComponents::Defer(std::function<void()> step) {
    if (g_deferred)
        g_deferred->push_back(std::move(step));
    else
        Guarded(step);
}

std::shared_ptr<SceneObject> TemplateComponents::Build(const BundleFormat::TemplateNode& node) {
    RenderComponents::EnsureRegistered();
    std::vector<std::function<void()>> deferred;
    std::vector<std::function<void()>>* outer = g_deferred;
    g_deferred = &deferred;
    // Declared after `deferred`, so it is destroyed first and g_deferred never points at a dead
    // list.
    struct Restore {
        std::vector<std::function<void()>>* outer;
        ~Restore() { g_deferred = outer; }
    } restore{outer};
    std::vector<std::pair<const BundleFormat::TemplateNode*, SceneObject*>> made;
    auto root = MakeObjects(node, nullptr, made);
    for (const auto& entry : made) {
        const BundleFormat::TemplateNode* record = entry.first;
        SceneObject* object = entry.second; // named, not bound: the factory's lambda captures it
        for (const auto& component : record->components) {
            const auto it = State().components.find(component.type);
            if (it == State().components.end()) {
                Log::Error(FormatText(kUnknownComponent, {component.type, record->name}));
                continue;
            }
            // The copy keeps the running factory alive even if it replaces its own entry or makes
            // the map rehash.
            const auto factory = it->second; // a factory may register others
            Guarded([&] { factory(*object, component.fields, *root); });
        }
    }
    // The size is read again on each turn, and the step is moved out before it runs, because a
    // nested Defer may reallocate the vector.
    for (std::size_t i = 0; i < deferred.size(); ++i) // a deferred step may defer another
        Guarded([&] {
            std::function<void()> step = std::move(deferred[i]);
            step();
        });
    return root;
}

} // namespace Platform
