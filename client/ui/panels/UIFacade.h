// client/ui/panels/UIFacade.h
//
// UIFacade — the table of contents of a panel: named references to the widgets inside it (UIElement), the
// templates instantiated into it at creation (UIAddPrefabElement), its atlases and the panel settings that the
// hot-loaded UI manager reads. Code asks the facade for a widget by name and type instead of searching the
// hierarchy. Names compare exactly (case matters); when several entries share a name the last one wins. Each
// name index is built on the first lookup that needs it; entries added to a list later are not seen.
// Every lookup answers a miss (unknown name, absent or destroyed reference, instance not created) with none.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace Platform {
class Sprite;
}

namespace Vorex::Client::UI {
class UIFacade;
}

namespace Vorex::Framework::UI {

enum class UIEventType : std::int32_t {
    None = 0,
    Default = 1,
    PointerDown = 102,
    PointerUp = 103,
    PointerClick = 104,
    Drag = 105,
    BeginDrag = 113,
    EndDrag = 114,
    BeginLongPress = 115,
    EndLongPress = 116,
    InputValueChanged = 117,
    Zoom = 118,
    PointerDoubleClick = 204,
};

} // namespace Vorex::Framework::UI

namespace Vorex::Client::UI {

enum class UIGroupLayer : std::int32_t { BaseLayer = 1, NormalLayer = 10, TopLayer = 20 };

// The kind of widget a reference points to; a label for the editor and the hot-loaded code.
enum class ElementType : std::int32_t {
    Transform = 0,
    RectTransform = 1,
    Text = 2,
    Button = 3,
    DropDown = 4,
    InputField = 5,
    Image = 6,
    TextMeshText = 7,
    RawImage = 8,
    ParticleSystem = 9,
    Toggle = 10,
    ToggleGroup = 11,
    Slider = 12,
    TextMeshDropdown = 13,
    TextMeshInputField = 14,
    Canvas = 15,
    EventSystem = 16,
    Animation = 17,
    Animator = 18,
    Camera = 19,
    CanvasGroup = 20,
    ScrollRect = 21,
    AnimatedSkeleton = 22,
    NestPrefab = 23,
    CButton = 24,
    CToggle = 25,
    CToggleGroup = 26,
    CScrollRect = 27,
    UIParticle = 28,
    HyperText = 29,
};

// One named sprite atlas of the panel.
class UIAtlasElement {
public:
    UIAtlasElement() = default;
    explicit UIAtlasElement(std::string name) : name(std::move(name)) {}
    std::string name;
    std::shared_ptr<Platform::Object> reference;
};

} // namespace Vorex::Client::UI

namespace Vorex::Framework::UI {

// One named reference of a panel.
class UIElement {
public:
    class PrefabPath {
    public:
        std::string name;
        std::string path;
        std::string fullPath;
    };

    Vorex::Client::UI::ElementType type = Vorex::Client::UI::ElementType::Transform;
    std::string name;
    std::shared_ptr<Platform::Object> reference;
    std::string eventId;
    UIEventType eventType = UIEventType::None;
    std::shared_ptr<void> tag;
    std::vector<std::shared_ptr<Vorex::Client::UI::UIFacade>> uiFacades;
    std::vector<PrefabPath> prefabPaths;

    // The path of the prefab path named `pathname`, or none.
    std::optional<std::string> GetPrefabPath(const std::string& pathname) const;

private:
    mutable std::optional<std::unordered_map<std::string, std::string>> _dPrefabPaths;
};

// One template to instantiate into the panel.
class UIAddPrefabElement {
public:
    Vorex::Client::UI::ElementType type = Vorex::Client::UI::ElementType::Transform;
    std::string name;
    std::string uiName;
    std::shared_ptr<Platform::Transform> parent;
    std::int32_t siblingIndex = 0;
    std::shared_ptr<Platform::SceneObject> prefab;
    bool activeSelf = true;
    Platform::Vector3 localPosition;
    Platform::Vector3 localEulerAngles;
    Platform::Vector3 localScale = Platform::Vector3::One();
    bool particlePlayOnAwakeOverrideFalse = false;
    std::shared_ptr<Platform::SceneObject> instance;
};

} // namespace Vorex::Framework::UI

