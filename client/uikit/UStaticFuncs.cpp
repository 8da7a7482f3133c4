// client/uikit/UStaticFuncs.cpp
#include "client/uikit/UStaticFuncs.h"

#include "platform/ui/EventSystem.h"

namespace Vorex::Shell {

namespace {

void CollectAll(const Platform::Transform& tr, std::string_view name,
                std::vector<std::shared_ptr<Platform::Transform>>& out) {
    for (int i = 0; i < tr.ChildCount(); ++i) {
        auto child = tr.GetChild(i);
        if (!child)
            continue;
        if (!child->IsDestroyed() && UStaticFuncs::NameOf(*child) == name)
            out.push_back(child);
        CollectAll(*child, name, out);
    }
}

} // namespace

void UStaticFuncs::EmitButtonClick(const Platform::Selectable& button) {
    if (!Platform::EventSystem::Current())
        return;
    Platform::PointerEventData data;
    Platform::ExecuteEvents::Execute(button.GetSceneObject(), data, Platform::EventKind::Submit);
}

std::string UStaticFuncs::NameOf(const Platform::Transform& transform) {
    auto owner = transform.GetSceneObject();
    return owner ? owner->GetName() : transform.GetName();
}

std::vector<std::shared_ptr<Platform::Transform>> UStaticFuncs::FindAllChild(const Platform::Transform& tr,
                                                                             std::string_view childName) {
    std::vector<std::shared_ptr<Platform::Transform>> found;
    CollectAll(tr, childName, found);
    return found;
}

std::shared_ptr<Platform::Transform> UStaticFuncs::FindChild(const Platform::Transform& tr,
                                                             std::string_view childName) {
    for (int i = 0; i < tr.ChildCount(); ++i)
        if (auto child = tr.GetChild(i); child && !child->IsDestroyed() && NameOf(*child) == childName)
            return child;
    for (int i = 0; i < tr.ChildCount(); ++i)
        if (auto child = tr.GetChild(i))
            if (auto deeper = FindChild(*child, childName))
                return deeper;
    return nullptr;
}

std::shared_ptr<Platform::Transform> UStaticFuncs::FindChild(const std::shared_ptr<Platform::Transform>& tr,
                                                             std::string_view childName) {
    return tr ? FindChild(*tr, childName) : nullptr;
}

} // namespace Vorex::Shell
