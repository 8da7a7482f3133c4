/*
 * Resolves names to a panel's widgets and creates the panel's extra template instances. Lookups go
 * through an index of name to list position, built on first use, and then check that the object
 * found is still alive. Awake fills in the missing instances, which the AddPrefab lookups then
 * return. A copied facade starts with the source's object pointers, and RemapReferences replaces
 * them with what the remap gives. OnDestroy drops the element list, after which widget lookups
 * answer none.
 */
#include "client/ui/panels/UIFacade.h"

#include "platform/engine/Object.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Framework::UI {

std::optional<std::string> UIElement::GetPrefabPath(const std::string& pathname) const {
    // Built once from prefabPaths; a repeated name overwrites the earlier path, and later changes
    // to the list are not picked up.
    if (!_dPrefabPaths) {
        _dPrefabPaths.emplace();
        for (const auto& p : prefabPaths)
            (*_dPrefabPaths)[p.name] = p.path;
    }
    auto it = _dPrefabPaths->find(pathname);
    if (it == _dPrefabPaths->end())
        return std::nullopt;
    return it->second;
}

} // namespace Vorex::Framework::UI

namespace Vorex::Client::UI {
namespace {

// Name to position, the last entry of a name winning.
template <class List> std::unordered_map<std::string, std::size_t> IndexByName(const List& list) {
    // Positions are stored instead of pointers, so a list that reallocates does not leave the
    // index dangling. For the names a, b, a the result is a at 2 and b at 1.
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < list.size(); ++i)
        index[list[i].name] = i;
    return index;
}

} // namespace

// Leaves out _dElements and _dAddPrefabElements, so a new member has to be added to this list by
// hand or copies will get its default.
UIFacade::UIFacade(const UIFacade& other)
    : Platform::Behaviour(other), moduleName(other.moduleName), uiName(other.uiName), uiElements(other.uiElements),
      uiAtlasElements(other.uiAtlasElements), uiAddPrefabElements(other.uiAddPrefabElements), lineTags(other.lineTags),
      lineAnchors(other.lineAnchors), groupLayer(other.groupLayer), exclusion(other.exclusion),
      manualExclusion(other.manualExclusion), sceneUI(other.sceneUI), isModel(other.isModel),
      outsideClickEvent(other.outsideClickEvent), escapeKeyDownEvent(other.escapeKeyDownEvent),
      blackBackground(other.blackBackground), blackColor(other.blackColor), blurBackground(other.blurBackground),
      blurColor(other.blurColor), destroyOnClose(other.destroyOnClose), ignoreMainCamera(other.ignoreMainCamera),
      music(other.music) {}

const UIFacade::UIElement* UIFacade::FindElement(const std::string& elename) {
    if (!uiElements)
        return nullptr;
    if (!_dElements)
        _dElements = IndexByName(*uiElements);
    auto it = _dElements->find(elename);
    // The position can lie past the end if the list has shrunk since the index was built.
    if (it == _dElements->end() || it->second >= uiElements->size())
        return nullptr;
    return &(*uiElements)[it->second];
}

// Destroyed objects can still be held by the shared pointer, so the liveness check turns them into
// a plain null for the callers.
std::shared_ptr<Platform::Object> UIFacade::LiveReference(const std::string& elename) {
    const auto* element = FindElement(elename);
    if (!element || !Platform::IsAlive(element->reference))
        return nullptr;
    return element->reference;
}

std::shared_ptr<Platform::SceneObject> UIFacade::GetReferenceGameObject(const std::string& elename) {
    // A reference that is not a Component gives null here, even when it is alive.
    auto component = std::dynamic_pointer_cast<Platform::Component>(LiveReference(elename));
    return component ? component->GetSceneObject() : nullptr;
}

std::optional<std::string> UIFacade::GetReferencePrefabPathByName(const std::string& elename,
                                                                  const std::string& pathname) {
    const auto* element = FindElement(elename);
    return element ? element->GetPrefabPath(pathname) : std::nullopt;
}

UIFacade::UIAddPrefabElement* UIFacade::GetAddPrefabElement(const std::string& elename) {
    if (!uiAddPrefabElements)
        return nullptr;
    if (!_dAddPrefabElements)
        _dAddPrefabElements = IndexByName(*uiAddPrefabElements);
    auto it = _dAddPrefabElements->find(elename);
    if (it == _dAddPrefabElements->end() || it->second >= uiAddPrefabElements->size())
        return nullptr;
    return &(*uiAddPrefabElements)[it->second];
}

std::shared_ptr<Platform::SceneObject> UIFacade::GetAddPrefabElementInstance(const std::string& elename) {
    auto* entry = GetAddPrefabElement(elename);
    return entry && Platform::IsAlive(entry->instance) ? entry->instance : nullptr;
}

void UIFacade::TryAddPrefabElements() {
    if (!uiAddPrefabElements)
        return;
    for (auto& entry : *uiAddPrefabElements) {
        // The instance is tested for null, not for liveness, so calling this again neither
        // duplicates an instance nor recreates one that was destroyed.
        if (!Platform::IsAlive(entry.prefab) || !Platform::IsAlive(entry.parent) || entry.instance)
            continue;
        auto instance = Platform::Object::Instantiate(entry.prefab, entry.parent);
        instance->SetName(entry.uiName);
        auto transform = instance->GetTransform();
        // Entries are handled in list order, so the index counts among the siblings present at
        // this point, including instances made by earlier entries.
        transform->SetSiblingIndex(entry.siblingIndex);
        instance->SetActive(entry.activeSelf);
        // For a RectTransform the stored position is relative to its anchors, so it goes in as an
        // anchored position; other transforms take it as a local position.
        if (auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(transform))
            rect->SetAnchoredPosition3D(entry.localPosition);
        else
            transform->SetLocalPosition(entry.localPosition);
        transform->SetLocalEulerAngles(entry.localEulerAngles);
        transform->SetLocalScale(entry.localScale);
        // Turning off play-on-awake does not halt a system that has already started, so each one
        // is also stopped and its particles cleared. The search includes inactive children, which
        // could otherwise start playing when activated later.
        if (entry.particlePlayOnAwakeOverrideFalse)
            for (auto& system : instance->GetComponentsInChildren<Platform::ParticleSystem>(true)) {
                system->SetPlayOnAwake(false);
                system->Stop(true, true);
                system->Clear(true);
            }
        entry.instance = instance;
    }
}

void UIFacade::Awake() {
    TryAddPrefabElements();
}

void UIFacade::OnDestroy() {
    // The indexes go together with the list they describe. uiAddPrefabElements is kept, so its
    // lookups still work and rebuild their index when asked.
    _dElements.reset();
    _dAddPrefabElements.reset();
    uiElements.reset();
    uiAtlasElements.reset();
}

void UIFacade::RemapReferences(const Platform::ObjectRemap& remap) {
    if (uiElements)
        for (auto& e : *uiElements) {
            e.reference = remap.Map(e.reference);
            for (auto& f : e.uiFacades)
                f = remap.Map(f);
        }
    // The instance is mapped too: if it is non-null afterwards, TryAddPrefabElements skips the
    // entry and does not create a second one.
    if (uiAddPrefabElements)
        for (auto& e : *uiAddPrefabElements) {
            e.parent = remap.Map(e.parent);
            e.prefab = remap.Map(e.prefab);
            e.instance = remap.Map(e.instance);
        }
}

} // namespace Vorex::Client::UI
