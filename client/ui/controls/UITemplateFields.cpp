/*
 * Builds UI components from the string fields of a bundle template. Register hands
 * TemplateComponents one factory per type name; a factory makes its component, then passes each
 * field through Read, which looks the key up, parses the text with one of the small parsers and
 * applies the value through a lambda. A parser reports bad text by returning nothing, and Read
 * turns that into a log line, so one bad field does not stop the fields after it. The facade
 * factory also walks numbered entry lists and resolves paths from the template's root.
 */
#include "client/ui/controls/UITemplateFields.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "client/ui/controls/CButton.h"
#include "client/ui/panels/UIFacade.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

using Platform::TemplateComponents;
using Fields = TemplateComponents::Fields;

void BadField(std::string_view key, std::string_view value, std::string_view objectName) {
    Platform::Log::Error(Platform::FormatText(TemplateComponents::kBadField, {key, value, objectName}));
}

// Reads `key` when present; a value that does not parse is logged and left out.
template <class T, class Parse, class Apply>
void Read(const Fields& fields, std::string_view key, std::string_view object, Parse parse, Apply apply) {
    const std::string* value = TemplateComponents::Find(fields, key);
    // An absent key is not an error: apply is not called, so the target keeps the value it was
    // constructed with.
    if (!value)
        return;
    std::optional<T> parsed = parse(*value);
    if (!parsed) {
        BadField(key, *value, object);
        return;
    }
    apply(*parsed);
}