namespace Vorex::Client::UI {

class UIFacade : public Platform::Behaviour {
public:
    using UIElement = Vorex::Framework::UI::UIElement;
    using UIAddPrefabElement = Vorex::Framework::UI::UIAddPrefabElement;

    UIFacade() = default;
    // A copy (Instantiate) has the authored fields; its name indexes are built anew on first use.
    UIFacade(const UIFacade& other);

    std::optional<std::string> moduleName;
    std::optional<std::string> uiName;
    std::optional<std::vector<UIElement>> uiElements = std::vector<UIElement>{};
    std::optional<std::vector<UIAtlasElement>> uiAtlasElements = std::vector<UIAtlasElement>{};
    std::optional<std::vector<UIAddPrefabElement>> uiAddPrefabElements = std::vector<UIAddPrefabElement>{};
    std::vector<std::string> lineTags;
    std::vector<std::int32_t> lineAnchors;
    UIGroupLayer groupLayer = UIGroupLayer::NormalLayer;
    bool exclusion = false;
    bool manualExclusion = false;
    bool sceneUI = true;
    bool isModel = false;
    bool outsideClickEvent = false;
    bool escapeKeyDownEvent = false;
    bool blackBackground = false;
    Platform::Color blackColor{0.2f, 0.2f, 0.2f, 1};
    bool blurBackground = false;
    Platform::Color blurColor{0.6f, 0.6f, 0.6f, 1};
    bool destroyOnClose = true;
    bool ignoreMainCamera = true;
    std::string music;

    // True for NormalLayer only.
    bool panel() const { return groupLayer == UIGroupLayer::NormalLayer; }

    // The component of type T for `elename`: the reference itself when it is a T, else the T on the reference's
    // scene object; none for an unknown name, an absent or destroyed reference, or an object without a T.
    template <class T> std::shared_ptr<T> GetReferenceComponentByType(const std::string& elename) {
        auto reference = LiveReference(elename);
        if (!reference)
            return nullptr;
        if (auto typed = std::dynamic_pointer_cast<T>(reference))
            return typed;
        auto component = std::dynamic_pointer_cast<Platform::Component>(reference);
        auto owner = component ? component->GetSceneObject() : nullptr;
        return owner ? owner->GetComponent<T>() : nullptr;
    }
    std::shared_ptr<Platform::SceneObject> GetReferenceGameObject(const std::string& elename);
    std::optional<std::string> GetReferencePrefabPathByName(const std::string& elename, const std::string& pathname);
    // Null for an unknown name. The pointer stays valid while the list is not changed.
    UIAddPrefabElement* GetAddPrefabElement(const std::string& elename);
    std::shared_ptr<Platform::SceneObject> GetAddPrefabElementInstance(const std::string& elename);
    // The first T on the instance and its descendants, inactive ones included.
    template <class T> std::shared_ptr<T> GetAddPrefabElementInstanceComponent(const std::string& elename) {
        auto* entry = GetAddPrefabElement(elename);
        if (!entry || !Platform::IsAlive(entry->instance))
            return nullptr;
        return entry->instance->GetComponentInChildren<T>(true);
    }
    // Instantiates each entry whose template and parent are alive and whose instance is not yet made.
    void TryAddPrefabElements();

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const Platform::ObjectRemap& remap) override;

private:
    std::shared_ptr<Platform::Object> LiveReference(const std::string& elename);
    const UIElement* FindElement(const std::string& elename);

    // Positions in uiElements / uiAddPrefabElements by name; built on first use.
    std::optional<std::unordered_map<std::string, std::size_t>> _dElements;
    std::optional<std::unordered_map<std::string, std::size_t>> _dAddPrefabElements;
};

} // namespace Vorex::Client::UI
