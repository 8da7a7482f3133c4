// client/ui/controls/UIToggleTransition.h
//
// Companions of engine controls on the same object. UIToggleTransition plays an animator state and shows a
// marker object as its toggle changes (and when enabled, so the look matches the toggle again);
// DropdownExpandListener reports each opening and closing of its dropdown once, seen per frame.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIBehaviour.h"

namespace Platform {
class Animator;
class SceneObject;
class TextMeshDropdown;
class Toggle;
} // namespace Platform

namespace Vorex::Client::UI {

class UIToggleTransition : public Platform::UIBehaviour {
public:
    static constexpr const char* kSelectedTrigger = "Pressed";
    static constexpr const char* kUnselectedTrigger = "Normal";

    std::string selectedTrigger = kSelectedTrigger;
    std::string unselectedTrigger = kUnselectedTrigger;
    std::shared_ptr<Platform::SceneObject> selectedObj;
    std::shared_ptr<Platform::Animator> animator;
    std::shared_ptr<Platform::Toggle> toggle;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnValueChanged(bool value);
    int m_listener = 0;
};

class DropdownExpandListener : public Platform::UIBehaviour {
public:
    std::function<void(bool)> OnDropdownExpanded;
    bool expanded = false;

    // The dropdown on this object, found on first use.
    std::shared_ptr<Platform::TextMeshDropdown> Dropdown();

    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<Platform::TextMeshDropdown> _dropdown;
};

} // namespace Vorex::Client::UI