std::optional<float> Float(const std::string& s) {
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be consumed: "2.5" gives 2.5, while "2.5s" stops at the s and is
    // rejected, as is an empty string. from_chars also accepts "inf" and "nan", hence the finite
    // check.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}
std::optional<int> Int(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "30" passes; "30.5" stops at the dot and "+30" fails at the sign, so both are rejected. A
    // number too large for int sets ec and is rejected too.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}
// Only these two lowercase spellings count; "True", "1" and an empty string are reported as bad.
std::optional<bool> Bool(const std::string& s) {
    if (s == "true")
        return true;
    if (s == "false")
        return false;
    return std::nullopt;
}
std::optional<Platform::Vector2> Vector2(const std::string& s) {
    // Goes through the three-component parser and drops z, which is therefore not checked for
    // being finite.
    auto v = TemplateComponents::ParseVector3(s);
    if (!v || !std::isfinite(v->x) || !std::isfinite(v->y))
        return std::nullopt;
    return Platform::Vector2{v->x, v->y};
}
std::optional<Platform::Vector3> Vector3(const std::string& s) {
    auto v = TemplateComponents::ParseVector3(s);
    if (!v || !std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
        return std::nullopt;
    return v;
}
// Accepts every string, so Read does not log for text fields, and a present but empty value is
// applied as an empty string.
std::optional<std::string> Text(const std::string& s) {
    return s;
}

// The transform at `key`'s path under the root; an empty or absent path is the root, a path not found is logged.
std::shared_ptr<Platform::Transform> PathUnderRoot(const Fields& fields, const std::string& key,
                                                   Platform::SceneObject& object, Platform::SceneObject& root) {
    const std::string* path = TemplateComponents::Find(fields, key);
    auto target = !path || path->empty() ? root.GetTransform() : root.GetTransform()->Find(*path);
    // The log needs path to be set, which relies on the root having a transform: an absent path
    // yields that transform and skips Find. After the log the caller gets null and has to handle
    // it.
    if (!target)
        BadField(key, *path, object.GetName());
    return target;
}

// Calls `read(prefix, name)` for "<list>.0.", "<list>.1.", ... until an entry has no name.
template <class ReadEntry> void ForEachEntry(const Fields& fields, const std::string& list, ReadEntry read) {
    // For the list "uiElements" the first lookup is "uiElements.0.name", with the prefix
    // "uiElements.0.". Numbering has to be gapless: with entries 0 and 2 alone, the loop ends at 1
    // and entry 2 is not read. A present but empty name does not end it.
    for (int n = 0;; ++n) {
        const std::string prefix = list + "." + std::to_string(n) + ".";
        const std::string* name = TemplateComponents::Find(fields, prefix + "name");
        if (!name)
            return;
        read(prefix, *name);
    }
}

// "uiAddPrefabElements.N.*": the template is another asset of the bundle, resolved while the bundle loads it.
void ReadAddPrefabElements(UIFacade& facade, Platform::SceneObject& object, const Fields& fields,
                           Platform::SceneObject& root) {
    const std::string& owner = object.GetName();
    ForEachEntry(fields, "uiAddPrefabElements", [&](const std::string& prefix, const std::string& name) {
        // A new entry per call, so a field left out of entry 1 gets the default and not the value
        // of entry 0.
        UIFacade::UIAddPrefabElement entry;
        entry.name = name;
        Read<std::string>(fields, prefix + "uiName", owner, Text, [&](const std::string& v) { entry.uiName = v; });
        // An integer that parses is cast as it stands; it is not compared with the ElementType
        // values.
        Read<int>(fields, prefix + "type", owner, Int, [&](int v) { entry.type = static_cast<ElementType>(v); });
        Read<int>(fields, prefix + "siblingIndex", owner, Int, [&](int v) { entry.siblingIndex = v; });
        Read<bool>(fields, prefix + "activeSelf", owner, Bool, [&](bool v) { entry.activeSelf = v; });
        Read<Platform::Vector3>(fields, prefix + "localPosition", owner, Vector3,
                                [&](auto v) { entry.localPosition = v; });
        Read<Platform::Vector3>(fields, prefix + "localEulerAngles", owner, Vector3,
                                [&](auto v) { entry.localEulerAngles = v; });
        Read<Platform::Vector3>(fields, prefix + "localScale", owner, Vector3, [&](auto v) { entry.localScale = v; });
        Read<bool>(fields, prefix + "particlePlayOnAwakeOverrideFalse", owner, Bool,
                   [&](bool v) { entry.particlePlayOnAwakeOverrideFalse = v; });
        // Stored even when null, so a parent path that is not found still yields an entry, one
        // without a parent.
        entry.parent = PathUnderRoot(fields, prefix + "parent", object, root);
        if (const std::string* prefab = TemplateComponents::Find(fields, prefix + "prefab"))
            entry.prefab = TemplateComponents::ResolveAsset<Platform::SceneObject>(*prefab);
        facade.uiAddPrefabElements->push_back(std::move(entry));
    });
}

// The object supplies the name for error logs, while root is where paths start; the two differ
// when the facade sits below the template's root.
void ReadFacade(Platform::SceneObject& object, const Fields& fields, Platform::SceneObject& root) {
    auto facade = object.AddComponent<UIFacade>();
    Read<std::string>(fields, "uiName", object.GetName(), Text, [&](const std::string& v) { facade->uiName = v; });
    Read<std::string>(fields, "moduleName", object.GetName(), Text,
                      [&](const std::string& v) { facade->moduleName = v; });
    ForEachEntry(fields, "uiElements", [&](const std::string& prefix, const std::string& name) {
        UIFacade::UIElement element;
        element.name = name;
        Read<int>(fields, prefix + "type", object.GetName(), Int,
                  [&](int v) { element.type = static_cast<ElementType>(v); });
        // A reference that is not found leaves the element's default in place, and the element is
        // still added, so later elements keep their positions in the list.
        if (auto target = PathUnderRoot(fields, prefix + "reference", object, root))
            element.reference = target;
        facade->uiElements->push_back(std::move(element));
    });
    ReadAddPrefabElements(*facade, object, fields, root);
}

} // namespace

// The factories capture nothing, so they can be called after Register has returned; the
// by-reference lambdas inside them run within the Read call that receives them.
void UITemplateFields::Register() {
    TemplateComponents::RegisterTransform(kRectTransform, [](const Fields& fields) {
        auto rect = std::make_shared<Platform::RectTransform>();
        // The transform is made before its object: field errors name the transform type instead.
        const std::string_view object = kRectTransform;
        Read<Platform::Vector2>(fields, "size", object, Vector2, [&](auto v) { rect->SetSize(v); });
        Read<Platform::Vector2>(fields, "pivot", object, Vector2, [&](auto v) { rect->SetPivot(v); });
        Read<Platform::Vector2>(fields, "anchorMin", object, Vector2, [&](auto v) { rect->SetAnchorMin(v); });
        Read<Platform::Vector2>(fields, "anchorMax", object, Vector2, [&](auto v) { rect->SetAnchorMax(v); });
        return rect;
    });
    // The unnamed last parameter is the root. Only the facade has path fields, so the text, image
    // and button factories ignore it.
    TemplateComponents::Register(
        kText, [](Platform::SceneObject& object, const Fields& fields, Platform::SceneObject&) {
            auto text = object.AddComponent<Platform::Text>();
            Read<std::string>(fields, "text", object.GetName(), Text, [&](const std::string& v) { text->SetText(v); });
            Read<int>(fields, "fontSize", object.GetName(), Int, [&](int v) { text->SetFontSize(v); });
        });
    TemplateComponents::Register(
        kImage, [](Platform::SceneObject& object, const Fields& fields, Platform::SceneObject&) {
            auto image = object.AddComponent<Platform::Image>();
            Read<bool>(fields, "raycastTarget", object.GetName(), Bool, [&](bool v) { image->SetRaycastTarget(v); });
        });
    TemplateComponents::Register(kCButton,
                                 [](Platform::SceneObject& object, const Fields& fields, Platform::SceneObject&) {
                                     auto button = object.AddComponent<Tarsel::UI::CButton>();
                                     Read<float>(fields, "longPressInterval", object.GetName(), Float,
                                                 [&](float v) { button->longPressInterval = v; });
                                     Read<std::string>(fields, "cueName", object.GetName(), Text,
                                                       [&](const std::string& v) { button->cueName = v; });
                                     Read<std::string>(fields, "cueSheet", object.GetName(), Text,
                                                       [&](const std::string& v) { button->cueSheet = v; });
                                     Read<std::string>(fields, "pointerDown", object.GetName(), Text,
                                                       [&](const std::string& v) { button->pointerDown = v; });
                                     Read<std::string>(fields, "pointerUp", object.GetName(), Text,
                                                       [&](const std::string& v) { button->pointerUp = v; });
                                 });
    TemplateComponents::Register(kUIFacade, ReadFacade);
}

} // namespace Vorex::Client::UI
